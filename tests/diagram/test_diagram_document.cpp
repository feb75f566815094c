// The diagram's sections of a document: records laid out by hand from the
// file layout, a model written and read back, and byte identity on a second
// save.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "TestTempFolder.h"
#include "app/BatchSolve.h"
#include "app/Workspace.h"
#include "core/BinaryIO.h"
#include "core/Numbers.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"
#include "diagram/DiagramDocument.h"
#include "diagram/DiagramModel.h"

using namespace kov;

namespace {

constexpr Extended Current = 10.0L;

// A 75-byte head built field by field at the offsets of the file layout.
struct THead {
  std::array<uint8_t, 75> b{};
  THead& U8(size_t at, uint8_t v) { b[at] = v; return *this; }
  THead& I16(size_t at, int v) {
    b[at] = static_cast<uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
    return *this;
  }
  THead& I32(size_t at, int64_t v) {
    for (int k = 0; k < 4; ++k) b[at + static_cast<size_t>(k)] = static_cast<uint8_t>((v >> (8 * k)) & 0xFF);
    return *this;
  }
};

void PutRecord(TByteWriter& w, THead h, const std::string& text) {
  h.I16(73, static_cast<int>(text.size()));
  w.Bytes(h.b.data(), h.b.size());
  w.U8(static_cast<uint8_t>(text.size()));
  w.Bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

std::vector<uint8_t> Sections(const TDiagramModel& m, bool legacy = false) {
  TByteWriter w;
  WriteDocumentDiagram(w, legacy, m);
  WriteDiagramObjectsSection(w, legacy, m, "report text");
  return w.Data;
}

bool ReadSections(const std::vector<uint8_t>& data, TDiagramModel& m, Extended v = Current,
                  std::string* report = nullptr) {
  TByteReader r(data);
  std::string text;
  bool has = false;
  const bool ok = ReadDocumentDiagram(r, v, m) && ReadDiagramObjectsSection(r, v, m, text, has);
  if (report) *report = text;
  return ok && r.Remaining() == 0;
}

TDrawObjectRec Object(uint8_t kind, TSmallRect rect, int16_t level = 0) {
  TDrawObjectRec o;
  o.Kind = kind;
  o.ObjRect = rect;
  o.GroupNumber = level;
  return o;
}

// A diagram with one item of every kind.
TDiagramModel FullDiagram() {
  TDiagramModel m;
  m.Main.Background.Present = true;
  m.Main.Background.ExtentX = 2540;
  m.Main.Background.ExtentY = 1270;
  m.Main.Background.Bits = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
  m.Main.GridX = 24;
  m.Main.GridY = 12;
  m.Main.GridColor = 9;
  m.Main.ShowGrid = 1;
  m.Main.ToolBar = {425, 15, 480, 300};
  m.Main.ToolBarShown = 1;
  m.Main.AnimationInterval = 250;
  TDiagramTextRec& t = m.NewText("Plant", dkText, 0);
  t.FontSize = 14;
  t.TextColor = 0x0000FF;
  TDiagramTextRec& in = m.NewText("", dkInput, 0);
  in.VarIndex = 1;
  in.Value = 300;
  in.HasDropDown = true;
  in.DropDownStrings = {"Water", "Air // fluid$='Air'", "R134a"};
  in.DropDownIndex = 1;
  m.NewText("", dkOutput, 0).VarIndex = 2;
  TDiagramHotArea& a = m.AddHotArea("Pump", {10, 10, 60, 40}, 0);
  a.GotoCaption = "Go to main";
  a.UpCaption = "Up";
  m.AddHotArea("PUMP", {70, 10, 120, 40}, 0);
  m.ChildWindows[0].Background.Present = true;
  m.ChildWindows[0].Background.Bits = {1, 2, 3};
  m.ChildWindows[0].Width = 640;
  m.NewText("in the child", dkText, 1);
  for (uint8_t kind = dbCalculate; kind <= dbMovie; ++kind) {
    TDiagramButton b;
    b.Kind = kind;
    b.Bounds = {static_cast<int16_t>(10 * kind), 200, static_cast<int16_t>(10 * kind + 60), 225};
    if (kind != dbMovie) b.Caption = "Button " + std::to_string(kind);
    if (kind == dbLink || kind == dbSaveInputs || kind == dbLoadInputs || kind == dbHelp || kind == dbMovie)
      b.Target = "target.file";
    if (kind == dbCalculate) b.PictureFile = "calc.png";
    m.Buttons.push_back(b);
  }
  TDiagramCheckBox c;
  c.Caption = "Insulated";
  c.CheckedText = "Q = 0\r\n";
  c.UncheckedText = "Q = 10\r\n";
  c.Checked = 1;
  c.ExecuteOnChange = 1;
  m.CheckBoxes.push_back(c);
  TDiagramRadioGroup g;
  g.Caption = "Fluid";
  g.Buttons = {"Water", "Air"};
  g.ButtonTexts = {"F$='Water'\r\n", "F$='Air'\r\n"};
  g.Chosen = 1;
  m.RadioGroups.push_back(g);
  m.ObjectList.Objects.push_back({Object(0, {5, 5, 50, 50}), "", {}});
  TDiagramObject picture{Object(3, {0, 0, 20, 20}), "", {}};
  picture.Rec.Picture = {'<', 's', 'v', 'g', '/', '>'};
  m.ObjectList.Objects.push_back(picture);
  m.ObjectList.Objects.push_back({Object(5, {100, 100, 200, 150}), "{\\rtf1 x}", {}});
  return m;
}

}  // namespace

// Records laid out by hand from the file layout read as the items they stand for.
TEST(DiagramDocument, HandBuiltSectionReadsAsItsItems) {
  TByteWriter w;
  w.I32(0);   // no background
  w.I16(3);   // window record, one input, one string of nothing else
  PutRecord(w, THead().U8(0, 11).I16(23, 20).I16(25, 30).I16(27, 400).I16(29, 20).U8(50, 1).I16(61, 0), "Calculate");
  THead input;
  input.U8(0, 1).I16(1, 2).I16(19, 40).I16(21, 60).I16(27, 0x00FF).I16(29, 0x0000).I16(31, 0x00FF).I16(33, 0x0012)
      .I16(41, 16).I16(61, 0);
  WriteExtended(input.b.data() + 9, 2.5L);
  PutRecord(w, input, "ignored");
  PutRecord(w, THead().U8(0, 0).I16(19, 5).I16(21, 6).I16(41, 10).I16(61, 0), "Title");
  TDiagramModel m;
  TByteReader r(w.Data);
  ASSERT_TRUE(ReadDocumentDiagram(r, Current, m));
  EXPECT_EQ(r.Remaining(), 0u);
  EXPECT_EQ(m.Main.GridX, 20);
  EXPECT_EQ(m.Main.GridY, 30);
  EXPECT_EQ(m.Main.ToolBar.Left, 400);
  EXPECT_EQ(m.Main.ToolBarShown, 1);
  ASSERT_EQ(m.Texts.size(), 2u);
  const TDiagramTextRec& a = m.Texts[0];
  EXPECT_EQ(a.Kind, dkInput);
  EXPECT_EQ(a.VarIndex, 2);
  EXPECT_EQ(a.Value, 2.5L);
  EXPECT_EQ(a.FontSize, 16);
  EXPECT_EQ(a.Bounds.Left, 40);
  EXPECT_EQ(a.Bounds.Right, 9999);  // measured when next drawn
  EXPECT_EQ(a.FillColor, 0x0000FFu);
  EXPECT_EQ(a.TextColor, 0x1200FFu);
  EXPECT_EQ(m.Texts[1].Text, "Title");
  EXPECT_EQ(m.Texts[1].FillColor, 0xFFFFFFu);  // a low half of 0 reads as white
}

// The layout rules of the Part, each on the bytes written.
TEST(DiagramDocument, WrittenLayoutFollowsTheRecordRules) {
  TDiagramModel m;
  TDiagramTextRec& in = m.NewText("", dkInput, 0);
  in.HasDropDown = true;
  in.DropDownStrings = {"a", "bb", "ccc"};
  in.DropDownIndex = 2;
  TByteWriter w;
  WriteDocumentDiagram(w, false, m);
  const std::vector<uint8_t>& d = w.Data;
  auto i16 = [&](size_t at) { return static_cast<int16_t>(d[at] | d[at + 1] << 8); };
  EXPECT_EQ(i16(0), 0);                 // marker: no background
  EXPECT_EQ(i16(4), 1 + 1 + 3);         // R counts the window record, the item and its three strings
  const size_t item = 6 + 75 + 1 + 9;   // after the window record and "Calculate"
  EXPECT_EQ(d[item], dkInput);
  EXPECT_EQ(i16(item + 3), 2);          // the selected string
  EXPECT_EQ(i16(item + 65), 3);         // the strings that follow
  EXPECT_EQ(i16(item + 73), 1);
  EXPECT_EQ(d[item + 76], '1');         // the item's own text is "1"
  const size_t first = item + 75 + 2;
  EXPECT_EQ(i16(first + 19), -100);
  EXPECT_EQ(d[first + 67], 1);
  EXPECT_EQ(i16(first + 73), 2);        // string length + 1
  EXPECT_EQ(d[first + 75], 1);          // the length byte, "a", then a byte of nothing
  EXPECT_EQ(d[first + 76], 'a');
  EXPECT_EQ(d[first + 77], 0);
}

TEST(DiagramDocument, FullDiagramSavesTheSameBytesTwice) {
  const TDiagramModel m = FullDiagram();
  const std::vector<uint8_t> first = Sections(m);
  TDiagramModel back;
  std::string report;
  ASSERT_TRUE(ReadSections(first, back, Current, &report));
  EXPECT_EQ(report, "report text");
  const std::vector<uint8_t> second = Sections(back);
  TDiagramModel again;
  ASSERT_TRUE(ReadSections(second, again));
  EXPECT_EQ(Sections(again), second);
  // What came back.
  ASSERT_EQ(back.Texts.size(), 4u);
  EXPECT_EQ(back.Texts[1].DropDownStrings, (std::vector<std::string>{"Water", "Air // fluid$='Air'", "R134a"}));
  EXPECT_EQ(back.Texts[1].DropDownIndex, 1);
  EXPECT_EQ(back.Texts[0].TextColor, 0x0000FFu);
  EXPECT_EQ(back.Texts[3].Level, 1);
  // Two hot areas of the same name share one child window; its background is kept as bytes.
  ASSERT_EQ(back.HotAreas.size(), 2u);
  EXPECT_EQ(back.HotAreas[0].Child, back.HotAreas[1].Child);
  ASSERT_EQ(back.ChildWindows.size(), 1u);
  EXPECT_EQ(back.ChildWindows[0].Background.Bits, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(back.ChildWindows[0].Width, 640);
  EXPECT_EQ(back.HotAreas[0].GotoCaption, "Go to main");
  // A background no reader understands is kept whole.
  EXPECT_EQ(back.Main.Background.Bits, m.Main.Background.Bits);
  ASSERT_EQ(back.Buttons.size(), 8u);
  EXPECT_EQ(back.Buttons[0].PictureFile, "calc.png");
  EXPECT_EQ(back.Buttons[dbLink - dbCalculate].Caption, "Button 7");
  EXPECT_EQ(back.Buttons[dbLink - dbCalculate].Target, "target.file");
  EXPECT_EQ(back.Buttons[dbMovie - dbCalculate].Target, "target.file");
  ASSERT_EQ(back.CheckBoxes.size(), 1u);
  EXPECT_EQ(back.CheckBoxes[0].Checked, 1);
  EXPECT_EQ(back.CheckBoxes[0].CheckedText, "Q = 0\r\n");
  EXPECT_EQ(back.CheckBoxes[0].ExecuteOnChange, 1);
  ASSERT_EQ(back.RadioGroups.size(), 1u);
  EXPECT_EQ(back.RadioGroups[0].Chosen, 1);
  EXPECT_EQ(back.RadioGroups[0].ButtonTexts[1], "F$='Air'\r\n");
  ASSERT_EQ(back.Objects().size(), 3u);
  EXPECT_EQ(back.Objects()[1].Rec.Picture, m.Objects()[1].Rec.Picture);
  EXPECT_EQ(back.Objects()[2].RichText, "{\\rtf1 x}");
}

// The statements of check boxes and radio buttons are equations: a document
// written under a decimal comma means under a decimal point what it meant
// there (and back), as its equations and drop-down statements do.
TEST(DiagramDocument, ChoiceStatementsFollowTheDecimalSeparator) {
  struct {
    char written, reading;
    const char* stored;
    const char* read;
  } cases[] = {
      {',', '.', "zz = 2,5\r\nw = MAX(1;2)\r\n", "zz = 2.5\r\nw = MAX(1,2)\r\n"},
      {'.', ',', "zz = 2.5\r\nw = MAX(1,2)\r\n", "zz = 2,5\r\nw = MAX(1;2)\r\n"},
      {'.', '.', "zz = 2.5\r\n", "zz = 2.5\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    TDiagramModel m;
    TDiagramCheckBox box;
    box.Caption = "Extra";
    box.UncheckedText = c.stored;
    box.CheckedText = c.stored;
    m.CheckBoxes.push_back(box);
    TDiagramRadioGroup g;
    g.Caption = "Choice";
    g.Buttons = {"One", "Two"};
    g.ButtonTexts = {c.stored, ""};
    m.RadioGroups.push_back(g);
    const std::vector<uint8_t> data = Sections(m);
    const char savedSeparator = Settings.DecimalSeparator, savedFile = Settings.FileDecimalSeparator;
    SetDecimalSeparator(c.reading);
    Settings.FileDecimalSeparator = c.written;
    TDiagramModel back;
    const bool ok = ReadSections(data, back);
    SetDecimalSeparator(savedSeparator);
    Settings.FileDecimalSeparator = savedFile;
    ASSERT_TRUE(ok);
    ASSERT_EQ(back.CheckBoxes.size(), 1u);
    EXPECT_EQ(back.CheckBoxes[0].UncheckedText, c.read);
    EXPECT_EQ(back.CheckBoxes[0].CheckedText, c.read);
    ASSERT_EQ(back.RadioGroups.size(), 1u);
    EXPECT_EQ(back.RadioGroups[0].ButtonTexts[0], c.read);
  }
}

// A button's standard icon, or its absence, survives the document: the
// icon field of plot, print and link buttons, the no-icon byte of the others.
TEST(DiagramDocument, ButtonIconsSurviveTheDocument) {
  struct Case {
    uint8_t Kind;
    uint8_t NoIcon;
    int16_t Icon;
    int Field47, Byte51;
  };
  const Case cases[] = {
      {dbPrint, 0, 0, 1, 1}, {dbPrint, 1, 0, 0, 1}, {dbPlot, 0, 0, 1, 1}, {dbPlot, 1, 0, 0, 1},
      {dbLink, 0, 5, 5, 1},  {dbLink, 1, 0, 0, 1},  {dbCalculate, 0, 0, 0, 0}, {dbCalculate, 1, 0, 0, 1},
      {dbSaveInputs, 0, 0, 0, 1}, {dbSaveInputs, 1, 0, 0, 1}, {dbLoadInputs, 0, 0, 0, 1},
      {dbLoadInputs, 1, 0, 0, 1}, {dbHelp, 0, 0, 0, 1}, {dbHelp, 1, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << int(c.Kind) << " no icon " << int(c.NoIcon));
    TDiagramModel m;
    TDiagramButton b;
    b.Kind = c.Kind;
    b.NoIcon = c.NoIcon;
    b.Icon = c.Icon;
    b.Caption = "Print";
    b.Bounds = {10, 10, 80, 35};
    m.Buttons.push_back(b);
    TByteWriter w;
    WriteDocumentDiagram(w, false, m);
    const std::vector<uint8_t>& d = w.Data;
    const size_t at = 6 + 75 + 1 + 9;  // after the window record and "Calculate"
    ASSERT_GT(d.size(), at + 75);
    EXPECT_EQ(d[at], c.Kind);
    EXPECT_EQ(static_cast<int16_t>(d[at + 47] | d[at + 48] << 8), c.Field47);
    EXPECT_EQ(d[at + 51], c.Byte51);
    TDiagramModel back;
    TByteReader r(d);
    ASSERT_TRUE(ReadDocumentDiagram(r, Current, back));
    ASSERT_EQ(back.Buttons.size(), 1u);
    EXPECT_EQ(back.Buttons[0].NoIcon, c.NoIcon);
    EXPECT_EQ(back.Buttons[0].Caption, "Print");
  }
}

// Rules of the reader, each shown on a small diagram.
TEST(DiagramDocument, ReaderRules) {
  {  // A link button's text without the character 1 is all caption.
    TByteWriter w;
    w.I32(0);
    w.I16(2);
    PutRecord(w, THead().U8(0, 11), "Calculate");
    PutRecord(w, THead().U8(0, dbLink).I16(19, 1).I16(23, 50).I16(25, 20), "Caption only");
    TDiagramModel m;
    TByteReader r(w.Data);
    ASSERT_TRUE(ReadDocumentDiagram(r, Current, m));
    ASSERT_EQ(m.Buttons.size(), 1u);
    EXPECT_EQ(m.Buttons[0].Caption, "Caption only");
    EXPECT_EQ(m.Buttons[0].Target, "");
  }
  {  // A print button of level 3 with two hot areas is not re-created.
    TDiagramModel m;
    m.AddHotArea("a", {0, 0, 5, 5}, 0);
    m.AddHotArea("b", {0, 0, 5, 5}, 0);
    TDiagramButton p;
    p.Kind = dbPrint;
    p.Level = 3;
    p.Bounds = {1, 1, 20, 20};
    m.Buttons.push_back(p);
    TDiagramModel back;
    ASSERT_TRUE(ReadSections(Sections(m), back));
    EXPECT_TRUE(back.Buttons.empty());
  }
  {  // A picture with no data disappears; a check box of a file before 7.809 reads unchecked.
    TDiagramModel m;
    m.ObjectList.Objects.push_back({Object(3, {0, 0, 9, 9}), "", {}});
    TDiagramCheckBox c;
    c.Checked = 1;
    m.CheckBoxes.push_back(c);
    TDiagramModel back;
    ASSERT_TRUE(ReadSections(Sections(m), back, 7.8L));
    EXPECT_TRUE(back.Objects().empty());
    ASSERT_EQ(back.CheckBoxes.size(), 1u);
    EXPECT_EQ(back.CheckBoxes[0].Checked, 0);
  }
}

// A file before 5.5 keeps a child window's background in a file of its own
// beside the document, named by the child-background record; a missing file
// (or a name that leaves the folder) leaves the child without a background
// and the records after it are read on.
TEST(DiagramDocument, OlderFilesTakeAChildBackgroundFromItsSideFile) {
  const kovtest::TTempFolder folder("diagram_side_background");
  const std::vector<uint8_t> bits = {'w', 'm', 'f', 0, 7};
  {
    TByteWriter side;
    side.I32(16);
    for (int word : {8, 2540, 1270, 0}) side.I16(static_cast<int16_t>(word));
    side.I32(static_cast<int32_t>(bits.size()));
    side.Bytes(bits.data(), bits.size());
    int io = 0;
    // The record names the file in the document's text: "\xC3\xA9" there is
    // "Ã©", whose file name is not "é".
    for (const std::string& name : {std::string("PLANT_1.WMF"), TextFileName("\xC3\xA9_1.WMF")})
      ASSERT_TRUE(WriteFileBytes((folder.Path() / name).string(), side.Data, io));
  }
  struct Case {
    const char* name;
    bool found;
  } cases[] = {{"PLANT_1.WMF", true}, {"OTHER_1.WMF", false}, {"../PLANT_1.WMF", false}, {"\xC3\xA9_1.WMF", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TByteWriter w;
    w.I32(0);
    w.I16(5);
    PutRecord(w, THead().U8(0, 11), "Calculate");
    PutRecord(w, THead().I16(3, -1).I16(19, 10).I16(21, 10).I16(23, 50).I16(25, 40).I16(31, 300).I16(61, -1), "Pump");
    PutRecord(w, THead().I16(3, -1).I16(61, -3), "Go\x01Up");
    PutRecord(w, THead().I16(3, -1).I16(27, 12).I16(29, 34).I16(61, -2), c.name);
    PutRecord(w, THead().U8(0, 0).I16(19, 5).I16(21, 6).I16(61, 0), "After");
    TDiagramModel m;
    TByteReader r(w.Data);
    ASSERT_TRUE(ReadDocumentDiagram(r, 5.0L, m, folder.Path().string()));
    EXPECT_EQ(r.Remaining(), 0u);
    ASSERT_EQ(m.HotAreas.size(), 1u);
    const TDiagramBackground& b = m.ChildWindows[0].Background;
    EXPECT_EQ(b.Present, c.found);
    if (c.found) {
      EXPECT_EQ(b.Bits, bits);
      EXPECT_EQ(b.ExtentX, 2540);
      EXPECT_EQ(b.OriginX, 12);
      EXPECT_EQ(b.OriginY, 34);
    }
    ASSERT_EQ(m.Texts.size(), 1u);
    EXPECT_EQ(m.Texts[0].Text, "After");
  }
}

// An object record of a kind the program does not know is passed over with a
// beep; the objects around it stay.
TEST(DiagramDocument, ObjectOfUnknownKindIsSkippedWithABeep) {
  TByteWriter w;
  w.I16(3);
  for (uint8_t kind : {0, 9, 0}) {
    TDrawObjectRec o;
    o.Kind = kind;
    o.ObjRect = {1, 2, 30, 40};
    TByteWriter one;
    WriteDrawObject(one, o);
    w.Bytes(one.Data.data(), one.Data.size());
  }
  TDiagramModel m;
  TByteReader r(w.Data);
  std::string report;
  bool has = false;
  HeadlessUI().BeepCount = 0;
  kov::Run.LastBeepTick = HeadlessUI().TickCount() - 5000u;  // no beep just before
  ASSERT_TRUE(ReadDiagramObjectsSection(r, Current, m, report, has));
  EXPECT_EQ(m.Objects().size(), 2u);
  EXPECT_EQ(HeadlessUI().BeepCount, 1);
}

// A group with two lines and one text item: group record, nested count 4,
// two line records, a text-items marker and one run record.
TEST(DiagramDocument, GroupIsStoredWithItsMembers) {
  TDiagramModel m;
  m.ObjectList.Objects.push_back({Object(0, {0, 0, 10, 10}), "", {}});
  m.ObjectList.Objects.push_back({Object(0, {20, 0, 30, 10}), "", {}});
  m.NewText("label", dkText, 0);
  m.SelectAll(0);
  ASSERT_TRUE(m.GroupSelection(0));
  ASSERT_EQ(m.Objects().size(), 1u);
  ASSERT_TRUE(m.Texts.empty());
  TByteWriter w;
  WriteDiagramObjectsSection(w, false, m, "");
  const std::vector<uint8_t>& d = w.Data;
  auto i16 = [&](size_t at) { return static_cast<int16_t>(d[at] | d[at + 1] << 8); };
  EXPECT_EQ(i16(0), 1 + 1);           // the group and the report record
  EXPECT_EQ(d[2], 3);                 // the group is a picture
  EXPECT_NE(d[2 + 103], 0);           // with members
  EXPECT_EQ(i16(2 + 115), 4);
  EXPECT_EQ(d[2 + 115 + 2], 0);       // line
  EXPECT_EQ(d[2 + 115 + 2 + 115], 0); // line
  EXPECT_EQ(d[2 + 115 + 2 + 230], 4); // marker
  EXPECT_EQ(d[2 + 115 + 2 + 345], dkText);
  TDiagramModel back;
  TByteReader r(d);
  std::string report;
  bool has = false;
  ASSERT_TRUE(ReadDiagramObjectsSection(r, Current, back, report, has));
  ASSERT_EQ(back.Objects().size(), 1u);
  ASSERT_TRUE(back.Objects()[0].IsGroup());
  EXPECT_EQ(back.Objects()[0].Members[0].Objects.size(), 2u);
  ASSERT_EQ(back.Objects()[0].Members[0].Texts.size(), 1u);
  EXPECT_EQ(back.Objects()[0].Members[0].Texts[0].Text, "label");
  EXPECT_TRUE(back.Texts.empty());  // members are not diagram text items
  // Ungrouping gives the members back at the ends of their lists.
  back.SelectAll(0);
  EXPECT_EQ(back.UngroupSelection(0), 1);
  EXPECT_EQ(back.Objects().size(), 2u);
  ASSERT_EQ(back.Texts.size(), 1u);
  EXPECT_EQ(back.Texts[0].Text, "label");
}

TEST(DiagramDocument, LegacyLayoutNamesWhatItLeavesOut) {
  struct Case {
    const char* why;
    bool checkBox, childBackground;
    std::string lost;
  } cases[] = {
      {"plain items survive", false, false, ""},
      {"check boxes need the current layout", true, false, "diagram drawings"},
      {"child backgrounds went to side files", false, true, "diagram"},
      {"both", true, true, "diagram and diagram drawings"},
  };
  for (const Case& c : cases) {
    TDiagramModel m;
    m.NewText("x", dkText, 0);
    if (c.checkBox) m.CheckBoxes.emplace_back();
    if (c.childBackground) {
      m.AddHotArea("h", {0, 0, 9, 9}, 0);
      m.ChildWindows[0].Background.Present = true;
    }
    EXPECT_EQ(DiagramLeftOutOfLegacy(m), c.lost) << c.why;
    // The legacy layout reads back by its own version.
    TDiagramModel back;
    EXPECT_TRUE(ReadSections(Sections(m, true), back, 5.182L)) << c.why;
    ASSERT_EQ(back.Texts.size(), 1u) << c.why;
    EXPECT_EQ(back.Texts[0].Text, "x") << c.why;
  }
}

// Every truncation and a few thousand byte flips end without a crash.
TEST(DiagramDocument, ReaderSurvivesDamagedSections) {
  const std::vector<uint8_t> good = Sections(FullDiagram());
  for (size_t n = 0; n < good.size(); ++n) {
    TDiagramModel m;
    EXPECT_FALSE(ReadSections(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(n)), m)) << n;
  }
  std::mt19937 rng(7);
  for (int i = 0; i < 3000; ++i) {
    std::vector<uint8_t> bad = good;
    for (int k = 0; k < 3; ++k) bad[rng() % bad.size()] = static_cast<uint8_t>(rng());
    TDiagramModel m;
    ReadSections(bad, m);
  }
}
