// The directory record of a distributable program (the fixed-size record at
// the end of its bundle), the information file ".MDI" in which the set-up of a
// build is kept, and the help-file names stored relative to the disk's top
// folder.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/PasswordHash.h"

namespace kov {

class TByteReader;
class TByteWriter;

constexpr int DistributableSlotCount = 100;
constexpr int DistributableRecordSize = 82198;
constexpr int DistributableInfoVersion = 7;
constexpr int DistributableStartupTextSize = 1024;
// The ".MDI" file of the current version: the target name, then the record.
constexpr int MdiFileSize = 256 + DistributableRecordSize;
constexpr const char* DefaultDistributableMenuName = "Distributable Files";

// The option flags of a packaged program, by their check-box numbers CB1 to
// CB13 (Flags[k - 1] is CBk).
enum TDistributableFlag {
  dfEquationsVisible = 1,   // CB1
  dfEquationsReadOnly,      // CB2
  dfFormattedVisible,       // CB3
  dfDiagramForemost,        // CB4
  dfMaximize,               // CB5
  dfFitDiagram,             // CB6
  dfCalculateMenu,          // CB7
  dfTablesMenu,             // CB8
  dfPlotsMenu,              // CB9
  dfSolutionWindows,        // CB10
  dfArraysTables,           // CB11
  dfLookupTables,           // CB12
  dfReportWindow,           // CB13
};

struct TDistributableSlot {
  std::string FileName;   // "" unused, "-" a separator line of the programs menu
  std::string MenuText;
  std::string HelpFile;   // relative form (RelativeHelpFileName)
  int32_t DocumentOffset = 0;
  std::array<uint8_t, 13> Flags{};
  std::array<uint8_t, 9> Reserved{};
  std::array<int16_t, 4> ReservedWords{};
  bool Flag(int cb) const { return Flags[static_cast<size_t>(cb - 1)] != 0; }
  void SetFlag(int cb, bool on) { Flags[static_cast<size_t>(cb - 1)] = on ? 1 : 0; }
  bool Packaged() const { return !FileName.empty() && FileName != "-"; }
};

// The 82,198-byte record, field by field. The start-up password is kept as a
// salted hash in the record's reserved words; the clear-text password field
// of older records is read (and converted) but never written.
struct TDistributableInfo {
  int16_t Version = DistributableInfoVersion;
  uint8_t StartupKind = 0;     // 0 none, 1 message, 2 bitmap, 3 metafile, 4 JPEG
  std::string StartupText;     // message, or the figure's file name
  int32_t ProgramLength = 0;
  int32_t UnitsOffset = 0;
  int32_t DefaultsOffset = 0;
  int16_t SlotCount = DistributableSlotCount;
  std::string ClearPassword;   // only as read from an older record
  std::array<TDistributableSlot, DistributableSlotCount> Slots;
  std::array<std::string, 3> SplashLines;
  int32_t ConstantsOffset = 0;
  std::string MenuName;
  int32_t FigureOffset = 0;
  // Reserved words used by this program: the bundle's length from the
  // program copy's end to the file's end, its CRC-32, and the password hash.
  int32_t BundleLength = 0;
  uint32_t BundleCheck = 0;
  TPasswordHash Password;
  uint8_t ForceUS = 0;
  uint8_t CreateZip = 0;
  std::array<uint8_t, 12> Tail{};  // record bytes 82186..82197 as read

  TDistributableSlot& Slot(int i) { return Slots[static_cast<size_t>(i - 1)]; }
  const TDistributableSlot& Slot(int i) const { return Slots[static_cast<size_t>(i - 1)]; }
  bool HasPassword() const { return !Password.Empty(); }
};

// Option flags of a new or emptied slot: all on, except CB5 and CB6.
void SetDefaultFlags(TDistributableSlot& s);
// ClearFileInfo: names emptied, offset 0, default flags, reserved bytes 0.
void ClearFileInfo(TDistributableSlot& s);
// ClearStandAlone: figure offset 0, every slot cleared, the reserved words 0.
void ClearStandAlone(TDistributableInfo& d);

// The record as stored (82,198 bytes), and back. Reading converts a
// clear-text password of an older record into a hash.
void WriteDistributableInfo(TByteWriter& w, const TDistributableInfo& d);
bool ReadDistributableInfo(TByteReader& r, TDistributableInfo& d);
// Offset of the bundle check inside the record (zeroed while it is computed).
constexpr int DistributableCheckOffset = 82114;

// ---- Information files ".MDI" ----------------------------------------------
// The bytes of an information file: ExeName as str[255] and the record with
// version 7, slot count 100, program length 0, kind 2 for any figure and the
// create-zip flag only when the zip library is there.
std::vector<uint8_t> MdiFileBytes(const std::string& exeName, const TDistributableInfo& d,
                                  bool zipAvailable);
// Reads an information file of any version (1 to 7) into D (which the caller
// has cleared) and ExeName. False when the file is too short or of an unknown
// version; D is then as far as it was read.
bool ReadMdiBytes(const std::vector<uint8_t>& bytes, std::string& exeName, TDistributableInfo& d);

// The name without its folders ("/" or "\\" separate them).
std::string BareFileName(const std::string& path);

// ---- Help files beside the program -----------------------------------------
// The stored form of a typed help-file name: trimmed; a drive ("C:") removed;
// a leading "/" and the first folder replaced by ".."; else "../" put in
// front unless "../" occurs in it.
std::string RelativeHelpFileName(const std::string& typed);
// A stored name made absolute against the distributable program's folder:
// "../X" is X under that folder's first folder level; others stand as they are.
std::string ResolveHelpFileName(const std::string& stored, const std::string& programDir);

}  // namespace kov
