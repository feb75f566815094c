// The compiler's side of the table functions: the operands a lookup call is
// rewritten into, the compile-time errors of its arguments, and the text of a
// string variable named where a table name is needed.
#include <gtest/gtest.h>

#include "compiler/TranslatorFixture.h"

#include <algorithm>
#include <string>

#include "compiler/FunctionCalls.h"
#include "compiler/TableTranslate.h"
#include "compiler/VarTable.h"
#include "core/CodeWords.h"
#include "core/MessageNumbers.h"
#include "core/Problems.h"
#include "core/RunState.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"

using namespace kov;

namespace {

class TableTranslateTest : public kovtest::TranslatorTest {
 protected:
  void SetUp() override {
    InstallFunctionCallTranslators();
    InstallTableTranslators();
    TranslatorTest::SetUp();
  }
  void TearDown() override {
    Tables.Reset();
    TranslatorTest::TearDown();
  }
  // A Lookup tab "Lookup 1" of 3 rows and 3 columns.
  void MakeLookupTab() {
    Tables.NewTableKind = tkLookup;
    Tables.TableRows[tkLookup] = 3;
    Tables.TableCols[tkLookup] = 3;
    TTableForm* f = CreateTableForm();
    f->TableName = "Lookup 1";
    f->MultipleTableRefresh();
  }
  // Whether a rewritten argument is the string index of Text.
  static bool HasStringIndex(const TEquationRec* e, const std::string& text) {
    const Extended index = AddStringConstant(text);
    return std::find(e->Constants.begin(), e->Constants.end(), index) != e->Constants.end();
  }
};

TEST_F(TableTranslateTest, LookupOperands) {
  MakeLookupTab();
  // LOOKUP('Lookup 1', 2, 'Column2'): the tab as -1, the column by name
  // found now and written "#2", and the column kind 1 (a text).
  TEquationRec* e = Compile("x = LOOKUP('Lookup 1', 2, 'Column2')");
  ASSERT_EQ(kov::Run.ErrorCode, 0) << kov::Run.ErrorText;
  EXPECT_EQ(std::count(e->Code.begin(), e->Code.end(), fwLookup), 1);
  EXPECT_TRUE(HasStringIndex(e, "#2"));
  ASSERT_FALSE(e->Constants.empty());
  EXPECT_EQ(e->Constants.back(), 1);  // the column kind: a text
  // A column computed at run time stays an expression (kind 0).
  e = Compile("x = LOOKUP('Lookup 1', 2, 1 + 1)");
  ASSERT_EQ(kov::Run.ErrorCode, 0) << kov::Run.ErrorText;
  ASSERT_FALSE(e->Constants.empty());
  EXPECT_EQ(e->Constants.back(), 0);  // the column kind: a number
  // Errors found while compiling.
  struct Case {
    const char* text;
    int message;
  };
  const Case cases[] = {
      {"x = LOOKUP('Lookup 1', 2, 'Column9')", msgColumnNameNotFound},
      {"x = LOOKUPROW('Lookup 1')", msgLookupRowArgumentCount},
      {"x = INTERPOLATE('Lookup 1', 'Column1', 2, Column1=3)", msgColumnNameRequired},
      {"x = INTERPOLATE2D('Lookup 1', 'Column1', 'Column1', 'Column2', Column1=1, Column2=2)",
       msgThreeColumnNames},
      {"x = INTERPOLATE2D('Lookup 1', 'Column1', 'Column2', 'Column3', Column1=1, Column1=2)",
       msgColumnUsedTwice},
      {"x = SUMLOOKUP('Lookup 1', 'Column1', 2)", msgTextInErrorText},
  };
  for (const Case& c : cases) {
    Compile(c.text);
    EXPECT_EQ(kov::Run.ErrorCode, c.message) << c.text;
  }
}

TEST_F(TableTranslateTest, StringVariableText) {
  // A string variable of the main program gives its text and marks the
  // equation being compiled volatile; any other name is returned as it is.
  Compile("T$ = 'abc'");
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  TEquationRec* e = Compile("y = 1");
  ASSERT_NE(e, nullptr);
  // The workspace of the first statement is gone: set the variable again.
  Compile("T$ = 'abc'");
  Workspace.CurrentEquation = e;
  e->Text = "y=1";
  int32_t index = 0;
  std::string text;
  StringVariableText("T$", index, text);
  EXPECT_EQ(text, "abc");
  EXPECT_EQ(GetStringConstant(index), "abc");
  EXPECT_EQ(e->Text[0], '~');
  StringVariableText("Plain", index, text);
  EXPECT_EQ(text, "Plain");
  EXPECT_EQ(index, 0);
}

}  // namespace
