#include "views/DiagramInputsFile.h"

#include <algorithm>

#include "compiler/VarInfoFile.h"
#include "core/BinaryIO.h"
#include "core/CompileStats.h"
#include "core/FileReplace.h"
#include "core/Messages.h"
#include "core/Records.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "diagram/DiagramInputs.h"

namespace kov {

std::vector<std::string> DiagramInputsFileLines(const TDiagramModel& M, const std::string& DocumentFile) {
  std::vector<std::string> lines;
  // The document's own path, as the file system spells it: on a system that
  // tells "Pump.kov" from "PUMP.KOV" an upper-cased path names another file
  // (or none). Reading compares the file-name parts without regard to case,
  // so a file written with an upper-cased path still reads as before.
  if (UpperCase1252(DocumentFile).find(".KOV") != std::string::npos) lines.push_back("//" + DocumentFile);
  // The guesses take the values of the last calculation; a variable the
  // equations leave without a value (an item's ".hide", say) keeps its guess.
  UpdateGuesses(-1);
  if (TProblemRec* main = Workspace.MainProblem) {
    for (int i = 1; i <= main->Model.VariableCount; ++i) {
      TVariableRec* v = main->Var(i);
      if (!v) continue;
      std::string line = VarInfoLine(main, v);
      // A string variable's text stands between single quotes.
      const size_t a = line.find('\t'), b = a == std::string::npos ? a : line.find('\t', a + 1);
      if (v->IsString && b != std::string::npos && !(b > a + 1 && line[a + 1] == '\''))
        line = line.substr(0, a + 1) + "'" + line.substr(a + 1, b - a - 1) + "'" + line.substr(b);
      lines.push_back(line);
    }
  }
  // In the order the user's sorted lists show (the document line, "//", first).
  std::stable_sort(lines.begin(), lines.end(),
                   [](const std::string& a, const std::string& b) { return CompareTextUserOrder(a, b) < 0; });
  for (const std::string& line : DiagramChoiceLines(M)) lines.push_back(line);
  return lines;
}

bool SaveDiagramInputsFile(const std::string& File, const TDiagramModel& M, const std::string& DocumentFile) {
  std::string text;
  for (const std::string& line : DiagramInputsFileLines(M, DocumentFile)) text += line + "\r\n";
  return WriteFileOrShowFailure(File, text);
}

bool LoadDiagramInputsFile(const std::string& File, TDiagramModel& M, const std::string& DocumentFile) {
  std::vector<uint8_t> raw;
  int io = 0;
  if (!ReadFileBytes(File, raw, io)) return false;
  ReadVarInfoFile(File, true, true, DocumentFile);
  if (!M.RadioGroups.empty() || !M.CheckBoxes.empty())
    ApplyDiagramChoiceLines(M, SplitTextLines(std::string(raw.begin(), raw.end())));
  for (TDiagramButton& b : M.Buttons)
    if (b.Kind == dbSaveInputs) b.FileName = File;
  return true;
}

}  // namespace kov
