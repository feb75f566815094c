// The document reader. A file is read whole and checked as far as it can be
// before anything of the workspace changes (its kind, header, version and
// text): a file that cannot be opened, is refused or is cancelled leaves the
// open document as it was. Then the workspace is reset and the sections are
// read by their version gates; a section that is cut short or damaged ends
// the reading with what was read so far, and the user is told.

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "app/CommandState.h"
#include "core/QuotedParam.h"
#include "core/BinaryIO.h"
#include "app/DecimalSeparator.h"
#include "app/TextDocument.h"
#include "app/DocumentCommands.h"
#include "app/DocumentEquations.h"
#include "app/Distributable.h"
#include "app/DocumentFile.h"
#include "app/DocumentKeptSections.h"
#include "diagram/DiagramDocument.h"
#include "diagram/DiagramValues.h"
#include "plot/PlotDocument.h"
#include "plot/PlotModel.h"
#include "app/DocumentSections.h"
#include "app/DocumentStrings.h"
#include "app/DocumentVariables.h"
#include "app/WindowReopening.h"
#include "compiler/VarInfoFile.h"
#include "app/Workspace.h"
#include "core/CheckedMath.h"
#include "core/EquationEditor.h"
#include "core/Messages.h"
#include "core/MessageNumbers.h"
#include "core/Numbers.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"
#include "tables/TableFiles.h"
#include "tables/TableState.h"
#include "units/PreferencesFile.h"
#include "core/NotedFileNames.h"

namespace kov {

namespace {

enum class TFileKind { Binary, Library, PlainText };

// What the first look at a file found.
struct TDocumentProbe {
  TFileKind Kind = TFileKind::PlainText;
  bool HasModeLetter = false;
  char ModeLetter = 0;
  bool Landscape = false;
  char Separator = '.';
  std::string VersionText;
  Extended Version = 0;
  size_t TextStart = 0;
  size_t TextLength = 0;
};

void ShowReadError(const std::string& fileName, const std::string& what) {
  SetMessageParam(1, what);
  // The file by its letters, as the file system has them.
  DisplayFileMessage(FileMessageText(msgReadFileError, 2, Utf8Prefix(fileName, 240)), 0, true);
  Run.LastOfferedError = msgReadFileError;
}

// The version number of a version text (+0.0001 so that a gate from x holds
// for x itself); false when the text is no number.
bool VersionOfText(const std::string& text, Extended& v) {
  const std::string t = TrimText(text);
  if (t.empty()) return false;
  for (char c : t)
    if (!((c >= '0' && c <= '9') || c == '.')) return false;
  v = std::strtold(t.c_str(), nullptr) + 0.0001L;
  return std::isfinite(static_cast<double>(v));
}

Extended ProgramVersionNumber() {
  Extended v = 0;
  VersionOfText(Program.ProgramVersion, v);
  return v;
}

// A library's header is a counted string that begins with "$SB1".
bool IsLibraryDocument(const std::vector<uint8_t>& bytes) {
  return bytes.size() >= 5 && bytes[1] == '$' && bytes[2] == 'S' && bytes[3] == 'B' && bytes[4] == '1';
}

// Looks at the file without changing anything: its kind, header and text.
// False (with the message shown) when it cannot be read as a document or
// the user cancels.
bool ProbeDocument(const std::vector<uint8_t>& bytes, const std::string& fileName, bool binary,
                   TDocumentProbe& p) {
  TByteReader r(bytes);
  if (binary) {
    p.Kind = TFileKind::Binary;
    std::string header = r.ShortStr(15);
    const int32_t n = r.I32();
    if (r.Failed()) {
      ShowReadError(fileName, "801");
      return false;
    }
    if (!header.empty() && std::string("WXCc").find(header[0]) != std::string::npos) {
      p.HasModeLetter = true;
      p.ModeLetter = header[0];
      header.erase(0, 1);
      if (!header.empty() && header.back() == 'L') p.Landscape = true, header.pop_back();
      if (!header.empty() && header.back() == ',') p.Separator = ',', header.pop_back();
    }
    p.VersionText = header;
    if (!VersionOfText(header, p.Version)) {
      // Not a document of this program (a header without a version number).
      Run.ErrorCode = msgReadOperationsAborted;
      DisplayMessage(MessageText(msgReadOperationsAborted), 0, true);
      Run.ErrorCode = 0;
      Run.LastOfferedError = msgReadOperationsAborted;
      return false;
    }
    if (p.Version > ProgramVersionNumber() && !Workspace.LoadingLibrary) {
      SetMessageParam(1, p.VersionText);
      SetMessageParam(2, Program.ProgramVersion);
      if (DisplayMessage(MessageText(561), 2, false) == mrCancel) return false;
    }
    // A negative length is a damaged file, told as a text cut short is.
    if (n < 0) {
      ShowReadError(fileName, "100");
      return false;
    }
    if (!CheckTextLimit(n)) return false;
    if (!r.Has(static_cast<size_t>(n))) {
      ShowReadError(fileName, "100");
      return false;
    }
    p.TextStart = r.Position();
    p.TextLength = static_cast<size_t>(n);
    // The main program's variable count lies at a fixed place: a file holding
    // more than a problem may have is refused before anything is replaced.
    r.Skip(p.TextLength);
    r.Skip(p.Version < 6.418L ? OldUnitSystemSize : UnitSystemSize);
    r.Skip(StopCriteriaSize + DefaultVarTableSize);
    const int16_t k = r.I16();
    if (!r.Failed() && k > MaxDocumentVariables) {
      SetMessageParam(1, std::to_string(k));
      DisplayMessage(MessageText(397), 0, true);
      Run.LastOfferedError = 397;
      return false;
    }
    return true;
  }
  if (IsLibraryDocument(bytes)) {
    p.Kind = TFileKind::Library;
    const std::string header = r.ShortStr(30);
    const int32_t n = r.I32();
    size_t at = header.find('-');
    std::string rest = at == std::string::npos ? std::string() : header.substr(at + 1);
    if (!rest.empty() && rest[0] == ',') p.Separator = ',', rest.erase(0, 1);
    const size_t cr = rest.find('\r');
    if (cr != std::string::npos) rest.resize(cr);
    if (!rest.empty() && (rest[0] == 'X' || rest[0] == 'W')) rest.erase(0, 1);
    p.VersionText = rest;
    // A version text that is no number (a complex-mode library) passes every gate.
    if (!VersionOfText(rest, p.Version)) p.Version = BlankValue;
    if (r.Failed() || n < 0) {
      ShowReadError(fileName, "100");
      return false;
    }
    if (!CheckTextLimit(n)) return false;
    if (!r.Has(static_cast<size_t>(n))) {
      ShowReadError(fileName, "100");
      return false;
    }
    p.TextStart = r.Position();
    p.TextLength = static_cast<size_t>(n);
    return true;
  }
  p.Kind = TFileKind::PlainText;
  if (!CheckTextLimit(static_cast<int64_t>(bytes.size()))) return false;
  p.TextStart = 0;
  p.TextLength = bytes.size();
  p.Version = 0;
  return true;
}

// The reading of the sections after the text stopped at a failing section.
struct TSectionStop {};

class TSectionReader {
 public:
  TSectionReader(const std::vector<uint8_t>& bytes, size_t start, const TDocumentProbe& p,
                 const std::string& fileName)
      : bytes_(bytes), r_(bytes.data(), bytes.size()), p_(p), fileName_(fileName) {
    r_.Skip(start);
  }

  // Reads every section of a binary document by its gate. False when the
  // reading stopped early.
  bool ReadBinarySections() {
    const Extended v = p_.Version;
    const bool ctrl = IsCtrlDown();
    TDocumentData& d = Workspace.Document;
    Section("unit system", [&] { ReadUnitSystem(v); return true; });
    Section("stop criteria", [&] { ReadStop(v); return true; });
    Section("first-letter defaults", [&] { return ReadLetterDefaults(r_, v); });
    const TCurrentProblemScope inMain(Workspace.MainProblem);
    Section("variables", [&] { return ReadVariables(r_, v); });
    if (v >= 5.5L) {
      static const char* const names[] = {"", "parametric tables", "lookup tables",
                                          "arrays table", "integral table"};
      for (int kind = 1; kind <= 4; ++kind) {
        Section(names[kind], [&] { return ReadTablesOfKind(r_, kind, v); });
        if (kind <= 2 && Run.ErrorCode != 0) return Stop();
      }
      Section("end of tables", [&] { r_.I32(); return !r_.Failed(); });
    } else {
      Section("parametric table", [&] { return ReadBareTableBlock(r_, 4, v); });
      Section("lookup table", [&] { return ReadBareTableBlock(r_, 6, v); });
      if (v >= 3.2L) Section("arrays table", [&] { return ReadBareTableBlock(r_, 8, v); });
    }
    if ((ctrl && IsShiftDown()) || Run.ErrorCode > 0) return Stop();
    d.KeptSectionsVersion = v;
    d.KeptSectionsLegacy = p_.VersionText == LegacyVersionText;
    Section("plots", [&] {
      int failedPlot = 0;
      // A damaged plot is dropped and named (the plots before it stay); the
      // reading ends there unless Shift is held, which tries the plots after it.
      return ReadPlotSection(r_, v, p_.HasModeLetter, failedPlot, [&](int k) {
        // The key held while the file is read counts, not the one held when
        // the message is closed.
        StopTold = !IsShiftDown();
        // The number of what the plot's reading stopped at; a record cut short
        // is the run-time library's read past the end (100).
        SetMessageParam(1, std::to_string(Run.ErrorCode > 0 ? Run.ErrorCode : 100));
        SetMessageParam(2, "plot " + std::to_string(k) + " in " + NotedFileName(fileName_));
        Run.ErrorCode = msgReadFileError;
        DisplayMessage(MessageText(msgReadFileError), 4, true);
        DroppedPart = true;
        if (StopTold) return false;
        Run.ErrorCode = 0;
        return true;
      });
    });
    Section("Min/Max settings", [&] { return ReadMinMaxSettings(r_, v); });
    Section("window positions", [&] { return ReadWindowPositions(r_, v); });
    if (v >= 3.51L)
      Section("diagram", [&] {
        std::string folder = std::filesystem::path(fileName_).parent_path().string();
        if (folder.empty()) folder = ".";
        return ReadDocumentDiagram(r_, v, Diagram(), folder);
      });
    if (v >= 4.42L)
      Section("string constants", [&] {
        std::vector<std::string> stored;
        const bool ok = ReadStringConstantsSection(r_, v, &stored);
        // Older files number the lines of their drop-down lists in the list
        // of strings just read. The numbers are taken in that list itself:
        // the program's own list is not emptied for them, since string
        // numbers held elsewhere (the compiled code of loaded library
        // routines, the items read above) would then name other strings.
        if (ok && v < 4.815L) FillStoredDropDowns(Diagram(), stored);
        return ok;
      });
    if (v >= 4.43L)
      Section("diagram objects", [&] {
        bool hasReport = false;
        return ReadDiagramObjectsSection(r_, v, Diagram(), d.ReportText, hasReport);
      });
    if (ctrl) {
      UpgradeCopyAs(v);
      return true;
    }
    if (v >= 4.6L) Section("Modules", [&] { return ReadModulesHere(v); });
    if (v >= 4.617L) Section("uncertainty settings", [&] { return ReadUncertaintySection(r_, v); });
    if (v >= 5.042L) Section("custom colours", [&] { return ReadCustomColours(r_, v); });
    UpgradeCopyAs(v);
    // Every writer of these versions writes both sections: a file that ends
    // before one of them was cut at a section boundary.
    if (v >= 6.38L) Section("routine-local units", [&] { return Present() && ReadLocalUnits(r_, v); });
    if (v >= 6.89L) {
      Section("variable comments", [&] { return Present() && ReadComments(r_, v); });
      CommentsRead = true;
    }
    return true;
  }

  bool ReadLibrarySections() {
    const Extended v = p_.Version;
    if (v >= 4.6L) Section("Modules", [&] { return ReadModulesHere(v); });
    // The legacy layout (version 5.182) ends with the Modules.
    if (v >= 6.38L) Section("routine-local units", [&] { return Present() && ReadLocalUnits(r_, v); });
    return true;
  }

  // Runs a reading step; a failed one ends the reading (the caller reports it).
  // The variable comments came from the file.
  bool CommentsRead = false;
  // A part of the file was left out (a damaged plot, which the user was
  // told of); what ended the reading was told already.
  bool DroppedPart = false;
  bool StopTold = false;

  template <class Step>
  static bool Guard(Step step) {
    try {
      return step();
    } catch (const TSectionStop&) {
      return false;
    }
  }

 private:
  // Reads one section and tells the section observer where it lay.
  template <class Read>
  void Section(const char* name, Read read) {
    const size_t start = r_.Position();
    const bool ok = read();
    if (DocumentHooks().SectionRead) DocumentHooks().SectionRead(name, start, r_.Position(), ok && !r_.Failed());
    Check(ok);
  }

  // A section the file's version has is there (not the end of the file).
  bool Present() const { return r_.Remaining() > 0; }

  void Check(bool ok) {
    if (!ok || r_.Failed()) {
      if (Run.ErrorCode <= 0) Run.ErrorCode = msgReadOperationsAborted;
      throw TSectionStop{};
    }
  }
  bool Stop() {
    if (Run.ErrorCode < 0) Run.ErrorCode = 0;
    return Run.ErrorCode == 0;
  }

  void ReadUnitSystem(Extended v) {
    TUnitSystem u = Settings.UnitSystem;
    if (v < 6.418L) {
      uint8_t old[OldUnitSystemSize] = {};
      r_.Bytes(old, sizeof old);
      u.System = old[0];
      u.Basis = old[1];
      u.TempScale = old[2];
      u.PressureUnit = old[3];
      u.AngleUnit = old[4];
      u.EnergyUnit = 1;  // kJ
      u.Reserved.fill(0);
    } else {
      kov::ReadUnitSystem(r_, u);
    }
    Check(!r_.Failed());
    SetRadiansPerAngleUnit(u);
    Settings.UnitSystem = u;
    // The designations offered follow the document's unit system, unless the
    // user chose another list or has unsaved edits in this one.
    if (Settings.DefaultUnitsListInUse && !Settings.UnitsListChanged) {
      Settings.DefaultUnitsFileName = UnitDesignationsFileToRead(u.System);
      if (FileExistsOnPath(Settings.DefaultUnitsFileName)) LoadUnitDesignations();
    }
  }

  void ReadStop(Extended v) {
    TStopCriteria s;
    ReadStopCriteria(r_, s);
    Check(!r_.Failed());
    if (v >= 7.474L) {
      if (s.ConditionSetting > 0) Settings.Preferences.ConditionNumber = s.ConditionSetting;
      if (s.MaxIterations < 0) s.MaxIterations = 1000;
    }
    Settings.StopCriteria = s;
  }

  // Files before 6.151 knew no separate bitmap copy: a choice of bitmap then
  // copied both forms.
  static void UpgradeCopyAs(Extended v) {
    uint8_t& f = Settings.Preferences.PictureFormat;
    if (v < 6.151L && (f == 1 || f == 2)) f = 2;
  }

  bool ReadModulesHere(Extended v) { return ReadModules(r_, v); }

  const std::vector<uint8_t>& bytes_;
  TByteReader r_;
  const TDocumentProbe& p_;
  const std::string& fileName_;
};

void PrepareReadOptions(bool hasModeLetter) {
  TDocumentSectionOptions& o = Commands.DocumentSections;
  o = TDocumentSectionOptions{};
  o.HeaderModeLetter = hasModeLetter;
  o.ReadVariables = &ReadVariables;
  o.WriteVariables = [](TByteWriter& w) { WriteVariables(w, false); };
}

void ApplyHeader(const TDocumentProbe& p) {
  if (p.Separator == ',') Settings.FileDecimalSeparator = ',';
  if (p.Kind != TFileKind::Binary || !p.HasModeLetter) return;
  TProblemRec* main = Workspace.MainProblem;
  if (p.ModeLetter == 'C' || p.ModeLetter == 'c') {
    Settings.Preferences.ComplexDefault = 1;
    if (main) main->Model.ComplexMode = 1;
    // The letter says which imaginary unit the equations were written with:
    // "c" j, "C" i (an "i" read as "j" would turn the unit into a variable).
    Settings.Preferences.ImaginaryJ = p.ModeLetter == 'c' ? 1 : 0;
    Settings.ImaginaryUnit = p.ModeLetter == 'c' ? "j" : "i";
  } else {
    Settings.Preferences.ComplexDefault = 0;
    if (main) main->Model.ComplexMode = 0;
  }
}

// Keeps LoadingDocument set while it lives, so that every way out of the
// reader clears it.
class TLoadingDocumentMark {
 public:
  TLoadingDocumentMark() : outer_(Workspace.LoadingDocument) { Workspace.LoadingDocument = true; }
  ~TLoadingDocumentMark() { Workspace.LoadingDocument = outer_; }
  TLoadingDocumentMark(const TLoadingDocumentMark&) = delete;
  TLoadingDocumentMark& operator=(const TLoadingDocumentMark&) = delete;

 private:
  // A library read while a document is read leaves the mark to the outer read.
  const bool outer_;
};

// The packaged program's variable-information file, when there is one: read
// into the main program (variables no equation uses yet included, whatever
// document it was saved with), its folder searched for files from now on,
// and the diagram's inputs and outputs set from the variables. True when it
// was read.
bool ReadCompanionVarFile() {
  const std::string file = LocateCompanionVarFile();
  if (file.empty()) return false;
  const TCurrentProblemScope inMain(Workspace.MainProblem);
  ReadVarInfoFile(file, true, false);
  AddSearchDirectory(std::filesystem::path(file).parent_path().string());
  UpdateInputs(Diagram());
  return true;
}

}  // namespace

int LibraryDocumentText(const std::vector<uint8_t>& Bytes, const std::string& FileName,
                        bool PlainLibrary, std::string& Text) {
  if (!IsLibraryDocument(Bytes)) {
    if (!PlainLibrary) return 0;
    // As a plain text document is read: the separator is "." unless a "{$DS"
    // prefix names the one the text was written with. Without this a library
    // written with decimal points would not compile under a decimal comma.
    Text = Utf8ToText(std::string(Bytes.begin(), Bytes.end()));
    char written = '.';
    if (Text.compare(0, 4, "{$DS") == 0) {
      if (Text.size() > 4 && (Text[4] == ',' || Text[4] == '.')) written = Text[4];
      Text.erase(0, std::min<size_t>(6, Text.size()));
    }
    while (!Text.empty() && Text.back() == '\0') Text.pop_back();
    if (written != Settings.DecimalSeparator) ConvertTextSeparators(Text, Settings.DecimalSeparator);
    return 1;
  }
  TDocumentProbe probe;
  if (!ProbeDocument(Bytes, FileName, false, probe)) return -1;
  Text.assign(Bytes.begin() + static_cast<long>(probe.TextStart),
              Bytes.begin() + static_cast<long>(probe.TextStart + probe.TextLength));
  while (!Text.empty() && Text.back() == '\0') Text.pop_back();
  if (probe.Separator != Settings.DecimalSeparator) ConvertTextSeparators(Text, Settings.DecimalSeparator);
  return 1;
}

bool ReadDocument(bool Merge, const std::string& FileName) {
  return ReadDocumentFile(Merge, FileName) != TDocumentRead::NotRead;
}

TDocumentRead ReadDocumentFile(bool Merge, const std::string& FileName) {
  constexpr TDocumentRead NotRead = TDocumentRead::NotRead;
  std::string ext = DocumentExtension(FileName);
  std::vector<uint8_t> bytes;
  Run.ErrorCode = 0;
  if (!Run.DistributableMode) {
    if (ext == ".DLF" || ext == ".DLP" || ext == ".FDL") return NotRead;
    if (ext == ".XPT") {
      return ReadXptFile(FileName, Merge) ? TDocumentRead::Complete : NotRead;
    }
  }
  const TLoadingDocumentMark loading;
  if (IsRunningBundle(FileName)) {
    // A distributable program reads the document packaged in its own file.
    if (!ReadPackagedDocument(bytes)) {
      DisplayFileMessage(FileMessageText(msgNotFound, 1, FileName), 0, true);
      return NotRead;
    }
    ext = ".KOV";
  } else if (ext == ".KOZ") {
    if (!CompressionAvailable(false) || !ExtractCompressedDocument(FileName, bytes)) return NotRead;
    ext = ".KOV";
  } else {
    const std::string nonRegular = NonRegularFileKind(FileName);
    int io = 0;
    if (!nonRegular.empty() || !ReadFileBytes(FileName, bytes, io, MaxDocumentBytes + 1)) {
      DisplayFileMessage(FileMessageText(msgNotFound, 1, FileName), 0, true);
      ShowIOError(nonRegular.empty() ? io : IONotARegularFile);
      return NotRead;
    }
    if (bytes.size() > MaxDocumentBytes) {
      ShowReadError(FileName, "100");
      return NotRead;
    }
  }
  // Files that the document names (lookup files, libraries) are looked for
  // beside it too.
  AddSearchDirectory(std::filesystem::path(FileName).parent_path().string());
  const bool binary = ext == ".KOV" || Run.DistributableMode;
  TDocumentProbe probe;
  if (!ProbeDocument(bytes, FileName, binary, probe)) return NotRead;

  // From here on the file replaces the open document (or merges into it).
  Settings.FileDecimalSeparator = '.';
  if (!Merge && !Workspace.LoadingLibrary) {
    ResetWorkspace();
    Plots.Reset();  // the plots point into the tables
    Tables.Reset();
    // The plot window lets go of the plots just dropped (a text document
    // brings none of its own).
    if (PlotDocumentHooks().PlotsReplaced) PlotDocumentHooks().PlotsReplaced();
  }
  PrepareReadOptions(probe.HasModeLetter);
  if (!Merge) ApplyHeader(probe);
  else if (probe.Separator == ',') Settings.FileDecimalSeparator = ',';
  TDocumentData& d = Workspace.Document;
  if (!Merge && !Workspace.LoadingLibrary) {
    d.FileVersion = probe.Version;
    d.FileVersionText = probe.VersionText;
    d.HasModeLetter = probe.Kind != TFileKind::Binary || probe.HasModeLetter;
    d.Landscape = probe.Landscape;
  }
  std::string text(bytes.begin() + static_cast<long>(probe.TextStart),
                   bytes.begin() + static_cast<long>(probe.TextStart + probe.TextLength));
  // A plain text is written as UTF-8 (by this program and most others) or,
  // by older programs, as Windows-1252: valid UTF-8 decides, as for every
  // text file read. A document keeps its text in the program's own bytes.
  std::u32string lost;
  if (probe.Kind == TFileKind::PlainText) text = Utf8ToText(text, lost);
  const bool oldLineBreaks = probe.Kind == TFileKind::Binary && !probe.HasModeLetter;
  if (!PutEquationsText(text, Merge, oldLineBreaks)) return NotRead;
  // The equations hold Windows-1252 only: a character of the file that has
  // no place there became "?", and a Save would write "?" over it. The user
  // is told before anything is saved, as when such a character is typed.
  if (!lost.empty())
    DisplayFileMessage("Some characters of " + FileName + " (" + CodePointList(lost) +
                           ") cannot be kept: the equations hold only Western European (Windows-1252) "
                           "characters.  Each of them is shown, and saved, as \"?\".",
                       4, false);

  bool complete = true;
  TSectionReader sections(bytes, probe.TextStart + probe.TextLength, probe, FileName);
  if (probe.Kind == TFileKind::Binary && !Merge) {
    ReadProtectionDirective();
    ReadFolderDirective();
    Run.ErrorCode = 0;
    complete = TSectionReader::Guard([&] { return sections.ReadBinarySections(); });
  } else if (probe.Kind == TFileKind::Library) {
    complete = TSectionReader::Guard([&] { return sections.ReadLibrarySections(); });
  }
  // The document opens in its main program.
  MakeMainProblemCurrent();
  if (!complete && sections.StopTold) {
    Run.ErrorCode = 0;
  } else if (!complete) {
    // What was read stays; the user learns that the rest is missing.
    const int code = Run.ErrorCode > 0 ? Run.ErrorCode : msgReadOperationsAborted;
    if (code == msgReadOperationsAborted || !HasMessage(code)) {
      DisplayMessage(MessageText(msgReadOperationsAborted), 0, true);
    } else {
      DisplayMessage(MessageText(code), 0, true);
    }
    Run.ErrorCode = 0;
  }
  if (sections.DroppedPart) complete = false;
  if (!sections.CommentsRead) {
    // No comments in the file: one empty comment per variable and one more.
    const int32_t k = Workspace.MainProblem ? Workspace.MainProblem->Model.VariableCount : 0;
    Workspace.VariableComments.assign(static_cast<size_t>(k) + 1, std::string());
  }
  if (probe.Kind == TFileKind::Binary && !Merge) ReadNoUnitCheckDirective();
  if (!Merge && !Workspace.LoadingLibrary) {
    d.ReadIncomplete = !complete;
    Workspace.DocumentSaved = complete;
    d.FileName = FileName;
    NoteDocumentFolder(FileName);
    d.Title = DocumentTitleOf(FileName);
    if (DocumentHooks().DocumentNamed) DocumentHooks().DocumentNamed(FileName);
    if (DocumentHooks().ReportTextReplaced) DocumentHooks().ReportTextReplaced();
    if (DocumentHooks().EquationStylesReplaced) DocumentHooks().EquationStylesReplaced();
  }
  if (Merge) Workspace.DocumentSaved = false;
  // Background pictures of older documents become picture objects; the
  // diagram windows rebuild over the items just read.
  if (!Merge) ConvertDiagramBackgrounds(Diagram());
  // A distributable program keeps its user's last inputs in a variable
  // information file beside it, named after the packaged document: they
  // replace the document's guesses and the diagram shows them.
  bool companion = false;
  if (!Merge && IsRunningBundle(FileName)) companion = ReadCompanionVarFile();
  if (!Merge) DiagramReplaced();
  if (!Merge) RestoreWindowsAfterRead(probe.Kind == TFileKind::Binary ? ".KOV" : ext, companion);
  return complete ? TDocumentRead::Complete : TDocumentRead::Incomplete;
}

}  // namespace kov
