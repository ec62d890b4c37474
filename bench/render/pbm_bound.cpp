// The bound brindle-render's PBM is held to: rule 30 or 110 from a single
// cell on a ring of WIDTH cells (a multiple of 64), GENERATIONS rows
// stepped 64 cells a word by the rule's own expression, each written as a
// PBM row to standard output, and nothing else. Built for the processor
// it runs on.
//   pbm_bound RULE WIDTH GENERATIONS > OUT.pbm
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

template <int Rule>
inline std::uint64_t Next(std::uint64_t l, std::uint64_t c, std::uint64_t r) {
    if constexpr (Rule == 30) return l ^ (c | r);
    return (c | r) & ~(l & c & r);  // 110
}

inline std::uint64_t ReversedInBytes(std::uint64_t w) {
    w = ((w >> 1) & 0x5555555555555555u) | ((w & 0x5555555555555555u) << 1);
    w = ((w >> 2) & 0x3333333333333333u) | ((w & 0x3333333333333333u) << 2);
    return ((w >> 4) & 0x0F0F0F0F0F0F0F0Fu) | ((w & 0x0F0F0F0F0F0F0F0Fu) << 4);
}

template <int Rule>
int Run(std::size_t words, long generations) {
    std::vector<std::uint64_t> row(words, 0), next(words), bytes(words);
    row[words / 2] = 1;
    std::printf("P4\n%zu %ld\n", words * 64, generations);
    for (long g = 0; g < generations; ++g) {
        if (g > 0) {
            for (std::size_t w = 0; w < words; ++w) {
                const std::uint64_t c = row[w];
                const std::uint64_t before = row[w == 0 ? words - 1 : w - 1];
                const std::uint64_t after = row[w + 1 == words ? 0 : w + 1];
                next[w] = Next<Rule>((c << 1) | (before >> 63), c, (c >> 1) | (after << 63));
            }
            row.swap(next);
        }
        for (std::size_t w = 0; w < words; ++w) bytes[w] = ReversedInBytes(row[w]);
        if (std::fwrite(bytes.data(), 8, words, stdout) != words) return 1;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: pbm_bound RULE WIDTH GENERATIONS > OUT.pbm\n", stderr);
        return 2;
    }
    const int rule = std::atoi(argv[1]);
    const std::size_t words = std::strtoul(argv[2], nullptr, 10) / 64;
    const long generations = std::atol(argv[3]);
    if (rule == 30) return Run<30>(words, generations);
    if (rule == 110) return Run<110>(words, generations);
    std::fputs("pbm_bound: rule 30 or 110\n", stderr);
    return 2;
}
