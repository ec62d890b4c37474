/*
 * Draws a grid of rule thumbnails on a worker thread, and labels, marks and hit-tests them on the
 * window's thread. A new first row, size, order or set of rules ends in Redraw, which copies what
 * the drawing needs into a Request and abandons the drawing under way. Work takes the latest
 * Request, Draw turns it into an image, and the timer's TakeFinished fetches that image for
 * paintEvent. mutex_ guards the exchange, and serial numbers tell a late picture from the one last
 * asked for. Painting, hit testing and requests share ThumbnailRect for their layout.
 */
#include "window/rule_atlas.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

#include "core/bit_ring.h"
#include "core/rule_facts.h"
#include "session/status_text.h"
#include "window/close_keys.h"
#include "window/template_widgets.h"

namespace brindle {

namespace {

constexpr int AllColumns = 16;
constexpr int ClassColumns = 11;  // 88 classes: 8 rows of 11, when their labels fit
constexpr int FewestClassColumns = 4;
constexpr int SwitchHeight = 26;
constexpr int LabelLineHeight = 14;
constexpr int Gap = 4;
// Thumbnails show about this many cells across, or more when they are
// large; every cell is a whole number of pixels.
constexpr int CellsAcross = 64;
const QColor CurrentRuleColor(0x20, 0x60, 0xE0);

std::vector<int> AtlasRules(bool classesOnly) {
    std::vector<int> rules;
    for (int rule = 0; rule < 256; ++rule)
        if (!classesOnly || ClassRepresentative(rule) == rule) rules.push_back(rule);
    return rules;
}

}  // namespace

RuleAtlas::RuleAtlas(QWidget* parent, std::function<void(int rule)> chooseRule)
    : QWidget(parent, Qt::Window), chooseRule_(std::move(chooseRule)), rules_(AtlasRules(false)) {
    setWindowTitle("Rule atlas");
    setMouseTracking(true);
    // Qt no longer erases the background before a paint, so paintEvent has to cover the whole
    // widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    classesOnly_ = new QCheckBox("Only the 88 classes (each rule with its mirror, complement and both)", this);
    classesOnly_->move(Gap * 2, Gap);
    classesOnly_->adjustSize();
    connect(classesOnly_, &QCheckBox::toggled, this, [this](bool only) { ShowClassesOnly(only); });
    sortBy_ = new QComboBox(this);
    for (const AtlasOrder order : AllAtlasOrders)
        sortBy_->addItem(QString("Sort by %1").arg(QString::fromStdString(AtlasOrderName(order))));
    sortBy_->adjustSize();
    sortBy_->move(classesOnly_->geometry().right() + 4 * Gap, Gap / 2);
    // activated fires only when the user picks an entry, so the setCurrentIndex in SortBy does not
    // call back into SortBy.
    connect(sortBy_, &QComboBox::activated, this,
            [this](int index) { SortBy(AllAtlasOrders[static_cast<std::size_t>(index)]); });
    poll_.setInterval(16);
    connect(&poll_, &QTimer::timeout, this, &RuleAtlas::TakeFinished);
    CloseOnWindowKeys(this);
    worker_ = std::thread([this] { Work(); });
    resize(960, 720);
}

// quit_ and abandon_ are set under one lock, and Work tests quit_ before it clears abandon_, so
// the stop cannot be lost. The join must come before the members go, since the worker uses them
// until it returns.
RuleAtlas::~RuleAtlas() {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        quit_ = true;
        abandon_.store(true);
    }
    wake_.notify_all();
    worker_.join();
}

void RuleAtlas::SetFirstRow(const FirstRow& firstRow, int ringWidth, Edges edges) {
    if (firstRow == firstRow_ && ringWidth == ringWidth_ && edges == edges_) return;
    firstRow_ = firstRow;
    ringWidth_ = ringWidth;
    edges_ = edges;
    figuresValid_ = false;
    // The figures depend on the first row and edges, so a sorted atlas has to be put in order
    // again; ChooseRules ends in Redraw itself.
    if (order_ != AtlasOrder::Number) return ChooseRules();
    Redraw();
}

// Measured on first need and kept until SetFirstRow finds a change. The first call after one
// measures all 256 rules on the calling thread, whichever rules are shown.
const std::array<RuleFigures, 256>& RuleAtlas::Figures() {
    if (figuresValid_) return figures_;
    const std::vector<std::uint8_t> row = ThumbnailFirstRow(FirstRowCells(firstRow_, ringWidth_), FigureCells);
    for (int rule = 0; rule < 256; ++rule)
        figures_[static_cast<std::size_t>(rule)] = MeasureRuleFigures(rule, row, edges_);
    figuresValid_ = true;
    return figures_;
}

void RuleAtlas::SortBy(AtlasOrder order) {
    const int index =
        static_cast<int>(std::find(AllAtlasOrders.begin(), AllAtlasOrders.end(), order) - AllAtlasOrders.begin());
    if (sortBy_->currentIndex() != index) sortBy_->setCurrentIndex(index);
    order_ = order;
    ChooseRules();
}

void RuleAtlas::ChooseRules() {
    rules_ = AtlasRules(classesOnly_->isChecked());
    // AtlasRules already yields ascending numbers, so sorting by number needs no figures and does
    // not cause them to be measured.
    if (order_ != AtlasOrder::Number) rules_ = SortedRules(std::move(rules_), Figures(), order_);
    Redraw();
}

void RuleAtlas::SetCurrentRule(int rule) {
    if (rule == currentRule_) return;
    currentRule_ = rule;
    // The mark is painted over the picture and is not part of it, so a repaint is enough and the
    // worker is left alone.
    update();
}

// The ring must not be empty, as its size is the divisor. A ring narrower than `cells` repeats
// itself across the row.
std::vector<std::uint8_t> RuleAtlas::ThumbnailFirstRow(const std::vector<std::uint8_t>& ring, int cells) {
    const int ringWidth = static_cast<int>(ring.size());
    const int left = SeedColumnFor(ringWidth) - cells / 2;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(cells));
    // The second modulo is needed because % keeps a negative sign. With a ring of 100, the seed in
    // column 10 and 64 cells, left is -22: x = 0 reads column 78, and x = 32 reads column 10, the
    // seed.
    for (int x = 0; x < cells; ++x)
        row[static_cast<std::size_t>(x)] =
            ring[static_cast<std::size_t>(((left + x) % ringWidth + ringWidth) % ringWidth)];
    return row;
}

QFont RuleAtlas::LabelFont() { return DialogFont(); }

void RuleAtlas::ShowClassesOnly(bool only) {
    // setChecked emits toggled, which enters this method again; the box then already matches
    // `only`, so the nesting stops there.
    if (classesOnly_->isChecked() != only) classesOnly_->setChecked(only);
    ChooseRules();
}

QString RuleAtlas::Facts(int rule) { return QString::fromStdString(RuleFactsWithLambda(rule)); }

QString RuleAtlas::Label(int rule, bool withEquivalents) {
    if (!withEquivalents) return QString::number(rule);
    return QString("%1\n%2 %3 %4")
        .arg(rule)
        .arg(MirrorRule(rule))
        .arg(ComplementRule(rule))
        .arg(MirrorComplementRule(rule));
}

// The classes' labels are long: a narrow atlas shows fewer of them a row,
// so that every label fits its tile.
int RuleAtlas::Columns() const {
    // A count of 256 stands for "all rules shown" here, in LabelHeight and in paintEvent.
    if (rules_.size() == 256) return AllColumns;
    static const int widestLabel = [] {
        const QFontMetrics metrics(LabelFont());
        int widest = 0;
        for (int rule = 0; rule < 256; ++rule)
            for (const QString& line : Label(rule, true).split('\n'))
                widest = std::max(widest, metrics.horizontalAdvance(line));
        return widest;
    }();
    // With a widest label of 70 pixels, a width of 600 gives 596 / 78 = 7 columns, and 960 gives
    // 12, held to 11. The lower bound also keeps the divisors in Rows and ThumbnailRect above
    // zero.
    return std::clamp((width() - Gap) / (widestLabel + 2 * Gap), FewestClassColumns, ClassColumns);
}
// Rounds up so that a part-filled last row counts: 88 rules in 7 columns take 94 / 7 = 13 rows.
int RuleAtlas::Rows() const { return (static_cast<int>(rules_.size()) + Columns() - 1) / Columns(); }
int RuleAtlas::LabelHeight() const { return rules_.size() == 256 ? LabelLineHeight : 2 * LabelLineHeight; }

// At 960 x 720 with all rules, tiles are 956 / 16 = 59 by 690 / 16 = 43 pixels, so k = 17 lies at
// (63, 83) and measures 55 x 25. The minimum of 1 keeps the rectangle valid in a tiny window.
QRect RuleAtlas::ThumbnailRect(int k) const {
    const int tileWidth = (width() - Gap) / Columns();
    const int tileHeight = (height() - SwitchHeight - Gap) / Rows();
    const int x = Gap + (k % Columns()) * tileWidth;
    const int y = SwitchHeight + (k / Columns()) * tileHeight + LabelHeight();
    return QRect(x, y, std::max(1, tileWidth - Gap), std::max(1, tileHeight - LabelHeight() - Gap));
}

int RuleAtlas::CellPixels() const {
    // At a ratio of 1, a thumbnail 133 pixels wide gets cells of 2 pixels, 66 across; one of 55
    // pixels would get 0 and is raised to 1.
    return std::max(1, static_cast<int>(ThumbnailRect(0).width() * devicePixelRatioF()) / CellsAcross);
}

std::optional<int> RuleAtlas::RuleAt(QPoint at) const {
    // The rectangle is extended upwards so that the label counts as part of its thumbnail; the
    // gaps between tiles belong to no rule.
    for (int k = 0; k < static_cast<int>(rules_.size()); ++k)
        if (ThumbnailRect(k).adjusted(0, -LabelHeight(), 0, 0).contains(at)) return rules_[static_cast<std::size_t>(k)];
    return std::nullopt;
}

// A new picture is asked for; the one under way, if any, is abandoned.
// The picture is drawn in device pixels, so that on a scaled screen too
// every cell is a whole number of them.
void RuleAtlas::Redraw() {
    const qreal ratio = devicePixelRatioF();
    const auto device = [ratio](int v) { return static_cast<int>(v * ratio); };
    Request request{QSize(device(width()), device(height())),
                    {},
                    rules_,
                    CellPixels(),
                    firstRow_,
                    ringWidth_,
                    edges_,
                    ++requested_,
                    ratio};
    for (int k = 0; k < static_cast<int>(rules_.size()); ++k) {
        const QRect place = ThumbnailRect(k);
        request.thumbnails.emplace_back(device(place.x()), device(place.y()), device(place.width()),
                                        device(place.height()));
    }
    {
        std::lock_guard<std::mutex> guard(mutex_);
        // Replaces a request the worker has not taken yet, so requests never queue up during a
        // resize.
        pending_ = std::move(request);
        abandon_.store(true);  // under the lock: the worker clears it as it takes a request
    }
    wake_.notify_all();
    poll_.start();
}

void RuleAtlas::TakeFinished() {
    std::optional<QImage> image;
    std::uint64_t serial = 0;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        image.swap(finished_);
        serial = finishedSerial_;
    }
    if (!image) return;
    shown_ = std::move(*image);
    shownRequest_ = serial;
    // A drawing that ended just as a newer request came may still arrive here. Its older serial
    // leaves Ready false, so polling goes on until the latest picture is in.
    if (Ready()) poll_.stop();
    update();
}

void RuleAtlas::Work() {
    for (;;) {
        Request request;
        {
            std::unique_lock<std::mutex> guard(mutex_);
            wake_.wait(guard, [&] { return quit_ || pending_.has_value(); });
            if (quit_) return;
            request = std::move(*pending_);
            pending_.reset();
            // Cleared in the same hold of the lock that takes the request, so a later Redraw's
            // signal applies to this drawing and is not wiped out.
            abandon_.store(false);
        }
        QImage image = Draw(request, abandon_);
        // An abandoned image may be only partly drawn, so it is dropped; the loop goes back to the
        // newer request or to quit_.
        if (abandon_.load()) continue;
        std::lock_guard<std::mutex> guard(mutex_);
        finished_ = std::move(image);
        finishedSerial_ = request.serial;
    }
}

// Each thumbnail: a ring as many cells wide as fit, its first row cut from
// the main window's around the seed, one row a generation.
QImage RuleAtlas::Draw(const Request& request, const std::atomic<bool>& abandon) {
    QImage image(request.size, QImage::Format_RGB32);
    image.fill(QColor(0xEF, 0xEF, 0xEF));
    image.setDevicePixelRatio(request.ratio);
    const int s = request.cellPixels;
    const std::vector<std::uint8_t> windowRow = FirstRowCells(request.firstRow, request.ringWidth);
    for (std::size_t k = 0; k < request.rules.size() && !abandon.load(); ++k) {
        const QRect place = request.thumbnails[k];
        // Whole cells only: 133 pixels at 2 a cell hold 66 cells, and the last pixel keeps the
        // grey fill.
        const int cells = place.width() / s;
        const int generations = place.height() / s;
        BitRing ring(cells, request.edges);
        ring.SetCells(ThumbnailFirstRow(windowRow, cells));
        for (int g = 0; g < generations; ++g) {
            // Generation 0 is the first row itself, so the ring steps only from the second row on.
            if (g > 0) ring.Step(request.rules[k]);
            for (int dy = 0; dy < s; ++dy) {
                auto* row = reinterpret_cast<QRgb*>(image.scanLine(place.y() + g * s + dy)) + place.x();
                for (int x = 0; x < cells; ++x)
                    std::fill(row + x * s, row + (x + 1) * s, ring.Cell(x) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
            }
        }
    }
    return image;
}

void RuleAtlas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    // After a resize the old picture no longer matches the layout, so only labels and the mark are
    // painted until the new one arrives.
    if (shown_.deviceIndependentSize().toSize() == size()) painter.drawImage(0, 0, shown_);
    const bool classes = rules_.size() != 256;
    painter.setFont(LabelFont());
    for (int k = 0; k < static_cast<int>(rules_.size()); ++k) {
        const QRect place = ThumbnailRect(k);
        const int rule = rules_[static_cast<std::size_t>(k)];
        painter.drawText(QRect(place.x(), place.y() - LabelHeight(), place.width(), LabelHeight()),
                         Qt::AlignLeft | Qt::AlignVCenter, Label(rule, classes));
        // Among the classes, the window's rule is marked by its class.
        const int marked = classes && currentRule_ >= 0 ? ClassRepresentative(currentRule_) : currentRule_;
        if (rule == marked) {
            painter.setPen(QPen(CurrentRuleColor, 2));
            painter.drawRect(place.adjusted(-1, -LabelHeight() - 1, 1, 1));
            // The labels that follow are drawn with the painter's pen and would otherwise take the
            // mark's colour.
            painter.setPen(palette().windowText().color());
        }
    }
}

void RuleAtlas::resizeEvent(QResizeEvent*) { Redraw(); }

void RuleAtlas::mouseMoveEvent(QMouseEvent* event) {
    const auto rule = RuleAt(event->position().toPoint());
    if (!rule) {
        QToolTip::hideText();
        return;
    }
    const QString figures = QString::fromStdString(FiguresText(Figures()[static_cast<std::size_t>(*rule)]));
    QToolTip::showText(event->globalPosition().toPoint(), Facts(*rule) + "\n" + figures, this);
}

void RuleAtlas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Only reports the choice; the mark moves when SetCurrentRule is called.
    if (const auto rule = RuleAt(event->position().toPoint())) chooseRule_(*rule);
}

}  // namespace brindle
