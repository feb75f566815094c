#include "app/DocumentKeptSections.h"

#include <cstring>

#include "app/DocumentFile.h"
#include "core/WorkspaceState.h"

namespace kov {

namespace {

// Largest record or data size believed (anything larger is a damaged file).
constexpr int32_t MaxRecordBytes = 1 << 20;
constexpr int32_t MaxDataBytes = 1 << 28;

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

bool SkipBytes(TByteReader& R, int64_t n) {
  if (n < 0 || !R.Has(static_cast<size_t>(n))) {
    R.Skip(R.Remaining() + 1);
    return false;
  }
  R.Skip(static_cast<size_t>(n));
  return true;
}

bool ReadRecord(TByteReader& R, int32_t size, std::vector<uint8_t>& rec) {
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
  if (n <= 0) return negativeIsEmpty || n == 0;
  if (n > MaxDataBytes) return false;
  return SkipBytes(R, n);
}

// Where the records a plot upgrade changes lie in a plot section (offsets
// from the start of the bytes walked).
struct TPlotSpans {
  struct TCurve {
    size_t Record = 0, YValues = 0;
    int16_t Points = 0;
  };
  std::vector<TCurve> FirstCurves;  // the first curve of each plot
  std::vector<size_t> Objects;      // each object record
  std::vector<size_t> Settings;     // each plot's settings bytes
  std::vector<int32_t> SettingsSizes;
};

bool WalkPlotBlock(TByteReader& R, Extended v, bool hasMode, TPlotSpans* spans = nullptr) {
  const int16_t c = R.I16();
  if (R.Failed() || c < 0) return false;
  if (c == 0) return true;
  const bool sixByteReals = v < 3.91L || !hasMode;
  std::vector<uint8_t> rec, scratch;
  int read = 0;
  while (read < c) {
    int32_t size = 509;
    if (v >= 3.0L) size = v >= 5.5L ? R.I32() : 180;
    const size_t recordAt = R.Position();
    if (!ReadRecord(R, size, rec)) return false;
    const int16_t n = I16At(rec, 0);
    if (n < 1) return false;
    const int64_t arrayBytes = sixByteReals ? int64_t(n) * 10 : int64_t(n) * 10;
    if (!SkipBytes(R, arrayBytes)) return false;
    if (spans && read == 0) spans->FirstCurves.push_back({recordAt, R.Position(), n});
    if (!SkipBytes(R, arrayBytes)) return false;
    ++read;
    if (v < 3.0L) continue;
    const int16_t kind = I16At(rec, 149);
    if (kind == 1 || v >= 6.572L) {
      const bool x = I32At(rec, 141) != 0 && I16At(rec, 236) > 0;
      const bool y = I32At(rec, 145) != 0 && I16At(rec, 238) > 0;
      if (x || y) {
        const int32_t barSize = kind != 1 ? R.I32() : size;
        if (!ReadRecord(R, barSize, scratch)) return false;
        if (!SkipBytes(R, int64_t(n) * 20)) return false;
        ++read;
      }
      if (v >= 6.572L && (I32At(rec, 244) != 0 || I32At(rec, 248) != 0)) {
        const int32_t barSize = R.I32();
        if (!ReadRecord(R, barSize, scratch)) return false;
        if (!SkipBytes(R, int64_t(n) * 20)) return false;
        ++read;
      }
    }
  }
  if (v < 3.0L) return true;  // the oldest plots end with their curves
  const int16_t t = R.I16();
  if (R.Failed() || t < 1) return false;
  if (!SkipBytes(R, int64_t(t) * (v < 5.5L ? 122 : 152))) return false;
  if (v >= 4.015L) {
    const int16_t o = R.I16();
    if (R.Failed() || o < 0) return false;
    const int32_t objectSize = v < 5.5L ? 67 : 115;
    for (int i = 0; i < o; ++i) {
      if (spans) spans->Objects.push_back(R.Position());
      if (!ReadRecord(R, objectSize, rec)) return false;
      if (rec[0] == 3 && !SkipSizedData(R, true)) return false;
    }
  }
  const int32_t s = v >= 5.5L ? R.I32() : 79;
  if (R.Failed() || s < 0 || s > MaxRecordBytes) return false;
  if (spans) spans->Settings.push_back(R.Position()), spans->SettingsSizes.push_back(s);
  return SkipBytes(R, s);
}

// The version from which a plot section has the byte layout the current
// writer writes (a count of plots, sized records, second error bars); its
// records differ from the current ones only in fields that the upgrades of
// later versions set.
constexpr Extended PlotLayoutVersion = 6.572L;

void PutI16(std::vector<uint8_t>& b, size_t at, int16_t value) {
  if (at + 2 > b.size()) return;
  b[at] = static_cast<uint8_t>(value & 0xFF);
  b[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

void ZeroBytes(std::vector<uint8_t>& b, size_t at, size_t n) {
  for (size_t i = at; i < at + n && i < b.size(); ++i) b[i] = 0;
}

// Brings a plot section of a file of Version (from PlotLayoutVersion on, with
// a mode letter) to the current layout: the upgrades that the plot reader
// applies to files older than the current layout, applied to the bytes, so
// that the section means the same in a file of the current version. False
// when the section cannot be walked.
bool UpgradePlotSection(std::vector<uint8_t>& b, Extended v) {
  TByteReader R(b.data(), b.size());
  TPlotSpans spans;
  const int16_t p = R.I16();
  if (R.Failed() || p < 0) return false;
  for (int k = 0; k < p; ++k)
    if (!WalkPlotBlock(R, v, true, &spans)) return false;
  if (R.Failed()) return false;
  // A gradient X-Y-Z plot's first curve carries its colour scale in Y values
  // 12 to 16.
  if (v < 7.649L)
    for (const TPlotSpans::TCurve& c : spans.FirstCurves) {
      if (c.Record + 10 >= b.size() || b[c.Record + 10] != 5 || c.Points < 16) continue;
      const Extended scale[] = {-5, 10, 60, 3, 1};
      for (int i = 0; i < 5; ++i) WriteExtended(b.data() + c.YValues + static_cast<size_t>(11 + i) * 10, scale[i]);
    }
  if (v < 7.613L)
    for (size_t at : spans.Objects) ZeroBytes(b, at + 93, 2);
  for (size_t i = 0; i < spans.Settings.size(); ++i) {
    const size_t at = spans.Settings[i];
    if (spans.SettingsSizes[i] < 419) continue;
    if (v < 6.807L) {
      b[at + 356] = 0;
      PutI16(b, at + 413, 50);
      PutI16(b, at + 415, 0);
      PutI16(b, at + 417, 0);
    }
    if (v < 7.448L) ZeroBytes(b, at + 405, 8);
    if (v < 7.765L) ZeroBytes(b, at + 352, 4);
  }
  return true;
}

// One run record of the diagram: a 75-byte head and its text.
bool WalkRunRecord(TByteReader& R, std::vector<uint8_t>& head) {
  if (!ReadRecord(R, 75, head)) return false;
  int16_t l = I16At(head, 73);
  if (l > 255 || l < 0) l = 0;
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
      for (int j = i + 1; j < count; ++j)
        if (!WalkRunRecord(R, rec)) return false;
      return true;
    }
    if (v >= 6.12L && I32At(rec, 103) != 0 && !WalkObjectList(R, v, depth + 1)) return false;
    if (kind == 3 && !SkipSizedData(R, true)) return false;
    const size_t dataAt = R.Position();
    if (kind == 5 && !SkipSizedData(R, false)) return false;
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

void WriteHead(TByteWriter& W, const uint8_t (&head)[75], const std::string& text) {
  W.Bytes(head, 75);
  W.U8(static_cast<uint8_t>(text.size()));
  W.Bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// The report window's text as the report record's data: its size and bytes.
void WriteReportData(TByteWriter& W) {
  if (DocumentHooks().StoreReportText) DocumentHooks().StoreReportText();
  const std::string& text = Workspace.Document.ReportText;
  W.I32(static_cast<int32_t>(text.size()));
  W.Bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

bool KeptUsable(bool legacy) {
  const TDocumentData& d = Workspace.Document;
  return !legacy && !d.KeptSectionsLegacy && d.KeptSectionsVersion >= KeptLayoutVersion;
}

// Kept plots of an older file that the current writer brings to its layout.
bool PlotsUpgradable(bool legacy) {
  const TDocumentData& d = Workspace.Document;
  return !legacy && !d.KeptSectionsLegacy && d.HasModeLetter && d.KeptSectionsVersion >= PlotLayoutVersion;
}

}  // namespace

bool WalkPlotSection(TByteReader& R, Extended Version, bool HasModeLetter) {
  if (Version < 3.9L || !HasModeLetter) return WalkPlotBlock(R, Version, HasModeLetter);
  const int16_t p = R.I16();
  if (R.Failed() || p < 0) return false;
  for (int k = 0; k < p; ++k)
    if (!WalkPlotBlock(R, Version, HasModeLetter)) return false;
  return !R.Failed();
}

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
  if (span.End > span.SizeAt + 4) Text.assign(Section.begin() + static_cast<long>(span.SizeAt + 4),
                                              Section.begin() + static_cast<long>(span.End));
  return true;
}

bool KeepSection(TByteReader& R, const uint8_t* Base, std::vector<uint8_t>& Kept,
                 bool (*Walk)(TByteReader&, Extended, bool), Extended Version, bool HasModeLetter) {
  const size_t start = R.Position();
  const bool ok = Walk(R, Version, HasModeLetter);
  Kept.clear();
  if (!ok || R.Failed()) return false;
  Kept.assign(Base + start, Base + R.Position());
  return true;
}

void WriteEmptyPlotSection(TByteWriter& W) { W.I16(0); }

void WriteEmptyDiagramSection(TByteWriter& W) {
  W.I32(0);  // no background
  W.I16(1);  // the main window record alone
  uint8_t head[75] = {};
  head[0] = 11;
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
  const int16_t level = -999;
  std::memcpy(rec + 57, &level, 2);
  const float one = 1.0f;
  std::memcpy(rec + 95, &one, 4);
  rec[99] = 1;
  W.Bytes(rec, sizeof rec);
  WriteReportData(W);
}

std::string KeptSectionsLeftOut(bool Legacy) {
  const TDocumentData& d = Workspace.Document;
  if (KeptUsable(Legacy)) return {};
  std::vector<std::string> lost;
  // A section holds something when it has more than the empty one holds.
  const std::vector<uint8_t>& p = d.PlotSection;
  if (!p.empty() && !(p.size() == 2 && p[0] == 0 && p[1] == 0) && !PlotsUpgradable(Legacy))
    lost.push_back("plots");
  const std::vector<uint8_t>& g = d.DiagramSection;
  if (!g.empty() && (I32At(g, 0) > 0 || (d.KeptSectionsVersion >= 4.07L && g.size() > 6 && I16At(g, 4) > 1)))
    lost.push_back("diagram");
  const std::vector<uint8_t>& o = d.DiagramObjectsSection;
  // The report record alone is written again from the report window.
  if (o.size() > 2 && (I16At(o, 0) > 1 || (I16At(o, 0) == 1 && o[2] != 5))) lost.push_back("diagram drawings");
  std::string text;
  for (size_t i = 0; i < lost.size(); ++i)
    text += (i == 0 ? "" : i + 1 == lost.size() ? " and " : ", ") + lost[i];
  return text;
}

void WriteKeptPlotSection(TByteWriter& W, bool Legacy) {
  const TDocumentData& d = Workspace.Document;
  const auto& kept = d.PlotSection;
  if (kept.empty()) {
    WriteEmptyPlotSection(W);
  } else if (KeptUsable(Legacy)) {
    W.Bytes(kept.data(), kept.size());
  } else if (PlotsUpgradable(Legacy)) {
    // The plots of an older file, brought to the layout written now.
    std::vector<uint8_t> upgraded = kept;
    if (UpgradePlotSection(upgraded, d.KeptSectionsVersion)) W.Bytes(upgraded.data(), upgraded.size());
    else WriteEmptyPlotSection(W);
  } else {
    WriteEmptyPlotSection(W);
  }
}

void WriteKeptDiagramSection(TByteWriter& W, bool Legacy) {
  const auto& kept = Workspace.Document.DiagramSection;
  if (KeptUsable(Legacy) && !kept.empty()) W.Bytes(kept.data(), kept.size());
  else WriteEmptyDiagramSection(W);
}

void WriteKeptDiagramObjectsSection(TByteWriter& W, bool Legacy) {
  const auto& kept = Workspace.Document.DiagramObjectsSection;
  if (!KeptUsable(Legacy) || kept.empty()) {
    WriteEmptyDiagramObjectsSection(W, Legacy);
    return;
  }
  // The kept objects with the report record's data replaced by the text the
  // report window holds now.
  TByteReader R(kept.data(), kept.size());
  TReportSpan span;
  if (!WalkObjectList(R, Workspace.Document.KeptSectionsVersion, 0, &span) || !span.Found) {
    W.Bytes(kept.data(), kept.size());
    return;
  }
  W.Bytes(kept.data(), span.SizeAt);
  WriteReportData(W);
  W.Bytes(kept.data() + span.End, kept.size() - span.End);
}

}  // namespace kov
