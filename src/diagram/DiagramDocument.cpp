/*
 * Reads and writes the two diagram parts of a document: a section of run records with windows, hot
 * areas, buttons and text items, and a section of drawing objects with check boxes and radio
 * groups. A run record is a fixed head followed by a short text, and the numbers at fixed places
 * in the head decide what it is. Reading depends on the document's version at many points, while
 * writing uses one current form plus a reduced legacy form. Order carries meaning: records after a
 * hot area belong to it, and buttons are checked against the hot areas already read. The last part
 * turns window backgrounds into picture objects.
 */
#include "diagram/DiagramDocument.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/Records.h"
#include "core/RunState.h"
#include "core/StateRegistry.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "diagram/DiagramEditing.h"

namespace kov {

namespace {

// Largest picture or text data believed (anything larger is a damaged file).
constexpr int32_t MaxDataBytes = 1 << 28;
// The top list has depth 0, so lists down to depth 32 are read and one at depth 33 fails the
// section. The limit keeps a damaged file from exhausting the stack.
constexpr int MaxGroupDepth = 32;

// Low byte first. The bytes are joined as an int and then cut to 16 bits, so FF FF reads as -1.
int16_t I16At(const uint8_t* b, size_t at) { return static_cast<int16_t>(b[at] | b[at + 1] << 8); }
int32_t I32At(const uint8_t* b, size_t at) {
  return static_cast<int32_t>(static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
                              static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24);
}
// Keeps the low 16 bits whatever the sign: -1 is stored as FF FF and I16At gives -1 again.
void PutI16(uint8_t* b, size_t at, int v) {
  b[at] = static_cast<uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}
// Takes 64 bits so that unsigned colours and signed values both arrive without a change of sign;
// only the low 32 bits are stored.
void PutI32(uint8_t* b, size_t at, int64_t v) {
  for (int k = 0; k < 4; ++k) b[at + static_cast<size_t>(k)] = static_cast<uint8_t>((v >> (8 * k)) & 0xFF);
}
TSmallRect RectAt(const uint8_t* b, size_t at) {
  return {I16At(b, at), I16At(b, at + 2), I16At(b, at + 4), I16At(b, at + 6)};
}
void PutRect(uint8_t* b, size_t at, const TSmallRect& r) {
  PutI16(b, at, r.Left);
  PutI16(b, at + 2, r.Top);
  PutI16(b, at + 4, r.Right);
  PutI16(b, at + 6, r.Bottom);
}

// One run record as read: its head and its text.
struct TRunRecord {
  TRunHead Head{};
  std::string Text;
};

bool ReadRunRecord(TByteReader& R, Extended v, TRunRecord& rec) {
  R.Bytes(rec.Head.data(), rec.Head.size());
  if (R.Failed()) return false;
  // The head's last word gives the text length. A length outside 0 to 255 is taken as 0, yet the
  // one extra byte below is still read.
  int l = I16At(rec.Head.data(), 73);
  if (l > 255 || l < 0) l = 0;
  // Both forms of the text take one byte more than the length: before 4.202 a zero at the end,
  // from then on a length byte in front. With length 5, six bytes are read either way.
  std::string raw(static_cast<size_t>(l) + 1, '\0');
  R.Bytes(reinterpret_cast<uint8_t*>(raw.data()), raw.size());
  if (R.Failed()) return false;
  if (v < 4.202L) {
    rec.Text = raw.substr(0, raw.find('\0'));
  } else {
    // The length byte and the head may disagree, so the smaller one counts and the text never
    // reaches past the bytes read.
    const size_t n = std::min<size_t>(static_cast<uint8_t>(raw[0]), static_cast<size_t>(l));
    rec.Text = raw.substr(1, n);
  }
  return true;
}

// Writes the form with the length byte in front. The text is cut to 255 bytes because its length
// must fit in that byte, and the head is a copy so that the length can be put into it.
void WriteRunRecord(TByteWriter& W, TRunHead head, const std::string& text) {
  const std::string t = text.substr(0, 255);
  PutI16(head.data(), 73, static_cast<int>(t.size()));
  W.Bytes(head.data(), head.size());
  W.U8(static_cast<uint8_t>(t.size()));
  W.Bytes(reinterpret_cast<const uint8_t*>(t.data()), t.size());
}

// A background: marker, the four words, the size and the bits.
bool ReadBackground(TByteReader& R, TDiagramBackground& b) {
  const int32_t marker = R.I32();
  if (R.Failed()) return false;
  // A marker of 0 or below means no background. Nothing follows it, and the read counts as a
  // success with Present left as it was.
  if (marker <= 0) return true;
  b.Present = true;
  b.MapMode = R.I16();
  b.ExtentX = R.I16();
  b.ExtentY = R.I16();
  R.I16();  // the low half of a handle: carries nothing
  const int32_t n = R.I32();
  // The size is tested against the limit and the bytes left before the vector grows. On failure
  // the half-read background is emptied, so Present does not stay set.
  if (R.Failed() || n < 0 || n > MaxDataBytes || !R.Has(static_cast<size_t>(n))) {
    b = TDiagramBackground();
    return false;
  }
  b.Bits.resize(static_cast<size_t>(n));
  R.Bytes(b.Bits.data(), b.Bits.size());
  return !R.Failed();
}

// The background of a child window that an older file kept in a file of its
// own, named by the record, in the document's folder. Only a plain file name
// is followed; a missing or unreadable file leaves the window without one.
// The record's name is the document's text: its file system name joins the
// folder.
TDiagramBackground SideFileBackground(const std::string& folder, const std::string& name) {
  // Names with a slash or backslash and the two dot names are refused, which keeps the path built
  // below inside the folder.
  if (folder.empty() || name.empty() || name == "." || name == ".." ||
      name.find_first_of("/\\") != std::string::npos)
    return TDiagramBackground();
  const std::string dir = folder.back() == '/' ? folder : folder + "/";
  // The name is tried as stored and then in lower case, which matters on file systems that tell
  // the two apart.
  for (const std::string& candidate : {TextFileName(name), TextFileName(LowerCase1252(name))}) {
    std::vector<uint8_t> bytes;
    int io = 0;
    if (!NonRegularFileKind(dir + candidate).empty() ||
        !ReadFileBytes(dir + candidate, bytes, io, static_cast<size_t>(MaxDataBytes)))
      continue;
    TByteReader r(bytes);
    TDiagramBackground b;
    // The first candidate that can be opened decides. If its content is no background, the other
    // spelling is not tried.
    if (ReadBackground(r, b)) return b;
    return TDiagramBackground();
  }
  return TDiagramBackground();
}

// The counterpart of ReadBackground, field by field. The reader only needs a positive marker, and
// the zero word fills the place of the handle it skips.
void WriteBackgroundData(TByteWriter& W, const TDiagramBackground& b) {
  W.I32(16);
  W.I16(b.MapMode);
  W.I16(b.ExtentX);
  W.I16(b.ExtentY);
  W.I16(0);
  W.I32(static_cast<int32_t>(b.Bits.size()));
  W.Bytes(b.Bits.data(), b.Bits.size());
}

// ---- Window records

void DecodeWindowRecord(const TRunHead& h, Extended v, TDiagramWindowState& w, bool main) {
  // Fields that the document's version does not have keep the values already in w. The animation
  // settings are taken from the main window's record only.
  const uint8_t* b = h.data();
  w.Raw = h;
  if (main && v >= 4.884L) {
    w.ToolBar = RectAt(b, 27);
    // In distributable mode the tool bar starts hidden whatever the document says.
    w.ToolBarShown = Run.DistributableMode ? 0 : b[50];
  }
  if (v >= 7.0L) {
    w.GridX = I16At(b, 23);
    w.GridY = I16At(b, 25);
    w.GridColor = I16At(b, 39);
    w.ShowGrid = b[49];
    if (main) {
      w.AnimationBarLeft = I16At(b, 19);
      w.AnimationBarTop = I16At(b, 21);
      w.AnimationInterval = I16At(b, 71);
      w.AnimationLoop = b[68];
      w.AnimationBarHidden = b[67];
      w.AnimationAction = I16At(b, 55);
      w.AnimationTable = I16At(b, 57);
    }
  }
}

// Builds the record from zeros, not from the Raw head that was read. The place of the animation
// bar comes from the main window even in a child's record, while the other animation settings are
// written for the main window alone.
TRunHead EncodeWindowRecord(const TDiagramWindowState& w, const TDiagramWindowState& main, bool isMain) {
  TRunHead h{};
  uint8_t* b = h.data();
  // The reader recognises a window record by this kind.
  b[0] = 11;
  PutI16(b, 19, main.AnimationBarLeft);
  PutI16(b, 21, main.AnimationBarTop);
  PutI16(b, 23, w.GridX);
  PutI16(b, 25, w.GridY);
  PutRect(b, 27, w.ToolBar);
  PutI16(b, 39, w.GridColor);
  b[49] = w.ShowGrid;
  b[50] = w.ToolBarShown;
  if (isMain) {
    PutI16(b, 55, w.AnimationAction);
    PutI16(b, 57, w.AnimationTable);
    b[67] = w.AnimationBarHidden;
    b[68] = w.AnimationLoop;
    PutI16(b, 71, w.AnimationInterval);
  }
  PutI16(b, 61, w.Level);
  return h;
}

// ---- Buttons

bool ReadButton(const TRunRecord& rec, Extended v, int hotAreas, TDiagramButton& btn) {
  // Returning false drops this button only; its record has been read in full, so the caller goes
  // on with the next one.
  const uint8_t* b = rec.Head.data();
  btn = TDiagramButton();
  btn.Raw = rec.Head;
  btn.Kind = b[0];
  // These four kinds keep their level at 61 and the others at 3. For a calculate button the word
  // at 3 is its table choice instead.
  const bool levelAt61 = btn.Kind == dbCalculate || btn.Kind == dbSaveInputs || btn.Kind == dbLoadInputs ||
                         btn.Kind == dbHelp;
  btn.Level = I16At(b, levelAt61 ? 61 : 3);
  // A print button for a window that does not exist is dropped, while other kinds with such a
  // level move to the main window, level 0.
  if (btn.Kind == dbPrint && btn.Level > hotAreas) return false;
  if (btn.Level < 0 || btn.Level > hotAreas) btn.Level = 0;
  btn.Bounds = RectAt(b, 19);
  // A button beyond the left edge is slid in with its width kept: left -5 and right 40 become 0
  // and 45. The top edge is treated the same way below.
  if (btn.Bounds.Left < 0) {
    btn.Bounds.Right = static_cast<int16_t>(btn.Bounds.Right - btn.Bounds.Left);
    btn.Bounds.Left = 0;
  }
  if (btn.Bounds.Top < 0) {
    btn.Bounds.Bottom = static_cast<int16_t>(btn.Bounds.Bottom - btn.Bounds.Top);
    btn.Bounds.Top = 0;
  }
  btn.Shown = b[50];
  btn.Setting = I16At(b, 1);
  btn.Icon = I16At(b, 47);
  btn.NoIcon = b[51];
  std::string caption = rec.Text, target;
  if (btn.Kind == dbLink || btn.Kind == dbSaveInputs || btn.Kind == dbLoadInputs || btn.Kind == dbHelp) {
    // The record has one text, so these kinds store caption and target in it with a byte of value
    // 1 between them. Without that byte the whole text is the caption.
    const size_t one = caption.find('\x01');
    if (one != std::string::npos) {
      target = caption.substr(one + 1);
      caption.resize(one);
    }
  }
  btn.Target = target;
  // A negative icon means that the text is the name of a picture file. A link with icon -3 and a
  // movie button are the exceptions.
  const bool picture = btn.Icon < 0 && !(btn.Kind == dbLink && btn.Icon == -3) && btn.Kind != dbMovie;
  // Plot, print and link buttons keep their icon only in the icon field (below 1: none);
  // their no-icon byte is set whatever the icon.
  if (btn.Kind == dbPlot || btn.Kind == dbPrint || btn.Kind == dbLink) btn.NoIcon = btn.Icon < 1 ? 1 : 0;
  if (picture) btn.PictureFile = caption;
  else btn.Caption = caption;
  switch (btn.Kind) {
    case dbCalculate:
      if (v < 6.757L && b[67]) return false;
      // A calculate button of no size is dropped.
      if (btn.Bounds.Right == btn.Bounds.Left && btn.Bounds.Bottom == btn.Bounds.Top) return false;
      btn.TableChoice = I16At(b, 3);
      btn.Hidden = b[67];
      btn.SkipConfirmations = b[49];
      btn.NameVar = I16At(b, 71);
      btn.XVar = I16At(b, 35);
      btn.YVar = I16At(b, 37);
      break;
    case dbPlot:
      btn.XVar = I16At(b, 35);
      btn.YVar = I16At(b, 37);
      break;
    case dbLink:
      if (v >= 7.025L) {
        btn.XVar = I16At(b, 35);
        btn.YVar = I16At(b, 37);
      }
      if (btn.Icon == -3) btn.Hidden = 1;
      break;
    case dbPrint:
      if (btn.Setting != 0 && btn.Setting != 1) btn.Setting = 0;
      break;
    case dbMovie:
      btn.Caption.clear();
      // Taken from the whole record text, since a movie button has no caption.
      btn.Target = rec.Text;  // the movie file
      btn.MovieFlags = {b[52], b[53], b[67]};
      btn.MovieFlag49 = b[49];
      btn.MovieValue55 = I16At(b, 55);
      btn.MovieValue57 = I16At(b, 57);
      for (int k = 0; k < 4; ++k) btn.MovieValues[static_cast<size_t>(k)] = I16At(b, 39 + 2 * static_cast<size_t>(k));
      break;
    default:  // save, load, help
      // Before these versions, a set byte 67 drops the button; from then on the byte is read as
      // its hidden flag.
      if (b[67] && v < (btn.Kind == dbHelp ? 7.141L : 7.143L)) return false;
      btn.Hidden = b[67];
      if (btn.Kind == dbHelp ? v >= 7.04L : v >= 7.043L) {
        btn.XVar = I16At(b, 35);
        btn.YVar = I16At(b, 37);
      }
      // Their no-icon byte is 49; byte 51 is set whatever the icon.
      btn.NoIcon = b[49] ? 1 : 0;
      break;
  }
  return true;
}

// The counterpart of ReadButton. Each kind must put its level, icon and flags where the reader
// looks for them, so a change to an offset has to be made in both functions.
void WriteButton(TByteWriter& W, const TDiagramButton& btn) {
  TRunHead h{};
  uint8_t* b = h.data();
  b[0] = btn.Kind;
  PutRect(b, 19, btn.Bounds);
  b[50] = btn.Shown;
  // The value for all kinds but calculate, which stores its real no-icon flag here. The reader
  // takes the flag of the other kinds from the icon word or from byte 49.
  b[51] = 1;
  PutI16(b, 1, btn.Setting);
  const bool picture = !btn.PictureFile.empty();
  std::string text = picture ? btn.PictureFile : btn.Caption;
  switch (btn.Kind) {
    case dbCalculate:
      PutI16(b, 3, btn.TableChoice);
      PutI16(b, 35, btn.XVar);
      PutI16(b, 37, btn.YVar);
      // With -1 the reader takes the text as a picture file, so it must be written exactly when
      // the text is one.
      PutI16(b, 47, picture ? -1 : 0);
      b[49] = btn.SkipConfirmations;
      b[51] = btn.NoIcon;
      PutI16(b, 61, btn.Level);
      b[67] = btn.Hidden;
      PutI16(b, 71, btn.NameVar);
      break;
    case dbPlot:
    case dbPrint:
      PutI16(b, 3, btn.Level);
      if (btn.Kind == dbPlot) {
        PutI16(b, 35, btn.XVar);
        PutI16(b, 37, btn.YVar);
      }
      // 0 no icon, 1 the standard icon.
      PutI16(b, 47, picture ? -1 : btn.NoIcon ? 0 : 1);
      break;
    case dbLink:
      PutI16(b, 3, btn.Level);
      PutI16(b, 35, btn.XVar);
      PutI16(b, 37, btn.YVar);
      // The order of the tests matters: -3 marks a hidden link and wins over a picture, a picture
      // wins over the no-icon flag, and only then is the icon number itself stored.
      PutI16(b, 47, btn.Icon == -3 ? -3 : picture ? -1 : btn.NoIcon ? 0 : btn.Icon);
      text += '\x01' + btn.Target;
      break;
    case dbMovie:
      PutI16(b, 3, btn.Level);
      for (int k = 0; k < 4; ++k) PutI16(b, 39 + 2 * static_cast<size_t>(k), btn.MovieValues[static_cast<size_t>(k)]);
      PutI16(b, 47, btn.Icon);
      b[49] = btn.MovieFlag49;
      b[52] = btn.MovieFlags[0];
      b[53] = btn.MovieFlags[1];
      b[67] = btn.MovieFlags[2];
      PutI16(b, 55, btn.MovieValue55);
      PutI16(b, 57, btn.MovieValue57);
      text = btn.Target;
      break;
    default:  // save, load, help
      if (btn.Kind == dbHelp) PutI16(b, 1, 0);
      PutI16(b, 35, btn.XVar);
      PutI16(b, 37, btn.YVar);
      PutI16(b, 47, picture ? -1 : 0);
      b[49] = btn.NoIcon;
      PutI16(b, 61, btn.Level);
      b[67] = btn.Hidden;
      text += '\x01' + btn.Target;
      break;
  }
  WriteRunRecord(W, h, text);
}

// ---- Text items

// The drop-down string record of one string.
void WriteDropDownString(TByteWriter& W, const std::string& s) {
  // Cut to 253 so that the length byte, the text and the closing zero fit in 255 bytes.
  const std::string t = s.substr(0, 253);
  TRunHead h{};
  uint8_t* b = h.data();
  PutI16(b, 19, -100);
  PutI16(b, 27, -100);
  b[67] = 1;
  // The head counts the closing zero and ReadRunRecord reads one byte more than the head says. For
  // "abc" the head has 4 and the five bytes are 3, a, b, c, 0.
  PutI16(b, 73, static_cast<int>(t.size()) + 1);
  W.Bytes(h.data(), h.size());
  W.U8(static_cast<uint8_t>(t.size()));
  W.Bytes(reinterpret_cast<const uint8_t*>(t.data()), t.size());
  W.U8(0);
}

// Changes a copy, so saving leaves the item in the model as it is. The item's own record comes
// first and the records of its drop-down strings follow directly.
void WriteTextItem(TByteWriter& W, const TDiagramTextRec& item) {
  TDiagramTextRec t = item;
  std::string text = t.Text;
  if (t.HasDropDown) {
    t.DropDownCount = static_cast<int16_t>(t.DropDownStrings.size());
    // An item with a drop-down list stores this short text in place of its own; its strings are in
    // the records that follow.
    text = "1";
  }
  if (t.Level >= 0) {
    // The head has room for 16-bit words only, so each colour is split into low and high half: a
    // fill of 0xFF8040 is stored as 0x8040 and 0x00FF. The fill comes before the text colour, as
    // FinishTextItem reads them.
    t.StoredColors = {static_cast<int16_t>(t.FillColor & 0xFFFF), static_cast<int16_t>(t.FillColor >> 16),
                      static_cast<int16_t>(t.TextColor & 0xFFFF), static_cast<int16_t>(t.TextColor >> 16)};
  }
  if (t.StringsFile > 0) {
    const std::string file = GetStringConstant(t.StringsFile);
    // The file's name is stored as the text only when the file can be located; otherwise the
    // reference is dropped from the record and the item's text is kept.
    if (!LocatedFilePath(TextFileName(file)).empty()) text = file;
    else t.StringsFile = 0;
  }
  text = text.substr(0, 255);
  t.TextLength = static_cast<int16_t>(text.size());
  WriteRunRecord(W, EncodeTextHead(t), text);
  if (t.HasDropDown)
    for (const std::string& s : t.DropDownStrings) WriteDropDownString(W, s);
}

// The variable of an input or output item, or nullptr.
TVariableRec* ItemVariable(const TDiagramTextRec& t) {
  // The index comes from the document, so it is checked against the variable count before it is
  // used.
  const TProblemRec* m = Workspace.MainProblem;
  if (!m || t.VarIndex < 1 || t.VarIndex > m->Model.VariableCount) return nullptr;
  return m->Var(t.VarIndex);
}

// Reads the rest of a text item: colours, text, drop-down strings, the value.
// Counter advances by the drop-down string records read.
bool FinishTextItem(TByteReader& R, Extended v, const TRunRecord& rec, TDiagramTextRec& t, int& counter,
                    bool intoGroup) {
  // Returns false only when the drop-down records cannot be read; odd values in the head are put
  // right instead. IntoGroup keeps an item inside a group from taking part in the exchange of
  // values with the variables.
  DecodeTextHead(rec.Head, t);
  const uint8_t* b = rec.Head.data();
  t.HasDropDown = I32At(b, 5) != 0;
  if (t.HasDropDown) t.Movable = 1;
  if (v >= 5.15L) {
    // Each half passes through uint16_t first; a low half of 0x8000 or more would otherwise be
    // extended with ones and spoil the high half. A low half of 0 is taken as no fill and gives
    // white.
    const uint32_t fill = static_cast<uint16_t>(I16At(b, 27)) | static_cast<uint32_t>(static_cast<uint16_t>(I16At(b, 29))) << 16;
    t.FillColor = I16At(b, 27) == 0 ? 0xFFFFFF : fill;
    t.TextColor = static_cast<uint16_t>(I16At(b, 31)) | static_cast<uint32_t>(static_cast<uint16_t>(I16At(b, 33))) << 16;
  } else {
    t.FillColor = 0xFFFFFF;
    t.TextColor = ColorOfIndexRGB(I16At(b, 39));
  }
  t.Text = rec.Text;
  if (t.StringsFile > 0) {
    t.StringsFile = static_cast<int16_t>(AddStringConstant(rec.Text));
    // Only whether it is there: reading a document moves no folder.
    if (LocatedFilePath(TextFileName(rec.Text)).empty()) t.StringsFile = 0;
  }
  if (v < 7.02L) t.HideVar = 0;
  if (t.HasDropDown && v >= 4.815L) {
    const int n = std::max<int>(0, I16At(b, 65));
    for (int k = 0; k < n; ++k) {
      // Drop-down strings are counted among the section's records. If the caller's counter did not
      // advance with them, its loop would read past the end of the section.
      ++counter;
      TRunRecord s;
      if (!ReadRunRecord(R, v, s)) return false;
      std::string line = s.Text.substr(0, 254);
      const size_t at = line.find("//");
      // Only what follows "//" is a statement with numbers to convert; the words shown in front of
      // it stay as written.
      if (at != std::string::npos) {
        std::string tail = line.substr(at + 2);
        ConvertDecimalSeparators(tail);
        line = line.substr(0, at + 2) + tail;
      }
      t.DropDownStrings.push_back(line);
    }
    if (t.DropDownIndex < 0 && !t.DropDownStrings.empty()) t.DropDownIndex = 0;
  }
  t.Movable = 1;
  // Whatever the record holds, right and bottom get this fixed value, which the clipboard's Shift
  // leaves alone.
  t.Bounds.Right = t.Bounds.Bottom = 9999;
  if (v < 6.088L && t.Kind == dkText) {
    std::string out;
    for (size_t i = 0; i < t.Text.size(); ++i) {
      // In these older documents a backslash followed by n becomes a single backslash: the four
      // characters a, backslash, n, b become a, backslash, b. Other backslashes are kept.
      if (t.Text[i] == '\\' && i + 1 < t.Text.size() && t.Text[i + 1] == 'n') {
        out += '\\';
        ++i;
      } else {
        out += t.Text[i];
      }
    }
    t.Text = out;
  }
  if (t.Kind == dkInput && !t.HasDropDown && !intoGroup) {
    if (TVariableRec* var = ItemVariable(t)) {
      // The direction depends on the type. For a string variable the item's text is entered as a
      // constant and becomes the variable's value; for a number the variable's value becomes the
      // item's text.
      if (var->IsString) {
        t.Value = AddStringConstant(t.Text);
        var->Value = t.Value;
      } else {
        // A variable without a value (a document saved before any solve)
        // would show "infinity": the box shows the item's own value then,
        // which is what the window shows and stores.
        const bool valued = var->Value != BlankValue && std::isfinite(static_cast<double>(var->Value));
        t.Text = FormatNumberPlain(valued ? var->Value : t.Value, var->Format);
      }
    }
  }
  return true;
}

}  // namespace

// ---- Drop-down lists of files before 4.815

void FillStoredDropDowns(TDiagramModel& M, const std::vector<std::string>& Stored) {
  // Here an item's text is a list of numbers, separated by spaces or tabs, that point into Stored
  // counting from 1. With five stored strings, "3 1 7" gives the third, the first and, for the 7
  // out of range, string constant 0.
  for (TDiagramTextRec& t : M.Texts) {
    if (!t.HasDropDown) continue;
    std::vector<std::string> lines;
    size_t p = 0;
    while (p < t.Text.size()) {
      const size_t start = t.Text.find_first_not_of(" \t", p);
      if (start == std::string::npos) break;
      size_t end = t.Text.find_first_of(" \t", start);
      if (end == std::string::npos) end = t.Text.size();
      const std::string word = t.Text.substr(start, end - start);
      p = end;
      char* rest = nullptr;
      const long n = std::strtol(word.c_str(), &rest, 10);
      // The word must be a number to its last character, so "2x" adds no line.
      if (rest == word.c_str() || *rest != '\0') continue;  // no number: no line
      lines.push_back(n >= 1 && n <= static_cast<long>(Stored.size()) ? Stored[static_cast<size_t>(n - 1)]
                                                                      : GetStringConstant(0));
    }
    t.DropDownStrings = std::move(lines);
    t.DropDownCount = static_cast<int16_t>(std::min<size_t>(t.DropDownStrings.size(), 32767));
    // Without lines there is nothing to choose, so the text and the value stay as they were.
    if (t.DropDownStrings.empty()) continue;
    if (t.DropDownIndex < 0 || t.DropDownIndex >= static_cast<int>(t.DropDownStrings.size())) t.DropDownIndex = 0;
    // The list of numbers has served its purpose; the item now shows its chosen line and has that
    // line as its value.
    t.Text = t.DropDownStrings[static_cast<size_t>(t.DropDownIndex)];
    t.Value = AddStringConstant(t.Text);
  }
}

// ---- The text item head

TRunHead EncodeTextHead(const TDiagramTextRec& t) {
  // The order and width of these writes are the file format. They put the bounds at 19, the
  // colours at 27, the level at 61 and the text length at 73, the offsets that the rest of this
  // code uses directly, and add up to the 75 bytes of the head.
  TByteWriter w;
  w.U8(t.Kind);
  w.I16(t.VarIndex);
  w.I16(t.DropDownIndex);
  w.I32(t.HasDropDown ? 1 : 0);
  w.Ext(t.Value);
  for (int16_t x : {t.Bounds.Left, t.Bounds.Top, t.Bounds.Right, t.Bounds.Bottom}) w.I16(x);
  for (int16_t x : t.StoredColors) w.I16(x);
  for (int16_t x : {t.LeftVar, t.TopVar, t.ColorVar, t.FontSize, t.FontCode, t.StyleBits, t.OwnerDraw}) w.I16(x);
  for (uint8_t x : {t.Opaque, t.Framed, t.Movable, t.ShowUnits, t.ShowName, t.Vertical}) w.U8(x);
  for (int16_t x : {t.ValueOffset, t.UnitsWidth, t.Angle, t.Level, t.TabDone, t.DropDownCount}) w.I16(x);
  w.U8(t.Hidden);
  w.U8(t.Selected);
  for (int16_t x : {t.StringsFile, t.HideVar, t.TextLength}) w.I16(x);
  TRunHead h{};
  std::memcpy(h.data(), w.Data.data(), h.size());
  return h;
}

// Mirrors EncodeTextHead step by step. A field added or moved in one and not in the other would
// shift everything after it.
void DecodeTextHead(const TRunHead& h, TDiagramTextRec& t) {
  TByteReader r(h.data(), h.size());
  t.Kind = r.U8();
  t.VarIndex = r.I16();
  t.DropDownIndex = r.I16();
  t.HasDropDown = r.I32() != 0;
  t.Value = r.Ext();
  for (int16_t* x : {&t.Bounds.Left, &t.Bounds.Top, &t.Bounds.Right, &t.Bounds.Bottom}) *x = r.I16();
  for (int16_t& x : t.StoredColors) x = r.I16();
  for (int16_t* x : {&t.LeftVar, &t.TopVar, &t.ColorVar, &t.FontSize, &t.FontCode, &t.StyleBits, &t.OwnerDraw})
    *x = r.I16();
  for (uint8_t* x : {&t.Opaque, &t.Framed, &t.Movable, &t.ShowUnits, &t.ShowName, &t.Vertical}) *x = r.U8();
  for (int16_t* x : {&t.ValueOffset, &t.UnitsWidth, &t.Angle, &t.Level, &t.TabDone, &t.DropDownCount}) *x = r.I16();
  t.Hidden = r.U8();
  t.Selected = r.U8();
  for (int16_t* x : {&t.StringsFile, &t.HideVar, &t.TextLength}) *x = r.I16();
}

// ---- The diagram section

bool ReadDocumentDiagram(TByteReader& R, Extended v, TDiagramModel& M, const std::string& DocumentFolder) {
  // The model is emptied first, so a failed read leaves only what was read before the failure, not
  // a mixture with the previous document.
  M.Clear();
  if (!ReadBackground(R, M.Main.Background)) return false;
  if (M.Main.Background.Present) M.Empty = false;
  // Documents before 4.07 have no run records, so the section ends with the background.
  if (v < 4.07L) return !R.Failed();
  const int count = R.I16();
  if (R.Failed() || count < 0) return false;
  M.Main.ToolBar = {15, 15, 15, 15};
  M.Main.ToolBarShown = 0;
  // Navigation, background and window records carry no number of their hot area; they belong to
  // the one read last, which this index remembers.
  int hot = -1;  // the current hot area
  for (int counter = 1; counter <= count; ++counter) {
    TRunRecord rec;
    if (!ReadRunRecord(R, v, rec)) return false;
    const uint8_t* b = rec.Head.data();
    const int level = I16At(b, 61);
    // Only the first record can describe the main window. A later record of kind 11 belongs to a
    // child window and is handled further down.
    if (counter == 1 && v >= 4.81L && b[0] == 11) {
      DecodeWindowRecord(rec.Head, v, M.Main, true);
      continue;
    }
    if (level == -1) {
      TDiagramHotArea& h = M.AddHotArea(rec.Text, RectAt(b, 19), 0);
      hot = static_cast<int>(M.HotAreas.size()) - 1;
      h.Raw = rec.Head;
      h.Enabled = b[68];
      h.Number = v >= 5.032L ? I16At(b, 1) : 0;
      if (v >= 6.72L)
        for (int k = 0; k < 4; ++k) h.Settings[static_cast<size_t>(k)] = I16At(b, 39 + 2 * static_cast<size_t>(k));
      h.GotoHidden = v >= 7.58L ? b[67] : 0;
      // AddHotArea has set up the child window, so the rest of the same record can be stored
      // there.
      TDiagramWindowState& c = M.ChildWindows[static_cast<size_t>(h.Child)];
      c.Left = I16At(b, 27);
      c.Top = I16At(b, 29);
      c.Width = I16At(b, 31);
      c.Height = I16At(b, 33);
      if (v >= 4.884L) {
        c.ToolBar.Left = I16At(b, 55);
        c.ToolBar.Top = I16At(b, 57);
        c.ToolBarShown = Run.DistributableMode ? 0 : b[50];
      }
      continue;
    }
    if (level == -3 || level == -2) {
      if (hot < 0) {
        // A navigation or background record without its hot area: its
        // background data still has to be passed over.
        if (level == -2 && v >= 5.5L) {
          TDiagramBackground skip;
          if (!ReadBackground(R, skip)) return false;
        }
        continue;
      }
      TDiagramHotArea& h = M.HotAreas[static_cast<size_t>(hot)];
      TDiagramWindowState& c = M.ChildWindows[static_cast<size_t>(h.Child)];
      if (level == -3) {
        h.NavigationRaw = rec.Head;
        h.GotoBounds = RectAt(b, 19);
        h.UpBounds = RectAt(b, 27);
        const size_t one = rec.Text.find('\x01');
        // Both captions share the record's text, split by a byte of value 1; without it the
        // captions stay as they are.
        if (one != std::string::npos) {
          h.GotoCaption = rec.Text.substr(0, one);
          h.UpCaption = rec.Text.substr(one + 1);
        }
      } else {
        c.Background = TDiagramBackground();
        if (v >= 5.5L) {
          if (!ReadBackground(R, c.Background)) return false;
        } else {
          // Before 5.5 the record only names a file, so nothing has to be read from the section
          // itself.
          c.Background = SideFileBackground(DocumentFolder, rec.Text);
        }
        // The origin is in the run record and not in the background data, so it is set after the
        // background has been read.
        c.Background.OriginX = I16At(b, 27);
        c.Background.OriginY = I16At(b, 29);
      }
      continue;
    }
    if (level >= 1000 || level < -3) continue;
    const uint8_t kind = b[0];
    if (kind >= dbCalculate && kind <= dbMovie) {
      TDiagramButton btn;
      // The number of hot areas read so far is the highest level a button may have, which is why
      // they must come before the buttons.
      if (ReadButton(rec, v, static_cast<int>(M.HotAreas.size()), btn)) M.Buttons.push_back(btn);
      continue;
    }
    if (kind == 11) {
      if (hot >= 0) {
        TDiagramWindowState& c = M.ChildWindows[static_cast<size_t>(M.HotAreas[static_cast<size_t>(hot)].Child)];
        c.Raw = rec.Head;
        if (v >= 7.0L) {
          c.GridX = I16At(b, 23);
          c.GridY = I16At(b, 25);
          c.GridColor = I16At(b, 39);
          c.ShowGrid = b[49];
        }
      }
      continue;
    }
    TDiagramTextRec t;
    if (!FinishTextItem(R, v, rec, t, counter, false)) return false;
    M.Texts.push_back(std::move(t));
  }
  if (!M.IsEmpty()) M.Empty = false;
  return !R.Failed();
}

void WriteDocumentDiagram(TByteWriter& W, bool Legacy, const TDiagramModel& M) {
  const bool empty = M.IsEmpty();
  if (M.Main.Background.Present && !empty) WriteBackgroundData(W, M.Main.Background);
  else W.I32(0);
  // The reader loops by this count, so it must match the records below: one for the main window,
  // one for each text, drop-down string and button, three for each hot area. With 4 texts, 3
  // strings, 2 hot areas, 1 button and one child background it is 1 + 4 + 3 + 6 + 1 + 1 = 16.
  int r = 1 + static_cast<int>(M.Texts.size()) + M.CountDropDownStrings() + 3 * static_cast<int>(M.HotAreas.size()) +
          static_cast<int>(M.Buttons.size());
  for (const TDiagramHotArea& h : M.HotAreas)
    if (!Legacy && h.Child >= 0 && M.ChildWindows[static_cast<size_t>(h.Child)].Background.Present) ++r;
  W.I16(static_cast<int16_t>(std::min(r, 32767)));
  WriteRunRecord(W, EncodeWindowRecord(M.Main, M.Main, true), "Calculate");
  for (const TDiagramTextRec& t : M.Texts) WriteTextItem(W, t);
  // Stands in for the child window of a hot area that has none, so that its three records are
  // still written and the count holds.
  const TDiagramWindowState none;
  for (const TDiagramHotArea& h : M.HotAreas) {
    const TDiagramWindowState& c = h.Child >= 0 ? M.ChildWindows[static_cast<size_t>(h.Child)] : none;
    TRunHead a{};
    uint8_t* b = a.data();
    // The hot area's record goes first, because the reader attaches the navigation, background and
    // window records that follow to it.
    PutI16(b, 1, static_cast<int16_t>(h.Number));
    PutI16(b, 3, -1);
    PutRect(b, 19, h.Bounds);
    PutI16(b, 27, c.Left);
    PutI16(b, 29, c.Top);
    PutI16(b, 31, c.Width);
    PutI16(b, 33, c.Height);
    for (int k = 0; k < 4; ++k) PutI16(b, 39 + 2 * static_cast<size_t>(k), h.Settings[static_cast<size_t>(k)]);
    b[50] = c.ToolBarShown;
    PutI16(b, 55, c.ToolBar.Left);
    PutI16(b, 57, c.ToolBar.Top);
    PutI16(b, 61, -1);
    b[67] = h.GotoHidden;
    b[68] = h.Enabled;
    WriteRunRecord(W, a, h.Name);
    TRunHead n{};
    b = n.data();
    PutI16(b, 1, static_cast<int16_t>(h.Number));
    PutI16(b, 3, -1);
    PutRect(b, 19, h.GotoBounds);
    PutRect(b, 27, h.UpBounds);
    b[50] = c.ToolBarShown;
    PutI16(b, 55, c.ToolBar.Left);
    PutI16(b, 57, c.ToolBar.Top);
    PutI16(b, 61, -3);
    WriteRunRecord(W, n, h.GotoCaption + '\x01' + h.UpCaption);
    if (!Legacy && c.Background.Present) {
      // Starts as a copy of the navigation record; the new level and the origin and extents then
      // replace what differs. The background data follows directly, where the reader expects it.
      TRunHead g = n;
      b = g.data();
      PutI16(b, 61, -2);
      PutI16(b, 27, c.Background.OriginX);
      PutI16(b, 29, c.Background.OriginY);
      PutI16(b, 31, c.Background.ExtentX);
      PutI16(b, 33, c.Background.ExtentY);
      // The record's name is the document's text: the file's name as that text.
      std::string name = UpperAscii(FileNameText(Workspace.Document.FileName));
      const size_t slash = name.find_last_of("/\\");
      if (slash != std::string::npos) name = name.substr(slash + 1);
      // The name is in upper case by now, so one spelling of the extension is enough: a document
      // plant.kov and a window of level 2 give "PLANT_2.WMF".
      const size_t kov = name.find(".KOV");
      if (kov != std::string::npos) name.resize(kov);
      WriteRunRecord(W, g, name + "_" + std::to_string(c.Level) + ".WMF");
      WriteBackgroundData(W, c.Background);
    }
    WriteRunRecord(W, EncodeWindowRecord(c, M.Main, false), "Calculate");
  }
  // Written last because ReadButton compares levels with the hot areas already read; written
  // earlier, a button of level 2 would come back on level 0.
  for (const TDiagramButton& btn : M.Buttons) WriteButton(W, btn);
}

// ---- The diagram objects section

namespace {

// The stored length includes a closing zero. The text is cut at the first zero, so bytes after it
// are read but not kept.
bool ReadSizedText(TByteReader& R, std::string& s) {
  const int32_t n = R.I32();
  if (R.Failed() || n < 0 || n > MaxDataBytes || !R.Has(static_cast<size_t>(n))) return false;
  s.assign(static_cast<size_t>(n), '\0');
  R.Bytes(reinterpret_cast<uint8_t*>(s.data()), s.size());
  const size_t nul = s.find('\0');
  if (nul != std::string::npos) s.resize(nul);
  return true;
}

// Writes the length with the closing zero counted: "ab" becomes 3, a, b, 0, and an empty text
// becomes 1 and a zero.
void WriteSizedText(TByteWriter& W, const std::string& s) {
  W.I32(static_cast<int32_t>(s.size()) + 1);
  W.Bytes(reinterpret_cast<const uint8_t*>(s.data()), s.size());
  W.U8(0);
}

// A size of 0 or below counts as success and leaves d untouched. The size is handed back so that
// the caller can tell an empty picture from a filled one.
bool ReadData(TByteReader& R, std::vector<uint8_t>& d, int32_t& n) {
  n = R.I32();
  if (R.Failed() || n > MaxDataBytes) return false;
  if (n <= 0) return true;
  if (!R.Has(static_cast<size_t>(n))) return false;
  d.resize(static_cast<size_t>(n));
  R.Bytes(d.data(), d.size());
  return true;
}

void DecodeCheckBox(const std::array<uint8_t, 115>& raw, Extended v, TDiagramCheckBox& c) {
  const uint8_t* b = raw.data();
  // The whole record is kept so that bytes without a field here are written back unchanged.
  c.Raw = raw;
  c.FontSize = I16At(b, 1);
  c.Left = I16At(b, 5);
  c.Top = I16At(b, 7);
  c.Width = I16At(b, 9);
  c.Height = I16At(b, 11);
  c.FontColor = static_cast<uint32_t>(I32At(b, 13));
  c.Color = static_cast<uint32_t>(I32At(b, 17));
  c.Style = b[53];
  c.Hide = b[56];
  c.Level = I16At(b, 57);
  c.Checked = v >= 7.809L ? b[79] : 0;
  c.HideVar = I16At(b, 80);
  c.ExecuteOnChange = b[82];
  for (int k = 0; k < 4; ++k) c.PosVars[static_cast<size_t>(k)] = I16At(b, 83 + 2 * static_cast<size_t>(k));
}

void DecodeRadioGroup(const std::array<uint8_t, 115>& raw, TDiagramRadioGroup& g) {
  const uint8_t* b = raw.data();
  g.Raw = raw;
  g.FontSize = I16At(b, 1);
  // A negative choice becomes the first button.
  g.Chosen = std::max<int16_t>(0, I16At(b, 3));
  g.Left = I16At(b, 5);
  g.Top = I16At(b, 7);
  g.Width = I16At(b, 9);
  g.Height = I16At(b, 11);
  g.FontColor = static_cast<uint32_t>(I32At(b, 13));
  g.Color = static_cast<uint32_t>(I32At(b, 17));
  g.ColorVar = I16At(b, 23);
  g.Columns = I16At(b, 27);
  g.Style = b[53];
  g.Hide = b[56];
  g.Level = I16At(b, 57);
  g.HideVar = I16At(b, 80);
  g.ExecuteOnChange = b[82];
  for (int k = 0; k < 4; ++k) g.PosVars[static_cast<size_t>(k)] = I16At(b, 83 + 2 * static_cast<size_t>(k));
}

void WriteCheckBoxRecord(TByteWriter& W, const TDiagramCheckBox& c) {
  // Starts from the record as read and overwrites only the known fields, which carries the other
  // bytes through a load and save.
  std::array<uint8_t, 115> raw = c.Raw;
  uint8_t* b = raw.data();
  b[0] = 7;
  PutI16(b, 1, c.FontSize);
  // PutRect serves here for four words in a row: width and height go where a rectangle has its
  // right and bottom.
  PutRect(b, 5, {c.Left, c.Top, c.Width, c.Height});
  PutI32(b, 13, c.FontColor);
  PutI32(b, 17, c.Color);
  b[53] = c.Style;
  b[56] = c.Hide;
  PutI16(b, 57, c.Level);
  b[79] = c.Checked;
  PutI16(b, 80, c.HideVar);
  b[82] = c.ExecuteOnChange;
  for (int k = 0; k < 4; ++k) PutI16(b, 83 + 2 * static_cast<size_t>(k), c.PosVars[static_cast<size_t>(k)]);
  W.Bytes(raw.data(), raw.size());
  WriteSizedText(W, c.Caption);
  WriteSizedText(W, c.UncheckedText);
  WriteSizedText(W, c.CheckedText);
}

void WriteRadioGroupRecord(TByteWriter& W, const TDiagramRadioGroup& g) {
  std::array<uint8_t, 115> raw = g.Raw;
  uint8_t* b = raw.data();
  b[0] = 8;
  PutI16(b, 1, g.FontSize);
  PutI16(b, 3, g.Chosen);
  PutRect(b, 5, {g.Left, g.Top, g.Width, g.Height});
  PutI32(b, 13, g.FontColor);
  PutI32(b, 17, g.Color);
  PutI16(b, 23, g.ColorVar);
  PutI16(b, 25, static_cast<int16_t>(g.Buttons.size()));
  PutI16(b, 27, g.Columns);
  b[53] = g.Style;
  b[56] = g.Hide;
  PutI16(b, 57, g.Level);
  PutI16(b, 80, g.HideVar);
  b[82] = g.ExecuteOnChange;
  for (int k = 0; k < 4; ++k) PutI16(b, 83 + 2 * static_cast<size_t>(k), g.PosVars[static_cast<size_t>(k)]);
  W.Bytes(raw.data(), raw.size());
  WriteSizedText(W, g.Caption);
  // The reader takes the number of buttons from this 32-bit count, not from the word at 25 in the
  // record.
  W.I32(static_cast<int32_t>(g.Buttons.size()));
  for (size_t i = 0; i < g.Buttons.size(); ++i) {
    WriteSizedText(W, g.Buttons[i]);
    // Each button needs a caption and a text in the file, so a missing text is written as an empty
    // one.
    WriteSizedText(W, i < g.ButtonTexts.size() ? g.ButtonTexts[i] : std::string());
  }
}

// Reads one list and calls itself for the members of each group. M receives the check boxes and
// radio groups, list everything else. Report and hasReport are null for nested lists, where no
// report is looked for.
bool ReadObjectList(TByteReader& R, Extended v, int depth, TDiagramModel& M, TDiagramObjectList& list,
                    std::string* report, bool* hasReport) {
  if (depth > MaxGroupDepth) return false;
  // Before 5.5 a record has 67 bytes. The array starts as zeros, so whatever lies beyond them
  // reads as 0.
  const size_t size = v < 5.5L ? 67 : 115;
  const int count = R.I16();
  if (R.Failed() || count < 0) return false;
  for (int i = 0; i < count; ++i) {
    std::array<uint8_t, 115> raw{};
    R.Bytes(raw.data(), size);
    if (R.Failed()) return false;
    const uint8_t kind = raw[0];
    if (kind == 7 || kind == 8) {
      // Check boxes and radio groups belong to the model and not to a list, so one inside a group
      // makes the section invalid.
      if (depth > 0) return false;
      if (kind == 7) {
        TDiagramCheckBox c;
        DecodeCheckBox(raw, v, c);
        if (!ReadSizedText(R, c.Caption) || !ReadSizedText(R, c.UncheckedText) || !ReadSizedText(R, c.CheckedText))
          return false;
        // Statements, as the equations and a drop-down line's statements: a
        // document written under the other decimal separator means the same.
        ConvertDecimalSeparators(c.UncheckedText);
        ConvertDecimalSeparators(c.CheckedText);
        M.CheckBoxes.push_back(std::move(c));
      } else {
        TDiagramRadioGroup g;
        DecodeRadioGroup(raw, g);
        if (!ReadSizedText(R, g.Caption)) return false;
        const int32_t m = R.I32();
        if (R.Failed() || m < 0 || m > 32767) return false;
        for (int k = 0; k < (m & 0xFFFF); ++k) {
          std::string caption, text;
          if (!ReadSizedText(R, caption) || !ReadSizedText(R, text)) return false;
          g.Buttons.push_back(caption);
          ConvertDecimalSeparators(text);
          g.ButtonTexts.push_back(text);
        }
        M.RadioGroups.push_back(std::move(g));
      }
      continue;
    }
    TDiagramObject o;
    if (size == 115) {
      TByteReader rr(raw.data(), raw.size());
      ReadDrawObject(rr, o.Rec);
    } else {
      ReadDrawObjectPrefix(raw.data(), size, o.Rec);
    }
    o.Rec.PictureWord = 0;
    if (kind == 4 && v >= 6.12L) {
      list.HasTextMarker = true;
      list.TextMarker = o.Rec;
      // Behind the marker the rest of the count consists of text items in run-record form, not
      // drawing objects. They use up the count, so the list ends here.
      for (int j = i + 1; j < count; ++j) {
        TRunRecord rec;
        if (!ReadRunRecord(R, v, rec)) return false;
        TDiagramTextRec t;
        int counter = 0;
        if (!FinishTextItem(R, v, rec, t, counter, true)) return false;
        list.Texts.push_back(std::move(t));
      }
      return true;
    }
    // The number at 103 says whether a member list follows. It comes directly after the record,
    // before any picture or rich text, so it has to be read first.
    const bool members = v >= 6.12L && I32At(raw.data(), 103) != 0;
    o.Rec.Reserved103[0] = members ? 1 : 0;
    if (members) {
      o.Members.emplace_back();
      if (!ReadObjectList(R, v, depth + 1, M, o.Members.back(), nullptr, nullptr)) return false;
    }
    if (kind == 3) {
      int32_t n = 0;
      // The data is read before the object is judged; skipping it would leave the reader in the
      // middle of the picture.
      if (!ReadData(R, o.Rec.Picture, n)) return false;
      if (n <= 0 && !o.IsGroup()) continue;  // an empty picture disappears
    }
    if (kind == 5) {
      std::vector<uint8_t> data;
      int32_t n = 0;
      if (!ReadData(R, data, n)) return false;
      // At the top level a rich-text object of level -999 carries the document's report. Its data
      // goes to the caller and the object is not added to the list.
      if (depth == 0 && o.Level() == -999) {
        if (report) *report = std::string(data.begin(), data.end());
        if (hasReport) *hasReport = true;
        continue;
      }
      o.RichText.assign(data.begin(), data.end());
    }
    if (kind > 8) {  // not a valid object
      ThrottledBeep();
      continue;
    }
    list.Objects.push_back(std::move(o));
  }
  return true;
}

// Top is given for the outermost list only and adds the report, the check boxes and the radio
// groups. The legacy form leaves these out, along with group members and the text marker with its
// items.
void WriteObjectList(TByteWriter& W, bool legacy, const TDiagramObjectList& list, const TDiagramModel* top,
                     const std::string* report) {
  int count = static_cast<int>(list.Objects.size());
  // The marker and its text items count as entries: a group with 3 objects, a marker and 2 texts
  // has a count of 6.
  if (list.HasTextMarker && !legacy) count += 1 + static_cast<int>(list.Texts.size());
  if (top && !legacy) count += 1 + static_cast<int>(top->CheckBoxes.size() + top->RadioGroups.size());
  W.I16(static_cast<int16_t>(count));
  for (const TDiagramObject& o : list.Objects) {
    TDrawObjectRec rec = o.Rec;
    const bool members = o.IsGroup() && !legacy;
    // The flag is set afresh from the object, since the reader relies on it to know that a member
    // list follows.
    rec.Reserved103[0] = members ? 1 : 0;
    rec.Reserved103[1] = 0;
    if (rec.Kind == 3 && rec.LinkedPlot < 0) rec.LinkedPlot = 0;
    TByteWriter one;
    WriteDrawObject(one, rec);
    // The legacy record is the first 67 bytes of the full one, the size that ReadObjectList
    // expects before 5.5.
    W.Bytes(one.Data.data(), legacy ? 67 : one.Data.size());
    if (members) WriteObjectList(W, legacy, o.Members.front(), nullptr, nullptr);
    if (rec.Kind == 3) {
      W.I32(static_cast<int32_t>(o.Rec.Picture.size()));
      W.Bytes(o.Rec.Picture.data(), o.Rec.Picture.size());
    }
    if (rec.Kind == 5) {
      W.I32(static_cast<int32_t>(o.RichText.size()));
      W.Bytes(reinterpret_cast<const uint8_t*>(o.RichText.data()), o.RichText.size());
    }
  }
  if (list.HasTextMarker && !legacy) {
    TByteWriter one;
    WriteDrawObject(one, list.TextMarker);
    W.Bytes(one.Data.data(), one.Data.size());
    for (const TDiagramTextRec& t : list.Texts) WriteTextItem(W, t);
  }
  if (top && !legacy) {
    // The record that carries the report. It is written even when the report is empty, because the
    // count above already includes it.
    TDrawObjectRec r;
    r.Kind = 5;
    r.GroupNumber = -999;
    r.ObjScale = 1.0f;
    r.EmbeddedPlot = 1;
    TByteWriter one;
    WriteDrawObject(one, r);
    W.Bytes(one.Data.data(), one.Data.size());
    W.I32(static_cast<int32_t>(report ? report->size() : 0));
    if (report) W.Bytes(reinterpret_cast<const uint8_t*>(report->data()), report->size());
    for (const TDiagramCheckBox& c : top->CheckBoxes) WriteCheckBoxRecord(W, c);
    for (const TDiagramRadioGroup& g : top->RadioGroups) WriteRadioGroupRecord(W, g);
  }
}

}  // namespace

bool ReadDiagramObjectsSection(TByteReader& R, Extended Version, TDiagramModel& M, std::string& ReportText,
                               bool& HasReport) {
  // Only what this section supplies is cleared; windows, hot areas, buttons and text items from
  // the other section stay.
  M.ObjectList = TDiagramObjectList();
  M.CheckBoxes.clear();
  M.RadioGroups.clear();
  // ReportText is assigned only when a report is found, so callers should look at this flag before
  // using it.
  HasReport = false;
  const bool ok = ReadObjectList(R, Version, 0, M, M.ObjectList, &ReportText, &HasReport) && !R.Failed();
  if (!M.IsEmpty()) M.Empty = false;
  return ok;
}

void WriteDiagramObjectsSection(TByteWriter& W, bool Legacy, const TDiagramModel& M, const std::string& ReportText) {
  WriteObjectList(W, Legacy, M.ObjectList, &M, &ReportText);
}

// Names what the legacy form drops, for a message: backgrounds of child windows give "diagram";
// check boxes, radio groups, groups and a text marker give "diagram drawings". With both the
// result is "diagram and diagram drawings", with neither an empty string.
std::string DiagramLeftOutOfLegacy(const TDiagramModel& M) {
  std::vector<std::string> lost;
  for (const TDiagramHotArea& h : M.HotAreas)
    if (h.Child >= 0 && M.ChildWindows[static_cast<size_t>(h.Child)].Background.Present) {
      lost.push_back("diagram");
      break;
    }
  bool drawings = !M.CheckBoxes.empty() || !M.RadioGroups.empty() || M.ObjectList.HasTextMarker;
  for (const TDiagramObject& o : M.ObjectList.Objects) drawings = drawings || o.IsGroup();
  if (drawings) lost.push_back("diagram drawings");
  std::string text;
  for (size_t i = 0; i < lost.size(); ++i) text += (i == 0 ? "" : " and ") + lost[i];
  return text;
}

// ---- Backgrounds into picture objects ---------------------------------------------------

namespace {
// Null until the window layer sets it. Without it, only backgrounds with stored extents can be
// measured.
TDiagramPictureSizeHook pictureSizeHook = nullptr;
TStateRegistration pictureSizeHookEntry{
    StateHooks("DiagramPictureSizeHook", "diagram/DiagramDocument.h", slDiagram, pictureSizeHook)};

// Takes 64 bits so that the sum of origin and size is limited to the range of a coordinate instead
// of wrapping.
int16_t Clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767)); }

// The picture's size in pixels: its stored extents (hundredths of a
// millimetre, drawn at 25.4 to a pixel), else its own size as the window
// layer measures it.
bool BackgroundSize(const TDiagramBackground& b, int32_t& width, int32_t& height) {
  // Extents of 2540 by 1270 give 100 by 50 pixels. Extents of 12 or less round to 0, and such a
  // picture counts as having no size.
  if (b.ExtentX > 0 && b.ExtentY > 0) {
    width = static_cast<int32_t>(std::lround(b.ExtentX / 25.4));
    height = static_cast<int32_t>(std::lround(b.ExtentY / 25.4));
    return width > 0 && height > 0;
  }
  return pictureSizeHook && pictureSizeHook(b.Bits, width, height) && width > 0 && height > 0;
}
}  // namespace

TDiagramPictureSizeHook SetDiagramPictureSizeHook(TDiagramPictureSizeHook Hook) {
  // Hands back the previous hook, so a caller can put it back later.
  return std::exchange(pictureSizeHook, Hook);
}

// Gives each background that can be measured a picture object on its window's level, the main
// window's first. A background without bits or without a size stays as it is.
void ConvertDiagramBackgrounds(TDiagramModel& M) {
  auto convert = [&M](TDiagramWindowState& w) {
    TDiagramBackground& b = w.Background;
    if (!b.Present || b.Bits.empty()) return;
    int32_t width = 0, height = 0;
    if (!BackgroundSize(b, width, height)) return;
    TDiagramObject o;
    o.Rec.Kind = doPicture;
    o.Rec.ObjScale = 1.0f;
    o.Rec.ObjRect = {b.OriginX, b.OriginY, Clamp16(int64_t{b.OriginX} + width), Clamp16(int64_t{b.OriginY} + height)};
    // The size has been worked out from the bits above, so they can now be moved without copying
    // the picture.
    o.Rec.Picture = std::move(b.Bits);
    o.SetLevel(w.Level);
    M.ObjectList.Objects.push_back(std::move(o));
    // The background is emptied once its picture is an object; otherwise it would be drawn and
    // saved twice, and a second call would convert it again.
    b = TDiagramBackground();
    M.Empty = false;
  };
  convert(M.Main);
  for (TDiagramWindowState& c : M.ChildWindows) convert(c);
}

}  // namespace kov
