// The tools' common answer to "--help" (or "-h") anywhere on the command
// line: the usage on stdout, and nothing else done (no argument is taken for
// a file name to read or write).
#pragma once

#include <cstdio>
#include <cstring>

namespace kovtools {

inline bool UsageAsked(int argc, char** argv, const char* usage) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::printf("%s\n", usage);
      return true;
    }
  }
  return false;
}

}  // namespace kovtools
