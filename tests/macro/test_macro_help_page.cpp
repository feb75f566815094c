// The manual's page on the macro language is written from the runner's
// command table: the shipped page is the one the table gives now, and it
// describes every command the runner knows.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "app/BatchSolve.h"
#include "macro/MacroCommands.h"
#include "macro/MacroHelpPage.h"

using namespace kov;

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

// A command changed without the manual: run build/bin/kovhelp data/help.
TEST(MacroHelpPage, TheShippedPageIsTheOneTheCommandTableGives) {
  StartBatchEngine(FindDataFolder(""));
  EXPECT_TRUE(ReadFile(FindDataFolder("") + "help/macros.htm") == MacroLanguagePage())
      << "data/help/macros.htm is out of date: run build/bin/kovhelp data/help";
}

TEST(MacroHelpPage, EveryCommandIsDescribedWithItsSyntaxInItsFamily) {
  const std::string page = MacroLanguagePage();
  std::set<std::string> names;
  for (const TMacroCommand& c : MacroCommandTable()) {
    SCOPED_TRACE(c.Name);
    EXPECT_TRUE(names.insert(c.Name).second) << "described twice";
    EXPECT_GT(std::string(c.Syntax).size(), 0u);
    EXPECT_GT(std::string(c.Does).size(), 10u);
    // Listed under its family: a family the page does not know would drop it.
    EXPECT_NE(page.find("<td id=\"" + std::string(c.Name) + "\">"), std::string::npos);
  }
  // The facts a user of the analyses needs: the uncertainty prefixes and the
  // factory method and tolerance of Min/Max.
  for (const char* fact : {"R0.01 is 1 %", "A (or no letter) an absolute value", "variable metric for several",
                           "tolerance 1E-4 of each variable's range"})
    EXPECT_NE(page.find(fact), std::string::npos) << fact;
}
