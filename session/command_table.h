#pragma once

#include <functional>
#include <string>
#include <vector>

#include "session/session.h"

namespace brindle {

// What a command does, for the controller to run (Explorer::Invoke): one
// operation each, some with the table's `argument` (the first row's mode,
// the edges, the speed).
enum class CommandId {
    None,  // fields the window's reading takes (the colour's parts)
    Step,
    Auto,
    Reset,
    RuleBoxes,
    RuleNumber,
    PickColor,
    ShowMask,
    Save,
    Generate,
    Quit,
    StepBack,
    GoTo,
    CopyRecipe,
    CopyRow,
    PasteRecipe,
    NextRule,
    PreviousRule,
    RandomRule,
    Mirror,
    Complement,
    MirrorAndComplement,
    FirstRowMode,
    Pattern,
    Density,
    Seed,
    Edges,
    RingWidth,
    Speed,
    Faster,
    Slower,
    ZoomIn,
    ZoomOut,
    Follow,
    GrowWhenBrowsing,
    Difference,
    Measures,
    Atlas,
    Basins,
    Derrida,
    Help,
    About,
};

// One command of the program: where the user finds it (a menu item, a
// control of the window, or both), its key, its help, when it is
// available, and which operation it is. The menus, the shortcuts, the
// tooltips, F1's text and the menu items' enabled states are all made from
// the table, so each command's key and help are written once; the
// controller runs a command by its entry and looks at its availability
// there alone.
struct Command {
    enum class Check { None, Choice, Toggle };

    // The menu's title, or empty for a control only.
    std::string menu;
    // The menu item's text with its mnemonic, or the control's name.
    std::string title;
    // The window's control and the ones that follow it (the three colour
    // fields, the eight rule boxes), or 0.
    int control = 0;
    int controls = 1;
    // QKeySequence's portable text; empty for none.
    std::string key;
    std::string help;
    // Otherwise the item is disabled while a run goes on, as the window's
    // command group is.
    bool duringRun = true;
    // A control that also acts during a continuous run or a jump, to end
    // it (Auto cleared).
    bool endsRun = false;
    // A separator goes before it in its menu.
    bool startsGroup = false;
    // A Choice is one of a menu's exclusive items; a Toggle is on or off.
    Check check = Check::None;
    // What it does, and with what.
    CommandId id = CommandId::None;
    int argument = 0;
    // A Choice's or a Toggle's state as the fields are.
    std::function<bool(const SessionFields& fields)> checked;
    // For an item that does not act during a run: whether it can act on the
    // session as it is between runs; none for always.
    std::function<bool(const Session& session)> available;
};

// Every command, in the order of the help: the controls, then the menus'
// items in menu order.
const std::vector<Command>& Commands();

// The first entry that runs `id` with `argument`.
const Command& CommandOf(CommandId id, int argument = 0);

// "Zoom &in" as "Zoom in".
std::string WithoutMnemonic(const std::string& title);

// F1's text: the program in a sentence, every command with its key and its
// help, then the mouse.
std::string HelpText();

}  // namespace brindle
