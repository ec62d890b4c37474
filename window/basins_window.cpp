#include "window/basins_window.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>
#include <new>
#include <string>

#include "core/basin_field.h"
#include "window/close_keys.h"

namespace brindle {

// The picture, drawn at the screen's pixels; the dot under the pointer is
// hovered, a click on one chooses it.
class BasinsWindow::PictureCanvas : public QWidget {
public:
    explicit PictureCanvas(BasinsWindow& window) : window_(window) { setMouseTracking(true); }

    void Show(const BasinPicture& picture) {
        scale_ = std::max(1, static_cast<int>(std::ceil(devicePixelRatioF())));
        const std::vector<ColorValue> pixels = RasteriseBasinPicture(picture, scale_);
        // In the screen's own format, so that painting it converts nothing
        // (Qt converts large images on threads of its own pool).
        image_ = QImage(picture.width * scale_, picture.height * scale_, QImage::Format_RGB32);
        for (int y = 0; y < image_.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
            const ColorValue* from =
                pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image_.width());
            for (int x = 0; x < image_.width(); ++x) line[x] = qRgb(RedOf(from[x]), GreenOf(from[x]), BlueOf(from[x]));
        }
        image_.setDevicePixelRatio(scale_);
        setFixedSize(picture.width, picture.height);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.drawImage(0, 0, image_);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        const QPointF at = event->position();
        window_.Hover(DotAt(window_.picture_, static_cast<float>(at.x()), static_cast<float>(at.y())));
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        const QPointF at = event->position();
        if (const BasinDot* dot = DotAt(window_.picture_, static_cast<float>(at.x()), static_cast<float>(at.y())))
            window_.Choose(*dot);
    }

private:
    BasinsWindow& window_;
    QImage image_;
    int scale_ = 1;
};

// The hovered row as a strip of cells, black live on white.
class BasinsWindow::RowCells : public QWidget {
public:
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
            painter.drawRect(cell);
        }
    }

private:
    static constexpr int CellSide = 14;
    std::optional<std::vector<std::uint8_t>> cells_;
};

namespace {

const char* const HoverPrompt =
    "Point at a row to see its cells; click it to make it the first row of a ring this wide.";

std::vector<std::uint8_t> CellsOf(std::uint64_t row, int width) {
    std::vector<std::uint8_t> cells(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) cells[static_cast<std::size_t>(x)] = (row >> x) & 1;
    return cells;
}

}  // namespace

BasinsWindow::BasinsWindow(QWidget* parent,
                           std::function<void(int width, const std::vector<std::uint8_t>& row)> chooseRow)
    : QWidget(parent, Qt::Window), chooseRow_(std::move(chooseRow)) {
    setWindowTitle("Basins");
    width_ = new QSpinBox(this);
    width_->setRange(1, MaxWidth);
    width_->setValue(DefaultWidth);
    width_->setSuffix(" cells");
    width_->setToolTip(QString("The rows' width: every row is drawn up to %1 cells, the attractors alone beyond.")
                           .arg(MaxWholeBasinWidth));
    connect(width_, &QSpinBox::valueChanged, this, [this] { Compute(); });
    heading_ = new QLabel(this);
    heading_->setTextFormat(Qt::PlainText);
    canvas_ = new PictureCanvas(*this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(canvas_);
    scroll->setBackgroundRole(QPalette::Base);
    cells_ = new RowCells;
    hovered_ = new QLabel(this);
    hovered_->setTextFormat(Qt::PlainText);
    hovered_->setText(HoverPrompt);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("Width:", this));
    top->addWidget(width_);
    top->addSpacing(12);
    top->addWidget(heading_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(scroll, 1);
    layout->addWidget(cells_);
    layout->addWidget(hovered_);
    CloseOnWindowKeys(this);
    resize(1000, 720);
}

void BasinsWindow::SetRule(int rule, Edges edges) {
    if (rule == rule_ && edges == edges_) return;
    rule_ = rule;
    edges_ = edges;
    Compute();
}

void BasinsWindow::SetWidth(int cells) { width_->setValue(cells); }

QWidget* BasinsWindow::Canvas() const { return canvas_; }

void BasinsWindow::Compute() {
    if (rule_ < 0) return;
    const int width = width_->value();
    picture_ = {};
    cells_->Show(std::nullopt);
    hovered_->setText(HoverPrompt);
    const QString title =
        edges_ == Edges::Ring
            ? QString("Rule %1 on a ring of %2 cells").arg(rule_).arg(width)
            : QString("Rule %1 on %2 cells, %3 edges").arg(rule_).arg(width).arg(EdgesName(edges_).data());
    if (const auto refusal = BasinFieldRefusal(width, edges_)) {
        heading_->setText(title + ": " + QString::fromStdString(*refusal) + ".");
    } else {
        try {
            const BasinField field = ComputeBasinField(rule_, width, edges_);
            picture_ = DrawBasinField(field);
            std::uint64_t gardens = 0, height = 0;
            for (const BasinKind& kind : field.kinds) {
                gardens += kind.basin.gardens * kind.count;
                height = std::max(height, kind.basin.height);
            }
            const std::uint64_t basins = field.Basins();
            heading_->setText(QString("%1: %2 %3, %4 %5 of Eden, largest height %6.")
                                  .arg(title)
                                  .arg(basins)
                                  .arg(basins == 1 ? "basin" : "basins")
                                  .arg(gardens)
                                  .arg(gardens == 1 ? "Garden" : "Gardens")
                                  .arg(height));
        } catch (const std::bad_alloc&) {
            heading_->setText(title + ": not enough memory.");
        }
    }
    canvas_->Show(picture_);
}

void BasinsWindow::Hover(const BasinDot* dot) {
    if (dot == nullptr) return;
    const std::vector<std::uint8_t> cells = CellsOf(dot->row, picture_.cells);
    QString row;
    for (const std::uint8_t cell : cells) row += cell != 0 ? '1' : '0';
    QString what = dot->height == 0 ? "on its attractor" : QString("height %1").arg(dot->height);
    if (dot->garden) what += ", a Garden of Eden";
    hovered_->setText(QString("Row %1: %2. Click to make it the first row.").arg(row, what));
    cells_->Show(cells);
}

void BasinsWindow::Choose(const BasinDot& dot) { chooseRow_(picture_.cells, CellsOf(dot.row, picture_.cells)); }

}  // namespace brindle
