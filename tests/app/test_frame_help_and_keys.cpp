// The frame's help requests and the keys it looks at first.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/FatalError.h"
#include "app/FrameKeys.h"
#include "app/HelpTopics.h"

using namespace kov;

// Checks the frame's key filter, its help lookup and the fatal-error texts as plain functions.
// FrameKeyAction takes a key and a snapshot of the situation and returns the action, or None to
// leave the key alone. For help, HelpFolder chooses a folder by locale, HelpPageName turns a
// request into a page with an anchor, and HelpFileFor joins folder and page and falls back when
// the page is absent. File existence is passed in as a function, so a test decides what is
// installed.
TEST(FrameKeys, EscapeStopsOnlyARunningCalculation) {
  struct Case {
    TFrameKey key;
    bool dialog, calculator, calculating, animation;
    char separator;
    TFrameKeyAction action;
    const char* why;
  } cases[] = {
      {TFrameKey::Escape, false, false, true, false, '.', TFrameKeyAction::StopCalculation,
       "a calculation runs"},
      {TFrameKey::Escape, false, false, false, true, '.', TFrameKeyAction::StopCalculation,
       "an animation runs"},
      {TFrameKey::Escape, false, false, false, false, '.', TFrameKeyAction::None,
       "nothing runs: Esc is the window's own"},
      {TFrameKey::Escape, true, false, true, false, '.', TFrameKeyAction::None,
       "a modal dialog keeps its Esc"},
      {TFrameKey::Escape, false, true, true, false, '.', TFrameKeyAction::None,
       "the calculator keeps its Esc"},
      {TFrameKey::KeypadDecimal, false, false, false, false, ',', TFrameKeyAction::TypeDecimalComma,
       "a comma locale: the keypad types the comma"},
      {TFrameKey::KeypadDecimal, false, false, false, false, '.', TFrameKeyAction::None,
       "a point locale: unchanged"},
      {TFrameKey::KeypadDecimal, true, false, false, false, ',', TFrameKeyAction::None,
       "not inside the program's modal dialogs"},
      {TFrameKey::KeypadDecimal, false, true, false, false, ',', TFrameKeyAction::None,
       "not in the calculator"},
      {TFrameKey::Other, false, false, true, false, ',', TFrameKeyAction::None, "any other key"},
  };
  for (const Case& c : cases) {
    TFrameKeySituation s;
    s.DialogActive = c.dialog;
    s.CalculatorActive = c.calculator;
    s.Calculating = c.calculating;
    s.AnimationRunning = c.animation;
    s.DecimalSeparator = c.separator;
    // An open dialog or the calculator outranks everything else: Esc with a calculation running
    // still gives None there.
    EXPECT_EQ(FrameKeyAction(c.key, s), c.action) << c.why;
  }
}

TEST(HelpTopics, FolderByLocale) {
  // The folder is looked up without the closing slash, though the result carries one.
  const auto withFrench = [](const std::string& f) { return f == "/p/help_fra"; };
  const auto without = [](const std::string&) { return false; };
  EXPECT_EQ(HelpFolder("/p/", "fr_FR", withFrench), "/p/help_fra/");
  // Two letters decide, in either case, so "FR" and "fr_CA" both count as French; "en_US" stays
  // with the default folder even though the French one exists.
  EXPECT_EQ(HelpFolder("/p/", "FR", withFrench), "/p/help_fra/");
  EXPECT_EQ(HelpFolder("/p/", "fr_CA", without), "/p/help/") << "a French locale without its folder";
  EXPECT_EQ(HelpFolder("/p/", "en_US", withFrench), "/p/help/");
  EXPECT_EQ(HelpFolder("/p/", "f", withFrench), "/p/help/") << "too short to be French";
}

TEST(HelpTopics, PageOfEachRequest) {
  struct Case {
    int command, context;
    const char* page;
  } cases[] = {
      {hcContext, 41, "menus.htm#topic41"},  {hcContextPopup, 83, "menus.htm#topic83"},
      {hcContext, 85, "functions.htm#topic85"},  // ABS
      {hcContext, 432, "directives.htm#conditional"},  // the $IF messages
      {hcContext, 99999, "index.htm"},  // a topic the manual does not know
      {hcContext, 0, "index.htm"},     {hcIndex, 0, "index.htm"},
      {hcHelpOnHelp, 7, "usinghelp.htm"}, {2, 41, ""},  // a request the help does not answer
  };
  // An unknown topic still opens the index, but an unknown command gives an empty name, which
  // means no help at all.
  for (const Case& c : cases) EXPECT_EQ(HelpPageName(c.command, c.context), c.page) << c.command;

  const std::set<std::string> files = {"/h/menus.htm", "/h/index.htm"};
  // The set holds bare file names, so existence has to be tested before "#topic41" is attached;
  // with the anchor included no page would be found.
  const auto exists = [&files](const std::string& f) { return files.count(f) > 0; };
  EXPECT_EQ(HelpFileFor("/h/", hcContext, 41, exists), "/h/menus.htm#topic41");
  // functions.htm is not in the set, so the index is taken and the anchor is dropped with the
  // page.
  EXPECT_EQ(HelpFileFor("/h/", hcContext, 85, exists), "/h/index.htm") << "a missing page: the index";
  EXPECT_EQ(HelpFileFor("/h/", 2, 41, exists), "");
  const auto none = [](const std::string&) { return false; };
  // The index is the last resort and must exist too; otherwise the result is empty.
  EXPECT_EQ(HelpFileFor("/h/", hcIndex, 0, none), "") << "no help installed";
}

TEST(FatalError, CaptionAndText) {
  EXPECT_EQ(FatalErrorCaption(1), "Unexpected fatal error #1");
  EXPECT_EQ(FatalErrorText("y = x/0", true),
            "Error while processing the following equation:\ry = x/0\r\r"
            "Your file has been saved in KOVERROR.KOV");
  // Without an equation the heading and the equation are left out, but one leading "\r" remains.
  EXPECT_EQ(FatalErrorText("", true), "\rYour file has been saved in KOVERROR.KOV");
  // A save that failed is not reported as done.
  EXPECT_EQ(FatalErrorText("", false), "\rYour file could not be saved in KOVERROR.KOV");
}
