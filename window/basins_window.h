#pragma once

#include <QImage>
#include <QLabel>
#include <QSpinBox>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/edges.h"
#include "export/basin_picture.h"

namespace brindle {

// "Basins": the basin field of the main window's rule and edges at a width
// set here, drawn as brindle-basins draws it. Hovering a row shows it as
// cells with its height; clicking one makes the main window's ring that
// wide with that row as its first row. Window's thread only.
class BasinsWindow : public QWidget {
public:
    // The widths offered: whole trees up to MaxWholeBasinWidth, attractors
    // beyond, each field computed at once.
    static constexpr int MaxWidth = 20;
    static constexpr int DefaultWidth = 12;

    BasinsWindow(QWidget* parent, std::function<void(int width, const std::vector<std::uint8_t>& row)> chooseRow);

    // The main window's rule and edges; the field is drawn anew when either
    // differs.
    void SetRule(int rule, Edges edges);
    void SetWidth(int cells);

    // Seams for tests.
    int Width() const { return width_->value(); }
    const BasinPicture& Picture() const { return picture_; }
    // The heading over the picture, and what the row last under the
    // pointer is.
    QString Heading() const { return heading_->text(); }
    QString Hovered() const { return hovered_->text(); }
    // The picture's widget, in whose coordinates the dots lie.
    QWidget* Canvas() const;

private:
    class PictureCanvas;
    class RowCells;
    void Compute();
    void Hover(const BasinDot* dot);
    void Choose(const BasinDot& dot);

    std::function<void(int, const std::vector<std::uint8_t>&)> chooseRow_;
    QSpinBox* width_;
    QLabel* heading_;
    QLabel* hovered_;
    PictureCanvas* canvas_;
    RowCells* cells_;
    int rule_ = -1;
    Edges edges_ = Edges::Ring;
    BasinPicture picture_;
};

}  // namespace brindle
