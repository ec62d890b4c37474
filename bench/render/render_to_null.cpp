// brindle-render's picture for its arguments, written to /dev/null through
// the buffer a file gets (OUTPUT names the format only): a text of
// gigabytes timed without a file system's cost.
//   render_to_null RULE OUTPUT.txt|.png|.pbm [options]
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "export/whole_file.h"
#include "render/options.h"
#include "render/render_run.h"

int main(int argc, char** argv) {
    const auto parsed = brindle::ParseRenderArguments({argv + 1, argv + argc});
    const auto* options = std::get_if<brindle::RenderOptions>(&parsed);
    if (options == nullptr) {
        std::fputs("usage: render_to_null RULE OUTPUT.txt|.png|.pbm [options]\n", stderr);
        return 2;
    }
    std::FILE* file = std::fopen("/dev/null", "wb");
    if (file == nullptr) return 1;
    const auto buffer = std::make_unique<char[]>(brindle::LargeBufferBytes);
    std::setvbuf(file, buffer.get(), _IOFBF, brindle::LargeBufferBytes);
    const int cause = brindle::WriteRenderPicture(*options, file);
    return std::fclose(file) == 0 && cause == 0 ? 0 : 1;
}
