#pragma once

#include <cstdint>
#include <functional>
#include <stop_token>

#include "core/bit_ring.h"
#include "core/memo_line.h"

namespace brindle {

// How an open line is stepped far: by the memoising line (MemoLine) when
// its pattern is regular enough, else by the packed line a step at a time.
//
// The packed line's cost is known before it starts: about a word a step
// for every 64 cells it keeps. The memo is given a share of it, counted in
// the results it works out (one costs about as much as a few thousand
// packed words); a pattern that needs more than its share is irregular,
// and the packed line takes over from the generation the memo reached. A
// regular pattern takes a few thousand results to 2^40 generations. A line
// of many words, most of them unlike each other (a random row of 65,536
// cells), is left to the packed line before the memo starts: its share
// would be spent within the first pass.
struct FarStepChoice {
    // Fewer steps than this are always the packed line's.
    static constexpr std::int64_t FewestSteps = 512;
    // The packed words one memo result is counted as, and the share of the
    // packed line's cost the memo may spend (1 / Share).
    static constexpr std::int64_t WordsPerResult = 4096;
    static constexpr std::int64_t Share = 64;
    // A line of more words than this is irregular when more than half of
    // them (of its first twice as many) are unlike each other.
    static constexpr std::size_t FewWords = 256;
    // The most cells the packed line may keep outside its row after a
    // jump (its outside counts in ints).
    static constexpr std::int64_t MostKept = std::int64_t{1} << 28;
};

// Whether the memo can land an open line `steps` on as the packed line
// would have it: not when the line defers its outside, looks ahead fewer
// steps, or would then keep more than MostKept cells outside its row.
bool MemoCanLand(const BitRing& ring, std::int64_t steps);
// The results the memo may work out for `steps` steps of this open line
// (0: not worth trying, or it cannot land).
std::int64_t MemoWorkShare(const BitRing& ring, std::int64_t steps);
// The same share, whether or not the memo could land on the packed line.
std::int64_t MemoShareOfPackedSteps(const BitRing& ring, std::int64_t steps);

// Up to `steps` generations of an open-edged line by the memo, working out
// at most `work` results (-1: no bound), the line then as the packed line
// would have it: its row, and every cell outside that its look-ahead
// keeps, exact. The steps made: fewer when the work ran out or a stop was
// asked for, 0 when it cannot land (the line as it was). `working` is
// called now and then (MemoLine::Advance); a throw leaves the line as it
// was.
std::int64_t StepFarByMemo(BitRing& ring, int rule, std::int64_t steps, std::int64_t work,
                           const std::stop_token& stop = {}, const std::function<void()>& working = {});

// The packed open line as the memo's line has it: `width` cells of row
// from position 0, and as many outside each side as `steps` steps of
// look-ahead keep (-1: every cell unlike the background).
BitRing PackedFromMemo(const MemoLine& memo, int width, std::int64_t steps);

}  // namespace brindle
