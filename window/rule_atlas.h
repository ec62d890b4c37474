#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "core/edges.h"
#include "core/first_row.h"
#include "session/rule_figures.h"

namespace brindle {

// "Rule atlas": every rule's first generations side by side, rule 0 at the
// top left and 255 at the bottom right, 16 to a row, each labelled with its
// number and grown from the main window's first row for as many generations
// as its thumbnail is tall. A switch shows only the 88 rules that represent
// their class, each with its equivalents. Hovering a thumbnail shows the
// rule's facts; clicking it makes it the main window's rule.
//
// The thumbnails are drawn on a thread of the atlas's own, which hands the
// finished picture over under a small lock; the window's thread looks for
// it once a display frame while one is being drawn. Window's thread only,
// but for that worker.
class RuleAtlas : public QWidget {
public:
    RuleAtlas(QWidget* parent, std::function<void(int rule)> chooseRule);
    ~RuleAtlas() override;

    // Draws the thumbnails anew from the first row of the main window's
    // ring of ringWidth cells, if either differs.
    void SetFirstRow(const FirstRow& firstRow, int ringWidth, Edges edges = Edges::Ring);
    // The main window's rule, marked with a frame.
    void SetCurrentRule(int rule);
    int CurrentRule() const { return currentRule_; }
    void ShowClassesOnly(bool only);
    // The thumbnails in the order of a figure (RuleFigures), each rule's
    // figures in its tooltip.
    void SortBy(AtlasOrder order);
    // The figures of every rule for the present first row and edges.
    const std::array<RuleFigures, 256>& Figures();

    // Seams for tests and benchmarks.
    // The rules shown, in order.
    const std::vector<int>& Rules() const { return rules_; }
    // The rule whose thumbnail lies under a position, if any.
    std::optional<int> RuleAt(QPoint at) const;
    // "Rule 30: mirror 86, complement 135, both 149; class of 30; lambda 0.5".
    static QString Facts(int rule);
    // The label over a rule's thumbnail: "30", or with its equivalents on
    // a second line, "30\n86 135 149".
    static QString Label(int rule, bool withEquivalents);
    // A thumbnail's first row, `cells` wide: the main window's first row
    // (its whole ring) cut around the seed's column, which falls on the
    // thumbnail's middle cell (cells / 2).
    static std::vector<std::uint8_t> ThumbnailFirstRow(const std::vector<std::uint8_t>& windowRow, int cells);
    // The font of the labels.
    static QFont LabelFont();
    // Whether the picture of the present size and first row is shown.
    bool Ready() const { return shownRequest_ == requested_; }
    // The place of the k-th thumbnail, its label above it, in logical pixels.
    QRect ThumbnailRect(int k) const;
    // How many device pixels a cell is in the thumbnails.
    int CellPixels() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // What the worker draws: the whole atlas picture.
    struct Request {
        QSize size;
        std::vector<QRect> thumbnails;
        std::vector<int> rules;
        int cellPixels = 1;
        FirstRow firstRow;
        int ringWidth = WindowWidth;
        Edges edges = Edges::Ring;
        std::uint64_t serial = 0;
        qreal ratio = 1;  // device pixels a logical pixel
    };
    void Redraw();
    void TakeFinished();
    void Work();
    static QImage Draw(const Request& request, const std::atomic<bool>& abandon);
    int Columns() const;
    int Rows() const;
    int LabelHeight() const;
    // The rules shown, in the order chosen.
    void ChooseRules();

    std::function<void(int)> chooseRule_;
    QCheckBox* classesOnly_;
    QComboBox* sortBy_;
    AtlasOrder order_ = AtlasOrder::Number;
    std::array<RuleFigures, 256> figures_;
    bool figuresValid_ = false;
    std::vector<int> rules_;
    FirstRow firstRow_;
    int ringWidth_ = WindowWidth;
    Edges edges_ = Edges::Ring;
    int currentRule_ = -1;
    QImage shown_;
    std::uint64_t requested_ = 0;
    std::uint64_t shownRequest_ = -1;
    QTimer poll_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Request> pending_;    // guarded by mutex_
    std::optional<QImage> finished_;    // guarded by mutex_
    std::uint64_t finishedSerial_ = 0;  // guarded by mutex_
    std::atomic<bool> abandon_{false};
    bool quit_ = false;  // guarded by mutex_
    std::thread worker_;
};

}  // namespace brindle
