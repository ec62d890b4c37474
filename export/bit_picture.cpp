#include "export/bit_picture.h"

#include <png.h>
#include <poll.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "core/bit_ring.h"
#include "export/svg_picture.h"

namespace brindle {

namespace {

// The bits of each byte of a word in the opposite order, the bytes where
// they are: cells keep the first in the lowest bit, pictures the first
// pixel in the highest.
constexpr std::uint64_t ReversedInBytes(std::uint64_t word) {
    word = ((word >> 1) & 0x5555555555555555u) | ((word & 0x5555555555555555u) << 1);
    word = ((word >> 2) & 0x3333333333333333u) | ((word & 0x3333333333333333u) << 2);
    return ((word >> 4) & 0x0F0F0F0F0F0F0F0Fu) | ((word & 0x0F0F0F0F0F0F0F0Fu) << 4);
}

// The whole words of a row as picture bytes, built for the widest vector
// registers the processor has (the sanitizers' runtimes start after such
// a choice is made, so builds with them keep the plain one).
#if defined(__x86_64__) && !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
__attribute__((target_clones("avx512f", "avx2", "default")))
#endif
void ReverseWords(const std::uint64_t* words, std::size_t count, std::uint8_t* bytes) {
    for (std::size_t w = 0; w < count; ++w) {
        std::uint64_t reversed = ReversedInBytes(words[w]);
        if constexpr (std::endian::native == std::endian::big) reversed = __builtin_bswap64(reversed);
        std::memcpy(bytes + 8 * w, &reversed, 8);
    }
}

std::size_t PixelRowBytes(int width, int zoom) { return (static_cast<std::size_t>(width) * zoom + 7) / 8; }

// The pixels of cells 64 * firstWord on, as far as word endWord - 1 or the
// row's end, from `words` (the row's words from firstWord on), into the
// pixel row at `bytes`: its bytes from 8 * zoom * firstWord on, 1 for
// live, first pixel in the highest bit; the padding bits of the last byte 0.
void MakePixelPart(const std::uint64_t* words, std::size_t firstWord, std::size_t endWord, int width, int zoom,
                   std::uint8_t* bytes) {
    const std::size_t count = PixelRowBytes(width, zoom);
    const std::size_t from = 8 * static_cast<std::size_t>(zoom) * firstWord;
    const std::size_t to = std::min(count, 8 * static_cast<std::size_t>(zoom) * endWord);
    if (zoom == 1) {
        // A word at a time, its bytes in the cells' order, the last word's
        // only as far as the row goes.
        const std::size_t whole = (to - from) / 8;
        ReverseWords(words, whole, bytes + from);
        for (std::size_t k = 8 * whole; k < to - from; ++k)
            bytes[from + k] = static_cast<std::uint8_t>(ReversedInBytes(words[k / 8] >> (8 * (k % 8))));
        return;
    }
    std::memset(bytes + from, 0, to - from);
    const int firstCell = static_cast<int>(64 * firstWord);
    const int endCell = static_cast<int>(std::min<std::size_t>(64 * endWord, static_cast<std::size_t>(width)));
    std::size_t pixel = static_cast<std::size_t>(firstCell) * zoom;
    for (int x = firstCell; x < endCell; ++x) {
        const bool live = PackedCell(words, x - firstCell);
        for (int z = 0; z < zoom; ++z, ++pixel)
            if (live) bytes[pixel / 8] |= static_cast<std::uint8_t>(0x80u >> (pixel % 8));
    }
}

std::size_t WordsOfRow(int width) { return (static_cast<std::size_t>(width) + 63) / 64; }

class PixelRow {
public:
    PixelRow(int width, int zoom)
        : width_(width), zoom_(zoom), bytes_((static_cast<std::size_t>(width) * zoom + 7) / 8, 0) {}

    const std::vector<std::uint8_t>& From(const std::vector<std::uint64_t>& words) {
        MakePixelPart(words.data(), 0, WordsOfRow(width_), width_, zoom_, bytes_.data());
        return bytes_;
    }

private:
    int width_;
    int zoom_;
    std::vector<std::uint8_t> bytes_;
};

// The characters of eight cells, a byte of a row's word, the first cell in
// its lowest bit.
using EightCells = std::array<char, 8>;
constexpr std::array<EightCells, 256> TextOfBytes = [] {
    std::array<EightCells, 256> table{};
    for (int byte = 0; byte < 256; ++byte)
        for (int bit = 0; bit < 8; ++bit) table[static_cast<std::size_t>(byte)][static_cast<std::size_t>(bit)] = ((byte >> bit) & 1) != 0 ? '1' : '0';
    return table;
}();

// A generation's text line at `line`, a "0" or "1" a cell, then CR LF:
// its characters for cells 64 * firstWord on, as far as word endWord - 1 or
// the row's end (and the line's end with it), from `words` (the row's
// words from firstWord on).
void MakeTextPart(const std::uint64_t* words, std::size_t firstWord, std::size_t endWord, int width, char* line) {
    const int firstCell = static_cast<int>(64 * firstWord);
    const int endCell = static_cast<int>(std::min<std::size_t>(64 * endWord, static_cast<std::size_t>(width)));
    const auto* cells = reinterpret_cast<const unsigned char*>(words);
    const int wholeBytes = (endCell - firstCell) / 8;
    char* at = line + firstCell;
    for (int k = 0; k < wholeBytes; ++k) {
        const int byte = std::endian::native == std::endian::little ? k : (k / 8) * 8 + 7 - k % 8;
        std::memcpy(at + 8 * k, TextOfBytes[cells[byte]].data(), 8);
    }
    for (int x = firstCell + 8 * wholeBytes; x < endCell; ++x) line[x] = PackedCell(words, x - firstCell) ? '1' : '0';
    if (endCell < width) return;
    line[width] = '\r';
    line[width + 1] = '\n';
}

std::string PbmHeader(std::int64_t pixelsWide, std::int64_t pixelsHigh) {
    return "P4\n" + std::to_string(pixelsWide) + " " + std::to_string(pixelsHigh) + "\n";
}

int WriteBytes(std::FILE* file, const void* data, std::size_t length) {
    if (std::fwrite(data, 1, length, file) == length) return 0;
    return errno != 0 ? errno : EIO;
}

// A block of rows made elsewhere, of a megabyte or more, straight to the
// file's descriptor after what the file holds: copied through the file's
// buffer it would be read again on another core. A file without a
// descriptor (one in memory) takes it through its buffer.
int WriteBlock(std::FILE* file, const std::uint8_t* data, std::size_t length) {
    const int fd = fileno(file);
    if (fd < 0) return WriteBytes(file, data, length);
    if (std::fflush(file) != 0) return errno != 0 ? errno : EIO;
    while (length > 0) {
        const ssize_t written = write(fd, data, length);
        if (written >= 0) {
            data += written;
            length -= static_cast<std::size_t>(written);
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd ready{fd, POLLOUT, 0};
            poll(&ready, 1, -1);
        } else if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

class PbmWriter final : public BitPictureWriter {
public:
    PbmWriter(std::FILE* file, int width, int zoom) : file_(file), zoom_(zoom), row_(width, zoom) {}
    int Start(std::int64_t pixelsWide, std::int64_t pixelsHigh) {
        const std::string header = PbmHeader(pixelsWide, pixelsHigh);
        return WriteBytes(file_, header.data(), header.size());
    }
    int WriteRow(const std::vector<std::uint64_t>& words) override {
        const std::vector<std::uint8_t>& bytes = row_.From(words);
        for (int z = 0; z < zoom_; ++z)
            if (const int cause = WriteBytes(file_, bytes.data(), bytes.size()); cause != 0) return cause;
        return 0;
    }
    int WriteMadeRows(const std::uint8_t* bytes, std::size_t size) override { return WriteBlock(file_, bytes, size); }
    int Finish() override { return 0; }

private:
    std::FILE* file_;
    int zoom_;
    PixelRow row_;
};

class TextWriter final : public BitPictureWriter {
public:
    TextWriter(std::FILE* file, int width) : file_(file), width_(width), line_(static_cast<std::size_t>(width) + 2) {}
    int WriteRow(const std::vector<std::uint64_t>& words) override {
        MakeTextPart(words.data(), 0, WordsOfRow(width_), width_, line_.data());
        return WriteBytes(file_, line_.data(), line_.size());
    }
    int WriteMadeRows(const std::uint8_t* bytes, std::size_t size) override { return WriteBlock(file_, bytes, size); }
    int Finish() override { return 0; }

private:
    std::FILE* file_;
    int width_;
    std::vector<char> line_;
};

// libpng reports errors by longjmp into the method that called it, so each
// method that calls libpng sets its own jump first and holds no object with
// a destructor.
class PngWriter final : public BitPictureWriter {
public:
    PngWriter(std::FILE* file, int width, int zoom, std::string recipe)
        : file_(file), zoom_(zoom), row_(width, zoom), recipe_(std::move(recipe)) {}
    ~PngWriter() override { png_destroy_write_struct(&png_, &info_); }

    int Start(std::int64_t pixelsWide, std::int64_t pixelsHigh) {
        png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, this, OnError, OnWarning);
        if (png_ == nullptr) return ENOMEM;
        info_ = png_create_info_struct(png_);
        if (info_ == nullptr) return ENOMEM;
        if (setjmp(png_jmpbuf(png_))) return Failed();
        png_set_write_fn(png_, this, Write, Flush);
        png_set_user_limits(png_, static_cast<png_uint_32>(MaxPictureSide), static_cast<png_uint_32>(MaxPictureSide));
        // Black-and-white generations gain little from harder work: the
        // fastest level keeps the file within a few percent of the default's.
        png_set_compression_level(png_, Z_BEST_SPEED);
        png_set_IHDR(png_, info_, static_cast<png_uint_32>(pixelsWide), static_cast<png_uint_32>(pixelsHigh), 1,
                     PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        if (!recipe_.empty()) {
            png_text text{};
            text.compression = PNG_TEXT_COMPRESSION_NONE;
            text.key = const_cast<png_charp>(RecipeKeyword);
            text.text = recipe_.data();
            text.text_length = recipe_.size();
            png_set_text(png_, info_, &text, 1);  // copies it
        }
        png_write_info(png_, info_);
        png_set_invert_mono(png_);  // 1 is live and black in the rows, white in a PNG
        return 0;
    }
    int WriteRow(const std::vector<std::uint64_t>& words) override {
        const std::vector<std::uint8_t>& bytes = row_.From(words);
        if (setjmp(png_jmpbuf(png_))) return Failed();
        for (int z = 0; z < zoom_; ++z) png_write_row(png_, bytes.data());
        return 0;
    }
    int Finish() override {
        if (setjmp(png_jmpbuf(png_))) return Failed();
        png_write_end(png_, nullptr);
        return 0;
    }

private:
    static void Write(png_structp png, png_bytep data, std::size_t length) {
        auto* self = static_cast<PngWriter*>(png_get_io_ptr(png));
        if ((self->cause_ = WriteBytes(self->file_, data, length)) != 0) png_error(png, "write failed");
    }
    static void Flush(png_structp) {}
    [[noreturn]] static void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
    static void OnWarning(png_structp, png_const_charp) {}
    int Failed() const { return cause_ != 0 ? cause_ : EIO; }

    std::FILE* file_;
    int zoom_;
    PixelRow row_;
    std::string recipe_;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    int cause_ = 0;
};

class SvgWriter final : public BitPictureWriter {
public:
    SvgWriter(std::FILE* file, SvgPictureLayout layout)
        : svg_(file, layout), colors_(static_cast<std::size_t>(layout.width)) {}
    int Start() { return svg_.Start(); }
    int WriteRow(const std::vector<std::uint64_t>& words) override {
        for (std::size_t x = 0; x < colors_.size(); ++x)
            colors_[x] = PackedCell(words, static_cast<int>(x)) ? SvgBlack : SvgWhite;
        return svg_.WriteRow(colors_.data());
    }
    int Finish() override { return svg_.Finish(); }

private:
    SvgPictureWriter svg_;
    std::vector<SvgColor> colors_;
};

}  // namespace

std::optional<std::uint64_t> BitPictureBytes(BitPictureFormat format, int width, std::int64_t rows, int zoom) {
    const auto cells = static_cast<std::uint64_t>(width), generations = static_cast<std::uint64_t>(rows);
    if (format == BitPictureFormat::Text) return generations * (cells + 2);
    if (format == BitPictureFormat::Png || format == BitPictureFormat::Svg) return std::nullopt;
    const std::uint64_t rowBytes = (cells * static_cast<std::uint64_t>(zoom) + 7) / 8;
    return PbmHeader(std::int64_t{width} * zoom, rows * zoom).size() + generations * zoom * rowBytes;
}

std::optional<std::size_t> MadeRowBytes(BitPictureFormat format, int width, int zoom) {
    if (format == BitPictureFormat::Text) return static_cast<std::size_t>(width) + 2;
    if (format == BitPictureFormat::Pbm) return (static_cast<std::size_t>(width) * zoom + 7) / 8 * zoom;
    return std::nullopt;
}

void MakeRowBytes(BitPictureFormat format, int width, int zoom, const std::uint64_t* words, std::uint8_t* bytes) {
    MakeRowPartBytes(format, width, zoom, 0, WordsOfRow(width), words, bytes);
}

void MakeRowPartBytes(BitPictureFormat format, int width, int zoom, std::size_t firstWord, std::size_t endWord,
                      const std::uint64_t* words, std::uint8_t* bytes) {
    if (format == BitPictureFormat::Text) return MakeTextPart(words, firstWord, endWord, width, reinterpret_cast<char*>(bytes));
    if (format != BitPictureFormat::Pbm) return;
    MakePixelPart(words, firstWord, endWord, width, zoom, bytes);
    const std::size_t rowBytes = PixelRowBytes(width, zoom);
    const std::size_t from = 8 * static_cast<std::size_t>(zoom) * firstWord;
    const std::size_t to = std::min(rowBytes, 8 * static_cast<std::size_t>(zoom) * endWord);
    for (int z = 1; z < zoom; ++z) std::memcpy(bytes + z * rowBytes + from, bytes + from, to - from);
}

std::unique_ptr<BitPictureWriter> StartBitPicture(BitPictureFormat format, std::FILE* file, int width,
                                                  std::int64_t rows, int zoom, int& cause,
                                                  const BitPictureExtras& extras) {
    cause = 0;
    if (format == BitPictureFormat::Text) return std::make_unique<TextWriter>(file, width);
    if (format == BitPictureFormat::Svg) {
        auto writer = std::make_unique<SvgWriter>(file, SvgPictureLayout{.width = width,
                                                                         .rows = rows,
                                                                         .cellSize = zoom,
                                                                         .grid = extras.grid,
                                                                         .background = SvgWhite,
                                                                         .foreground = SvgBlack,
                                                                         .description = extras.recipe});
        cause = writer->Start();
        return cause == 0 ? std::move(writer) : nullptr;
    }
    const std::int64_t pixelsWide = std::int64_t{width} * zoom;
    const std::int64_t pixelsHigh = rows * zoom;
    if (width < 1 || rows < 1 || zoom < 1 || pixelsWide > MaxPictureSide || pixelsHigh > MaxPictureSide) {
        cause = EFBIG;
        return nullptr;
    }
    if (format == BitPictureFormat::Pbm) {
        auto writer = std::make_unique<PbmWriter>(file, width, zoom);
        cause = writer->Start(pixelsWide, pixelsHigh);
        return cause == 0 ? std::move(writer) : nullptr;
    }
    auto writer = std::make_unique<PngWriter>(file, width, zoom, extras.recipe);
    cause = writer->Start(pixelsWide, pixelsHigh);
    return cause == 0 ? std::move(writer) : nullptr;
}

}  // namespace brindle
