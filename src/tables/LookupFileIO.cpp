#include "tables/LookupFileIO.h"

#include <filesystem>

#include "core/MessageNumbers.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"

namespace kov {

bool LoadLookupFileBytes(const std::string& Name, std::vector<uint8_t>& Bytes, int& IOCode) {
  namespace fs = std::filesystem;
  Bytes.clear();
  IOCode = 0;
  std::error_code ec;
  const fs::path path(Name);
  if (!fs::exists(path, ec)) {
    IOCode = 2;
    return false;
  }
  // Asked without opening: opening a named pipe would wait for a writer.
  if (!NonRegularFileKind(Name).empty()) {
    IOCode = 5;
    return false;
  }
  const uintmax_t size = fs::file_size(path, ec);
  if (!ec && size > MaxLookupFileBytes) {
    IOCode = LookupFileTooLargeCode;
    return false;
  }
  if (!ReadFileBytes(Name, Bytes, IOCode, MaxLookupFileBytes + 1)) return false;
  if (Bytes.size() > MaxLookupFileBytes) {  // grew while being read
    Bytes.clear();
    IOCode = LookupFileTooLargeCode;
    return false;
  }
  return true;
}

std::vector<std::string> SplitLookupLines(const std::string& Text) {
  std::vector<std::string> lines;
  std::string line;
  size_t i = 0;
  while (i < Text.size()) {
    const char c = Text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      if (c == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n') ++i;
      ++i;
      continue;
    }
    line += c;
    ++i;
  }
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

int ReadRuntimeNumber(const std::string& S, Extended& X) {
  const size_t n = S.size();
  size_t i = 0;
  while (i < n && S[i] == ' ') ++i;
  const size_t start = i;
  if (i < n && (S[i] == '+' || S[i] == '-')) ++i;
  size_t digits = 0;
  while (i < n && S[i] >= '0' && S[i] <= '9') ++i, ++digits;
  if (i < n && S[i] == '.') {
    ++i;
    while (i < n && S[i] >= '0' && S[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return static_cast<int>(i + 1);
  if (i < n && (S[i] == 'e' || S[i] == 'E')) {
    ++i;
    if (i < n && (S[i] == '+' || S[i] == '-')) ++i;
    size_t expDigits = 0;
    while (i < n && S[i] >= '0' && S[i] <= '9') ++i, ++expDigits;
    if (expDigits == 0) return static_cast<int>(i + 1);
  }
  if (i < n) return static_cast<int>(i + 1);
  X = std::strtold(S.c_str() + start, nullptr);
  return 0;
}

void SplitLookupHeader(const std::string& Header, std::string& Name, std::string& Units) {
  std::string h = Header;
  const size_t lf = h.find('\n');
  if (lf != std::string::npos) h.resize(lf);
  const size_t cr = h.find('\r');
  if (cr == std::string::npos) {
    Name = TrimText(h);
    Units.clear();
  } else {
    Name = TrimText(h.substr(0, cr));
    Units = TrimText(h.substr(cr + 1));
    if (Units.size() >= 2 && Units.front() == '[' && Units.back() == ']')
      Units = TrimText(Units.substr(1, Units.size() - 2));
  }
  if (Name.size() > 30) Name.resize(30);
  if (Units.size() > 30) Units.resize(30);
}

namespace {

constexpr Extended OldBlankValue = 9.99E98L;

bool BlockFails(int code) {
  if (Run.ErrorCode <= 0) Run.ErrorCode = code;
  return false;
}

}  // namespace

bool ReadLookupTableBlock(TByteReader& R, TParsedTable& T) {
  T = TParsedTable();
  int32_t cols = R.I16();
  if (R.Failed()) return BlockFails(msgLookupReadError);
  if (cols == 0) return true;
  const bool strings = cols < 0;
  if (strings) {
    cols = -cols;
    R.Skip(16);
  }
  int32_t rows = R.I16();
  if (rows == -32765) rows = R.I32();
  if (R.Failed()) return BlockFails(msgLookupReadError);
  if (rows == 0) return BlockFails(msgTableFileAborted);
  const bool rowInfo = rows < 0;
  if (rows < 0) rows = -rows;
  if (rows < 0) return BlockFails(msgLookupReadError);  // the most negative i32
  // Every column needs at least its header, values, flags and format: a
  // count the file cannot hold is refused before anything is allocated.
  const uint64_t perColumn = 31 + uint64_t(rows) * 11 + 3;
  const uint64_t need = (rowInfo ? uint64_t(rows) * 4 : 0) + uint64_t(cols) * perColumn;
  if (need > R.Remaining()) return BlockFails(msgLookupReadError);
  T.Rows = rows;
  if (rowInfo) {
    T.RowInfo.resize(rows);
    for (TTableRowInfo& info : T.RowInfo) {
      info.Border = R.U8();
      info.Spare = R.U8();
      info.Color = R.I16();
    }
  }
  T.Columns.resize(cols);
  for (TParsedColumn& c : T.Columns) {
    std::string h = R.ShortStr(30);
    const size_t lf = h.find('\n');
    if (lf != std::string::npos) {
      const int w = lf + 1 < h.size() ? static_cast<uint8_t>(h[lf + 1]) : 0;
      c.Width = (w < 20 || w > 250) ? 90 : w;
      h.erase(lf, 2);
    }
    while (!h.empty() && h.back() == '\0') h.pop_back();
    if (!h.empty() && h.back() >= 1 && h.back() <= 7) {
      c.BackColor = h.back();
      h.pop_back();
    }
    c.Header = h;
    SplitLookupHeader(h, c.Name, c.Units);
    c.Values.resize(rows);
    for (Extended& v : c.Values) {
      v = R.Ext();
      if (v == OldBlankValue) v = BlankValue;
    }
    c.Flags.resize(rows);
    for (uint8_t& f : c.Flags) f = R.U8();
    c.Format.Kind = R.U8();
    c.Format.Digits = R.I16();
    c.IsString = c.Format.Kind == 4 ? 1 : 0;
    if (R.Failed()) return BlockFails(msgLookupReadError);
    if (strings && c.IsString) {
      for (Extended& v : c.Values) {
        const int32_t n = R.I32();
        if (R.Failed() || n < 0 || n > 256 || !R.Has(static_cast<size_t>(n)))
          return BlockFails(msgLookupReadError);
        std::string s;
        if (n > 0) {
          std::vector<uint8_t> raw(n);
          R.Bytes(raw.data(), raw.size());
          const size_t len = std::min<size_t>(raw[0], raw.size() - 1);
          s.assign(reinterpret_cast<const char*>(raw.data()) + 1, len);
        }
        v = AddStringConstant(s);
      }
    }
  }
  return true;
}

void WriteLookupTableBlock(TByteWriter& W, const TParsedTable& T) {
  const int32_t cols = static_cast<int32_t>(T.Columns.size());
  bool strings = false;
  for (const TParsedColumn& c : T.Columns) strings = strings || c.Format.Kind == 4;
  W.I16(static_cast<int16_t>(strings ? -cols : cols));
  if (cols == 0) return;
  if (strings) W.ShortStr("T" + Program.ProgramVersion, 15);
  bool rowInfo = false;
  for (const TTableRowInfo& info : T.RowInfo)
    rowInfo = rowInfo || info.Border != 0 || info.Color != -1;
  rowInfo = rowInfo && static_cast<int32_t>(T.RowInfo.size()) >= T.Rows;
  const int32_t rows = rowInfo ? -T.Rows : T.Rows;
  if (T.Rows < 32760) {
    W.I16(static_cast<int16_t>(rows));
  } else {
    W.I16(-32765);
    W.I32(rows);
  }
  if (rowInfo)
    for (int32_t r = 0; r < T.Rows; ++r) {
      W.U8(T.RowInfo[r].Border);
      W.U8(T.RowInfo[r].Spare);
      W.I16(T.RowInfo[r].Color);
    }
  for (const TParsedColumn& c : T.Columns) {
    std::string h = c.Header.substr(0, 30);
    if (h.size() <= 27) {
      h += '\n';
      h += static_cast<char>((c.Width < 20 || c.Width > 250) ? 90 : c.Width);
      if (c.BackColor != 0) h += static_cast<char>(c.BackColor);
    }
    W.ShortStr(h, 30);
    for (int32_t r = 0; r < T.Rows; ++r)
      W.Ext(r < static_cast<int32_t>(c.Values.size()) ? c.Values[r] : BlankValue);
    for (int32_t r = 0; r < T.Rows; ++r)
      W.U8(r < static_cast<int32_t>(c.Flags.size()) ? c.Flags[r] : 1);
    W.U8(c.Format.Kind);
    W.I16(c.Format.Digits);
    if (strings && c.Format.Kind == 4)
      for (int32_t r = 0; r < T.Rows; ++r) {
        const Extended v = r < static_cast<int32_t>(c.Values.size()) ? c.Values[r] : BlankValue;
        std::string s;
        if (v >= 0.5L && v < Workspace.StringConstants.Count() + 0.5L)
          s = Workspace.StringConstants.Get(static_cast<int>(v + 0.5L));
        if (s.size() > 255) s.resize(255);
        W.I32(static_cast<int32_t>(s.size() + 1));
        W.U8(static_cast<uint8_t>(s.size()));
        W.Bytes(reinterpret_cast<const uint8_t*>(s.data()), s.size());
      }
  }
}

}  // namespace kov
