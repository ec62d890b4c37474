/*
 * Builds the command table once, on first use, and answers lookups and the help text from it.
 * Small factories fill a Command from their arguments, and wrappers such as Apart, Idle or
 * Available take a Command by value, change one field and hand it back, so an entry is read from
 * the inside out. MakeCommands strings the entries together, with those for edges and speeds made
 * in loops, and Commands keeps the result for the life of the program. The order of entries
 * carries meaning: CommandOf returns the first match, and HelpText groups and merges only
 * neighbours.
 */
#include "session/command_table.h"

#include <stdexcept>

#include "core/rule_facts.h"
#include "resources/dialog_templates.h"
#include "resources/strings.h"

namespace brindle {

namespace {

using Check = Command::Check;

// HelpText starts with this. It ends without a line break because the first command brings its own
// blank line.
constexpr const char* Introduction =
    "Brindle steps an elementary cellular automaton: a ring of cells, each row of the picture one "
    "generation, the newest below the last.";
// These lines come from no table entry, so a change to what the mouse or Esc does has to be made
// here by hand.
constexpr const char* MouseHelp =
    "Left button on the picture: paint cells of the current generation.\n"
    "Right button: drag to pan a magnified picture.  Wheel: zoom around the pointer.\n"
    "Ctrl and left button: the column a difference run flips; with Shift too, a column added to those it flips.\n"
    "Esc: quit; during Go to generation or a step still at work, stop.";

// An entry with no menu, which HelpText therefore prints without a "Menu > " prefix. `count`
// covers consecutive control ids from `id` on: 8 from IdRule000 (1022) reaches 1029, and 3 from
// IdRed (1002) reaches IdBlue (1004).
Command Control(int id, CommandId runs, std::string name, std::string key, std::string help, int count = 1) {
    Command command;
    command.id = runs;
    command.control = id;
    command.controls = count;
    command.title = std::move(name);
    command.key = std::move(key);
    command.help = std::move(help);
    // Command starts with duringRun true, which suits menu items; a control is the other way round
    // and needs WhileRunning to get it back.
    command.duringRun = false;
    return command;
}

// Leaves duringRun at its default of true, so a menu item stays enabled during a run unless Idle
// wraps it. The default argument of 0 matches CommandOf's, so a plain item is found by its id
// alone.
Command Item(std::string menu, std::string title, std::string key, std::string help, CommandId id, int argument = 0) {
    Command command;
    command.menu = std::move(menu);
    command.title = std::move(title);
    command.key = std::move(key);
    command.help = std::move(help);
    command.id = id;
    command.argument = argument;
    return command;
}

// A Choice or a Toggle, checked as `checked` says.
Command Checkable(Check check, std::string menu, std::string title, std::string help, CommandId id, int argument,
                  std::function<bool(const SessionFields&)> checked) {
    // The empty string is the key: checkable entries have no shortcut, and HelpText leaves out the
    // brackets for them.
    Command command = Item(std::move(menu), std::move(title), "", std::move(help), id, argument);
    command.check = check;
    // The test takes SessionFields rather than the Session, so it can be asked of a copy of the
    // fields while a run is using the session.
    command.checked = std::move(checked);
    return command;
}

// Choices of one menu may share an id and differ in `argument`, as the edges and the speeds do;
// the pair must then be unique for CommandOf to find each of them.
Command Choice(std::string menu, std::string title, std::string help, CommandId id, int argument,
               std::function<bool(const SessionFields&)> checked) {
    return Checkable(Check::Choice, std::move(menu), std::move(title), std::move(help), id, argument,
                     std::move(checked));
}

// A menu item that is also a button of the window.
Command OnControl(int id, Command command) {
    // Sets the control and nothing else, so duringRun stays as the item has it: Save remains
    // enabled during a run, while the zoom buttons are wrapped in Idle as well.
    command.control = id;
    return command;
}

// Passes 0 as the argument, since a toggle's id already says which one it is.
Command Toggle(std::string menu, std::string title, std::string help, CommandId id,
               std::function<bool(const SessionFields&)> checked) {
    return Checkable(Check::Toggle, std::move(menu), std::move(title), std::move(help), id, 0, std::move(checked));
}

// The separator belongs to the entry, not to a place in the list, so moving the first entry of a
// group means moving this wrapper to the new first one.
Command Apart(Command command) {
    command.startsGroup = true;
    return command;
}

// Enabled between runs only when `available` says so.
Command Available(Command command, std::function<bool(const Session&)> available) {
    // Explorer::Enabled asks this only while no run goes on, because it reads the session. Combine
    // it with Idle: on its own, the item would be enabled throughout a run whatever `available`
    // says.
    command.available = std::move(available);
    return command;
}

// Not while a run goes on.
Command Idle(Command command) {
    // For menu items, whose default is to stay enabled; entries made by Control are already this
    // way.
    command.duringRun = false;
    return command;
}

// A control outside the command group: it acts during a run too.
Command WhileRunning(Command command) {
    command.duringRun = true;
    return command;
}

// A control that ends a continuous run or a jump.
Command EndsRun(Command command) {
    // Weaker than duringRun: Explorer::Enabled lets such a control through while running or
    // jumping, but not while busy or stopping.
    command.endsRun = true;
    return command;
}

// A rate of 0 stands for no pause between steps; 300 gives "300 per second".
std::string SpeedTitle(int rate) { return rate == 0 ? "Full speed" : std::to_string(rate) + " per second"; }

// Entries come out in three stretches: the controls and the first menus, then the edges and speeds
// from loops, then the rest. A new entry must go next to the others of its menu, or HelpText
// starts a second paragraph for that menu.
std::vector<Command> MakeCommands() {
    const char* file = "&File";
    const char* edit = "Ed&it";
    const char* rule = "Ru&le";
    const char* firstRow = "First r&ow";
    const char* speed = "Spee&d";
    const char* view = "&View";
    const char* help = "&Help";
    using Mode = FirstRow::Mode;
    // Returns a test that holds its own copy of the mode, because the test is kept in the table
    // long after this function has returned.
    const auto mode = [](Mode m) { return [m](const SessionFields& f) { return f.firstRow.mode == m; }; };

    std::vector<Command> commands = {
        Control(IdStep, CommandId::Step, "&Step", "Enter", "One generation."),
        EndsRun(Control(IdAuto, CommandId::Auto, "&Auto", "", "Step until cleared, at the pace the Speed menu sets.")),
        Control(IdReset, CommandId::Reset, "&Reset", "", "The first row again."),
        Control(IdRule000, CommandId::RuleBoxes, "000 ... 111", "",
                "The rule: a box for each neighbourhood (left, cell, right), checked when it makes a live cell.", 8),
        Control(IdRuleNumber, CommandId::RuleNumber, "Rule number", "", "The rule by its number, 0 to 255."),
        Control(IdRed, CommandId::None, "R, G, B", "", "The paint colour, each part 0 to 255.", 3),
        Control(IdColor, CommandId::PickColor, "&Color...", "", "Choose the paint colour."),
        WhileRunning(Control(IdShowMask, CommandId::ShowMask, "Show mask", "",
                             "Highlight the rows computed since the history last wrapped.")),

        OnControl(IdSave, Item(file, "&Save...", "Ctrl+S",
                               "Save the picture as PNG, or as SVG when it is small enough.", CommandId::Save)),
        Item(file, LoadString(StringGenerate), "",
             "Write the catalogue of all 256 rules into the folder Pics of the working directory, which must exist.",
             CommandId::Generate),
        Apart(Item(file, "&Quit", "Ctrl+Q", "Close the window.", CommandId::Quit)),

        Idle(Available(Item(edit, "Step &back", "Ctrl+Z",
                            "Undo the last step or paint stroke, as far back as the picture's height; the view stays. "
                            "Past them, go back to the run's own previous generation, computed again; a row no "
                            "recipe explains steps, on edges other than open, to its closest predecessor.",
                            CommandId::StepBack),
                       [](const Session& s) { return s.CanStepBack(); })),
        Idle(Item(
            edit, "&Go to generation...", "Ctrl+G",
            "Run to a generation (1,000,000, 2^40, or +N and -N from here), far ahead at full speed; clear Auto or "
            "press Esc to stop.",
            CommandId::GoTo)),
        Idle(Apart(Item(edit, "&Copy recipe", "Ctrl+Shift+C",
                        "The picture as one line of text (with wrap=H and flip=X@G as needed) that brindle-render and "
                        "Paste recipe reproduce.",
                        CommandId::CopyRecipe))),
        Idle(Item(edit, "Copy &row", "Ctrl+Shift+R",
                  "The current row as 0 and 1, column 0 first: a pattern First row > Pattern, brindle-render's "
                  "--start and Python's start= take as that row.",
                  CommandId::CopyRow)),
        Idle(Item(edit, "&Paste recipe", "Ctrl+Shift+V",
                  "Run the recipe on the clipboard: its rule, edges and first row, to its last generation.",
                  CommandId::PasteRecipe)),

        Item(rule, "&Next rule", "PgDown", "The next rule: a run takes it at once, otherwise it grows anew.",
             CommandId::NextRule),
        Item(rule, "&Previous rule", "PgUp", "The rule before.", CommandId::PreviousRule),
        Item(rule, "Ran&dom rule", "", "A rule picked at random.", CommandId::RandomRule),
        Apart(Item(rule, "&Mirror", "", "The rule with left and right swapped.", CommandId::Mirror)),
        Item(rule, "&Complement", "", "The rule with live and dead swapped.", CommandId::Complement),
        Item(rule, "Mirror &and complement", "", "The rule with both swapped.", CommandId::MirrorAndComplement),

        Choice(firstRow, "&Single cell", "A reset seeds one live cell.", CommandId::FirstRowMode,
               static_cast<int>(Mode::SingleCell), mode(Mode::SingleCell)),
        Choice(firstRow, "&Random row", "A reset seeds random cells, at the density and seed below.",
               CommandId::FirstRowMode, static_cast<int>(Mode::Random), mode(Mode::Random)),
        Choice(firstRow, "&Pattern...", "A reset seeds a pattern of 0 and 1 you type, around the middle.",
               CommandId::Pattern, 0, mode(Mode::Pattern)),
        Apart(Item(firstRow, "&Density...", "", "The share of live cells in a random row.", CommandId::Density)),
        Item(firstRow, "S&eed...", "", "The seed of random rows; empty for a fresh one at every reset.",
             CommandId::Seed),
    };
    // A local table for the loop below. The enumerator itself becomes the command's argument, so
    // the order of the rows affects only the order of the items.
    const struct {
        Edges edges;
        const char* title;
        const char* help;
    } edgeItems[] = {
        {Edges::Ring, "&Ring", "Each end's neighbour beyond it is the other end."},
        {Edges::Dead, "&Dead", "A dead cell lies beyond each end."},
        {Edges::Live, "&Live", "A live cell lies beyond each end."},
        {Edges::Mirror, "&Mirror", "Each end cell is its own neighbour beyond it."},
        {Edges::Open, "&Open", "The row is the middle of an unbounded line, dead outside at first."},
    };
    for (const auto& item : edgeItems) {
        // Copied out so that the test captures a value: `edgeItems` ends with this function, while
        // the test lives on in the table.
        const Edges edges = item.edges;
        commands.push_back(Choice("&Edges", item.title, item.help, CommandId::Edges, static_cast<int>(edges),
                                  [edges](const SessionFields& f) { return f.edges == edges; }));
    }
    // The menu title must be spelled exactly as in the loop above, mnemonic included, since
    // HelpText compares the titles as they stand.
    commands.push_back(Idle(Apart(Item("&Edges", "Ring &width...", "Ctrl+Shift+W",
                                       "The cells in the ring, drawn from the picture's left; empty for as wide as "
                                       "the picture.",
                                       CommandId::RingWidth))));
    // All rates but 0 get the same help text, which is what makes HelpText fold neighbouring ones
    // into a single line; full speed has its own text and so its own line.
    for (const int rate : Speeds) {
        commands.push_back(Choice(speed, SpeedTitle(rate), rate == 0 ? "Auto steps as fast as it can." : "Auto's pace.",
                                  CommandId::Speed, rate, [rate](const SessionFields& f) { return f.speed == rate; }));
    }
    // A second list, because the loops above cannot stand inside an initializer. It opens with the
    // Speed menu so that Faster and Slower directly follow the rates.
    const std::vector<Command> rest = {
        Apart(Item(speed, "&Faster", "Ctrl+Up", "One speed faster.", CommandId::Faster)),
        Item(speed, "S&lower", "Ctrl+Down", "One speed slower.", CommandId::Slower),

        Idle(OnControl(IdZoomIn, Item(view, "Zoom &in", "+", "Magnify, up to 40 times.", CommandId::ZoomIn))),
        Idle(OnControl(IdZoomOut, Item(view, "Zoom &out", "-", "Magnify less, down to once.", CommandId::ZoomOut))),
        Toggle(view, "&Follow the run", "Keep the newest row in view while a run goes on.", CommandId::Follow,
               [](const SessionFields& f) { return f.follow; }),
        Toggle(view, "&Grow rules when browsing",
               "Next, previous, random and equivalent rules and the atlas grow a screenful at once.",
               CommandId::GrowWhenBrowsing, [](const SessionFields& f) { return f.growWhenBrowsing; }),
        Apart(Toggle(view, "&Difference",
                     "Show in red where the run differs from the same run with one cell flipped now (in the first row "
                     "at generation 0): the seed column, or the column you Ctrl+click.",
                     CommandId::Difference, [](const SessionFields& f) { return f.flip.has_value(); })),
        Item(view, "&Measures", "F3",
             "Plot density, entropy and the difference of every generation since the reset; export them as "
             "CSV.",
             CommandId::Measures),
        Apart(Item(view, "Rule &atlas", "F2", "All 256 rules at a glance; a click chooses one.", CommandId::Atlas)),
        Item(view, "&Basins", "F4",
             "Where every row of a small ring goes under this rule and edges: each attractor with the trees of rows "
             "that drain into it; a click on a row makes it the first row of a ring that wide.",
             CommandId::Basins),
        Item(view, "Derrida p&lot", "F5",
             "How far apart pairs of random rows of this ring end up after some steps, against how far they began: "
             "above the diagonal the rule spreads a difference.",
             CommandId::Derrida),

        Item(help, "&Keys and mouse", "F1", "This list.", CommandId::Help),
        Item(help, LoadString(StringAbout), "", "The program's version and licence.", CommandId::About),
    };
    commands.insert(commands.end(), rest.begin(), rest.end());
    return commands;
}

}  // namespace

// The static is initialised on the first call, which C++ makes safe even when several threads
// arrive together. The vector is const afterwards, so references and pointers to its entries stay
// valid while the program runs.
const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = MakeCommands();
    return commands;
}

// Both parts must match: FirstRowMode with Mode::Random's number finds "&Random row", whereas an
// id whose entries all have other arguments throws if the argument is left at 0.
const Command& CommandOf(CommandId id, int argument) {
    for (const Command& command : Commands())
        if (command.id == id && command.argument == argument) return command;
    throw std::invalid_argument("no such command");
}

// Drops each ampersand without treating a doubled one as a literal, so a title cannot show an
// ampersand in the help.
std::string WithoutMnemonic(const std::string& title) {
    std::string plain;
    for (const char c : title)
        if (c != '&') plain += c;
    return plain;
}

// Commands of one menu with the same help share a line: "Speed > 1000 per
// second, 300 per second: Auto's pace."
std::string HelpText() {
    std::string text = Introduction;
    const Command* previous = nullptr;
    for (const Command& command : Commands()) {
        // Controls have an empty menu title, so they count as one menu and form a paragraph of
        // their own. The null test covers the first command, which has no predecessor.
        const bool sameMenu = previous != nullptr && command.menu == previous->menu;
        if (sameMenu && command.help == previous->help) {
            // The text still ends with ": " and the shared help, so the new title goes in just
            // before that. For "Auto's pace." that is 12 + 2 = 14 characters from the end, giving
            // "300 per second, 100 per second: Auto's pace." when those rates are neighbours. A
            // merged entry's key is not printed, so give entries with a key their own help text.
            text.insert(text.size() - previous->help.size() - 2, ", " + WithoutMnemonic(command.title));
        } else {
            text += sameMenu ? "\n" : "\n\n";
            if (!command.menu.empty()) text += WithoutMnemonic(command.menu) + " > ";
            text += WithoutMnemonic(command.title);
            if (!command.key.empty()) text += " (" + command.key + ")";
            // The insertion above counts on this exact ending: two characters, then the help.
            // Change the separator or add anything after the help and the 2 there must change too.
            text += ": " + command.help;
        }
        // Moves on after a merge as well; the help is the same, so a third or fourth title still
        // finds the right spot.
        previous = &command;
    }
    return text + "\n\n" + MouseHelp;
}

}  // namespace brindle
