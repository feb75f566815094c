// Display of variable names: Greek letters (with and without a capital form),
// the suffix markers and their stand-alone rule, the DELTA prefix, the cut to
// the length allowed, the preference switch, and the width estimate.
#include <gtest/gtest.h>

#include <string>

#include "core/NameDisplay.h"
#include "core/Settings.h"

using namespace kov;

namespace {

// Checks how a variable name is turned into its display form and how wide that form is drawn.
// MakeDisplayName rewrites the string in place, cuts it to a length and reports through a flag
// whether it starts with a Greek letter; NameDisplayCharCount and NameDisplayWidth measure such a
// form. The outcome depends on the global Subscripts preference, so the fixture sets it to 1
// before and after each test, and a test that turns it off leaves nothing behind.
class NameDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override { Settings.Preferences.Subscripts = 1; }
  void TearDown() override { Settings.Preferences.Subscripts = 1; }
};

struct TDisplayCase {
  const char* Name;
  const char* Shown;
  bool Symbol;
  const char* Why;
};

}  // namespace

// DELTAT shows the steps: the letters DELTA become D, the marker _@ follows because no _ comes
// directly after them, and the remaining T is kept, giving D_@T. Delta_1 has its _ there, so no
// marker is added.
TEST_F(NameDisplayTest, NamesBecomeTheirDisplayForm) {
  const TDisplayCase cases[] = {
      {"alpha", "a", true, "a Greek letter without a capital form"},
      {"ALPHA", "a", true, "no capital form even when typed in capitals"},
      {"DELTA", "D_@", true, "DELTA alone: the capital and the empty delta suffix"},
      {"DELTAT", "D_@T", true, "DELTA glued to a name: the rest follows the marker"},
      {"Delta_1", "d_1", true, "Delta with a subscript: lower case, subscript kept"},
      {"Deltax_1", "d_@x_1", true, "the first _ is not right after DELTA"},
      {"Omega", "w", true, "OMEGA's first letter belongs to no entry; typed mixed case"},
      {"OMEGA", "W", true, "capital omega"},
      {"eta", "h", true, "ETA sits at H, not at E"},
      {"PHI", "F", true, "PHI sits at F"},
      {"psi", "y", true, "PSI sits at Y"},
      {"THETA", "Q", true, "THETA sits at Q"},
      {"JTHETA", "J", true, "the variant theta sits at J"},
      {"beta_DOT", "b\\.", true, "a Greek letter with a dot"},
      {"x_dot", "x\\.", false, "dot accent, any case"},
      {"m_DOT_in", "m\\._in", false, "a marker followed by _ stands alone"},
      {"x_DDOT", "x\\:", false, "double dot"},
      {"x_BAR", "x\\_", false, "bar"},
      {"x_HAT", "x\\^", false, "hat"},
      {"T|STAR", "T*", false, "star superscript"},
      {"T|PLUS", "T|+", false, "plus superscript"},
      {"T|MINUS", "T|-", false, "minus superscript"},
      {"x_DOTTED", "x_DOTTED", false, "a marker inside a longer word stays"},
      {"Q_INFINITY", "Q_\xA5", false, "infinity as a subscript"},
      {"q_in_INFINITY", "q_in_\xA5", false, "infinity anywhere in the suffix"},
      {"pi", "pi", false, "no Greek entry at P"},
      {"alphabet", "alphabet", false, "the base must equal the letter's name"},
      {"x", "x", false, "a plain name"},
  };
  for (const auto& c : cases) {
    std::string name = c.Name;
    // Starting from the opposite of the expected flag makes a call that never writes it fail.
    bool symbol = !c.Symbol;
    // 30 is longer than each form in the table, so the cut plays no part here.
    MakeDisplayName(name, 30, symbol);
    EXPECT_EQ(name, c.Shown) << c.Name << ": " << c.Why;
    EXPECT_EQ(symbol, c.Symbol) << c.Name << ": " << c.Why;
  }
}

TEST_F(NameDisplayTest, TheDisplayFormIsCutToTheLengthAllowed) {
  std::string name = "alpha_1234567";
  bool symbol = false;
  // The limit applies to the display form, not the typed name: alpha_1234567 becomes a_1234567,
  // whose first five characters are a_123. Cutting the name first would leave just a.
  MakeDisplayName(name, 5, symbol);
  EXPECT_EQ(name, "a_123");
  EXPECT_TRUE(symbol);
}

TEST_F(NameDisplayTest, WithThePreferenceOffNothingChanges) {
  Settings.Preferences.Subscripts = 0;
  for (const char* n : {"alpha", "x_dot", "DELTAT", "Q_INFINITY"}) {
    std::string name = n;
    // Starts true so that the call has to clear it.
    bool symbol = true;
    MakeDisplayName(name, 30, symbol);
    EXPECT_EQ(name, n);
    EXPECT_FALSE(symbol);
  }
}

TEST_F(NameDisplayTest, TheWidthCountsWhatIsDrawn) {
  struct {
    const char* Name;
    int Count;
    const char* Why;
  } cases[] = {
      {"x", 1, "one character"},
      {"m_in", 3, "the subscript marker is not drawn"},
      {"D_@T", 1, "_@ and the character it marks are drawn as the letter's suffix"},
      {"x__a", 1, "a doubled _ hides itself and the next character"},
      {"x\\.", 3, "an accent written without _ counts"},
      {"a'_'b", 5, "inside quotes _ is an ordinary character"},
      {"", 0, "nothing"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NameDisplayCharCount(c.Name), c.Count) << c.Name << ": " << c.Why;
    // m_in draws three characters, so its width is 3 * 7 = 21.
    EXPECT_EQ(NameDisplayWidth(c.Name, 7), 7 * c.Count) << c.Name;
  }
  // With the preference off every character counts, still in pixels.
  Settings.Preferences.Subscripts = 0;
  // The _ now counts as well: 4 * 7 = 28 instead of 21.
  EXPECT_EQ(NameDisplayWidth("m_in", 7), 28);
}
