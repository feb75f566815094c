// What fails after the calculation (an $EXPORT that cannot be made) or
// while it ends (a solve that failed) reaches the user whatever else the
// document holds: arrays (whose table is built after the solve), a DUPLICATE
// loop, a $TRACE (whose lookup table is built after the solve). kovsolve
// says it with the message's number and exits 1, directly and through a
// macro's OPEN and SOLVE.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "E2eSupport.h"

namespace {

using kovtest::RunKovsolve;
using kovtest::TTempFolder;

struct TCase {
  const char* What;
  std::string Text;
  const char* Error;  // what stderr must hold
};

const TCase Cases[] = {
    {"an export to a file kind it cannot write", "$EXPORT 'out.xls' a\na = 2\n", "Error 565"},
    {"the same with an array", "$EXPORT 'out.xls' a\na = 2\nX[1] = 1\n", "Error 565"},
    {"the same with a DUPLICATE loop", "$EXPORT 'out.xls' a\na = 2\nDUPLICATE i=1,3\n  Y[i] = i*a\nEND\n",
     "Error 565"},
    {"an export of a variable that does not exist, with an array",
     "$EXPORT 'out.csv' nosuch\na = 2\nX[1] = 1\n", "Error 564"},
    {"an export to a string variable that holds no name, with an array", "$EXPORT out$ a\na = 2\nX[1] = 1\n",
     "Error 566"},
    {"an export into a folder that does not exist, with an array",
     "$EXPORT 'nofolder/out.csv' a\na = 2\nX[1] = 1\n", "Error 105"},
    {"a solve that fails, with a trace of its variable", "$TRACE x\nx^2 = -1\n", "Error 23"},
    {"a solve that fails, with an array and a trace", "$TRACE x\nx^2 = -1\nX[1] = 1\n", "Error 23"},
};

TEST(AfterSolveErrors, KovsolveReportsEveryFailureWhateverTheDocumentHolds) {
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.What);
    TTempFolder folder("after_solve");
    std::ofstream(folder.Dir() + "doc.txt") << c.Text;
    const kovtest::TToolRun r = RunKovsolve(folder.Dir() + "doc.txt", folder);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find(c.Error), std::string::npos) << r.err;
  }
}

TEST(AfterSolveErrors, AMacrosSolveStopsOnTheSameFailures) {
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.What);
    TTempFolder folder("after_solve_macro");
    std::ofstream(folder.Dir() + "doc.txt") << c.Text;
    std::ofstream(folder.Dir() + "run.emf") << "OPEN doc.txt\nSOLVE\nSAVE after.KOV\n";
    const kovtest::TToolRun r = kovtest::RunCommand(
        "env -C '" + folder.Dir() + "' " + KOVSOLVE_PATH + " --macro run.emf", folder);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find(c.Error), std::string::npos) << r.err;
    EXPECT_FALSE(std::ifstream(folder.Dir() + "after.KOV").good()) << "the macro went on";
  }
}

}  // namespace
