// A continuous run in an offscreen window: how many generations a second it
// makes, against the session's steps alone (nothing drawn, nothing
// published) measured in the same process, how much of a core the window's thread uses
// meanwhile, how long an event queued on it waits, what the picture's state
// holds and what the run allocates.
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "resources/dialog_templates.h"
#include "window/automaton_dialog.h"
#include "window/measure_history.h"
#include "window/rule_atlas.h"

namespace {

// Allocations made off the window's thread while counting is on: during a
// run, the worker's.
std::atomic<bool> countingOtherThreads{false};
std::atomic<long> otherThreadAllocations{0};
std::thread::id windowThread;

}  // namespace

void* operator new(std::size_t size) {
    if (countingOtherThreads.load(std::memory_order_relaxed) && std::this_thread::get_id() != windowThread)
        otherThreadAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace brindle {
namespace {

constexpr double Seconds = 2.0;
constexpr int Rounds = 5;
// This machine's speed wanders with its neighbours' load: rates are the best
// of the windows this long within a measurement, for the bare loop and the
// run alike.
constexpr int WindowMilliseconds = 500;

// The picture's size: the start-up window's, or grown on a large screen.
struct Size {
    int width, height;
};

// The session's own steps, rule 90 on a picture of this size, their points
// taken as a run's frames take them: what a run is held to.
double SessionStepsPerSecond(Size size) {
    Session session;
    NullProgress sink;
    session.Resize(PictureArea.x, PictureArea.y, size.width + 5, size.height + 5);
    session.settings().SetRule(90);
    session.Reset(sink);
    std::vector<MeasurePoint> points;
    points.reserve(MeasureTrack::PointsAFrame);
    QElapsedTimer timer;
    timer.start();
    double best = 0;
    while (timer.elapsed() < Seconds * 1000) {
        QElapsedTimer window;
        window.start();
        long steps = 0;
        while (window.elapsed() < WindowMilliseconds) {
            for (int k = 0; k < 4096; ++k) session.Advance(sink);
            steps += 4096;
            points.clear();
            session.TakePointsInto(points);
        }
        best = std::max(best, steps / (window.nsecsElapsed() / 1e9));
    }
    return best;
}

struct RunFigures {
    double stepsPerSecond;
    std::int64_t steps;
    long workerAllocations;
    double stateMegabytes;     // the grid, the surface and the published frame
    double windowThreadShare;  // of one core
    std::vector<double> waitsMs;
};

// The processor time the window's thread (the process's first thread) has
// used, in seconds.
double WindowThreadSeconds() {
    std::FILE* stat = std::fopen(("/proc/self/task/" + std::to_string(getpid()) + "/stat").c_str(), "r");
    if (stat == nullptr) return 0;
    char text[1024] = {};
    const std::size_t length = std::fread(text, 1, sizeof text - 1, stat);
    std::fclose(stat);
    text[length] = '\0';
    // Fields 14 and 15, utime and stime, follow the command's closing ")".
    const char* rest = std::strrchr(text, ')');
    unsigned long user = 0, system = 0;
    if (rest == nullptr ||
        std::sscanf(rest + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user, &system) != 2)
        return 0;
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// What a run measures and shows besides the picture.
struct Extras {
    bool panel = false;       // the measures panel open: every generation measured and plotted
    bool difference = false;  // the seed column flipped: the difference counted and drawn
};

// A window of `size` cells once its start-up run is shown: idle, its
// controls enabled.
void ShowAtSize(AutomatonDialog& dialog, Size size, const std::function<bool()>& idle) {
    dialog.show();
    dialog.resize(dialog.width() + size.width - 372, dialog.height() + size.height - 297);
    const QString caption = QString("Cellular Automaton - %1x%2 cells").arg(size.width).arg(size.height);
    while (dialog.windowTitle() != caption || !idle()) QCoreApplication::processEvents();
}

// The grid, the surface and the published frame, in megabytes.
double PictureMegabytes(const Session& session) {
    const double grid = double(session.automaton().GridColumns()) * session.automaton().GridRows();
    const double surface = double(session.view().Surface().Stride()) * session.view().Height();
    const double frame = double(session.view().Width()) * session.view().Height();
    return (grid + surface + frame) * sizeof(ColorValue) / 1e6;
}

RunFigures ContinuousRun(Size size, Edges edges = Edges::Ring, Extras extras = {}) {
    Prompts quiet;
    quiet.message = [](QWidget*, QMessageBox::Icon, const QString&) {};
    AutomatonDialog dialog(quiet);
    auto* autoButton = static_cast<QAbstractButton*>(dialog.Control(IdAuto));
    const auto idle = [&] { return !dialog.Controller().Active() && autoButton->isEnabled(); };
    ShowAtSize(dialog, size, idle);
    dialog.Controller().SetRule(30);  // a rule that keeps an open line's sides growing
    dialog.Controller().Invoke(CommandId::Edges, static_cast<int>(edges));
    while (!idle()) QCoreApplication::processEvents();
    if (extras.panel) dialog.Controller().Invoke(CommandId::Measures);
    if (extras.difference) dialog.Controller().Invoke(CommandId::Difference, 0, true);
    while (!idle()) QCoreApplication::processEvents();

    RunFigures figures;
    // As the step read-out shows it, a display frame behind at most.
    auto* readout = static_cast<QLabel*>(dialog.Control(IdStepReadout));
    const auto generation = [&] { return readout->text().toLongLong(); };
    QElapsedTimer timer;
    figures.stateMegabytes = PictureMegabytes(dialog.Controller().IdleSession());
    otherThreadAllocations = 0;
    countingOtherThreads = true;
    autoButton->click();
    const std::int64_t first = generation();
    const double cpuBefore = WindowThreadSeconds();
    timer.start();
    // Every 10 ms an event is queued; its wait is the time until it runs.
    QTimer probe;
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        QElapsedTimer queued;
        queued.start();
        QTimer::singleShot(0, [&figures, queued] { figures.waitsMs.push_back(queued.nsecsElapsed() / 1e6); });
    });
    probe.start();
    // The read-out at the end of each window: the run's best rate.
    QTimer windows;
    windows.setInterval(WindowMilliseconds);
    QElapsedTimer window;
    window.start();
    std::int64_t windowStart = first;
    double best = 0;
    QObject::connect(&windows, &QTimer::timeout, [&] {
        const std::int64_t now = generation();
        best = std::max(best, (now - windowStart) / (window.nsecsElapsed() / 1e9));
        windowStart = now;
        window.restart();
    });
    windows.start();
    QEventLoop running;  // sleeps until an event comes, as the window's loop does
    QTimer::singleShot(static_cast<int>(Seconds * 1000), &running, &QEventLoop::quit);
    running.exec();
    const std::int64_t last = generation();
    const double elapsed = timer.nsecsElapsed() / 1e9;
    figures.windowThreadShare = (WindowThreadSeconds() - cpuBefore) / elapsed;
    probe.stop();
    autoButton->click();
    while (!idle()) QCoreApplication::processEvents();
    countingOtherThreads = false;
    figures.workerAllocations = otherThreadAllocations;
    figures.steps = last - first;
    figures.stepsPerSecond = best;
    return figures;
}

// The process's resident memory, in megabytes.
double ResidentMegabytes() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) return 0;
    char line[256];
    long kilobytes = 0;
    while (std::fgets(line, sizeof line, status) != nullptr)
        if (std::sscanf(line, "VmRSS: %ld kB", &kilobytes) == 1) break;
    std::fclose(status);
    return kilobytes / 1e3;
}

struct HistoryFigures {
    double picture = 0;  // the grid, the surface and the published frame
    double idle = 0;     // resident, the start-up run shown
    double ring = 0;     // after a run that filled every history
    double open = 0;     // after Go to 1,000,000 on open edges, and a step back
    // What the step history holds after each.
    double ringHistory = 0;
    double openHistory = 0;
};

// What the window holds resident as its histories fill: a run on a ring
// past the rows and the measures any history keeps, then a far jump on
// open edges, whose every step back keeps the line.
HistoryFigures HistoryMemory(Size size) {
    Prompts quiet;
    quiet.message = [](QWidget*, QMessageBox::Icon, const QString&) {};
    quiet.askText = [](QWidget*, const QString&, const QString&, const QString&) {
        return std::optional<QString>("1000000");
    };
    AutomatonDialog dialog(quiet);
    auto* autoButton = static_cast<QAbstractButton*>(dialog.Control(IdAuto));
    const auto idle = [&] { return !dialog.Controller().Active() && autoButton->isEnabled(); };
    ShowAtSize(dialog, size, idle);
    dialog.Controller().SetRule(30);
    while (!idle()) QCoreApplication::processEvents();
    HistoryFigures figures;
    figures.picture = PictureMegabytes(dialog.Controller().IdleSession());
    figures.idle = ResidentMegabytes();
    auto* readout = static_cast<QLabel*>(dialog.Control(IdStepReadout));
    autoButton->click();
    while (readout->text().toLongLong() < MeasureTrack::ExactPoints + 2 * size.height)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    autoButton->click();
    while (!idle()) QCoreApplication::processEvents();
    figures.ring = ResidentMegabytes();
    figures.ringHistory = dialog.Controller().IdleSession().HistoryBytes() / 1e6;
    dialog.Controller().Invoke(CommandId::Edges, static_cast<int>(Edges::Open));
    while (!idle()) QCoreApplication::processEvents();
    dialog.Controller().Invoke(CommandId::GoTo);
    while (!idle()) QCoreApplication::processEvents();
    dialog.Controller().Invoke(CommandId::StepBack);
    while (!idle()) QCoreApplication::processEvents();
    figures.open = ResidentMegabytes();
    figures.openHistory = dialog.Controller().IdleSession().HistoryBytes() / 1e6;
    return figures;
}

// Go to 2^40 on open edges from one cell in the start-up window, and the
// Step after it, in milliseconds each.
std::pair<double, double> FarOpenGoToMilliseconds(int rule) {
    Prompts quiet;
    quiet.message = [](QWidget*, QMessageBox::Icon, const QString&) {};
    quiet.askText = [](QWidget*, const QString&, const QString&, const QString&) {
        return std::optional<QString>("2^40");
    };
    AutomatonDialog dialog(quiet);
    auto* autoButton = static_cast<QAbstractButton*>(dialog.Control(IdAuto));
    const auto idle = [&] { return !dialog.Controller().Active() && autoButton->isEnabled(); };
    ShowAtSize(dialog, {372, 297}, idle);
    dialog.Controller().SetRule(rule);
    dialog.Controller().Invoke(CommandId::Edges, static_cast<int>(Edges::Open));
    while (!idle()) QCoreApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    dialog.Controller().Invoke(CommandId::GoTo);
    while (!idle()) QCoreApplication::processEvents();
    const double goTo = timer.nsecsElapsed() / 1e6;
    if (dialog.Controller().IdleSession().automaton().generation != std::int64_t{1} << 40) return {-1, -1};
    timer.restart();
    dialog.Controller().Invoke(CommandId::Step);
    while (!idle()) QCoreApplication::processEvents();
    return {goTo, timer.nsecsElapsed() / 1e6};
}

double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(p * (values.size() - 1))];
}

// How long the atlas takes from F2 to showing every thumbnail.
double AtlasMilliseconds() {
    AutomatonDialog dialog;
    dialog.show();
    while (dialog.Controller().Active() || !dialog.Control(IdStep)->isEnabled()) QCoreApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    dialog.Controller().Invoke(CommandId::Atlas);
    while (!dialog.Atlas()->Ready()) QCoreApplication::processEvents();
    return timer.nsecsElapsed() / 1e6;
}

// A zoom click ("+" then "-", at the start-up size) on the window's
// thread, and the bare redraws it performs, in microseconds each.
std::pair<double, double> ZoomClickAndRedrawMicroseconds() {
    constexpr int Rounds = 300;
    AutomatonDialog dialog;
    dialog.show();
    while (dialog.Controller().Active() || !dialog.Control(IdStep)->isEnabled()) QCoreApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    for (int k = 0; k < Rounds; ++k) {
        dialog.Controller().Invoke(CommandId::ZoomIn);
        dialog.Controller().Invoke(CommandId::ZoomOut);
    }
    const double click = timer.nsecsElapsed() / 1e3 / (2 * Rounds);

    Automaton automaton;
    View view(automaton);
    NullProgress sink;
    view.CreateView(PictureArea.x, PictureArea.y, PictureArea.width, PictureArea.height);
    automaton.ResetGrid(sink);
    timer.restart();
    for (int k = 0; k < Rounds; ++k) {
        view.zoom = 2;
        view.RedrawView(sink);
        view.zoom = 1;
        view.RedrawView(sink);
    }
    return {click, timer.nsecsElapsed() / 1e3 / (2 * Rounds)};
}

// How long "Generate" holds the window's thread in a window of this size,
// writing into a fresh folder.
double GenerateMilliseconds(Size size) {
    const QTemporaryDir folder;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder.path());
    QDir().mkdir("Pics");
    AutomatonDialog dialog;
    dialog.show();
    dialog.resize(dialog.width() + size.width - 372, dialog.height() + size.height - 297);
    const QString caption = QString("Cellular Automaton - %1x%2 cells").arg(size.width).arg(size.height);
    while (dialog.windowTitle() != caption || dialog.Controller().Active() || !dialog.Control(IdStep)->isEnabled())
        QCoreApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    dialog.HandleSystemCommand(CommandGenerate);
    const double milliseconds = timer.nsecsElapsed() / 1e6;
    QDir::setCurrent(previous);
    return milliseconds;
}

}  // namespace
}  // namespace brindle

int main(int argc, char** argv) {
    using namespace brindle;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    windowThread = std::this_thread::get_id();
    bool met = true;
    const auto verdict = [&](bool ok) {
        met = met && ok;
        return ok ? "met" : "MISSED";
    };
    const struct {
        Size size;
        double ratioTarget;
        bool windowThreadTarget;
    } sizes[] = {{{372, 297}, 0.8, true}, {{1800, 1000}, 0.8, true}};
    for (const auto& c : sizes) {
        // Rounds of the bare loop and the run side by side; the round with
        // the median ratio is shown.
        std::vector<std::tuple<double, double, RunFigures>> rounds;
        for (int round = 0; round < Rounds; ++round) {
            const double bareRate = SessionStepsPerSecond(c.size);
            RunFigures figures = ContinuousRun(c.size);
            rounds.emplace_back(figures.stepsPerSecond / bareRate, bareRate, std::move(figures));
        }
        std::sort(rounds.begin(), rounds.end(),
                  [](const auto& a, const auto& b) { return std::get<0>(a) < std::get<0>(b); });
        const auto& [ratio, bare, run] = rounds[Rounds / 2];
        const double median = Percentile(run.waitsMs, 0.5);
        std::printf("picture of %d x %d cells\n", c.size.width, c.size.height);
        std::printf(
            "  session's steps, nothing drawn: %10.0f generations/s (best %d ms of %.0f s; round of the median "
            "ratio of %d, ratios %.2f to %.2f)\n",
            bare, WindowMilliseconds, Seconds, Rounds, std::get<0>(rounds.front()), std::get<0>(rounds.back()));
        std::printf("  continuous run:   %10.0f generations/s (%.2f of the session's steps, target >= %.1f) %s\n",
                    run.stepsPerSecond, ratio, c.ratioTarget, verdict(ratio >= c.ratioTarget));
        std::printf("  window's thread:  %10.1f %% of one core during the run%s%s\n", 100 * run.windowThreadShare,
                    c.windowThreadTarget ? " (target <= 10) " : "",
                    c.windowThreadTarget ? verdict(run.windowThreadShare <= 0.10) : "");
        std::printf(
            "  queued event wait: median %.3f ms, 90th %.3f ms, max %.3f ms over %zu probes (target median <= 20) %s\n",
            median, Percentile(run.waitsMs, 0.9), Percentile(run.waitsMs, 1.0), run.waitsMs.size(),
            verdict(median <= 20));
        std::printf("  picture's state:  %10.1f MB: grid, surface and published frame\n", run.stateMegabytes);
        std::printf("  allocations off the window's thread: %ld over the run's %lld steps (target 0) %s\n",
                    run.workerAllocations, static_cast<long long>(run.steps), verdict(run.workerAllocations == 0));
    }
    // Each edge beside the ring, in rounds side by side: the median ratio.
    for (const Edges edges : {Edges::Dead, Edges::Mirror, Edges::Open}) {
        std::vector<double> ratios;
        for (int round = 0; round < 3; ++round)
            ratios.push_back(ContinuousRun({372, 297}, edges).stepsPerSecond /
                             ContinuousRun({372, 297}, Edges::Ring).stepsPerSecond);
        const double ratio = Percentile(ratios, 0.5);
        std::printf("continuous run at 372 x 297, %s edges against the ring: %.2f (target >= 0.9) %s\n",
                    std::string(EdgesName(edges)).c_str(), ratio, verdict(ratio >= 0.9));
    }
    // The measures panel open, then a column flipped too, against neither.
    for (const Size size : {Size{372, 297}, Size{1800, 1000}}) {
        for (const Extras extras : {Extras{true, false}, Extras{true, true}}) {
            std::vector<double> ratios;
            for (int round = 0; round < 3; ++round)
                ratios.push_back(ContinuousRun(size, Edges::Ring, extras).stepsPerSecond /
                                 ContinuousRun(size, Edges::Ring).stepsPerSecond);
            const double ratio = Percentile(ratios, 0.5);
            if (extras.difference)
                std::printf("continuous run at %d x %d, measures panel and difference against neither: %.2f\n",
                            size.width, size.height, ratio);
            else
                std::printf("continuous run at %d x %d, measures panel against none: %.2f (target >= 0.8) %s\n",
                            size.width, size.height, ratio, verdict(ratio >= 0.8));
        }
    }
    const auto [click, redraw] = ZoomClickAndRedrawMicroseconds();
    std::printf("zoom click: %.1f us on the window's thread, its redraw %.1f us: %.2f times (target <= 1.5) %s\n",
                click, redraw, click / redraw, verdict(click <= 1.5 * redraw));
    const bool historyOnly = argc > 1 && std::strcmp(argv[1], "--history") == 0;
    for (const Size size : {Size{372, 297}, Size{1920, 1080}}) {
        const HistoryFigures h = HistoryMemory(size);
        const double most = 2 * h.picture;
        std::printf(
            "step history at %d x %d cells: %.1f MB full on a ring, %.1f MB after Go to 1,000,000 on open edges "
            "(target <= %.1f, twice the picture's %.1f MB) %s\n"
            "  resident %.1f MB idle, +%.1f MB with every history full on a ring (the measures' export keeps "
            "%.0f MB), +%.1f MB after the open jump\n",
            size.width, size.height, h.ringHistory, h.openHistory, most, h.picture,
            verdict(std::max(h.ringHistory, h.openHistory) <= most), h.idle, h.ring - h.idle,
            MeasureHistory::Capacity * 16 / 1e6, h.open - h.idle);
    }
    for (const int rule : {90, 150, 105, 126, 22, 60, 18, 110}) {
        const auto [goTo, step] = FarOpenGoToMilliseconds(rule);
        std::printf(
            "Go to 2^40 on open edges from one cell of rule %d: %.0f ms (target < 1000), the Step after it "
            "%.1f ms (target < 100) %s\n",
            rule, goTo, step, verdict(goTo >= 0 && goTo < 1000 && step < 100));
    }
    if (historyOnly) return met ? 0 : 1;
    const double startUp = GenerateMilliseconds({372, 297});
    std::printf("Generate in the start-up window: %.0f ms\n", startUp);
    for (const Size grown : {Size{1800, 1000}, Size{3840, 2160}}) {
        const double milliseconds = GenerateMilliseconds(grown);
        std::printf(
            "Generate in a window of %d x %d cells: %.0f ms, %.2f of the start-up window's (target <= 1.5) %s\n",
            grown.width, grown.height, milliseconds, milliseconds / startUp, verdict(milliseconds <= 1.5 * startUp));
    }
    const double atlas = AtlasMilliseconds();
    std::printf("rule atlas: all 256 thumbnails shown %.1f ms after it opens (target <= 100) %s\n", atlas,
                verdict(atlas <= 100));
    return met ? 0 : 1;
}
