#include "window/measures_csv.h"

#include <cerrno>
#include <string>

#include "export/measure_csv.h"

namespace brindle {

namespace {
// Lines are gathered in a buffer of this size before each write.
constexpr std::size_t BufferBytes = 1 << 16;

// Writes the text when it is full, or at the end; 0 or the cause.
int Flush(std::FILE* file, std::string& text, bool end) {
    if (text.size() < BufferBytes && !end) return 0;
    if (std::fwrite(text.data(), 1, text.size(), file) != text.size()) return errno != 0 ? errno : EIO;
    text.clear();
    return 0;
}
}  // namespace

int WriteMeasuresCsv(std::FILE* file, const MeasureHistory& history) {
    const bool difference = history.HasDifference();
    std::string text(MeasureCsvHeader(difference));
    text.reserve(BufferBytes + 128);
    int cause = 0;
    history.ForEach([&](const MeasurePoint& point) {
        if (cause != 0) return;
        AppendMeasureCsvLine(text, point, difference);
        cause = Flush(file, text, false);
    });
    return cause != 0 ? cause : Flush(file, text, true);
}

}  // namespace brindle
