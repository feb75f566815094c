#include <gtest/gtest.h>

#include "core/Globals.h"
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
