// A continuous run in an offscreen window: how many generations a second it
// makes, against bare step runs (compute and redraw, nothing else) measured
// in the same process, how much of a core the window's thread uses
// meanwhile, and how long an event queued on it waits.
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "window/automaton_dialog.h"
#include "resources/dialog_templates.h"

namespace brindle {
namespace {

constexpr double Seconds = 5.0;

double BareStepsPerSecond() {
    Automaton automaton;
    View view(automaton);
    NullProgress sink;
    view.CreateView(PictureArea.x, PictureArea.y, PictureArea.width, PictureArea.height);
    automaton.ruleNumber = 90;
    automaton.FlagsFromRuleNumber();
    automaton.ResetGrid(sink);
    QElapsedTimer timer;
    timer.start();
    long steps = 0;
    while (timer.elapsed() < Seconds * 1000) {
        automaton.ComputeNextGeneration(sink);
        view.RedrawView(sink);
        ++steps;
    }
    return steps / (timer.nsecsElapsed() / 1e9);
}

struct RunFigures {
    double stepsPerSecond;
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
    if (rest == nullptr || std::sscanf(rest + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user, &system) != 2)
        return 0;
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

RunFigures ContinuousRun() {
    Prompts quiet;
    quiet.message = [](QWidget*, QMessageBox::Icon, const QString&) {};
    AutomatonDialog dialog(quiet);
    dialog.show();
    while (dialog.RunActive()) QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    auto* autoButton = static_cast<QAbstractButton*>(dialog.Control(IdAuto));

    RunFigures figures;
    const auto generation = [&] { return dialog.WithState([](Automaton& a, View&) { return a.generation; }); };
    QElapsedTimer timer;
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
    QEventLoop running;  // sleeps until an event comes, as the window's loop does
    QTimer::singleShot(static_cast<int>(Seconds * 1000), &running, &QEventLoop::quit);
    running.exec();
    const std::int64_t last = generation();
    const double elapsed = timer.nsecsElapsed() / 1e9;
    figures.windowThreadShare = (WindowThreadSeconds() - cpuBefore) / elapsed;
    probe.stop();
    autoButton->click();
    while (dialog.RunActive()) QCoreApplication::processEvents();
    figures.stepsPerSecond = (last - first) / elapsed;
    return figures;
}

double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(p * (values.size() - 1))];
}

}  // namespace
}  // namespace brindle

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double bare = brindle::BareStepsPerSecond();
    const brindle::RunFigures run = brindle::ContinuousRun();
    const double ratio = run.stepsPerSecond / bare;
    const double median = brindle::Percentile(run.waitsMs, 0.5);
    std::printf("bare step runs:   %10.0f generations/s\n", bare);
    std::printf("continuous run:   %10.0f generations/s (%.2f of bare, target >= 0.8) %s\n", run.stepsPerSecond, ratio,
                ratio >= 0.8 ? "met" : "MISSED");
    std::printf("window's thread:  %10.1f %% of one core during the run (target <= 10) %s\n",
                100 * run.windowThreadShare, run.windowThreadShare <= 0.10 ? "met" : "MISSED");
    std::printf(
        "queued event wait: median %.3f ms, 90th %.3f ms, max %.3f ms over %zu probes (target median <= 20) %s\n",
        median, brindle::Percentile(run.waitsMs, 0.9), brindle::Percentile(run.waitsMs, 1.0), run.waitsMs.size(),
        median <= 20 ? "met" : "MISSED");
    return ratio >= 0.8 && run.windowThreadShare <= 0.10 && median <= 20 ? 0 : 1;
}
