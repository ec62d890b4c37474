#include "core/owed_outside.h"

#include <algorithm>

#include "core/rule_facts.h"
#include "core/rule_kernels.h"

namespace brindle {

namespace {

std::size_t WordsFor(int bits) { return (static_cast<std::size_t>(bits) + 63) / 64; }

bool NextBackground(int rule, bool background) { return ((rule >> (background ? 7 : 0)) & 1) != 0; }

// One step of a band whose inner end moves a cell inwards and whose outer
// end a cell outwards: new cell i from old cells i - 2, i - 1 and i, where
// old cells -2 and -1 are `inside` (bits 0 and 1) and those past the band
// the background. Cells at the band's far end that are the background
// again go.
void StepBand(OutsideCells& band, std::vector<std::uint64_t>& spare, int rule, unsigned inside, bool background) {
    const bool after = NextBackground(rule, background);
    // Nothing but the background reaches the band: it stays empty.
    if (band.count == 0 && inside == (background ? 3u : 0u)) return;
    GrowPackedLine(rule, band.words, spare, band.count, inside, background);
    std::vector<std::uint64_t>& words = band.words;
    int kept = band.count + 2;
    while (kept > 0 && (((words[static_cast<std::size_t>(kept - 1) / 64] >> ((kept - 1) % 64)) & 1) != 0) == after)
        --kept;
    band.count = kept;
    words.resize(WordsFor(kept));
    if (kept % 64 != 0) words.back() &= (std::uint64_t{1} << (kept % 64)) - 1;
}

}  // namespace

OwedOutside::OwedOutside(OutsideCells left, OutsideCells right, bool background)
    : left_(std::move(left)), right_(std::move(right)), background_(background) {}

void OwedOutside::Note(int rule, Inside inside) {
    // Until something other than the background reaches a boundary, the
    // bands stay empty: nothing to note but the background.
    const bool quiet = inside.leftFar == background_ && inside.leftNear == background_ &&
                       inside.rightFar == background_ && inside.rightNear == background_;
    if (quiet && noted_ == 0 && left_.count == 0 && right_.count == 0) {
        background_ = NextBackground(rule, background_);
        return;
    }
    if (rules_.empty() || rules_.back().second != rule) rules_.emplace_back(noted_, rule);
    OwnInsides().push_back(static_cast<std::uint8_t>(inside.rightFar | inside.rightNear << 1 | inside.leftFar << 2 |
                                                     inside.leftNear << 3));
}

std::vector<std::uint8_t>& OwedOutside::OwnInsides() {
    // Another copy noted further than this one: this one goes on alone.
    if (insides_->size() != noted_)
        insides_ = std::make_shared<std::vector<std::uint8_t>>(insides_->begin(),
                                                               insides_->begin() + static_cast<std::ptrdiff_t>(noted_));
    ++noted_;
    return *insides_;
}

void OwedOutside::MakeSteps(std::size_t steps) {
    const std::size_t end = made_ + std::min(steps, StepsOwed());
    for (; made_ < end; ++made_) {
        if (nextRule_ < rules_.size() && rules_[nextRule_].first == made_) rule_ = rules_[nextRule_++].second;
        const unsigned inside = (*insides_)[made_];
        StepBand(right_, spare_, rule_, inside & 3u, background_);
        StepBand(left_, spare_, MirrorRule(rule_), inside >> 2, background_);
        background_ = NextBackground(rule_, background_);
    }
    // Every step made: the notes start afresh from the bands as they are.
    if (made_ == noted_) {
        if (insides_.use_count() == 1)
            insides_->clear();
        else
            insides_ = std::make_shared<std::vector<std::uint8_t>>();
        noted_ = 0;
        rules_.clear();
        nextRule_ = made_ = 0;
    }
}

std::pair<OutsideCells, OutsideCells> OwedOutside::Bands() {
    MakeSteps(StepsOwed());
    return {left_, right_};
}

std::size_t OwedOutside::Bytes() const {
    return (left_.words.capacity() + right_.words.capacity() + spare_.capacity()) * sizeof(std::uint64_t) +
           insides_->capacity() / static_cast<std::size_t>(insides_.use_count()) +
           rules_.capacity() * sizeof(rules_.front());
}

}  // namespace brindle
