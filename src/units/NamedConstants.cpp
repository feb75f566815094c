/*
 * Fills UnitTables.ConstantList from a constants file, a bundled binary block or $CONSTANT
 * directives, and hands out values, sort orders and the text or block that stores the list again.
 * Loading and defining both end in this one shared list, so its changes are announced through
 * ConstantListChanged, which moves a revision number on. Equations hold a reference to a name, and
 * ConstantByReference turns it into the record's present place, using that revision to know when
 * remembered places are stale. Values are stored per unit system as given; ConstantValue applies
 * the pressure and energy settings when a value is asked for.
 */
#include "units/NamedConstants.h"

#include <algorithm>
#include <filesystem>

#include "core/BinaryIO.h"
#include "core/FileReplace.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/TextUtil.h"
#include "units/PreferencesFile.h"
#include "units/UnitTables.h"
#include "units/UnitsList.h"

namespace kov {

namespace {

std::string Cut(const std::string& s, size_t n) { return s.size() > n ? s.substr(0, n) : s; }

// Strips blanks only, so a tab still counts as content; a text of nothing but blanks becomes
// empty.
std::string TrimSpaces(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ')) ++a;
  while (b > a && (s[b - 1] == ' ')) --b;
  return s.substr(a, b - a);
}

// The form in which names are looked up: cut first, then upper-cased, so two long names that agree
// in their first 30 characters give the same key.
std::string Upper30(const std::string& s) { return UnitUpper(Cut(s, MaxNameLength)); }

void ShowFileProblem(int code, const std::string& p1) {
  SetMessageParam(1, p1);
  DisplayMessage(MessageText(code), 4, true);
}

// The English value of a line whose English value is "?": the SI value
// converted from the SI units into the English units.
void ComputeEnglishValue(TConstantRec& c) {
  Extended factor = 1;
  std::string text;
  // Cleared so that the test after the conversion sees this conversion's outcome and not an
  // earlier error. The caller, LoadConstants, keeps the earlier code meanwhile.
  Run.ErrorCode = 0;
  UnitConversionFactor(c.SIUnits, c.EngUnits, factor, text);
  if (Run.ErrorCode != 0) {
    // Units that cannot be converted: the message is shown and the constant
    // keeps its SI value with the SI units in both systems, so its English
    // value is still right, only not in English units.
    std::string message = Run.ErrorText;
    // The text left in ErrorText is used as it stands for msgTextInErrorText, and for other codes
    // when it is not empty; inconsistent units get the standard message text in either case.
    if (Run.ErrorCode != msgTextInErrorText &&
        (message.empty() || Run.ErrorCode == msgInconsistentUnits))
      message = MessageText(Run.ErrorCode);
    DisplayMessage(message, 4, true);
    // The problem has been shown and a usable value follows, so the error must not stay pending
    // and the reader goes on with the next line.
    Run.ErrorCode = 0;
    factor = 1;
    c.EngUnits = c.SIUnits;
  }
  c.EngValue = c.SIValue * factor;
  c.EngValueComputed = true;
  // Six decimals give 7 significant digits for display. EngValue keeps the full precision, and the
  // flag set above tells ConstantsFileText to write the value from there instead of from this
  // shortened text.
  FloatToText(c.EngValueText, MakeFormat(fkExponential, 6), c.EngValue);
  c.EngValueText = Cut(c.EngValueText, MaxNameLength);
}

// Reduced to -1, 0 or 1 because the comparers multiply the result by the sort direction, and the
// size of what compare returns is not fixed.
int CompareTexts(const std::string& a, const std::string& b) {
  int r = a.compare(b);
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

}  // namespace

void ReadConstantsText(const std::string& text) {
  UnitTables.ConstantList.clear();
  ConstantListChanged();
  size_t pos = 0;
  // Stays true while no line was refused; the sort at the end depends on it, since a list cut
  // short by an error keeps file order.
  bool complete = true;
  while (pos < text.size()) {
    size_t eol = text.find('\n', pos);
    if (eol == std::string::npos) eol = text.size();
    std::string raw = text.substr(pos, eol - pos);
    // For a last line without a line break this is one past the end of the text, which ends the
    // loop.
    pos = eol + 1;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    // Tested before leading blanks are removed, so a comment line must have its slashes in the
    // first two columns.
    if (raw.compare(0, 2, "//") == 0) continue;
    std::string line = raw;
    size_t lead = line.find_first_not_of(' ');
    line = lead == std::string::npos ? std::string() : line.substr(lead);
    if (TrimSpaces(line).empty()) continue;  // a blank line holds no constant

    std::vector<std::string> fields;
    size_t start = 0;
    // Splits at the first five tabs at most, giving up to six fields: name, description, SI value,
    // SI units, English value, English units. Further tabs stay inside the last field.
    for (int k = 0; k < 5; ++k) {
      size_t tab = line.find('\t', start);
      if (tab == std::string::npos) break;
      fields.push_back(line.substr(start, tab - start));
      start = tab + 1;
    }
    // Four tabs are the minimum, as they lead up to the English value; the English units may be
    // left out and are then empty.
    bool formatError = fields.size() < 4;
    if (!formatError) {
      std::string last = line.substr(start);
      if (fields.size() == 4) {
        fields.push_back(last);  // English value to the end of the line
        fields.push_back("");
      } else {
        fields.push_back(last);
      }
    }
    for (auto& f : fields) f = TrimSpaces(f);
    // A bad line is reported and ends the reading: the constants of the lines
    // before it stay, in file order.
    if (!formatError && (fields[0].empty() || fields[0].back() != '#')) {
      ShowFileProblem(msgBadConstantName, fields[0]);
      complete = false;
      break;
    }
    TConstantRec c;
    if (!formatError) {
      c.Name = Cut(fields[0], MaxNameLength);
      c.Description = Cut(fields[1], ConstantDescriptionLength);
      c.SIUnits = Cut(fields[3], MaxNameLength);
      c.EngUnits = Cut(fields[5], MaxNameLength);
    }
    if (!formatError && fields[2].empty() && fields[4].empty()) {
      // The new-constant dialog accepts a constant without values (both are
      // the blank value) and Store writes it with both value fields empty:
      // it reads back as it was stored.
      c.SIValue = c.EngValue = BlankValue;
    } else if (!formatError) {
      std::string local;
      // The number is turned to the user's decimal separator and cut to 30 characters before it is
      // read, so the value always agrees with the text that is kept.
      LocalizeDecimalPoint(fields[2], local);
      c.SIValueText = Cut(local, MaxNameLength);
      formatError = !ReadDataFileNumber(c.SIValueText, c.SIValue);
      if (!formatError) {
        // The English value comes after the SI value and both units because a field starting with
        // "?" is computed from those three.
        LocalizeDecimalPoint(fields[4], local);
        c.EngValueText = Cut(local, MaxNameLength);
        if (!c.EngValueText.empty() && c.EngValueText[0] == '?')
          ComputeEnglishValue(c);
        else
          formatError = !ReadDataFileNumber(c.EngValueText, c.EngValue);
      }
    }
    if (formatError) {
      ShowFileProblem(msgConstantsFileFormat, raw);
      complete = false;
      break;
    }
    UnitTables.ConstantList.push_back(c);
  }
  if (complete && UnitTables.ConstantList.size() > 1) {
    // CompareConstantDescriptions multiplies by the shared sort direction. It is set to ascending
    // for this sort and put back afterwards, so a descending choice of the user neither affects
    // the loaded order nor gets lost.
    int saved = UnitTables.ConstantSortDirection;
    UnitTables.ConstantSortDirection = 1;
    // A stable sort keeps constants whose descriptions compare equal, for instance several without
    // one, in the order of the file.
    std::stable_sort(UnitTables.ConstantList.begin(), UnitTables.ConstantList.end(),
                     [](const TConstantRec& a, const TConstantRec& b) {
                       return CompareConstantDescriptions(a, b) < 0;
                     });
    UnitTables.ConstantSortDirection = saved;
    ConstantListChanged();
  }
}

void LoadConstants(const std::string& folder) {
  if (Run.DistributableMode) {
    // An offset of 0 means that the program carries no constants block, and the list is left as it
    // is.
    if (UnitTables.BundleConstantsOffset == 0) return;
    std::vector<uint8_t> bytes;
    int io = 0;
    if (UnitTables.BundleProgramFile.empty() ||
        !ReadFileBytes(UnitTables.BundleProgramFile, bytes, io) ||
        UnitTables.BundleConstantsOffset < 0 ||
        static_cast<uint64_t>(UnitTables.BundleConstantsOffset) > bytes.size()) {
      ThrottledBeep();
      return;
    }
    // The reader is limited to the bytes from the offset to the end of the file, so
    // ReadConstantsBlock can tell a truncated block by what is left.
    TByteReader r(bytes.data() + UnitTables.BundleConstantsOffset,
                  bytes.size() - static_cast<size_t>(UnitTables.BundleConstantsOffset));
    ReadConstantsBlock(r);
    return;
  }
  std::string path = folder;
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
  path += ConstantsFileName;
  if (!FileExistsOnPath(path)) {
    UnitTables.ConstantsFileFound = false;
    return;
  }
  std::vector<uint8_t> bytes;
  int io = 0;
  if (!ReadFileBytes(path, bytes, io)) {
    ShowIOError(io);
    return;
  }
  UnitTables.ConstantsFileFound = true;
  // ReadConstantsText may clear or change the error code while it converts "?" values. An error
  // that was pending before the load is put back afterwards, and none from the load itself stays
  // behind.
  int pending = Run.ErrorCode;
  Run.ErrorCode = 0;
  ReadConstantsText(Utf8ToText(std::string(bytes.begin(), bytes.end())));
  Run.ErrorCode = pending;
}

namespace {

// A computed English value in full: the fewest digits that read back as the
// same value, in the user's decimal separator as the value texts are.
std::string FullValueText(Extended value) {
  std::string text;
  // Tries 7 to 22 significant digits and stops at the first text that reads back equal: 0.5 is
  // done on the first pass, while a converted value usually needs more. If none reads back equal,
  // the longest text is returned.
  for (int decimals = 6; decimals <= 21; ++decimals) {
    FloatToText(text, MakeFormat(fkExponential, static_cast<int16_t>(decimals)), value);
    Extended back = 0;
    if (ReadDataFileNumber(text, back) && back == value) break;
  }
  return text;
}

}  // namespace

std::string ConstantsFileText(const std::string& stored) {
  // A tab or a line break inside a field (a pasted description) would split
  // the constant's line: it is written as a blank.
  auto field = [](std::string f) {
    for (char& ch : f)
      if (ch == '\t' || ch == '\r' || ch == '\n') ch = ' ';
    return f;
  };
  // The comments of the file replaced stay: its header, the sources of the
  // values, whatever the user noted.
  std::string t;
  // Comment lines are gathered from the whole stored text, so one that stood between two constants
  // ends up above them all. Other lines are dropped, as the current list replaces them.
  for (size_t pos = 0; pos < stored.size();) {
    size_t eol = stored.find('\n', pos);
    if (eol == std::string::npos) eol = stored.size();
    std::string line = stored.substr(pos, eol - pos);
    pos = eol + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.compare(0, 2, "//") == 0) t += line + "\r\n";
  }
  // The default header is itself a comment line: the reader skips it and the next Store carries it
  // over.
  if (t.empty()) t = "//Name\tDescription\tSIValue\tSIUnits\tEngValue\t, EngUnits\r\n";
  for (const auto& c : UnitTables.ConstantList) {
    // A computed value would lose digits if its 7-digit display text were written. Once stored it
    // is an ordinary number: it no longer has the "?" and is not computed again from the SI value
    // at the next load.
    const std::string eng =
        c.EngValueComputed && c.EngValue != BlankValue ? FullValueText(c.EngValue) : c.EngValueText;
    // All five tabs are written even when fields are empty, so the reader finds every field in its
    // place.
    t += field(c.Name) + "\t" + field(c.Description) + "\t" + field(c.SIValueText) + "\t" +
         field(c.SIUnits) + "\t" + field(eng) + "\t" + field(c.EngUnits) + "\r\n";
  }
  return t;
}

bool WriteConstantsFile() {
  auto fileIn = [](std::string folder) {
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    return folder + ConstantsFileName;
  };
  // Where they were read from: the user's own folder, else the data folder.
  const std::string readFrom =
      fileIn(UnitTables.ConstantsFolder.empty() ? Program.ProgramDir : UnitTables.ConstantsFolder);
  // The data folder's list is the one every user starts from, and the folder
  // may be shared and read-only: this user's changes go into their own
  // settings folder, which is read from then on.
  std::string path = readFrom;
  const std::string& user = UserListsFolder();
  if (UnitTables.ConstantsFolder.empty() && !user.empty()) {
    std::error_code ec;
    // With the error code argument a failure does not throw; a folder that is still missing shows
    // up when the file is written.
    std::filesystem::create_directories(user, ec);
    path = fileIn(user);
  }
  // The file replaced gives its comment lines (none when it cannot be read).
  std::string stored;
  // The old file has to be read before the write, because path is often the same file and its
  // comments would be gone.
  std::vector<uint8_t> bytes;
  int io = 0;
  if (FileExistsOnPath(readFrom) && ReadFileBytes(readFrom, bytes, io))
    stored = Utf8ToText(std::string(bytes.begin(), bytes.end()));
  // UTF-8, as the reader takes it (an older Windows-1252 file is read too).
  std::string text = TextToUtf8(ConstantsFileText(stored));
  const bool written = WriteFileOrShowFailure(path, text);
  // Switched only after a successful write, so that a failure leaves the earlier folder in use.
  // From then on the readFrom of the next Store is the user's own file.
  if (written && path != readFrom) UnitTables.ConstantsFolder = user;
  return written;
}

namespace {

// The one field list of a stored constant, for the writer and the reader.
template <class IO, class C>
void ConstantFields(IO& io, C& c) {
  // The order of these calls is the layout of the block, so a change here makes existing blocks
  // unreadable. EngValueComputed is not part of it: a constant read from a block has the flag
  // false.
  io.Text(c.Name, MaxNameLength);
  io.Text(c.Description, ConstantDescriptionLength);
  io.Text(c.SIValueText, MaxNameLength);
  io.Text(c.EngValueText, MaxNameLength);
  io.Real(c.SIValue);
  io.Real(c.EngValue);
  io.Text(c.SIUnits, MaxNameLength);
  io.Text(c.EngUnits, MaxNameLength);
  // Written as 0 and ignored on reading, but it belongs to the record: without it each following
  // record would be read one byte off.
  uint8_t reserved = 0;
  io.Byte(reserved);
}

}  // namespace

void WriteConstantsBlock(TByteWriter& w) {
  // The count is a signed 16-bit number. A list of 40000 would otherwise be stored as -25536 and
  // read back as empty.
  size_t n = std::min<size_t>(UnitTables.ConstantList.size(), 32767);
  w.I16(static_cast<int16_t>(n));
  for (size_t k = 0; k < n; ++k) ConstantFields(w, UnitTables.ConstantList[k]);
}

bool ReadConstantsBlock(TByteReader& r) {
  // The count is read before the list is emptied, so a block too short to hold even that leaves
  // the present constants alone.
  int16_t count = r.I16();
  if (r.Failed()) {
    ThrottledBeep();
    return false;
  }
  UnitTables.ConstantList.clear();
  ConstantListChanged();
  for (int k = 0; k < count; ++k) {
    // Checks for a whole record before reading any of it. In a truncated block the complete
    // records before the break stay in the list, although the result is false.
    if (!r.Has(ConstantRecordSize)) {
      ThrottledBeep();
      return false;
    }
    TConstantRec c;
    ConstantFields(r, c);
    UnitTables.ConstantList.push_back(c);
  }
  return true;
}

Extended ConstantValue(const TConstantRec& c, std::string& units) {
  const TUnitSystem& u = Settings.UnitSystem;
  bool si = u.System == 0;
  units = si ? c.SIUnits : c.EngUnits;
  if (units == "-") units.clear();
  // Value and units must change together. With the pressure setting on bar, 100 kPa becomes 100 *
  // 0.01 = 1 bar; the stored record is not touched.
  Extended multiplier = 1;
  if (si) {
    if (units == "kPa") {
      switch (u.PressureUnit) {
        case 1: multiplier = 0.01L; units = "bar"; break;
        case 2: multiplier = 1000; units = "Pa"; break;
        case 3: multiplier = 0.001L; units = "MPa"; break;
        default: break;
      }
    }
    // Only units that start with the energy and go on with "-" or "/" are rescaled: 8.314
    // kJ/kmol-K becomes 8314 J/kmol-K by dropping the "k". Plain "kJ" stays as it is.
    if (u.EnergyUnit == 0 && (units.rfind("kJ-", 0) == 0 || units.rfind("kJ/", 0) == 0)) {
      multiplier *= 1000;
      units.erase(0, 1);
    } else if (u.EnergyUnit == 1 && (units.rfind("J-", 0) == 0 || units.rfind("J/", 0) == 0)) {
      multiplier *= 0.001L;
      units = "k" + units;
    }
    return multiplier * c.SIValue;
  }
  // 14.696 psia times 0.068046 gives about 1 atm. The other English units are returned as stored.
  if (units == "psia" && u.PressureUnit == 1) {
    multiplier = 0.068046L;
    units = "atm";
  }
  return multiplier * c.EngValue;
}

int FindConstantIndex(const std::string& name) {
  std::string key = Upper30(name);
  for (size_t k = 0; k < UnitTables.ConstantList.size(); ++k)
    if (UnitUpper(UnitTables.ConstantList[k].Name) == key) return static_cast<int>(k);
  return -1;
}

// ConstantByReference compares this number with the one its remembered places were found under,
// and forgets them when the two differ.
void ConstantListChanged() { ++UnitTables.ConstantListRevision; }

int32_t ConstantReference(const std::string& name) {
  // A name gets a reference only while a constant has it, so misspelt names do not fill the table.
  if (FindConstantIndex(name) < 0) return -1;
  const std::string key = Upper30(name);
  auto& names = UnitTables.ConstantReferenceNames;
  // The reference is the index of the key in a table that is appended to here and never reordered.
  // If "g#" is asked for first and "R#" next they get 0 and 1, and "G#" later gets 0 again.
  for (size_t r = 0; r < names.size(); ++r)
    if (names[r] == key) return static_cast<int32_t>(r);
  names.push_back(key);
  return static_cast<int32_t>(names.size()) - 1;
}

namespace {

// A record's name equals an upper-case key (only the first 30 characters count).
bool NameIs(const std::string& name, const std::string& upperKey) {
  // Compares in place, without building an upper-case copy, because it runs at each use of a
  // reference. Only a to z are folded; a name that differs for that reason merely costs the caller
  // a search.
  const size_t n = std::min(name.size(), static_cast<size_t>(MaxNameLength));
  if (n != upperKey.size()) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = name[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != upperKey[i]) return false;
  }
  return true;
}

}  // namespace

const TConstantRec* ConstantByReference(int32_t reference) {
  TUnitTables& t = UnitTables;
  const auto& names = t.ConstantReferenceNames;
  if (reference < 0 || reference >= static_cast<int32_t>(names.size())) return nullptr;
  // Places are forgotten when the list has changed or when references were added since, which
  // would leave the slots shorter than the names.
  if (t.ConstantSlotsRevision != t.ConstantListRevision || t.ConstantReferenceSlots.size() != names.size()) {
    t.ConstantReferenceSlots.assign(names.size(), -1);
    t.ConstantSlotsRevision = t.ConstantListRevision;
  }
  const auto& list = t.ConstantList;
  const std::string& key = names[static_cast<size_t>(reference)];
  int32_t& slot = t.ConstantReferenceSlots[static_cast<size_t>(reference)];
  // The remembered place is checked by name as well, so that a change of the
  // list that nobody announced still finds the right constant.
  if (slot < 0 || slot >= static_cast<int32_t>(list.size()) ||
      !NameIs(list[static_cast<size_t>(slot)].Name, key))
    slot = FindConstantIndex(key);
  // The pointer leads into the ConstantList vector, so it holds only until the list next grows,
  // shrinks or is sorted.
  return slot >= 0 ? &list[static_cast<size_t>(slot)] : nullptr;
}

std::string ConstantReferenceName(int32_t reference) {
  const auto& names = UnitTables.ConstantReferenceNames;
  if (reference < 0 || reference >= static_cast<int32_t>(names.size())) return std::string();
  return names[static_cast<size_t>(reference)];
}

bool ConstantHasValue(const TConstantRec& c) {
  // Looks at the stored value and not at the result of ConstantValue, where a multiplier could
  // turn BlankValue into some other number.
  return (Settings.UnitSystem.System == 0 ? c.SIValue : c.EngValue) != BlankValue;
}

std::string ConstantWithoutValueText(const std::string& name) {
  return "The constant " + name + " has no value in " +
         (Settings.UnitSystem.System == 0 ? "SI" : "English") +
         " units.  Give it one in the Constants dialog or with a $CONSTANT directive.";
}

Extended LookupConstant(const std::string& name, std::string& units) {
  int k = FindConstantIndex(name);
  if (k < 0) {
    units.clear();
    return BlankValue;
  }
  return ConstantValue(UnitTables.ConstantList[k], units);
}

void DefineConstant(const std::string& name, const std::string& description,
                    const std::string& siValueText, const std::string& siUnits,
                    const std::string& engValueText, const std::string& engUnits) {
  std::string key = Upper30(name);
  // The test is made on the cut key: a name of 31 characters loses its final "#" and is refused.
  if (key.empty() || key.back() != '#') {
    SetMessageParam(1, name);
    Run.ErrorCode = msgBadConstantName;
    return;
  }
  int index = FindConstantIndex(key);
  bool existing = index >= 0;
  Extended before = 0;
  if (existing) {
    std::string ignored;
    // Taken before the fields are overwritten, for the comparison at the end.
    before = ConstantValue(UnitTables.ConstantList[index], ignored);
  } else {
    TConstantRec fresh;
    fresh.Name = Cut(name, MaxNameLength);
    UnitTables.ConstantList.push_back(fresh);
    ConstantListChanged();
    index = static_cast<int>(UnitTables.ConstantList.size()) - 1;
  }
  // Bound after the possible push_back, which may move the records and would leave an earlier
  // reference dangling.
  TConstantRec& c = UnitTables.ConstantList[index];
  c.Description = Cut(description, ConstantDescriptionLength);
  c.SIValueText = Cut(siValueText, MaxNameLength);
  c.EngValueText = Cut(engValueText, MaxNameLength);
  c.EngValueComputed = false;
  std::string stripped;
  StripBrackets(siUnits, stripped);
  c.SIUnits = Cut(stripped, MaxNameLength);
  StripBrackets(engUnits, stripped);
  c.EngUnits = Cut(stripped, MaxNameLength);

  auto fail = [&](const std::string& text) {
    SetMessageParam(1, text);
    DisplayMessage(MessageText(msgUnexpectedEvaluationError), 0, true);
    Run.ErrorCode = msgUnexpectedEvaluationError;
  };
  bool ok = false;
  c.SIValue = TextToValue(c.SIValueText, ok);
  if (!ok) {
    c.SIValue = BlankValue;
    if (!existing) c.EngValue = BlankValue;
    fail(c.SIValueText);
  } else {
    // The English text is read only when the SI text was a number, so one directive shows at most
    // one such message.
    c.EngValue = TextToValue(c.EngValueText, ok);
    if (!ok) {
      c.EngValue = BlankValue;
      fail(c.EngValueText);
    }
  }
  if (existing) {
    std::string ignored;
    // Compared in the current unit system. Repeating a constant's present definition does not set
    // the mark, and neither does adding a new constant.
    if (ConstantValue(c, ignored) != before) UnitTables.DocumentConstants = 1;
  }
}

void ProcessConstantDirective(const std::string& text) {
  std::string s = text;
  std::string prev;
  // Repeated until a pass changes nothing, so that several blanks around "=" disappear as well.
  while (prev != s) {
    prev = s;
    ReplaceAllText(" =", "=", s);
    ReplaceAllText("= ", "=", s);
  }
  // Element 0 is unused so that the indexes match the count n: t[1] is the name and t[2] the SI
  // value.
  std::string t[6];
  int n = 0;
  for (int k = 1; k <= 5; ++k) {
    std::string token;
    GetNextToken(s, token);
    if (token.empty()) break;
    t[k] = token;
    n = k;
  }
  if (n < 2) {
    SetMessageParam(1, "$CONSTANT");
    Run.ErrorCode = msgBadDirective;
    return;
  }
  // Missing parts fall back on the SI side: "g# 9.81 m/s^2" gives 9.81 m/s^2 in both systems, with
  // no conversion. An English value without units takes the SI units too.
  std::string siUnits = n >= 3 ? t[3] : "";
  std::string engValue = n >= 4 ? t[4] : t[2];
  std::string engUnits = n >= 5 ? t[5] : siUnits;
  DefineConstant(t[1], "Global Constant", t[2], siUnits, engValue, engUnits);
}

int CompareConstantNames(const TConstantRec& a, const TConstantRec& b) {
  return UnitTables.ConstantSortDirection * CompareTexts(UnitUpper(a.Name), UnitUpper(b.Name));
}

int CompareConstantDescriptions(const TConstantRec& a, const TConstantRec& b) {
  // Only the first 30 characters count, so descriptions that differ further on compare as equal.
  return UnitTables.ConstantSortDirection *
         CompareTexts(Cut(UnitUpper(a.Description), 30), Cut(UnitUpper(b.Description), 30));
}

int CompareConstantValues(const TConstantRec& a, const TConstantRec& b) {
  bool si = Settings.UnitSystem.System == 0;
  // Compares the stored numbers of the current unit system, without the pressure and energy
  // scaling of ConstantValue. Constants without a value take part with BlankValue as their number.
  Extended x = si ? a.SIValue : a.EngValue, y = si ? b.SIValue : b.EngValue;
  return UnitTables.ConstantSortDirection * (x < y ? -1 : (x > y ? 1 : 0));
}

int CompareConstantUnits(const TConstantRec& a, const TConstantRec& b) {
  bool si = Settings.UnitSystem.System == 0;
  return UnitTables.ConstantSortDirection *
         CompareTexts(Cut(UnitUpper(si ? a.SIUnits : a.EngUnits), 30),
                      Cut(UnitUpper(si ? b.SIUnits : b.EngUnits), 30));
}

}  // namespace kov
