/*
 * Steps through the diagram and diagram objects sections of a document and writes both, either as
 * empty ones or from the diagram model. The walkers share one reader and move it forward by the
 * counts and sizes they meet, so one wrong length would shift everything read after it.
 * WalkObjectList calls itself for nested lists and can note where the report record's data lies,
 * which ReportTextOfSection then cuts out. The writers use the same offsets that the walkers test.
 * When a save purges variables, they first renumber a copy of the model.
 */
#include "app/DocumentKeptSections.h"

#include <cstring>

#include "app/DocumentFile.h"
#include "app/CommandState.h"
#include "core/Records.h"
#include "core/WorkspaceState.h"
#include "diagram/DiagramDocument.h"

namespace kov {

namespace {

// Largest record or data size believed (anything larger is a damaged file).
constexpr int32_t MaxRecordBytes = 1 << 20;
constexpr int32_t MaxDataBytes = 1 << 28;

// Low byte first; past the end of the record it gives 0. The cast restores the sign: bytes FE FF
// make 65534, which becomes -2.
int16_t I16At(const std::vector<uint8_t>& b, size_t at) {
  if (at + 2 > b.size()) return 0;
  return static_cast<int16_t>(b[at] | b[at + 1] << 8);
}
int32_t I32At(const std::vector<uint8_t>& b, size_t at) {
  if (at + 4 > b.size()) return 0;
  return static_cast<int32_t>(static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
                              static_cast<uint32_t>(b[at + 2]) << 16 |
                              static_cast<uint32_t>(b[at + 3]) << 24);
}

// When n is negative or more than what is left, R is told to skip one byte more than remains, so
// the caller cannot go on reading from the middle of a section.
bool SkipBytes(TByteReader& R, int64_t n) {
  if (n < 0 || !R.Has(static_cast<size_t>(n))) {
    R.Skip(R.Remaining() + 1);
    return false;
  }
  R.Skip(static_cast<size_t>(n));
  return true;
}

bool ReadRecord(TByteReader& R, int32_t size, std::vector<uint8_t>& rec) {
  // The size is checked against the bytes left before rec is resized, so a damaged size never
  // causes a large allocation.
  if (size < 1 || size > MaxRecordBytes || !R.Has(static_cast<size_t>(size))) {
    R.Skip(R.Remaining() + 1);
    return false;
  }
  rec.resize(static_cast<size_t>(size));
  R.Bytes(rec.data(), rec.size());
  return true;
}

// An i32 data size and its data.
bool SkipSizedData(TByteReader& R, bool negativeIsEmpty) {
  const int32_t n = R.I32();
  if (R.Failed()) return false;
  // No data bytes follow a size of zero or less. Zero is always accepted, a negative size only
  // where the caller allows it.
  if (n <= 0) return negativeIsEmpty || n == 0;
  if (n > MaxDataBytes) return false;
  return SkipBytes(R, n);
}


// One run record of the diagram: a 75-byte head and its text.
bool WalkRunRecord(TByteReader& R, std::vector<uint8_t>& head) {
  if (!ReadRecord(R, 75, head)) return false;
  int16_t l = I16At(head, 73);
  if (l > 255 || l < 0) l = 0;
  // The extra byte is the length byte that WriteHead puts between head and text: a length of 9
  // skips 10 bytes.
  return SkipBytes(R, int64_t(l) + 1);
}

// A background: marker, and when positive four words, a size and the bits.
bool WalkBackground(TByteReader& R) {
  const int32_t marker = R.I32();
  if (R.Failed()) return false;
  if (marker <= 0) return true;
  if (!SkipBytes(R, 8)) return false;
  return SkipSizedData(R, false);
}

// Where the report record's data lies in a diagram objects section: the
// offset of its i32 size and the end of its data.
struct TReportSpan {
  bool Found = false;
  size_t SizeAt = 0, End = 0;
};

bool WalkObjectList(TByteReader& R, Extended v, int depth, TReportSpan* report = nullptr) {
  if (depth > 32) return false;
  const int32_t recordSize = v < 5.5L ? 67 : 115;
  const int16_t count = R.I16();
  if (R.Failed() || count < 0) return false;
  std::vector<uint8_t> rec;
  for (int i = 0; i < count; ++i) {
    if (!ReadRecord(R, recordSize, rec)) return false;
    const uint8_t kind = rec[0];
    if (kind == 4 && v >= 6.12L) {
      // From 6.12 on a record of kind 4 ends the object records, and the rest of the count are run
      // records. With count 5 and kind 4 at i = 2, two run records follow (j = 3 and 4).
      for (int j = i + 1; j < count; ++j)
        if (!WalkRunRecord(R, rec)) return false;
      return true;
    }
    // A nested list comes before the record's own sized data, so it must be walked first. Each
    // call has its own rec, so the fields tested below survive the recursion.
    if (v >= 6.12L && I32At(rec, 103) != 0 && !WalkObjectList(R, v, depth + 1)) return false;
    if (kind == 3 && !SkipSizedData(R, true)) return false;
    const size_t dataAt = R.Position();
    if (kind == 5 && !SkipSizedData(R, false)) return false;
    // Only the first such record of the outermost list counts. dataAt was taken before the skip,
    // so it points at the size and not at the text.
    if (kind == 5 && report && depth == 0 && I16At(rec, 57) == -999 && !report->Found) {
      report->Found = true;
      report->SizeAt = dataAt;
      report->End = R.Position();
    }
    if (kind == 7)
      for (int k = 0; k < 3; ++k)
        if (!SkipSizedData(R, false)) return false;
    if (kind == 8) {
      if (!SkipSizedData(R, false)) return false;
      const int32_t m = R.I32();
      if (R.Failed() || m < 0 || m > 32767) return false;
      for (int k = 0; k < 2 * m; ++k)
        if (!SkipSizedData(R, false)) return false;
    }
  }
  return true;
}

// The length at offset 73 of head must equal text.size(), because WalkRunRecord takes the length
// from there and not from the byte written here. The text may have at most 255 bytes to fit that
// byte.
void WriteHead(TByteWriter& W, const uint8_t (&head)[75], const std::string& text) {
  W.Bytes(head, 75);
  W.U8(static_cast<uint8_t>(text.size()));
  W.Bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// The report window's text as the report record's data: its size and bytes.
void WriteReportData(TByteWriter& W) {
  const std::string& text = ReportTextAsShown();
  W.I32(static_cast<int32_t>(text.size()));
  W.Bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}


}  // namespace


bool WalkDiagramSection(TByteReader& R, Extended Version) {
  if (!WalkBackground(R)) return false;
  if (Version < 4.07L) return !R.Failed();
  const int16_t count = R.I16();
  if (R.Failed() || count < 0) return false;
  std::vector<uint8_t> head;
  for (int i = 0; i < count; ++i) {
    if (!WalkRunRecord(R, head)) return false;
    // A child window's background follows its record in the document.
    if (I16At(head, 61) == -2 && Version >= 5.5L && !WalkBackground(R)) return false;
  }
  return !R.Failed();
}

bool WalkDiagramObjectsSection(TByteReader& R, Extended Version) {
  return WalkObjectList(R, Version, 0) && !R.Failed();
}

bool ReportTextOfSection(const std::vector<uint8_t>& Section, Extended Version, std::string& Text) {
  Text.clear();
  TByteReader R(Section.data(), Section.size());
  TReportSpan span;
  if (!WalkObjectList(R, Version, 0, &span) || R.Failed() || !span.Found) return false;
  // The 4 bytes of the size are left out. A report record with no data still returns true, with
  // Text empty.
  if (span.End > span.SizeAt + 4) Text.assign(Section.begin() + static_cast<long>(span.SizeAt + 4),
                                              Section.begin() + static_cast<long>(span.End));
  return true;
}

void WriteEmptyDiagramSection(TByteWriter& W) {
  W.I32(0);  // no background
  W.I16(1);  // the main window record alone
  uint8_t head[75] = {};
  head[0] = 11;
  // The length of "Calculate".
  head[73] = 9;
  WriteHead(W, head, "Calculate");
}

void WriteEmptyDiagramObjectsSection(TByteWriter& W, bool Legacy) {
  if (Legacy) {
    W.I16(0);
    return;
  }
  W.I16(1);  // the report record
  uint8_t rec[115] = {};
  rec[0] = 5;
  // The value and offset by which WalkObjectList recognises the report record.
  const int16_t level = -999;
  std::memcpy(rec + 57, &level, 2);
  const float one = 1.0f;
  std::memcpy(rec + 95, &one, 4);
  rec[99] = 1;
  W.Bytes(rec, sizeof rec);
  WriteReportData(W);
}

std::string KeptSectionsLeftOut(bool Legacy) {
  return Legacy ? DiagramLeftOutOfLegacy(Diagram()) : std::string();
}

namespace {

// The diagram as a save that purges unused variables writes it: every
// variable number becomes the number the variables section gave that
// variable (0 for a variable left out).
const TDiagramModel& DiagramAsWritten(TDiagramModel& copy) {
  // Without a purge the live model is returned and copy stays unused. Otherwise the result refers
  // to the caller's copy, which must outlive the write.
  if (!Commands.DocumentSections.PurgeVars || !Workspace.MainProblem) return Diagram();
  const TProblemRec* p = Workspace.MainProblem;
  auto renumber = [&](auto& n) {
    const TVariableRec* v = n > 0 && n <= p->Model.VariableCount ? p->Var(n) : nullptr;
    n = static_cast<std::remove_reference_t<decltype(n)>>(v ? v->RenumberWord : 0);
  };
  copy = Diagram();
  for (TDiagramTextRec& t : copy.Texts)
    for (int16_t* n : {&t.VarIndex, &t.LeftVar, &t.TopVar, &t.ColorVar, &t.HideVar}) renumber(*n);
  for (TDiagramButton& b : copy.Buttons) {
    for (int16_t* n : {&b.XVar, &b.YVar, &b.NameVar}) renumber(*n);
    // Setting is treated as a variable number for these two kinds only; for other buttons it must
    // stay as it is.
    if (b.Kind == dbSaveInputs || b.Kind == dbLoadInputs) renumber(b.Setting);
  }
  for (TDiagramCheckBox& c : copy.CheckBoxes) {
    renumber(c.HideVar);
    for (int16_t& n : c.PosVars) renumber(n);
  }
  for (TDiagramRadioGroup& g : copy.RadioGroups) {
    renumber(g.HideVar);
    renumber(g.ColorVar);
    for (int16_t& n : g.PosVars) renumber(n);
  }
  for (TDiagramObject& o : copy.ObjectList.Objects) {
    for (int16_t* n : {&o.Rec.HideVariable, &o.Rec.LineColorVariable, &o.Rec.FillColorVariable, &o.Rec.AngleVariable})
      renumber(*n);
    for (int16_t& n : o.Rec.PosVariables) renumber(n);
  }
  return copy;
}

}  // namespace

void WriteKeptDiagramSection(TByteWriter& W, bool Legacy) {
  TDiagramModel copy;
  WriteDocumentDiagram(W, Legacy, DiagramAsWritten(copy));
}

void WriteKeptDiagramObjectsSection(TByteWriter& W, bool Legacy) {
  TDiagramModel copy;
  WriteDiagramObjectsSection(W, Legacy, DiagramAsWritten(copy), ReportTextAsShown());
}

}  // namespace kov
