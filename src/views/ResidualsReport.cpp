/*
 * Writes the residuals of the solved equations as tab-separated lines, with a section for each
 * called Module or subprogram defined in the text and the main program last. BuildResidualsReport
 * marks the unit results as pending when the units column is wanted and then runs a TBuilder,
 * which makes each problem current, writes its equations in block order and marks the variables
 * determined there with control characters. The text helpers turn compiled or merged statements
 * back into what the user typed. The remaining functions serve the finished list: popup, unit
 * checks, selection in the editor and printing. Much of this reads and writes the shared Run,
 * Workspace and Compilation state, so evaluation and unit checks have to put the error state back
 * in order.
 */
#include "views/ResidualsReport.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>
#include <set>

#include "app/DistributableOptions.h"
#include "core/CodeWords.h"
#include "core/EquationEditor.h"
#include "core/IntegrationRecords.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/RoutineRecords.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/StatementPlace.h"
#include "core/StatementText.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "compiler/Arrays.h"
#include "compiler/CompileState.h"
#include "compiler/EquationRecords.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "units/UnitsCheck.h"

namespace kov {

namespace {

// The mark in marks_ of a variable that no line of the section has shown yet.
constexpr int16_t NotShownYet = 32766;
// Equations with this block number head the equations of a section; like other negative numbers it
// is printed as 0.
constexpr int32_t AssignedBlock = -32766;
constexpr int16_t FirstUseImported = -5;  // first-use mark of a value set by $IMPORT

bool NameChar(char c) {
  // The cast matters, since isalnum must not be given a negative value. Bytes from 0x80 on count
  // as part of a name, so accented letters do not end a word.
  const unsigned char u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '_' || c == '$' || c == '\\' || c == '#' || u >= 0x80;
}

// Marks the first whole-word occurrence of Name (any case) in Text with the
// pair Mark/Mark+1; an occurrence inside a longer name is passed over.
std::string MarkName(const std::string& name, const std::string& text, char mark) {
  if (name.empty()) return text;
  // Places found in the folded text are used in the original, so NameKey has to keep the length.
  // For X in "MAX=X+1" the X of MAX is passed over because a letter stands before it, and the one
  // at position 4 is marked.
  const std::string un = NameKey(name), ut = NameKey(text);
  size_t from = 0;
  while (true) {
    const size_t at = ut.find(un, from);
    if (at == std::string::npos) return text;
    const size_t end = at + un.size();
    const bool startOk = at == 0 || !NameChar(text[at - 1]);
    // A name such as X[1] ends in "]"; a bare name must not run on into
    // further name characters or a subscript.
    const bool endOk = end >= text.size() || (!NameChar(text[end]) && (un.back() == ']' || text[end] != '['));
    if (startOk && endOk)
      return text.substr(0, at) + mark + name + static_cast<char>(mark + 1) + text.substr(end);
    // Going on one character later, not behind the whole name, also finds an occurrence that
    // overlaps the rejected one.
    from = at + 1;
  }
}

std::string ResidualFormat(Extended x) {
  std::string s;
  FloatToText(s, MakeFormat(fkExponential, 3), x);
  return s;
}

// The value of one subscript part, evaluated as the compiler evaluates
// subscripts but without its side effects: no variable is added, the
// equations text keeps its letter case, and the run's error state is left as
// it was. False when the part has no integer value now.
bool SubscriptPartValue(const std::string& text, int from, int to, int& value) {
  // Everything the evaluation may change is saved first and put back at the end. A field added to
  // this list needs its line in both places.
  const int32_t error = Run.ErrorCode;
  const std::string errorText = Run.ErrorText;
  const int32_t help = Run.PendingHelpContext;
  const int32_t pass = Compilation.CompilePass;
  const bool included = Compilation.IncludedTextActive, syntaxOnly = Compilation.SubscriptSyntaxOnly,
             detached = Compilation.DetachedCompile, recompile = Compilation.RecompileNeeded;
  const int32_t routine = Workspace.CurrentRoutine;
  Run.ErrorCode = 0;
  Compilation.CompilePass = 0;
  Compilation.IncludedTextActive = true;
  Compilation.SubscriptSyntaxOnly = false;
  Compilation.DetachedCompile = false;
  Workspace.CurrentRoutine = 0;
  bool ok = false;
  // Any exception counts as "no value", so that the restoring lines below run in every case.
  try {
    value = EvaluateSubscript(text, from, to);
    // The outcome must be read before the saved error code is put back.
    ok = Run.ErrorCode == 0;
  } catch (...) {
    ok = false;
  }
  Run.ErrorCode = error;
  Run.ErrorText = errorText;
  Run.PendingHelpContext = help;
  Compilation.CompilePass = pass;
  Compilation.IncludedTextActive = included;
  Compilation.SubscriptSyntaxOnly = syntaxOnly;
  Compilation.DetachedCompile = detached;
  Compilation.RecompileNeeded = recompile;
  Workspace.CurrentRoutine = routine;
  return ok;
}

}  // namespace

// Each subscript part shows as its integer value (X[3+1] as X[4]), so that the
// name matches the variable it stands for. A group stays as written when a
// part is a range, has no value now, or the group does not close in time.
std::string EvaluateSubscripts(const std::string& text) {
  constexpr size_t SearchLimit = 5000, ScanLimit = 256;
  std::string out;
  size_t from = 0;
  while (from < text.size()) {
    const size_t open = text.find('[', from);
    if (open == std::string::npos) break;
    const size_t close = text.find(']', open);
    if (close == std::string::npos || close - open > SearchLimit) break;
    // A bracket group right after a number or "=" (an array of values on the
    // right of an assignment) is not a subscript.
    const size_t eq = text.rfind('=', open);
    // The text between the last "=" and the bracket decides. In "A=[1,2]" nothing stands there, so
    // the group is kept as written; in "X[3+1]=5" the X makes it a subscript.
    const size_t lead = eq == std::string::npos ? 0 : eq + 1;
    const bool numeric =
        text.find_first_not_of("0123456789E.", lead) >= open;
    std::string group;
    size_t end = open;  // one past the group's last character
    bool keep = numeric;
    if (!keep) {
      int depth = 0;
      size_t partStart = open + 1;
      size_t i = open;
      // ScanLimit counts from the start of the text, not of the group, so a group that ends beyond
      // the first 256 characters stays as written.
      for (; i < text.size() && i < ScanLimit; ++i) {
        const char c = text[i];
        if (c != '[' && c != ']' && c != ',' && c != ';') continue;
        // Each separator ends a part. For X[3+1] the "[" is copied, the "]" turns "3+1" into 4 and
        // is copied too, which gives "[4]". An empty part adds only its separator.
        if (i > partStart) {
          const std::string part = text.substr(partStart, i - partStart);
          int value = 0;
          if (part.find("..") != std::string::npos ||
              !SubscriptPartValue(text, static_cast<int>(partStart), static_cast<int>(i), value)) {
            keep = true;
            break;
          }
          group += std::to_string(value);
        }
        group += c;
        partStart = i + 1;
        if (c == '[') ++depth;
        if (c == ']' && --depth == 0) break;
      }
      // The scan ran out before the outermost bracket closed, so the partly built group is dropped
      // and the original text used.
      if (!keep && (i >= text.size() || i >= ScanLimit)) keep = true;
      end = i + 1;
    }
    if (keep) {
      // End is set again here because the scan may have stopped in the middle of the group.
      end = close + 1;
      out += text.substr(from, end - from);
    } else {
      out += text.substr(from, open - from) + group;
    }
    from = end;
  }
  out += text.substr(std::min(from, text.size()));
  return out;
}

namespace {

// Builds one report and is then used up, since Build moves the report out. The marks and
// integration variables belong to the section being written, while the report's flags add up over
// the sections.
class TBuilder {
 public:
  explicit TBuilder(bool unitsColumn) : units_(unitsColumn) {}

  TResidualsReport Build() {
    const TCurrentProblemScope keep;
    // The pointer leads to a local of Build, so Section can only work while Build runs.
    keep_ = &keep;
    for (size_t i = 1; i < Workspace.ProblemList.size(); ++i) {
      TProblemRec* p = Workspace.ProblemList[i];
      // Only problems written in the equations text that were called at least once get a section;
      // library ones are left out.
      if (p && !p->Model.Library && p->Model.DefinedInText && p->Work.CallCount >= 1 && p->Model.EquationList)
        Section(p);
    }
    if (Workspace.MainProblem) Section(Workspace.MainProblem);
    return std::move(report_);
  }

 private:
  void Add(TResidualsLineKind kind, std::string text, TEquationRec* e = nullptr, bool red = false) {
    TResidualsLine l;
    l.Kind = kind;
    l.Text = std::move(text);
    l.Equation = e;
    // Headers, columns, blanks and notes are attributed to the main problem even inside a Module's
    // section; only equation and extra lines carry the section's own problem.
    l.Problem = kind == TResidualsLineKind::Equation || kind == TResidualsLineKind::Extra ? current_
                                                                                          : Workspace.MainProblem;
    l.NoteInRed = red;
    report_.Lines.push_back(std::move(l));
  }

  void Section(TProblemRec* p) {
    current_ = p;
    keep_->Switch(p);
    // Variable numbers start at 1, hence one entry more than there are variables.
    marks_.assign(p->Model.VariableCount + 1, NotShownYet);
    // The integration variables of the whole section are gathered before any line is written,
    // because one may appear in an equation that comes before its integral.
    integration_.clear();
    for (TEquationRec* e = p->Model.EquationList; e; e = e->Next)
      for (TIntegralObj* o = e->Integrals(); o; o = o->Next)
        if (o->Variable > 0) integration_.insert(o->Variable);
    Add(TResidualsLineKind::Header, ResidualsSectionHeader(p, Workspace.ProblemList.size()));
    std::string columns = "Block\tRel. Res. \tAbs. Res.";
    // Units must stay the fourth field, since ReplaceUnitsField finds it by counting tabs.
    if (units_) columns += "\tUnits";
    columns += "\tCalls\tEquations";
    Add(TResidualsLineKind::Columns, columns);
    // These lines come before the equations because they give their variables the mark 0, which
    // keeps them from being shown bold again in a numbered block.
    if (p == Workspace.MainProblem) {
      MacroLines(p);
      ImportLines(p);
      MinMaxLines(p);
      TableLines(p);
    }
    const int32_t blocks = p->Work.BlockCount;
    for (TEquationRec* e = p->Model.EquationList; e; e = e->Next)
      if (e->BlockNumber == AssignedBlock) EquationLine(e);
    // One equation is written for each number from -1 downwards, and the first number not found
    // ends the loop. The numbers therefore have to run without a gap.
    for (int32_t target = -1;; --target) {
      TEquationRec* found = nullptr;
      for (TEquationRec* e = p->Model.EquationList; e && !found; e = e->Next)
        if (e->BlockNumber == target) found = e;
      if (!found) break;
      EquationLine(found);
    }
    for (TEquationRec* e = p->Model.EquationList; e; e = e->Next)
      if (e->BlockNumber == 0) EquationLine(e);
    for (int32_t b = 1; b <= blocks; ++b)
      for (TEquationRec* e = p->Model.EquationList; e; e = e->Next)
        if (e->BlockNumber == b) EquationLine(e);
    Add(TResidualsLineKind::Blank, "");
    if (p == Workspace.MainProblem) {
      // The notes can be chosen only now, since the flags are set while equation lines are
      // written. The main section comes last, so bold blocks and integration variables of earlier
      // sections count too.
      if (report_.AnyBoldBlock) Add(TResidualsLineKind::Note, MessageText(msgBoldBlockNotSolved));
      Add(TResidualsLineKind::Note, MessageText(msgBoldVariablesDetermined));
      if (report_.IntegrationVarShown)
        Add(TResidualsLineKind::Note, MessageText(msgRedIntegrationVariables), nullptr, true);
      Add(TResidualsLineKind::Blank, "");
    }
  }

  // The variables a macro's assignments set, in the order first set: each
  // was given its value once. An entry whose number names another variable
  // now (the equations changed since) is not shown.
  void MacroLines(TProblemRec* p) {
    for (const auto& [name, n] : kov::Run.MacroSetVariables) {
      const TVariableRec* v = p->Var(n);
      // The number is checked against the name without regard to case, so a renumbered variable
      // cannot show another one's value.
      if (!v || NameKey(v->Name) != NameKey(name)) continue;
      ExtraLine(p, "Macro", n, "1", FormatNumber(v->Value, v->Format));
    }
  }

  // A value set by $IMPORT: no residual and no calls, the name bold and its
  // value; the variable then counts as shown (bold in the unblocked pass).
  void ImportLines(TProblemRec* p) {
    const std::string zero = ResidualFormat(0);
    for (int i = 1; i <= p->Model.DisplayCount && i < static_cast<int>(p->Model.DisplayList.size()); ++i) {
      const int n = p->Model.DisplayList[i];
      const TVariableRec* v = p->Var(n);
      if (!v || v->FirstUse != FirstUseImported) continue;
      std::string line = "Import\t" + zero + "\t " + zero;
      if (units_) line += "\t OK";
      line += std::string("\t") + ResBoldOn + v->Name + ResBoldOff + "=" + FormatNumber(v->Value, v->Format);
      Add(TResidualsLineKind::Extra, line);
      // With mark 0 the name is bold in equations of block 0 and plain in the others.
      marks_[static_cast<size_t>(n)] = 0;
    }
  }

  // The independent variables of a running Min/Max: set by the optimiser, not
  // by an equation; calls are the objective evaluations so far.
  void MinMaxLines(TProblemRec* p) {
    if (!kov::Run.MinMaxRunning) return;
    const TMinMaxSettings& mm = Workspace.MinMaxSettings;
    // The clamp keeps K inside the Vars array whatever the settings hold.
    const int count = std::clamp<int>(mm.VarCount, 0, MaxMinMaxVariables);
    for (int k = 1; k <= count; ++k) {
      const int n = mm.Vars[static_cast<size_t>(k)];
      const TVariableRec* v = p->Var(n);
      if (!v) continue;
      ExtraLine(p, "M", n, std::to_string(mm.CallCount), FormatNumber(v->Value, v->Format));
    }
  }

  // The inputs of the table run being solved: one line per column whose cell
  // of this run is an input.
  void TableLines(TProblemRec* p) {
    const int32_t run = kov::Run.TableRunNumber;
    const TTableForm* form = Tables.TableForms[tkParametric].get();
    if (run <= 0 || !form) return;
    // This is the number of runs in the table's range, not of evaluations: runs 1 to 10 give 10.
    const std::string calls = std::to_string(form->LastRun - form->FirstRun + 1);
    for (const TTableColumn* c = form->Columns.get(); c; c = c->Next.get()) {
      // A column's lists may be shorter than the run number, so both are checked before either is
      // read.
      if (run >= static_cast<int32_t>(c->InputFlags.size()) || run >= static_cast<int32_t>(c->Values.size()) ||
          !c->InputFlags[static_cast<size_t>(run)])
        continue;
      const TVariableRec* v = p->Var(c->VarIndex);
      if (!v) continue;
      // The value comes from the table cell and not from the variable, which lends only its
      // format.
      ExtraLine(p, "Table", c->VarIndex, calls, FormatNumber(c->Values[static_cast<size_t>(run)], v->Format));
    }
  }

  // The caller must have checked that variable N exists, since Var is used here without a test.
  void ExtraLine(TProblemRec* p, const std::string& kind, int n, const std::string& calls, const std::string& value) {
    const std::string zero = ResidualFormat(0);
    std::string line = kind + "\t" + zero + "\t " + zero;
    if (units_) line += "\t OK";
    line += "\t" + calls + "\t" + ResBoldOn + p->Var(n)->Name + ResBoldOff + "=" + value;
    Add(TResidualsLineKind::Extra, line);
    marks_[static_cast<size_t>(n)] = 0;
  }

  void EquationLine(TEquationRec* e) {
    std::string line;
    // Negative block numbers only steer the order in Section; the reader sees 0.
    const std::string block =
        e->DiagramMarker ? std::string("D") : std::to_string(e->BlockNumber < 0 ? 0 : e->BlockNumber);
    if (EquationOffTolerance(e)) {
      report_.AnyBoldBlock = true;
      line += std::string(1, ResBoldOn) + block + ResBoldOff;
    } else {
      // The blank takes the place of the bold mark in front of the number.
      line += " " + block;
    }
    line += "\t" + ResidualText(e->RelativeResidual);
    std::string abs = ResidualText(e->Residual);
    // ResidualText gives a magnitude, so the sign is put back here. A zero already begins with a
    // blank, which is removed first so that it does not get two. A blank value is left as its
    // asterisks.
    if (e->Residual != BlankValue) abs = (e->Residual < 0 ? "-" : " ") + abs.substr(abs[0] == ' ' ? 1 : 0);
    line += "\t" + abs;
    if (units_) {
      // -9 means the check is still due. CheckEquationUnits reports through Run.ErrorCode, which
      // is cleared before so that an old error is not taken for a result, and after so that a
      // units problem does not look like a failed run.
      if (e->CheckUnits && e->UnitsWord2 == -9) {
        Run.ErrorCode = 0;
        CheckEquationUnits(e, 0, 0, 0);
        e->UnitsWord2 = static_cast<int16_t>(Run.ErrorCode);
        Run.ErrorCode = 0;
      }
      line += "\t" + UnitsFieldText(e);
    }
    // A count below 1 is shown as 1, and counts from 999999 on as ">>".
    const int32_t calls = e->EvaluationCount < 1 ? 1 : e->EvaluationCount;
    line += "\t" + (calls >= 999999 ? std::string(">>") : std::to_string(calls));
    line += "\t" + (hidden_ ? std::string(" ") : EquationText(e, e->BlockNumber));
    Add(TResidualsLineKind::Equation, line, e);
  }

  std::string EquationText(TEquationRec* e, int32_t block) {
    std::string text = e->Text;
    // Statements longer than 250 characters are read from the editor by their recorded positions;
    // when these do not fit its text, the stored text is used.
    if (e->EndPos - e->StartPos > 250) {
      const std::string& all = EquationEditor().Text();
      if (e->StartPos >= 0 && e->EndPos <= static_cast<int32_t>(all.size()))
        text = all.substr(static_cast<size_t>(e->StartPos), static_cast<size_t>(e->EndPos - e->StartPos));
    }
    // The compiler's "do not reuse" mark goes before the part prefix is added,
    // so that it never shows after it.
    text = WithoutVolatileMark(text);
    if (current_->Model.ComplexMode) text = (e->ImaginaryResult == 1 ? "(i)  " : "(r)  ") + text;
    // In a merged statement FixAtSigns changes the names in the text, so the names looked up below
    // have to go through it as well.
    const bool merged = !e->Text.empty() && e->Text[0] == '@';
    text = FixCall(text, e);
    text = FixAtSigns(text);
    // Subscripts are evaluated before names are marked: the variable is called X[4] and would not
    // be found in a text that still reads X[3+1].
    text = EvaluateSubscripts(text);
    for (TIntegralObj* o = e->Integrals(); o; o = o->Next)
      if (TVariableRec* v = current_->Var(o->Variable)) {
        text = MarkName(v->Name, text, ResRedOn);
        report_.IntegrationVarShown = true;
      }
    const std::vector<int32_t>& code = e->Code;
    const bool colon = text.find(':') != std::string::npos;
    // The compiled code tells which variables the equation uses. Words with an argument skip it,
    // or the argument would be read as a code word; the walk stops where a Module's arguments
    // begin.
    for (size_t i = 0; i < code.size(); ++i) {
      const int32_t w = code[i];
      if (w == cwModuleArgsStart) break;
      if (w == cwVariable || w == cwImaginaryVariable) {
        if (i + 1 >= code.size()) break;
        const int32_t n = code[++i];
        TVariableRec* v = current_->Var(n);
        if (!v) continue;
        // A variable is marked in the block that first shows it and in no later one: determined in
        // block 2, it is bold in every equation of block 2 that uses it and plain in block 3.
        if (marks_[n] != block && marks_[n] != NotShownYet) continue;
        if (current_ != Workspace.MainProblem && v->FirstUse == -1) continue;
        const bool integ = integration_.count(n) > 0;
        std::string name = merged ? FixAtSigns(v->Name) : v->Name;
        // In a text with a colon a dotted name is searched by the part behind its first dot.
        if (colon && name.find('.') != std::string::npos) name = name.substr(name.find('.') + 1);
        // In complex mode the text has the name without its part ending, so Z_R and Z_I are both
        // searched as Z. A name of two characters or fewer is left whole.
        if (current_->Model.ComplexMode && name.size() > 2) {
          const std::string tail = UpperAscii(name.substr(name.size() - 2));
          if (tail == "_R" || tail == "_I") name.resize(name.size() - 2);
        }
        text = MarkName(name, text, integ ? ResRedOn : ResBoldOn);
        // An integration variable leaves marks_ as it is, so being shown red does not tie it to
        // this block.
        if (integ) report_.IntegrationVarShown = true;
        else marks_[n] = static_cast<int16_t>(block < -32766 ? -32766 : block > 32766 ? 32766 : block);
      } else if (OperandHasArgument(w)) {
        ++i;
      }
    }
    while (!text.empty() && text[0] == '~') text.erase(0, 1);
    return WithMaskedBlanksRestored(text);
  }

  bool units_;
  // Read once, when the builder is made, so that one report does not mix shown and hidden
  // equations.
  const bool hidden_ = ResidualsHideEquations();
  TProblemRec* current_ = nullptr;
  // Each section's problem is current while it is written.
  const TCurrentProblemScope* keep_ = nullptr;
  // By variable number: the block whose equations show the variable as determined, 0 after an
  // extra line, or NotShownYet.
  std::vector<int32_t> marks_;
  // Numbers of the variables that the section's integrals run over; they are marked red instead of
  // bold.
  std::set<int32_t> integration_;
  TResidualsReport report_;
};

}  // namespace

// "@n\name" (a merged Module's variable) shows as the Module's name and the
// backslash.
std::string FixAtSigns(std::string text) {
  // The limit ends the loop even if a replacement brings in a new "@". With problem 3 named Pump,
  // "@3\x" becomes "Pump\x"; text that is no number, or a number past the list, just loses its
  // "@".
  for (int guard = 0; guard < 100; ++guard) {
    const size_t at = text.find('@');
    if (at == std::string::npos) break;
    const size_t bs = text.find('\\', at);
    if (bs == std::string::npos) break;
    const std::string digits = text.substr(at + 1, bs - at - 1);
    std::string replacement = digits;
    bool numeric = !digits.empty();
    for (char c : digits) numeric = numeric && std::isdigit(static_cast<unsigned char>(c));
    if (numeric) {
      // Six digits at most are converted, so the number cannot overflow.
      const size_t n = std::stoul(digits.substr(0, 6));
      if (n < Workspace.ProblemList.size()) replacement = Workspace.ProblemList[n]->Model.Name.substr(0, 30);
    }
    text = text.substr(0, at) + replacement + text.substr(bs);
  }
  return text;
}

std::string FixCall(std::string text, const TEquationRec* e) {
  const size_t mark = text.find('\xFE');
  // A library text's statement has no line in the Equations window to take it from.
  if (mark == std::string::npos || !InEquationsWindow(e)) return text;
  TEquationEditor& ed = EquationEditor();
  const std::string& all = ed.Text();
  if (Settings.Preferences.WordWrap && e->LineNumber > 0) {
    // The CALL statement may span lines: take the editor text from the
    // nearest earlier line on which a statement starts.
    const std::vector<int32_t>& starts = ed.LinePositions();
    int line = e->LineNumber - 1;
    while (line > 0 && (line >= static_cast<int>(starts.size()) || starts[static_cast<size_t>(line)] == 0)) --line;
    const int from = ed.LineStart(line);
    const int to = ed.LineStart(e->LineNumber - 1) - 2;
    std::string call;
    if (from >= 0 && to > from && to <= static_cast<int>(all.size()))
      call = TrimBlanks(all.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
    // The character before the mark goes with it: for a mark at 5 the first four characters stay,
    // followed by the arrow and the call.
    const size_t keep = mark >= 2 ? mark - 1 : 0;
    return text.substr(0, keep) + " <- " + call;
  }
  // Without word wrap the editor's line replaces the whole text, while the branch above keeps what
  // stands before the mark.
  const int line = e->LineNumber > 0 ? e->LineNumber - 1 : ed.LineFromChar(e->StartPos);
  std::string editorLine = ed.GetLine(line);
  std::string upper = editorLine;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const size_t call = upper.find("CALL");
  if (call != std::string::npos) editorLine = editorLine.substr(call == 0 ? 0 : call - 1);
  const size_t semi = editorLine.find(';');
  if (semi != std::string::npos) editorLine.resize(semi);
  return editorLine;
}

std::string UnitsFieldText(const TEquationRec* e) {
  if (!e->CheckUnits) return " X ";
  // Anything but 0 shows as "?", so a result that is still pending looks like a problem.
  return e->UnitsWord2 == 0 ? " OK " : " ? ";
}

std::string ReplaceUnitsField(const std::string& line, const std::string& field) {
  // Three tabs lead to the fourth field, and it must end in a tab of its own or the line comes
  // back unchanged. Without a units column the fourth field is Calls, so this is only for reports
  // that have one.
  size_t from = 0;
  for (int k = 0; k < 3; ++k) {
    const size_t tab = line.find('\t', from);
    if (tab == std::string::npos) return line;
    from = tab + 1;
  }
  const size_t fourth = line.find('\t', from);
  if (fourth == std::string::npos) return line;
  return line.substr(0, from) + field + line.substr(fourth);
}

TResidualsPopupItems ResidualsPopupFor(bool insideList, const TEquationRec* e, bool hasSelection) {
  TResidualsPopupItems items;
  if (!insideList) return items;
  items.Show = true;
  items.Copy = hasSelection;
  if (!e) return items;
  items.Jump = InEquationsWindow(e);
  // Offered for found problems and for equations not examined yet, since both have a value other
  // than 0.
  items.CheckUnits = e->UnitsWord2 != 0;
  items.DisableChecking = true;
  if (!e->CheckUnits) items.DisableCaption = "Enable Unit Checking";
  return items;
}

TEquationUnitsCheck CheckUnitsOfEquation(TProblemRec* p, TEquationRec* e) {
  TEquationUnitsCheck result;
  if (!e) return result;
  // Asking for a check also switches checking on for this equation, and it stays on afterwards.
  e->CheckUnits = 1;
  {
    // The equation is checked with its own problem current; the inner block ends this before the
    // message is put together.
    const TCurrentProblemScope inProblem(p ? p : Workspace.CurrentProblem);
    Run.ErrorCode = 0;
    Run.ErrorText.clear();
    CheckEquationUnits(e, 0, 0, 0);
    e->UnitsWord2 = static_cast<int16_t>(Run.ErrorCode);
  }
  Run.PendingHelpContext = 0;
  if (Run.ErrorCode == 0) {
    result.Text = MessageText(msgNoUnitProblems);
  } else {
    result.Problem = true;
    // A text left by the check says more than the general message for its code, so it is
    // preferred.
    const std::string problem = Run.ErrorText.empty() ? MessageText(Run.ErrorCode) : Run.ErrorText;
    result.Text = FixAtSigns(problem) + "  Show Variable Information?";
  }
  // Cleared last, because the lines above still read it; a units problem must not be left behind
  // as an error of the run.
  Run.ErrorCode = 0;
  return result;
}

void ResetUnitChecks(bool unitsColumn) {
  // Nothing is reset without a units column, without a main problem or in complex mode.
  if (!unitsColumn || !Workspace.MainProblem || Workspace.MainProblem->Model.ComplexMode) return;
  for (int r = 1; r <= Workspace.RoutineCount; ++r) {
    TRoutineRec* rec = Workspace.RoutineTable[static_cast<size_t>(r)].get();
    if (!rec || rec->LibraryRoutine) continue;
    for (TEquationRec* e = rec->FirstStatement; e; e = e->Next) e->UnitsWord2 = UnitsNotExamined;
  }
  for (TProblemRec* p : Workspace.ProblemList)
    for (TEquationRec* e = p ? p->Model.EquationList : nullptr; e; e = e->Next) e->UnitsWord2 = UnitsNotExamined;
}

bool ToggleUnitChecking(TEquationRec* e) {
  if (!e) return false;
  e->CheckUnits = e->CheckUnits ? 0 : 1;
  // A Module statement's copy is kept as the Module's statement: the next
  // compile makes the copies anew from it.
  const std::string text = UnitCheckExclusionText(e->Text);
  std::vector<std::string>& list = Workspace.Document.NoUnitCheckList;
  // Both sides are reduced in the same way before they are compared, so entries that differ only
  // in what UnitCheckExclusionText removes count as the same statement.
  const auto same = [&text](const std::string& item) { return UnitCheckExclusionText(item) == text; };
  const bool listed = std::any_of(list.begin(), list.end(), same);
  // Switching checking on removes every matching entry, duplicates included; switching it off adds
  // the text only when it is not listed yet.
  if (e->CheckUnits) list.erase(std::remove_if(list.begin(), list.end(), same), list.end());
  if (!e->CheckUnits && !listed) list.push_back(text);
  Workspace.DocumentSaved = false;
  return e->CheckUnits != 0;
}

bool EquationOffTolerance(const TEquationRec* e) {
  const Extended tol = Settings.StopCriteria.ResidualTolerance;
  if (e->RelativeResidual == BlankValue) return false;
  // Both tests must fail for a block to be bold. With a tolerance of 1E-6, a relative residual of
  // 1E-3 is accepted when the absolute one is 1E-10, which is below 1E-9. An equation without a
  // residual is not off tolerance.
  return std::fabs(e->RelativeResidual) > tol && std::fabs(e->Residual) > tol / 1000;
}

std::string ResidualText(Extended r) {
  if (r == BlankValue) return "    ******    ";
  // Zero in the column's own notation: with the user's decimal separator, as
  // every other residual beside it.
  if (std::fabs(r) < 1E-999L) return " " + ResidualFormat(0);
  // The sign is dropped here; EquationLine adds it for the absolute column.
  return ResidualFormat(std::fabs(r));
}

std::string WithoutVolatileMark(std::string text) {
  while (text.size() > 1 && text[0] == '~') text.erase(0, 1);
  // The difference in length is the prefix that UnitCheckExclusionText takes off the front. Marks
  // standing right behind it are removed while the prefix itself stays.
  const size_t prefix = text.size() - UnitCheckExclusionText(text).size();
  if (prefix > 0) {
    const size_t end = text.find_first_not_of('~', prefix);
    text.erase(prefix, (end == std::string::npos ? text.size() : end) - prefix);
  }
  return text;
}

// Removes the bytes from ResBoldOn up to 5, the bold and red marks. Tabs are higher and stay, so
// the result still splits into columns.
std::string StripResidualsMarks(const std::string& text) {
  std::string s;
  for (char c : text)
    if (c < ResBoldOn || c > '\x05') s += c;
  return s;
}

std::string ResidualsSectionHeader(const TProblemRec* p, size_t problemCount) {
  int32_t n = 0;
  bool unblocked = false;
  for (const TEquationRec* e = p->Model.EquationList; e; e = e->Next) {
    ++n;
    if (e->BlockNumber < 1) unblocked = true;
  }
  // Equations with a block number below 1 together count as one block: four numbered blocks and
  // two assigned equations are reported as 5.
  const int32_t m = p->Work.BlockCount + (unblocked ? 1 : 0);
  std::string blocks = " blocks";
  if (p->Work.BlockCount < 1) blocks.back() = ' ';
  std::string s = n == 1 ? "There is a total of 1 equation in " : "There are a total of " + std::to_string(n) + " equations in ";
  s += std::to_string(m) + blocks;
  if (p != Workspace.MainProblem)
    s += " in " + std::string(p->Model.IsSubprogram ? "Subprogram " : "Module ") + p->Model.Name + ".";
  else
    s += problemCount > 1 ? " in the Main program." : ".";
  return s;
}

std::vector<int> EquationVariableNumbers(const TProblemRec* p, const TEquationRec* e) {
  std::vector<int> numbers;
  if (!p || !e) return numbers;
  const std::vector<int32_t>& code = e->Code;
  for (size_t i = 0; i < code.size(); ++i) {
    const int32_t w = code[i];
    if (w == cwModuleArgsStart) break;
    if (w == cwVariable || w == cwImaginaryVariable) {
      if (i + 1 >= code.size()) break;
      const int32_t n = code[++i];
      // One number outside the problem's range means the code does not fit this problem, so the
      // whole list is dropped and not just this entry.
      if (n < 1 || n > p->Model.VariableCount) return {};
      // A variable used several times is listed once, at the place of its first use.
      if (std::find(numbers.begin(), numbers.end(), n) == numbers.end()) numbers.push_back(n);
    } else if (OperandHasArgument(w)) {
      ++i;
    }
  }
  return numbers;
}

std::string EquationVariablesText(const TProblemRec* p, const TEquationRec* e, bool showUnits) {
  if (!p || !e) return "";
  std::string text = " ";
  for (int n : EquationVariableNumbers(p, e)) {
    const TVariableRec* v = p->Var(n);
    if (!v) continue;
    text += v->Name + "=";
    // The value of a string variable is the number of its text among the string constants.
    text += v->IsString ? Workspace.StringConstants.Get(static_cast<int>(v->Value)) : FormatNumber(v->Value, v->Format);
    if (showUnits && !v->Units.empty()) text += " [" + v->Units + "]";
    text += "   ";
  }
  return FixAtSigns(text);
}

void SelectEquationInEditor(const TEquationRec* e) {
  // A library text's statement stands in no window: nothing is selected.
  if (!InEquationsWindow(e)) return;
  // The recorded end is the position after the equation's last character.
  EquationEditor().SetSelection(e->StartPos, std::max(0, e->EndPos - e->StartPos));
}

TResidualsReport BuildResidualsReport(bool unitsColumn) {
  // Marking the results as pending makes EquationLine check each equation anew. Without the column
  // the earlier results are kept.
  if (unitsColumn)
    for (TProblemRec* p : Workspace.ProblemList)
      for (TEquationRec* e = p ? p->Model.EquationList : nullptr; e; e = e->Next) e->UnitsWord2 = -9;
  return TBuilder(unitsColumn).Build();
}

bool ResidualsHideEquations() { return Run.DistributableMode && !ProgramFlag(dfEquationsVisible); }

std::vector<TResidualsPrintField> ResidualsPrintFields(const std::string& lineText) {
  // Starting columns of the printed fields; a field beyond the sixth uses the last one again.
  static constexpr int Columns[] = {0, 7, 20, 33, 39, 48};
  const bool hidden = ResidualsHideEquations();
  std::vector<TResidualsPrintField> fields;
  size_t from = 0;
  for (size_t k = 0;; ++k) {
    const size_t tab = lineText.find('\t', from);
    const size_t to = tab == std::string::npos ? lineText.size() : tab;
    // When equations are hidden only the first field keeps its text; the others stay as empty
    // entries, so the number of fields does not change.
    fields.push_back({Columns[std::min<size_t>(k, std::size(Columns) - 1)],
                      hidden && k > 0 ? std::string() : lineText.substr(from, to - from)});
    if (tab == std::string::npos) break;
    from = tab + 1;
  }
  return fields;
}

std::vector<size_t> ResidualsPrintLines(const TResidualsReport& report) {
  std::vector<size_t> lines;
  bool afterNote = false;
  // Gives places in Lines, so the caller can still reach the full entries. The blank line before
  // the notes is printed, because no note has been met when it comes.
  for (size_t i = 0; i < report.Lines.size(); ++i) {
    const TResidualsLineKind kind = report.Lines[i].Kind;
    if (kind == TResidualsLineKind::Note) {
      afterNote = true;
      continue;
    }
    // The blank line that closes the notes goes with them.
    if (kind == TResidualsLineKind::Blank && afterNote) {
      afterNote = false;
      continue;
    }
    afterNote = false;
    lines.push_back(i);
  }
  return lines;
}

}  // namespace kov
