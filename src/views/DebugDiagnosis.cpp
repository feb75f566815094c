/*
 * Builds the pages that help a user find why the equations and unknowns do not match in number,
 * and which variables sit at their bounds or equations miss the residual tolerance. For a count
 * mismatch, TDiagnosis first notes where variables occur, then either collects suspect equations
 * or looks for the first block without an equation and lists the variables around it. Pages are
 * lists of text items placed by line and column, with separate targets that tie a line to a
 * variable or equation for clicking. DebugPageText flattens such a page to plain text. Variable
 * numbers and display lists count from 1.
 */
#include "views/DebugDiagnosis.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <map>
#include <set>

#include "core/CodeWords.h"
#include "core/CompileStats.h"
#include "core/EquationEditor.h"
#include "core/IntegrationRecords.h"
#include "core/MessageNumbers.h"
#include "core/StatementText.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/VarNames.h"
#include "core/WorkspaceState.h"
#include "views/ResidualsReport.h"

namespace kov {

namespace {

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

// The variable references of an equation's code, in order, with repeats.
std::vector<int32_t> CodeVariables(const TEquationRec* e) {
  std::vector<int32_t> vars;
  const std::vector<int32_t>& code = e->Code;
  for (size_t i = 0; i < code.size(); ++i) {
    const int32_t w = code[i];
    // Reading ends at this marker, so variables that come after it in the code are not counted as
    // references.
    if (w == cwModuleArgsStart) break;
    if (w == cwVariable || w == cwImaginaryVariable) {
      if (i + 1 < code.size()) vars.push_back(code[++i]);
    } else if (OperandHasArgument(w)) {
      // The argument shares the vector with the code words, so it must be stepped over or its
      // value could be mistaken for a code word.
      ++i;
    }
  }
  return vars;
}

// The equations still to be solved once the single equations were: an
// equation that fixed its variable is no longer counted, just as its
// variable is no longer an unknown (a square set solved that way has none).
int CountEquationsToSolve(const TProblemRec* p) { return std::max<int>(p->Model.EquationsToSolve, 0); }

// Carries out one diagnosis of one problem, with the steps sharing the three per-variable arrays
// and the current page line. An object serves for a single Run, which moves the finished page out
// and leaves the arrays altered.
class TDiagnosis {
 public:
  explicit TDiagnosis(TProblemRec* p) : p_(p) {
    const int n = p->Model.VariableCount;
    // The arrays have one entry more than there are variables, so a variable number can be used as
    // the index directly; entry 0 is unused.
    mark_.assign(n + 1, 0);
    listing_.assign(n + 1, 0);
    block_.assign(n + 1, 0);
    for (int v = 1; v <= n; ++v)
      if (p->Var(v)) block_[v] = p->Var(v)->FirstBlock;
  }

  TDebugPage Run() {
    const bool unit = p_ != Workspace.MainProblem;
    const int eq = CountEquationsToSolve(p_);
    // Negative means too many equations, positive too few: 3 unknowns and 5 equations give -2,
    // which the page reports as 2 too many.
    page_.DegreesOfFreedom = unit ? UnitVariablesToFind(p_) - eq : p_->Work.UnknownCount - eq;
    const int dof = page_.DegreesOfFreedom;
    // This must come before either branch, since SingleOccurrenceList reads the marks at the end
    // of both.
    MarkSingleOccurrences();
    bool wroteList = false;
    if (dof < 0) {
      TooManyEquations();
      page_.MissingBlock = 0;
      wroteList = true;
    } else {
      // Header names the missing block, so the search has to be finished before the first listed
      // variable triggers it.
      FindMissingBlock();
      for (int i = 1; i <= p_->Model.DisplayCount && i < static_cast<int>(p_->Model.DisplayList.size()); ++i) {
        const int v = p_->Model.DisplayList[i];
        // Only positive entries are candidates; negative ones belong to blocks that do have an
        // equation, and 0 means the variable was not marked.
        if (v < 1 || v >= static_cast<int>(listing_.size()) || listing_[v] <= 0) continue;
        // The header waits for the first candidate, so it does not appear above an empty list.
        if (!wroteList) {
          Header();
          line_ += 2;
          Put(1, dsTitle, MessageText(msgVariableColumnTitle));
          // The block column appears only when equations are missing; with equal counts the list
          // shows names alone.
          if (dof > 0) Put(31, dsTitle, MessageText(msgBlockColumnTitle));
          wroteList = true;
        }
        ++line_;
        Put(2, dsPlain, ModuleVarDisplayName(p_->Var(v)->Name));
        if (dof > 0) Put(32, dsPlain, std::to_string(block_[v]));
        page_.InvolvedVariables.push_back(v);
        // The target takes the line just written, so it must be added before the line moves on.
        page_.Targets.push_back({line_, p_, v, listing_[v], nullptr});
      }
    }
    if (wroteList) {
      line_ += 2;
      SingleOccurrenceList();
    } else {
      SingleOccurrenceList();
      line_ += 2;
      Put(1, dsNote, MessageText(msgNoDebugInformation));
    }
    page_.LastLine = line_;
    return std::move(page_);
  }

 private:
  // Places text on the current line without moving to the next. Column -1 means directly after the
  // item before it, which is how a link sits inside a sentence.
  void Put(int column, int style, const std::string& text) {
    page_.Items.push_back({line_, column, style, text});
  }
  void Link() {
    // The index is taken before the item is added, so it points at the link itself.
    page_.ResidualsLinkItem = static_cast<int>(page_.Items.size());
    Put(-1, dsLink, "Residuals");
  }

  void MarkSingleOccurrences() {
    if (p_ != Workspace.MainProblem) {
      // The header names the inputs and outputs once: an argument that no
      // equation uses is listed with the header's line, so a click shows it.
      const int32_t start = p_->Model.TextStart;
      const std::string& all = EquationEditor().Text();
      if (start >= 0 && start < static_cast<int32_t>(all.size())) {
        const int headerLine = EquationEditor().LineFromChar(start) + 1;
        // This mark counts as the first occurrence, so it must be set before the equations are
        // read: an argument used in one equation then becomes -1 and is not listed.
        auto mark = [&](int v) {
          if (v > 0 && v < static_cast<int>(mark_.size())) mark_[v] = headerLine;
        };
        for (int i = 1; i <= p_->Model.InputCount && i < static_cast<int>(p_->Model.ArgumentVars.size()); ++i)
          mark(p_->Model.ArgumentVars[i]);
        for (int i = 1; i <= p_->Model.OutputCount && i < static_cast<int>(p_->Model.OutputVars.size()); ++i)
          mark(p_->Model.OutputVars[i]);
      }
    }
    for (TEquationRec* e = p_->Model.EquationList; e; e = e->Next) {
      auto note = [&](int32_t v) {
        if (v < 1 || v >= static_cast<int32_t>(mark_.size())) return;
        // The first sighting stores the line, the next turns it into -1, and later ones leave it
        // there. Two uses within one equation also count as repeated. The line is kept at 1 or
        // more because 0 means not seen.
        mark_[v] = mark_[v] == 0 ? std::max(1, e->LineNumber) : -1;
      };
      for (int32_t v : CodeVariables(e)) note(v);
      // The variable recorded in each integral counts as a further occurrence, besides those in
      // the equation's code.
      for (TIntegralObj* o = e->Integrals(); o; o = o->Next) note(o->Variable);
    }
  }

  void MarkUnknowns(TEquationRec* e, bool positive) {
    for (int32_t v : CodeVariables(e)) {
      // The first mark wins, so a variable already met in an intact block is not turned into a
      // candidate by a later equation.
      if (v < 1 || v >= static_cast<int32_t>(listing_.size()) || listing_[v] != 0) continue;
      const TVariableRec* r = p_->Var(v);
      if (!r || r->FirstUse <= 0) continue;
      if (positive) {
        listing_[v] = std::max(1, e->LineNumber);
        // The variable moves to the block of the equation that listed it, and this is the number
        // shown in the block column.
        block_[v] = e->BlockNumber;
      } else {
        listing_[v] = -e->BlockNumber;
      }
    }
  }

  // Finds the first block number that no equation carries. With 4 blocks and none of the equations
  // in block 3, the first equations of blocks 1 and 2 mark their variables negative, the equations
  // of block 4 mark theirs positive, and the page says the problem seems to occur after block 2.
  void FindMissingBlock() {
    const int blocks = p_->Work.BlockCount;
    // This value stays when every block has an equation; no variable is then marked positive and
    // the page has no variable list.
    page_.MissingBlock = blocks + 1;
    for (int b = 1; b <= blocks; ++b) {
      TEquationRec* first = nullptr;
      for (TEquationRec* e = p_->Model.EquationList; e && !first; e = e->Next)
        if (e->BlockNumber == b) first = e;
      if (first) {
        MarkUnknowns(first, false);
        continue;
      }
      page_.MissingBlock = b;
      for (TEquationRec* e = p_->Model.EquationList; e; e = e->Next)
        if (e->BlockNumber >= b && e->BlockNumber <= blocks) MarkUnknowns(e, true);
      break;
    }
    // Without blocks the solver placed nothing, so no variable stands out:
    // the page keeps to the single occurrences and says no more is known.
  }

  bool IsSuspect(TEquationRec* e) const {
    return std::find(page_.Suspects.begin(), page_.Suspects.end(), e) != page_.Suspects.end();
  }

  // Adds each equation that shares a variable with the given one. The caller must have put that
  // equation among the suspects already, or it would be added here as sharing with itself.
  void AddSharing(TEquationRec* e) {
    std::set<std::string> names;
    for (int32_t v : CodeVariables(e)) {
      const TVariableRec* r = p_->Var(v);
      // Names are compared by key instead of by number, and string variables do not link
      // equations.
      if (r && !r->IsString && r->FirstUse >= 0) names.insert(NameKey(r->Name));
    }
    for (TEquationRec* o = p_->Model.EquationList; o; o = o->Next) {
      if (IsSuspect(o)) continue;
      for (int32_t v : CodeVariables(o)) {
        const TVariableRec* r = p_->Var(v);
        if (r && names.count(NameKey(r->Name))) {
          page_.Suspects.push_back(o);
          break;
        }
      }
    }
  }

  // Collects suspects by tests of falling directness: repeated text, then equations without a
  // block or with nothing of their own to determine, and only if all that finds nothing, blocks
  // whose equations and variables differ in number.
  void FindSuspects() {
    std::vector<std::string> seen;
    for (TEquationRec* e = p_->Model.EquationList; e; e = e->Next) {
      const std::string t = e->Text.empty() ? " " : e->Text;
      // Only the second and later copies of a text are suspects; the first copy is not added by
      // this test.
      if (std::find(seen.begin(), seen.end(), t) != seen.end()) page_.Suspects.push_back(e);
      seen.push_back(t);
    }
    for (TEquationRec* e = p_->Model.EquationList; e; e = e->Next) {
      // Equations brought in by AddSharing are passed over here, so they do not pull in further
      // neighbours themselves.
      if (IsSuspect(e)) continue;
      if (p_ == Workspace.MainProblem && e->BlockNumber == 0) {
        page_.Suspects.push_back(e);
        AddSharing(e);
        // One equation without a block, with those sharing its variables, is enough; the scan of
        // the main problem ends here.
        break;
      }
      if (e->BlockNumber > 0) {
        bool determinesOne = false;
        // An equation determines something only if one of its variables is not settled in an
        // earlier block. In block 3, an equation whose variables belong to blocks 1 and 2 has
        // nothing left to solve for.
        for (int32_t v : CodeVariables(e))
          if (v >= 1 && v < static_cast<int32_t>(block_.size()) && block_[v] >= e->BlockNumber) determinesOne = true;
        if (!determinesOne) {
          page_.Suspects.push_back(e);
          AddSharing(e);
        }
      }
    }
    if (!page_.Suspects.empty()) return;
    for (int b = 1; b <= p_->Work.BlockCount; ++b) {
      std::set<std::string> names;
      int count = 0;
      for (TEquationRec* e = p_->Model.EquationList; e; e = e->Next) {
        if (e->BlockNumber != b) continue;
        ++count;
        for (int32_t v : CodeVariables(e)) {
          const TVariableRec* r = p_->Var(v);
          if (r && !r->IsString && block_[v] >= b) {
            // Claiming the variable for this block keeps later blocks from counting it again,
            // which is why the blocks must be taken in rising order.
            block_[v] = b;
            names.insert(NameKey(r->Name));
          }
        }
      }
      // A block should bring as many new variables as it has equations: 3 equations with 2 new
      // names make all 3 suspects, and the search stops at that block.
      if (static_cast<int>(names.size()) != count) {
        for (TEquationRec* e = p_->Model.EquationList; e; e = e->Next)
          if (e->BlockNumber == b) page_.Suspects.push_back(e);
        return;
      }
    }
  }

  void TooManyEquations() {
    FindSuspects();
    const std::string count = std::to_string(-page_.DegreesOfFreedom);
    if (page_.Suspects.empty()) {
      Put(1, dsNote, "Your problem definition contains " + count + " too many equations.  The ");
      Link();
      Put(-1, dsNote, " may help to identify the problem.");
      return;
    }
    Put(1, dsNote, "Your problem definition contains " + count +
                       " too many equations.  The redundant equation(s) may appear in the list");
    ++line_;
    Put(1, dsNote, "below.  Click on the equation to jump to its location.  The ");
    Link();
    Put(-1, dsNote, " may help to identify the problem.");
    line_ += 2;
    for (TEquationRec* e : page_.Suspects) {
      std::string t = e->Text.empty() ? " " : e->Text;
      t = WithMaskedBlanksRestored(WithoutVolatileMark(t));
      Put(1, dsPlain, Trim(t));
      // Variable number 0 together with an equation pointer makes this an equation target;
      // variable targets carry a null pointer instead.
      page_.Targets.push_back({line_, p_, 0, e->LineNumber, e});
      ++line_;
    }
    // The loop ends one line past the last equation; stepping back keeps the gap that Run adds
    // next the same as after a variable list.
    --line_;
  }

  void Header() {
    const int dof = page_.DegreesOfFreedom;
    if (dof > 0) {
      Put(1, dsNote, "Your problem definition is missing " +
                         (dof == 1 ? std::string("one equation that likely involves")
                                   : std::to_string(dof) + " equations that likely involve") +
                         " one or more of the following variables.");
    } else {
      Put(1, dsNote, std::string(p_->Model.IsSubprogram ? "Subprogram " : "Module ") + p_->Model.Name +
                         " is missing equations that may involve  one or more of the following variables.");
    }
    ++line_;
    Put(1, dsNote, MessageText(msgClickVariableToJump));
    Link();
    Put(-1, dsNote, " may also help ");
    ++line_;
    std::string third = "identify the problem.";
    if (page_.MissingBlock > 0)
      third += "  The problem seems to occur after block " + std::to_string(page_.MissingBlock - 1) + ".";
    Put(1, dsNote, third);
  }

  void SingleOccurrenceList() {
    bool first = true;
    for (int i = 1; i <= p_->Model.DisplayCount && i < static_cast<int>(p_->Model.DisplayList.size()); ++i) {
      const int v = p_->Model.DisplayList[i];
      // Only a positive mark is a single occurrence, and its value is the line the click target
      // leads to.
      if (v < 1 || v >= static_cast<int>(mark_.size()) || mark_[v] <= 0) continue;
      if (first) {
        Put(1, dsNote, MessageText(msgSingleOccurrences));
        ++line_;
        Put(1, dsTitle, MessageText(msgVariableColumnTitle));
        first = false;
      }
      ++line_;
      Put(2, dsPlain, ModuleVarDisplayName(p_->Var(v)->Name));
      page_.SingleOccurrences.push_back(v);
      page_.Targets.push_back({line_, p_, v, mark_[v], nullptr});
    }
  }

  TProblemRec* p_;
  // mark_ holds the line of a single occurrence, -1 for repeated use and 0 for none. listing_
  // holds a candidate's line, or the negative block number for a variable of an intact block.
  // block_ starts from the variable's FirstBlock and is changed during the search.
  std::vector<int> mark_, listing_, block_;
  int line_ = 0;
  TDebugPage page_;
};

}  // namespace

TDebugPage DiagnoseEquationCount(TProblemRec* p) {
  if (!p) return {};
  return TDiagnosis(p).Run();
}

// Lists string-free variables at or beyond a bound, then equations whose residual exceeds the
// tolerance, over the main problem and the subprograms called at least once.
TDebugPage ConstrainedPage() {
  TDebugPage page;
  int line = 0;
  auto put = [&](int column, int style, const std::string& text) { page.Items.push_back({line, column, style, text}); };
  std::vector<TProblemRec*> problems;
  for (TProblemRec* p : Workspace.ProblemList)
    if (p && (p == Workspace.MainProblem || (p->Model.IsSubprogram && p->Work.CallCount >= 1)))
      problems.push_back(p);
  auto number = [](const TVariableRec* v, Extended x) {
    std::string s;
    FloatToText(s, v->Format.Kind == 2 || v->Format.Kind == 4 ? MakeFormat(fkAutomatic, 4) : v->Format, x);
    // The text is cut to 30 characters, which is still wider than a column; DebugPageText does not
    // cut it further.
    return s.substr(0, 30);
  };
  bool first = true;
  for (TProblemRec* p : problems)
    for (int i = 1; i <= p->Model.DisplayCount && i < static_cast<int>(p->Model.DisplayList.size()); ++i) {
      const int n = p->Model.DisplayList[i];
      const TVariableRec* v = p->Var(n);
      if (!v || v->IsString) continue;
      // A value on a bound or outside it qualifies. The margin vanishes beside ordinary values, so
      // it matters only when the value is practically zero.
      if (!(v->Lower >= v->Value - 1E-99L || v->Upper <= v->Value + 1E-99L)) continue;
      if (first) {
        ++line;
        put(1, dsTitle, MessageText(msgConstrainedVariablesTitle));
        ++line;
        put(1, dsUnderlined, MessageText(539));
        put(21, dsUnderlined, MessageText(msgValueColumnTitle));
        put(36, dsUnderlined, MessageText(541));
        put(51, dsUnderlined, MessageText(542));
        put(66, dsUnderlined, "Routine");
        first = false;
      }
      ++line;
      put(1, dsPlain, ModuleVarDisplayName(v->Name));
      put(21, dsPlain, number(v, v->Value));
      put(36, dsPlain, number(v, v->Lower));
      put(51, dsPlain, number(v, v->Upper));
      put(66, dsPlain, p->Model.Name.substr(0, 30));
      page.Targets.push_back({line, p, n, 0, nullptr});
    }
  line += 3;
  first = true;
  for (TProblemRec* p : problems)
    for (TEquationRec* e = p->Model.EquationList; e; e = e->Next) {
      // The comparison is negated so that a residual that is not a number is skipped as well as a
      // blank one.
      if (e->RelativeResidual == BlankValue || !(std::fabs(e->RelativeResidual) > Settings.StopCriteria.ResidualTolerance))
        continue;
      if (first) {
        put(1, dsTitle, MessageText(msgConstrainedEquationsTitle));
        ++line;
        first = false;
      }
      std::string t = e->Text.empty() ? " " : e->Text;
      t = WithMaskedBlanksRestored(WithoutVolatileMark(t));
      // Equations from a subprogram carry its name in front, since this list has no routine
      // column.
      if (p != Workspace.MainProblem) t = p->Model.Name + ": " + t;
      put(1, dsPlain, t);
      page.Targets.push_back({line, p, 0, e->LineNumber, e});
      ++line;
    }
  line += 2;
  // Both hints are written even when the two lists above are empty.
  put(1, dsLink, MessageText(msgClickVariableForInfo));
  ++line;
  put(1, dsLink, MessageText(msgClickEquationForOptions));
  page.LastLine = line;
  return page;
}

std::string DebugPageText(const TDebugPage& page) {
  std::map<int, std::string> lines;
  for (const TDebugItem& item : page.Items) {
    std::string& l = lines[item.Line];
    // Padding only lengthens a line: after a 5-character name, an item at column 21 gets 16 blanks
    // before it, while after a longer text it follows at once. Items of one line must therefore
    // come in order from left to right.
    if (item.Column >= 0 && static_cast<int>(l.size()) < item.Column) l.resize(item.Column, ' ');
    l += item.Text;
  }
  std::string text;
  // Lines without items come out empty, which keeps the page's spacing; items below LastLine are
  // not written.
  for (int i = 0; i <= page.LastLine; ++i) {
    auto it = lines.find(i);
    text += (it == lines.end() ? std::string() : it->second) + "\n";
  }
  return text;
}

TDebugPageFont DebugPageFont(int fontCode, int sizeCode) {
  static const char* const faces[] = {"Arial",           "Arial",         "Times New Roman",   "Courier New",
                                      "MS Sans Serif",   "Century SchoolBook", "Bookman Old Style", "System"};
  // The code is the index, so the order of the entries matters even though the sizes do not rise
  // evenly: code 1 gives 8 points, codes 0 and 2 both give 10.
  static const int points[] = {10, 8, 10, 12, 14, 16, 18};
  TDebugPageFont f;
  // A code outside the table falls back to Arial, and likewise to 10 points for the size, instead
  // of reading past the end.
  f.Face = fontCode >= 0 && fontCode <= 7 ? faces[fontCode] : "Arial";
  f.Points = sizeCode >= 0 && sizeCode <= 6 ? points[sizeCode] : 10;
  return f;
}

}  // namespace kov
