#include "views/FormattedPass.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "compiler/CompileState.h"
#include "compiler/Duplicate.h"
#include "core/CheckedMath.h"
#include "core/DrawingCodes.h"
#include "core/EquationEditor.h"
#include "core/NameDisplay.h"
#include "core/Records.h"
#include "core/RoutineRecords.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "core/Rounding.h"

namespace kov {

namespace {

TFormatBox Moved(TFormatBox b, int dx, int dy) {
  b.Left += dx;
  b.Right += dx;
  b.Top += dy;
  b.Bottom += dy;
  return b;
}

bool Holds(const TFormatBox& b, int x, int y) {
  return x >= b.Left && x < b.Right && y >= b.Top && y < b.Bottom;
}

TProblemRec* ProblemOfNumber(int n) {
  for (TProblemRec* p : Workspace.ProblemList)
    if (p && p->Model.ProblemNumber == n) return p;
  if (n >= 0 && n < static_cast<int>(Workspace.ProblemList.size())) return Workspace.ProblemList[n];
  return nullptr;
}

const TRoutineRec* RoutineOf(int n) {
  if (n < 1 || n >= static_cast<int>(Workspace.RoutineTable.size())) return nullptr;
  return Workspace.RoutineTable[static_cast<size_t>(n)].get();
}

// Text before the first double quote or "{" (a comment on the same line).
std::string CutAtComment(std::string s) {
  const size_t at = s.find_first_of("\"{");
  if (at != std::string::npos) s.resize(at);
  return s;
}

std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.pop_back();
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return s.substr(i);
}

std::string Slice(const std::string& text, int first, int last) {
  if (first < 0) first = 0;
  if (last >= static_cast<int>(text.size())) last = static_cast<int>(text.size()) - 1;
  if (last < first) return {};
  return text.substr(static_cast<size_t>(first), static_cast<size_t>(last - first + 1));
}

// The editor line from a position through its line end.
std::string LineFrom(const std::string& text, int start) {
  if (start < 0 || start >= static_cast<int>(text.size())) return {};
  size_t end = text.find_first_of(std::string("\r\n\0", 3), static_cast<size_t>(start));
  if (end == std::string::npos) end = text.size();
  return text.substr(static_cast<size_t>(start), end - static_cast<size_t>(start));
}

}  // namespace

// ---- The view ----------------------------------------------------------------------

TFormatObjectKey TFormattedView::KeyOf(const TFormatItemRec& item) {
  if (item.Equation) return {TFormatObject::Equation, item.Equation, 0};
  if (item.Routine > 0) return {TFormatObject::RoutineHeader, nullptr, item.Routine};
  if (item.Routine < 0) return {TFormatObject::RoutineEnd, nullptr, -item.Routine};
  if (item.Problem > 0) return {TFormatObject::ModuleHeader, nullptr, item.Problem};
  return {TFormatObject::ModuleEnd, nullptr, -item.Problem};
}

int TFormattedView::ItemAt(int x, int y) const {
  for (size_t i = 0; i < Items.size(); ++i) {
    const auto it = Objects.find(KeyOf(Items[i]));
    const int dx = it == Objects.end() ? 0 : it->second.DX;
    const int dy = it == Objects.end() ? 0 : it->second.DY;
    if (Holds(Moved(Items[i].Box, dx, dy), x, y)) return static_cast<int>(i);
  }
  return -1;
}

const TFormatObjectKey* TFormattedView::CommentAt(int x, int y) const {
  for (const TFormatObjectKey& k : Comments) {
    const auto it = Objects.find(k);
    if (it != Objects.end() && Holds(Moved(it->second.Box, it->second.DX, it->second.DY), x, y))
      return &k;
  }
  return nullptr;
}

bool TFormattedView::IsSelected(bool equationsOnly) const {
  for (const TFormatItemRec& item : Items) {
    const auto it = Objects.find(KeyOf(item));
    if (it != Objects.end() && it->second.Selected) return true;
  }
  if (!equationsOnly)
    for (const TFormatObjectKey& k : Comments) {
      const auto it = Objects.find(k);
      if (it != Objects.end() && it->second.Selected) return true;
    }
  return false;
}

void TFormattedView::UnselectAll() {
  for (auto& [key, state] : Objects) state.Selected = false;
}

void TFormattedView::SelectAllItems() {
  UnselectAll();
  for (const TFormatItemRec& item : Items) State(KeyOf(item)).Selected = true;
}

void TFormattedView::Clear() {
  Objects.clear();
  Items.clear();
  Comments.clear();
  BookmarkTop.clear();
  ContentHeight = 0;
  MaxX = 0;
}

// ---- The pass ----------------------------------------------------------------------

TFormattedPass::TFormattedPass(const TFormatMetrics& metrics, TFormatCanvas& canvas,
                               TFormattedView& view, TFormatPassOptions options)
    : Typesetter(metrics), Painter(canvas), View(view), Opt(std::move(options)) {}

void TFormattedPass::SetupFonts() {
  const int unit = std::max(1, Opt.PixelsPerInch / std::max(1, Opt.ScreenPixelsPerInch));
  const int base = FormattedBaseSize(Opt.SizeCode, Opt.Printing);
  TFormulaTypesetter& t = Typesetter;
  t.XUnit = t.YUnit = Opt.Printing ? unit : 1;
  t.BaseSize = base;
  t.FontCode = 1;
  int lineHeight = t.NewFormatRec("Hg", base, fsPlain).Height;
  FormatLineStep = lineHeight * 3 / 4 + 1;
  // Printed, the statements step by the job's lines; the layout keeps the
  // height of its own text, so that a parenthesis one text line high stays
  // a character as on the screen.
  if (Opt.Printing && Opt.LinesPerPage > 0)
    FormatLineStep = (Opt.PageHeight / Opt.LinesPerPage + 1) / 2 * 2;
  t.LineHeight = lineHeight;
  t.IndentStep = Opt.Printing ? 30 * t.XUnit : 3 * t.NewFormatRec("0", base, fsPlain).Width;
  t.ListSeparator = Settings.ListSeparator;
  t.ShowConstantUnits = View.ShowConstantUnits;
  t.ShowVariableUnits = View.ShowVariableUnits;
  Painter.XUnit = t.XUnit;
  Painter.YUnit = t.YUnit;
  Painter.BaseSize = base;
  Painter.LineHeight = lineHeight;
  Painter.PixelsPerInch = Opt.PixelsPerInch;
  Painter.Subscripts = Settings.Preferences.Subscripts != 0;
  Painter.ListSeparator = Settings.ListSeparator;
}

int TFormattedPass::LineOf(int pos) const {
  if (pos < 0) return -1;
  if (pos >= 999999) return 999999;
  return static_cast<int>(std::upper_bound(LineStarts_.begin(), LineStarts_.end(), pos) -
                          LineStarts_.begin()) - 1;
}

bool TFormattedPass::ObjectWanted(const TFormatObjectKey& key) {
  if (!Opt.CopyingPicture) return true;
  return View.State(key).Selected;
}

void TFormattedPass::AdvanceFormattedLines(int p) {
  if (!Opt.Printing) {
    Y += p;
    return;
  }
  p = (p + 1) / 2 * 2;
  const int half = std::max(1, FormatLineStep / 2);
  const int lines = (2 * p + FormatLineStep - 1) / std::max(1, FormatLineStep);
  if (Y >= Opt.PageHeight - 3 * FormatLineStep / 2 && Opt.NewPage) {
    Y = Opt.NewPage();
    CommentEndValid_ = false;  // a comment on the new page stands alone
  }
  Y += lines * half;
}

void TFormattedPass::CloseLine() {
  if (LinePending_) {
    AdvanceFormattedLines(FormatLineStep);
    LinePending_ = false;
  }
  CommentShift_ = 0;
}

void TFormattedPass::AddItem(TFormatItemRec item, int sourceLine) {
  const auto& marks = Compilation.Bookmarks;
  if (BookmarkIndex_ < marks.size() && marks[BookmarkIndex_].Line <= sourceLine) {
    const int top = View.Items.empty() ? 1 : View.Items.back().Box.Top;
    if (View.BookmarkTop.size() < marks.size()) View.BookmarkTop.resize(marks.size(), -1);
    View.BookmarkTop[BookmarkIndex_] = top;
    item.Bookmark = static_cast<int>(BookmarkIndex_);
    ++BookmarkIndex_;
  }
  View.Items.push_back(item);
}

void TFormattedPass::Run() {
  SetupFonts();
  ErrorCode = 0;
  ErrorEquation = nullptr;
  Y = Opt.StartY;
  LeftX = Opt.Printing ? Opt.LeftMargin : 10 * Typesetter.XUnit;
  View.Items.clear();
  View.Comments.clear();
  View.BookmarkTop.assign(Compilation.Bookmarks.size(), -1);
  Typesetter.IndentLevel = 0;
  Typesetter.PendingElseMarker = 0;
  Typesetter.Sources = WorkspaceFormatSources();
  Painter.MaxX = 0;
  Text_ = &EquationEditor().Text();
  LineStarts_.assign(1, 0);
  for (size_t i = 0; i < Text_->size(); ++i)
    if ((*Text_)[i] == '\n') LineStarts_.push_back(static_cast<int>(i) + 1);
  CommentCursor_ = 0;
  BookmarkIndex_ = 0;
  LinePending_ = CommentOnLine_ = false;
  CommentEndValid_ = false;
  CommentShift_ = 0;
  LastStatement_ = nullptr;
  AdvanceFormattedLines(FormatLineStep);

  Painter.TextSizeStyle(Typesetter.BaseSize, fsPlain);
  if (!Opt.CopyingPicture) {
    Painter.Canvas->SetTextColor(0x008000);
    for (const auto& inc : Compilation.IncludeList) {
      Painter.MoveTo(LeftX, Y);
      Painter.DrawString(inc.first);
      AdvanceFormattedLines(FormatLineStep);
    }
    Painter.Canvas->SetTextColor(FormatBlack);
  }

  const TCurrentProblemScope drawn;
  for (const std::string& entry : Compilation.RoutineOrder) {
    if (ErrorCode) break;
    const size_t blank = entry.find(' ');
    const int n = blank == std::string::npos ? 0 : std::atoi(entry.c_str() + blank + 1);
    if (!entry.empty() && entry[0] == 'F') DrawRoutineSection(n);
    else DrawModuleSection(n);
  }
  drawn.Switch(Workspace.MainProblem);
  Typesetter.Sources = WorkspaceFormatSources();
  if (!ErrorCode && Workspace.MainProblem)
    DrawEquationList(Workspace.MainProblem->Model.EquationList, 0, Workspace.MainProblem);
  if (!ErrorCode && LastStatement_) DrawCommentsUpTo(LastStatement_->EndPos, 999999);
  if (!ErrorCode && !Opt.CopyingPicture) {
    CloseLine();
    AdvanceFormattedLines(FormatLineStep);
    DrawUncompiledIfList();
  }
  View.ContentHeight = Y;
  View.MaxX = Painter.MaxX;
}

void TFormattedPass::DrawEquationList(TEquationRec* head, int routine, TProblemRec* problem,
                                      int lastLine) {
  const uint32_t black = FormatBlack;
  if (!head) {
    const int y0 = Y;
    if (lastLine >= 0 && lastLine < static_cast<int>(LineStarts_.size()))
      DrawCommentsUpTo(LastStatement_ ? LastStatement_->EndPos : 999999, LineStarts_[lastLine]);
    if (Y != y0) AdvanceFormattedLines(FormatLineStep);
    return;
  }
  CurrentRoutine_ = routine;
  const int problemNo = problem && problem != Workspace.MainProblem ? problem->Model.ProblemNumber : 0;
  for (TEquationRec* s = head; s && !ErrorCode; s = s->Next) {
    if (Opt.Stopped && Opt.Stopped()) return;
    // Complex mode shows one copy of each split statement; later copies of a
    // DUPLICATE loop show through the first one.
    if (s->ImaginaryResult == 1) continue;
    if (s->DuplicateLoop && !s->AuxBlock()) continue;
    if (s->FrontEnd) continue;
    const TFormatObjectKey key{TFormatObject::Equation, s, 0};
    if (!ObjectWanted(key)) continue;
    TFormatObjectState& state = View.State(key);
    if (Opt.CopyingPicture && Opt.ClearSelection) state.Selected = false;

    const bool sameLine = LastStatement_ && LastStatement_->LineNumber == s->LineNumber &&
                          s->LineNumber > 0;
    const int before = Y;
    DrawCommentsUpTo(LastStatement_ ? LastStatement_->EndPos : 999999, s->StartPos);
    if (sameLine) Y = before;
    else if (LinePending_) CloseLine();
    else if (!CommentOnLine_) CommentShift_ = 0;

    const int indentBefore = Typesetter.IndentLevel, elseBefore = Typesetter.PendingElseMarker;
    TFormatList list = Typesetter.FormatEquation(*s, Y, routine);
    if (Typesetter.ErrorCode) {
      ErrorCode = Typesetter.ErrorCode;
      ErrorEquation = s;
      return;
    }
    if (list.empty()) continue;  // a jump or a skipped statement takes no room
    // A statement that shares its source line stands beside the one before.
    const int topAt = sameLine ? LastItemBox_.Top + 1 : Y;
    ShiftV(list, topAt - list.front().Box.Top);
    if (sameLine) list.front().Box.Bottom = std::max(list.front().Box.Bottom, LastItemBox_.Bottom - 1);
    const int h = list.front().Box.Bottom - list.front().Box.Top;
    int x = LeftX + CommentShift_;
    if (routine > 0 || problemNo > 0) x += 15 * Typesetter.XUnit + list.front().Indent;
    if (sameLine) x = LeftX + LastItemBox_.Right + 10 * Typesetter.XUnit + CommentShift_;
    const int top = topAt;
    if (!sameLine) AdvanceFormattedLines(h);
    TFormatBox drawn{};
    Depth_ = 0;
    if (Opt.Printing) {
      if (Y < top) ShiftV(list, Y - h - top);  // a new page began
      if (sameLine && x + Typesetter.GetWidth(list) > Opt.PageWidth - Opt.RightMargin) {
        AdvanceFormattedLines(h + FormatLineStep);
        ShiftV(list, h + FormatLineStep);
        x = LeftX;
      }
      // A statement the user moved prints where it was moved to.
      int y = state.DY;
      const TFormatBox first = list.front().Box;
      // The box the screen's drawing returns: the first record's grown by 3
      // left and right and 1 up and down; a statement that shares the source
      // line is placed from it and so stands on the same base line.
      drawn = Moved(first, x, 0);
      drawn.Left -= 3;
      drawn.Right += 3;
      drawn.Top -= 1;
      drawn.Bottom += 1;
      x += state.DX;
      Pieces_ = 0;
      while (!list.empty()) {
        BreakPrintedEquation(list, x, y, h);
        x = LeftX * 4 / 3 + state.DX;
      }
      // A trailing comment, or a statement that shares the source line,
      // follows the last piece of a broken statement.
      if (Pieces_ > 1) {
        LastItemBox_ = Moved(LastPiece_, -state.DX, -state.DY);
        LastItemBox_.Left -= 3;
        LastItemBox_.Right += 3;
        LastItemBox_.Top -= 1;
        LastItemBox_.Bottom += 1;
      }
    } else {
      drawn = Moved(Painter.DrawFormattedEqn(list, x + state.DX, state.DY, Depth_), x, 0);
      state.Box = drawn;
      state.Drawn = true;
    }
    Painter.Canvas->SetTextColor(black);
    CommentShift_ = 0;
    LinePending_ = true;
    TFormatItemRec item;
    item.Box = drawn;
    item.Equation = s;
    item.Routine = routine;
    item.Problem = problemNo;
    item.IndentLevel = indentBefore;
    item.PendingElseMarker = elseBefore;
    AddItem(item, s->LineNumber);
    if (state.Selected && !Opt.Printing && !Opt.CopyingPicture)
      Painter.InverttheRect(drawn, state.DX, state.DY);
    if (!Opt.Printing || Pieces_ < 2) LastItemBox_ = drawn;
    LastStatement_ = s;
  }
  if (!Opt.CopyingPicture) CloseLine();
}

void TFormattedPass::BreakPrintedEquation(TFormatList& list, int x, int& y, int height) {
  const int limit = Opt.PageWidth - Opt.LeftMargin - Opt.RightMargin / 2;
  const int width = Typesetter.GetWidth(list) - list.front().Box.Left;
  ++Pieces_;
  if (x + CommentShift_ + width <= limit || list.size() < 3) {
    LastPiece_ = Moved(ListBox(list), x - list.front().Box.Left, y);
    Painter.DrawFormattedEqn(list, x - list.front().Box.Left, y, Depth_);
    list.clear();
    return;
  }
  const int left = list.front().Box.Left;
  size_t start = 0;
  while (start < list.size() && list[start].Size < 1) ++start;
  // The last cut before an operator that still fits; the first piece holds
  // at least one visible record, so every call makes progress.
  size_t keep = 0;
  int right = left;
  for (size_t i = start + 1; i < list.size(); ++i) {
    if (list[i - 1].Size > 0) right = std::max(right, list[i - 1].Box.Right);
    if (list[i].Kind != bkOperator && i + 1 != list.size()) continue;
    if (x + CommentShift_ + right - left <= limit) {
      keep = i;
    } else {
      if (keep == 0) keep = i;
      break;
    }
  }
  if (keep == 0 || keep >= list.size()) {
    LastPiece_ = Moved(ListBox(list), x - left, y);
    Painter.DrawFormattedEqn(list, x - left, y, Depth_);
    list.clear();
    return;
  }
  TFormatList first(list.begin(), list.begin() + static_cast<long>(keep));
  TFormatList rest(list.begin() + static_cast<long>(keep), list.end());
  // The head's box covered the whole statement: each piece gets its own.
  const int statementTop = list.front().Box.Top;
  first.front().Box = ListBox(first);
  Painter.DrawFormattedEqn(first, x - left, y, Depth_);
  // The next piece goes 1.2 lines of the statement lower and the drawing
  // position moves with it, so that it stays at the bottom of the last piece
  // and what follows starts below it.
  const int before = Y;
  AdvanceFormattedLines(RoundHalfAwayToInt(1.2 * height));
  if (Y < before) y = Y - statementTop - height;  // a new page began
  else y += Y - before;
  AddHead(rest);
  // The rest keeps the statement's top, by which its pieces are placed.
  rest.front().Box.Top = std::min(rest.front().Box.Top, statementTop);
  list = std::move(rest);
}

void TFormattedPass::DrawFuncName(const std::string& name, int style) {
  std::string n = name.substr(0, FormatTextMax);
  if (Painter.Subscripts) {
    std::replace(n.begin(), n.end(), '[', '_');
    const size_t close = n.find(']');
    if (close != std::string::npos) n[close] = '\x0B';
  }
  const int y0 = Painter.CurY;
  Painter.DrawUnderScoreString(n, Typesetter.BaseSize, false, bkText, style, false, false);
  Painter.CurY = y0;
  Painter.TextSizeStyle(Typesetter.BaseSize, fsPlain);
}

void TFormattedPass::DrawFuncHeader(bool isHeader, int routine) {
  const TRoutineRec* r = RoutineOf(routine);
  if (!r) return;
  const TFormatObjectKey key{isHeader ? TFormatObject::RoutineHeader : TFormatObject::RoutineEnd,
                             nullptr, routine};
  TFormatObjectState& state = View.State(key);
  const int x = LeftX, y = Y;
  Painter.MaxX = 0;
  Painter.MoveTo(x + state.DX, y + state.DY);
  Painter.TextSizeStyle(Typesetter.BaseSize, fsPlain);
  Painter.DrawString(!isHeader ? "End" : (r->IsProcedure() ? "Procedure" : "Function"));
  Painter.MoveBy(10 * Typesetter.XUnit, 0);
  DrawFuncName(r->Name, fsBold);
  // The top of the header's last line (a printed header goes on over
  // several), and the room of a $Common line below it.
  int lastTop = y, commonRoom = 0;
  if (isHeader) {
    const int inputs = r->InputsAsWritten > 0 ? r->InputsAsWritten : r->InputCount;
    const int outputs = r->OutputsAsWritten > 0 ? r->OutputsAsWritten : r->OutputCount;
    // The arguments as the header writes them: an array range once, as
    // "A[1..3]", not as the first of the locals it stands for.
    const bool asWritten = static_cast<int>(r->ArgumentTexts.size()) == inputs + outputs;
    const int count =
        asWritten ? inputs + outputs : std::min<int>(inputs + outputs, static_cast<int>(r->Locals.size()) - 1);
    Painter.DrawString(" (");
    for (int a = 1; a <= count; ++a) {
      if (a == inputs + 1 && a > 1) Painter.DrawString(" : ");
      else if (a > 1) Painter.DrawString(std::string(1, Settings.ListSeparator) + " ");
      WrapPrintedHeader(x + state.DX, state.DY, lastTop);
      std::string name = asWritten ? r->ArgumentTexts[static_cast<size_t>(a - 1)]
                                   : r->Locals[static_cast<size_t>(a)].Name;
      // A range's subscript is set off before the name is read for a Greek
      // letter: alpha[1..3] is the letter with 1..3 below it.
      if (asWritten && Painter.Subscripts && name.find("..") != std::string::npos) {
        std::replace(name.begin(), name.end(), '[', '_');
        const size_t close = name.find(']');
        if (close != std::string::npos) name[close] = '\x0B';
      }
      bool symbol = false;
      MakeDisplayName(name, FormatTextMax, symbol);
      DrawFuncName(name, symbol ? fsSymbol : fsPlain);
    }
    Painter.DrawString(")");
    // $COMMON links: a second line.
    std::vector<std::string> common;
    for (const TLocalVarRec& l : r->Locals)
      if (l.Number < 0 || l.CommonVar != 0) common.push_back(l.Name);
    if (!common.empty()) {
      AdvanceFormattedLines(FormatLineStep);
      commonRoom = 2 * FormatLineStep;
      Painter.MoveTo(x + state.DX, Y + state.DY);
      Painter.DrawString("$Common");
      for (size_t i = 0; i < common.size(); ++i) {
        Painter.DrawString(i == 0 ? " " : std::string(1, Settings.ListSeparator) + " ");
        std::string name = common[i];
        bool symbol = false;
        MakeDisplayName(name, FormatTextMax, symbol);
        DrawFuncName(name, symbol ? fsSymbol : fsPlain);
      }
      AdvanceFormattedLines(FormatLineStep);
    }
  }
  TFormatBox box{x - 3, y - 4, std::max(Painter.MaxX - state.DX, x) + 3,
                 lastTop + commonRoom + Typesetter.LineHeight + 4};
  state.Box = box;
  TFormatItemRec item;
  item.Box = box;
  item.Routine = isHeader ? routine : -routine;
  AddItem(item, r->LineNumber);
  if (state.Selected && !Opt.Printing && !Opt.CopyingPicture) Painter.InverttheRect(box, state.DX, state.DY);
  if (Opt.ClearSelection) state.Selected = false;
}

void TFormattedPass::WrapPrintedHeader(int left, int dy, int& lastTop) {
  // On paper a long argument list goes on under the name, on as many lines
  // as it needs, rather than past the page's edge.
  if (!Opt.Printing || Painter.CurX <= Opt.PageWidth - 2 * Opt.RightMargin) return;
  AdvanceFormattedLines(FormatLineStep);
  lastTop = Y;
  Painter.MoveTo(left + Typesetter.NewFormatRec("Procedure   ", Typesetter.BaseSize, 0).Width, Y + dy);
}

void TFormattedPass::DrawBlockHeader(bool isHeader, int problemIndex) {
  TProblemRec* p = ProblemOfNumber(problemIndex);
  if (!p) return;
  const TProblemModel& m = p->Model;
  const TFormatObjectKey key{isHeader ? TFormatObject::ModuleHeader : TFormatObject::ModuleEnd,
                             nullptr, problemIndex};
  TFormatObjectState& state = View.State(key);
  const int x = LeftX, y = Y;
  Painter.MaxX = 0;
  Painter.MoveTo(x + state.DX, y + state.DY);
  Painter.TextSizeStyle(Typesetter.BaseSize, fsPlain);
  Painter.DrawString(!isHeader ? "End" : (m.IsSubprogram ? "SUBPROGRAM" : "MODULE"));
  Painter.MoveBy(10 * Typesetter.XUnit, 0);
  DrawFuncName(m.Name, fsBold);
  int lastTop = y;  // the top of the header's last line
  if (isHeader) {
    Painter.DrawString(" (");
    auto name = [&](int v) {
      WrapPrintedHeader(x + state.DX, state.DY, lastTop);
      const TVariableRec* var = p->Var(v);
      std::string n = var ? var->Name : std::string("?");
      bool symbol = false;
      MakeDisplayName(n, FormatTextMax, symbol);
      DrawFuncName(n, symbol ? fsSymbol : fsPlain);
    };
    const std::string sep = std::string(1, Settings.ListSeparator) + " ";
    for (int i = 1; i <= m.InputCount; ++i) {
      if (i > 1) Painter.DrawString(sep);
      name(m.ArgumentVars[static_cast<size_t>(i)]);
    }
    for (int i = 1; i <= m.OutputCount; ++i) {
      if (i == 1 && m.InputCount > 0) Painter.DrawString(m.ColonForm ? " : " : sep);
      else if (i > 1) Painter.DrawString(sep);
      name(m.OutputVars[static_cast<size_t>(i)]);
    }
    Painter.DrawString(")");
  }
  TFormatBox box{x - 3, y - 4, std::max(Painter.MaxX - state.DX, x) + 3, lastTop + Typesetter.LineHeight + 4};
  state.Box = box;
  TFormatItemRec item;
  item.Box = box;
  item.Problem = isHeader ? problemIndex : -problemIndex;
  AddItem(item, LineOf(m.TextStart));
  if (state.Selected && !Opt.Printing && !Opt.CopyingPicture) Painter.InverttheRect(box, state.DX, state.DY);
  if (Opt.ClearSelection) state.Selected = false;
}

int TFormattedPass::HeaderAdvance() const {
  // A header line is a whole text line high; the statements start half a
  // line step below it.
  return Typesetter.LineHeight + FormatLineStep / 2;
}

void TFormattedPass::DrawRoutineSection(int routine) {
  const TRoutineRec* r = RoutineOf(routine);
  if (!r) return;
  const bool header = ObjectWanted({TFormatObject::RoutineHeader, nullptr, routine});
  const bool end = ObjectWanted({TFormatObject::RoutineEnd, nullptr, routine});
  DrawEquationList(nullptr, 0, nullptr, r->LineNumber > 0 ? r->LineNumber - 1 : 0);
  CloseLine();
  if (header) {
    DrawFuncHeader(true, routine);
    AdvanceFormattedLines(HeaderAdvance());
  }
  Typesetter.IndentLevel = 0;
  Typesetter.PendingElseMarker = 0;
  // The locals of this routine name the operands of its statements.
  Typesetter.Sources = WorkspaceFormatSources();
  Typesetter.Sources.LocalName = [r](int32_t n) {
    if (n < 0) {
      const TVariableRec* v = Workspace.MainProblem ? Workspace.MainProblem->Var(-n) : nullptr;
      return v ? v->Name : std::string("?");
    }
    return n < static_cast<int32_t>(r->Locals.size()) ? r->Locals[static_cast<size_t>(n)].Name
                                                        : std::string("?");
  };
  DrawEquationList(r->FirstStatement, routine, nullptr);
  if (ErrorCode) return;
  if (end) {
    AdvanceFormattedLines(FormatLineStep / 2);
    DrawFuncHeader(false, routine);
    AdvanceFormattedLines(2 * FormatLineStep);
  }
}

void TFormattedPass::DrawModuleSection(int problemIndex) {
  TProblemRec* p = ProblemOfNumber(problemIndex);
  if (!p) return;
  const TCurrentProblemScope inModule(p);
  Typesetter.Sources = WorkspaceFormatSources();
  const bool header = ObjectWanted({TFormatObject::ModuleHeader, nullptr, problemIndex});
  const bool end = ObjectWanted({TFormatObject::ModuleEnd, nullptr, problemIndex});
  // The comments written above the header come before it, and those after
  // the last statement before the end line, where the text has them. A
  // Module read from a library has no place in the text.
  const bool inText = p->Model.TextStart >= 0 && p->Model.TextStart < p->Model.TextEnd;
  if (inText) DrawEquationList(nullptr, 0, nullptr, LineOf(p->Model.TextStart));
  CloseLine();
  if (header) {
    DrawBlockHeader(true, problemIndex);
    AdvanceFormattedLines(HeaderAdvance());
  }
  DrawEquationList(p->Model.EquationList, 0, p);
  if (ErrorCode) return;
  if (inText && p->Model.TextEnd <= static_cast<int>(Text_->size()) && LastStatement_)
    DrawCommentsUpTo(LastStatement_->EndPos, LineStarts_[static_cast<size_t>(LineOf(p->Model.TextEnd))]);
  if (end) {
    AdvanceFormattedLines(FormatLineStep / 2);
    DrawBlockHeader(false, problemIndex);
    AdvanceFormattedLines(2 * FormatLineStep);
  }
  CommentShift_ = 0;
  inModule.Switch(Workspace.MainProblem);
  Typesetter.Sources = WorkspaceFormatSources();
}

int CommentFontStyle(bool quoted, bool printing) {
  const TPreferencesRec& p = Settings.Preferences;
  if (printing) {
    switch (quoted ? p.PrintComment2 : p.PrintComment1) {
      case 1: return fsBold;
      case 2: return fsItalic;
      case 3: return fsUnderline;
      default: return fsPlain;
    }
  }
  switch (quoted ? p.CommentStyle2 : p.CommentStyle1) {
    case 1: return fsItalic;
    case 2: return fsBold;
    case 3: return fsUnderline;
    default: return fsPlain;
  }
}

void TFormattedPass::DrawCommentsUpTo(int prevEnd, int nextStart) {
  const auto& comments = Compilation.CommentList;
  const int lineNext = nextStart >= 999999 ? 999999 : LineOf(nextStart + 1);
  const int linePrev = prevEnd >= 999999 ? -1 : LineOf(prevEnd - 1);
  CommentShift_ = 0;
  const bool shift = IsShiftDown();
  while (CommentCursor_ < comments.size() && comments[CommentCursor_].First <= nextStart + 1) {
    const TCommentRec& c = comments[CommentCursor_++];
    // The window shows the comments written in double quotes.
    if (!c.QuoteComment) continue;
    const TFormatObjectKey key{TFormatObject::Comment, nullptr, c.First};
    if (!ObjectWanted(key)) continue;
    std::string text = Slice(*Text_, c.First, c.Last - 1);
    if (!text.empty() && text.back() == '"') text.pop_back();
    text = RaiseUnitExponents(text);
    // Units the comment gave its statement's variable show with the variable.
    if (View.ShowVariableUnits) text = StripLeadingCommentUnits(text);
    const int kindColour = c.QuoteComment ? Settings.Preferences.CommentColour2
                                          : Settings.Preferences.CommentColour1;
    uint32_t colour = (shift || !Opt.ColourComments) ? FormatBlack : ColorOfIndexRGB(kindColour);
    CommentStyle_ = CommentFontStyle(c.QuoteComment != 0, Opt.Printing);
    const int l = LineOf(c.First);
    TFormatObjectState& state = View.State(key);
    int x = LeftX, y = Y;
    const bool opensLine = l >= lineNext && l != linePrev;
    if (opensLine) {
      CloseLine();
      CommentOnLine_ = true;
      y = Y;
      Painter.TextSizeStyle(CommentSize(), CommentStyle_);
      CommentShift_ = text.empty() ? 0 : Painter.Canvas->TextWidth(text) + 15 * Typesetter.XUnit;
    } else if (l == linePrev) {
      CommentOnLine_ = true;
      Painter.TextSizeStyle(CommentSize(), CommentStyle_);
      CommentShift_ = text.empty() ? 0 : Painter.Canvas->TextWidth(text) + 30 * Typesetter.XUnit;
      x = LeftX + LastItemBox_.Right + 10 * Typesetter.XUnit - LeftX;
      // Beside its statement, at the height of the statement's middle, also
      // when the statement is taller than a line (a power, a fraction) or
      // its line was already closed (the last statement); only a position
      // that has not yet reached that height takes the comment there.
      y = (LastItemBox_.Top + LastItemBox_.Bottom) / 2 - Typesetter.LineHeight / 2;
      if (Y < y) {
        y = Y;
        CommentOnLine_ = false;
      }
    } else {
      CloseLine();
      y = Y;
      CommentOnLine_ = false;
    }
    const bool endsWithBreak = DrawCommentText(text, x, y, key, colour);
    // The statement after a comment that took more than one line follows
    // the end of its last line.
    if (opensLine && !text.empty() && CommentEndY_ != y)
      CommentShift_ = CommentEndX_ - LeftX + 15 * Typesetter.XUnit;
    if (!CommentOnLine_ && !endsWithBreak) AdvanceFormattedLines(2 * FormatLineStep);
    View.Comments.push_back(key);
    if (state.Selected && !Opt.Printing && !Opt.CopyingPicture)
      Painter.InverttheRect(state.Box, state.DX, state.DY);
    if (Opt.ClearSelection) state.Selected = false;
  }
  Painter.TextSizeStyle(Typesetter.BaseSize, fsPlain);
}

std::string RaiseUnitExponents(std::string text) {
  // Inside "[ ]" a letter followed by a digit (or by "-" and a digit) that
  // is not itself followed by a letter is an exponent: "^" marks it raised.
  bool inside = false;
  auto isLetter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
  auto isDigit = [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0 || c == Settings.DecimalSeparator;
  };
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == '[') inside = true;
    if (text[i] == ']') inside = false;
    if (!inside || !isLetter(text[i])) continue;
    size_t d = i + 1;
    if (text[d] == '-' && d + 1 < text.size()) ++d;
    if (!isDigit(text[d])) continue;
    if (d + 1 < text.size() && isLetter(text[d + 1])) continue;
    text.insert(i + 1, "^");
    i = d + 1;
  }
  return text;
}

std::string StripLeadingCommentUnits(std::string text) {
  const size_t open = text.find_first_not_of(" \t");
  if (open == std::string::npos || text[open] != '[') return text;
  const size_t close = text.find(']', open);
  if (close == std::string::npos) return text;
  text.erase(0, close + 1);
  text.erase(0, std::min(text.size(), text.find_first_not_of(" \t")));
  return text;
}

namespace {

// The accent word ("dot", "ddot", "bar" or "hat") that follows the "_" at
// At and ends there (no letter or digit after it); empty when there is none.
std::string CommentAccentAt(const std::string& word, size_t at) {
  for (const char* accent : {"ddot", "dot", "bar", "hat"}) {
    const size_t n = std::strlen(accent);
    if (word.compare(at + 1, n, accent) != 0) continue;
    const size_t after = at + 1 + n;
    if (after < word.size() && std::isalnum(static_cast<unsigned char>(word[after]))) continue;
    return accent;
  }
  return {};
}

}  // namespace

int TFormattedPass::DrawCommentWord(const std::string& word, int x, int y, char before,
                                    TCommentScript& script) {
  // The comment's light mark-up: "[" after a letter or "_" starts a
  // subscript, "^" a superscript; "]", an operator or a blank ends it, except
  // inside round brackets opened in the script, so that x^(a+b) raises the
  // whole bracket. "_dot", "_ddot", "_bar" and "_hat" put their accent over
  // the word before them.
  const int normal = CommentSize(), small = normal * 4 / 5;
  const int drop = Typesetter.BaseSize * 5 / 12 * Typesetter.YUnit;
  const int rise = Typesetter.BaseSize * Typesetter.YUnit / 5;
  int cx = x, wordX = x;
  int& shift = script.Shift;
  char wordFirst = word.empty() ? 0 : word[0];
  std::string run;
  Painter.TextSizeStyle(shift == 0 ? normal : small, CommentStyle_);
  auto flush = [&] {
    if (!run.empty()) cx += Painter.Canvas->DrawText(cx, y + shift, run);
    run.clear();
  };
  auto place = [&](int newShift) {
    flush();
    shift = newShift;
    script.Depth = 0;
    Painter.TextSizeStyle(newShift == 0 ? normal : small, CommentStyle_);
  };
  auto accentOver = [&](const std::string& accent) {
    flush();
    const int width = cx - wordX;
    const int top = y + shift;
    const bool capital = wordFirst >= 'A' && wordFirst <= 'Z';
    if (accent == "bar") {
      Painter.Canvas->OverBar(wordX, top + (capital ? 0 : 1), width + 1, Typesetter.XUnit);
    } else if (accent == "hat") {
      Painter.Canvas->Hat(wordX, capital ? top - 1 : top, width, Typesetter.XUnit);
    } else {
      const int r = std::max(1, Painter.PixelsPerInch / 96);
      const int middle = wordX + width / 2;
      if (accent == "dot") {
        Painter.Canvas->Dot(middle, top, r);
      } else {
        Painter.Canvas->Dot(middle - 2 * r, top, r);
        Painter.Canvas->Dot(middle + 2 * r, top, r);
      }
    }
  };
  // A blank, a tab or an operator before the word starts a new one.
  auto startsWord = [](char c) { return std::string(" \t()*+-/=").find(c) != std::string::npos; };
  char prev = before;
  char& opener = script.Opener;
  for (size_t i = 0; i < word.size(); ++i) {
    const char c = word[i];
    if (startsWord(prev)) {
      wordX = cx + Painter.Canvas->TextWidth(run);
      wordFirst = c;
    }
    if (c == '_' && i > 0 && !startsWord(prev)) {
      const std::string accent = CommentAccentAt(word, i);
      if (!accent.empty()) {
        accentOver(accent);
        i += accent.size();
        prev = word[i];
        continue;
      }
    }
    const bool bracketed = shift != 0 && script.Depth > 0;
    if (c == '[' && prev != ' ' && prev != '\t' && shift == 0) {
      place(drop);
      opener = c;
    } else if ((c == ']' || c == '\xB7') && shift != 0) {
      place(0);
      if (c == ']' && opener != '[') run += c;  // it closes the bracket of units
      opener = 0;
    } else if (c == '^' && shift == 0) {
      opener = c;
      place(-rise);
    } else if (c == '_' && shift == 0 && i + 1 < word.size()) {
      opener = c;
      place(drop);
    } else if (shift != 0 && !bracketed && std::string(" \t)*+/=").find(c) != std::string::npos) {
      place(0);
      run += c;
    } else if (shift != 0 && !bracketed && c == '-' && prev != '^') {
      place(0);
      run += c;
    } else {
      run += c;
      // The round brackets of a script are counted; the one that closes the
      // first belongs to the script.
      if (shift != 0 && c == '(') ++script.Depth;
      if (shift != 0 && c == ')' && script.Depth > 0) --script.Depth;
    }
    prev = c;
  }
  flush();
  return cx - x;
}

int TFormattedPass::CommentSize() const { return Typesetter.BaseSize; }

int TFormattedPass::CommentTabStep() const {
  if (!Opt.Printing) return 20;
  // 20 screen pixels on the printer's grid.
  const int step = RoundHalfAwayToInt(20.0 * Opt.PixelsPerInch / std::max(1, Opt.ScreenPixelsPerInch));
  return step >= 1 ? step : std::max(1, Opt.PixelsPerInch * 3 / 8);
}

bool TFormattedPass::DrawCommentText(const std::string& text, int x, int y,
                                     const TFormatObjectKey& key, uint32_t colour) {
  TFormatObjectState& state = View.State(key);
  Painter.TextSizeStyle(CommentSize(), CommentStyle_);
  Painter.Canvas->SetTextColor(colour);
  // The text keeps a right margin clear: 40 pixels on the screen, the job's
  // margin on paper. Tab stops are counted from the page's left margin.
  const int right = Opt.PageWidth - Opt.RightMargin;
  const int tabStep = CommentTabStep();
  const int tabOrigin = Opt.Printing ? Opt.LeftMargin : 0;
  const int step = Opt.Printing ? FormatLineStep : FormatLineStep * 4 / 3;
  const int lineHeight = Typesetter.LineHeight;
  // A comment that would start on the line of the one drawn before it, over
  // that one's text (two comments after one statement), goes on after it.
  if (CommentEndValid_ && y == CommentEndY_ && x <= CommentEndX_)
    x = CommentEndX_ + RoundHalfAwayToInt(12.5 * Opt.PixelsPerInch / 96.0);
  int cx = x, cy = y, widest = x, left = x, lineStart = x, top = y;
  // Where wrapped lines go on: under the comment's start, or at the left
  // edge when not even a word fits there.
  int wrapX = x;
  char lastChar = ' ';
  TCommentScript script;
  // Every new line of the comment, wrapped or written, moves the drawing
  // position with it, so that what follows starts below its last line.
  auto newLine = [&](int atX) {
    cy += step;
    cx = lineStart = atX;
    const int before = Y;
    AdvanceFormattedLines(step);
    if (Opt.Printing && Y < before) cy = Y;  // a new page began
  };
  // Words are wrapped at the page's right margin and go on under the
  // comment's start; a line break written in the text starts the new line at
  // the left edge.
  bool endsWithBreak = false;
  size_t i = 0;
  while (i <= text.size()) {
    size_t end = text.find_first_of("\r\n", i);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(i, end - i);
    size_t k = 0;
    while (k < line.size()) {
      const size_t sp = line.find_first_of(" \t", k);
      const size_t stop = sp == std::string::npos ? line.size() : sp + 1;
      std::string word = line.substr(k, stop - k);
      k = stop;
      const bool tabbed = word.back() == '\t';
      if (tabbed) word.pop_back();
      // Whether the word fits is measured without the blank after it, and
      // blanks alone never start a new line.
      const size_t shown = word.find_last_not_of(' ');
      const int w = shown == std::string::npos ? 0 : Painter.Canvas->TextWidth(word.substr(0, shown + 1));
      if (w > 0 && cx + w > right && cx > lineStart) newLine(wrapX);
      if (w > 0 && cx + w > right && cx == lineStart && cx > LeftX) {
        // A comment far right (beside a wide statement) goes on at the left
        // edge, from its first word on a line below the statement.
        wrapX = LeftX;
        left = std::min(left, LeftX);
        if (cx == x && cy == y) {
          cy = std::max(cy, Y + 2 - step);  // below the statement, however tall
          newLine(LeftX);
          top = cy;
          widest = LeftX;
        } else {
          cx = lineStart = LeftX;
        }
      }
      if (!word.empty()) {
        cx += DrawCommentWord(word, cx + state.DX, cy + state.DY, lastChar, script);
        lastChar = word.back();
        widest = std::max(widest, cx);
      }
      if (tabbed) {
        // A tab ends a sub- or superscript as a blank does and moves to the
        // next stop.
        if (script.Depth == 0) script = {};
        cx = tabOrigin + ((cx - tabOrigin) / tabStep + 1) * tabStep;
        lastChar = '\t';
      }
    }
    if (end >= text.size()) break;
    i = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    newLine(LeftX);
    left = std::min(left, LeftX);
    lastChar = ' ';
    // A line break outside the script's brackets ends it, as a blank does.
    if (script.Depth == 0) script = {};
    if (i >= text.size()) {
      // A comment that ends with a line break leaves a blank line after it.
      AdvanceFormattedLines(2 * FormatLineStep);
      endsWithBreak = true;
    }
  }
  Painter.TextSizeStyle(CommentSize(), CommentStyle_);
  Painter.MaxX = std::max(Painter.MaxX, widest);
  state.Box = {left - 2, top, widest + 2, cy + lineHeight};
  state.Drawn = true;
  CommentEndValid_ = true;
  CommentEndX_ = cx;
  CommentEndY_ = cy;
  Painter.Canvas->SetTextColor(FormatBlack);
  return endsWithBreak;
}

void TFormattedPass::DrawUncompiledIfList() {
  const auto& skipped = Compilation.SkippedIfEquations;
  if (skipped.empty()) return;
  Painter.MoveTo(LeftX, Y);
  Painter.TextSizeStyle(Typesetter.BaseSize, fsUnderline);
  Painter.Canvas->SetTextColor(FormatBlack);
  Painter.DrawString("Uncompiled equations within $IF conditional statements");
  Painter.TextSizeStyle(Typesetter.BaseSize, fsPlain);
  Painter.Canvas->SetTextColor(0xC0C0C0);
  for (const std::string& line : skipped) {
    AdvanceFormattedLines(FormatLineStep * 3 / 2);
    Painter.MoveTo(LeftX, Y);
    Painter.DrawString(line);
  }
  Painter.Canvas->SetTextColor(FormatBlack);
  AdvanceFormattedLines(FormatLineStep * 3 / 2);
}

// ---- Texts of copies ------------------------------------------------------------

std::string RemoveConstantUnits(std::string text) {
  size_t from = 0;
  while (true) {
    const size_t open = text.find('[', from);
    if (open == std::string::npos) break;
    size_t k = open;
    while (k > 0 && text[k - 1] == ' ') --k;
    const bool afterDigit = k > 0 && std::isdigit(static_cast<unsigned char>(text[k - 1]));
    const size_t close = text.find(']', open);
    if (afterDigit && close != std::string::npos) {
      text.erase(open, close - open + 1);
      from = open;
    } else {
      from = open + 1;
    }
  }
  return text;
}

namespace {
// The ELSE, ENDIF or REPEAT that opens a stretch of routine text, as written;
// empty for anything else.
std::string BlockKeyword(const std::string& source) {
  const std::string t = Trimmed(CutAtComment(source));
  const std::string word = t.substr(0, t.find_first_of(" \t;:"));
  const std::string upper = UpperAscii(word);
  return upper == "ELSE" || upper == "ENDIF" || upper == "REPEAT" ? word : std::string();
}
}  // namespace

std::string GetSelectedText(TFormattedView& view, const TFormatItemRec& item,
                            const std::string& editorText, bool& selectionChanged) {
  std::string text;
  TFormatObjectState& state = view.State(TFormattedView::KeyOf(item));
  if (item.Equation) {
    if (!state.Selected) return {};
    state.Selected = false;
    const TEquationRec* e = item.Equation;
    // A DUPLICATE loop copies as its statement as written and the loop lines.
    const TEquationRec* shown =
        e->AuxBlock() && e->AuxBlock()->Unsubstituted ? e->AuxBlock()->Unsubstituted.get() : e;
    text = shown->Text;
    // The labels a block IF or REPEAT compiles into are its Else, EndIf and
    // Repeat lines: they copy as the keyword written there, or the copy
    // would run both branches of an IF one after the other.
    if (text.size() >= 6 && text[0] == '3' && text.find(':') == 5)
      return BlockKeyword(Slice(editorText, e->StartPos, e->EndPos));
    // The statements a CALL compiles into hold the outputs' internal form
    // (an output as the last argument): the CALL copies as written instead.
    const std::string written = Trimmed(Slice(editorText, e->StartPos, e->EndPos));
    const bool call = UpperAscii(written.substr(0, 5)) == "CALL " && UpperAscii(text.substr(0, 5)) != "CALL ";
    if (call || text.find_first_of(std::string("\xFE@\xC7", 3)) != std::string::npos) {
      text = CutAtComment(written);
      selectionChanged = true;
      // A one-line IF holds its branches in its own text: their statements,
      // compiled from the same stretch of the editor, are not copied again.
      if (e->IfTargets() && UpperAscii(text).find(" THEN ") != std::string::npos)
        for (const TFormatItemRec& other : view.Items)
          if (other.Equation && other.Equation != e && other.Equation->StartPos >= e->StartPos &&
              other.Equation->EndPos <= e->EndPos)
            view.State(TFormattedView::KeyOf(other)).Selected = false;
    }
    if (!text.empty() && text[0] == '~') text.erase(0, 1);
    if (e->AuxBlock())
      for (const TDuplicateInfoRec* d = e->AuxBlock()->Loops.get(); d; d = d->Next.get())
        text += "    for " + d->LoopVariable + "=" + d->LowerText + " to " + d->UpperText;
  } else {
    if (!state.Selected) return {};
    state.Selected = false;
    if (item.Routine > 0) {
      if (const TRoutineRec* r = RoutineOf(item.Routine)) {
        text = Trimmed(CutAtComment(Slice(editorText, r->HeaderStart, r->HeaderEnd)));
        selectionChanged = true;
      }
    } else if (item.Routine < 0 || item.Problem < 0) {
      text = "End \r\n\r\n";
    } else if (item.Problem > 0) {
      if (const TProblemRec* p = ProblemOfNumber(item.Problem)) {
        text = CutAtComment(LineFrom(editorText, p->Model.TextStart));
        selectionChanged = true;
      }
    }
  }
  if (!text.empty() && !view.ShowConstantUnits) text = RemoveConstantUnits(text);
  return text;
}

std::string HeaderCopyLine(TFormattedView& view, const TFormatItemRec& item,
                           const std::string& editorText) {
  if (item.Equation) return {};
  TFormatObjectState& state = view.State(TFormattedView::KeyOf(item));
  if (!state.Selected) return {};
  state.Selected = false;
  if (item.Routine > 0) {
    const TRoutineRec* r = RoutineOf(item.Routine);
    return r ? Trimmed(CutAtComment(Slice(editorText, r->HeaderStart, r->HeaderEnd))) + "\r\n" : std::string();
  }
  if (item.Routine < 0) {
    const TRoutineRec* r = RoutineOf(-item.Routine);
    return ("End " + (r ? r->Name : std::string())).substr(0, 34) + "\r\n\r\n";
  }
  if (item.Problem > 0) {
    const TProblemRec* p = ProblemOfNumber(item.Problem);
    return p ? CutAtComment(LineFrom(editorText, p->Model.TextStart)) + "\r\n" : std::string();
  }
  const TProblemRec* p = ProblemOfNumber(-item.Problem);
  return ("end " + (p ? p->Model.Name : std::string())).substr(0, 34) + "\r\n\r\n";
}

}  // namespace kov
