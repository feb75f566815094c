// A document saved by a macro stores what the window would store for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "MacroTestSupport.h"

using kovtest::RunMacroText;
using kovtest::TTempFolder;

namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Whether a diagram record of the file holds this text: its length byte, then the text.
bool HasStoredText(const std::string& file, const std::string& text) {
  const std::string record = std::string(1, static_cast<char>(text.size())) + text;
  return file.find(record) != std::string::npos;
}

// The diagram's input boxes hold 0.5 (m_dot), 20 (T_in) and 50 (Q) while the
// document holds no solution: a macro that opens and saves it stores each box
// as the window shows and stores it, that number in its variable's format
// (two decimals), not the empty variable's "infinity".
TEST(MacroSavedDiagram, ADiagramSavedRightAfterOpenKeepsItsInputTexts) {
  TTempFolder folder("macro_saved_diagram");
  const kovtest::TMacroOutcome r = RunMacroText(
      {std::string("OPEN '") + KOV_EXAMPLES_DIR + "/diagram_tour.KOV'", "SAVE 'saved copy.KOV'"}, folder);
  ASSERT_EQ(r.Error, 0) << r.ErrorText;
  const std::string saved = Contents(folder / "saved copy.KOV");
  ASSERT_FALSE(saved.empty());
  EXPECT_EQ(saved.find("infinity"), std::string::npos);
  for (const char* text : {"0.50", "20.00", "50.00"}) EXPECT_TRUE(HasStoredText(saved, text)) << text;
}

}  // namespace
