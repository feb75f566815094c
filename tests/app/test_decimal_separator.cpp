// Documents read under the other decimal separator: numbers, argument and
// statement separators are rewritten, on list directive lines too; comments,
// strings and other directive lines are not.
#include <gtest/gtest.h>

#include <string>

#include "app/DecimalSeparator.h"
#include "core/EquationEditor.h"
#include "core/Settings.h"

using namespace kov;

namespace {

// Runs tables of short texts through the separator conversion and compares whole results, so a
// change inside a protected stretch shows up as readily as a separator that was passed over. A row
// pairs the text of a file written for the other separator with the text the reader should get.
// The functions under test change their string in place, so the loops hand them a copy of the row.
// Two tests also use state shared by the whole process: the separator in Settings, which is put
// back at the end, and the equation editor, which is left empty.
struct Case {
  const char* why;
  char program;  // the reader's separator; the file has the other one
  // A std::string and not a character pointer, because one row has a zero byte inside it and is
  // built with an explicit length of 11.
  std::string file;
  std::string want;
};

TEST(DecimalSeparator, TextIsRewrittenForTheReader) {
  // Every mark that one rule writes is read by another: under ',' the decimal point becomes a
  // comma, the argument comma a semicolon and the statement semicolon a colon. Replacing one mark
  // after another over the whole text would therefore convert some of them twice.
  const Case cases[] = {
      // Program ",", file written with ".".
      {"numbers, arguments and statements", ',', "x=1.5; y=f(2.5,3)", "x=1,5: y=f(2,5;3)"},
      {"a comment keeps its points", ',', "{ a.b, c; 1.5 }x=1.5", "{ a.b, c; 1.5 }x=1,5"},
      {"a nested comment", ',', "{ {1.5} 2.5 }x=0.5", "{ {1.5} 2.5 }x=0,5"},
      {"a single-quoted string keeps its points", ',', "s$='a.b, 1.5'; x=.5", "s$='a.b, 1.5': x=,5"},
      {"a double-quoted string keeps its points", ',', "s$=\"v1.2, x\"; y=3.5", "s$=\"v1.2, x\": y=3,5"},
      {"an include line keeps its file name", ',', "$INCLUDE lib/a.5.txt\r\nx=2.5",
       "$INCLUDE lib/a.5.txt\r\nx=2,5"},
      {"a directive after a bracket", ',', "y[1]=2.5\r\n$Arrays On\r\nz=1.5", "y[1]=2,5\r\n$Arrays On\r\nz=1,5"},
      {"the integral-table line is converted", ',', "$IntegralTable t:0.1, y\r\ny=1.5",
       "$IntegralTable t:0,1; y\r\ny=1,5"},
      {"a point in a name stays", ',', "a.b=2", "a.b=2"},
      {"an exponent follows", ',', "x=1.5E3", "x=1,5E3"},
      {"a point at the end", ',', "x=1.", "x=1,"},
      {"the first two characters need no number before them", ',', ".5=x", ",5=x"},
      {"list directives are converted", ',',
       "$COMMON A[1..1,1..2], g\r\n$EXPORT 'x.5.csv' a, b:F2\r\n$IMPORT 'y.csv' c, d\r\nx=1.5",
       "$COMMON A[1..1;1..2]; g\r\n$EXPORT 'x.5.csv' a; b:F2\r\n$IMPORT 'y.csv' c; d\r\nx=1,5"},
      {"a point after a letter stays", ',', "x=a.5", "x=a.5"},
      {"a point after an operator", ',', "x=2*.5+(.25)", "x=2*,5+(,25)"},
      {"line feeds end directive lines too", ',', "$TabWidth 0.5\nx=1.5", "$TabWidth 0.5\nx=1,5"},
      // Program ".", file written with ",".
      {"numbers, arguments and statements", '.', "x=1,5: y=f(2,5;3)", "x=1.5; y=f(2.5,3)"},
      {"a numeric label keeps its colon", '.', "10: x=1,5", "10: x=1.5"},
      {"an indented label keeps its colon", '.', "x=1\r\n  20 : y=2,5", "x=1\r\n  20 : y=2.5"},
      {"an assignment keeps its colon", '.', "x:=1,5", "x:=1.5"},
      {"a colon in parentheses stays", '.', "y=f(a:b)", "y=f(a:b)"},
      {"a comment keeps its commas", '.', "{ 1,5; a:b }x=1,5", "{ 1,5; a:b }x=1.5"},
      {"a brace in a string is not a comment", '.', "s$=\"a{b\": x=1,5", "s$=\"a{b\"; x=1.5"},
      {"a comma after a letter stays", '.', "x=a,5", "x=a,5"},
      {"a comma after an equals sign", '.', "x=,5", "x=.5"},
      {"a directive line is left alone", '.', "$TabStops 0,5 in\r\nx=0,5", "$TabStops 0,5 in\r\nx=0.5"},
      {"list directives are converted", '.',
       "$COMMON A[1..1;1..2]; g\r\n$EXPORT 'x,5.csv' a; b:F2\r\n$import 'y.csv' c:A; d\r\nx=0,5",
       "$COMMON A[1..1,1..2], g\r\n$EXPORT 'x,5.csv' a, b:F2\r\n$import 'y.csv' c:A, d\r\nx=0.5"},
      {"the integral-table line is converted and keeps its colon", '.',
       "$IntegralTable t:0,25; A; B\r\ny=1,5", "$IntegralTable t:0.25, A, B\r\ny=1.5"},
      {"a colon that ends a list directive's statement", '.', "$COMMON a: x=1,5", "$COMMON a; x=1.5"},
      {"an include line keeps its commas", '.', "$INCLUDE a,5;b.txt\r\nx=2,5",
       "$INCLUDE a,5;b.txt\r\nx=2.5"},
      {"a single-quoted string is left alone", '.', "s$='1,5: a;b'", "s$='1,5: a;b'"},
      {"a zero byte ends the text", '.', std::string("x=1,5\0y=2,5", 11), std::string("x=1.5\0y=2,5", 11)},
  };
  for (const Case& c : cases) {
    // The program's separator belongs in the trace, since both halves of the table use some of the
    // same descriptions.
    SCOPED_TRACE(std::string(c.why) + " (program " + c.program + ")");
    std::string text = c.file;
    ConvertTextSeparators(text, c.program);
    EXPECT_EQ(text, c.want);
  }
}

TEST(DecimalSeparator, TheSettingGivesTheDirection) {
  // The setting is global, so the value found here has to be back in place before another test
  // runs.
  const char saved = Settings.DecimalSeparator;
  Settings.DecimalSeparator = ',';
  std::string text = "x=1.5; y=f(2.5,3)";
  ConvertTextSeparators(text);
  EXPECT_EQ(text, "x=1,5: y=f(2,5;3)");
  Settings.DecimalSeparator = '.';
  // Takes the output of the first call as its input, so the test also shows that the two
  // directions undo each other.
  ConvertTextSeparators(text);
  EXPECT_EQ(text, "x=1.5; y=f(2.5,3)");
  Settings.DecimalSeparator = saved;
}

TEST(DecimalSeparator, VariableNames) {
  const Case cases[] = {
      {"a comma of a name under ','", ',', "T[1,2]", "T[1;2]"},
      {"a semicolon of a name under '.'", '.', "T[1;2]", "T[1,2]"},
      {"nothing to change", '.', "T[1,2]", "T[1,2]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::string name = c.file;
    // A name has no decimals or statements to convert, just the separator between its subscripts.
    ConvertNameSeparators(name, c.program);
    EXPECT_EQ(name, c.want);
  }
}

TEST(DecimalSeparator, PlainTextOfTheEditorIsBoundedAndEndsWithAZero) {
  EquationEditor().SetText("x=1,5\r\ny=2");
  // Starts at a value no text can have, so a length that was not written cannot pass for a result.
  int length = -1;
  std::string buffer;
  PlainTextOfEditor(length, buffer, 100);
  // Five characters, two for the line end and three more make 10; the closing zero is in the
  // buffer but not in the length.
  EXPECT_EQ(length, 10);
  // The explicit 11 keeps the zero in the expected string; built from the literal alone it would
  // end before it.
  EXPECT_EQ(buffer, std::string("x=1,5\r\ny=2\0", 11));
  // A buffer of 6 bytes holds five characters and the zero.
  PlainTextOfEditor(length, buffer, 6);
  EXPECT_EQ(length, 5);
  EXPECT_EQ(buffer, std::string("x=1,5\0", 6));
  EquationEditor().SetText("");
}

}  // namespace
