#pragma once

// The catalogue's 768 outputs held in memory, so that a benchmark can time
// writing them apart from computing them.

#include <string>
#include <vector>

#include "core/automaton.h"
#include "view/view.h"

namespace brindle {

struct Picture {
    int width;
    int height;
    std::vector<ColorValue> pixels;  // row after row
};

// What the catalogue writes, in memory: 512 pictures in writing order and the
// text cells of the first 256, column after column.
struct PreparedCatalogue {
    std::vector<Picture> pictures;
    std::vector<std::vector<ColorValue>> textCells;
};

// The window's picture, 372 x 297, as a catalogue starts it.
struct Program {
    Program() { view.CreateView(0, 0, 377, 302); }
    Automaton automaton;
    View view{automaton};
};

// A fresh empty folder, removed with its files when the object goes.
class Folder {
public:
    Folder();
    ~Folder();
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    std::string path;
};

// Runs the catalogue once in memory and returns its outputs, after checking
// that WritePrepared writes the very same bytes as the catalogue.
PreparedCatalogue PrepareCatalogue();
// The catalogue's 768 files from prepared pixels and cells, in its order, with
// the same encoder and the same safe save.
void WritePrepared(const PreparedCatalogue& prepared, Automaton& scratch, const std::string& folder);

// A prepared catalogue as one binary file, so that another process can write
// it without computing it.
bool SavePrepared(const PreparedCatalogue& prepared, const std::string& fileName);
bool LoadPrepared(PreparedCatalogue& prepared, const std::string& fileName);

}  // namespace brindle
