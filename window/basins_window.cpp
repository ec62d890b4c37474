/*
 * Computes the basin field of a cellular automaton rule on a worker and shows it as a zoomable
 * picture, with a jump graph as its second page. A change of rule, edges or width leads to
 * Compute, which first shows an empty result with a heading and then starts the job; the job's
 * result comes back through the same Show. Show replaces the picture, the row-to-dot index, the
 * kinds and the statistics together, since paths and kind numbers are indices into that one
 * result. Hovering and the current row both become paths through PathFrom, which the canvas reads
 * from the window when it paints.
 */
#include "window/basins_window.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>
#include <string>

#include "core/attractor_jumps.h"
#include "core/basin_field.h"
#include "core/state_space.h"
#include "export/file_error.h"
#include "export/png_export.h"
#include "export/whole_file.h"
#include "window/close_keys.h"

namespace brindle {

// The picture, drawn at the screen's pixels and the window's zoom, with
// the hovered row's path to its attractor over it; the dot under the
// pointer is hovered, a click on one chooses it, and Ctrl with the wheel
// zooms (the wheel alone scrolls).
class BasinsWindow::PictureCanvas : public QWidget {
public:
    // Without mouse tracking Qt sends move events only while a button is held, and hovering would
    // show nothing.
    explicit PictureCanvas(BasinsWindow& window) : window_(window) { setMouseTracking(true); }

    // The picture's pixels, drawn on the worker.
    void Show(QImage image) {
        // The window must have its new picture_ before this call, because Resize takes the size
        // from there and not from the image.
        image_ = std::move(image);
        Resize();
    }
    // The screen's pixels to each of the picture's.
    int Scale() const { return std::max(1, static_cast<int>(std::ceil(devicePixelRatioF()))); }
    // The picture's size at the window's zoom.
    void Resize() {
        const double zoom = window_.zoom_;
        // Rounded up so that a fraction of a pixel is not cut off, and at least 1 by 1 for the
        // empty picture shown while a field is computed. A picture 401 wide at zoom 0.7071 gets
        // 284 pixels.
        setFixedSize(std::max(1, static_cast<int>(std::ceil(window_.picture_.width * zoom))),
                     std::max(1, static_cast<int>(std::ceil(window_.picture_.height * zoom))));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        // From here on everything is drawn in the picture's own coordinates, the ones the dots are
        // stored in; the image's device pixel ratio makes it fill the same units.
        painter.scale(window_.zoom_, window_.zoom_);
        // Smoothing is only for shrinking, where pixels must be merged; at 1 and above the pixels
        // stay sharp.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, window_.zoom_ < 1);
        painter.drawImage(QPointF(0, 0), image_);
        painter.setRenderHint(QPainter::Antialiasing);
        // The current row's path goes first, so that the hovered one lies over it where they share
        // dots.
        DrawPath(painter, window_.marked_, MarkColor);
        DrawPath(painter, window_.path_, PathColor);
    }
    // Over empty ground this passes null, which Hover ignores, so the last row's path and text
    // stay.
    void mouseMoveEvent(QMouseEvent* event) override { window_.Hover(DotUnder(event->position())); }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        if (const BasinDot* dot = DotUnder(event->position())) window_.Choose(*dot);
    }
    void wheelEvent(QWheelEvent* event) override {
        const int notches = event->angleDelta().y();
        // An ignored event goes on to the scroll area, which scrolls. A purely sideways turn has a
        // y of 0 and is left to it too.
        if (!(event->modifiers() & Qt::ControlModifier) || notches == 0) return event->ignore();
        // One zoom step for each event, however far the wheel turned; only the sign counts.
        window_.ZoomBy(notches > 0 ? +1 : -1);
        event->accept();
    }

private:
    static constexpr QColor PathColor{200, 0, 160};
    static constexpr QColor MarkColor{220, 0, 0};

    // Rings each dot of the path and joins it to the one before. The path holds indices into the
    // window's current dots, so it must be cleared or rebuilt whenever the picture changes.
    void DrawPath(QPainter& painter, const std::vector<std::size_t>& path, QColor color) const {
        QPen pen(color);
        pen.setWidthF(2.5);
        // A cosmetic pen keeps its 2.5 pixels at any zoom instead of growing with the painter's
        // scale.
        pen.setCosmetic(true);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const auto& dots = window_.picture_.dots;
        for (std::size_t k = 0; k < path.size(); ++k) {
            const BasinDot& dot = dots[path[k]];
            // The gap round the dot is divided by the zoom so that it also stays the same on
            // screen: at zoom 0.5 the first dot's 5 becomes 10 picture units, which are 5 pixels
            // again. The wider first ring shows where the path starts.
            const double ring = dot.radius + (k == 0 ? 5 : 2.5) / window_.zoom_;
            painter.drawEllipse(QPointF(dot.x, dot.y), ring, ring);
            if (k > 0) painter.drawLine(QPointF(dots[path[k - 1]].x, dots[path[k - 1]].y), QPointF(dot.x, dot.y));
        }
    }

    // Undoes the zoom to look the point up in picture coordinates. Hover subtracts the start of
    // the dots from the result, so it has to point into the window's own vector and is good only
    // until the next picture.
    const BasinDot* DotUnder(QPointF at) const {
        const double zoom = window_.zoom_;
        return DotAt(window_.picture_, static_cast<float>(at.x() / zoom), static_cast<float>(at.y() / zoom));
    }

    BasinsWindow& window_;
    QImage image_;
};

// The jump graph: a node for each kind of basin on a circle, its area its
// share of the rows, labelled with its attractor's period and how many
// basins are of it; an arrow from kind a to kind b as wide as the share of
// a's one-cell flips that drain into b, and under each node the share that
// stays in its own kind.
class BasinsWindow::JumpGraph : public QWidget {
public:
    explicit JumpGraph(const BasinsWindow& window) : window_(window) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setRenderHint(QPainter::Antialiasing);
        const auto& jumps = window_.jumps_;
        const auto& kinds = window_.kinds_;
        // Both lists are empty while a field is computed and when the graph is refused as too
        // large; the sizes must agree because one index is used for both below.
        if (jumps.empty() || jumps.size() != kinds.size()) {
            painter.drawText(rect(), Qt::AlignCenter, "No jump graph for this field.");
            return;
        }
        const std::size_t n = kinds.size();
        const QPointF centre(width() / 2.0, height() / 2.0);
        // The margin of 60 equals the largest radius a node can have.
        const double around = std::min(width(), height()) / 2.0 - 60;
        // Nodes shrink as the circle fills up: with around at 240, four kinds may have a radius of
        // 60, while 36 kinds get 240 * 3 / 36 = 20.
        const double most = std::min(60.0, std::max(12.0, around * 3.0 / std::max<std::size_t>(n, 1)));
        std::vector<QPointF> at(n);
        std::vector<double> radius(n);
        for (std::size_t k = 0; k < n; ++k) {
            // Taking off a quarter turn puts the first kind at the top, and as y grows downwards
            // the others follow clockwise.
            const double angle = 2 * M_PI * static_cast<double>(k) / static_cast<double>(n) - M_PI / 2;
            at[k] = n == 1 ? centre : centre + QPointF(std::cos(angle), std::sin(angle)) * around;
            // The root makes the area, not the radius, follow the share: a kind with a quarter of
            // the rows gets half the largest radius. Very rare kinds still get 4 pixels.
            radius[k] = std::max(4.0, most * std::sqrt(kinds[k].first));
        }
        // Arrows are drawn before the nodes, so that the discs and labels lie over them.
        for (std::size_t a = 0; a < n; ++a)
            for (std::size_t b = 0; b < n; ++b) {
                const double share = jumps[a][b];
                // Flips that return to the same kind have no arrow; they are the "stays" figure
                // under the node.
                if (a == b || share <= 0) continue;
                DrawArrow(painter, at[a], at[b], radius[a], radius[b], share);
            }
        const QFontMetrics metrics = fontMetrics();
        for (std::size_t k = 0; k < n; ++k) {
            painter.setPen(QPen(Qt::black, 1.5));
            painter.setBrush(QColor(40, 40, 40));
            painter.drawEllipse(at[k], radius[k], radius[k]);
            painter.setPen(Qt::black);
            const QString label = QString("period %1").arg(kinds[k].second);
            const QString stays = QString("stays %1").arg(jumps[k][k], 0, 'f', 2);
            painter.drawText(at[k] + QPointF(-metrics.horizontalAdvance(label) / 2.0, radius[k] + metrics.height()),
                             label);
            painter.drawText(at[k] + QPointF(-metrics.horizontalAdvance(stays) / 2.0, radius[k] + 2 * metrics.height()),
                             stays);
        }
    }

private:
    // Draws from rim to rim, not centre to centre, with the width giving the share.
    static void DrawArrow(QPainter& painter, QPointF from, QPointF to, double fromRadius, double toRadius,
                          double share) {
        const QPointF along = to - from;
        const double length = std::hypot(along.x(), along.y());
        // Nodes that touch or overlap leave no room for an arrow. As a radius is at least 4, this
        // also keeps a length of zero from the division below.
        if (length <= fromRadius + toRadius) return;
        const QPointF unit = along / length;
        // Each way of a pair bends to its own side.
        const QPointF side(-unit.y() * 6, unit.x() * 6);
        // The opposite arrow has the opposite unit vector and so the opposite offset: rightwards
        // the line moves 6 pixels down, leftwards 6 up, and the pair runs 12 pixels apart.
        const QPointF start = from + unit * fromRadius + side, end = to - unit * (toRadius + 2) + side;
        // From 1 pixel for a tiny share to 10 for all of them; a share of 0.5 gives 5.5.
        QPen pen(QColor(30, 90, 200, 200), 1 + 9 * share);
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        // The shaft stops 8 pixels short of the tip, inside the head's 12, so that a wide line
        // does not show beside the point.
        painter.drawLine(start, end - unit * 8);
        const QPointF head[] = {end, end - unit * 12 + QPointF(-unit.y(), unit.x()) * 6,
                                end - unit * 12 - QPointF(-unit.y(), unit.x()) * 6};
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(30, 90, 200, 200));
        painter.drawPolygon(head, 3);
    }

    const BasinsWindow& window_;
};

// The hovered row as a strip of cells, black live on white.
class BasinsWindow::RowCells : public QWidget {
public:
    // One pixel above the cells and one below: the outline of a cell starts at 1 and ends at 15,
    // which just fits a height of 16.
    RowCells() { setFixedHeight(CellSide + 2); }
    void Show(std::optional<std::vector<std::uint8_t>> cells) {
        cells_ = std::move(cells);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!cells_) return;
        QPainter painter(this);
        for (std::size_t x = 0; x < cells_->size(); ++x) {
            const QRect cell(1 + static_cast<int>(x) * CellSide, 1, CellSide, CellSide);
            painter.fillRect(cell, (*cells_)[x] != 0 ? Qt::black : Qt::white);
            painter.setPen(QColor(160, 160, 160));
            // The outline's right edge falls on the next cell's left one, so neighbours share a
            // single grey line.
            painter.drawRect(cell);
        }
    }

private:
    static constexpr int CellSide = 14;
    std::optional<std::vector<std::uint8_t>> cells_;
};

namespace {

const char* const HoverPrompt =
    "Point at a row to see its cells and its path to its attractor (the window's current row is marked in red); "
    "click it to make it the first row of a ring this wide.";

// A field that a newer one took the place of stops where it is.
struct Stopped {};

// Cell x is bit x, lowest bit first: row 6 at width 4 gives 0, 1, 1, 0.
std::vector<std::uint8_t> CellsOf(std::uint64_t row, int width) {
    std::vector<std::uint8_t> cells(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) cells[static_cast<std::size_t>(x)] = (row >> x) & 1;
    return cells;
}

QString Title(int rule, int width, Edges edges) {
    return edges == Edges::Ring
               ? QString("Rule %1 on a ring of %2 cells").arg(rule).arg(width)
               : QString("Rule %1 on %2 cells, %3 edges").arg(rule).arg(width).arg(EdgesName(edges).data());
}

bool IsSvgName(const QString& path) { return path.endsWith(".svg", Qt::CaseInsensitive); }

// The picture at `scale` pixels to each of its own, in the screen's own
// format, so that painting it converts nothing (Qt converts large images on
// threads of its own pool). Any thread.
QImage ImageOf(const BasinPicture& picture, int scale) {
    const std::vector<ColorValue> pixels = RasteriseBasinPicture(picture, scale);
    QImage image(picture.width * scale, picture.height * scale, QImage::Format_RGB32);
    // Copied line by line through scanLine, since a QImage has its own line layout, while the
    // pixels lie in one run of picture.width * scale to a line.
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const ColorValue* from = pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width());
        for (int x = 0; x < image.width(); ++x) line[x] = qRgb(RedOf(from[x]), GreenOf(from[x]), BlueOf(from[x]));
    }
    // Makes the image count in picture units: at scale 2 a picture 300 wide has 600 pixels across
    // and is still drawn 300 wide.
    image.setDevicePixelRatio(scale);
    return image;
}

// "Its kind: 4 basins of period 9, 831 rows each, 81.15 % of all rows;
// Gardens of Eden 48.2 % of them; ...", the figures brindle-basins --stats
// gives.
QString KindStatsText(const BasinKind& kind, const BasinShape& shape, int width) {
    // Each arg fills the lowest marker left, so the calls must keep the order of %1 to %12. The
    // rows are those of one basin and the percentage that of the whole kind: at width 12, 4 basins
    // of 831 rows are 3324 of 4096, or 81.15 %.
    const Basin& basin = kind.basin;
    return QString(
               "Its kind: %1 %2 of period %3, %4 rows%5 (%6 % of all rows); Gardens of Eden %7 % of them; at "
               "most %8 predecessors a row; %9 of the cycle's rows with a tree, the largest %10 rows; mean "
               "height %11, largest %12.")
        .arg(kind.count)
        .arg(kind.count == 1 ? "basin" : "basins")
        .arg(basin.period)
        .arg(basin.size)
        .arg(kind.count == 1 ? "" : " each")
        .arg(100 * ShareOfRows(kind, width), 0, 'f', 2)
        .arg(100 * GardenShare(basin), 0, 'f', 1)
        .arg(shape.mostPredecessors)
        .arg(shape.trees)
        .arg(shape.largestTree)
        .arg(MeanHeight(basin, shape), 0, 'f', 2)
        .arg(basin.height);
}

}  // namespace

// What the worker made of one field, for the window's thread.
struct BasinsWindow::Finished {
    // A Finished with only its rule, edges and heading set is a valid result: it empties the
    // window while a field is computed, and reports a refusal or a lack of memory.
    int rule = 0;
    Edges edges = Edges::Ring;
    QString heading;
    BasinPicture picture;
    std::string description;
    // Filled in step with kinds, one entry of each per kind, or both left empty.
    std::vector<std::vector<double>> jumps;
    std::vector<std::pair<double, std::uint64_t>> kinds;
    // One kind number for each dot, in the order of picture.dots; each is an index into kindStats.
    std::vector<std::uint32_t> dotKinds;
    std::vector<QString> kindStats;
    // The picture's pixels and the dot of each of its rows, made with it.
    QImage image;
    std::unordered_map<std::uint64_t, std::size_t> dotOfRow;
};

BasinsWindow::BasinsWindow(QWidget* parent, const Prompts& prompts,
                           std::function<void(int width, const std::vector<std::uint8_t>& row)> chooseRow)
    : QWidget(parent, Qt::Window),
      prompts_(prompts),
      chooseRow_(std::move(chooseRow)),
      job_([this](Finished finished) { Show(std::move(finished)); }, [this](int percent) { ShowProgress(percent); }) {
    setWindowTitle("Basins");
    width_ = new QSpinBox(this);
    width_->setRange(1, MaxWidth);
    width_->setValue(DefaultWidth);
    width_->setSuffix(" cells");
    width_->setToolTip(QString("The rows' width: every row is drawn up to %1 cells, the attractors alone beyond.")
                           .arg(MaxWholeBasinWidth));
    // Connected after the default width is set, so building the window starts no computation.
    connect(width_, &QSpinBox::valueChanged, this, [this] { Compute(); });
    heading_ = new QLabel(this);
    heading_->setTextFormat(Qt::PlainText);
    canvas_ = new PictureCanvas(*this);
    scroll_ = new QScrollArea(this);
    // The scroll area takes the canvas as its child, which is why it was made without a parent.
    scroll_->setWidget(canvas_);
    scroll_->setBackgroundRole(QPalette::Base);
    graph_ = new JumpGraph(*this);
    pages_ = new QStackedWidget(this);
    // The order matters: ShowJumps and JumpsShown take page 0 for the field and page 1 for the
    // graph.
    pages_->addWidget(scroll_);
    pages_->addWidget(graph_);
    // Made without a parent; adding it to the layout below gives it this window as one.
    cells_ = new RowCells;
    hovered_ = new QLabel(this);
    hovered_->setTextFormat(Qt::PlainText);
    hovered_->setWordWrap(true);
    hovered_->setText(HoverPrompt);

    const auto button = [this](const QString& text, const QString& tip, auto act) {
        auto* b = new QToolButton(this);
        b->setText(text);
        b->setToolTip(tip);
        connect(b, &QToolButton::clicked, this, act);
        return b;
    };
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("Width:", this));
    top->addWidget(width_);
    top->addSpacing(12);
    top->addWidget(heading_, 1);
    top->addWidget(button("-", "Zoom out (Ctrl+-, or Ctrl and the wheel).", [this] { ZoomBy(-1); }));
    top->addWidget(button("+", "Zoom in (Ctrl++, or Ctrl and the wheel).", [this] { ZoomBy(+1); }));
    top->addWidget(button("Fit", "The whole picture in the window (Ctrl+0).", [this] { FitToWindow(); }));
    // The button has already changed its checked state when clicked is sent, so the state read
    // here is the page wanted.
    jumpsButton_ = button("Jumps", "Where each kind's attractor goes when one cell is flipped (J).",
                          [this] { ShowJumps(jumpsButton_->isChecked()); });
    jumpsButton_->setCheckable(true);
    top->addWidget(jumpsButton_);
    top->addWidget(button("Save...", "Save the picture as SVG or PNG, as brindle-basins draws it (Ctrl+S).",
                          [this] { AskToSave(); }));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(pages_, 1);
    layout->addWidget(cells_);
    layout->addWidget(hovered_);
    const auto shortcut = [this](const QKeySequence& keys, auto act) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, act);
    };
    shortcut(QKeySequence::ZoomIn, [this] { ZoomBy(+1); });
    // On many keyboards plus is Shift with the equals key, so this lets Ctrl and that key zoom in
    // without Shift.
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Equal), [this] { ZoomBy(+1); });
    shortcut(QKeySequence::ZoomOut, [this] { ZoomBy(-1); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_0), [this] { FitToWindow(); });
    shortcut(QKeySequence::Save, [this] { AskToSave(); });
    shortcut(QKeySequence(Qt::Key_J), [this] { ShowJumps(!JumpsShown()); });
    CloseOnWindowKeys(this);
    resize(1000, 720);
}

// The worker notices the stop at its next progress and is joined.
BasinsWindow::~BasinsWindow() = default;

void BasinsWindow::SetRule(int rule, Edges edges) {
    // Setting the same rule again must not throw away a field that is finished or under way.
    if (rule == rule_ && edges == edges_) return;
    rule_ = rule;
    edges_ = edges;
    Compute();
}

// The spin box holds the value to 1 to MaxWidth, and starts a computation only if its value
// changes.
void BasinsWindow::SetWidth(int cells) { width_->setValue(cells); }

// Defined here because the header only declares PictureCanvas, and turning it into a QWidget needs
// the full class.
QWidget* BasinsWindow::Canvas() const { return canvas_; }

// Everything the worker needs is read from the widgets here and captured by value, as widgets may
// only be used on the window's thread. The old picture is cleared before the job starts, so no row
// of it can be hovered or chosen under the new rule.
void BasinsWindow::Compute() {
    // The rule is -1 until SetRule is first called; a width set before that is kept and used then.
    if (rule_ < 0) return;
    const int rule = rule_, width = width_->value();
    const Edges edges = edges_;
    const int scale = canvas_->Scale();
    Finished computing;
    computing.rule = rule;
    computing.edges = edges;
    computing.heading = Title(rule, width, edges) + ": computing the field...";
    Show(std::move(computing));
    job_.Start(
        [rule, width, edges, scale](const std::stop_token& stop, std::atomic<int>& percent) -> std::optional<Finished> {
            Finished finished;
            finished.rule = rule;
            finished.edges = edges;
            finished.heading = Title(rule, width, edges);
            // A refusal is shown as the heading of an otherwise empty result.
            if (const auto refusal = BasinFieldRefusal(width, edges)) {
                finished.heading += ": " + QString::fromStdString(*refusal) + ".";
            } else {
                try {
                    const BasinField field =
                        ComputeBasinField(rule, width, edges, [&](std::uint64_t done, std::uint64_t total) {
                            // The progress call is where the computation can be left early: the
                            // exception unwinds it and is caught below.
                            if (stop.stop_requested()) throw Stopped{};
                            // The total is held to at least 1 against a division by zero; 512 of
                            // 4096 done gives 12.
                            percent = static_cast<int>(100 * done / std::max<std::uint64_t>(total, 1));
                        });
                    finished.picture = DrawBasinField(field);
                    finished.image = ImageOf(finished.picture, scale);
                    for (std::size_t k = 0; k < finished.picture.dots.size(); ++k)
                        finished.dotOfRow.emplace(finished.picture.dots[k].row, k);
                    // No refusal means that the statistics fit. Otherwise dotKinds and kindStats
                    // stay empty, and Hover leaves out its second line.
                    if (!StateSpaceRefusal("the basin statistics", width, edges, BasinStatsBytes(width, edges))) {
                        const auto stopping = [&](std::uint64_t, std::uint64_t) {
                            if (stop.stop_requested()) throw Stopped{};
                        };
                        const StateSpace space = ComputeStateSpace(rule, width, edges, stopping);
                        const StateSpaceKinds kinds = KindsOfBasins(space);
                        // Goes from a dot's row to its basin and from that to its kind. Hover uses
                        // the number as an index into kindStats, so the kinds here and in the
                        // statistics below must be in the same order.
                        for (const BasinDot& dot : finished.picture.dots)
                            finished.dotKinds.push_back(kinds.kindOfBasin[space.basin[dot.row]]);
                        const BasinStats stats = ComputeBasinStats(rule, width, edges, stopping);
                        for (std::size_t k = 0; k < stats.field.kinds.size(); ++k)
                            finished.kindStats.push_back(KindStatsText(stats.field.kinds[k], stats.shapes[k], width));
                    }
                    if (!StateSpaceRefusal("the jump graph", width, edges, AttractorJumpsBytes(width, edges))) {
                        AttractorJumps jumps(rule, width, edges, [&](std::uint64_t, std::uint64_t) {
                            if (stop.stop_requested()) throw Stopped{};
                        });
                        const std::size_t kinds = jumps.Field().kinds.size();
                        for (std::size_t from = 0; from < kinds; ++from) {
                            // Kinds that no flip leads to are not listed by From and keep their 0.
                            // With 120 flips of which 30 lead to a kind, its share is 0.25.
                            std::vector<double> shares(kinds, 0.0);
                            const double flips = static_cast<double>(jumps.FlipsOf(from));
                            for (const Jump& jump : jumps.From(from)) shares[jump.to] = jump.flips / flips;
                            finished.jumps.push_back(std::move(shares));
                            const BasinKind& kind = jumps.Field().kinds[from];
                            finished.kinds.emplace_back(ShareOfRows(kind, width), kind.basin.period);
                        }
                    }
                    finished.description = BasinPictureDescription(field);
                    std::uint64_t gardens = 0, height = 0;
                    for (const BasinKind& kind : field.kinds) {
                        // A kind stands for count basins alike, so its gardens are multiplied: 4
                        // basins with 400 each add 1600. The height is a maximum and is not.
                        gardens += kind.basin.gardens * kind.count;
                        height = std::max(height, kind.basin.height);
                    }
                    const std::uint64_t basins = field.Basins();
                    // The heading so far, the title alone, goes back in as the first argument.
                    finished.heading = QString("%1: %2 %3, %4 %5 of Eden, largest height %6.")
                                           .arg(finished.heading)
                                           .arg(basins)
                                           .arg(basins == 1 ? "basin" : "basins")
                                           .arg(gardens)
                                           .arg(gardens == 1 ? "Garden" : "Gardens")
                                           .arg(height);
                } catch (const Stopped&) {
                    // A stopped run gives no result at all, not a half-filled one.
                    return std::nullopt;
                } catch (const std::bad_alloc&) {
                    // Starts from an empty result, so that the picture or lists made before memory
                    // ran out are dropped.
                    Finished failed;
                    failed.rule = rule;
                    failed.edges = edges;
                    failed.heading = Title(rule, width, edges) + ": not enough memory.";
                    finished = std::move(failed);
                }
            }
            return finished;
        });
}

void BasinsWindow::ShowProgress(int percent) {
    // The title can be made from the current settings, because any change to them restarts the
    // job.
    const QString shown =
        Title(rule_, width_->value(), edges_) + QString(": computing the field, %1 %...").arg(percent);
    if (heading_->text() != shown) heading_->setText(shown);
}

void BasinsWindow::Show(Finished finished) {
    // The order below matters: the picture, its rule and edges and the row index must be in place
    // before MarkCurrentRow follows a path through them, and before the canvas takes its size from
    // them.
    picture_ = std::move(finished.picture);
    pictureRule_ = finished.rule;
    pictureEdges_ = finished.edges;
    description_ = std::move(finished.description);
    jumps_ = std::move(finished.jumps);
    dotKinds_ = std::move(finished.dotKinds);
    kindStats_ = std::move(finished.kindStats);
    kinds_ = std::move(finished.kinds);
    graph_->update();
    heading_->setText(finished.heading);
    dotOfRow_ = std::move(finished.dotOfRow);
    // The hovered path holds indices into the old dots, which may lie beyond the end of the new
    // ones.
    path_.clear();
    MarkCurrentRow();
    cells_->Show(std::nullopt);
    hovered_->setText(HoverPrompt);
    canvas_->Show(std::move(finished.image));
}

void BasinsWindow::ShowJumps(bool on) {
    pages_->setCurrentIndex(on ? 1 : 0);
    // Keeps the button in step when the J key changed the page; setChecked sends no clicked, so
    // this does not call itself again.
    if (jumpsButton_->isChecked() != on) jumpsButton_->setChecked(on);
}

void BasinsWindow::SetZoom(double zoom) {
    zoom_ = std::clamp(zoom, MinZoom, MaxZoom);
    canvas_->Resize();
}

// The steps are the powers of the square root of two, the even ones exact
// powers of two; from a zoom between two (after Fit), the next one up or
// down.
void BasinsWindow::ZoomBy(int steps) {
    // The zoom as a count of half powers of two: 1 is 0, 2 is 2 and 0.5 is -2.
    const double halves = 2 * std::log2(zoom_);
    // Rounds against the direction of travel, so that a zoom between steps goes to the nearest
    // step that way: 0.8 is about -0.64, which goes up to 0 (zoom 1) and down to -1 (0.7071). The
    // 1e-6 absorbs rounding in log2, which could otherwise make a step land where it began.
    const int from = static_cast<int>(steps > 0 ? std::floor(halves + 1e-6) : std::ceil(halves - 1e-6));
    const int k = std::clamp(from + steps, -64, 64);
    // For an odd k, k - 1 is even and halves exactly, below zero too: -1 gives the root of two
    // times 2^-1, or 0.7071.
    SetZoom(k % 2 == 0 ? std::ldexp(1.0, k / 2) : std::ldexp(std::sqrt(2.0), (k - 1) / 2));
}

void BasinsWindow::FitToWindow() {
    const QSize room = scroll_->viewport()->size();
    // The tighter side decides: a picture of 2000 by 900 in a room of 1000 by 600 gets 0.5, not
    // 0.667. SetZoom still holds the result to its limits.
    SetZoom(std::min(static_cast<double>(room.width()) / std::max(1, picture_.width),
                     static_cast<double>(room.height()) / std::max(1, picture_.height)));
}

QString BasinsWindow::SaveTo(const QString& path) {
    if (job_.Busy() || picture_.dots.empty()) return "There is no picture of basins to save yet.";
    const std::string name = path.toStdString();
    try {
        if (IsSvgName(path)) {
            WriteWholeFile(name, FileKind::Document,
                           [&](std::FILE* file) { return WriteBasinSvg(file, picture_, description_); });
        } else {
            // Rasterised anew at the picture's own scale, so the file does not depend on the
            // screen's pixels or the zoom.
            const std::vector<ColorValue> pixels = RasteriseBasinPicture(picture_);
            WritePng(
                name, picture_.width, picture_.height,
                [&](int row) {
                    return pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(picture_.width);
                },
                FileKind::Document);
        }
    } catch (const FileError& error) {
        return QString::fromStdString(error.Message());
    } catch (const std::bad_alloc&) {
        return "There is not enough memory to save the picture.";
    }
    // An empty string tells the caller that the file was written.
    return {};
}

// The main window's chooser for pictures, SVG offered; a failure says why in
// its message box.
void BasinsWindow::AskToSave() {
    const QString path = prompts_.chooseSaveFile(this, true);
    // An empty path means that no file was chosen, so there is nothing to report.
    if (path.isEmpty()) return;
    const QString failure = SaveTo(path);
    if (!failure.isEmpty()) prompts_.message(this, QMessageBox::Warning, failure);
}

std::vector<std::uint64_t> BasinsWindow::RowsOf(const std::vector<std::size_t>& dots) const {
    std::vector<std::uint64_t> rows;
    for (const std::size_t k : dots) rows.push_back(picture_.dots[k].row);
    return rows;
}

// The path follows the row's steps through the dots drawn until it reaches
// the attractor (height 0); a row whose tree is not drawn has a path of
// itself alone.
std::vector<std::size_t> BasinsWindow::PathFrom(std::size_t dot) const {
    std::vector<std::size_t> path;
    // Steps with the rule, edges and width the picture was made with, the only ones its dots and
    // heights agree with.
    const RowStep step(pictureRule_, picture_.cells, pictureEdges_);
    const std::uint32_t height = picture_.dots[dot].height;
    for (std::size_t at = dot;;) {
        path.push_back(at);
        // A row of height 3 passes heights 3, 2, 1 and 0, which is 4 dots, so a path never grows
        // beyond its height plus one and the loop is sure to end.
        if (picture_.dots[at].height == 0 || path.size() > height) break;
        const auto next = dotOfRow_.find(step(picture_.dots[at].row));
        if (next == dotOfRow_.end()) break;
        at = next->second;
    }
    return path;
}

void BasinsWindow::SetCurrentRow(int width, std::uint64_t row) {
    if (currentRow_ == std::pair(width, row)) return;
    // Kept even when the width does not match the picture's; Show marks it again when a new
    // picture comes.
    currentRow_ = std::pair(width, row);
    MarkCurrentRow();
}

// On the ring the picture draws one basin of each kind: the rotations of
// a row are in basins of one kind, and one of them is drawn.
void BasinsWindow::MarkCurrentRow() {
    marked_.clear();
    if (currentRow_ && currentRow_->first == picture_.cells && !dotOfRow_.empty()) {
        const int width = currentRow_->first;
        // Keeps only the row's own cells. A shift by 64 is undefined in C++, so the full width has
        // its own case.
        const std::uint64_t mask = width >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << width) - 1;
        std::uint64_t row = currentRow_->second & mask;
        // Only on a ring do rotations behave alike; with other edges the row itself is looked up,
        // once.
        const int turns = pictureEdges_ == Edges::Ring ? width : 1;
        // Turns the row by one cell each time, the lowest bit coming back at the top: at width 4,
        // 1 becomes 8, then 4, then 2. The first rotation found among the dots is marked.
        for (int k = 0; k < turns; ++k, row = ((row >> 1) | (row << (width - 1))) & mask) {
            if (const auto at = dotOfRow_.find(row); at != dotOfRow_.end()) {
                marked_ = PathFrom(at->second);
                break;
            }
        }
    }
    // Needed even if nothing was found, to take the earlier mark off the screen.
    canvas_->update();
}

void BasinsWindow::Hover(const BasinDot* dot) {
    if (dot == nullptr) return;
    // The dot must lie in picture_.dots, as its index is its distance from the start.
    path_ = PathFrom(static_cast<std::size_t>(dot - picture_.dots.data()));
    canvas_->update();
    const std::vector<std::uint8_t> cells = CellsOf(dot->row, picture_.cells);
    QString row;
    // Cell 0 comes first, as in the strip of cells, so row 1 at width 4 reads 1000 and not 0001.
    for (const std::uint8_t cell : cells) row += cell != 0 ? '1' : '0';
    QString what = dot->height == 0 ? "on its attractor" : QString("height %1").arg(dot->height);
    if (dot->garden) what += ", a Garden of Eden";
    QString text = QString("Row %1: %2. Click to make it the first row.").arg(row, what);
    const auto index = static_cast<std::size_t>(dot - picture_.dots.data());
    if (index < dotKinds_.size() && dotKinds_[index] < kindStats_.size()) text += "\n" + kindStats_[dotKinds_[index]];
    hovered_->setText(text);
    cells_->Show(cells);
}

// Passes the width of the picture the dot belongs to, so that the row and its number of cells
// agree.
void BasinsWindow::Choose(const BasinDot& dot) { chooseRow_(picture_.cells, CellsOf(dot.row, picture_.cells)); }

}  // namespace brindle
