#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <stop_token>
#include <string>

#include "core/automaton.h"
#include "core/far_line.h"
#include "core/progress_sink.h"
#include "core/recipe.h"
#include "session/measure_track.h"
#include "session/run_origin.h"
#include "session/step_history.h"
#include "view/pointer.h"
#include "view/view.h"

namespace brindle {

struct CatalogueStage;

struct PaintColor {
    std::uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const PaintColor&) const = default;
};

// The rates a continuous run can keep, fastest first; 0 is full speed.
inline constexpr std::array<int, 6> Speeds{0, 1000, 300, 100, 30, 10};

// The rate `steps` places along Speeds from `rate`: -1 one faster, +1 one
// slower, kept within the list.
int ChangedSpeed(int rate, int steps);

// What one reading of the window's fields found: each value present was
// read and is taken; an absent one was not reached and stays as it was.
struct ControlReading {
    std::optional<std::uint8_t> red, green, blue;
    std::optional<bool> showMask;
    std::optional<std::array<std::int32_t, 8>> ruleFlags;
    std::optional<std::int16_t> ruleNumber;
};

// The values the window's fields, menus and status line show; they change
// only by the user's commands, never by a step.
struct SessionFields {
    PaintColor paintColor;
    bool showMask = false;
    std::array<std::int32_t, 8> ruleFlags{};
    std::int16_t ruleNumber = 0;
    FirstRow firstRow;
    Edges edges = Edges::Ring;
    bool seedFixed = false;
    int speed = 0;
    bool follow = false;
    int zoom = 1;
    int ringWidth = 0;
    bool growWhenBrowsing = true;
    // Where a difference run flips a cell, or none.
    std::optional<FlipAt> flip;
    // The ring's width as the user set it; 0 for as wide as the picture.
    int ringWidthAsked = 0;

    int Rule() const;
    bool operator==(const SessionFields&) const = default;
};

// The program's state and what the user can do with it: the automaton, the
// view of it, the pointer, the paint colour, the first row a reset seeds,
// the speed of a continuous run and following it. Session itself runs the
// run (reset, step, step back, go to, the difference, recipes); its parts
// Settings (the fields) and Picture (the view and the pointer) change the
// rest.
//
// Not thread-safe and not locked: it has exactly one owner at a time, the
// window's thread while idle and a run's worker while it runs.
class Session {
public:
    class Settings;
    class Picture;

    Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The picture area's outer rectangle in window coordinates: the ring and
    // its history are sized from it, the picture is filled with the initial
    // colour, the offsets kept within it, the seed column set for its width.
    void Resize(int areaLeft, int areaTop, int areaWidth, int areaHeight);

    // A ring of `cells` cells drawn from the picture's left with the rest
    // blank; 0, or the picture's width or more, for a ring as wide as the
    // picture, which follows its size. The history goes; a difference
    // run's column stays on the seed (or within the ring). The owner
    // resets.
    void SetRingWidth(int cells);

    // The first row again (a fresh seed first for a random row, unless the
    // seed is fixed), drawn; the progress ends at 0.
    void Reset(ProgressSink& sink);
    // One generation, the newest row kept in view when following; the
    // picture is not drawn (Picture::Redraw).
    void Advance(ProgressSink& sink);
    // Advance and Picture::Redraw; the progress ends at 0.
    void Step(ProgressSink& sink);
    // A reset for a rule just chosen: with growWhenBrowsing, the picture
    // then grows H-1 generations, so that the rule shows itself at once.
    void Browse(ProgressSink& sink);

    // What StepBack did.
    struct SteppedBack {
        enum class Kind {
            Undone,        // the last step or stroke
            Predecessor,   // past the history: a row that steps to the current one, the first row now
            GardenOfEden,  // past the history, and no row steps to the current one
            Nothing,       // past the history on open edges
        };
        Kind kind = Kind::Nothing;
        int cellsChanged = 0;  // for a predecessor: the cells it changed
    };
    // The last step or paint stroke undone: the picture, the mask, the
    // generation and the view exactly as before it, drawn. Past the kept
    // history (at the first row, or once H of them are used up), on any
    // edges but open, the row a generation earlier becomes the predecessor
    // of the current row closest to it (the fewest cells changed, then the
    // first read as binary digits from column 0), the current row its next:
    // the predecessor becomes the first row (a whole-row pattern) of a run
    // of its own at generation 0, the current row moved to generation 1's
    // row and the others blank, so that the run's recipe draws what the
    // picture shows. A Garden of Eden, or open edges, change nothing.
    SteppedBack StepBack(ProgressSink& sink);
    // Whether Step back, past the kept history, goes to the run's own
    // previous generation computed again (GoTo of the generation before
    // the current one) rather than to a predecessor: when the current row
    // is the run's own, from its first row under the rule and edges its
    // steps used, which a step would still use.
    bool StepsBackByRecomputing() const;
    // The memory the step history holds.
    std::size_t HistoryBytes() const { return history_.Bytes(); }
    bool CanStepBack() const {
        return !history_.Empty() || automaton_.EdgesKind() != Edges::Open || StepsBackByRecomputing();
    }
    // Whether no row steps to the current row under the rule (never on
    // open edges).
    bool CurrentRowIsGarden() const;
    // The cycle found, how far ahead it is, the difference, the garden; on
    // open edges the whole line's measures where they are known (with
    // `farOut`, also after a far jump the memo took, which brings a copy of
    // the memo on: between runs, not every frame).
    RunFindings Findings(bool farOut = true) const;

    // The largest generation Go to reaches.
    static constexpr std::int64_t MaxGeneration = std::int64_t{1} << 40;
    // Runs to generation `target` (0 .. MaxGeneration), from the run's own
    // first row again, with the seed that drew it, when it lies before the
    // current one. Far jumps step packed rows and then the last 2H-1
    // generations in the grid, so that the picture holds them and Step
    // back undoes the last H-1 as after a run; a stop leaves the run
    // 2H-2 generations past where it was asked, the picture whole.
    // Progress in thousandths of the way; drawn at the end.
    void GoTo(std::int64_t target, const std::stop_token& stop, ProgressSink& sink);
    // The most memory a Go to from generation `from` to `target` can take
    // beyond what the run holds: on open edges the line grows a cell on
    // each side a step, and a far jump notes a byte a step of what the
    // cells it leaves out need, for the flipped run too with the
    // difference on; on other edges nothing grows.
    // With the line the jump starts from, on open edges without the
    // difference: at most the memo's store when the memo may take the line
    // (a pattern that repeats, far enough to be worth it).
    static std::uint64_t GoToBytes(Edges edges, int width, std::int64_t from, std::int64_t target, bool difference,
                                   const BitRing* line = nullptr);
    // As GoToBytes, for the packed line alone.
    static std::uint64_t PackedGoToBytes(Edges edges, int width, std::int64_t from, std::int64_t target,
                                         bool difference);
    // The cells of the unbounded line (and the flipped run's) that a jump
    // on open edges left out, made a part at a time, with progress: those
    // the next step needs, or with `all` every one. False when a stop came
    // first; what was made stays made, the lines exact.
    bool MakeDeferredOutside(bool all, const std::stop_token& stop, ProgressSink& sink);

    SessionFields Fields() const;
    int Rule() const;
    // The parts that change the fields and the picture (below).
    Settings settings();
    Picture picture();

    // The column of the current row a difference run flips from now on (at
    // generation 0 the first row's), or none; the picture shows where the
    // runs differ.
    void SetFlip(std::optional<int> column);

    // The state the catalogue left its ring in, here: the last rule grown
    // on the ring from the single cell for as many steps, the catalogue's
    // zoom and the same columns around this ring's seed; the first row and
    // the edges stay the user's.
    void TakeCatalogueEnd(const CatalogueStage& stage);

    // The recipe of the picture: the run (rule, width, edges, first row
    // with the seed that drew it, the difference's flip) and the
    // generations the picture shows, from the oldest kept to the current
    // one, at the view's zoom; once the history has wrapped, wrap=H, as
    // generation g is on row g mod H.
    Recipe PictureRecipe() const;
    // A recipe's run, for the next reset: the rule, the edges, the first
    // row with its density, its seed fixed when it gives one (a fresh seed
    // at every reset when not), and its flip when it gives one. The width
    // and the generations are the caller's to check and to go to.
    void TakeRecipe(const Recipe& recipe);

    // Difference on from the seed's column, or off.
    void SetFlipAtSeed(bool on);
    // Difference from the column under window position (x, y), or with
    // `adding` from the flip's cells with that column added (or taken out);
    // nothing off the picture.
    void SetFlipAtPointer(int x, int y, bool adding = false);
    // The measures' points since the last call, oldest first, into `into`
    // (appended) or as a vector.
    void TakePointsInto(std::vector<MeasurePoint>& into) { measures_.TakePointsInto(into); }
    void TakeFoldsInto(std::vector<MeasureFold>& into) { measures_.TakeFoldsInto(into); }
    std::vector<MeasurePoint> TakePoints() { return measures_.TakePoints(); }

    // What the state is, to look at. It changes only through the
    // operations here and in the parts, each of which tells the measures,
    // the cycle's search and the history what happened.
    const Automaton& automaton() const { return automaton_; }
    const View& view() const { return view_; }
    const MeasureTrack& measures() const { return measures_; }
    const Pointer& pointer() const { return pointer_; }
    const std::string& pointerReadout() const { return pointerReadout_; }
    int speed() const { return speed_; }

private:
    // The picture shows the difference run's cells, or not.
    void ShowDifference(bool on);
    void DrawFreshSeed();
    SteppedBack StepBackToPredecessor(ProgressSink& sink);
    // Generation 0 of a run from `row`: the grid, the history, the
    // measures and what the run's recipe knows of it.
    void StartRun(FirstRow row, ProgressSink& sink);
    // Advance, keeping what the step overwrites for Step back or not.
    void AdvanceKeeping(ProgressSink& sink, bool keep);
    // The grid from generation `from` onwards stepped as packed rows up to
    // `to` (or a stop); returns the generation reached.
    std::int64_t JumpPacked(std::int64_t to, const std::stop_token& stop, ProgressSink& sink, std::int64_t total);
    // Open edges without a flip: the jump to `to` by the memo (FarLine),
    // when the line's pattern lets it, or on from where an earlier one
    // landed; the generation reached, none when the memo did not take it.
    std::optional<std::int64_t> JumpFar(std::int64_t to, const std::stop_token& stop, ProgressSink& sink);
    // Before a step on open edges after such a jump: the open line given
    // cells from the memo when due, the step's rule noted.
    void FollowFarLine();
    // The same for the flipped run's line, when there is one.
    void FollowFarTwin();

    Automaton automaton_;
    View view_{automaton_};
    Pointer pointer_;
    PaintColor paintColor_;
    bool follow_ = false;
    int speed_ = 0;
    bool seedFixed_ = false;
    bool growWhenBrowsing_ = true;
    // The rule number field as last read or written: a number beyond 255
    // stays in it, the rule taking its low bits.
    std::int16_t ruleNumberField_ = 0;
    std::string pointerReadout_;
    // Measures of the run as it goes; told of every change of the grid.
    MeasureTrack measures_;
    StepHistory history_;
    // After a far jump on open edges that the memo took: the whole line far
    // out, beside the automaton's open line.
    std::optional<FarLine> far_;
    // The flipped run's, from the first time its line is to be extended
    // after such a jump: far_ as it was then, given the flipped run's cells.
    std::optional<FarLine> farTwin_;
    // The whole line's measures Findings last brought a copy of far_'s memo
    // on for, and the line they were for: the window asks for them at every
    // pointer move.
    struct FarMeasures {
        std::int64_t generation = -1;
        int left = 0;
        std::vector<std::uint64_t> words;
        std::optional<WholeLine> measures;
    };
    mutable FarMeasures farMeasures_;
    std::optional<WholeLine> FarWholeLine(const BitRing& line) const;
    // The run the picture shows, as its recipe gives it.
    RunOrigin origin_;

    std::mt19937_64 random_{std::random_device{}()};
    bool redrawn_ = false;
};

// The session's fields as the user changes them: the rule, the first row a
// reset seeds, the edges, the speed, following the run and growing a rule
// when browsing. A part of the session, made by Session::settings().
class Session::Settings {
public:
    explicit Settings(Session& session) : session_(session) {}

    // The fields the window read (a reading that stopped at a bad field
    // holds those before it only).
    void Read(const ControlReading& reading);
    // Number, flags and the rule a step uses; any integer, wrapped to 0..255.
    // A rule changed forgets the cycle and the difference the old one found.
    void SetRule(int rule);
    // The rule edited in the fields (Read): the flags from the number just
    // typed, or the number from the flags just clicked; as SetRule.
    void ApplyRuleNumber();
    void ApplyRuleFlags();
    int RandomRule();

    void ChooseFirstRow(FirstRow::Mode mode);
    // A pattern of '0' and '1'; chooses the pattern mode.
    void SetPattern(std::string pattern);
    void SetDensity(int percent);
    // A fixed seed, or none for a fresh one at every reset.
    void SetSeed(std::optional<std::uint64_t> seed);
    // Steps a second; 0 (or less) for full speed.
    void SetSpeed(int stepsPerSecond);
    // What steps read beyond the row's ends; a run takes them at its next
    // step (open edges then start from a dead line outside).
    void SetEdges(Edges edges);
    void SetFollow(bool on);
    void SetGrowWhenBrowsing(bool on);

private:
    Session& session_;
};

// The picture as the user handles it: the view's zoom, pan and mask, the
// pointer's read-out, and painting the current row in the paint colour. A
// part of the session, made by Session::picture().
class Session::Picture {
public:
    explicit Picture(Session& session) : session_(session) {}

    void Redraw(ProgressSink& sink);
    // Whether the picture was drawn (wholly or a painted cell) since the
    // last call.
    bool TakeRedrawn();
    // One zoom step in (+1) or out (-1) and a redraw; nothing at a limit,
    // where the result is false.
    bool Zoom(int delta, ProgressSink& sink);
    // As Zoom, keeping the cell under window position (x, y) under it; only
    // inside the view.
    bool ZoomAround(int delta, int x, int y, ProgressSink& sink);
    // The view at this zoom (within its limits) and offsets (kept within
    // the picture), redrawn.
    void ShowAt(int zoom, int offsetX, int offsetY, ProgressSink& sink);
    void SetShowMask(bool on);
    void SetPaintColor(PaintColor color);

    // The pointer, in window coordinates: the read-out (pointerReadout),
    // painting with the left button, panning with the right.
    void MovePointer(int x, int y);
    void PressLeft(int x, int y);
    void ReleaseLeft();
    void PressRight(int x, int y);
    void ReleaseRight(int x, int y, ProgressSink& sink);

private:
    ColorValue PaintValue() const;

    Session& session_;
};

inline Session::Settings Session::settings() { return Settings(*this); }
inline Session::Picture Session::picture() { return Picture(*this); }

}  // namespace brindle
