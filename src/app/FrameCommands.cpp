/*
 * Works out what the frame's commands should do and gives back texts, states and verdicts for the
 * windows to act on. The functions read the shared Run, Commands, Tables and Workspace state at
 * the time of the call, so a menu state holds only for that moment. DeleteTables also changes the
 * table state: it works on the list whose numbers DeleteTablesList shows and records its macro
 * lines through RecordMacroLine. VersionFromText prepares the text that CompareVersion then
 * judges.
 */
#include "app/FrameCommands.h"

#include <algorithm>
#include <filesystem>

#include "app/CommandState.h"
#include "compiler/EquationRecords.h"  // ClearSolution
#include "core/PointNumber.h"
#include "core/MessageNumbers.h"
#include "core/ProgramState.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"

namespace kov {


void RecordMacroLine(const std::string& line) {
  if (Commands.Frame.MacroRecording && Commands.Frame.RecordMacroLine) Commands.Frame.RecordMacroLine(line);
}

void RecordFileMacroLine(const std::string& line, const std::string& fileName) {
  if (!Commands.Frame.MacroRecording || !Commands.Frame.RecordMacroLine) return;
  if (const std::u32string lost = FileNameUnkept(fileName); !lost.empty()) {
    DisplayMessage(UnkeptNameMessage(fileName, lost, "a macro") + "  The step is not recorded.", 0, true);
    return;
  }
  Commands.Frame.RecordMacroLine(line);
}

// ---- Parametric table files and Delete Tables ---------------------------------------

std::string ProposedParametricTableFileName(const std::string& caption) {
  std::string name = caption;
  std::replace(name.begin(), name.end(), ':', ' ');
  // A caption is a name, never a path: no folder may come from it.
  std::replace(name.begin(), name.end(), '/', ' ');
  return name + ".par";
}

std::string TableNameFromParametricFile(const std::string& path) {
  std::string name = std::filesystem::path(path).filename().string();
  // The search runs on an uppercase copy and the cut on the original, which relies on both having
  // the same length. "C:/work/Runs.Par" gives "Runs"; a name without the extension comes back
  // whole.
  const size_t par = UpperAscii(name).find(".PAR");
  if (par != std::string::npos) name.resize(par);
  return name;
}

std::string DeleteTablesCaption(int32_t kind, int32_t selected) {
  static const char* const words[] = {"", " Parametric ", " Lookup ", " Arrays ", " Integral "};
  // A kind outside 1 to 4 leaves a single blank, so the caption reads "Delete 2 tables"; one
  // selected lookup table gives "Delete 1 Lookup table".
  const char* word = kind >= 1 && kind <= 4 ? words[kind] : " ";
  return "Delete " + std::to_string(selected) + word + "table" + (selected == 1 ? "" : "s");
}

std::vector<std::string> DeleteTablesList(int32_t kind) {
  std::vector<std::string> lines;
  if (kind < 1 || kind > 4) return lines;
  int n = 0;
  // An empty record still takes a number, so line n matches entry n of the list, the number
  // DeleteTables expects.
  for (const auto& rec : Tables.TableLists[kind])
    lines.push_back(std::to_string(++n) + ". " + (rec ? rec->Name : std::string()));
  return lines;
}

int32_t DeleteTables(int32_t kind, std::vector<int32_t> selected) {
  if (kind < 1 || kind > 4) return 0;
  TTableForm* form = Tables.TableForms[kind].get();
  if (!form) return 0;
  // A number given twice would otherwise delete a second table that had moved into its place: {3,
  // 1, 3} becomes {1, 3}, and table 3 goes first.
  std::sort(selected.begin(), selected.end());
  selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
  // Cleared so that an old error does not stop the loop before its first pass; an error raised
  // during a deletion ends it.
  Run.ErrorCode = 0;
  int32_t deleted = 0;
  // From the last to the first: the numbers still to visit stay valid.
  for (auto it = selected.rbegin(); it != selected.rend() && Run.ErrorCode == 0; ++it) {
    auto& list = Tables.TableLists[kind];
    const int32_t n = *it;
    if (n < 1 || static_cast<size_t>(n) > list.size()) continue;
    // The name is read before the deletion, while the record is still in the list.
    if (kind == tkLookup) RecordMacroLine("DELETELOOKUP '" + (list[n - 1] ? list[n - 1]->Name : "") + "'");
    form->DeleteSingleTable(n);
    ++deleted;
  }
  Workspace.DocumentSaved = false;
  if (!Tables.TableLists[kind].empty()) {
    form->TabIndex = 0;
    form->TabControl1Change();
  } else {
    // The window has nothing left to show: it goes out of sight with its
    // last table rather than stay up empty.
    const int32_t tag = GetTableWindowTag(kind);
    // Window tags count from 1 and the array from 0. The slot is emptied so that nothing finds the
    // window there once its form is destroyed.
    if (tag >= 1 && tag <= WindowTableSize) {
      if (TWindowHandle* w = Program.WindowTable[tag - 1]) w->Hide();
      Program.WindowTable[tag - 1] = nullptr;
    }
    DestroyTableForm(kind);
    Tables.TableLists[kind].clear();
  }
  ClearSolution(1);
  return deleted;
}

// ---- Auto-save -------------------------------------------------------------------------------

bool AutoSaveMayRun(const TAutoSaveConditions& c) {
  if (Run.BatchMode || Commands.Frame.MacroRecording || Run.MacroPlaying || Run.DDEControlled ||
      Run.DistributableMode || c.DialogActive)
    return false;
  return c.EditorModified;
}

// ---- File menu ---------------------------------------------------------------------------------

TFileMenuState FileMenuState() {
  TFileMenuState s;
  // A refused state keeps the default flags and an empty caption, so the caller must look at
  // Refused first.
  if (Run.Calculating) {
    Run.ErrorCode = msgCancelledByUser;
    s.Refused = true;
    return s;
  }
  s.SaveChecked = Workspace.DocumentSaved;
  if (Run.DistributableMode) {
    s.LaTeXReport = s.Open = s.New = s.Merge = s.StandAlone = s.Save = s.SaveAs = s.LoadLibrary =
        s.Macro = s.LoadTextbook = false;
  }
  if (Commands.Frame.MacroRecording) {
    s.MacroCaption = MessageText(msgCloseMacro);
    s.StandAlone = false;
    s.LoadTextbook = false;
  } else {
    s.MacroCaption = MessageText(msgOpenOrCreateMacro);
  }
  return s;
}

std::string MacroFileNameWithExtension(const std::string& name) {
  // The cut to 255 comes before the extension, so the result can reach 259 characters. "run" gives
  // "run.emf", while "run.txt" stays as it is.
  std::string n = name.substr(0, 255);
  if (std::filesystem::path(n).extension().empty()) n += ".emf";
  return n;
}

// ---- Uncertainty macro line -------------------------------------------------------------------

std::string UncertaintyMacroLine(const std::vector<std::string>& calculated,
                                 const std::vector<TMeasuredUncertainty>& measured) {
  std::vector<std::string> items;
  for (const std::string& c : calculated) items.push_back(PointNameText(c));
  for (const TMeasuredUncertainty& m : measured)
    items.push_back(PointNameText(m.Name) + "=" + (m.Relative ? "R" : "A") + m.UncertaintyText);
  std::string line = "UNCERTAINTY ";
  for (size_t i = 0; i < items.size(); ++i) line += (i ? ", " : "") + items[i];
  return line;
}

// ---- Help menu -----------------------------------------------------------------------------------

THelpMenuState HelpMenuState(bool newFeaturesExists) {
  THelpMenuState s;
  if (Run.AnimationRunning || Run.Calculating) {
    Run.ErrorCode = msgCancelledByUser;
    s.Refused = true;
    return s;
  }
  s.NewFeatures = newFeaturesExists;
  s.LibraryHelp = !Commands.UserLibrary.LibraryHelpFiles.empty();
  s.InstantUpdate = Commands.Frame.UpdateCheckAllowed && !Run.DistributableMode &&
                    Program.ProgramDirWritable && Commands.Frame.NetworkTimeout > 0;
  return s;
}

std::string LibraryHelpFileOfItem(int32_t tag) {
  if (tag < 0 || static_cast<size_t>(tag) >= Commands.UserLibrary.LibraryHelpFiles.size()) return {};
  // The entry is the help file's own name as the library scan found it, not
  // a menu caption: an "&" in it is part of the name and stays.
  return Commands.UserLibrary.LibraryHelpFiles[tag].substr(0, 255);
}

std::string VersionFromText(const std::string& text) {
  // Without a line feed the whole text is the line. "V10.2" followed by CR LF and more text gives
  // "10.2"; only one leading letter is removed.
  std::string line = text.substr(0, text.find('\n'));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  line = line.substr(0, 255);
  if (!line.empty() && (line[0] == 'V' || line[0] == 'v')) line.erase(0, 1);
  return line;
}

TUpdateVerdict CompareVersion(const std::string& version, const std::string& programVersion) {
  if (version.empty()) return TUpdateVerdict::NoAnswer;
  // The texts are compared, not ranked: a version that is not empty and differs in any way is
  // Newer.
  return version == programVersion ? TUpdateVerdict::Current : TUpdateVerdict::Newer;
}

}  // namespace kov
