#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace brindle {

// The formats a black-and-white picture of generations can be written in.
enum class BitPictureFormat {
    Png,   // 1-bit greyscale: live cells black, dead white
    Pbm,   // netpbm P4: the same, as netpbm packs it
    Text,  // a line of "0" and "1" per generation, CR LF, as the catalogue's texts
    Svg,   // SVG 1.1: a black rectangle a row's run of live cells, on white
};

// The keyword of the PNG text chunk that holds a picture's recipe.
inline constexpr const char* RecipeKeyword = "Brindle recipe";

// What a picture may carry beyond its cells; each format takes what it can.
struct BitPictureExtras {
    bool grid = false;   // SVG: thin lines between the cells
    std::string recipe;  // unless empty, PNG: a tEXt chunk RecipeKeyword; SVG: its <desc>; PBM, text: nothing
};

// Writes a picture into an open file a generation at a time, so that memory
// stays proportional to the width whatever the number of generations.
// Generation rows come as BitRing words (cell x is bit x % 64 of word
// x / 64). Each cell is zoom x zoom pixels in the pictures; a text has one
// character a cell. Every call returns 0 or the errno-style cause of a
// failure, after which the writer must not be used again.
class BitPictureWriter {
public:
    virtual ~BitPictureWriter() = default;
    virtual int WriteRow(const std::vector<std::uint64_t>& words) = 0;
    // PBM and text: rows made by MakeRowBytes, as many as `bytes` holds,
    // written as WriteRow writes them; EINVAL for the other formats.
    virtual int WriteMadeRows(const std::uint8_t* bytes, std::size_t size) {
        (void)bytes;
        (void)size;
        return EINVAL;
    }
    // After the last row.
    virtual int Finish() = 0;
};

// The bytes a PBM or a text holds for one generation's row (its zoom rows
// of pixels in a PBM, its line in a text); none for a PNG, compressed as
// a whole, and an SVG.
std::optional<std::size_t> MadeRowBytes(BitPictureFormat format, int width, int zoom);
// Those bytes for a row packed as BitRing::Words packs it, at `bytes`: the
// very bytes the format's writer writes for it, so that rows can be made
// on many threads and written in order by WriteMadeRows.
void MakeRowBytes(BitPictureFormat format, int width, int zoom, const std::uint64_t* words, std::uint8_t* bytes);
// The part of them that the row's words firstWord .. endWord - 1 make (at
// `words`, the row's word firstWord first), written where MakeRowBytes
// writes them in the row's bytes at `bytes`; parts of other words touch
// none of these bytes, so bands of a row can be made side by side.
void MakeRowPartBytes(BitPictureFormat format, int width, int zoom, std::size_t firstWord, std::size_t endWord,
                      const std::uint64_t* words, std::uint8_t* bytes);

// The largest picture side, in pixels, PNG and this writer take.
inline constexpr std::int64_t MaxPictureSide = 0x7FFFFFFF;

// The bytes the writer puts in the file for width cells by rows
// generations at zoom, known before the first row for a PBM or a text;
// nullopt for a PNG, which is compressed, and an SVG.
std::optional<std::uint64_t> BitPictureBytes(BitPictureFormat format, int width, std::int64_t rows, int zoom);

// A writer for width cells by rows generations; nullptr with cause set when
// the picture cannot be started.
std::unique_ptr<BitPictureWriter> StartBitPicture(BitPictureFormat format, std::FILE* file, int width,
                                                  std::int64_t rows, int zoom, int& cause,
                                                  const BitPictureExtras& extras = {});

}  // namespace brindle
