// The equations section of the LaTeX report: reading the equations text into
// statements and comments (quoted comments, units texts, brace comments,
// directives), the keywords with their block bookkeeping, the indentation of
// block bodies, and the per-line driver that applies every pass in order.
#include <string_view>
#include <algorithm>

#include "core/FunctionTable.h"
#include "core/ProgramState.h"
#include "core/RoutineRecords.h"
#include "core/RunState.h"
#include "core/Numbers.h"
#include "core/Settings.h"
#include "core/WorkspaceState.h"
#include "solver/OutsideCalls.h"
#include "units/UnitsList.h"
#include "views/LatexText.h"
#include "views/LatexTextHelpers.h"

namespace kov {

using namespace latex;

TLatexNames LatexNamesFromWorkspace() {
  TLatexNames n;
  n.DecimalSeparator = Settings.DecimalSeparator;
  n.ListSeparator = Settings.ListSeparator;
  n.StatementSeparator = Settings.DecimalSeparator == ',' ? ':' : ';';
  BuildFunctionTable();
  for (int i = 1; i <= FunctionCount; ++i)
    if (const TFunctionRec* f = Program.FunctionTable[i]) n.Functions.push_back({f->Name, f->ListClass});
  for (int32_t r = 1; r <= Workspace.RoutineCount; ++r)
    if (const auto& rec = Workspace.RoutineTable[static_cast<size_t>(r)]) n.Routines.push_back(rec->Name);
  for (const auto& f : Outside.ExternalFunctionList) n.ExternalFunctions.push_back(f->Name);
  for (const auto& p : Outside.ExternalProcedureList) n.ExternalProcedures.push_back(p->Name);
  for (const TPropertyFunction& f : PropertyFunctionList()) n.PropertyFunctions.push_back(f.Row.Name);
  n.ConversionFactor = [](const std::string& from, const std::string& to, Extended& factor,
                          std::string& text) {
    const int32_t saved = Run.ErrorCode;
    Run.ErrorCode = 0;
    UnitConversionFactor(from, to, factor, text);
    Run.ErrorCode = saved;
  };
  n.CommentColour1 = Settings.Preferences.CommentColour1;
  n.CommentColour2 = Settings.Preferences.CommentColour2;
  return n;
}

void TLatexTranslator::Write(const std::string& s) { Output += s; }

void TLatexTranslator::WriteLn(const std::string& s) {
  // A quoted comment may run over several lines of the equations text.
  std::string line = s;
  ReplaceAll(line, "\r", "\n");
  Output += line;
  Output += '\n';
}

void TLatexTranslator::ResetSection() {
  EquationCounter = 0;
  StatementText.clear();
  CommentText.clear();
  PendingComment.clear();
  StringConstantList.clear();
  inRoutine_ = spaceBeforeNext_ = lineContinues_ = indentNext_ = inQuote_ = 0;
  ifDepth_ = elseDepth_ = repeatDepth_ = duplicateDepth_ = 0;
  for (auto& e : elseSeen_) e = 0;
}

void TLatexTranslator::EquationsSection(bool clipMode, const std::string& text) {
  if (!clipMode) WriteLn("\\subsection*{Equations}");
  ResetSection();
  // Control characters go first of all; line ends then become one
  // carriage return each, whichever convention the text was written with.
  const std::string source = SourceText(text);
  text_.clear();
  text_.reserve(source.size());
  for (size_t i = 0; i < source.size(); ++i) {
    if (source[i] == '\n' && i > 0 && source[i - 1] == '\r') continue;
    text_ += source[i] == '\n' ? '\r' : source[i];
  }
  pos_ = 0;
  statementStart_ = 0;
  while (pos_ < text_.size()) {
    const char c = text_[pos_++];
    switch (c) {
      case '\0':
        break;
      case '\r':
        EndStatement();
        break;
      case '"':
        QuotedComment();
        break;
      case ':':
      case ';':
        if (c == names_.StatementSeparator && c == ':' && IsDirective() &&
            DirectiveColonStays(ListDirectiveAt(StatementText, StatementText.find_first_not_of(' ')),
                                pos_ < text_.size() ? text_[pos_] : '\0')) {
          // "$EXPORT 'x.csv' a; b:F2": the colon is b's format, as the
          // compiler reads it.
          StatementText += c;
        } else if (c == names_.StatementSeparator) {
          if (OneEquationPerLine) {
            EndStatement();
          } else {
            StatementText += c;
            StatementText += " \\I ";
          }
        } else {
          StatementText += c;
        }
        break;
      case '[':
        if (!IsDirective() && IsUnitsBracket(pos_ - 1)) {
          const size_t close = text_.find(']', pos_);
          const size_t lineEnd = text_.find('\r', pos_);
          if (close != std::string::npos && (lineEnd == std::string::npos || close < lineEnd))
            text_.insert(close + 1, "\"");
          text_.insert(pos_ - 1, "\"");
          --pos_;
        } else {
          StatementText += c;
        }
        break;
      case '\\':
        StatementText += latexmark::Backslash;
        break;
      case '\'':
        StringConstant();
        break;
      case '{': {
        int depth = 1;
        while (pos_ < text_.size() && depth > 0) {
          const char b = text_[pos_++];
          if (b == '{') ++depth;
          else if (b == '}') --depth;
        }
        break;
      }
      default:
        StatementText += c;
    }
  }
  EndStatement();
  WriteLn("");
}

void TLatexTranslator::StringConstant() {
  // pos_ is just after the opening quote. Up to its closing quote on the
  // same line nothing is a comment, a units text or a sign of the passes,
  // so the constant is kept aside as written.
  const size_t lineEnd = std::min(text_.find('\r', pos_), text_.size());
  const size_t close = text_.find('\'', pos_);
  if (close >= lineEnd) {
    StatementText += '\'';  // a lone quote
    return;
  }
  const std::string constant = text_.substr(pos_, close - pos_);
  pos_ = close + 1;
  if (IsDirective()) {
    // A directive is written as it stands.
    StatementText += "'" + constant + "'";
    return;
  }
  StringConstantList.push_back(constant);
  StatementText += latexmark::StringConst;
}

bool TLatexTranslator::IsDirective() const {
  const size_t first = StatementText.find_first_not_of(' ');
  return first != std::string::npos && StatementText[first] == '$';
}

void TLatexTranslator::EndStatement() {
  // The characters of the source line it came from, its comment included.
  sourceLength_ = pos_ - std::min(statementStart_, pos_);
  statementStart_ = pos_;
  StatementText.erase(0, StatementText.find_first_not_of(' '));
  if (IsDirective()) {
    // A directive prints as typed, in a typewriter face. Its characters are
    // each set as text, not in a verbatim environment, so nothing in it can
    // end the block early.
    std::string directive = StatementText;
    ReplaceChar(directive, latexmark::Backslash, "\\");
    TrimTrailingBlanks(directive);
    WriteLn("\\begin{flushleft}\\ttfamily");
    WriteLn(LiteralText(directive, true));
    Write("\\end{flushleft}  ");
    StatementText.clear();
  }
  ReplaceAll(StatementText, "**", "^");
  ReplaceChar(StatementText, '`', std::string(1, latexmark::Apostrophe));
  TranslateLine(StatementText);
  // The constants of a statement that wrote nothing are not the comment's.
  StringConstantList.clear();
  sourceLength_ = 0;
  if (StatementText.empty() && !CommentText.empty()) {
    WriteLn("");
    WriteLn("\\vspace{0.10in}");
    WriteLn("\\noindent");
  }
  if (!CommentText.empty()) TranslateLine(CommentText);
  StatementText.clear();
  CommentText.clear();
}

bool TLatexTranslator::IsUnitsBracket(size_t bracket) const {
  if (bracket == 0) return true;
  size_t k = bracket;
  while (k > 0 && (text_[k - 1] == ' ' || text_[k - 1] == '\t')) --k;
  static constexpr std::string_view operatorChars = "\xC1)(+-=*/\xC0^:";
  const std::string operators = std::string(operatorChars) + names_.ListSeparator;
  while (k > 0) {
    --k;
    const char c = text_[k];
    if (IsDigit(c) || c == '-') continue;
    const bool e = c == 'E' || c == 'e';
    if (e && bracket - k > 3) continue;
    if (IsLetter(c)) {
      if (!e) return false;
      const bool numberBefore = k > 0 && In(NumberChars, text_[k - 1]);
      const bool digitAfter = k + 1 < text_.size() && (IsDigit(text_[k + 1]) || text_[k + 1] == '-');
      if (!numberBefore || !digitAfter) return false;
    }
    if (In(operators, c) || c == ']' || static_cast<unsigned char>(c) <= 13) return true;
  }
  return true;
}

void TLatexTranslator::ReadUnitsText() {
  // pos_ is just after the "[".
  std::string typed;
  bool closed = false;
  while (pos_ < text_.size() && text_[pos_] != '\r') {
    const char c = text_[pos_++];
    if (c == ']') {
      closed = true;
      break;
    }
    typed += c;
  }
  if (pos_ < text_.size() && text_[pos_] == '"') ++pos_;
  ReplaceAll(typed, "**", "^");
  const std::string close = closed ? " \\right]" : "";
  if (!TypesettableUnits(typed)) {
    // Units that cannot be set as units (a typing slip such as m^^2) print
    // as typed; they are kept aside from the passes like a string constant.
    StringConstantList.push_back(latexmark::PlainUnits + typed);
    StatementText += std::string("  \\   \\left") + latexmark::SquareOpen + " " +
                     latexmark::StringConst + close;
    return;
  }
  std::string units = std::string(" \\   \\left") + latexmark::SquareOpen + " \\rm ";
  for (char c : typed) units += c == '/' ? latexmark::Slash : c;
  units += close;
  // Within the units: exponents become superscripts and a hyphen between
  // unit names a centred dot.
  auto inner = [&](size_t i) { return i >= 1 && i + 1 < units.size(); };
  for (size_t i = 1; i + 1 < units.size(); ++i) {
    const char n = units[i + 1];
    const bool minusDigit = n == '-' && i + 2 < units.size() && IsDigit(units[i + 2]);
    if (IsLetter(units[i]) && (IsDigit(n) || minusDigit)) units.insert(i + 1, "^");
  }
  for (size_t i = 1; inner(i); ++i)
    if (units[i] == '-' && !(IsDigit(units[i + 1]) || units[i + 1] == '.')) units[i] = '\xB7';
  ReplaceChar(units, '\xB7', " \\! \\cdot \\!");
  for (size_t i = 0; i + 1 < units.size(); ++i) {
    if (units[i] != '^' || units[i + 1] != '-') continue;
    size_t e = i + 2;
    while (e < units.size() && In(NumberChars, units[e])) ++e;
    if (e == i + 2) continue;
    units.insert(e, ")");
    units.insert(i + 1, "(");
    i = e + 1;
  }
  for (size_t i = 0; i < units.size(); ++i) {
    if (units[i] != '-' || (i > 0 && units[i - 1] == '(')) continue;
    const std::string r = std::string(" \\mbox") + latexmark::CallOpen + "-" + latexmark::CallClose;
    units.replace(i, 1, r);
    i += r.size() - 1;
  }
  StatementText += " " + units;
}

void TLatexTranslator::QuotedComment() {
  inQuote_ = 1;
  CommentText = "\"";
  while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  while (pos_ < text_.size()) {
    const char c = text_[pos_++];
    if (c == '[' && CommentText == "\"") {
      // A units text ends at its "]"; a comment that goes on after it keeps
      // the rest of its line up to its closing quote as its text.
      const size_t lineEnd = std::min(text_.find('\r', pos_), text_.size());
      const size_t close = text_.find(']', pos_);
      const bool textAfter = close < lineEnd && close + 1 < lineEnd && text_[close + 1] != '"';
      ReadUnitsText();
      if (!textAfter) {
        inQuote_ = 0;
        return;
      }
      while (pos_ < lineEnd && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
      const size_t quote = std::min(text_.find('"', pos_), lineEnd);
      CommentText += text_.substr(pos_, quote - pos_);
      pos_ = quote < lineEnd ? quote + 1 : lineEnd;
    } else if (c != '"') {
      CommentText += c;
      continue;
    }
    inQuote_ = 0;
    if (CommentsSeparate || StatementText.find_first_not_of(' ') == std::string::npos ||
        CommentText.size() <= 1)
      return;
    // A comment on the line of its equation goes inside the equation's
    // environment, after the equation.
    std::string comment = CommentText.substr(1);
    const bool bold = !comment.empty() && comment[0] == '!';
    if (bold) comment.erase(0, 1);
    comment = "\\mbox{\\I " + std::string(bold ? "\\bf " : "") + CommentLatex(comment, true) + "}";
    if (ColourOutput)
      comment = "{\\color{" +
                TextColourName(bold ? names_.CommentColour2 : names_.CommentColour1) + "} " +
                comment + "}";
    PendingComment = comment;
    CommentText.clear();
    return;
  }
}

namespace {
// A statement of more characters than this may not fit the text's width.
constexpr size_t LongStatement = 80;
}  // namespace

void TLatexTranslator::TranslateLine(std::string line) {
  if (line.compare(0, 2, "//") == 0) return;
  line.erase(0, line.find_first_not_of(' ') == std::string::npos ? line.size()
                                                                   : line.find_first_not_of(' '));
  TrimTrailingBlanks(line);
  if (line.empty()) return;
  const bool textLine = line[0] == '"';
  if (textLine) {
    TextLine(line.substr(1));
    return;
  }
  const bool longLine = sourceLength_ > LongStatement;
  TrimTrailingBlanks(line);
  StringConstantsOut(line);
  Factorials(line);
  ProtectSpecials(line);
  if (line.empty()) return;
  if (spaceBeforeNext_) {
    WriteLn("\\vspace{0.1 in}");
    spaceBeforeNext_ = 0;
  }
  if (line.back() == '&') {
    line.pop_back();
    lineContinues_ = 1;
  }
  bool displayMath = false;
  ++EquationCounter;
  if (!NumberEquations || lineContinues_) {
    WriteLn("\\begin{displaymath} ");
    Indentation(line);
    if (lineContinues_) indentNext_ = 1;
    displayMath = true;
  } else {
    WriteLn("\\begin{equation}");
    Indentation(line);
    WriteLn("\\label{KOV Eqn:" + std::to_string(EquationCounter) + "}");
  }
  lineContinues_ = 0;
  // A duplicated equation is copied with its loop headers after it
  // ("    for i=1 to 3"): they are set on their own, or the equation's last
  // operand would run into them (a denominator took "for i" in).
  std::string loops;
  const size_t loop = line.find("    for ");
  if (loop != std::string::npos && loop > 0) {
    loops = line.substr(loop);
    line.erase(loop);
  }
  EquationPasses(line);
  if (!loops.empty()) {
    EquationPasses(loops);
    line += loops;
  }
  StringConstantsIn(line);
  ReplaceChar(line, latexmark::ListSep, std::string(1, names_.ListSeparator));
  ReplaceChar(line, latexmark::Apostrophe, "'");
  ReplaceChar(line, latexmark::Infinity, "\\infty");
  ReplaceChar(line, latexmark::Bar, "|");
  long balance = 0;
  for (char c : line) balance += c == '(' ? 1 : c == ')' ? -1 : 0;
  for (; balance > 0; --balance) line += " \\right.";
  for (; balance < 0; ++balance) line.insert(0, "\\left. ");
  if (longLine) {
    // Set as text-style math in a box of its own, a long equation breaks
    // after its operators and relations instead of running into its number
    // or off the page; its comment follows it in the box.
    line = "\\begin{minipage}{0.85\\linewidth}\\raggedright $\\displaystyle " + line + "$";
    if (!PendingComment.empty()) line += " " + PendingComment;
    PendingComment.clear();
    line += "\\end{minipage}";
  }
  WriteLn(line);
  if (!PendingComment.empty()) WriteLn(PendingComment);
  WriteLn(displayMath ? "\\end{displaymath}" : "\\end{equation}");
  PendingComment.clear();
}

std::string TLatexTranslator::CommentLatex(const std::string& text, bool inBox) const {
  // A comment gets the mark-up of free text; its other signs are LaTeX's to
  // print, not to read. Its line ends break the line (in a box, where no
  // line breaks, they are blanks), and with colour its tabs are wide spaces.
  TMarkUp m;
  m.ListSeparator = names_.ListSeparator;
  if (!inBox) m.Own.emplace_back('\r', "\\newline\n");
  if (ColourOutput) m.Own.emplace_back('\t', " \\hspace{0.20in} ");
  return MarkedText(text, m);
}

void TLatexTranslator::TextLine(std::string text) {
  // Text is the comment after its opening quote; "!" makes it bold.
  const bool bold = !text.empty() && text[0] == '!';
  if (bold) text.erase(0, 1);
  TrimTrailingBlanks(text);
  if (spaceBeforeNext_) {
    WriteLn("\\vspace{0.1 in}");
    spaceBeforeNext_ = 0;
  }
  std::string line = (bold ? "\\bf " : "\\rm ") + CommentLatex(text, false);
  TrimTrailingBlanks(line);
  // A bold line is bold alone: the comments and directives after it are not.
  if (bold && !ColourOutput) line = "{" + line + "}";
  if (ColourOutput)
    line = "{\\color{" + TextColourName(bold ? names_.CommentColour2 : names_.CommentColour1) +
           "} " + line + "}";
  WriteLn(line);
}

void TLatexTranslator::EquationPasses(std::string& line) {
  UnitConversions(line);
  GreekLetters(line, true);
  Superscripts(line, true, '^');
  Fractions(line);
  FunctionNames(line);
  ReplaceAll(line, "(", " \\left( ");
  ReplaceAll(line, ")", " \\right) ");
  Accents(line, "_dot", "\\dot ", true);
  Accents(line, "_ddot", "\\ddot ", true);
  Accents(line, "_bar", "\\bar ", true);
  Accents(line, "_hat", "\\hat ", true);
  ReplaceAll(line, "<=", "\\leq ");
  ReplaceAll(line, ">=", "\\geq ");
  Keywords(line);
  EscapeDollarBrace(line);
  PropertyFunctions(line);
  Subscripts(line, true);
  ArrayIndices(line);
  if (Integrals(line, true)) Integrals(line, false);
  SumsAndProducts(line, "SUM");
  SumsAndProducts(line, "PRODUCT");
  ArgumentSpacing(line);
  Superscripts(line, true, '|');
  ReplaceChar(line, latexmark::CallOpen, "{");
  ReplaceChar(line, latexmark::CallClose, "}");
  NumberExponents(line, true);
  RestoreSpecials(line);
  WordNames(line);
  ReplaceAll(line, "*", "\\cdot ");
  Derivatives(line);
  ReplaceAll(line, "^{plus}", "^{+}");
  ReplaceAll(line, "^{minus}", "^{-}");
  ReplaceAll(line, "^{star}", "^{*}");
  AngstromSign(line, true);
  SquareRoots(line);
  AbsoluteValues(line);
  NamedArguments(line);
  PowersOfPowers(line);
}

bool TLatexTranslator::KeywordStep(std::string& line, const std::string& keyword,
                                   bool& onlyBlanksAfter) {
  size_t from = 0;
  for (;;) {
    const size_t p = FindCI(line, keyword, from);
    if (p == std::string::npos) return false;
    const size_t a = p + keyword.size();
    const bool beforeOk = p == 0 || (In(NameDelimiters, line[p - 1]) && line[p - 1] != '{');
    const bool afterOk = a >= line.size() || In(NameDelimiters, line[a]);
    if (!beforeOk || !afterOk) {
      from = p + 1;
      continue;
    }
    const bool blankBefore = line.find(' ') < p;
    const std::string r = (blankBefore ? "\\KS{" : "\\K{") + Lower(keyword) + "}";
    line.replace(p, keyword.size(), r);
    onlyBlanksAfter = line.find_first_not_of(' ', p + r.size()) == std::string::npos;
    return true;
  }
}

void TLatexTranslator::IfLine(std::string& line) const {
  if (StartsWithCI(line, 0, "IF ")) line.replace(0, 2, "\\F{If}");
  // An IF whose condition is bracketed was taken for a call of the If
  // function by the function-name pass; it is the keyword all the same.
  const std::string ifCall = "\\mbox{If}";
  if (line.compare(0, ifCall.size(), ifCall) == 0) {
    const size_t next = line.find_first_not_of(' ', ifCall.size());
    if (next != std::string::npos && line[next] == latexmark::CallOpen) line.replace(0, ifCall.size(), "\\F{If}");
  }
  if (line.compare(0, 6, "\\F{If}") == 0) {
    line[1] = 'K';
    ReplaceAll(line, "<", " <");
    ReplaceAll(line, ">", " >");
  }
}

void TLatexTranslator::Keywords(std::string& line) {
  bool blanksAfter = false;
  auto step = [&](const char* k) { return KeywordStep(line, k, blanksAfter); };
  step("CALL");
  step("MODULE");
  if (step("PROCEDURE")) inRoutine_ = 1;
  if (step("FUNCTION")) inRoutine_ = 1;
  step("GOTO");
  step("PRINT");
  if (step("REPEAT")) ++repeatDepth_;
  if (repeatDepth_ > 0 && step("UNTIL")) {
    --repeatDepth_;
    if (line.compare(0, 9, "\\K{until}") == 0) {
      ReplaceAll(line, "<", " <");
      ReplaceAll(line, ">", " >");
    }
  }
  auto level = [&]() -> uint8_t& {
    const int32_t k = ifDepth_ + elseDepth_;
    return elseSeen_[k < 0 ? 0 : k > 12 ? 12 : k];
  };
  if (step("THEN")) {
    IfLine(line);
    if (blanksAfter) {
      ++ifDepth_;
      level() = 0;
    }
  }
  if (step("ELSE")) {
    IfLine(line);
    if (blanksAfter) {
      level() = 1;
      if (ifDepth_ > 0) --ifDepth_;
      ++elseDepth_;
    }
  }
  if (step("ENDIF")) {
    if (level() == 0) {
      if (ifDepth_ > 0) --ifDepth_;
    } else if (elseDepth_ > 0) {
      --elseDepth_;
    }
  }
  ReplaceAllCI(line, " for ", "\\KS{\\ \\mbox{for}}");
  ReplaceAllCI(line, " to ", "\\KS{\\mbox{to}}");
  if (step("DUPLICATE")) ++duplicateDepth_;
  if (step("END")) {
    if (duplicateDepth_ < 1) {
      elseDepth_ = ifDepth_ = repeatDepth_ = 0;
      for (auto& e : elseSeen_) e = 0;
      if (inRoutine_) {
        spaceBeforeNext_ = 1;
        inRoutine_ = 0;
      }
    } else {
      --duplicateDepth_;
    }
  }
}

void TLatexTranslator::Indentation(const std::string& line) {
  std::string u = UpperAscii(line);
  u.erase(0, u.find_first_not_of(' ') == std::string::npos ? u.size() : u.find_first_not_of(' '));
  auto begins = [&](const char* w) { return u.compare(0, std::char_traits<char>::length(w), w) == 0; };
  auto tokens = [&](int32_t n, bool leaveLast) {
    for (int32_t k = 0; k < n - (leaveLast ? 1 : 0); ++k) Write("\\I ");
  };
  if (indentNext_) {
    Write("\\I ");
    indentNext_ = 0;
  }
  if (inRoutine_) {
    const bool routineEnd = begins("END") && ifDepth_ == 0 && elseDepth_ == 0 &&
                            repeatDepth_ == 0 && duplicateDepth_ == 0 &&
                            (u.size() < 4 || u[3] == ' ' || u[3] == ';' || u[3] == ':');
    if (!routineEnd) Write("\\I ");
    tokens(ifDepth_, begins("ELSE") || begins("ENDIF"));
    tokens(elseDepth_, begins("ENDIF"));
    tokens(repeatDepth_, begins("UNTIL"));
  }
  tokens(duplicateDepth_, begins("END"));
}

}  // namespace kov
