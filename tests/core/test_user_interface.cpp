#include <gtest/gtest.h>

#include "core/Globals.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "core/UserInterface.h"

using namespace kov;

TEST(UserInterface, HeadlessAnswersWithTheDefaultButton) {
  THeadlessInterface ui;
  struct Case { int kind; int expected; };
  for (Case c : {Case{0, mrOK}, Case{1, mrOK}, Case{2, mrOK}, Case{3, mrYes}, Case{4, mrOK},
                 Case{5, mrYes}, Case{6, mrYes}, Case{7, mrYes}, Case{8, mrYes}})
    EXPECT_EQ(ui.ShowMessageBox("x", c.kind, 0, false), c.expected) << "kind " << c.kind;
}

TEST(UserInterface, MessageParamsAreCutTo120Characters) {
  SetMessageParam(1, std::string(200, 'a'));
  EXPECT_EQ(kov::Run.MessageParams[1].size(), 120u);
}

// A person at a window who says Yes to whatever is asked.
class TAnsweringUI : public THeadlessInterface {
 public:
  bool CanAskUser() const override { return true; }
  int ShowMessageBox(const std::string& text, int, int, bool) override {
    Shown.push_back(text);
    return mrYes;
  }
};

// A question whose Yes runs code or deletes or overwrites files is asked of
// a person only; with nobody to ask it is refused, never answered with the
// default Yes, and the refusal is logged after the question.
TEST(UserInterface, RiskyQuestionIsRefusedWhenNobodyAnswers) {
  struct Case {
    bool person, batch;
    int kind, expected;
    const char* why;
  };
  const Case cases[] = {
      {true, false, 6, mrYes, "a person at the window is asked"},
      {true, true, 6, mrYes, "a person at the window is asked whatever mode runs the macro"},
      {false, false, 6, mrNo, "the headless interface has nobody to ask"},
      {false, false, 5, mrNo, "information with Yes and No"},
      {false, false, 8, mrCancel, "Yes, No and Cancel: Cancel, since No may mean go on"},
      {false, false, 2, mrCancel, "OK and Cancel"},
  };
  for (const Case& c : cases) {
    TAnsweringUI person;
    THeadlessInterface nobody;
    THeadlessInterface& ui = c.person ? person : nobody;
    SetUserInterface(&ui);
    kov::Run.BatchMode = c.batch;
    EXPECT_EQ(AskRiskyQuestion("Load the library?", c.kind, false), c.expected) << c.why;
    const bool asked = c.expected == mrYes;
    EXPECT_EQ(ui.Shown.size(), asked ? 1u : 0u) << c.why;
    if (!asked) {
      ASSERT_EQ(ui.RunLog.size(), 2u) << c.why;
      EXPECT_NE(ui.RunLog[0].find("Load the library?"), std::string::npos) << c.why;
      EXPECT_NE(ui.RunLog[1].find("The answer is No"), std::string::npos) << c.why;
      EXPECT_NE(LastReportedMessage().find("The answer is No"), std::string::npos) << c.why;
    }
  }
  kov::Run.BatchMode = false;
  SetUserInterface(nullptr);
}
