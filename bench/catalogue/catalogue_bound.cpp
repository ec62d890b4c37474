// The bound for timing brindle-catalogue as a whole process: a program that
// only encodes and writes the catalogue's 768 files from pixels and cells
// prepared beforehand.
//
//   catalogue_bound --prepare DATA   computes the catalogue once into DATA
//   catalogue_bound DATA DIR         writes the 768 files from DATA into DIR
#include <cstdio>
#include <cstring>

#include "bench/catalogue/prepared_catalogue.h"

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--prepare") == 0)
        return brindle::SavePrepared(brindle::PrepareCatalogue(), argv[2]) ? 0 : 1;
    if (argc != 3) {
        std::fputs("usage: catalogue_bound --prepare DATA | catalogue_bound DATA DIR\n", stderr);
        return 2;
    }
    brindle::PreparedCatalogue prepared;
    if (!brindle::LoadPrepared(prepared, argv[1])) return 1;
    brindle::Automaton scratch;
    brindle::WritePrepared(prepared, scratch, argv[2]);
    return 0;
}
