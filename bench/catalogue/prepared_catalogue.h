#pragma once

// The catalogue's 768 outputs held in memory, so that a benchmark can time
// writing them apart from computing them.

#include <string>
#include <vector>

#include "core/automaton.h"
#include "view/view.h"

namespace brindle {

// One file of the catalogue as its writer gets it: for a picture its pixels
// row after row, for a text the cells it reads column after column.
struct PreparedFile {
    int pass;  // of CataloguePlan
    int file;  // of the pass's files
    int rule;
    std::vector<ColorValue> values;
};

// What the catalogue writes, in memory, in writing order.
struct PreparedCatalogue {
    std::vector<PreparedFile> files;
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
