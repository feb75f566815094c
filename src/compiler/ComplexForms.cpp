#include "compiler/Directives.h"
#include "compiler/ComplexForms.h"

#include <algorithm>

#include "compiler/CompileState.h"
#include "core/CodeWords.h"
#include "compiler/Compile.h"
#include "compiler/EquationRecords.h"
#include "compiler/StatementReader.h"
#include "compiler/Statements.h"
#include "compiler/Translate.h"
#include "compiler/VarTable.h"
#include "core/CompileStats.h"
#include "core/Globals.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/Problems.h"
#include "core/Records.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "solver/ComplexEval.h"
#include "units/NamedConstants.h"
#include "units/UnitTables.h"

namespace kov {

namespace {

// The evaluator learns complex arithmetic with this unit.
const bool EvaluationInstalled = [] {
  InstallComplexEvaluation();
  return true;
}();

bool IsLetter(char c) { return IsNameLetter(c); }

// The name without its subscript, and the subscript ("" when none).
void SplitSubscript(const std::string& name, std::string& base, std::string& subscript) {
  const size_t open = name.find('[');
  base = open == std::string::npos ? name : name.substr(0, open);
  subscript = open == std::string::npos ? std::string() : name.substr(open);
}

// 'R' or 'I' when the base name ends in "_R" or "_I" (three characters or
// more), else 0.
char ExplicitPart(const std::string& base) {
  if (base.size() < 3 || base[base.size() - 2] != '_') return 0;
  const char c = UpperChar(base.back());
  return c == 'R' || c == 'I' ? c : 0;
}

// A part's name: the suffix goes before the subscript (Z[1] -> Z_r[1]).
std::string PartName(const std::string& name, const char* suffix) {
  std::string base, subscript;
  SplitSubscript(name, base, subscript);
  return base + suffix + subscript;
}

// Translates one real variable: its number follows -2, or -12 for an
// imaginary part; the two parts of a complex variable are linked.
void TranslatePart(const std::string& name) {
  if (RejectLongName(name)) return;
  const int v = FindOrAddVariable(name,
                                  Compilation.TranslateTextPos + Compilation.TranslateNamePos +
                                      static_cast<int>(name.size()) + 4,
                                  Compilation.TranslateEndPos);
  if (v <= 0 || Run.ErrorCode > 0) {
    if (Run.ErrorCode == 0) Run.ErrorCode = msgStackError;
    return;
  }
  TProblemRec* p = Workspace.CurrentProblem;
  TVariableRec* r = p->Var(v);
  std::string base, subscript;
  SplitSubscript(name, base, subscript);
  const char part = ExplicitPart(base);
  if (part != 0 && r) {
    r->ImaginaryPart = part == 'I' ? 1 : 0;
    if (r->Partner == 0) {
      const std::string other =
          base.substr(0, base.size() - 1) + (part == 'I' ? "r" : "i") + subscript;
      const int w = FindVarIndex(other);
      if (Run.ErrorCode > 0) return;
      r->Partner = static_cast<int16_t>(w);
      if (TVariableRec* o = p->Var(w)) o->Partner = static_cast<int16_t>(v);
    }
    EmitCodeWord(part == 'I' ? cwImaginaryVariable : cwVariable);
    EmitCodeWord(v);
    return;
  }
  if (r && !base.empty() && base.back() == '$') r->IsString = 1;
  EmitCodeWord(cwVariable);
  EmitCodeWord(v);
}

// A complex variable set to a real constant (z = 3, z = -3, z = a named
// constant) takes both parts at once, as a real variable does: the real part
// the value, the imaginary part 0. True when the statement was such a one.
bool AssignComplexConstant(TEquationRec* e) {
  if (Compilation.DetachedCompile || !Workspace.CurrentProblem) return false;
  const std::vector<int32_t>& c = e->Code;
  if (c.size() < 6 || c[0] != cwVariable || c[2] != cwImaginaryVariable) return false;
  const bool one = e->Constants.size() == 1;
  Extended value = 0;
  if (c.size() == 6 && c[4] == cwConstant && c[5] == opEquals && one) {
    value = e->Constants[0];
  } else if (c.size() == 7 && c[4] == cwConstant && c[5] == opNegate && c[6] == opEquals && one) {
    value = -e->Constants[0];
  } else if (c.size() == 7 && c[4] == cwNamedConstant && c[6] == opEquals) {
    const TConstantRec* k = ConstantByReference(c[5]);
    if (!k) return false;
    std::string units;
    value = ConstantValue(*k, units);
  } else {
    return false;
  }
  TProblemRec* p = Workspace.CurrentProblem;
  TVariableRec* re = p->Var(c[1]);
  TVariableRec* im = p->Var(c[3]);
  if (!re || !im) return false;
  if (re->FirstUse < 0 || im->FirstUse < 0) {
    SetMessageParam(1, re->FirstUse < 0 ? re->Name : im->Name);
    Run.ErrorCode = msgPreviouslySet;
    return true;
  }
  // The real part, and the record (AssignConstant works on CurrentEquation).
  TEquationRec* const current = Workspace.CurrentEquation;
  Workspace.CurrentEquation = e;
  AssignConstant(value);
  Workspace.CurrentEquation = current;
  if (Run.ErrorCode > 0) return true;
  im->Value = 0;
  im->SavedValue = 0;
  im->FirstUse = -1;
  RemoveFromFirstUseList(c[3]);
  return true;
}

bool IsSignOrOpen(char c) { return c == '(' || c == UnaryMinusChar; }

// In complex mode any record compiled from the text must be compiled again
// next time: its code depends on the mode and on the $REAL names, which the
// record cache does not know.
void MarkVolatile(TEquationRec* e) { MarkEquationVolatile(e); }

}  // namespace

bool ComplexPartNames(const std::string& name, std::string& real, std::string& imaginary) {
  std::string base, subscript;
  SplitSubscript(name, base, subscript);
  if (base.empty() || base.back() == '$' || ExplicitPart(base) != 0) return false;
  real = PartName(name, "_r");
  imaginary = PartName(name, "_i");
  return true;
}

namespace {

// Variable Name of problem P, made when absent; 0 when it cannot be made.
int FindOrMakeVariable(TProblemRec* p, const std::string& name) {
  const TCurrentProblemScope in(p);
  int v = FindVarIndex(name);
  if (v == 0 && Run.ErrorCode <= 0) {
    AddVariable(name);
    v = Run.ErrorCode > 0 ? 0 : p->Model.VariableCount;
  }
  return Run.ErrorCode > 0 ? 0 : v;
}

// Variable U of Unit stands for the main program's variable M (0: for the
// value 0, a part the main program does not have).
void LinkCommonPart(TProblemRec* unit, int u, int m) {
  TVariableRec* r = unit->Var(u);
  if (!r) return;
  r->CommonLink = static_cast<int16_t>(m);
  if (r->FirstUse > 0) {
    const TCurrentProblemScope in(unit);
    RemoveFromFirstUseList(u);
  }
  r->FirstUse = -1;
  if (m == 0) {
    r->Value = 0;
    r->SavedValue = 0;
    return;
  }
  std::vector<int32_t>& commons = unit->Model.CommonVars;
  if (std::find(commons.begin(), commons.end(), u) == commons.end()) commons.push_back(u);
}

}  // namespace

void LinkComplexCommons(TProblemRec* unit) {
  TProblemRec* main = Workspace.MainProblem;
  if (!unit || !main || unit == main || !unit->Model.IsSubprogram) return;
  const bool mainComplex = main->Model.ComplexMode != 0, unitComplex = unit->Model.ComplexMode != 0;
  if (!mainComplex && !unitComplex) return;
  const std::vector<int32_t> commons = unit->Model.CommonVars;
  for (const int32_t u : commons) {
    if (Run.ErrorCode > 0) return;
    TVariableRec* r = unit->Var(u);
    const TVariableRec* m = r ? main->Var(r->CommonLink) : nullptr;
    std::string real, imaginary;
    if (!r || !m || r->IsString || !ComplexPartNames(r->Name, real, imaginary)) continue;
    std::string mainReal, mainImaginary;
    int mr = r->CommonLink, mi = 0;
    if (mainComplex && ComplexPartNames(m->Name, mainReal, mainImaginary)) {
      mr = FindOrMakeVariable(main, mainReal);
      mi = FindOrMakeVariable(main, mainImaginary);
      if (mr <= 0 || mi <= 0) return;
      // The parts know each other before the main program's equations name them.
      main->Var(mr)->Partner = static_cast<int16_t>(mi);
      main->Var(mi)->Partner = static_cast<int16_t>(mr);
      main->Var(mi)->ImaginaryPart = 1;
    }
    if (!unitComplex) {
      // The real Subprogram's variable reads the real part.
      r->CommonLink = static_cast<int16_t>(mr);
      continue;
    }
    // The body names the parts: each stands for its part of the main
    // program's variable; the name itself links nothing any more.
    int ur = 0, ui = 0;
    {
      const TCurrentProblemScope in(unit);
      ur = FindVarIndex(real);
      ui = FindVarIndex(imaginary);
    }
    if (Run.ErrorCode > 0) return;
    if (ur > 0) LinkCommonPart(unit, ur, mr);
    if (ui > 0) LinkCommonPart(unit, ui, mi);
    std::vector<int32_t>& list = unit->Model.CommonVars;
    list.erase(std::remove(list.begin(), list.end(), u), list.end());
  }
}

bool ComplexTranslation() {
  return Workspace.CurrentProblem && Workspace.CurrentProblem->Model.ComplexMode &&
         Workspace.CurrentRoutine == 0;
}

void RewriteComplexForms(std::string& text) {
  const std::string& ops = OperatorCharSet();
  const std::string& delims = TokenDelimiterSet();
  const char sep = Settings.PolarSeparator.empty() ? '<' : Settings.PolarSeparator[0];
  auto isOp = [&](char c) { return ops.find(c) != std::string::npos; };
  // A sign inside a number's exponent (1E-3) is no operator.
  auto exponentSign = [&](size_t k) {
    return (text[k] == '+' || text[k] == '-') && k >= 2 && UpperChar(text[k - 1]) == 'E' &&
           ((text[k - 2] >= '0' && text[k - 2] <= '9') || text[k - 2] == '.');
  };

  // 1. Polar notation: magnitude<angle -> PolarToRect(magnitude, angle).
  for (size_t at = text.find(sep); at != std::string::npos; at = text.find(sep)) {
    size_t ms = at;
    while (ms > 0 && (!isOp(text[ms - 1]) || exponentSign(ms - 1))) --ms;
    size_t as = at + 1;
    std::string angle;
    if (as < text.size() && (text[as] == '-' || text[as] == UnaryMinusChar)) {
      angle += UnaryMinusChar;
      ++as;
    } else if (as < text.size() && text[as] == '+') {
      ++as;
    }
    size_t ae = as;
    int depth = 0;
    while (ae < text.size()) {
      const char c = text[ae];
      if (c == '[') {
        const size_t close = text.find(']', ae);
        ae = close == std::string::npos ? text.size() : close + 1;
        continue;
      }
      if (c == '(') {
        ++depth;
      } else if (c == ')') {
        if (depth == 0) break;
        --depth;
      } else if (depth == 0 && isOp(c) && !exponentSign(ae)) {
        break;
      }
      ++ae;
    }
    angle += text.substr(as, ae - as);
    const std::string magnitude = text.substr(ms, at - ms);
    if (magnitude.empty() || ae == as) {
      Run.ErrorCode = msgSyntaxErrorShort;  // a separator without a magnitude or an angle
      return;
    }
    const std::string repl = "PolarToRect(" + magnitude + Settings.ListSeparator + angle + ")";
    text.replace(ms, ae - ms, repl);
  }

  // 2./3. Explicit parts: x_r -> Real(x), x_i -> Imag(x).
  for (size_t k = 1; k + 1 < text.size(); ++k) {
    if (text[k] != '_') continue;
    const char part = UpperChar(text[k + 1]);
    if (part != 'R' && part != 'I') continue;
    const size_t after = k + 2;
    if (after < text.size() && delims.find(text[after]) == std::string::npos) continue;
    if (after < text.size() && text[after] == '(') continue;  // a function name
    if (delims.find(text[k - 1]) != std::string::npos) continue;
    size_t ns = k;
    while (ns > 0 && delims.find(text[ns - 1]) == std::string::npos && text[ns - 1] != '\'') --ns;
    if (ns == 0 || !IsLetter(text[ns])) continue;
    // The first operand of the left side stays: the equation is then written
    // for that part alone.
    bool first = true;
    for (size_t j = 0; j < ns && first; ++j) first = IsSignOrOpen(text[j]);
    if (first) continue;
    size_t ne = after;
    if (ne < text.size() && text[ne] == '[') {
      const size_t close = text.find(']', ne);
      if (close == std::string::npos) continue;
      ne = close + 1;
    }
    const std::string repl = std::string(part == 'R' ? "Real(" : "Imag(") + text.substr(ns, k - ns) +
                             text.substr(after, ne - after) + ")";
    text.replace(ns, ne - ns, repl);
    k = ns + repl.size() - 1;
  }
}

int RealPartOfArgument(int v) {
  TProblemRec* p = Workspace.CurrentProblem;
  const TVariableRec* r = p ? p->Var(v) : nullptr;
  if (!r || r->IsString || r->ImaginaryPart) return 0;
  std::string base, subscript;
  SplitSubscript(r->Name, base, subscript);
  if (ExplicitPart(base) != 0 || (!base.empty() && base.back() == '$')) return 0;
  const int real = FindVarIndex(PartName(r->Name, "_r"));
  const TVariableRec* part = real > 0 ? p->Var(real) : nullptr;
  return part && part->Partner > 0 ? real : 0;
}

bool TranslateComplexName(const std::string& name) {
  if (!ComplexTranslation()) return false;
  if (NameKey(name) == NameKey(Settings.ImaginaryUnit)) {
    EmitCodeWord(cwImaginaryUnit);
    return true;
  }
  if (name.find("..") != std::string::npos) return false;
  if (RejectLongName(name)) return true;
  std::string base, subscript;
  SplitSubscript(name, base, subscript);
  const char part = ExplicitPart(base);
  if (part != 0 || (!base.empty() && base.back() == '$')) {
    TranslatePart(name);
    TEquationRec* e = Workspace.CurrentEquation;
    if (part != 0 && Run.ErrorCode <= 0 && e && e->Code.size() == 2) {
      if (part == 'R') e->RealPartFirst = 1;
      else e->ImaginaryPartFirst = 1;
    }
    return true;
  }
  TranslatePart(PartName(name, "_r"));
  if (Run.ErrorCode > 0) return true;
  // The statements a CALL generates carry both parts as well: a routine
  // that computes with real numbers refuses an argument with an imaginary
  // part when it runs, and a complex Subprogram receives and returns both.
  TranslatePart(PartName(name, "_i"));
  return true;
}

namespace {

// The imaginary half of one new record (see SplitComplexEquation).
void SplitOne(TEquationRec* e) {
  if (e->ImaginaryResult != 0) return;  // already split, or a CALL record
  if (AssignComplexConstant(e)) return;
  if (Run.ErrorCode > 0) return;
  if (e->RealPartFirst) {
    MarkVolatile(e);
    return;
  }
  if (e->ImaginaryPartFirst) {
    e->ImaginaryResult = 1;
    MarkVolatile(e);
    return;
  }
  // A statement that fixed a real variable (a string, an explicit part) has
  // no imaginary half.
  if (e->BlockNumber == -32766 && e->Solved) return;
  if (e->Code.size() >= 2 && e->Code[0] == cwVariable && Workspace.CurrentProblem) {
    const TVariableRec* r = Workspace.CurrentProblem->Var(e->Code[1]);
    if (r && r->IsString) return;
  }
  std::string text = e->Text;
  if (!text.empty() && text[0] == VolatileMark) text.erase(0, 1);
  if (UpperAscii(text.substr(0, 5)) == "CALL ") return;  // a CALL keeps its own records
  TEquationRec* const before = Workspace.CurrentEquation;
  TranslateStatement(text, Compilation.StatementStartPos, Compilation.StatementEndPos,
                     e->LineNumber);
  TEquationRec* second = Workspace.CurrentEquation;
  MarkVolatile(e);
  if (second && second != before && second != e) {
    second->ImaginaryResult = 1;
    MarkVolatile(second);
  }
}

}  // namespace

void SplitComplexEquation(TEquationRec* previousLast) {
  TEquationRec* last = Workspace.CurrentEquation;
  if (!last || last == previousLast || last == Compilation.DetachedEquation ||
      !ComplexTranslation() || Run.ErrorCode > 0)
    return;
  // The records the statement made: one, or one per element of an array
  // assignment. They follow the record that was current before it.
  std::vector<TEquationRec*> made;
  TEquationRec* first =
      previousLast ? previousLast->Next : Workspace.CurrentProblem->Model.EquationList;
  for (TEquationRec* q = first; q; q = q->Next) {
    made.push_back(q);
    if (q == last) break;
  }
  if (made.empty() || made.back() != last) made.assign(1, last);
  for (TEquationRec* e : made) {
    SplitOne(e);
    if (Run.ErrorCode > 0) return;
  }
}

void ProcessComplexDirective(const std::string& textIn, bool& handled) {
  std::string text = textIn;
  while (!text.empty() && (text[0] == ' ' || text[0] == '\t')) text.erase(0, 1);
  if (text.empty() || text[0] != '$') return;
  const std::string upper = UpperAscii(text.substr(1));
  const bool complexWord = upper.rfind("COMPLEX", 0) == 0;
  const bool realWord = !complexWord && upper.rfind("REAL", 0) == 0;
  if (!complexWord && !realWord) return;
  handled = true;
  TProblemRec* p = Workspace.CurrentProblem;
  if (!p) return;

  if (complexWord) {
    const size_t blank = upper.find(' ');
    std::string arg = blank == std::string::npos ? std::string() : upper.substr(blank + 1);
    arg.erase(std::remove(arg.begin(), arg.end(), ' '), arg.end());
    arg.erase(std::remove(arg.begin(), arg.end(), '\t'), arg.end());
    const uint8_t before = p->Model.ComplexMode;
    const uint8_t defaultBefore = Settings.Preferences.ComplexDefault;
    const bool module = p != Workspace.MainProblem && !p->Model.IsSubprogram;
    if (arg.rfind("ON", 0) == 0) {
      if (module) {
        Run.ErrorCode = msgRoutineInComplexMode;
        return;
      }
      p->Model.ComplexMode = 1;
      Settings.Preferences.ComplexDefault = 1;
      if (arg.size() > 2 && arg[2] == 'I') {
        Settings.ImaginaryUnit = "i";
        Settings.Preferences.ImaginaryJ = 0;
      } else if (arg.size() > 2 && arg[2] == 'J') {
        Settings.ImaginaryUnit = "j";
        Settings.Preferences.ImaginaryJ = 1;
      }
    } else if (arg.rfind("OFF", 0) == 0) {
      Settings.Preferences.ComplexDefault = 0;
      p->Model.ComplexMode = 0;
    } else {
      RefuseDirectiveArgument(upper, "ON, ONI, ONJ or OFF");
      return;
    }
    // One mode for all of a problem: the evaluator runs every equation of it
    // in the mode the problem ends with, so equations this pass compiled
    // under an earlier $COMPLEX of the other mode could not be evaluated.
    TCompileState::TComplexModeSet& set = Compilation.ComplexModeSetThisPass[p->Model.ProblemNumber];
    if (set.StatementsSince && set.Mode != p->Model.ComplexMode) {
      const bool on = p->Model.ComplexMode != 0;
      p->Model.ComplexMode = before;
      Settings.Preferences.ComplexDefault = defaultBefore;
      const std::string where = p == Workspace.MainProblem ? std::string("the main program")
                                                           : "Subprogram " + p->Model.Name;
      Run.ErrorText = std::string("$COMPLEX ") + (on ? "ON" : "OFF") + " cannot follow equations compiled under $COMPLEX " +
                      (on ? "OFF" : "ON") + ": " + where +
                      " computes with complex or with real numbers throughout, not in parts.  Keep one of the "
                      "directives, or put the complex equations in a Subprogram with $COMPLEX ON in its body.";
      Run.ErrorCode = msgTextInErrorText;
      return;
    }
    if (set.Mode != p->Model.ComplexMode || !set.StatementsSince) set = {p->Model.ComplexMode, false};
    if (p->Model.ComplexMode != before) {
      Compilation.RecompileNeeded = true;
      // Records compiled in the other mode must not be taken over: those of
      // this pass so far are compiled again, the cached ones are dropped.
      for (TEquationRec* q = p->Model.EquationList; q; q = q->Next) MarkVolatile(q);
      FreeCompiledEquationCache();
    }
    return;
  }

  // $REAL names: only the main program in complex mode.
  if (p != Workspace.MainProblem || !p->Model.ComplexMode) return;
  Compilation.ComplexVarNames.clear();
  Compilation.RecompileNeeded = true;
  const std::string list =
      text.substr(std::min(text.size(), static_cast<size_t>(5))) + Settings.ListSeparator;
  std::string name;
  int depth = 0;
  auto take = [&]() {
    if (name.empty()) return;
    const std::string key = NameKey(name);
    const bool known =
        std::any_of(Compilation.ComplexVarNames.begin(), Compilation.ComplexVarNames.end(),
                    [&](const std::string& n) { return NameKey(n) == key; });
    if (!known) {
      Compilation.ComplexVarNames.push_back(name);
      const std::string imaginary = PartName(name, "_i");
      if (static_cast<int>(imaginary.size()) <= MaxNameLength) {
        int v = FindVarIndex(imaginary);
        if (v <= 0 && Run.ErrorCode <= 0) {
          AddVariable(imaginary);
          if (Run.ErrorCode <= 0) v = p->Model.VariableCount;
        }
        if (TVariableRec* r = p->Var(v)) {
          r->Value = 0;
          r->SavedValue = 0;
        }
      }
    }
    name.clear();
  };
  for (char c : list) {
    if (c == '[') ++depth;
    else if (c == ']' && depth > 0) --depth;
    if (depth == 0 && (c == ' ' || c == '\t' || c == Settings.ListSeparator)) {
      take();
      if (Run.ErrorCode > 0) return;
      continue;
    }
    name += c;
  }
}

}  // namespace kov
