/*
 * Turns a table of 26 per-letter defaults into grid cell texts and typed cells back into table
 * values, then carries the result onward. The editing functions work on a table the caller owns.
 * Pushing changes into variables and recording them as macro lines both compare a table from
 * before the edit with one from after it, so the caller must keep an untouched copy. Storing and
 * loading move a whole table to and from a file, and loading replaces the caller's table only once
 * everything read has passed its checks.
 */
#include "app/DefaultVarInfo.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/PointNumber.h"
#include "core/BinaryIO.h"
#include "core/FileReplace.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/Problems.h"
#include "core/RunState.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "units/PreferencesFile.h"  // DefaultDviHeaderSize
#include "core/NotedFileNames.h"

namespace kov {

namespace {

constexpr int MaxUnitsLength = 30;
// Four digits are for display only: a limit with more digits loses them if its cell text is handed
// back to SetDefaultVarCell.
const TDisplayFormat LimitFormat{fkExponential, 4};

const char* StyleLetter(uint8_t kind) {
  switch (kind) {
    case 0: return "E";
    case 1: return "F";
    case 2: return "H";
    // Kind 3 lands here, as would a larger value; the file loader admits only 0 to 3.
    default: return "A";
  }
}

}  // namespace

std::string DefaultVarCellText(const TDefaultVarTable& table, int letter, int column) {
  if (letter < 0 || letter >= DefaultVarLetters) return {};
  const TDefaultVarRec& d = table[letter];
  std::string s;
  switch (column) {
    case dvLetter: return std::string(1, static_cast<char>('A' + letter));
    case dvGuess: return FormatNumber(d.Guess, d.Format);
    case dvLower: FloatToText(s, LimitFormat, d.Lower); return s;
    case dvUpper: FloatToText(s, LimitFormat, d.Upper); return s;
    case dvStyle: return StyleLetter(d.Format.Kind);
    case dvDigits: return std::to_string(d.Format.Digits);
    case dvUnits: return d.Units;
    default: return {};
  }
}

bool DefaultVarCellEditable(int column) {
  return column == dvGuess || column == dvLower || column == dvUpper || column == dvUnits;
}

bool SetDefaultVarCell(TDefaultVarTable& table, int letter, int column, const std::string& text) {
  if (letter < 0 || letter >= DefaultVarLetters) return false;
  TDefaultVarRec& d = table[letter];
  // Units are taken as typed, blanks included, and an empty text clears them; only numbers are
  // trimmed.
  if (column == dvUnits) {
    d.Units = text.substr(0, MaxUnitsLength);
    return true;
  }
  if (column != dvGuess && column != dvLower && column != dvUpper) return false;
  bool ok = false;
  const Extended x = TextToValue(TrimText(text), ok);
  if (!ok) return false;
  (column == dvGuess ? d.Guess : column == dvLower ? d.Lower : d.Upper) = x;
  return true;
}

// The comparison is between the two tables, never with the variable itself. If the guess for T
// goes from 1 to 300, T1 and t_in both get 300, even where their own guess was something else,
// while their limits stay.
void ApplyDefaultVarChanges(const TDefaultVarTable& before, const TDefaultVarTable& after) {
  TProblemRec* p = Workspace.CurrentProblem;
  if (!p) return;
  // Variables are numbered from 1, so the last index is VariableCount itself.
  for (int i = 1; i <= p->Model.VariableCount; ++i) {
    TVariableRec* v = p->Var(i);
    if (!v || v->Name.empty()) continue;
    const char first = UpCase1252(v->Name[0]);
    // Only A to Z have a record; another first character would index outside the table.
    if (first < 'A' || first > 'Z') continue;
    const TDefaultVarRec& was = before[first - 'A'];
    const TDefaultVarRec& now = after[first - 'A'];
    if (now.Guess != was.Guess) v->Guess = now.Guess;
    if (now.Lower != was.Lower) v->Lower = now.Lower;
    if (now.Upper != was.Upper) v->Upper = now.Upper;
    if (now.Format.Kind != was.Format.Kind || now.Format.Digits != was.Format.Digits)
      v->Format = now.Format;
    if (now.Units != was.Units) v->Units = now.Units.substr(0, MaxUnitsLength);
  }
}

std::vector<std::string> DefaultVarMacroLines(const TDefaultVarTable& before,
                                              const TDefaultVarTable& after) {
  std::vector<std::string> lines;
  // Values in full and with the decimal point: a macro line is played
  // under either separator, and a rounded guess or limit is another one.
  for (int k = 0; k < DefaultVarLetters; ++k) {
    const TDefaultVarRec& was = before[k];
    const TDefaultVarRec& now = after[k];
    std::string text;
    if (now.Guess != was.Guess) text += "  GUESS=" + PointValueText(now.Guess);
    if (now.Lower != was.Lower) text += "  LOWER=" + PointValueText(now.Lower);
    if (now.Upper != was.Upper) text += "  UPPER=" + PointValueText(now.Upper);
    if (now.Format.Kind != was.Format.Kind || now.Format.Digits != was.Format.Digits) {
      // Kind 2 is written as H0 whatever its digit count, so a change of digits alone still gives
      // a DISPLAY=H0 entry. Other styles carry theirs: kind 1 with 2 digits gives DISPLAY=F2.
      if (now.Format.Kind == 2)
        text += "   DISPLAY=H0";
      else
        text += std::string("   DISPLAY=") + StyleLetter(now.Format.Kind) +
                std::to_string(now.Format.Digits);
    }
    if (now.Units != was.Units) text += "  UNITS='" + now.Units + "'";
    if (!text.empty()) lines.push_back("DEFVARINFO " + std::string(1, static_cast<char>('A' + k)) + text);
  }
  return lines;
}

bool StoreDefaultVarInfoFile(const std::string& name, const TDefaultVarTable& table) {
  TByteWriter w;
  // One byte holding the tag's length, five tag characters and five zeros make the 11 header bytes
  // that the loader skips.
  w.U8(5);
  w.Bytes(reinterpret_cast<const uint8_t*>("DVI_1"), 5);
  w.Zeros(5);
  WriteDefaultVarTable(w, table);
  return WriteFileOrShowFailure(name, w.Data);
}

bool LoadDefaultVarInfoFile(const std::string& name, TDefaultVarTable& table) {
  std::ifstream in;
  // A pipe, a device or a kernel file (/proc) would hold the program: it is
  // not opened, and said to be no file rather than missing.
  const bool regular = NonRegularFileKind(name).empty();
  if (regular) in.open(name, std::ios::binary);
  if (!in.is_open() || !in) {
    ShowIOError(regular ? 2 : IONotARegularFile);
    return false;
  }
  // Only the header and the table are read, whatever follows them.
  std::vector<uint8_t> bytes(DefaultDviHeaderSize + DefaultVarTableSize);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Cutting the buffer to what was really read makes a short file run the reader out of bytes;
  // otherwise the zero-filled rest would pass as records.
  bytes.resize(static_cast<size_t>(in.gcount()));
  TByteReader r(bytes);
  r.Skip(DefaultDviHeaderSize);
  // Reading goes into a copy, so a failure halfway leaves the caller's table as it was.
  TDefaultVarTable read = table;
  ReadDefaultVarTable(r, read);
  bool sound = !r.Failed();
  for (const TDefaultVarRec& d : read)
    if (d.Format.Kind > 3 || d.Format.Digits < 0 || d.Format.Digits > 9) sound = false;
  if (!sound) {
    Run.MessageParams[1] = NotedFileName(name).substr(0, 120);
    DisplayMessage(MessageText(msgErrorInFile), 0, true);
    return false;
  }
  table = read;
  return true;
}

}  // namespace kov
