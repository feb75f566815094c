// The report window's decisions without a display: ruler marks and drops,
// buttons and commands that follow the selection, font list, status texts,
// field kinds of the Insert Variable boxes, field markers in the rich text,
// the exports and the show-hidden-text switch.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "core/Globals.h"
#include "core/RichText.h"
#include "core/Settings.h"
#include "views/ReportFields.h"
#include "views/ReportWindowModel.h"

using namespace kov;

namespace {

TEST(ReportRuler, MarksStandWherePointsBecomePixels) {
  // 1 point = 4/3 pixel at 96 pixels an inch.
  struct Case {
    TParagraphLayout layout;
    int width;
    TRulerMarks marks;
    const char* why;
  } cases[] = {
      // first 36 pt = 48 px (+2); other lines at 36 + 18 = 54 pt = 72 px (+2);
      // tabs 24 pt = 32 px and 100 pt = 133.3 px (+7); right 700 - (6 pt = 8 px) - 6.
      {{36, 18, 0, {24, 100}}, 700, {50, 74, 686, {39, 140}}, "indented paragraph with two stops"},
      // right indent 36 pt: 500 - (42 pt = 56 px) - 6
      {{0, 0, 36, {}}, 500, {2, 2, 438, {}}, "right indent only"},
      // hanging indent: other lines 18 pt left of the first = 0 pt.
      {{18, -18, 0, {}}, 400, {26, 2, 386, {}}, "hanging first line"},
  };
  for (const Case& c : cases) EXPECT_EQ(RulerMarks(c.layout, c.width), c.marks) << c.why;
}

TEST(ReportRuler, DroppingAMarkerSetsTheIndentUnderIt) {
  const TParagraphLayout l{36, 18, 0, {24, 100}};
  const int ofs = 4;  // half a marker
  // Released where they stand, the markers change nothing.
  EXPECT_EQ(DropFirstIndent(l, 50, ofs), l);
  EXPECT_EQ(DropLeftIndent(l, 74, ofs), l);
  EXPECT_EQ(DropRightIndent(l, 686, ofs, 700), l);
  EXPECT_EQ(DropTab(l, 0, 39), l);
  EXPECT_EQ(DropTab(l, 1, 140), l);
  // First line to 96 px from the text's edge = 72 pt; the other lines stay
  // at 54 pt, now 18 pt left of the first.
  EXPECT_EQ(DropFirstIndent(l, 98, ofs), (TParagraphLayout{72, -18, 0, {24, 100}}));
  // Other lines to 96 px = 72 pt: 36 pt from the first line, which stays.
  EXPECT_EQ(DropLeftIndent(l, 98, ofs), (TParagraphLayout{36, 36, 0, {24, 100}}));
  // Right marker 48 px further left: 36 pt more right indent.
  EXPECT_EQ(DropRightIndent(l, 638, ofs, 700), (TParagraphLayout{36, 18, 36, {24, 100}}));
  // A stop dragged past the next keeps the list in order: (160 - 7) px = 114.75 pt.
  EXPECT_EQ(DropTab(l, 0, 160).Tabs, (std::vector<int>{100, 115}));
  EXPECT_EQ(DropTab(l, 5, 160), l) << "no such stop";
}

TEST(ReportRuler, LayoutAndRichParagraphAgree) {
  // First line 36 pt, other lines 18 pt further: every line 54 pt = 1080 twips
  // from the margin, the first line 360 twips left of them.
  const TParagraphLayout l{36, 18, 9, {24, 100}};
  const TRichParagraph p = ParagraphOfLayout(l, 2);
  EXPECT_EQ(p, (TRichParagraph{2, -360, 1080, 180, {480, 2000}}));
  EXPECT_EQ(LayoutOfParagraph(p), l);
}

TEST(ReportButtons, FollowTheSelection) {
  struct Case {
    TSelectionFacts facts;
    TReportButtons buttons;
    const char* why;
  } cases[] = {
      {{true, false, true, 0, false, 0, 0x000000}, {true, false, true, false, false, true, false, false, 0}, "bold underlined black, left"},
      {{false, true, false, -1, true, 2, 0xFF0000}, {false, true, false, true, false, false, false, true, 2}, "selected subscript red, centred"},
      {{false, false, false, 1, true, 1, 0xC0C0C0}, {false, false, false, false, true, false, true, false, 14}, "selected superscript silver, right"},
      {{false, false, false, -1, false, 0, 0x0000FF}, {false, false, false, false, false, true, false, false, 1}, "caret in subscript text: button up"},
      {{false, false, false, 0, false, 0, 0xFF8040}, {false, false, false, false, false, true, false, false, 0}, "orange has no item: black"},
      {{false, false, false, 0, false, 0, 0x123456}, {false, false, false, false, false, true, false, false, 0}, "a colour of no item"},
  };
  for (const Case& c : cases) EXPECT_EQ(ButtonsForSelection(c.facts), c.buttons) << c.why;
  EXPECT_STREQ(ReportColourNames[ReportColourItem(0x800000)], "Maroon");
  EXPECT_STREQ(ReportColourNames[ReportColourItem(0x008080)], "Teal");
}

TEST(ReportButtons, EditCommandsFollowSelectionUndoAndClipboard) {
  struct Case {
    bool selection, undo, paste;
    TReportActions actions;
  } cases[] = {
      {false, false, false, {false, false, false, false, true}},
      {true, false, false, {true, true, false, false, true}},
      {false, true, true, {false, false, true, true, true}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReportActionStates(c.selection, c.undo, c.paste), c.actions);
}

TEST(ReportFonts, ListStartsWithTheCommonFacesAndTheDashedLine) {
  const std::vector<std::string> list = ReportFontList({"Zed Sans", "Courier New", "Arial"});
  const std::vector<std::string> expect = {"Arial", "MS Sans Serif", "Symbol", "Times New Roman",
                                           "------------------------------------------------",
                                           "Arial", "Courier New", "Zed Sans"};
  EXPECT_EQ(list, expect);
  EXPECT_TRUE(IsFontSeparator(list[4]));
  EXPECT_FALSE(IsFontSeparator("Arial"));
  struct Case {
    const char* text;
    bool ok;
    int points;
  } sizes[] = {{"12", true, 12}, {" 9 ", true, 9}, {"10.5", false, 0}, {"abc", false, 0}, {"0", false, 0}, {"", false, 0}};
  for (const Case& c : sizes) {
    int p = 0;
    EXPECT_EQ(ParseFontSize(c.text, p), c.ok) << c.text;
    if (c.ok) { EXPECT_EQ(p, c.points) << c.text; }
  }
}

TEST(ReportStatus, PanelTexts) {
  EXPECT_EQ(CursorPanelText(0, 0), " Line:   1   Col:   1");
  EXPECT_EQ(CursorPanelText(41, 122), " Line:  42   Col: 123");
  EXPECT_EQ(CursorPanelText(1233, 0), " Line: 1234   Col:   1") << "wider numbers are not cut";
  EXPECT_EQ(InsertPanelText(true), "Insert");
  EXPECT_EQ(InsertPanelText(false), "Overwrite");
  EXPECT_EQ(CapsPanelText(true), "Caps Lock");
  EXPECT_EQ(CapsPanelText(false), "");
}

TEST(ReportInsertVariable, BoxesChooseTheFieldKind) {
  struct Case {
    bool name, value, units;
    int kind;
  } cases[] = {
      {false, true, false, rfValue},         {false, true, true, rfValueUnits},
      {true, true, true, rfNameValueUnits},  {false, false, true, rfUnits},
      {true, false, false, rfName},          {true, true, false, rfNameValue},
      {true, false, true, 0},                {false, false, false, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FieldKindOfBoxes(c.name, c.value, c.units), c.kind);
}

// A report as the document stores it: "Result: ", a field of kind 3 for
// variable 12 showing T with subscript 1 = 300 [K], and more text.
TRichText SampleReport() {
  TRichText r;
  r.Fonts = {"Arial"};
  r.Colours = {0};
  TRichAttributes plain, marker, field, sub;
  marker.Hidden = marker.Protected = true;
  field.Protected = true;
  sub.Protected = true;
  sub.Script = -1;
  r.Append("Result: ", plain);
  r.Append("##03_12_", marker);
  r.Append("T", field);
  r.Append("1", sub);
  r.Append("=300 [K]", field);
  r.Append("##99", marker);
  r.Append("  done\r\nnext line", plain);
  return r;
}

TEST(ReportFieldMarkers, PiecesCarryTheirFieldAndComeBackWithMarkers) {
  const TRichText r = SampleReport();
  const std::vector<TReportPiece> pieces = PiecesOfReport(r);
  ASSERT_EQ(pieces.size(), 5u);
  EXPECT_EQ(pieces[0].Field, "");
  EXPECT_EQ(MarkerOfField(pieces[1].Field), "##03_12_");
  EXPECT_EQ(pieces[1].Text, "T");
  EXPECT_FALSE(pieces[1].Attr.Protected) << "the window marks fields by their property";
  EXPECT_EQ(pieces[2].Attr.Script, -1);
  EXPECT_EQ(pieces[2].Field, pieces[1].Field);
  EXPECT_EQ(pieces[3].Text, "=300 [K]");
  EXPECT_EQ(pieces[4].Text, "  done\r\nnext line");
  EXPECT_EQ(ReportOfPieces(pieces, r), r);
}

TEST(ReportFieldMarkers, AdjacentFieldsAndUserHiddenTextStaySeparate) {
  TRichText r;
  TRichAttributes plain, marker, field;
  marker.Hidden = marker.Protected = true;
  field.Protected = true;
  TRichAttributes hidden;
  hidden.Hidden = true;
  // Two equal fields in a row: their end and start markers share one run.
  r.Append("##01_2_", marker);
  r.Append("7", field);
  r.Append("##99##01_2_", marker);
  r.Append("7", field);
  r.Append("##99", marker);
  r.Append(" note", plain);
  r.Append("secret", hidden);
  const std::vector<TReportPiece> pieces = PiecesOfReport(r);
  ASSERT_EQ(pieces.size(), 4u);
  EXPECT_NE(pieces[0].Field, pieces[1].Field) << "two fields, not one";
  EXPECT_EQ(MarkerOfField(pieces[1].Field), "##01_2_");
  EXPECT_EQ(pieces[3].Text, "secret");
  EXPECT_TRUE(pieces[3].Attr.Hidden);
  EXPECT_EQ(pieces[3].Field, "");
  EXPECT_EQ(ReportOfPieces(pieces, r).PlainText(), r.PlainText());
  // A damaged marker is kept as hidden text, not taken for a field.
  TRichText d;
  d.Append("##0x_2_", marker);
  d.Append("7", plain);
  const std::vector<TReportPiece> dp = PiecesOfReport(d);
  ASSERT_EQ(dp.size(), 2u);
  EXPECT_EQ(dp[0].Text, "##0x_2_");
  EXPECT_EQ(dp[1].Field, "");
}

TEST(ReportExport, FilesShowTheFieldsWithoutMarkersOrHiddenCodes) {
  const TRichText r = SampleReport();
  const std::string rtf = ReportRtfForExport(r);
  for (size_t k = rtf.find("\\v"); k != std::string::npos; k = rtf.find("\\v", k + 1))
    EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(rtf[k + 2]))) << "only longer words such as \\viewkind";
  EXPECT_EQ(rtf.find("\\protect"), std::string::npos);
  EXPECT_EQ(rtf.find("##"), std::string::npos);
  EXPECT_EQ(rtf.find('\n'), std::string::npos) << "one line";
  TRichText back;
  ASSERT_TRUE(ParseRichText(rtf, back));
  EXPECT_EQ(back.PlainText(), "Result: T1=300 [K]  done\r\nnext line");
  EXPECT_EQ(ReportPlainForExport(r), "Result: T1=300 [K]  done\nnext line\n");
}

// Each line is stripped of its markers on its own: a "##" that no
// underscore follows on its line stays, and the text of the next line stays
// whole whatever underscores it holds.
TEST(ReportExport, MarkersEndAtTheirLine) {
  struct TCase {
    std::string In, Out, Why;
  };
  const std::vector<TCase> cases = {
      {"Total ## of runs\r\nsee T_1 here", "Total ## of runs\r\nsee T_1 here", "a line end between"},
      {"Total ## of runs\nsee T_1 here", "Total ## of runs\nsee T_1 here", "a line feed alone"},
      {"Total ## of runs\rsee T_1 here", "Total ## of runs\rsee T_1 here", "a carriage return alone"},
      {"a ##\r\n##01_5_7##99 b", "a ##\r\n7 b", "a field on the next line goes on its own"},
      {"T = ##01_12_300##99 K\r\nnext_1", "T = 300 K\r\nnext_1", "a field on its line"},
      {"x ##01_\r\n_y", "x ##01_\r\n_y", "an underscore too early on the line and one on the next"},
      {"A ##abc_def_x end", "A x end", "the underscore five characters on is text, not the marker's end"},
  };
  for (const TCase& c : cases) EXPECT_EQ(RemoveFieldMarkers(c.In), c.Out) << c.Why;
  TRichText r;
  const TRichAttributes plain;
  r.Append("Total ## of runs\r\nsee T_1 here", plain);
  EXPECT_EQ(ReportPlainForExport(r), "Total ## of runs\nsee T_1 here\n");
  TRichText back;
  ASSERT_TRUE(ParseRichText(ReportRtfForExport(r), back));
  EXPECT_EQ(back.PlainText(), "Total ## of runs\r\nsee T_1 here");
}

TEST(ReportImport, TextFilesBecomeParagraphsAndRichTextKeepsItsStyles) {
  EXPECT_EQ(ReportImportText("a\nb\r\nc\rd").PlainText(), "a\r\nb\r\nc\r\nd");
  EXPECT_EQ(ReportImportText("caf\xC3\xA9").PlainText(), "caf\xE9") << "UTF-8 file";
  const TRichText r = ReportImportText("{\\rtf1 x{\\b y}}");
  ASSERT_EQ(r.Runs.size(), 2u);
  EXPECT_TRUE(r.Runs[1].Attr.Bold);
}

TEST(ReportLinks, EquationTakesTheReportWindowsPlaceInTheList) {
  TLinkSituation s;
  s.Solution = true;
  s.Report = true;
  struct Case {
    const char* link;
    TLinkWindow window;
    bool equations;
    TLinkCommand command;
    const char* why;
  } cases[] = {
      {"\\\\KOV_EQUATIONS", TLinkWindow::None, true, TLinkCommand::None, "the equations window"},
      {"\\\\kov_Equation Solve", TLinkWindow::None, true, TLinkCommand::Solve, "any case; a command too"},
      {"\\\\KOV_SOLUTION EQUATION", TLinkWindow::Solution, false, TLinkCommand::None, "SOLUTION comes first"},
      {"\\\\KOV_EQUATION DIAGRAM", TLinkWindow::None, true, TLinkCommand::None, "EQUATION before DIAGRAM"},
      {"\\\\KOV_REPORT", TLinkWindow::None, false, TLinkCommand::None, "the report names no window here"},
      {"EQUATION", TLinkWindow::None, false, TLinkCommand::None, "no prefix: not the program's link"},
  };
  for (const Case& c : cases) {
    bool equations = true;
    const TLinkDecision d = DecideReportLink(c.link, s, equations);
    EXPECT_EQ(d.Window, c.window) << c.why;
    EXPECT_EQ(equations, c.equations) << c.why;
    EXPECT_EQ(d.Command, c.command) << c.why;
  }
}

TEST(ReportHiddenText, ShownStruckOutAndHiddenAgain) {
  TRichText r = SampleReport();
  TRichAttributes struck;
  struck.Strike = true;
  r.Append(" old", struck);  // the user's own struck-out text
  EXPECT_TRUE(ToggleHiddenText(r, false)) << "markers shown";
  EXPECT_NE(r.PlainText().find(" old"), std::string::npos);
  for (const TRichRun& x : r.Runs) EXPECT_FALSE(x.Attr.Hidden);
  EXPECT_NE(r.PlainText().find("##03_12_"), std::string::npos);
  EXPECT_FALSE(ToggleHiddenText(r, true)) << "hidden again";
  int hiddenRuns = 0;
  for (const TRichRun& x : r.Runs) {
    EXPECT_FALSE(x.Attr.Strike);
    if (x.Attr.Hidden) ++hiddenRuns;
  }
  // Both markers and the user's struck-out text are hidden now.
  EXPECT_EQ(hiddenRuns, 3);
  EXPECT_EQ(PiecesOfReport(r)[1].Text, "T") << "the field is found again";
  TRichText none = PlainToRichText("nothing hidden");
  const TRichText before = none;
  EXPECT_FALSE(ToggleHiddenText(none, false));
  EXPECT_EQ(none, before);
}

}  // namespace
