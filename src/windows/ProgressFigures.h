// The figures of the calculation progress window: when a refresh is due, the
// elapsed-time text and the end summary.
#pragma once

#include <cstdint>
#include <string>

namespace kov {

// A refresh is due when more than 500 ms passed since the last one (either
// way: the tick count may wrap), when forced, or when none happened since
// the start (Last still equals Start).
bool ProgressRefreshDue(uint32_t now, uint32_t last, uint32_t start, bool force);
// Elapsed milliseconds as tenths of a second: "1.2 sec", ".5 sec".
std::string ElapsedTimeText(uint32_t elapsedMs, char decimalSeparator = '.');
// "12 equations in 3 blocks", "1 equation in 1 block ". One block more when
// some equation was solved before the blocking (has no block number).
std::string ProgressSummaryText(int equations, int blocks, bool someUnblocked);

}  // namespace kov
