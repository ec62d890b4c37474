#pragma once

// The window's layout as a table of controls in dialog units, the way the
// dialog was designed, and the conversion to pixels. Plain data: a program
// without widgets can ask it for the picture's size.

#include <array>
#include <stdexcept>

#include "resources/version.h"

namespace brindle {

enum class ControlKind {
    DefaultButton,
    Button,
    PushLikeCheckBox,
    Placeholder,  // hidden: gives another control its place
    Label,
    CheckBox,
    Edit,
    EtchedFrame,
    Icon,
};

struct ControlTemplate {
    int id;  // 0 for controls nothing refers to
    ControlKind kind;
    const char* text;
    int x, y, width, height;  // dialog units
};

// Control identifiers.
enum ControlId : int {
    IdOk = 1,
    IdProgressBar = 200,
    IdPicture = 1001,
    IdRed = 1002,
    IdGreen = 1003,
    IdBlue = 1004,
    IdColor = 1005,
    IdStep = 1006,
    IdReset = 1007,
    IdStepReadout = 1008,
    IdProgressPlace = 1010,
    IdAuto = 1012,
    IdCoordinates = 1016,
    IdZoomIn = 1018,
    IdZoomOut = 1019,
    IdZoomReadout = 1020,
    IdShowMask = 1021,
    IdRule000 = 1022,  // through IdRule000 + 7 for "111"
    IdRuleNumber = 1031,
    IdSave = 1032,
};

// The command group: the controls a run disables, in the order they are
// switched. Auto comes last; a continuous run keeps it enabled.
inline constexpr std::array<int, 18> CommandGroup{
    IdStep,        IdReset,       IdZoomIn,      IdZoomOut,     IdRed,         IdGreen,
    IdBlue,        IdColor,       IdRule000 + 0, IdRule000 + 1, IdRule000 + 2, IdRule000 + 3,
    IdRule000 + 4, IdRule000 + 5, IdRule000 + 6, IdRule000 + 7, IdRuleNumber,  IdAuto};

// Menu commands.
inline constexpr unsigned CommandAbout = 16;
inline constexpr unsigned CommandGenerate = 17;

inline constexpr int MainWidthUnits = 320;
inline constexpr int MainHeightUnits = 214;

// The main window's controls in tab order.
inline constexpr std::array<ControlTemplate, 30> MainTemplate{{
    {IdStep, ControlKind::DefaultButton, "&Step", 263, 7, 50, 14},
    {IdAuto, ControlKind::PushLikeCheckBox, "&Auto", 263, 25, 50, 15},
    {IdReset, ControlKind::Button, "&Reset", 263, 45, 50, 14},
    {IdProgressPlace, ControlKind::Placeholder, "", 263, 63, 50, 9},
    {0, ControlKind::Label, "Step:", 263, 75, 18, 8},
    {IdStepReadout, ControlKind::Label, "0", 281, 75, 31, 8},
    {IdZoomReadout, ControlKind::Label, "x1", 263, 86, 23, 8},
    {IdZoomIn, ControlKind::Button, "+", 293, 87, 10, 10},
    {IdZoomOut, ControlKind::Button, "-", 303, 87, 10, 10},
    {IdCoordinates, ControlKind::Label, "(?;?)", 263, 101, 50, 8},
    {IdShowMask, ControlKind::CheckBox, "Show mask", 262, 112, 51, 10},
    {0, ControlKind::Label, "R:", 265, 128, 8, 8},
    {IdRed, ControlKind::Edit, "", 273, 126, 40, 12},
    {0, ControlKind::Label, "G:", 265, 140, 8, 8},
    {IdGreen, ControlKind::Edit, "", 273, 139, 40, 12},
    {0, ControlKind::Label, "B:", 265, 154, 8, 8},
    {IdBlue, ControlKind::Edit, "", 273, 152, 40, 12},
    {IdColor, ControlKind::Button, "&Color...", 263, 165, 50, 14},
    {IdSave, ControlKind::Button, "&Save...", 263, 193, 50, 14},
    {IdRule000 + 0, ControlKind::CheckBox, "000", 7, 193, 28, 10},
    {IdRule000 + 1, ControlKind::CheckBox, "001", 35, 193, 28, 10},
    {IdRule000 + 2, ControlKind::CheckBox, "010", 63, 193, 28, 10},
    {IdRule000 + 3, ControlKind::CheckBox, "011", 91, 193, 28, 10},
    {IdRule000 + 4, ControlKind::CheckBox, "100", 119, 193, 28, 10},
    {IdRule000 + 5, ControlKind::CheckBox, "101", 147, 193, 28, 10},
    {IdRule000 + 6, ControlKind::CheckBox, "110", 175, 193, 28, 10},
    {IdRule000 + 7, ControlKind::CheckBox, "111", 203, 193, 28, 10},
    {0, ControlKind::Label, "=", 232, 193, 8, 8},
    {IdRuleNumber, ControlKind::Edit, "", 240, 193, 18, 14},
    {IdPicture, ControlKind::EtchedFrame, "", 7, 7, 251, 186},
}};

inline constexpr int AboutWidthUnits = 235;
inline constexpr int AboutHeightUnits = 55;

inline constexpr std::array<ControlTemplate, 4> AboutTemplate{{
    {0, ControlKind::Icon, "", 11, 17, 20, 20},
    {0, ControlKind::Label, "Brindle Version " BRINDLE_VERSION, 40, 10, 119, 8},
    {0, ControlKind::Label, "Elementary cellular automata", 40, 25, 119, 8},
    {IdOk, ControlKind::DefaultButton, "OK", 178, 7, 50, 14},
}};

// Dialog units to pixels with the base units 6 x 13: x in quarters of the
// average character width, y in eighths of the character height, halves
// rounded away from zero.
constexpr int HorizontalPixels(int units) {
    const int scaled = units * 6;
    return scaled >= 0 ? (scaled + 2) / 4 : -((-scaled + 2) / 4);
}
constexpr int VerticalPixels(int units) {
    const int scaled = units * 13;
    return scaled >= 0 ? (scaled + 4) / 8 : -((-scaled + 4) / 8);
}

struct PixelRect {
    int x, y, width, height;
};

constexpr PixelRect ToPixels(const ControlTemplate& c) {
    return {HorizontalPixels(c.x), VerticalPixels(c.y), HorizontalPixels(c.width), VerticalPixels(c.height)};
}

// The main window's control with this id; an unknown id does not compile
// where the result is needed at compile time, and throws otherwise.
constexpr const ControlTemplate& FindControl(int id) {
    for (const ControlTemplate& c : MainTemplate)
        if (c.id == id) return c;
    throw std::invalid_argument("no control with this id");
}

// The picture area in pixels, which fixes the automaton's size.
inline constexpr PixelRect PictureArea = ToPixels(FindControl(IdPicture));
static_assert(PictureArea.width == 377 && PictureArea.height == 302);

}  // namespace brindle
