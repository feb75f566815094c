// What the text item, line and box dialogs do to a plot's items without
// their windows: formatting codes written into a text, the style of an item
// turned into codes, new items' defaults, storing and spreading the
// dialogs' choices, pixel fields kept on the screen, the fill rules and the
// fixed aspect ratio.
#include <gtest/gtest.h>

#include "core/Globals.h"
#include "plot/ObjectEditing.h"
#include "plot/TextItemEditing.h"

namespace kov {
namespace {

TTextSelection Sel(const std::string& text, int start, int length) {
  TTextSelection t;
  t.Text = text;
  t.SelStart = start;
  t.SelLength = length;
  return t;
}

TEST(TextItemCodes, BoldTwiceOnTheSameSelectionRestoresIt) {
  TTextSelection t = Sel("Mass flow", 5, 4);
  ToggleStyleCode(t, "\\b");
  EXPECT_EQ(t.Text, "Mass \\bflow\\b");
  ToggleStyleCode(t, "\\b");
  EXPECT_EQ(t.Text, "Mass flow");
  // Without a selection the whole text is taken.
  t = Sel("abc", 1, 0);
  ToggleStyleCode(t, "\\i");
  EXPECT_EQ(t.Text, "\\iabc\\i");
  // A selection with a subscript and no code ends the subscript first.
  t = Sel("T_1", 0, 3);
  ToggleStyleCode(t, "\\b");
  EXPECT_EQ(t.Text, "\\bT_1\\\\b");
}

TEST(TextItemCodes, ScriptsBreaksSymbolsAndAccents) {
  TTextSelection t = Sel("x2", 1, 1);
  EXPECT_TRUE(WrapScript(t, true));
  EXPECT_EQ(t.Text, "x\\u2\\n");
  t = Sel("x2", 1, 0);
  EXPECT_FALSE(WrapScript(t, false));
  EXPECT_EQ(t.Text, "x2");
  t = Sel("ab", 1, 1);
  InsertLineBreak(t);  // at the caret; the selection stays
  EXPECT_EQ(t.Text, "a\\mb");
  t = Sel("ab", 1, 0);
  InsertSymbol(t, 'a');
  EXPECT_EQ(t.Text, "a\\sa\\nb");
  EXPECT_EQ(t.SelStart, 4);  // after the character, before its "\n"
  t = Sel("T", 1, 0);
  InsertDegree(t);
  EXPECT_EQ(t.Text, std::string("T") + static_cast<char>(176));
  t = Sel("v", 0, 1);
  EXPECT_TRUE(AddAccent(t, '.'));
  EXPECT_EQ(t.Text, std::string("\\") + '\x01' + "v\\.");
  t = Sel("v", 0, 0);
  EXPECT_FALSE(AddAccent(t, '^'));
}

TEST(TextItemCodes, FontColourAndSizeOfAPart) {
  // Font 2 for "bc" of an item in font 0; the whole text changes no code.
  TTextSelection t = Sel("abcd", 1, 2);
  EXPECT_TRUE(SetPartFont(t, 2, 0));
  EXPECT_EQ(t.Text, "a\\fn2bc\\fn0d");
  t = Sel("abcd", 0, 4);
  EXPECT_FALSE(SetPartFont(t, 2, 0));
  t = Sel("abcd", 0, 0);
  EXPECT_FALSE(SetPartFont(t, 2, 0));
  // A second font for a neighbouring part leaves no doubled code.
  t = Sel("a\\fn2bc\\fn0d", 11, 1);
  EXPECT_TRUE(SetPartFont(t, 3, 0));
  EXPECT_EQ(t.Text, "a\\fn2bc\\fn3d\\fn0");
  t = Sel("abcd", 1, 2);
  EXPECT_TRUE(SetPartColor(t, 2, 0));
  EXPECT_EQ(t.Text, "a\\fc02bc\\fc00d");
  // Sizes are written in two characters: 9 as 09, 120 as 12.
  EXPECT_EQ(TwoDigits(9), "09");
  EXPECT_EQ(TwoDigits(120), "12");
  t = Sel("abcd", 1, 2);
  EXPECT_TRUE(SetPartSize(t, 9, 12));
  EXPECT_EQ(t.Text, "a\\fs09bc\\fs12d");
  // Sizing the same part again replaces its codes.
  t = Sel("a\\fs09bc\\fs12d", 1, 12);
  EXPECT_TRUE(SetPartSize(t, 20, 12));
  EXPECT_EQ(t.Text, "a\\fs20bc\\fs12d");
}

TEST(TextItemCodes, StyleBitsBecomeCodesAndAnglesNeedPlainText) {
  EXPECT_EQ(StyleIntoCodes("Title  ", StyleBold | StyleItalic), "\\i\\bTitle\\b\\i");
  EXPECT_EQ(StyleIntoCodes("\\bTitle\\b", StyleBold), "\\bTitle\\b");
  EXPECT_EQ(StyleIntoCodes("P_1", 0), "P_1\\");
  EXPECT_TRUE(TextAllowsAngle("Pressure"));
  EXPECT_FALSE(TextAllowsAngle("P_1"));
  EXPECT_FALSE(TextAllowsAngle("\\bP"));
}

TEST(TextItemStore, NewItemDefaultsFollowTheItemsBefore) {
  std::vector<TPlotTextRec> texts;
  TSmallRect r;
  SetSmallRect(r, 100, 50, 500, 350);
  int i = AddNewTextItem(texts, &r, 1);
  EXPECT_EQ(texts[static_cast<size_t>(i)].TextSize, 12);
  EXPECT_EQ(texts[static_cast<size_t>(i)].TextFont, 1);
  EXPECT_LT(texts[static_cast<size_t>(i)].DisplayState, 0);  // hidden until stored
  EXPECT_EQ(texts[static_cast<size_t>(i)].Text, "New Text");
  texts[0].TextSize = 12;
  i = AddNewTextItem(texts, &r, 1);
  EXPECT_EQ(texts[static_cast<size_t>(i)].TextSize, 15);  // 5/4 of 12
  AddNewTextItem(texts, &r, 1);
  texts.back().TextColor = 3;
  texts.back().TextStyle = StyleItalic;
  texts.back().TextFont = 2;
  texts.back().TextSize = 9;
  i = AddNewTextItem(texts, &r, 1);  // three before it: the last one's look
  EXPECT_EQ(texts[static_cast<size_t>(i)].TextColor, 3);
  EXPECT_EQ(texts[static_cast<size_t>(i)].TextStyle, StyleItalic);
  EXPECT_EQ(texts[static_cast<size_t>(i)].TextSize, 9);
  EXPECT_EQ(texts[static_cast<size_t>(i)].TextFont, 2);
}

TEST(TextItemStore, ChoicesAreStoredWithLinkFrameAndAngle) {
  TPlotTextRec item;
  TTextItemChoice c;
  c.Text = "line\\mbreak";
  c.SizeText = "14";
  c.Orientation = 2;
  c.Angle = 30;
  c.Legend = 3;
  c.FrameShown = true;
  c.Frame = 3;
  c.AtLeast = true;
  ASSERT_TRUE(StoreTextItem(item, c));
  EXPECT_EQ(item.Text, "linebreak");  // an angled item loses its line breaks
  EXPECT_EQ(item.FrameNumber, -3);
  EXPECT_EQ(item.LegendCurve, 3);
  EXPECT_EQ(item.TextRect.Right, 999);
  // Linked to point 5 of curve 2: the legend symbol goes.
  c.LinkCurve = 2;
  c.PointNumber = 5;
  c.OffsetX = 4;
  c.AtLeast = false;
  ASSERT_TRUE(StoreTextItem(item, c));
  EXPECT_EQ(item.LegendCurve, -2);
  EXPECT_EQ(item.PointNumber, 5);
  EXPECT_EQ(item.PointOffsetX, 4);
  EXPECT_EQ(item.FrameNumber, 3);
  // Not linked again: the link and offsets are cleared.
  c.LinkCurve = 0;
  c.Frame = 0;
  c.AtLeast = true;
  ASSERT_TRUE(StoreTextItem(item, c));
  EXPECT_EQ(item.PointNumber, 0);
  EXPECT_EQ(item.PointOffsetX, 0);
  EXPECT_EQ(item.FrameNumber, 0);
  // An unreadable size refuses; the text and colour are in already.
  c.SizeText = "big";
  c.Text = "new";
  c.Color = 4;
  EXPECT_FALSE(StoreTextItem(item, c));
  EXPECT_EQ(item.Text, "new");
  EXPECT_EQ(item.TextColor, 4);
  EXPECT_EQ(item.TextSize, 14);
}

TEST(TextItemStore, SeveralItemsTakeOnlyWhatChanged) {
  std::vector<TPlotTextRec> texts(3);
  for (auto& t : texts) {
    t.Selected = 1;
    t.TextSize = 10;
    t.TextFont = 1;
  }
  texts[2].TextSize = 20;
  texts[2].TextFont = 3;
  const TPlotTextRec saved = texts[0];
  TTextItemChoice c;
  c.Several = true;
  c.Color = 2;
  c.SizeText = "10";
  c.Font = 1;
  ASSERT_TRUE(StoreTextItem(texts[0], c));
  SpreadTextFormat(texts, 0, saved, false);
  EXPECT_EQ(texts[2].TextColor, 2);
  EXPECT_EQ(texts[2].TextSize, 20);
  EXPECT_EQ(texts[2].TextFont, 3);
}

TDrawObjectRec Obj(uint8_t kind, int l, int t, int r, int b, bool selected) {
  TDrawObjectRec o;
  o.Kind = kind;
  SetSmallRect(o.ObjRect, l, t, r, b);
  o.Selected = selected ? 1 : 0;
  return o;
}

TEST(ObjectDialogs, PixelFieldsStayOnTheScreen) {
  const TScreenSize screen{1280, 1024};
  std::vector<TDrawObjectRec> lines = {Obj(ObjectLine, 10, 10, 50, 50, true)};
  TLineChoice c;
  c.Position = {"5000", "20", "9999", "-3"};
  ASSERT_EQ(StoreLineObject(lines, 0, c, screen), FieldAccepted);
  EXPECT_EQ(lines[0].ObjRect.Left, 1270);
  EXPECT_EQ(lines[0].ObjRect.Right, 1280);
  EXPECT_EQ(lines[0].ObjRect.Bottom, 0);
  EXPECT_EQ(lines[0].SingleArrow, 1);
  c.DoubleArrow = true;
  c.Position = {"1", "2", "3", ""};
  EXPECT_EQ(StoreLineObject(lines, 0, c, screen), 3);  // an empty field refuses
  EXPECT_EQ(lines[0].SingleArrow, 0);
  c.Position = {"1", "2 3", "3", "4"};
  EXPECT_EQ(StoreLineObject(lines, 0, c, screen), 1);
  std::vector<TDrawObjectRec> boxes = {Obj(ObjectRectangle, 10, 10, 50, 50, true)};
  TBoxChoice b;
  b.Place = {"5000", "10", "5000", "20"};
  ASSERT_EQ(StoreBoxObject(boxes, 0, b, screen), FieldAccepted);
  EXPECT_EQ(boxes[0].ObjRect.Left, 1270);
  EXPECT_EQ(boxes[0].ObjRect.Right, 1270 + 1280);
  // A negative place would put the box off the screen: it starts at 0.
  boxes[0].Selected = 1;
  b.Place = {"-40", "-5", "30", "20"};
  ASSERT_EQ(StoreBoxObject(boxes, 0, b, screen), FieldAccepted);
  EXPECT_EQ(boxes[0].ObjRect, (TSmallRect{0, 0, 30, 20}));
}

TEST(ObjectDialogs, SeveralBoxesShareLooksButNotPlaces) {
  std::vector<TDrawObjectRec> o = {Obj(ObjectRectangle, 10, 10, 50, 50, true),
                                   Obj(ObjectEllipse, 100, 100, 150, 150, true),
                                   Obj(ObjectRectangle, 200, 200, 250, 250, false)};
  TBoxChoice b;
  b.LineColor = 0x0000FF;
  b.Corner = 7;
  b.Place = {"0", "0", "5", "5"};
  ASSERT_EQ(StoreBoxObject(o, 0, b, {}), FieldAccepted);
  EXPECT_EQ(o[0].LineColor, 0x0000FFu);
  EXPECT_EQ(o[1].LineColor, 0x0000FFu);
  EXPECT_EQ(o[2].LineColor, 0u);
  EXPECT_EQ(o[0].ObjRect.Left, 10);  // location and size apply to neither
  EXPECT_EQ(o[1].Corner, 7);         // the corner of the edited rectangle
  EXPECT_EQ(o[0].Selected + o[1].Selected, 0);
  // An ellipse always stores corner 0.
  o[1].Selected = 1;
  b.Place = {"100", "100", "50", "50"};
  ASSERT_EQ(StoreBoxObject(o, 1, b, {}), FieldAccepted);
  EXPECT_EQ(o[1].Corner, 0);
  EXPECT_EQ(o[1].ObjRect.Right, 150);
}

TEST(ObjectDialogs, DeleteTakesOnlyTheDialogsKinds) {
  std::vector<TDrawObjectRec> o = {Obj(ObjectLine, 0, 0, 1, 1, true), Obj(ObjectRectangle, 0, 0, 1, 1, true),
                                   Obj(ObjectEllipse, 0, 0, 1, 1, false)};
  EXPECT_EQ(FirstSelectedObject(o, false), 1);
  EXPECT_EQ(DeleteSelectedObjects(o, false), 1);
  ASSERT_EQ(o.size(), 2u);
  EXPECT_EQ(o[0].Kind, ObjectLine);
  EXPECT_EQ(DeleteSelectedObjects(o, true), 1);
  EXPECT_EQ(o.size(), 1u);
}

TEST(ObjectDialogs, FillRulesOrderAndAspect) {
  EXPECT_EQ(FillColorForStyle(0, 0x0000FF), 0xFFFFFFu);
  EXPECT_EQ(FillColorForStyle(3, 0x0000FF), 0x0000FFu);
  EXPECT_EQ(FillStyleForColor(0, 0x0000FF), 1);
  EXPECT_EQ(FillStyleForColor(0, 0xFFFFFF), 0);
  EXPECT_EQ(FillStyleForColor(4, 0x0000FF), 4);
  TDrawObjectRec box = Obj(ObjectRectangle, 50, 40, 10, 5, false);
  PutBoxInOrder(box);
  EXPECT_EQ(box.ObjRect.Left, 10);
  EXPECT_EQ(box.ObjRect.Right, 50);
  EXPECT_EQ(box.ObjRect.Top, 5);
  int other = 0;
  ASSERT_TRUE(AspectPartner("100", "50", "200", other));
  EXPECT_EQ(other, 100);
  EXPECT_FALSE(AspectPartner("100", "50", "2x", other));
}

}  // namespace
}  // namespace kov
