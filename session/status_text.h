#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "session/session.h"

namespace brindle {

// "Rule 30: mirror 86, complement 135, both 149; class of 30".
std::string RuleFacts(int rule);
// RuleFacts and the rule's Langton lambda, as the atlas's tooltip shows
// them: "Rule 110: mirror 124, complement 137, both 193; class of 110;
// lambda 0.625" (0 and 1 without a point).
std::string RuleFactsWithLambda(int rule);

// The status line's first three rows: the rule's facts; the first row;
// the speed, the edges and, when the user set it, the ring's width.
std::string StatusText(const SessionFields& fields);

// The status line's rows after those, each after a line end, once a run
// has found them: "cycle: period P from generation T." (", N steps ahead."
// while the current row is before it) and, with a flip, "difference from
// flip=X@G: N cells." (flip=X for the first row's cell; no count before
// generation G); on open edges where known "whole line: N cells unlike
// its background, L to R." (columns from the row's 0); empty for none of
// them.
std::string MeasuresText(const RunFindings& findings, const std::optional<FlipAt>& flip);

// The status line's row about the current row, after a line end: what a
// step back past the history found (`note`), else "Garden of Eden." when
// it is one; empty for neither.
std::string RowText(bool garden, const std::string& note);

// What a step back past the history did, for the status line: "Stepped
// back to a predecessor: N cells changed." or "Garden of Eden: no row steps
// to this one; nothing changed."; empty for an undo.
std::string StepBackNote(const Session::SteppedBack& done);

// What a step back past the history that computed the run's generation
// `target` again did, having reached `reached`: "Stepped back to
// generation N of the run, computed again from its first row.", or where a
// stop left it.
std::string SteppedBackNote(std::int64_t target, std::int64_t reached);

// Why a Go to that may take `bytes` of memory cannot start, the memory
// free named: "Going to generation N on open edges needs up to ..."; none
// when it fits.
std::optional<std::string> JumpMemoryProblem(std::uint64_t bytes, std::int64_t target);

}  // namespace brindle
