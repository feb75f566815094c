// Formatted-text objects: the references of a template replaced by what
// they show, and the sub- and superscripts and Symbol letters they carry.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/RichText.h"
#include "diagram/DiagramRichText.h"

using namespace kov;

namespace {

// Variables by upper-case name: value text and units.
TVariableLookup Lookup() {
  // The map is static so that the lambda returned below can use it without a capture after this
  // function has ended. Keys must be upper case, since the lambda raises the name before it looks.
  static const std::map<std::string, std::pair<std::string, std::string>> vars = {
      {"P", {"101.3", "kPa"}}, {"T_1", {"300", "K"}},    {"X", {"5", ""}},
      {"DELTAP", {"2", ""}},   {"A", {"1.5", "m^2"}},    {"Q_DOT", {"7", "W"}},
      {"S$", {"Water", ""}},   {"T_1_2", {"4", ""}}};
  return [](const std::string& name) {
    TReferencedVariable v;
    std::string key;
    for (char c : name) key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto it = vars.find(key);
    if (it == vars.end()) return v;
    v.Found = true;
    // The name keeps the spelling of the reference, not of the key, which is why "#6p)" shows a
    // small p.
    v.Name = name;
    v.ValueText = it->second.first;
    v.Units = it->second.second;
    return v;
  };
}

std::string Rtf(const std::string& plain) { return WriteRichText(PlainToRichText(plain)); }

// Each character of the shown text with its script (-1 sub, 1 super) and
// whether it is in the Symbol font, as "c", "_c", "^c" or "{c}".
std::string Styled(const TRichText& t) {
  std::string out;
  for (const TRichRun& r : t.Runs)
    for (char c : r.Text) {
      // The font index is checked against the table before it is used; a run whose index lies
      // outside it counts as not being in Symbol.
      const bool symbol = r.Attr.Font >= 0 && r.Attr.Font < static_cast<int>(t.Fonts.size()) &&
                          t.Fonts[static_cast<size_t>(r.Attr.Font)] == "Symbol";
      std::string one(1, c);
      if (symbol) one = "{" + one + "}";
      if (r.Attr.Script < 0) one = "_" + one;
      if (r.Attr.Script > 0) one = "^" + one;
      out += one;
    }
  return out;
}

std::string Shown(const std::string& plain) { return Styled(ShownFormattedText(Rtf(plain), Lookup(), ',')); }

}  // namespace

TEST(DiagramRichText, ReferencesShowValuesNamesAndUnits) {
  // The digit after # picks the parts: 1 value, 2 value and units, 3 name, value and units, 4
  // units, 5 name, 6 name and value. In the expected strings _ and ^ are marks added by Styled:
  // "T_1=300 [K] " is the text "T1=300 [K] " with a lowered 1.
  struct Case {
    const char* why;
    const char* text;
    const char* shown;
  } cases[] = {
      {"value and units, the blank after the name kept", "Pressure: #2p and", "Pressure: 101.3 [kPa] and"},
      {"name, value and units; the subscript of the name lowered", "#3T_1 ", "T_1=300 [K] "},
      {"a full stop after a name that is no variable with it", "It is #1x.", "It is 5."},
      {"a name that is no variable: the digit and the name", "#1nothing here", "1nothing here"},
      {"DELTA at the start becomes the capital delta", "#3DeltaP ", "{D}P=2 "},
      {"units alone, their exponent raised", "#4A ", "[m^2] "},
      {"name alone; its _DOT dropped", "#5Q_DOT ", "Q "},
      {"name and value, no units", "#6p)", "p=101.3)"},
      {"a second underscore of a subscript becomes the list separator", "#5T_1_2 ", "T_1_,_2 "},
      {"a # before no kind digit goes with that character", "a#9b", "ab"},
      {"a # at the very end goes", "end#", "end"},
      {"a # before a paragraph end leaves the paragraph alone", "line#\r\nnext", "line\r\nnext"},
      {"a string variable's text", "#1S$ ok", "Water ok"},
      {"blanks before the name are dropped", "#1   x)", "5)"},
  };
  for (const Case& c : cases) EXPECT_EQ(Shown(c.text), c.shown) << c.why;
}

TEST(DiagramRichText, FontChangesBetweenTheMarkAndTheDigitAreSkipped) {
  // A font change typed between "#" and the kind digit (the RTF "\f1 ").
  std::string rtf = Rtf("Now #2p now");
  const size_t k = rtf.find("#2p");
  ASSERT_NE(k, std::string::npos);
  // The blank after \f1 ends the control word and is no text, so the whole change has to be
  // stepped over to find the digit 2.
  rtf.replace(k, 3, "#\\f1 2p");
  EXPECT_EQ(Styled(ShownFormattedText(rtf, Lookup(), ',')), "Now 101.3 [kPa] now");
}

TEST(DiagramRichText, ATemplateWithoutReferencesShowsAsItIs) {
  const std::string rtf = Rtf("Plain text {with braces} and \\ a backslash");
  // Starts as true so that the check below proves the call wrote false.
  bool hasReferences = true;
  TRichText read;
  ASSERT_TRUE(ParseRichText(rtf, read));
  EXPECT_EQ(ShownFormattedText(rtf, Lookup(), ',', &hasReferences), read);
  EXPECT_FALSE(hasReferences);
  // Values that hold RTF's own characters do not break the text.
  TVariableLookup braces = [](const std::string&) {
    TReferencedVariable v;
    v.Found = true;
    v.Name = "b";
    v.ValueText = "{1}\\";
    return v;
  };
  // The value has to go in as text and not as RTF source, where its braces would open and close a
  // group and its backslash would start a control word.
  EXPECT_EQ(ShownFormattedText(Rtf("x #1b y"), braces, ',').PlainText(), "x {1}\\ y");
}

TEST(DiagramRichText, MarkScriptsFindsTheRuns) {
  // A \x01 stands where each run begins, both in the marked text and in the run, and replaces the
  // delimiter. The literals are split after \x01 because the hex escape would otherwise take in a
  // following 1, 2, b or c as a further digit.
  struct Case {
    const char* why;
    const char* text;
    std::string marked;
    std::vector<TScriptRun> runs;
  } cases[] = {
      {"a subscript ends at the text's end", "T_1", "T\x01" "1", {{srSubscript, "\x01" "1"}}},
      {"a superscript inside brackets ends at the bracket", "[m^2]", "[m\x01" "2]", {{srSuperscript, "\x01" "2"}}},
      {"| raises too", "x|3", "x\x01" "3", {{srSuperscript, "\x01" "3"}}},
      {"_BAR, _HAT and _DOT are dropped", "V_BAR_hat", "V", {}},
      {"trailing blanks go", "ab  ", "ab", {}},
      {"the delimiter that ends a run may open the next", "a_b^c", "a\x01" "b\x01" "c",
       {{srSubscript, "\x01" "b"}, {srSuperscript, "\x01" "c"}}},
  };
  for (const Case& c : cases) {
    std::vector<TScriptRun> runs;
    EXPECT_EQ(MarkScripts(c.text, runs, ','), c.marked) << c.why;
    EXPECT_EQ(runs, c.runs) << c.why;
  }
}

TEST(DiagramRichText, MoreThanTwentyRunsStayOnTheLineWithoutMarks) {
  std::string text;
  // Each reference yields one subscript run, so the 21st is the first beyond the limit of 20: its
  // 1 stays on the line, giving T1.
  for (int i = 0; i < 21; ++i) text += "#5T_1 ";
  const TRichText shown = ShownFormattedText(Rtf(text), Lookup(), ',');
  const std::string styled = Styled(shown);
  std::string expected;
  for (int i = 0; i < 20; ++i) expected += "T_1 ";
  expected += "T1 ";
  EXPECT_EQ(styled, expected);
  EXPECT_EQ(shown.PlainText().find('\x01'), std::string::npos);
}

TEST(DiagramRichText, InsertVariableWritesTheReference) {
  EXPECT_EQ(VariableReference(3, "T_1"), "#3T_1 ");
  // The reference Insert Variable writes reads back as what it names.
  EXPECT_EQ(Shown("x" + VariableReference(2, "p") + "y"), "x101.3 [kPa] y");
  // A new object's text is rich text that explains the item.
  TRichText start;
  ASSERT_TRUE(ParseRichText(NewFormattedTextTemplate(), start));
  // rfind with position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(start.PlainText().rfind("Enter text here or paste it from another application.", 0), 0u);
}
