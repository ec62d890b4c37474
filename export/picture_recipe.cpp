/*
 * Finds the recipe text in a PNG picture, or says in words why there is none. ReadPictureRecipe
 * opens the name, makes sure it is a regular file and passes the stream to ReadRecipeChunk, which
 * lets libpng read up to the pixels. The outcome comes back as a Found value and is put into words
 * only after the stream is closed.
 */
#include "export/picture_recipe.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "export/bit_picture.h"
#include "export/command_line_message.h"

namespace brindle {

namespace {

enum class Found { Recipe, NoRecipe, NotPng, Damaged };

// libpng requires that its error handler does not return; the jump lands at the setjmp in
// ReadRecipeChunk.
[[noreturn]] void OnPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnPngWarning(png_structp, png_const_charp) {}

// Reads file's chunks up to its pixels and copies the recipe chunk's text
// into *recipe. libpng reports errors by longjmp into this function, so
// nothing in it may have a destructor; *recipe lives in the caller.
Found ReadRecipeChunk(std::FILE* file, std::string* recipe) {
    png_byte signature[8];
    if (std::fread(signature, 1, sizeof signature, file) != sizeof signature ||
        png_sig_cmp(signature, 0, sizeof signature) != 0)
        return Found::NotPng;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
    if (png == nullptr) return Found::Damaged;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return Found::Damaged;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Found::Damaged;
    }
    png_init_io(png, file);
    // The signature has already been read from file, so libpng must be told to go on after it.
    png_set_sig_bytes(png, sizeof signature);
    // brindle-render's pictures are up to 2^31 - 1 pixels on a side.
    png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
    png_read_info(png, info);
    png_textp texts = nullptr;
    const int count = png_get_text(png, info, &texts, nullptr);
    Found found = Found::NoRecipe;
    for (int k = 0; k < count; ++k) {
        if (std::strcmp(texts[k].key, RecipeKeyword) != 0) continue;
        // texts belongs to info, so the text is copied out before the structures are destroyed.
        recipe->assign(texts[k].text, texts[k].text_length);
        found = Found::Recipe;
        break;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return found;
}

}  // namespace

PictureRecipe ReadPictureRecipe(const std::string& fileName) {
    const std::string name = PrintableName(fileName);
    // O_NONBLOCK keeps open from waiting for a writer when the name is a FIFO.
    const int fd = open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return {std::nullopt, "cannot read " + name + ": " + CauseInWords(errno)};
    struct stat status {};
    // Testing the descriptor rather than the name judges the very file that was opened; a folder,
    // which can be opened for reading, is turned away here.
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        return {std::nullopt, name + " is not a file"};
    }
    std::FILE* file = fdopen(fd, "rb");
    if (file == nullptr) {
        // close may change errno, so the cause is kept first.
        const int cause = errno;
        close(fd);
        return {std::nullopt, "cannot read " + name + ": " + CauseInWords(cause)};
    }
    std::string recipe;
    const Found found = ReadRecipeChunk(file, &recipe);
    // This closes fd too, which the stream took over.
    std::fclose(file);
    switch (found) {
        case Found::Recipe:
            return {std::move(recipe), ""};
        case Found::NoRecipe:
            return {std::nullopt, name + " carries no recipe"};
        case Found::NotPng:
            return {std::nullopt, name + " is not a PNG picture"};
        case Found::Damaged:
            break;
    }
    return {std::nullopt, name + " is a damaged PNG picture"};
}

}  // namespace brindle
