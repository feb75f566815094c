#include "app/DistributableInfo.h"

#include <cstring>
#include <type_traits>

#include "core/BinaryIO.h"

namespace kov {

namespace {

// The record stores the thirteen flag arrays in this order of check boxes.
constexpr int FlagOrder[13] = {1, 2, 3, 4, 5, 7, 8, 9, 12, 6, 13, 10, 11};
// Marks the password hash in the reserved words (older records hold zeros).
constexpr uint8_t HashTag[4] = {'P', 'B', 'K', '2'};

template <class IO>
constexpr bool Reading = std::is_same_v<IO, TByteReader>;

// char[N]: zero-terminated text in N bytes.
template <class IO>
void ZeroText(IO& io, std::string& s, size_t n) {
  if constexpr (Reading<IO>) {
    std::vector<uint8_t> b(n);
    io.Bytes(b.data(), n);
    size_t len = 0;
    while (len < n && b[len] != 0) ++len;
    s.assign(b.begin(), b.begin() + static_cast<long>(len));
  } else {
    const std::string t = s.substr(0, n - 1);
    io.Bytes(reinterpret_cast<const uint8_t*>(t.data()), t.size());
    io.Zeros(n - t.size());
  }
}

// The 76 reserved bytes at record offset 82110 (the 19 reserved words).
template <class IO>
void ReservedWords(IO& io, TDistributableInfo& d) {
  io.Int32(d.BundleLength);
  io.Int32(d.BundleCheck);
  std::array<uint8_t, 4> tag{};
  if constexpr (!Reading<IO>) {
    if (d.HasPassword()) std::memcpy(tag.data(), HashTag, 4);
  }
  io.Raw(tag);
  uint32_t rounds = d.Password.Iterations;
  io.Int32(rounds);
  io.Raw(d.Password.Salt);
  io.Raw(d.Password.Key);
  std::array<uint8_t, 12> rest{};
  io.Raw(rest);
  if constexpr (Reading<IO>) {
    d.Password.Iterations = std::memcmp(tag.data(), HashTag, 4) == 0 ? rounds : 0;
    if (d.Password.Iterations == 0) d.Password = TPasswordHash();
  }
}

// The record with C entries in every slot array; the head holds the
// clear-text password field only when Password is set (versions 7 on). With C
// = 100 and the password field this is the stored record itself.
template <class IO>
void RecordFields(IO& io, TDistributableInfo& d, int c, bool password) {
  io.Int16(d.Version);
  io.Byte(d.StartupKind);
  ZeroText(io, d.StartupText, DistributableStartupTextSize);
  io.Int32(d.ProgramLength);
  io.Int32(d.UnitsOffset);
  io.Int32(d.DefaultsOffset);
  io.Int16(d.SlotCount);
  if (password) {
    // Never written in the clear: the hash lives in the reserved words.
    std::string clear;
    io.Text(clear, 16);
    if constexpr (Reading<IO>) d.ClearPassword = clear;
  }
  auto each = [&](auto&& field) {
    for (int i = 1; i <= c; ++i) field(d.Slot(i));
  };
  each([&](TDistributableSlot& s) { io.Text(s.FileName, 255); });
  each([&](TDistributableSlot& s) { io.Text(s.MenuText, 255); });
  each([&](TDistributableSlot& s) { io.Int32(s.DocumentOffset); });
  each([&](TDistributableSlot& s) { io.Text(s.HelpFile, 255); });
  for (int cb : FlagOrder)
    each([&](TDistributableSlot& s) { io.Byte(s.Flags[static_cast<size_t>(cb - 1)]); });
  each([&](TDistributableSlot& s) { io.Raw(s.Reserved); });
  for (std::string& line : d.SplashLines) io.Text(line, 255);
  each([&](TDistributableSlot& s) {
    for (int16_t& w : s.ReservedWords) io.Int16(w);
  });
  io.Int32(d.ConstantsOffset);
  io.Text(d.MenuName, 75);
  io.Int32(d.FigureOffset);
  ReservedWords(io, d);
  // 82186..82197: reserved, force US, create zip, reserved, 4 reserved words.
  if constexpr (!Reading<IO>) {
    d.Tail[1] = d.ForceUS;
    d.Tail[2] = d.CreateZip;
  }
  io.Raw(d.Tail);
  if constexpr (Reading<IO>) {
    d.ForceUS = d.Tail[1];
    d.CreateZip = d.Tail[2];
  }
}

// An older record's clear-text password becomes a hash.
void HashClearPassword(TDistributableInfo& d) {
  if (!d.ClearPassword.empty() && !d.HasPassword()) d.Password = MakePasswordHash(d.ClearPassword);
  d.ClearPassword.clear();
}

// Versions 1 and 2: six slots with shorter strings (3,342 bytes).
bool ReadOldRecord(TByteReader& r, TDistributableInfo& d) {
  d.Version = r.I16();
  d.StartupKind = r.U8();
  ZeroText(r, d.StartupText, DistributableStartupTextSize);
  d.ProgramLength = r.I32();
  d.UnitsOffset = r.I32();
  d.DefaultsOffset = r.I32();
  d.SlotCount = r.I16();
  constexpr int Six = 6;
  for (int i = 1; i <= Six; ++i) d.Slot(i).FileName = r.ShortStr(80);
  for (int i = 1; i <= Six; ++i) d.Slot(i).MenuText = r.ShortStr(128);
  for (int i = 1; i <= Six; ++i) d.Slot(i).DocumentOffset = r.I32();
  for (int i = 1; i <= Six; ++i) d.Slot(i).HelpFile = r.ShortStr(80);
  for (int cb : {1, 2, 3, 4, 5, 8, 9, 12, 6})
    for (int i = 1; i <= Six; ++i) d.Slot(i).Flags[static_cast<size_t>(cb - 1)] = r.U8();
  for (int i = 1; i <= Six; ++i) {
    uint8_t b[13];
    r.Bytes(b, 13);
    std::memcpy(d.Slot(i).Reserved.data(), b, 9);
  }
  for (std::string& line : d.SplashLines) line = r.ShortStr(80);
  for (int i = 1; i <= Six; ++i)
    for (int16_t& w : d.Slot(i).ReservedWords) w = r.I16();
  r.Skip(19 * 4 + 20);  // reserved words (no password hash then), unused
  r.Bytes(d.Tail.data(), d.Tail.size());
  d.ForceUS = d.Tail[1];
  d.CreateZip = d.Tail[2];
  for (int i = 1; i <= Six; ++i)
    for (int cb : {7, 10, 11, 13}) d.Slot(i).SetFlag(cb, true);
  d.Password = TPasswordHash();
  d.FigureOffset = 0;
  d.Version = 6;
  return !r.Failed();
}

std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && static_cast<unsigned char>(s[a]) <= ' ') ++a;
  while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ') --b;
  return s.substr(a, b - a);
}

}  // namespace

void SetDefaultFlags(TDistributableSlot& s) {
  s.Flags.fill(1);
  s.SetFlag(dfMaximize, false);
  s.SetFlag(dfFitDiagram, false);
}

void ClearFileInfo(TDistributableSlot& s) {
  s.FileName.clear();
  s.MenuText.clear();
  s.HelpFile.clear();
  s.DocumentOffset = 0;
  SetDefaultFlags(s);
  s.Reserved.fill(0);
  s.ReservedWords.fill(0);
}

void ClearStandAlone(TDistributableInfo& d) {
  d.FigureOffset = 0;
  for (TDistributableSlot& s : d.Slots) ClearFileInfo(s);
  d.BundleLength = 0;
  d.BundleCheck = 0;
  d.Password = TPasswordHash();
  d.ClearPassword.clear();
}

void WriteDistributableInfo(TByteWriter& w, const TDistributableInfo& d) {
  TDistributableInfo copy = d;
  RecordFields(w, copy, DistributableSlotCount, true);
}

bool ReadDistributableInfo(TByteReader& r, TDistributableInfo& d) {
  RecordFields(r, d, DistributableSlotCount, true);
  HashClearPassword(d);
  return !r.Failed();
}

std::vector<uint8_t> MdiFileBytes(const std::string& exeName, const TDistributableInfo& d,
                                  bool zipAvailable) {
  TDistributableInfo rec = d;
  rec.Version = DistributableInfoVersion;
  rec.SlotCount = DistributableSlotCount;
  rec.ProgramLength = 0;
  if (rec.StartupKind > 2) rec.StartupKind = 2;
  if (!zipAvailable) rec.CreateZip = 0;
  rec.BundleLength = 0;
  rec.BundleCheck = 0;
  TByteWriter w;
  w.ShortStr(exeName, 255);
  WriteDistributableInfo(w, rec);
  return std::move(w.Data);
}

bool ReadMdiBytes(const std::vector<uint8_t>& bytes, std::string& exeName, TDistributableInfo& d) {
  TByteReader r(bytes);
  exeName = r.ShortStr(255);
  const int version = r.Has(2) ? static_cast<int16_t>(bytes[256] | bytes[257] << 8) : 0;
  bool ok = false;
  if (version == 1 || version == 2) {
    ok = ReadOldRecord(r, d);
  } else if (version >= 3 && version <= 7) {
    // The head tells the slot count of versions 6 and 7.
    const int16_t headSlots = r.Has(1041) ? static_cast<int16_t>(bytes[256 + 1039] | bytes[256 + 1040] << 8) : 0;
    int c = version == 3 ? 6 : version <= 5 ? 10 : headSlots;
    if (c < 0 || c > DistributableSlotCount) return false;
    RecordFields(r, d, c, version == 7);
    ok = !r.Failed();
  }
  if (!ok) return false;
  if (version < 6) {
    d.MenuName = DefaultDistributableMenuName;
    d.Version = 6;
  }
  if (version < 7) d.Password = TPasswordHash();
  HashClearPassword(d);
  return true;
}

std::string BareFileName(const std::string& path) {
  const size_t sep = path.find_last_of("/\\");
  return sep == std::string::npos ? path : path.substr(sep + 1);
}

std::string RelativeHelpFileName(const std::string& typed) {
  std::string n = Trim(typed);
  if (n.empty()) return n;
  if (n.size() >= 2 && n[1] == ':') n.erase(0, 2);
  if (!n.empty() && (n[0] == '/' || n[0] == '\\')) {
    n.erase(0, 1);
    const size_t sep = n.find_first_of("/\\");
    if (sep != std::string::npos) n = ".." + n.substr(sep);
    return n;
  }
  if (n.find("../") == std::string::npos && n.find("..\\") == std::string::npos) n = "../" + n;
  return n;
}

std::string ResolveHelpFileName(const std::string& stored, const std::string& programDir) {
  if (stored.rfind("../", 0) != 0 && stored.rfind("..\\", 0) != 0) return stored;
  std::string base = programDir;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  // The base is the folder's first level: "/tools/pump" gives "/tools".
  const size_t second = base.find('/', 1);
  if (second != std::string::npos) base.resize(second);
  std::string rest = stored.substr(2);
  for (char& ch : rest)
    if (ch == '\\') ch = '/';
  return base + rest;
}

}  // namespace kov
