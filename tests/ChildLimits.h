// For a test that must show that an operation ends and stays small: run it
// in a child process (EXPECT_EXIT) that first calls LimitThisProcess. A child
// that overruns is ended by a signal or runs out of address space and fails
// the test instead of hanging it or taking the machine's memory. The limits
// only tell "ends" from "does not end", so they must not depend on how busy
// the machine is:
// - the processor time of the child (ITIMER_PROF, SIGPROF) is bounded by
//   cpuSeconds: an operation that loops is ended after that much of its own
//   work, however long other programs keep it waiting for a processor;
// - an operation that waits without working (a read from a pipe nobody
//   writes to) takes no processor time, so a wall-clock alarm ends it too,
//   but only after ten times the processor limit and never before five
//   minutes: a child that gets a tenth of a processor on a loaded machine
//   still meets the processor limit first.
#pragma once

#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>

namespace kovtest {

inline void LimitThisProcess(unsigned cpuSeconds, size_t addressSpaceBytes) {
  itimerval work{};
  work.it_value.tv_sec = cpuSeconds;
  ::setitimer(ITIMER_PROF, &work, nullptr);
  ::alarm(std::max(300u, 10 * cpuSeconds));
  if (addressSpaceBytes > 0) {
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = addressSpaceBytes;
    ::setrlimit(RLIMIT_AS, &limit);
  }
}

}  // namespace kovtest
