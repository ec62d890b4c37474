#pragma once

#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/edges.h"
#include "export/basin_picture.h"
#include "window/background_job.h"
#include "window/prompts.h"

namespace brindle {

// "Basins": the basin field of the main window's rule and edges at a width
// set here, drawn as brindle-basins draws it. The field is computed on a
// thread of the window's own, as the atlas draws its thumbnails: a new
// rule, edges or width stops the one under way and starts again, and the
// window's thread takes the finished picture once a display frame.
// Hovering a row shows it as cells with its height and draws its path to
// its attractor; clicking one makes the main window's ring that wide with
// that row as its first row. The picture zooms (the buttons, Ctrl and the
// wheel, Ctrl++ and Ctrl+-, Ctrl+0 to fit the window) and saves as SVG or
// PNG. Window's thread only; closing the window stops and joins the
// thread.
class BasinsWindow : public QWidget {
public:
    // The widths offered: whole trees up to MaxWholeBasinWidth, attractors
    // beyond.
    static constexpr int MaxWidth = 20;
    static constexpr int DefaultWidth = 12;
    static constexpr double MinZoom = 0.125;
    static constexpr double MaxZoom = 8;

    // `prompts`: the main window's, which outlive this one.
    BasinsWindow(QWidget* parent, const Prompts& prompts,
                 std::function<void(int width, const std::vector<std::uint8_t>& row)> chooseRow);
    ~BasinsWindow() override;

    // The main window's rule and edges; the field is drawn anew when either
    // differs.
    void SetRule(int rule, Edges edges);
    void SetWidth(int cells);
    // The main window's current row (cell x in bit x) on its ring of
    // `width` cells: on a field as wide it is marked, with its path to its
    // attractor (on the ring, the rotation of it that the picture draws).
    void SetCurrentRow(int width, std::uint64_t row);
    // A zoom step in (+1) or out (-1), within MinZoom and MaxZoom; the
    // picture as large as the window shows it whole.
    void ZoomBy(int steps);
    void FitToWindow();
    // The jump graph instead of the field, or the field again.
    void ShowJumps(bool on);
    // Saves the picture as brindle-basins draws it: SVG for a name ending
    // in .svg, PNG otherwise. The failure's message, or empty.
    QString SaveTo(const QString& path);

    // Seams for tests.
    int Width() const { return width_->value(); }
    // Whether no field is being computed.
    bool Ready() const { return !job_.Busy(); }
    double Zoom() const { return zoom_; }
    const BasinPicture& Picture() const { return picture_; }
    // The heading over the picture, and what the row last under the
    // pointer is.
    QString Heading() const { return heading_->text(); }
    QString Hovered() const { return hovered_->text(); }
    // The rows from the one hovered to its attractor, in steps; and from
    // the current row marked.
    std::vector<std::uint64_t> HoveredPath() const { return RowsOf(path_); }
    std::vector<std::uint64_t> MarkedPath() const { return RowsOf(marked_); }
    // The picture's widget, in whose coordinates (times the zoom) the dots
    // lie.
    QWidget* Canvas() const;
    // Where each kind's attractor goes when one cell is flipped, as
    // brindle.jump_graph gives it: share[a][b], in the field's order of
    // kinds; empty when too wide to hold.
    const std::vector<std::vector<double>>& Jumps() const { return jumps_; }
    bool JumpsShown() const { return pages_->currentIndex() == 1; }

private:
    class PictureCanvas;
    class JumpGraph;
    class RowCells;
    struct Finished;

    void Compute();
    void ShowProgress(int percent);
    void Show(Finished finished);
    void SetZoom(double zoom);
    void Hover(const BasinDot* dot);
    // The dots from `dot` on, step by step, to its attractor.
    std::vector<std::size_t> PathFrom(std::size_t dot) const;
    std::vector<std::uint64_t> RowsOf(const std::vector<std::size_t>& dots) const;
    void MarkCurrentRow();
    void Choose(const BasinDot& dot);
    void AskToSave();

    const Prompts& prompts_;
    std::function<void(int, const std::vector<std::uint8_t>&)> chooseRow_;
    QSpinBox* width_;
    QLabel* heading_;
    QLabel* hovered_;
    QScrollArea* scroll_;
    PictureCanvas* canvas_;
    QStackedWidget* pages_;
    JumpGraph* graph_;
    QToolButton* jumpsButton_;
    RowCells* cells_;
    int rule_ = -1;
    Edges edges_ = Edges::Ring;
    // The picture shown, and of what: its rule and edges (its width is
    // its `cells`), its description as brindle-basins writes it.
    BasinPicture picture_;
    int pictureRule_ = 0;
    Edges pictureEdges_ = Edges::Ring;
    std::string description_;
    std::vector<std::vector<double>> jumps_;
    // Each kind's share of the rows and its attractor's period, for the
    // jump graph's nodes.
    std::vector<std::pair<double, std::uint64_t>> kinds_;
    // The statistics of each dot's kind of basin, as brindle-basins --stats
    // gives them, in words; none when too wide to hold.
    std::vector<std::uint32_t> dotKinds_;
    std::vector<QString> kindStats_;
    std::unordered_map<std::uint64_t, std::size_t> dotOfRow_;
    std::vector<std::size_t> path_;    // dots, from the hovered row on
    std::vector<std::size_t> marked_;  // dots, from the current row on
    std::optional<std::pair<int, std::uint64_t>> currentRow_;
    double zoom_ = 1;

    // Last, so that its thread is joined before anything it was given goes.
    BackgroundJob<Finished> job_;
};

}  // namespace brindle
