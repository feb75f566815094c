// Searching a text: down and up from a selection, case, whole words (with
// "_" as a word character), the bounds, and replacing every occurrence.
#include <gtest/gtest.h>

#include <string>

#include "core/TextSearch.h"

using namespace kov;

namespace {
// Expected is the zero-based position where the hit starts, or -1 for none. Why is printed when a
// case fails.
struct TSearchCase {
  const char* Text;
  int SelStart;
  int SelLength;
  const char* Target;
  uint32_t Options;
  int Expected;
  const char* Why;
};
}  // namespace

TEST(TextSearch, FindInBufferCases) {
  const uint32_t down = frDown;
  // There is no bit for searching up; it is the absence of frDown. Likewise, leaving out
  // frMatchCase ignores letter case.
  const uint32_t up = 0;
  // Down, the scan begins at SelStart + SelLength: "ab ab" with 0 and 2 starts at 2 and finds 3.
  // Up, the hit must start before SelStart: in "aXa", 3 finds the last a at 2, but 2 finds only
  // the one at 0.
  const TSearchCase cases[] = {
      {"xab_ab", 0, 0, "ab", down | frWholeWord, -1, "_ joins words: both hits lie inside words"},
      {"xab_ab", 0, 0, "ab", down, 1, "without whole word the first hit counts"},
      {"aXa", 3, 0, "a", up, 2, "searching up from the end finds the last a"},
      {"aXa", 2, 0, "a", up, 0, "searching up from before the last a finds the first"},
      {"ab cd", 0, 0, "ab", down | frWholeWord, 0, "a scan starting at a word start tests that word"},
      {"cd ab", 0, 0, "ab", down | frWholeWord, 3, "the next word"},
      {"cab ab", 1, 0, "ab", down | frWholeWord, 4, "a scan inside a word skips its rest"},
      {"ab ab", 0, 2, "ab", down, 3, "down starts after the selection"},
      {"Hello hello", 0, 0, "hello", down | frMatchCase, 6, "match case skips Hello"},
      {"Hello hello", 0, 0, "hello", down, 0, "without it Hello matches"},
      {"\xC9t\xE9", 0, 0, "\xE9T\xC9", down, 0, "letters beyond ASCII compare without case"},
      {"ab abc ab", 9, 0, "ab", up | frWholeWord, 7, "up, whole word: the last word"},
      {"ab abc ab", 7, 0, "ab", up | frWholeWord, 0, "up, whole word: abc is passed over"},
      {"a_b a", 0, 0, "a", down | frWholeWord, 4, "a_b is one word"},
      {"abc", 0, 0, "abcd", down, -1, "a target longer than the text"},
      {"", 0, 0, "a", down, -1, "an empty buffer"},
      {"abc", 0, 0, "", down, -1, "an empty target"},
      {"abc", 5, 0, "a", down, -1, "a selection beyond the text"},
      {"abc", 0, 0, "a", up, -1, "nothing lies before the start"},
      {"abab", 4, 0, "ab", down, -1, "nothing lies after the end"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FindInBuffer(c.Text, c.SelStart, c.SelLength, c.Target, c.Options), c.Expected)
        << "'" << c.Target << "' in '" << c.Text << "': " << c.Why;
}

TEST(TextSearch, TheDialogOptionsBecomeSearchBits) {
  // Every combination includes frDown, so a search set up from these options runs downwards.
  EXPECT_EQ(SearchOptionsToFindBits(0), frDown);
  EXPECT_EQ(SearchOptionsToFindBits(SearchWholeWord), frDown | frWholeWord);
  EXPECT_EQ(SearchOptionsToFindBits(SearchWholeWord | SearchMatchCase),
            frDown | frWholeWord | frMatchCase);
}

TEST(TextSearch, ReplaceAllCases) {
  // From is a zero-based position, and text before it stays as it is: "p=p+p" from 2 keeps its
  // first p. The search goes on behind each inserted text; otherwise replacing "a" with "aa" would
  // never end.
  struct {
    const char* Text;
    int From;
    const char* Target;
    const char* Replacement;
    int Options;
    const char* Result;
    int Count;
    const char* Why;
  } cases[] = {
      {"x+xx+x", 0, "x", "y", SearchWholeWord, "y+xx+y", 2, "whole words only"},
      {"aaa", 0, "a", "aa", 0, "aaaaaa", 3, "a replacement holding the target is not searched again"},
      {"T1 t1 T1", 0, "T1", "T2", SearchMatchCase, "T2 t1 T2", 2, "case kept apart"},
      {"T1 t1 T1", 0, "T1", "T2", 0, "T2 T2 T2", 3, "case ignored"},
      {"p=p+p", 2, "p", "q", 0, "p=q+q", 2, "from a position on"},
      {"abc", 0, "z", "y", 0, "abc", 0, "nothing found"},
  };
  for (const auto& c : cases) {
    // The text is changed in place, so each case works on its own copy. The return value is the
    // number of replacements, 0 when the text is left alone.
    std::string text = c.Text;
    EXPECT_EQ(ReplaceAllInText(text, c.From, c.Target, c.Replacement, c.Options), c.Count) << c.Why;
    EXPECT_EQ(text, c.Result) << c.Why;
  }
}
