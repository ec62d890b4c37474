#pragma once

#include <string>

#include "session/explorer.h"

namespace brindle {

// The explorer's files: the picture saved, the catalogue written, the
// picture's recipe copied to the clipboard and the clipboard's run. A
// failure says why, in a message, and leaves the files as they were.
class Explorer::Files {
public:
    explicit Files(Explorer& explorer) : explorer_(explorer) {}

    // Asks for a file name and saves the picture there, as PNG or SVG.
    void SavePicture();
    // Writes the catalogue of all 256 rules into "Pics"; ends any run first.
    void GenerateCatalogue();
    void CopyRecipe();
    // The current row as a pattern, as wide as the ring.
    void CopyRow();
    void PasteRecipe();

private:
    void ShowFileError(const std::string& message);

    Explorer& explorer_;
};

}  // namespace brindle
