#include "diagram/DiagramInputs.h"

#include <algorithm>
#include <cmath>

#include "compiler/CompileState.h"
#include "compiler/StatementReader.h"
#include "compiler/VarTable.h"
#include "core/CompileStats.h"
#include "core/Globals.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/Records.h"
#include "core/RunState.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "diagram/DiagramButtons.h"

namespace kov {

void AddDiagramStatement(const std::string& Text, int Object) {
  auto& list = Compilation.DiagramStatements;
  if (!list.empty() && UpperAscii(Text).find(".HIDE") != std::string::npos)
    list.insert(list.begin(), {Text, Object});
  else
    list.emplace_back(Text, Object);
}

namespace {

void AddLines(const std::string& text) {
  for (const std::string& line : SplitTextLines(text)) AddDiagramStatement(line, -1);
}

// The statements after "//" of a drop-down entry: blanks before a question
// mark go, the text is split at the statement separator (not a CALL at a
// ":"), and statements asking for a value ("=?") are left out.
void AddDropDownStatements(std::string text) {
  std::string packed;
  for (char c : text) {
    if (c == '?')
      while (!packed.empty() && packed.back() == ' ') packed.pop_back();
    packed += c;
  }
  Compilation.StatementLineNumber = -99;
  std::string rest = packed;
  while (!rest.empty()) {
    std::string statement = rest;
    const std::string head = UpperAscii(TrimText(rest));
    int at = FindStatementSeparator(statement);
    if (at > 0 && head.rfind("CALL", 0) == 0 && rest[static_cast<size_t>(at - 1)] == ':') at = 0;
    if (at > 0) {
      statement = rest.substr(0, static_cast<size_t>(at - 1));
      rest = rest.substr(static_cast<size_t>(at));
    } else {
      rest.clear();
    }
    if (statement.find("=?") == std::string::npos && !TrimText(statement).empty())
      Compilation.DiagramStatements.emplace_back(TrimText(statement), -1);
  }
  Compilation.StatementLineNumber = 0;
}

// An input item its hide variable hides (a value above 0.9 in size) or,
// while that variable has no value, its own hidden flag.
bool InputHidden(const TDiagramTextRec& item) {
  if (item.HideVar > 0 && VarHasValue(item.HideVar))
    return std::fabs(static_cast<double>(Workspace.MainProblem->Var(item.HideVar)->Value)) > 0.9;
  return item.Hidden != 0;
}

TVariableRec* MainVariable(int index) {
  TProblemRec* m = Workspace.MainProblem;
  if (!m || index < 1 || index > m->Model.VariableCount) return nullptr;
  return m->Var(index);
}

}  // namespace

namespace {

// A string constant of a diagram statement: the language has no escape for a
// quote inside one, so a file name such as O'Neil.VAR would leave the quote
// unmatched and every compile would fail. Its quotes become the typographic
// apostrophe (Windows-1252 146), which reads alike.
std::string QuotedText(const std::string& text) {
  std::string t = text;
  std::replace(t.begin(), t.end(), '\'', '\x92');
  return "'" + t + "'";
}

}  // namespace

void CompileDiagramInputs(TDiagramModel& M) {
  Compilation.DiagramStatements.clear();
  Workspace.DiagramInputCount = 0;
  if (!M.Shown || !Workspace.UseDiagramInput) return;
  TProblemRec* main = Workspace.MainProblem;
  if (!main) return;
  // A load-inputs button with a file-name variable gives it its last file;
  // a link that opens a lookup file gives the file's name to the string
  // variable named after its caption.
  for (const TDiagramButton& b : M.Buttons) {
    if (b.Kind == dbLoadInputs && b.Setting > 0) {
      // The statement is the program's text: the file system's name in it
      // as its letters, as the button's action gives it (not its UTF-8 bytes).
      if (const TVariableRec* v = MainVariable(b.Setting))
        AddDiagramStatement(v->Name + "=" + QuotedText(FileNameText(b.FileName)), -1);
    } else if (b.Kind == dbLink && b.Setting == laLookup) {
      std::string name = TrimText(b.Caption);
      std::replace(name.begin(), name.end(), ' ', '_');
      AddDiagramStatement(name.substr(0, 29) + "$=" + QuotedText(b.Target), -1);
    }
  }
  const bool all = !Run.DiagramUpdating;
  for (const TDiagramCheckBox& c : M.CheckBoxes)
    if (all || c.ExecuteOnChange) AddLines(c.Checked ? c.CheckedText : c.UncheckedText);
  for (const TDiagramRadioGroup& g : M.RadioGroups) {
    if (!(all || g.ExecuteOnChange)) continue;
    if (g.Chosen < 0 || static_cast<size_t>(g.Chosen) >= g.ButtonTexts.size()) continue;
    AddLines(g.ButtonTexts[static_cast<size_t>(g.Chosen)]);
  }
  int stringInputs = 0;
  const TCurrentProblemScope inMain(main);
  for (TDiagramTextRec& item : M.Texts) {
    if (item.Kind != dkInput) continue;
    TVariableRec* v = MainVariable(item.VarIndex);
    if (!v) continue;
    if (InputHidden(item)) continue;
    if (v->FirstUse < 0) {
      main->Model.ProblemEquation = nullptr;
      SetMessageParam(1, v->Name);
      Run.ErrorCode = msgDiagramInputAlreadySet;
      Run.ErrorText = MessageText(msgDiagramInputAlreadySet);
      break;
    }
    if (item.HasDropDown && !item.DropDownStrings.empty()) {
      const size_t at = static_cast<size_t>(std::clamp<int>(item.DropDownIndex, 0,
                                                            static_cast<int>(item.DropDownStrings.size()) - 1));
      const std::string& entry = item.DropDownStrings[at];
      AddStringConstant(entry);
      item.Value = static_cast<Extended>(at);
      item.Text = entry;
      const size_t slashes = entry.find("//");
      if (slashes != std::string::npos) AddDropDownStatements(entry.substr(slashes + 2));
    }
    if (v->IsString) {
      ++stringInputs;
      item.Value = AddStringConstant(item.Text);
      v->Value = item.Value;
      v->InIncidence = 1;
      NoteVariableUse(item.VarIndex, "");
      RemoveFromFirstUseList(item.VarIndex);
      v->FirstUse = -1;
      continue;
    }
    // An input that holds no value gives no statement.
    if (item.Value == -9999 || item.Value == BlankValue) continue;
    AddDiagramStatement(v->Name + "=" + FormatNumberPlain(item.Value, v->Format), item.HideVar);
  }
  Workspace.DiagramInputCount = static_cast<int32_t>(Compilation.DiagramStatements.size()) + stringInputs;
}

bool DiagramInputOfVariable(const TDiagramModel& M, int VarIndex) {
  if (Workspace.DiagramInputCount <= 0 || !Workspace.MainProblem) return false;
  return std::any_of(M.Texts.begin(), M.Texts.end(), [VarIndex](const TDiagramTextRec& item) {
    return item.Kind == dkInput && item.VarIndex == VarIndex && !InputHidden(item);
  });
}

std::vector<std::string> DiagramChoiceLines(const TDiagramModel& M) {
  std::vector<std::string> lines;
  for (size_t i = 0; i < M.RadioGroups.size(); ++i)
    lines.push_back("//RG" + std::to_string(i + 1) + "=" + std::to_string(M.RadioGroups[i].Chosen));
  for (size_t i = 0; i < M.CheckBoxes.size(); ++i)
    lines.push_back("//CB" + std::to_string(i + 1) + "=" + (M.CheckBoxes[i].Checked ? "1" : "0"));
  return lines;
}

int ApplyDiagramChoiceLines(TDiagramModel& M, const std::vector<std::string>& Lines) {
  size_t groups = 0, boxes = 0;
  int changed = 0;
  for (size_t i = 1; i < Lines.size(); ++i) {
    const std::string& line = Lines[i];
    const bool rg = line.rfind("//RG", 0) == 0, cb = line.rfind("//CB", 0) == 0;
    if (!rg && !cb) continue;
    const size_t n = rg ? ++groups : ++boxes;
    const size_t eq = line.find('=');
    if (eq == std::string::npos || n > (rg ? M.RadioGroups.size() : M.CheckBoxes.size())) continue;
    bool ok = false;
    const int value = ParseInteger(TrimText(line.substr(eq + 1)), ok);
    if (!ok) continue;
    if (rg) M.RadioGroups[n - 1].Chosen = static_cast<int16_t>(value);
    else M.CheckBoxes[n - 1].Checked = value >= 1 ? 1 : 0;
    ++changed;
  }
  return changed;
}

}  // namespace kov
