// End to end: every example of the HTML manual that is a whole problem
// (<pre class="run">) is solved by kovsolve as a user would run it, in a
// folder that holds the files the page shows before it (<pre class="file"
// title="NAME">), and must give what the page says under it (<pre
// class="gives">): each NAME=VALUE line as kovsolve prints it, a number to
// the digits written, and each "Warning: ..." or "Error N: ..." line on
// standard error. So the manual cannot drift from the program.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "TestTempFolder.h"
#include "e2e/E2eSupport.h"

namespace {

namespace fs = std::filesystem;

struct TBlock {
  std::string Kind, Title, Text;
};

std::string Unescape(std::string s) {
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
  for (const auto& [from, to] : entities)
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + 1))
      s.replace(at, std::string(from).size(), to);
  return s;
}

// The <pre> blocks of a page that carry a class, in page order.
std::vector<TBlock> PreBlocks(const std::string& html) {
  std::vector<TBlock> blocks;
  for (size_t at = html.find("<pre class=\""); at != std::string::npos;
       at = html.find("<pre class=\"", at + 1)) {
    const size_t kindStart = at + 12, kindEnd = html.find('"', kindStart);
    const size_t open = html.find('>', kindEnd), close = html.find("</pre>", open);
    if (kindEnd == std::string::npos || open == std::string::npos || close == std::string::npos) break;
    TBlock b;
    b.Kind = html.substr(kindStart, kindEnd - kindStart);
    const std::string tag = html.substr(at, open - at);
    const size_t title = tag.find("title=\"");
    if (title != std::string::npos)
      b.Title = tag.substr(title + 7, tag.find('"', title + 7) - title - 7);
    b.Text = Unescape(html.substr(open + 1, close - open - 1));
    blocks.push_back(b);
  }
  return blocks;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

// Half a unit of the last digit written in Number ("0.3679": 5E-5; "250": 0.5).
double HalfLastDigit(const std::string& number) {
  std::string mantissa = number;
  int exponent = 0;
  const size_t e = number.find_first_of("eE");
  if (e != std::string::npos) {
    mantissa = number.substr(0, e);
    exponent = std::stoi(number.substr(e + 1));
  }
  const size_t dot = mantissa.find('.');
  const int decimals = dot == std::string::npos ? 0 : static_cast<int>(mantissa.size() - dot - 1);
  return 0.5 * std::pow(10.0, exponent - decimals);
}

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

void CheckGives(const std::string& page, const std::string& run, const kovtest::TToolRun& r,
                const std::string& gives) {
  const std::string where = page + ", the example\n" + run + "\n";
  const auto values = kovtest::OutputValues(r.out);
  bool errorExpected = false;
  for (const std::string& line : Lines(gives)) {
    if (line.rfind("Warning: ", 0) == 0 || line.rfind("Error ", 0) == 0) {
      errorExpected = errorExpected || line[0] == 'E';
      EXPECT_NE(r.err.find(line + "\n"), std::string::npos)
          << where << "should write on standard error: " << line << "\nIt wrote:\n" << r.err;
      continue;
    }
    const size_t eq = line.find('=');
    ASSERT_NE(eq, std::string::npos) << where << "a line of its result has no '=': " << line;
    const std::string name = line.substr(0, eq), want = line.substr(eq + 1);
    // Names are compared without regard to case: the letter case kovsolve
    // prints is not what these examples are about.
    auto it = values.begin();
    while (it != values.end() && !SameName(it->first, name)) ++it;
    if (it == values.end()) {
      ADD_FAILURE() << where << "gives no " << name << ". It printed:\n" << r.out << r.err;
      continue;
    }
    if (!want.empty() && want[0] == '\'') {
      EXPECT_EQ(it->second, want) << where << name;
      continue;
    }
    const double expected = std::stod(want), got = std::stod(it->second);
    EXPECT_NEAR(got, expected, HalfLastDigit(want) + 1E-12 * std::fabs(expected))
        << where << name << " is " << it->second << ", the manual says " << want;
  }
  if (!errorExpected) {
    EXPECT_EQ(r.exitCode, 0) << where << "failed:\n" << r.out << r.err;
  }
}

TEST(ManualExamples, EveryRunExampleGivesWhatThePageSays) {
  const fs::path help = fs::path(KOV_EXAMPLES_DIR) / ".." / "data" / "help";
  int examples = 0;
  for (const auto& entry : fs::directory_iterator(help)) {
    if (entry.path().extension() != ".htm") continue;
    const std::string page = entry.path().filename().string();
    const std::vector<TBlock> blocks = PreBlocks(kovtest::ReadAll(entry.path().string()));
    kovtest::TTempFolder folder("manual");
    for (size_t i = 0; i < blocks.size(); ++i) {
      const TBlock& b = blocks[i];
      if (b.Kind == "file") {
        ASSERT_FALSE(b.Title.empty()) << page << ": a file example without its name";
        std::ofstream(folder / b.Title, std::ios::binary) << b.Text << "\n";
        continue;
      }
      if (b.Kind != "run") continue;
      ++examples;
      std::ofstream(folder / "example.txt", std::ios::binary) << b.Text << "\n";
      const kovtest::TToolRun r =
          kovtest::RunCommand("sh -c \"cd '" + folder.Dir() + "' && " + KOVSOLVE_PATH + " example.txt\"", folder);
      const bool hasGives = i + 1 < blocks.size() && blocks[i + 1].Kind == "gives";
      CheckGives(page, b.Text, r, hasGives ? blocks[i + 1].Text : std::string());
    }
  }
  // The pages hold examples at all (a renamed class would silently test nothing).
  EXPECT_GE(examples, 10);
}

}  // namespace
