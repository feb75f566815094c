// VARINFO and DEFVARINFO set a variable's guess, limits, display format and
// units, or the defaults of a first letter; SHOW's window part comes with the
// windows, its statement is logged.
#include <algorithm>
#include <cctype>

#include "compiler/VarTable.h"
#include "core/QuotedParam.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/Problems.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/StateRegistry.h"
#include "core/TextUtil.h"
#include "core/WindowTable.h"
#include "core/WorkspaceState.h"
#include "macro/MacroCommands.h"
#include "macro/MacroRunner.h"

namespace kov {

namespace {

// An option value: "INF" and "-INF" are the unbounded limits; False when the
// text is empty or no number (a number that fails sets the error).
bool ParseVarInfoLimit(const std::string& text, int32_t conversionError,
                       const std::string& statement, Extended& x) {
  const std::string upper = UpperCase1252(text);
  if (text.empty()) return false;
  if (upper.rfind("-INF", 0) == 0) x = -InfinityValue;
  else if (upper.rfind("INF", 0) == 0) x = InfinityValue;
  else if (!ReadMacroNumber(text, x)) {
    Run.ErrorCode = conversionError;
    SetMessageParam(1, statement.substr(0, 120));
    return false;
  }
  return true;
}

// The fields VARINFO and DEFVARINFO set.
struct TInfoTarget {
  Extended* Guess;
  Extended* Lower;
  Extended* Upper;
  TDisplayFormat* Format;
  std::string* Units;
};

// Reads the options of Rest (as written) into Target, echoing them.
void ReadInfoOptions(std::string rest, const TInfoTarget& target, const std::string& statement,
                     int32_t conversionError, int32_t unrecognized, bool quoteParens) {
  while (!TrimText(rest).empty() && Run.ErrorCode == 0) {
    const std::string written = NextWord(rest);
    const std::string word = UpperCase1252(written);
    Extended x = 0;
    if (word == "GUESS" || word == "LOWER" || word == "UPPER") {
      const std::string value = NextWord(rest);
      if (!ParseVarInfoLimit(value, conversionError, statement, x)) break;
      Extended* field = word == "GUESS" ? target.Guess : word == "LOWER" ? target.Lower : target.Upper;
      *field = x;
      const std::string label = word == "GUESS" ? "Guess=" : word == "LOWER" ? "Lower=" : "Upper=";
      MacroLogAppend(label + value + "  ");
    } else if (word == "DISPLAY") {
      const std::string f = UpperCase1252(NextWord(rest));
      if (f.empty()) continue;
      MacroLogAppend("Format=" + f + "  ");
      TDisplayFormat& fmt = *target.Format;
      const bool digit = f.size() > 1 && std::isdigit(static_cast<unsigned char>(f[1]));
      if (f[0] == 'F' || f[0] == 'E') {
        fmt.Kind = f[0] == 'F' ? 1 : 0;
        // A second character that is no digit leaves the digits as they were.
        if (digit) fmt.Digits = static_cast<int16_t>(f[1] - '0');
      } else if (f[0] == 'H') {
        fmt.Kind = 2;
      } else if (f[0] == 'T' && (f.size() == 1 || digit)) {
        // The time format, as Variable Information records it (T1 h:mm,
        // T2 h:mm:ss): a recorded macro plays back what was done.
        fmt.Kind = fkTime;
        fmt.Digits = static_cast<int16_t>(digit ? std::clamp(f[1] - '0', 1, 2) : 1);
      } else {
        fmt.Kind = 3;
        fmt.Digits = 3;
      }
    } else if (word == "UNITS") {
      rest = TrimLeftText(rest);
      if (!rest.empty() && rest[0] == '\'') {
        const size_t close = rest.find('\'', 1);
        if (close == std::string::npos) {
          Run.ErrorCode = msgUnmatchedQuotes;
          SetMessageParam(1, quoteParens ? "(" + statement + ")" : statement);
          break;
        }
        *target.Units = rest.substr(1, close - 1).substr(0, 30);
        MacroLogAppend("Units=" + *target.Units);
        rest = rest.substr(close + 1);
      } else {
        *target.Units = TrimText(rest).substr(0, 30);
        MacroLogAppend("Units=" + *target.Units);
        break;
      }
    } else if (word.empty()) {
      continue;
    } else if (ParseVarInfoLimit(written, conversionError, statement, x)) {
      *target.Guess = x;
      MacroLogAppend("Guess=" + written + "  ");
    } else {
      Run.ErrorCode = unrecognized;
      SetMessageParam(1, statement.substr(0, 120));
      break;
    }
  }
}

}  // namespace

bool MacroVarInfo(const std::string& statement, bool log) {
  const size_t blank = statement.find(' ');
  if (blank == std::string::npos) return true;
  std::string rest = statement.substr(blank + 1);
  std::string name = NextWord(rest);
  TProblemRec* problem = Workspace.MainProblem;
  const size_t slash = name.find('/');
  if (slash != std::string::npos) {
    const std::string module = UpperCase1252(name.substr(0, slash));
    problem = nullptr;
    for (TProblemRec* p : Workspace.ProblemList)
      if (p && UpperCase1252(p->Model.Name) == module) problem = p;
    if (!problem) return true;
    name = name.substr(slash + 1);
  }
  if (!problem || name.empty()) return true;
  const TCurrentProblemScope inProblem(problem);
  if (!MacroVariableName(name)) return true;
  const int32_t v = FindOrAddVariable(name, -1, -1);
  TVariableRec* r = v > 0 ? problem->Var(v) : nullptr;
  if (!r) return true;
  Macro.LogLinePending = "Setting VarInfo for " + r->Name + ":";
  const int hiddenBefore = r->Format.Kind == fkHidden;
  ReadInfoOptions(rest, {&r->Guess, &r->Lower, &r->Upper, &r->Format, &r->Units}, statement,
                  msgVarInfoConversion, msgVarInfoUnrecognized, true);
  // The Solution window shows a variable by its display style: the hidden
  // format takes it out of the window, another format brings it back.
  const int hiddenAfter = r->Format.Kind == fkHidden;
  if (hiddenAfter && !hiddenBefore) r->DisplayStyle = 0;
  else if (!hiddenAfter && hiddenBefore && r->DisplayStyle == 0) r->DisplayStyle = 1;
  if (log) MacroLogEnd();
  else Macro.LogLinePending.clear();
  return true;
}

bool MacroDefVarInfo(const std::string& statement, bool log) {
  const size_t blank = statement.find(' ');
  if (blank == std::string::npos) return true;
  std::string rest = statement.substr(blank + 1);
  const std::string word = UpperCase1252(NextWord(rest));
  const char letter = word.empty() ? ' ' : word[0];
  if (letter < 'A' || letter > 'Z') {
    Run.ErrorCode = msgUnrecognizedCommand;
    SetLiteralMessageParam(1, statement.substr(0, 120));
    return true;
  }
  TDefaultVarRec& d = Settings.DefaultVarInfo[static_cast<size_t>(letter - 'A')];
  Macro.LogLinePending = std::string("Setting Default VarInfo for ") + letter + "  ";
  ReadInfoOptions(rest, {&d.Guess, &d.Lower, &d.Upper, &d.Format, &d.Units}, statement,
                  msgDefVarInfoConversion, msgDefVarInfoUnrecognized, false);
  if (log) MacroLogEnd();
  else Macro.LogLinePending.clear();
  return true;
}

namespace {
std::function<void(const TMacroShowRequest&)>& WindowShower() {
  static std::function<void(const TMacroShowRequest&)> shower;
  return shower;
}
TStateRegistration macroWindowShowerEntry{StateHooks("MacroWindowShower", "macro/MacroCommands.h", slMacro, WindowShower())};
}  // namespace

std::function<void(const TMacroShowRequest&)> SetMacroWindowShower(std::function<void(const TMacroShowRequest&)> shower) {
  return std::exchange(WindowShower(), std::move(shower));
}

void ShowMacroWindow(const TMacroShowRequest& request) {
  if (WindowShower()) WindowShower()(request);
}

std::vector<TMacroShowRequest> ParseShowStatement(const std::string& upper, bool solutionAvailable) {
  std::vector<TMacroShowRequest> out;
  std::string rest = TrimLeftText(upper);
  NextWord(rest);  // SHOW
  std::string w = NextWord(rest);
  auto starts = [&w](const char* p) { return w.rfind(p, 0) == 0; };
  auto tabName = [&rest] {
    std::string t = NextWord(rest);
    RemoveQuotes(t);
    return t;
  };
  if (starts("EQUATION")) {
    out.push_back({wsEquations, "", false});
  } else if (starts("FORMAT")) {
    out.push_back({wsFormatted, "", false});
  } else if (starts("SOLUTION")) {
    if (solutionAvailable) {
      // The word after SOLUTION may ask for the key variables, and is then
      // tested as a window of its own.
      w = NextWord(rest);
      out.push_back({wsSolution, "", w == "KEY"});
    }
  } else if (starts("RESID")) {
    out.push_back({wsResiduals, "", false});
  }
  if (starts("PARAM")) out.push_back({wsParametricTable, tabName(), false});
  else if (starts("LOOK")) out.push_back({wsLookupTable, tabName(), false});
  else if (starts("ARRAY")) out.push_back({wsArrays, "", false});
  else if (starts("INTEG")) out.push_back({wsIntegralTable, "", false});
  else if (starts("DIAG")) out.push_back({wsDiagram, "", false});
  else if (starts("PLOT")) out.push_back({wsPlot, tabName(), false});
  return out;
}

bool MacroShow(const std::string& upper, bool log) {
  // A window that does not exist, or a word not known, does nothing.
  if (WindowShower())
    for (const TMacroShowRequest& r : ParseShowStatement(upper, Workspace.SolutionAvailable)) WindowShower()(r);
  if (log) MacroLog(TrimText(upper));
  return true;
}

}  // namespace kov
