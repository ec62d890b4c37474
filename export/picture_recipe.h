#pragma once

#include <optional>
#include <string>

namespace brindle {

// The recipe line a picture carries, read back for --recipe-from.
struct PictureRecipe {
    std::optional<std::string> line;
    // Why there is none, in words naming the file (PrintableName): "cannot
    // read x.png: no such file or folder", "x.png is not a file", "x.png is
    // not a PNG picture", "x.png is a damaged PNG picture", "x.png carries no
    // recipe".
    std::string problem;
};

// The text of the PNG text chunk RecipeKeyword of fileName, whole whatever
// its length. Only the chunks before the pixels are read (where
// brindle-render writes it), so a picture of any size is read at once; a
// FIFO or a device is never opened for reading.
PictureRecipe ReadPictureRecipe(const std::string& fileName);

}  // namespace brindle
