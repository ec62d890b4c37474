/*
 * Turns rows of cell colours into SVG text and passes it to a stdio file. Start, one WriteRow for
 * each row of the layout, then Finish is the order the markup needs: Start leaves a group element
 * open, the rows fill it, and Finish closes it before adding the grid. The row counter gives each
 * row its y. Output goes through Put, whose nonzero result ends the call that met it.
 */
#include "export/svg_picture.h"

#include <cerrno>
#include <charconv>
#include <utility>

#include "export/bit_picture.h"

namespace brindle {

namespace {

// Grid lines are a tenth of a cell wide, light grey: visible between live
// cells and between dead ones, and thin enough to leave a cell's colour
// plain at its middle.
constexpr const char* GridStroke = "#c0c0c0";
constexpr const char* GridWidth = "0.1";

// 24 characters hold any 64-bit number, the longest being 20 with its sign. to_chars writes no
// terminating zero, so the returned end bounds the append.
void Append(std::string& text, std::int64_t number) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    text.append(digits, end);
}

// text with the characters XML gives a meaning escaped, and the control
// characters it does not allow left out.
std::string XmlText(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        if (c == '&') {
            escaped += "&amp;";
        } else if (c == '<') {
            escaped += "&lt;";
        } else if (c == '>') {
            escaped += "&gt;";
        } else if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r') {
            // The cast keeps bytes of 0x80 and above, which UTF-8 text needs: as a signed char
            // they would be negative and fail the comparison.
            escaped += c;
        }
    }
    return escaped;
}

}  // namespace

// Takes four bits at a time from the top, so leading zeros stay: 0x00C0FF gives "#00c0ff". Bits
// above the low 24 are ignored.
std::string SvgColorText(SvgColor color) {
    static constexpr char Hex[] = "0123456789abcdef";
    std::string text = "#";
    for (int shift = 20; shift >= 0; shift -= 4) text += Hex[(color >> shift) & 0xF];
    return text;
}

SvgPictureWriter::SvgPictureWriter(std::FILE* file, SvgPictureLayout layout)
    : file_(file), layout_(std::move(layout)) {}

int SvgPictureWriter::Put(const std::string& text) {
    if (std::fwrite(text.data(), 1, text.size(), file_) == text.size()) return 0;
    // EIO stands in when errno is zero, since returning 0 would report success.
    return errno != 0 ? errno : EIO;
}

int SvgPictureWriter::Start() {
    const SvgPictureLayout& l = layout_;
    if (l.width < 1 || l.rows < 1 || l.cellSize < 1) return EINVAL;
    // Widened before multiplying, as the product of two ints may not fit an int.
    const std::int64_t pixelsWide = std::int64_t{l.width} * l.cellSize, pixelsHigh = l.rows * l.cellSize;
    if (pixelsWide > MaxPictureSide || pixelsHigh > MaxPictureSide) return EFBIG;
    const std::string width = std::to_string(l.width), height = std::to_string(l.rows);
    // Size in pixels, viewBox in cells: 200 x 100 cells of 4 pixels give 800 by 400 with viewBox
    // "0 0 200 100", so later coordinates need no scaling.
    std::string head =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
        std::to_string(pixelsWide) + "\" height=\"" + std::to_string(pixelsHigh) + "\" viewBox=\"0 0 " + width + " " +
        height + "\">\n";
    if (!l.description.empty()) head += "<desc>" + XmlText(l.description) + "</desc>\n";
    head += "<rect width=\"" + width + "\" height=\"" + height + "\" fill=\"" + SvgColorText(l.background) + "\"/>\n";
    // Squares meet edge to edge: crisp edges keep a viewer from blending
    // their shared borders into a seam.
    head += "<g fill=\"" + SvgColorText(l.foreground) + "\" shape-rendering=\"crispEdges\">\n";
    return Put(head);
}

// With white background and black foreground, the row white, black, black, white, red gives a
// rectangle at x 1 of width 2 without a fill, and one at x 4 of width 1 with its own. A row of
// background alone adds no text but still advances the row number.
int SvgPictureWriter::WriteRow(const SvgColor* colors) {
    text_.clear();
    for (int x = 0; x < layout_.width;) {
        const SvgColor color = colors[x];
        int end = x + 1;
        while (end < layout_.width && colors[end] == color) ++end;
        if (color != layout_.background) {
            text_ += "<rect x=\"";
            Append(text_, x);
            text_ += "\" y=\"";
            Append(text_, row_);
            text_ += "\" width=\"";
            Append(text_, end - x);
            text_ += "\" height=\"1\"";
            if (color != layout_.foreground) text_ += " fill=\"" + SvgColorText(color) + "\"";
            text_ += "/>\n";
        }
        x = end;
    }
    ++row_;
    return Put(text_);
}

// Draws only the lines between cells, not the outer border: 3 columns by 2 rows give "M1 0V2M2
// 0V2M0 1H3". A single cell has none, and no path is written.
int SvgPictureWriter::WriteGrid() {
    std::string d;
    const auto put = [&] {
        const int cause = Put("<path d=\"" + d + "\" fill=\"none\" stroke=\"" + GridStroke + "\" stroke-width=\"" +
                              GridWidth + "\"/>\n");
        d.clear();
        return cause;
    };
    // A line's data is at most 2 + 3 x 20 characters.
    const auto full = [&] { return d.size() + 64 > SvgPathDataMost; };
    for (int x = 1; x < layout_.width; ++x) {
        // Checked before a line is added, so a path ends with a whole line and the next begins
        // with its own absolute M.
        if (full())
            if (const int cause = put(); cause != 0) return cause;
        d += 'M';
        Append(d, x);
        d += " 0V";
        Append(d, layout_.rows);
    }
    for (std::int64_t y = 1; y < layout_.rows; ++y) {
        if (full())
            if (const int cause = put(); cause != 0) return cause;
        d += "M0 ";
        Append(d, y);
        d += 'H';
        Append(d, layout_.width);
    }
    return d.empty() ? 0 : put();
}

int SvgPictureWriter::Finish() {
    // The group must close first, or the grid lines would inherit its crispEdges.
    if (const int cause = Put("</g>\n"); cause != 0) return cause;
    if (layout_.grid)
        if (const int cause = WriteGrid(); cause != 0) return cause;
    return Put("</svg>\n");
}

}  // namespace brindle
