// The measures panel: its chart follows a run of any length at a bounded
// number of points, and "Export..." writes the run's CSV whole or says why
// it cannot.
#include "window/measures_panel.h"

#include <gtest/gtest.h>

#include <QChart>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineSeries>
#include <QPushButton>
#include <QTemporaryDir>
#include <QValueAxis>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "tests/support/file_size_limit.h"
#include "window/measure_envelope.h"

namespace brindle {
namespace {

constexpr int Width = 100;

MeasurePoint Point(std::int64_t generation, int live, double entropy, std::optional<int> difference = {},
                   int width = Width) {
    return {generation, live, static_cast<double>(live) / width, entropy, difference};
}

// A panel whose questions the test answers: messages are recorded, the file
// chooser returns fileToChoose.
class MeasuresPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        Prompts prompts;
        prompts.message = [this](QWidget*, QMessageBox::Icon icon, const QString& text) {
            messages.push_back(text);
            icons.push_back(icon);
        };
        prompts.chooseCsvFile = [this](QWidget*) {
            ++choosers;
            return fileToChoose;
        };
        panel = std::make_unique<MeasuresPanel>(nullptr, std::move(prompts));
        panel->Clear(Width);
        panel->show();
    }

    // Generations first .. last, appended a frame's worth at a time, each
    // made by pointAt; check() after every call.
    void Run(
        std::int64_t first, std::int64_t last, const std::function<MeasurePoint(std::int64_t)>& pointAt,
        std::int64_t frame = 1000, const std::function<void()>& check = [] {}) {
        std::vector<MeasurePoint> points;
        for (std::int64_t g = first; g <= last; g += frame) {
            points.clear();
            for (std::int64_t k = g; k <= std::min(last, g + frame - 1); ++k) points.push_back(pointAt(k));
            panel->Append(points, FoldsOf(points));
            QCoreApplication::processEvents();  // the display frame between two calls
            check();
        }
    }
    // Handles events until the chart shows every generation given.
    void WaitForChart() const {
        QElapsedTimer timer;
        timer.start();
        while (!panel->ChartCurrent() && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ASSERT_TRUE(panel->ChartCurrent());
    }
    // The generations' axis runs from 0 to the tick at or after `latest`,
    // and at least to 1.
    void ExpectGenerationsUpTo(std::int64_t latest) const {
        const QValueAxis* axis = panel->GenerationAxis();
        EXPECT_EQ(axis->min(), 0);
        EXPECT_GE(axis->max(), std::max<double>(1, latest));
        EXPECT_LT(axis->max(), std::max<double>(1, latest) + axis->tickInterval());
    }
    QList<QPointF> Drawn(MeasuresPanel::Measure measure) const { return panel->Series(measure)->points(); }
    QPen Drawn0Pen() const { return panel->Series(MeasuresPanel::Density)->pen(); }
    QString FileText(const QString& path) const {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString("unreadable");
    }
    QStringList Files() const { return QDir(folder.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot); }

    QTemporaryDir folder;
    std::unique_ptr<MeasuresPanel> panel;
    std::vector<QString> messages;
    std::vector<QMessageBox::Icon> icons;
    QString fileToChoose;
    int choosers = 0;
};

// A quickly oscillating run with one spike in each of density and
// difference, far beyond the points a chart can show.
MeasurePoint Oscillating(std::int64_t g) {
    const int live = g == 1'234'567 ? Width : g % 2 == 0 ? 25 : 75;
    const int difference = g == 2'345'678 ? 99 : static_cast<int>(g % 50);
    return Point(g, live, 1 + static_cast<double>(g % 3) * 0.5, difference);
}

// Every series keeps its lowest and highest values and its points in order
// within the generations run, however many generations there were.
TEST_F(MeasuresPanelTest, ChartStaysBoundedKeepsEveryExtremeAndSpansTheRun) {
    constexpr std::int64_t Last = 3'000'000;
    constexpr int MostPoints = 2 * MeasureEnvelope::MaxBuckets + 1;
    Run(0, Last, Oscillating, 16'667, [&] {
        for (auto measure : {MeasuresPanel::Density, MeasuresPanel::Entropy, MeasuresPanel::Difference})
            ASSERT_LE(panel->Series(measure)->count(), MostPoints);
    });
    WaitForChart();
    ExpectGenerationsUpTo(Last);
    struct Expected {
        MeasuresPanel::Measure measure;
        double lowest, highest;
    };
    for (const Expected& expected :
         {Expected{MeasuresPanel::Density, 0.25, 1.0}, Expected{MeasuresPanel::Entropy, 1, 2},
          Expected{MeasuresPanel::Difference, 0, 99}}) {
        SCOPED_TRACE(expected.measure);
        const QList<QPointF> drawn = Drawn(expected.measure);
        const auto [lowest, highest] =
            std::minmax_element(drawn.begin(), drawn.end(), [](QPointF a, QPointF b) { return a.y() < b.y(); });
        EXPECT_EQ(lowest->y(), expected.lowest);
        EXPECT_EQ(highest->y(), expected.highest);
        EXPECT_GE(drawn.front().x(), 0);
        EXPECT_LE(drawn.back().x(), Last);
        EXPECT_TRUE(std::is_sorted(drawn.begin(), drawn.end(), [](QPointF a, QPointF b) { return a.x() < b.x(); }));
    }
    EXPECT_EQ(panel->Axis(MeasuresPanel::Density)->max(), 1);
    EXPECT_EQ(panel->Axis(MeasuresPanel::Entropy)->max(), 3);
    EXPECT_EQ(panel->Axis(MeasuresPanel::Difference)->max(), Width);

    // Past the history's capacity the chart goes on but the export cannot.
    EXPECT_TRUE(panel->History().Overflowed());
    panel->ExportButton()->click();
    EXPECT_EQ(choosers, 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(icons[0], QMessageBox::Warning);
    EXPECT_TRUE(messages[0].contains("2,000,000")) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains("brindle-measure")) << messages[0].toStdString();
}

// A chart fed folds of a run's generations draws exactly what it draws fed
// every generation: frames of any length, generations crossing the
// buckets' widenings, a run sent again from an earlier generation.
TEST(MeasureEnvelopeTest, FoldedGenerationsDrawAsTheirPointsDo) {
    const struct {
        const char* name;
        std::function<double(std::int64_t)> value;
        std::vector<std::pair<std::int64_t, std::int64_t>> stretches;  // first, last generation sent
        std::int64_t frame;
    } cases[] = {
        {"constant", [](std::int64_t) { return 0.5; }, {{0, 300'000}}, 1000},
        {"oscillating", [](std::int64_t g) { return g % 2 ? 0.25 : 0.75; }, {{0, 600'000}}, 16'667},
        {"noisy, sent again",
         [](std::int64_t g) { return static_cast<double>((g * 2654435761u) % 1000); },
         {{0, 700'000}, {262'100, 900'000}},
         777},
        {"ties at the extremes",
         [](std::int64_t g) { return static_cast<double>(g % 5 == 0 ? 0 : g % 3); },
         {{0, 5000}, {4999, 9000}, {9001, 270'000}},
         1},
        {"from a later generation",
         [](std::int64_t g) { return static_cast<double>(g % 97); },
         {{2'000'000, 2'400'000}},
         50'000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MeasureEnvelope everyPoint, folded;
        for (const auto& [first, last] : c.stretches) {
            everyPoint.ForgetFrom(first);
            folded.ForgetFrom(first);
            for (std::int64_t from = first; from <= last; from += c.frame) {
                std::vector<MeasurePoint> frame;
                for (std::int64_t g = from; g <= std::min(last, from + c.frame - 1); ++g) {
                    frame.push_back({g, 0, c.value(g), 0, {}});
                    everyPoint.Add(g, c.value(g));
                }
                for (const MeasureFold& fold : FoldsOf(frame)) folded.Add(fold.density);
            }
        }
        std::vector<std::pair<std::int64_t, double>> expected, drawn;
        everyPoint.ForEachPoint([&](const MeasureEnvelope::Point& p) { expected.emplace_back(p.generation, p.value); });
        folded.ForEachPoint([&](const MeasureEnvelope::Point& p) { drawn.emplace_back(p.generation, p.value); });
        ASSERT_FALSE(expected.empty());
        EXPECT_TRUE(drawn == expected) << drawn.size() << " points against " << expected.size();
    }
}

// A frame's points added together are held as they would be one by one:
// past the history's capacity they are passed over, and one that goes back
// makes room again, within the same frame; a gap after it starts a new
// stretch.
TEST(MeasureHistoryTest, AFramesPointsAreHeldAsOneByOne) {
    constexpr auto Full = static_cast<std::int64_t>(MeasureHistory::Capacity);
    const std::vector<std::vector<std::int64_t>> frames = {
        {Full, Full + 1, Full + 2}, {Full, Full + 1, 10, 11, 12}, {Full + 5, 20, 22, 23}, {Full - 1, Full, Full + 1}};
    const auto points = [](const std::vector<std::int64_t>& generations) {
        std::vector<MeasurePoint> made;
        for (const std::int64_t g : generations) made.push_back(Point(g, static_cast<int>(g % Width), 1, g % 7));
        return made;
    };
    std::vector<std::int64_t> filling(MeasureHistory::Capacity);
    for (std::int64_t g = 0; g < Full; ++g) filling[static_cast<std::size_t>(g)] = g;
    const std::vector<MeasurePoint> full = points(filling);
    for (const auto& frame : frames) {
        SCOPED_TRACE(frame[1]);
        MeasureHistory oneByOne, together;
        oneByOne.Clear(Width);
        together.Clear(Width);
        oneByOne.Add(full);
        together.Add(full);
        for (const MeasurePoint& point : points(frame)) oneByOne.Add(point);
        together.Add(points(frame));
        EXPECT_EQ(together.Size(), oneByOne.Size());
        EXPECT_EQ(together.Overflowed(), oneByOne.Overflowed());
        EXPECT_EQ(together.LatestGeneration(), oneByOne.LatestGeneration());
        std::vector<std::pair<std::int64_t, int>> held, expected;
        together.ForEach([&](const MeasurePoint& p) { held.emplace_back(p.generation, p.live); });
        oneByOne.ForEach([&](const MeasurePoint& p) { expected.emplace_back(p.generation, p.live); });
        EXPECT_TRUE(held == expected);
    }
}

TEST_F(MeasuresPanelTest, ClearForgetsTheRunAndTakesTheNewWidth) {
    EXPECT_FALSE(panel->ExportButton()->isEnabled());
    Run(0, 499, Oscillating);
    EXPECT_TRUE(panel->ExportButton()->isEnabled());
    panel->Clear(37);
    for (auto measure : {MeasuresPanel::Density, MeasuresPanel::Entropy, MeasuresPanel::Difference})
        EXPECT_EQ(panel->Series(measure)->count(), 0);
    EXPECT_TRUE(panel->History().Empty());
    EXPECT_FALSE(panel->ExportButton()->isEnabled());
    ExpectGenerationsUpTo(0);
    EXPECT_EQ(panel->Axis(MeasuresPanel::Difference)->max(), 37);
    Run(0, 9, [](std::int64_t g) { return Point(g, 37, 0, {}, 37); });
    WaitForChart();
    EXPECT_EQ(Drawn(MeasuresPanel::Density).back(), QPointF(9, 1));
    ExpectGenerationsUpTo(9);
}

// A step back sends generations again: the chart forgets what came after.
TEST_F(MeasuresPanelTest, GenerationsSentAgainReplaceTheirSuccessors) {
    Run(0, 4'999, [](std::int64_t g) { return Point(g, 25, 1); });
    Run(3'000, 3'099, [](std::int64_t g) { return Point(g, Width, 2); });
    WaitForChart();
    const QList<QPointF> drawn = Drawn(MeasuresPanel::Density);
    EXPECT_EQ(drawn.back().x(), 3'099);
    EXPECT_EQ(std::max_element(drawn.begin(), drawn.end(), [](QPointF a, QPointF b) { return a.y() < b.y(); })->y(), 1);
    ExpectGenerationsUpTo(3'099);
    EXPECT_EQ(panel->History().LatestGeneration(), 3'099);
    EXPECT_EQ(panel->History().Size(), 3'100u);
}

// Generations a far jump did not measure are a gap, not a line across:
// the line stops within the generations before it (at its bucket's
// extremes) and goes on after it in a piece of its own, of the same look.
TEST_F(MeasuresPanelTest, GenerationsNotMeasuredAreAGapInTheLines) {
    constexpr std::int64_t Far = 1'000'000'000;
    Run(0, 99, [](std::int64_t g) { return Point(g, 25, 1); });
    Run(Far, Far + 9, [](std::int64_t g) { return Point(g, 75, 2); });
    WaitForChart();
    EXPECT_LE(Drawn(MeasuresPanel::Density).back().x(), 99);
    QList<QPointF> after;
    for (QAbstractSeries* series : panel->Series(MeasuresPanel::Density)->chart()->series()) {
        auto* line = static_cast<QLineSeries*>(series);
        if (line == panel->Series(MeasuresPanel::Density) || line->pen() != Drawn0Pen()) continue;
        after += line->points();
    }
    ASSERT_FALSE(after.isEmpty());
    EXPECT_EQ(after.front().x(), Far);
    EXPECT_EQ(after.back().x(), Far + 9);
    // Nothing more after a reset.
    panel->Clear(Width);
    Run(0, 9, [](std::int64_t g) { return Point(g, 25, 1); });
    WaitForChart();
    for (QAbstractSeries* series : panel->Series(MeasuresPanel::Density)->chart()->series())
        for (const QPointF& p : static_cast<QLineSeries*>(series)->points()) EXPECT_LE(p.x(), 9);
}

// A hidden panel only gathers; it draws what it gathered once shown.
TEST_F(MeasuresPanelTest, GenerationsThatCameWhileHiddenAreDrawnWhenShown) {
    panel->hide();
    Run(0, 99, Oscillating);
    EXPECT_EQ(panel->Series(MeasuresPanel::Density)->count(), 0);
    panel->show();
    EXPECT_EQ(panel->Series(MeasuresPanel::Density)->count(), 100);
    ExpectGenerationsUpTo(99);
}

TEST_F(MeasuresPanelTest, DifferenceIsShownOnlyWhenAsked) {
    const auto shown = [&] {
        return panel->Series(MeasuresPanel::Difference)->isVisible() &&
               panel->Axis(MeasuresPanel::Difference)->isVisible();
    };
    EXPECT_FALSE(shown());
    panel->SetDifferenceShown(true);
    EXPECT_TRUE(shown());
    panel->SetDifferenceShown(false);
    EXPECT_FALSE(shown());
    EXPECT_TRUE(panel->Series(MeasuresPanel::Density)->isVisible());
}

// What the panel was given, call by call, and the CSV it writes.
struct CsvCase {
    const char* name;
    int width;
    std::vector<std::vector<MeasurePoint>> calls;
    const char* csv;
};

TEST_F(MeasuresPanelTest, ExportWritesTheRunsCsvExactly) {
    const CsvCase cases[] = {
        {"without a flipped column",
         7,
         {{Point(0, 1, 0, {}, 7), Point(1, 3, 1.5, {}, 7)}, {Point(2, 7, 2.9219280948873623, {}, 7)}},
         "generation,live,density,entropy\n"
         "0,1,0.142857,0.000000\n"
         "1,3,0.428571,1.500000\n"
         "2,7,1.000000,2.921928\n"},
        {"with a flipped column",
         3,
         {{Point(0, 2, 2.0 / 3, 1, 3), Point(1, 0, 1e-7, 3, 3)}},
         "generation,live,density,entropy,difference\n"
         "0,2,0.666667,0.666667,1\n"
         "1,0,0.000000,0.000000,3\n"},
        {"a run that went back and on again",
         4,
         {{Point(0, 1, 1, {}, 4), Point(1, 2, 1, {}, 4), Point(2, 3, 1, {}, 4)},
          {Point(1, 4, 2, {}, 4), Point(2, 0, 2, {}, 4)}},
         "generation,live,density,entropy\n"
         "0,1,0.250000,1.000000\n"
         "1,4,1.000000,2.000000\n"
         "2,0,0.000000,2.000000\n"},
        {"generations from a later one on, with a gap",
         5,
         {{Point(7, 5, 3, {}, 5)}, {Point(8, 1, 0.5, {}, 5), Point(11, 2, 0.25, {}, 5)}},
         "generation,live,density,entropy\n"
         "7,5,1.000000,3.000000\n"
         "8,1,0.200000,0.500000\n"
         "11,2,0.400000,0.250000\n"},
        {"a column flipped during the run",
         2,
         {{Point(0, 1, 1, {}, 2)}, {Point(1, 2, 0, 2, 2)}},
         "generation,live,density,entropy,difference\n"
         "0,1,0.500000,1.000000,\n"
         "1,2,1.000000,0.000000,2\n"},
    };
    for (const CsvCase& c : cases) {
        SCOPED_TRACE(c.name);
        panel->Clear(c.width);
        for (const auto& call : c.calls) panel->Append(call, FoldsOf(call));
        fileToChoose = folder.path() + "/" + c.name + ".csv";
        panel->ExportButton()->click();
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(FileText(fileToChoose).toStdString(), c.csv);
    }
}

// A file that cannot be written is reported and nothing is left behind:
// the name holds what it held before.
TEST_F(MeasuresPanelTest, FailedExportSaysWhyAndWritesNothing) {
    const QString readOnly = folder.path() + "/read-only.csv";
    {
        QFile file(readOnly);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept");
    }
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    Run(0, 9'999, Oscillating);  // some 230 kB of CSV
    struct Failure {
        const char* name;
        QString file;
        QString message;
        std::optional<rlim_t> sizeLimit;
    };
    const QString big = folder.path() + "/big.csv";
    const Failure failures[] = {
        {"a missing folder",
         folder.path() + "/missing/m.csv",
         folder.path() + "/missing/m.csv contains an invalid path.",
         {}},
        {"a read-only file", readOnly, "Access to " + readOnly + " was denied.", {}},
        {"no room for the whole file", big, "An unknown error occurred while accessing " + big + ".", 100'000},
    };
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.name);
        messages.clear();
        icons.clear();
        fileToChoose = failure.file;
        {
            std::optional<test::FileSizeLimit> limit;
            if (failure.sizeLimit) limit.emplace(*failure.sizeLimit);
            panel->ExportButton()->click();
        }
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], failure.message);
        EXPECT_EQ(icons[0], QMessageBox::Critical);
        EXPECT_EQ(Files(), QStringList{"read-only.csv"});
        EXPECT_EQ(FileText(readOnly), "kept");
    }

    messages.clear();
    fileToChoose.clear();
    panel->ExportButton()->click();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Files(), QStringList{"read-only.csv"});
}

}  // namespace
}  // namespace brindle
