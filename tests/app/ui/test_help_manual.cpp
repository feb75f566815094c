// The HTML manual that the help opens: the shipped pages are those the
// program's tables give now, and every help topic that the program can ask
// for leads to a page and a place that exist.
#include <QMenuBar>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "FrameTest.h"
#include "app/HelpManual.h"
#include "app/ui/HelpMenuItems.h"
#include "core/ProgramState.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

fs::path HelpFolder() { return fs::path(kov::Program.ProgramDir) / "help"; }

class HelpManualTest : public kovtest::FrameTest {};

// A table, a menu or the catalogue changed without the manual: run
// build/bin/kovhelp data/help to write the pages again.
TEST_F(HelpManualTest, ShippedPagesAreThoseTheTablesGive) {
  for (const kov::THelpPage& page : kov::GeneratedHelpPages(kov::HelpMenuItems(*frame->menuBar())))
    EXPECT_TRUE(ReadFile(HelpFolder() / page.FileName) == page.Html)
        << page.FileName << " is out of date: run build/bin/kovhelp data/help";
}

// Every menu command is described, and the menu page lists commands with
// their shortcuts.
TEST_F(HelpManualTest, EveryMenuCommandIsDescribed) {
  const std::vector<kov::THelpMenuItem> items = kov::HelpMenuItems(*frame->menuBar());
  ASSERT_GT(items.size(), 50u);
  for (const kov::THelpMenuItem& m : items)
    EXPECT_FALSE(kov::MenuCommandDescription(m.ItemName).empty()) << m.Menu << " > " << m.Caption;
  const auto save = std::find_if(items.begin(), items.end(),
                                 [](const kov::THelpMenuItem& m) { return m.ItemName == "Save1"; });
  ASSERT_NE(save, items.end());
  EXPECT_EQ(save->Menu, "File");
  EXPECT_EQ(save->Caption, "Save");
  EXPECT_EQ(save->Shortcut, "Ctrl+S");
}

// Each topic leads to a shipped page that holds its place.
TEST_F(HelpManualTest, EveryTopicLeadsToAPlaceThatExists) {
  std::set<std::string> pages;
  for (const auto& [context, target] : kov::HelpTopicTargets()) {
    const size_t hash = target.find('#');
    ASSERT_NE(hash, std::string::npos) << context;
    const std::string page = ReadFile(HelpFolder() / target.substr(0, hash));
    ASSERT_FALSE(page.empty()) << target;
    EXPECT_NE(page.find("id=\"" + target.substr(hash + 1) + "\""), std::string::npos)
        << "topic " << context << ": " << target;
    pages.insert(target.substr(0, hash));
  }
  for (const std::string& p : kov::HandWrittenHelpPages())
    EXPECT_TRUE(fs::is_regular_file(HelpFolder() / p)) << p;
  EXPECT_TRUE(pages.count("language.htm") && pages.count("directives.htm"));
}

// The help topics written in the sources (a dialog's HelpContext, a
// message's PendingHelpContext, a named topic constant, a topic opened by
// number) are all in the
// manual, so that no Help button leads to the contents by accident.
TEST_F(HelpManualTest, EveryTopicTheSourcesNameIsKnown) {
  const fs::path src = fs::path(KOV_EXAMPLES_DIR) / ".." / "src";
  const std::regex topic(R"((HelpContext|Help[A-Z][A-Za-z0-9]*)\s*=\s*([1-9][0-9]*)\s*[;,])");
  const std::regex pageHelp(R"(PageHelp\[[0-9]+\]\s*=\s*\{([0-9, ]+)\})");
  const std::regex opened(R"((?:HelpContext|TwoPhaseHelp)\(\s*([1-9][0-9]*)\s*\))");
  int found = 0;
  for (const auto& e : fs::recursive_directory_iterator(src)) {
    const std::string ext = e.path().extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    if (e.path().filename() == "HelpTopics.h") continue;  // request kinds, not topics
    const std::string text = ReadFile(e.path());
    std::vector<int> numbers;
    for (std::sregex_iterator it(text.begin(), text.end(), topic), end; it != end; ++it)
      if ((*it)[1].str().find("Count") == std::string::npos)  // a number of items, not a topic
        numbers.push_back(std::stoi((*it)[2]));
    for (std::sregex_iterator it(text.begin(), text.end(), opened), end; it != end; ++it)
      numbers.push_back(std::stoi((*it)[1]));
    for (std::sregex_iterator it(text.begin(), text.end(), pageHelp), end; it != end; ++it) {
      std::istringstream list((*it)[1]);
      for (std::string n; std::getline(list, n, ',');) numbers.push_back(std::stoi(n));
    }
    for (int n : numbers) {
      ++found;
      EXPECT_FALSE(kov::HelpTopicTarget(n).empty()) << "topic " << n << " in " << e.path().filename();
    }
  }
  EXPECT_GT(found, 40) << "the scan found the topics of the sources";
}

}  // namespace
