// For a test that must show that an operation ends and stays small: run it
// in a child process (EXPECT_EXIT) that first calls LimitThisProcess. A child
// that overruns is ended by the alarm or runs out of address space and
// fails the test instead of hanging it or taking the machine's memory. The
// limits are generous: they only tell "ends" from "does not end".
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>

namespace kovtest {

inline void LimitThisProcess(unsigned seconds, size_t addressSpaceBytes) {
  ::alarm(seconds);
  if (addressSpaceBytes > 0) {
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = addressSpaceBytes;
    ::setrlimit(RLIMIT_AS, &limit);
  }
}

}  // namespace kovtest
