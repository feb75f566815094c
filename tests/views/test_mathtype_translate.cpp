// The translation of an equation's LaTeX into the equation editor's binary
// format, byte for byte. Each expected byte string is written out by hand
// from the record layouts: character (2, options, typeface + 128, code low,
// code high [, Symbol-font position]), template (3, 0, selector, variation,
// 0), line (1, options), end (0), sizes 10 to 13, embellishment (6, 0, type, 0).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/BatchSolve.h"
#include "core/UserInterface.h"
#include "views/MathTypeTranslate.h"

namespace kov {
namespace {

using Bytes = std::vector<uint8_t>;

// The clipboard text of one equation around Body.
std::string Equation(const std::string& body) {
  return "\\begin{displaymath} \r\n" + body + " \r\n\\end{displaymath}\r\n\r\n";
}

// The bytes after the fixed beginning.
Bytes Body(const std::string& latex) {
  const TMtefTranslation t = TranslateToMtef(Equation(latex));
  EXPECT_FALSE(t.TooLong);
  EXPECT_GE(t.Bytes.size(), MtefFixedSize);
  return Bytes(t.Bytes.begin() + static_cast<long>(MtefFixedSize), t.Bytes.end());
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes r;
  for (const auto& p : parts) r.insert(r.end(), p.begin(), p.end());
  return r;
}

const Bytes Start = {0x0A, 0x01, 0x00};         // full size, line
const Bytes Ends = {0x00, 0x00, 0x00, 0x00};    // the four closing ends
Bytes Var(char c) { return {0x02, 0x00, 0x83, static_cast<uint8_t>(c), 0x00}; }
Bytes Num(char c) { return {0x02, 0x00, 0x88, static_cast<uint8_t>(c), 0x00}; }
const Bytes Equals = {0x02, 0x04, 0x86, 0x3D, 0x00, 0x3D};

TEST(MathTypeTranslate, FixedBeginning) {
  const Bytes b = MtefFixedBeginning();
  ASSERT_EQ(b.size(), 191u);
  const Bytes head = {0x05, 0x01, 0x00, 0x05, 0x02, 'D', 'S', 'M', 'T', '5', 0x00, 0x00, 19};
  EXPECT_EQ(Bytes(b.begin(), b.begin() + 13), head);
  EXPECT_EQ(std::string(b.begin() + 13, b.begin() + 33), "WinAllBasicCodePages");
  const Bytes symbolFont = {17, 3, 'S', 'y', 'm', 'b', 'o', 'l', 0};
  EXPECT_EQ(Bytes(b.begin() + 52, b.begin() + 61), symbolFont);
  const Bytes extraFont = {17, 4, 'M', 'T', ' ', 'E', 'x', 't', 'r', 'a', 0};
  EXPECT_EQ(Bytes(b.begin() + 75, b.begin() + 86), extraFont);
  EXPECT_EQ(b[86], 0x12);
  EXPECT_EQ(b[87], 0x00);
  EXPECT_EQ(b[190], 0x00);
  EXPECT_EQ(b[189], 0x00);
  EXPECT_EQ(b[188], 0x04);
}

TEST(MathTypeTranslate, EquationsByteForByte) {
  struct TCase {
    std::string Latex;
    Bytes Expected;
    const char* Why;
  };
  const Bytes superOpen11 = {0x03, 0x00, 0x1C, 0x00, 0x00, 0x0B, 0x01, 0x01, 0x01, 0x00};
  const Bytes superOpen12 = {0x03, 0x00, 0x1C, 0x00, 0x00, 0x0C, 0x01, 0x01, 0x01, 0x00};
  const std::vector<TCase> cases = {
      {"x=1", Cat({Start, Var('x'), Equals, Num('1'), Ends}), "letters, a symbol, a number"},
      {"y=x^{2}",
       Cat({Start, Var('y'), Equals, Var('x'), superOpen11, Num('2'), {0x00, 0x00, 0x0A}, Ends}),
       "a superscript"},
      {"x^{a^{b}}",
       Cat({Start, Var('x'), superOpen11, Var('a'), superOpen12, Var('b'), {0x00, 0x00, 0x0B},
            {0x00, 0x00, 0x0A}, Ends}),
       "a superscript of a superscript: sizes 11, 12, back to 11 and 10"},
      {"T_{1}",
       Cat({Start, Var('T'), {0x03, 0x00, 0x1B, 0x00, 0x00, 0x0B, 0x01, 0x00}, Num('1'),
            {0x00, 0x01, 0x01, 0x00, 0x0A}, Ends}),
       "a subscript"},
      {"\\frac {a}{ b }",
       Cat({Start, {0x03, 0x00, 0x0B, 0x00, 0x00, 0x01, 0x00}, Var('a'), {0x00, 0x01, 0x00},
            Var('b'), {0x00, 0x00}, Ends}),
       "a fraction"},
      {"\\sqrt{a}",
       Cat({Start, {0x03, 0x00, 0x0A, 0x00, 0x00, 0x01, 0x00}, Var('a'), {0x00, 0x01, 0x01, 0x00},
            Ends}),
       "a square root"},
      {"\\alpha\\cdot \\mbox{ab}",
       Cat({Start, {0x02, 0x04, 0x84, 0xB1, 0x03, 'a'}, {0x02, 0x04, 0x86, 0xC5, 0x22, 0xD7},
            {0x02, 0x02, 0x81, 'a', 0x00}, {0x02, 0x00, 0x81, 'b', 0x00}, Ends}),
       "a Greek letter, a centred dot, upright text"},
      {"\\Omega", Cat({Start, {0x02, 0x04, 0x84, 0xA9, 0x03, 'W'}, Ends}), "a capital Greek letter"},
      {"\\sinh{ \\left( x \\right) }",
       Cat({Start, {0x02, 0x02, 0x83, 's', 0x00}, Var('i'), Var('n'), Var('h'),
            {0x03, 0x00, 0x01, 0x03, 0x00, 0x01, 0x00}, Var('x'),
            {0x00, 0x02, 0x00, 0x96, 0x28, 0x00, 0x02, 0x00, 0x96, 0x29, 0x00, 0x00}, Ends}),
       "a hyperbolic function is one function name; round fences"},
      {"\\dot {v}",
       Cat({Start, {0x02, 0x01, 0x83, 'v', 0x00, 0x06, 0x00, 0x02, 0x00}, Ends}),
       "an embellished character"},
      {"a\\leq b",
       Cat({Start, Var('a'), {0x02, 0x04, 0x86, 0x64, 0x22, 0xA3}, Var('b'), Ends}),
       "less or equal"},
      {"y=\\int_{0}^{5} t^{2}\\mbox{\\ d}t",
       Cat({Start, Var('y'), Equals, {0x03, 0x00, 0x0F, 0x71, 0x00, 0x01, 0x00}, Var('t'),
            superOpen11, Num('2'), {0x00, 0x00, 0x0A},
            {0x02, 0x00, 0x81, 0x20, 0x00, 0x02, 0x00, 0x81, 0x20, 0x00},
            {0x02, 0x02, 0x81, 'd', 0x00}, Var('t'),
            {0x00, 0x0B, 0x01, 0x00}, Num('0'), {0x00, 0x01, 0x00}, Num('5'),
            {0x00, 0x0D, 0x02, 0x04, 0x86, 0x2B, 0x22, 0xF2, 0x0A, 0x00}, Ends}),
       "an integral with limits, closed at the integration variable"},
  };
  for (const auto& c : cases) EXPECT_EQ(Body(c.Latex), c.Expected) << c.Why;
}

TEST(MathTypeTranslate, FailuresOfTheTranslation) {
  // A "\right" without its "\left" ends the translation at once.
  const TMtefTranslation cut = TranslateToMtef(Equation("x\\right)"));
  EXPECT_TRUE(cut.Beeped);
  EXPECT_EQ(Bytes(cut.Bytes.begin() + MtefFixedSize, cut.Bytes.end()), Cat({Start, Var('x')}));
  // More than the buffer holds is refused, never written past its end.
  const TMtefTranslation big = TranslateToMtef(Equation(std::string(1200, 'x')));
  EXPECT_TRUE(big.TooLong);
  EXPECT_EQ(big.Bytes.size(), MtefBufferSize);
}

TEST(MathTypeTranslate, InspectionDecodesGroupsOfFour) {
  // "abcd" is 0, 1, 2, 3: (0 + 64) mod 256, (0 + 32), (0 + 12); "efgh" is
  // 4, 5, 6, 7: 68, 97, 28; "Z9+-" is 51, 61, 62, 63: 115, 239, 255. A group
  // is read only while more than four characters (with the "aaa" appended)
  // follow it.
  const struct {
    const char* Text;
    const char* Bytes;
  } cases[] = {
      {"abcd", ""},
      {"abcdefgh", "64 32 12 "},
      {"abcdefghi", "64 32 12 "},
      {"abcdefghij", "64 32 12 68 97 28 "},
      {"% abcd\r\n% efgh", "64 32 12 "},  // markers and line ends go
      {"x", ""},
      // The editor's first line goes when "MathType" begins at its third character.
      {"xxMathType!MTEF!5!1!+-\r\n% Z9+-\r\n% efgh\r\n% ijkl\r\n", "115 239 255 68 97 28 "},
  };
  for (const auto& c : cases) EXPECT_EQ(MtefInspectionText(c.Text), c.Bytes) << c.Text;
}

// No equation editor runs on this platform: the hand-over says so.
TEST(MathTypeTranslate, HandOverFindsNoEditor) {
  StartBatchEngine(FindDataFolder(""));
  HeadlessUI().RunLog.clear();
  HeadlessUI().Shown.clear();
  SendToMathType(Equation("x=1"));
  std::string all;
  for (const auto& l : HeadlessUI().RunLog) all += l;
  for (const auto& l : HeadlessUI().Shown) all += l;
  EXPECT_NE(all.find("MathType was either not located"), std::string::npos) << all;
}

}  // namespace
}  // namespace kov
