// The diagram's zoom, print and picture geometry, its clipboard block and the
// animation bar's logic, without a display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "AviFixture.h"
#include "TestTempFolder.h"
#include "app/BatchSolve.h"
#include "app/Workspace.h"
#include "core/Records.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "diagram/DiagramAnimationState.h"
#include "diagram/DiagramAvi.h"
#include "diagram/DiagramButtons.h"
#include "diagram/DiagramClip.h"
#include "diagram/DiagramZoom.h"

using namespace kov;

namespace {

// Exercises the diagram's geometry, clipboard, animation and movie logic on small models built in
// memory, so that each expected number can be worked out by hand. The zoom tests change a model in
// place, and the clipboard tests send items through encoding, decoding and pasting, with variables
// found again by name. The animation tests press buttons on one state object and follow what it
// remembers between them. The movie tests write small files to a temporary folder; the last of
// them also needs the batch engine and a solved text, because a place box can name a variable.
TDiagramObject Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t arrow, int16_t level = 0) {
  TDiagramObject o;
  o.Rec.Kind = ObjectLine;
  o.Rec.ObjRect = {x1, y1, x2, y2};
  // For a line this field carries the arrow size, which the zoom scales within limits of its own.
  o.Rec.Corner = arrow;
  o.SetLevel(level);
  return o;
}

TDiagramTextRec Text(const std::string& s, int16_t left, int16_t top, int16_t font, int16_t level = 0) {
  TDiagramTextRec t;
  t.Text = s;
  // A fixed box of 40 by 15; the tests that use it look at its left and top, so its size matters
  // little.
  t.Bounds = {left, top, static_cast<int16_t>(left + 40), static_cast<int16_t>(top + 15)};
  t.FontSize = font;
  t.Level = level;
  return t;
}

}  // namespace

// ---- Zoom --------------------------------------------------------------------------

TEST(DiagramZoom, FactorIsTheScaleOrFitsTheExtentIntoTheClientArea) {
  // A negative scale asks for a fit: 15 pixels are taken off each side length of the client area,
  // and the smaller of the two ratios is used. An extent without width or height gives 0 instead
  // of a division by zero.
  struct Case {
    double scale;
    TDiagramExtent extent;
    int w, h;
    double factor;
    const char* why;
  } cases[] = {
      {2.0, {0, 0, 10, 10}, 100, 100, 2.0, "a positive scale stands as it is"},
      {-1, {0, 0, 300, 200}, 615, 415, 2.0, "(615-15)/300 = 2 and (415-15)/200 = 2"},
      {-1, {50, 50, 350, 150}, 615, 415, 2.0, "the smaller factor: 600/300 = 2 against 400/100 = 4"},
      {-1, {0, 0, 0, 200}, 615, 415, 0.0, "no width: nothing to fit"},
      {-1, {0, 0, 200, 0}, 615, 415, 0.0, "no height: nothing to fit"},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(ZoomFactor(c.scale, c.extent, c.w, c.h), c.factor) << c.why;
}

TEST(DiagramZoom, ItemsOfTheLevelScaleAboutTheExtentsTopLeft) {
  TDiagramModel m;
  m.Texts.push_back(Text("a", 10, 20, 12));
  m.Texts.push_back(Text("other level", 10, 20, 12, 1));
  m.Objects().push_back(Line(10, 20, 110, 70, 4));
  TDiagramButton b;
  b.Bounds = {30, 40, 90, 65};
  m.Buttons.push_back(b);
  TDiagramCheckBox c;
  c.Left = 60, c.Top = 80, c.Width = 100, c.Height = 20, c.FontSize = 10;
  m.CheckBoxes.push_back(c);
  m.Main.Background.Present = true;
  m.Main.Background.ExtentX = 1000, m.Main.Background.ExtentY = 500;
  m.Main.Background.OriginX = 10, m.Main.Background.OriginY = 20;
  // Starts true so that the check at the end shows the zoom marking the document as changed.
  Workspace.DocumentSaved = true;

  // Each position becomes (old - corner of the extent) x factor. The button's left is (30 - 10) x
  // 2 = 40 and its bottom (65 - 20) x 2 = 90.
  ZoomDiagramLevel(m, 0, 2.0, {10, 20, 200, 200}, false);

  const TDiagramTextRec& t = m.Texts[0];
  EXPECT_EQ(t.Bounds.Left, 0);
  EXPECT_EQ(t.Bounds.Top, 0);
  // 9999 marks a text whose size is not yet known, because its width depends on the new font.
  EXPECT_EQ(t.Bounds.Right, 9999) << "measured again at the new size";
  EXPECT_EQ(t.FontSize, 24);
  EXPECT_EQ(m.Texts[1].Bounds.Left, 10) << "another level keeps its place";
  EXPECT_EQ(m.Texts[1].FontSize, 12);
  EXPECT_EQ(m.Objects()[0].Rec.ObjRect, (TSmallRect{0, 0, 200, 100}));
  EXPECT_EQ(m.Objects()[0].Rec.Corner, 8);
  EXPECT_EQ(m.Buttons[0].Bounds, (TSmallRect{40, 40, 160, 90}));
  // The place is shifted and scaled, (60 - 10) x 2 = 100, while width, height and font are only
  // scaled.
  EXPECT_EQ(m.CheckBoxes[0].Left, 100);
  EXPECT_EQ(m.CheckBoxes[0].Top, 120);
  EXPECT_EQ(m.CheckBoxes[0].Width, 200);
  EXPECT_EQ(m.CheckBoxes[0].FontSize, 20);
  EXPECT_EQ(m.Main.Background.ExtentX, 2000);
  EXPECT_EQ(m.Main.Background.ExtentY, 1000);
  // The background's origin was at the corner of the extent, so it lands on 0.
  EXPECT_EQ(m.Main.Background.OriginX, 0);
  EXPECT_EQ(m.Main.Background.OriginY, 0);
  EXPECT_FALSE(Workspace.DocumentSaved);
}

TEST(DiagramZoom, LimitsOfFontsArrowsAndPositions) {
  struct Case {
    double factor;
    int16_t font, arrow, coordinate;
    int16_t font2, arrow2, coordinate2;
    const char* why;
  } cases[] = {
      {0.5, 10, 1, 5, 6, 1, 2, "halving never gives a font below 6 or an arrow below 1; 2.5 rounds to even 2"},
      {0.5, 20, 4, 7, 10, 2, 4, "3.5 rounds to even 4"},
      {5.0, 12, 4, 3, 60, 10, 15, "an arrow never grows beyond 10"},
  };
  for (const Case& c : cases) {
    TDiagramModel m;
    m.Texts.push_back(Text("t", c.coordinate, c.coordinate, c.font));
    m.Objects().push_back(Line(c.coordinate, c.coordinate, 100, 100, c.arrow));
    // The extent starts at 0, so coordinates are simply multiplied. A font of 10 would become 5
    // and is held at 6; an arrow of 4 would become 20 and is held at 10.
    ZoomDiagramLevel(m, 0, c.factor, {0, 0, 100, 100}, false);
    EXPECT_EQ(m.Texts[0].FontSize, c.font2) << c.why;
    EXPECT_EQ(m.Texts[0].Bounds.Left, c.coordinate2) << c.why;
    EXPECT_EQ(m.Objects()[0].Rec.Corner, c.arrow2) << c.why;
  }
}

TEST(DiagramZoom, ButtonsStayInsideTheWindowAndCtrlScalesOnlyTheBackground) {
  TDiagramModel m;
  TDiagramButton b;
  b.Bounds = {5, 5, 45, 25};
  m.Buttons.push_back(b);
  // A factor of 1 leaves only the shift: 5 - 20 = -15 would put the button outside the window. Its
  // size of 40 by 20 must survive the move to 0, so right and bottom follow the corrected corner.
  ZoomDiagramLevel(m, 0, 1.0, {20, 20, 100, 100}, false);
  EXPECT_EQ(m.Buttons[0].Bounds, (TSmallRect{0, 0, 40, 20})) << "left of the extent: placed at 0, size kept";

  TDiagramModel n;
  n.Texts.push_back(Text("t", 40, 40, 12));
  n.Main.Background.Present = true;
  n.Main.Background.ExtentX = 800;
  n.Main.Background.ExtentY = 600;
  // The last argument selects the background alone: 800 x 600 is halved while the text keeps its
  // place and font.
  ZoomDiagramLevel(n, 0, 0.5, {0, 0, 100, 100}, true);
  EXPECT_EQ(n.Texts[0].Bounds.Left, 40);
  EXPECT_EQ(n.Texts[0].FontSize, 12);
  EXPECT_EQ(n.Main.Background.ExtentX, 400);
  EXPECT_EQ(n.Main.Background.ExtentY, 300);
}

TEST(DiagramZoom, UndoAfterAZoomRestoresTheTextsAndObjects) {
  TDiagramModel m;
  m.Texts.push_back(Text("t", 40, 40, 12));
  m.Objects().push_back(Line(10, 10, 50, 50, 3));
  // The backup has to be made before the zoom, since the zoom changes the model in place.
  m.MakeBackup();
  ZoomDiagramLevel(m, 0, 2.0, {10, 10, 100, 100}, false);
  m.RestoreBackup();
  EXPECT_EQ(m.Texts[0].Bounds.Left, 40);
  EXPECT_EQ(m.Texts[0].FontSize, 12);
  EXPECT_EQ(m.Objects()[0].Rec.ObjRect, (TSmallRect{10, 10, 50, 50}));
}

// ---- Printing and pictures -----------------------------------------------------------

TEST(DiagramPrintGeometry, PrinterScaleFitAndCentring) {
  // 600 pixels per inch on a page 4800 wide (printable 4200 between the
  // margins) and 6600 high.
  TDiagramPage page;
  page.PixelsPerInch = 600;
  page.PageWidth = 4800;
  page.PageHeight = 6600;
  // Both margins come off the page width: 4800 - 300 - 300 = 4200 printable.
  page.LeftMargin = page.RightMargin = 300;
  page.LineHeight = 100;
  page.LinesPerPage = 60;

  // 100 wide: 625 printer pixels, fits; exactly 600/96 and centred.
  TDiagramPagePlacement p = PlaceDiagramOnPage({0, 0, 100, 50}, page, 7);
  EXPECT_DOUBLE_EQ(p.Scale, 6.25);
  EXPECT_DOUBLE_EQ(p.Fit, 1.0);
  EXPECT_EQ(p.Across, (4800 - 625) / 2);
  EXPECT_EQ(p.Down, 700);

  // 1344 wide is 8400 printer pixels, twice the printable 4200: half scale.
  p = PlaceDiagramOnPage({20, 0, 1364, 100}, page, 5);
  EXPECT_DOUBLE_EQ(p.Fit, 0.5);
  EXPECT_DOUBLE_EQ(p.Scale, 3.125);
  EXPECT_EQ(p.Across, 300) << "centred: (4800 - 4200) / 2";

  // Too high: the height minus 1.2 inches limits it (6600 - 720 = 5880).
  p = PlaceDiagramOnPage({0, 0, 100, 1882}, page, 5);
  // 1882 x 6.25 = 11762.5, and 5880 / 11762.5 is just under 0.5, so a tolerance is needed.
  EXPECT_NEAR(p.Fit, 0.5, 1e-3);
}

TEST(DiagramPrintGeometry, LinesTakenAndPageBreaks) {
  // round(200 x 6.25) div 100 + 3 = 12 + 3
  EXPECT_EQ(DiagramPrintLines({0, 0, 100, 200}, 6.25, 100), 15);
  // The limit itself still fits; the next check goes one line past it.
  EXPECT_TRUE(DiagramFitsPageLines(15, 23)) << "23 - 8 = 15 lines are enough";
  EXPECT_FALSE(DiagramFitsPageLines(16, 23)) << "one line more forces a new page";
}

TEST(DiagramPictureGeometry, JpegIsThreeTimesTheExtent) {
  EXPECT_EQ(JpegImageSide(300, JpegDrawScale), 900);
  EXPECT_EQ(JpegImageSide(200, JpegDrawScale), 600);
  EXPECT_EQ(JpegImageSide(300, 1.0), 300) << "the fallback at screen size";
}

// ---- Clipboard -----------------------------------------------------------------------

namespace {

// Two problems with the same names at other indices.
const std::map<int, std::string> SourceNames = {{7, "T1"}, {8, "Box.left"}, {9, "Box.hide"}, {10, "X"}};
// The keys are in capitals because the decoder asks for names that way: "Box.left" from the source
// is looked up as "BOX.LEFT". X is left out so that one binding fails.
const std::map<std::string, int> TargetIndices = {{"T1", 3}, {"BOX.LEFT", 4}, {"BOX.HIDE", 5}};

std::string NameOf(int i) {
  // An index without a name gives an empty string, so no variable is invented for it.
  const auto at = SourceNames.find(i);
  return at == SourceNames.end() ? std::string() : at->second;
}
int IndexOf(const std::string& name) {
  const auto at = TargetIndices.find(name);
  // 0 means no such variable, the same value an unbound field holds.
  return at == TargetIndices.end() ? 0 : at->second;
}

// Holds items of each kind a block can carry, with values that would show if a field were lost on
// the way. The variable indices are those of SourceNames, and Box.left is used by a text, an
// object and a button.
TDiagramClip SampleClip() {
  TDiagramClip c;
  TDiagramTextRec in = Text("1.5", 20, 30, 14);
  in.Kind = dkInput;
  in.VarIndex = 7;
  in.LeftVar = 8;
  in.HideVar = 9;
  in.HasDropDown = true;
  in.DropDownStrings = {"water", "R134a", "air"};
  in.DropDownIndex = 2;
  in.TextColor = 0x0000FF;
  in.FillColor = 0xEEEEEE;
  c.Texts.push_back(in);
  TDiagramTextRec out = Text("y = 2", 20, 60, 12);
  out.Kind = dkOutput;
  out.VarIndex = 10;  // "X": the target has no such variable
  c.Texts.push_back(out);

  TDiagramObject group = Line(5, 5, 50, 50, 3);
  group.Rec.Kind = 3;
  group.Rec.Picture = {1, 2, 3, 4, 5};
  group.Rec.PosVariables[1] = 8;
  // The group carries a line, a marker and a text of its own, so the block has to store items
  // nested inside an object.
  group.Members.emplace_back();
  group.Members[0].Objects.push_back(Line(6, 6, 30, 30, 2));
  group.Members[0].HasTextMarker = true;
  group.Members[0].TextMarker.Kind = 4;
  group.Members[0].Texts.push_back(Text("member", 8, 8, 10));
  c.Objects.push_back(group);

  TDiagramButton b;
  b.Kind = dbCalculate;
  b.Caption = "Calculate";
  b.Bounds = {100, 100, 180, 125};
  b.XVar = 8;
  c.Buttons.push_back(b);

  TDiagramCheckBox box;
  box.Caption = "Insulated";
  // The line break inside the text must come back unchanged, since it separates two statements.
  box.CheckedText = "Q = 0\r\nW = 0";
  box.Checked = 1;
  box.HideVar = 9;
  c.CheckBoxes.push_back(box);

  TDiagramRadioGroup g;
  g.Caption = "Fluid";
  g.Buttons = {"Water", "Air"};
  g.ButtonTexts = {"F$='Water'", "F$='Air'"};
  g.Chosen = 1;
  g.Columns = 2;
  c.RadioGroups.push_back(g);
  return c;
}

}  // namespace

TEST(DiagramClip, RoundTripBindsVariablesByName) {
  // The block stores names and not indices: 7 is written as "T1" and found again as 3, 8 as
  // "Box.left" and found as 4, 9 as "Box.hide" and found as 5.
  const std::vector<uint8_t> bytes = EncodeDiagramClip(SampleClip(), NameOf);
  TDiagramClip back;
  std::vector<std::string> unknown;
  ASSERT_TRUE(DecodeDiagramClip(bytes, back, unknown, IndexOf));

  ASSERT_EQ(back.Texts.size(), 2u);
  const TDiagramTextRec& in = back.Texts[0];
  EXPECT_EQ(in.Kind, dkInput);
  EXPECT_EQ(in.VarIndex, 3) << "T1 is variable 3 where it is pasted";
  EXPECT_EQ(in.LeftVar, 4);
  EXPECT_EQ(in.HideVar, 5);
  EXPECT_EQ(in.Text, "1.5");
  EXPECT_EQ(in.FontSize, 14);
  EXPECT_EQ(in.Bounds.Left, 20);
  EXPECT_TRUE(in.HasDropDown);
  EXPECT_EQ(in.DropDownStrings, (std::vector<std::string>{"water", "R134a", "air"}));
  // The index belongs to the order of the list above, so both must arrive together: 2 is "air".
  EXPECT_EQ(in.DropDownIndex, 2);
  EXPECT_EQ(in.TextColor, 0x0000FFu);
  EXPECT_EQ(in.FillColor, 0xEEEEEEu);

  ASSERT_EQ(back.Objects.size(), 1u);
  const TDiagramObject& group = back.Objects[0];
  EXPECT_EQ(group.Rec.Picture, (std::vector<uint8_t>{1, 2, 3, 4, 5}));
  // Variables that place an object are bound again by name too, like those of the texts.
  EXPECT_EQ(group.Rec.PosVariables[1], 4);
  ASSERT_EQ(group.Members.size(), 1u);
  EXPECT_EQ(group.Members[0].Objects.size(), 1u);
  EXPECT_TRUE(group.Members[0].HasTextMarker);
  ASSERT_EQ(group.Members[0].Texts.size(), 1u);
  EXPECT_EQ(group.Members[0].Texts[0].Text, "member");

  ASSERT_EQ(back.Buttons.size(), 1u);
  EXPECT_EQ(back.Buttons[0].Caption, "Calculate");
  EXPECT_EQ(back.Buttons[0].XVar, 4);
  EXPECT_EQ(back.Buttons[0].Bounds, (TSmallRect{100, 100, 180, 125}));
  ASSERT_EQ(back.CheckBoxes.size(), 1u);
  EXPECT_EQ(back.CheckBoxes[0].CheckedText, "Q = 0\r\nW = 0");
  EXPECT_EQ(back.CheckBoxes[0].HideVar, 5);
  ASSERT_EQ(back.RadioGroups.size(), 1u);
  EXPECT_EQ(back.RadioGroups[0].ButtonTexts, (std::vector<std::string>{"F$='Water'", "F$='Air'"}));
  EXPECT_EQ(back.RadioGroups[0].Chosen, 1);
  EXPECT_EQ(back.RadioGroups[0].Columns, 2);
}

TEST(DiagramClip, UnknownVariablesLeaveTheBindingEmptyAndAreReported) {
  TDiagramClip back;
  std::vector<std::string> unknown;
  // The lookup answers 0 for each name, as in a problem that has none of these variables.
  ASSERT_TRUE(DecodeDiagramClip(EncodeDiagramClip(SampleClip(), NameOf), back, unknown,
                                [](const std::string&) { return 0; }));
  // Each name is reported once, in the order it is first met, although Box.left is used three
  // times and Box.hide twice.
  EXPECT_EQ(unknown, (std::vector<std::string>{"T1", "BOX.LEFT", "BOX.HIDE", "X"}));
  EXPECT_EQ(back.Texts[0].Kind, dkText) << "an input without its variable shows its last value as text";
  EXPECT_EQ(back.Texts[0].Text, "1.5");
  EXPECT_FALSE(back.Texts[0].HasDropDown);
  EXPECT_EQ(back.Texts[0].LeftVar, 0);
  EXPECT_EQ(back.Buttons[0].XVar, 0);

  // Only "X" unknown: the output bound to it becomes text, the rest binds.
  ASSERT_TRUE(DecodeDiagramClip(EncodeDiagramClip(SampleClip(), NameOf), back, unknown, IndexOf));
  EXPECT_EQ(unknown, (std::vector<std::string>{"X"}));
  EXPECT_EQ(back.Texts[1].Kind, dkText);
  EXPECT_EQ(back.Texts[1].Text, "y = 2");
}

TEST(DiagramClip, DamagedOrForeignBlocksPasteNothing) {
  std::vector<uint8_t> bytes = EncodeDiagramClip(SampleClip(), NameOf);
  TDiagramClip back;
  std::vector<std::string> unknown;
  // The cuts go from nothing at all to a single missing byte, so a block that is nearly whole is
  // refused as well.
  for (size_t cut : {size_t{0}, size_t{7}, size_t{20}, bytes.size() / 2, bytes.size() - 1}) {
    std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
    EXPECT_FALSE(DecodeDiagramClip(part, back, unknown, IndexOf)) << "cut after " << cut << " bytes";
    // Items read before the cut must not be left behind, or a paste could add half a block.
    EXPECT_TRUE(back.Empty());
  }
  std::vector<uint8_t> foreign = bytes;
  foreign[0] = 'X';
  EXPECT_FALSE(DecodeDiagramClip(foreign, back, unknown, IndexOf));
  // A count that no block could hold.
  std::vector<uint8_t> huge = bytes;
  // With the low byte first, these four bytes read as 0x7FFFFFFF, the largest signed 32-bit
  // number. The decoder must refuse it before it trusts the count.
  huge[8] = huge[9] = huge[10] = 0xFF;
  huge[11] = 0x7F;
  EXPECT_FALSE(DecodeDiagramClip(huge, back, unknown, IndexOf));
}

TEST(DiagramClip, PasteAddsSelectedItemsTenPixelsOnAndCutRemovesThem) {
  TDiagramModel m;
  m.Texts.push_back(Text("kept", 0, 0, 12, 2));
  m.Texts[0].Selected = 1;
  m.Texts.push_back(Text("copied", 20, 30, 12, 2));
  m.Texts[1].Selected = 1;
  m.Texts.push_back(Text("main", 0, 0, 12, 0));
  m.Texts[2].Selected = 1;
  TDiagramButton b;
  b.Level = 2;
  b.Bounds = {5, 5, 50, 30};
  m.Buttons.push_back(b);

  // Texts carry their own Selected flag, while the chosen buttons are given as a list of indices.
  // The selected text on level 0 must stay out.
  const TDiagramClip clip = CollectSelection(m, 2, {0});
  EXPECT_EQ(clip.Texts.size(), 2u) << "the selected items of level 2 only";
  EXPECT_EQ(clip.Buttons.size(), 1u);

  PasteDiagramClip(m, clip, 2);
  // Pasted items go to the end, so 3 and 4 are the copies of texts 0 and 1.
  ASSERT_EQ(m.Texts.size(), 5u);
  EXPECT_FALSE(m.Texts[0].Selected) << "what was selected before is not";
  EXPECT_EQ(m.Texts[4].Bounds.Left, 30);
  EXPECT_EQ(m.Texts[4].Bounds.Top, 40);
  EXPECT_TRUE(m.Texts[4].Selected);
  EXPECT_TRUE(m.Texts[2].Selected) << "another level keeps its selection";
  EXPECT_EQ(m.Buttons[1].Bounds, (TSmallRect{15, 15, 60, 40}));

  // The pasted copies are now the selection: two texts and button 1 make 3. The originals stay
  // because the paste took their selection away.
  EXPECT_EQ(RemoveSelection(m, 2, {1}), 3);
  EXPECT_EQ(m.Texts.size(), 3u);
  EXPECT_EQ(m.Buttons.size(), 1u);
}

// ---- Animation bar ----------------------------------------------------------------

TEST(DiagramAnimationBar, EveryNthFrameIsWrittenAsNumberedFiles) {
  TDiagramAnimationState s;
  EXPECT_EQ(s.NextFrameFile(), "") << "not armed: no files";
  // With 3, two calls out of three give an empty name. The slash at the end of the folder is
  // optional; the second ArmSaving below leaves it out and gets the same form of path.
  s.ArmSaving("/tmp/film/", 3);
  std::vector<std::string> written;
  for (int frame = 1; frame <= 9; ++frame)
    if (std::string f = s.NextFrameFile(); !f.empty()) written.push_back(f + "@" + std::to_string(frame));
  EXPECT_EQ(written, (std::vector<std::string>{"/tmp/film/Frame_1@3", "/tmp/film/Frame_2@6", "/tmp/film/Frame_3@9"}));

  // Arming again starts the numbers at 1, although three files were already named.
  s.ArmSaving("/tmp/film", 1);
  EXPECT_EQ(s.NextFrameFile(), "/tmp/film/Frame_1");
  EXPECT_EQ(s.NextFrameFile(), "/tmp/film/Frame_2");
  // The number goes between the name and the extension, and the given extension replaces the old
  // one.
  EXPECT_EQ(FrameFileName("/a/Frame.jpg", 12, ".svg"), "/a/Frame_12.svg");
}

// The first argument of the press methods is edit mode, the second whether an animation is
// running. FrameShown is called after each frame and answers whether to hold there. The presses
// build on each other, so their order matters.
TEST(DiagramAnimationBar, ButtonsStartHoldContinueAndStop) {
  TDiagramAnimationState s;
  s.ArmSaving("/tmp", 1);
  EXPECT_EQ(s.PressPlay(true, false), TAnimationRequest::None) << "edit mode runs nothing";
  EXPECT_EQ(s.Down, TAnimationButton::Stop);
  // The saving armed above is dropped even though this press starts nothing.
  EXPECT_EQ(s.FrameCounter, -1) << "a plain play saves no frames";

  // Step starts the animation and holds at the first frame.
  EXPECT_EQ(s.PressStep(false, false), TAnimationRequest::Start);
  EXPECT_TRUE(s.FrameShown());
  EXPECT_EQ(s.Down, TAnimationButton::Pause);
  // Each further press releases the held frame and holds at the next.
  EXPECT_EQ(s.PressStep(false, true), TAnimationRequest::None);
  // Paused is false until the next frame is shown; the call to FrameShown below then holds again.
  EXPECT_FALSE(s.Paused);
  EXPECT_TRUE(s.FrameShown());
  // Play then runs on without holding.
  EXPECT_EQ(s.PressPlay(false, true), TAnimationRequest::None);
  EXPECT_FALSE(s.Paused);
  // Play has also ended the stepping, or this call would hold as before.
  EXPECT_FALSE(s.FrameShown());
  EXPECT_EQ(s.Down, TAnimationButton::Play);

  // Pause holds a running animation; with nothing running it presses Stop.
  EXPECT_TRUE(s.PressPause(false, true));
  EXPECT_TRUE(s.FrameShown());
  EXPECT_FALSE(s.PressPause(false, false));
  EXPECT_EQ(s.Down, TAnimationButton::Stop);

  // Armed again so that the checks below show what Stop clears.
  s.ArmSaving("/tmp", 2);
  EXPECT_EQ(s.PressStop(), 58);
  EXPECT_EQ(s.SavedFrameCount, -1);
  EXPECT_FALSE(s.Paused);
  EXPECT_EQ(s.NextFrameFile(), "") << "Stop disarms the film";
}

TEST(DiagramZoom, LevelExtentCoversTheStoredPlacesOfTheLevel) {
  TDiagramModel m;
  EXPECT_EQ(DiagramLevelExtent(m, 0).Width(), 0) << "nothing on the level";
  m.Texts.push_back(Text("t", 30, 40, 12));
  // Taken as real edges, these would stretch the extent to 9999.
  m.Texts[0].Bounds.Right = m.Texts[0].Bounds.Bottom = 9999;  // not measured: its top left only
  m.Objects().push_back(Line(100, 90, 20, 200, 1));          // a line drawn leftwards
  m.Texts.push_back(Text("elsewhere", 900, 900, 12, 3));
  TDiagramCheckBox c;
  c.Left = 150, c.Top = 10, c.Width = 80, c.Height = 20;
  m.CheckBoxes.push_back(c);
  // The line gives the left edge 20 and the bottom 200, the check box the top 10 and the right
  // edge 150 + 80 = 230. The text on level 3 would push it past 900 if levels were not kept apart.
  const TDiagramExtent e = DiagramLevelExtent(m, 0);
  EXPECT_EQ(e.Left, 20);
  EXPECT_EQ(e.Top, 10);
  EXPECT_EQ(e.Right, 230);
  EXPECT_EQ(e.Bottom, 200);
}

// ---- Movie items: the frame size of an AVI file and the dialog's boxes ----------

namespace {

using kovtest::Avi;
using kovtest::Bytes;
using kovtest::Chunk;
using kovtest::List;
using kovtest::Stream;
using kovtest::Tag;

// ASSERT_TRUE needs a function that returns void, and a failure in it leaves only this helper, not
// the calling test.
void WriteFile(const std::string& name, const Bytes& b) { ASSERT_TRUE(kovtest::WriteBytes(name, b)) << name; }

}  // namespace

TEST(DiagramMovie, FrameSizeIsTheFirstVideoStreamsBitmapHeader) {
  const Bytes valid = Avi({Stream("vids", 320, 180)});
  Bytes truncated = valid;
  truncated.resize(100);  // inside the header list
  Bytes wrongMagic = valid;
  wrongMagic[3] = 'X';  // "RIFX"
  Bytes wrongForm = valid;
  // The form name follows "RIFF" and the four-byte size, so it starts at offset 8.
  std::copy_n("WAVE", 4, wrongForm.begin() + 8);
  // The stream is marked as video, but its format chunk has 8 bytes, too few to hold a bitmap
  // header.
  Bytes shortFormat = Avi({List("strl", {Chunk("strh", Tag("vids")), Chunk("strf", Bytes(8, 0))})});
  struct Case {
    const char* what;
    Bytes bytes;
    bool read;
    int32_t width, height;
  } cases[] = {
      {"a video stream", valid, true, 320, 180},
      {"a picture stored top row first (negative height)", Avi({Stream("vids", 640, -480)}), true, 640, 480},
      {"the sound stream comes first", Avi({Stream("auds", 1, 1), Stream("vids", 176, 144)}), true, 176, 144},
      {"two video streams: the first", Avi({Stream("vids", 160, 120), Stream("vids", 320, 240)}), true, 160, 120},
      {"an odd-sized chunk before the header", Avi({Stream("vids", 352, 288)}, {Chunk("JUNK", Bytes(5, 0))}), true,
       352, 288},
      {"cut short", truncated, false, 352, 240},
      {"no video stream", Avi({Stream("auds", 1, 1)}), false, 352, 240},
      {"no header list", Chunk("RIFF", Tag("AVI ")), false, 352, 240},
      {"wrong magic", wrongMagic, false, 352, 240},
      {"a RIFF file of another form", wrongForm, false, 352, 240},
      {"a format too short for a bitmap header", shortFormat, false, 352, 240},
      {"a width of 0", Avi({Stream("vids", 0, 240)}), false, 352, 240},
      {"empty", Bytes(), false, 352, 240},
  };
  for (const Case& c : cases) {
    const TAviFrameSize s = ReadAVIFrameSize(c.bytes.data(), c.bytes.size());
    // Each failed read must give Read as false together with the default of 352 x 240, so a caller
    // can use the size without checking first.
    EXPECT_EQ(s.Read, c.read) << c.what;
    EXPECT_EQ(s.Width, c.width) << c.what;
    EXPECT_EQ(s.Height, c.height) << c.what;
  }
  // Every length of a valid header cut short reads nothing and stays inside it.
  for (size_t n = 0; n < valid.size() - 40; ++n) EXPECT_FALSE(ReadAVIFrameSize(valid.data(), n).Read) << n;
}

TEST(DiagramMovie, TheFileNameSetsTheSizeBoxesAndTheLock) {
  kovtest::TTempFolder dir("movie");
  WriteFile(dir.Dir() + "clip.avi", Avi({Stream("vids", 320, 180)}));
  // The name ends in .avi but the content stops after the first tag, so the header cannot be read.
  WriteFile(dir.Dir() + "broken.avi", Tag("RIFF"));
  WriteFile(dir.Dir() + "clip.mpg", Bytes(64, 0));
  // The box holds the diagram's text: a film in the folder "Maß²" or named
  // "Messung Ü°C" is that file, not the one whose name is the text's bytes
  // taken for UTF-8 (there a film of another size).
  for (const std::string& folder : {TextFileName("Ma\xDF\xB2"), std::string("Ma\xDF\xB2")})
    std::filesystem::create_directories(dir.Dir() + folder);
  WriteFile(dir.Dir() + TextFileName("Ma\xDF\xB2") + "/clip.avi", Avi({Stream("vids", 320, 180)}));
  // This twin has other dimensions, so a width of 160 in the results would show that the wrong
  // file was opened.
  WriteFile(dir.Dir() + "Ma\xDF\xB2/clip.avi", Avi({Stream("vids", 160, 90)}));
  // The literal is split because C is a hex digit and would otherwise be read as part of the
  // escape before it.
  WriteFile(dir.Dir() + TextFileName("Messung \xDC\xB0" "C.avi"), Avi({Stream("vids", 320, 180)}));
  WriteFile(dir.Dir() + "Messung \xDC\xB0" "C.avi", Avi({Stream("vids", 160, 90)}));
  EXPECT_EQ(MovieExtension(dir.Dir() + "clip.avi"), ".AVI");
  // The dot belongs to the folder, so the file has no extension.
  EXPECT_EQ(MovieExtension("a.b/clip"), "");
  EXPECT_EQ(ReadAVIFrameSize(dir.Dir() + "clip.avi").Width, 320);
  struct Case {
    const char* file;
    bool read;
    const char *width, *height;
  } cases[] = {
      {"clip.avi", true, "320", "180"},   // the header's size
      {"broken.avi", false, "77", "55"},  // unreadable: the boxes stay, the frame is 352 x 240
      {"clip.mpg", false, "352", "240"},  // not AVI: the default size
      {"none.avi", false, "77", "55"},    // no such file: nothing changes
      {"Ma\xDF\xB2/clip.avi", true, "320", "180"},
      {"Messung \xDC\xB0" "C.avi", true, "320", "180"},
  };
  for (const Case& c : cases) {
    TAviDialogFields f = NewAviFields();
    f.FileName = dir.Dir() + c.file;
    // Values that no file here would give, so boxes left alone can be told from boxes filled with
    // the default.
    f.Width = "77";
    f.Height = "55";
    AviFileChanged(f);
    EXPECT_EQ(f.Frame.Read, c.read) << c.file;
    EXPECT_EQ(f.Width, c.width) << c.file;
    EXPECT_EQ(f.Height, c.height) << c.file;
    if (!c.read) {
      // Checks both numbers at once: 352 x 1000 + 240 = 352240.
      EXPECT_EQ(f.Frame.Width * 1000 + f.Frame.Height, 352240) << c.file;
    }
  }
}

// With the lock on, the box just left sets the other one by the frame's ratio: 176 x 240 / 352 =
// 120, and 91 x 320 / 180 = 161.8 gives 162. Leaving the lock box counts as leaving the width: 100
// x 180 / 320 = 56.25 gives 56.
TEST(DiagramMovie, TheLockedAspectFollowsTheBoxLeft) {
  struct Case {
    const char* what;
    bool lock;
    int32_t frameWidth, frameHeight;
    TAviBox left;
    const char *width, *height;  // typed
    bool ok;
    const char *wantWidth, *wantHeight;
  } cases[] = {
      {"width of a 352 x 240 video", true, 352, 240, TAviBox::Width, "176", "0", true, "176", "120"},
      {"height of a 352 x 240 video", true, 352, 240, TAviBox::Height, "0", "120", true, "176", "120"},
      {"the lock box applies the width rule", true, 320, 180, TAviBox::Lock, "100", "9", true, "100", "56"},
      {"rounded to the nearest", true, 320, 180, TAviBox::Height, "1", "91", true, "162", "91"},
      {"a frame width of 0 counts as 352", true, 0, 240, TAviBox::Width, "176", "0", true, "176", "120"},
      {"a frame height of 0 counts as 240", true, 352, 0, TAviBox::Height, "0", "120", true, "176", "120"},
      {"not a whole number: nothing changes", true, 352, 240, TAviBox::Width, "1x", "5", false, "1x", "5"},
      {"an empty height box", true, 352, 240, TAviBox::Height, "10", "", false, "10", ""},
      {"unlocked: the boxes are free", false, 352, 240, TAviBox::Width, "176", "5", true, "176", "5"},
      {"leaving a place box", true, 352, 240, TAviBox::Left, "176", "5", true, "176", "5"},
  };
  for (const Case& c : cases) {
    TAviDialogFields f = NewAviFields();
    f.LockAspect = c.lock;
    f.Frame = {true, c.frameWidth, c.frameHeight};
    f.Width = c.width;
    f.Height = c.height;
    // False reports a box that holds no whole number, and then both boxes keep what was typed.
    EXPECT_EQ(LeaveAviBox(f, c.left), c.ok) << c.what;
    EXPECT_EQ(f.Width, c.wantWidth) << c.what;
    EXPECT_EQ(f.Height, c.wantHeight) << c.what;
  }
}

TEST(DiagramMovie, OkRefusesAMissingFileOrABadBoxAndTakesTheRest) {
  StartBatchEngine(FindDataFolder(""));
  // Gives the workspace a variable x with the value 3, which the place boxes at the end of the
  // test refer to.
  ASSERT_EQ(SolveEquationsText("x = 3\r\n", false).MessageNumber, 0);
  kovtest::TTempFolder dir("movie_ok");
  const std::string avi = dir.Dir() + "clip.avi", wav = dir.Dir() + "ping.wav", mpg = dir.Dir() + "clip.mpg";
  WriteFile(avi, Avi({Stream("vids", 320, 180)}));
  WriteFile(wav, Tag("RIFF"));
  WriteFile(mpg, Tag("RIFF"));
  auto fields = [&](const std::string& file) {
    TAviDialogFields f = NewAviFields();
    f.FileName = file;
    // Fills the size boxes and the frame from the file, as choosing it in the dialog would; the
    // tests then overwrite single boxes.
    AviFileChanged(f);
    return f;
  };
  TDiagramButton before;
  before.Kind = dbMovie;
  before.Bounds = {5, 6, 15, 16};
  struct Refusal {
    const char* what;
    std::string file, left, top, width, height;
    TAviBox refused;
  } refusals[] = {
      {"no file name", "", "25", "25", "0", "0", TAviBox::File},
      {"a file that does not exist", dir.Dir() + "none.avi", "25", "25", "0", "0", TAviBox::File},
      {"a name with a delimiter", avi, "a+b", "25", "0", "0", TAviBox::Left},
      {"an empty box", avi, "25", " ", "0", "0", TAviBox::Top},
      {"a digit and letters", avi, "25", "25", "1a", "0", TAviBox::Width},
      {"a sign is a delimiter", avi, "25", "25", "10", "-5", TAviBox::Height},
  };
  for (const Refusal& r : refusals) {
    TAviDialogFields f = fields(r.file);
    f.Left = r.left, f.Top = r.top, f.Width = r.width, f.Height = r.height;
    // A fresh copy for each case, so that a change made in spite of a refusal would show in its
    // bounds.
    TDiagramButton b = before;
    // The two numbers are the width and height of the screen, which limit where a new place
    // variable starts.
    const TAviApplyResult result = ApplyAviFields(f, 1000, 800, b);
    EXPECT_FALSE(result.Ok) << r.what;
    EXPECT_EQ(result.Refused, r.refused) << r.what;
    EXPECT_EQ(b.Bounds, before.Bounds) << r.what << ": the item keeps what it had";
  }

  // Taken: the options, the place, a size below 1 made 25, and the movie
  // size by the kind of file.
  TAviDialogFields f = fields(avi);
  EXPECT_EQ(f.Width, "320");
  f.IncludeSound = false;
  f.AutoRepeat = true;
  f.ShowControls = true;
  f.Left = "40";
  f.Top = "50";
  f.Height = "0";
  TDiagramButton b = before;
  ASSERT_TRUE(ApplyAviFields(f, 1000, 800, b).Ok);
  EXPECT_EQ(b.Target, avi);
  EXPECT_FALSE(MovieIncludesSound(b));
  EXPECT_TRUE(MovieAutoRepeat(b));
  EXPECT_TRUE(MovieLocksAspect(b));
  EXPECT_TRUE(MovieShowsControls(b));
  // Right is 40 + 320 = 360 and bottom 50 + 25 = 75, since the height of 0 counts as 25.
  EXPECT_EQ(b.Bounds, (TSmallRect{40, 50, 360, 75}));
  EXPECT_EQ(b.MovieValue55, 320);
  // The film's own height from the header, although the height box said 0.
  EXPECT_EQ(b.MovieValue57, 180);
  struct Size {
    std::string file;
    int16_t width, height;
  } sizes[] = {{wav, 0, 0}, {mpg, 352, 240}};
  // The size depends on the kind of file: the sound file has none, and the film that is not AVI
  // gets the default.
  for (const Size& s : sizes) {
    TDiagramButton m = before;
    ASSERT_TRUE(ApplyAviFields(fields(s.file), 1000, 800, m).Ok) << s.file;
    EXPECT_EQ(m.MovieValue55, s.width) << s.file;
    EXPECT_EQ(m.MovieValue57, s.height) << s.file;
  }
  TAviDialogFields broken = fields(avi);
  broken.Frame = TAviFrameSize();  // the header could not be read
  TDiagramButton m = before;
  ASSERT_TRUE(ApplyAviFields(broken, 1000, 800, m).Ok);
  EXPECT_EQ(m.MovieValue55 * 1000 + m.MovieValue57, 352240);

  // A name in a place box binds a variable: a new one starts at the item's
  // place limited to the screen less 10; the dialog shows its name again.
  f.Left = "clip.left";
  f.Top = "x";
  // The left edge lies beyond the screen on purpose: 1200 is limited to 1000 - 10 = 990 for the
  // new variable.
  b.Bounds = {1200, 50, 1520, 230};
  ASSERT_TRUE(ApplyAviFields(f, 1000, 800, b).Ok);
  const TProblemRec* main = Workspace.MainProblem;
  // An index above 0 shows that the unknown name was made into a variable.
  ASSERT_GT(b.MovieValues[0], 0);
  EXPECT_TRUE(SameText1252(main->Var(b.MovieValues[0])->Name, "clip.left"));
  EXPECT_EQ(static_cast<double>(main->Var(b.MovieValues[0])->Value), 990.0);
  EXPECT_TRUE(SameText1252(main->Var(b.MovieValues[1])->Name, "x"));
  EXPECT_EQ(static_cast<double>(main->Var(b.MovieValues[1])->Value), 3.0) << "an existing variable keeps its value";
  const TAviDialogFields shown = AviFieldsOf(b);
  EXPECT_TRUE(SameText1252(shown.Left, "clip.left"));
  EXPECT_TRUE(SameText1252(shown.Top, "x"));
  EXPECT_EQ(shown.Width, "320");
  b.MovieValues[0] = 30000;  // outside the variables: the number is shown
  // The stored place is still 1200, so only the variable was limited and not the item's bounds.
  EXPECT_EQ(AviFieldsOf(b).Left, "1200");
  // In run mode the item stands where its variables say (x = 3).
  EXPECT_EQ(ButtonPlace(b, false).Top, 3);
  // The second argument is edit mode, where the stored top counts and x is ignored.
  EXPECT_EQ(ButtonPlace(b, true).Top, 50);
  // This test has no fixture, so it clears the global workspace itself.
  ResetWorkspace();
}
