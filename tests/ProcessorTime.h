// The processor time this process has taken, in seconds. A test that must
// tell work done from work left undone compares this, not the clock: it
// does not grow while other programs have the processor, so the answer is
// the same on a busy machine as on an idle one.
#pragma once

#include <ctime>

namespace kovtest {

inline double ProcessorSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace kovtest
