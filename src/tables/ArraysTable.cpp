#include "tables/ArraysTable.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Numbers.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"

namespace kov {

namespace {

// A column of the table being rebuilt.
struct TArrayColumnCandidate {
  std::string Name;        // the element name with its first index replaced by "i"
  std::string Units;
  int32_t Variable = 0;    // the element that created it
  int32_t OldPosition = 9999;
  int32_t Color = 0;
  int32_t Width = 90;
  TDisplayFormat Format;
};

// What a column of the previous table keeps for the next one.
struct TKeptColumn {
  std::string Key;  // upper-case header up to its first "]"
  int32_t Position = 0;
  int32_t Color = 0;
  int32_t Width = 90;
  TDisplayFormat Format;
};

std::string UpToBracket(const std::string& s) {
  size_t close = s.find(']');
  return close == std::string::npos ? s : s.substr(0, close);
}

// The position of "[" and of the character that ends the first index (the
// first "]" or list separator); false for a name without "[".
bool FirstIndexSpan(const std::string& name, size_t& open, size_t& close) {
  open = name.find('[');
  if (open == std::string::npos) return false;
  const char separator = Settings.ListSeparator;
  close = open + 1;
  while (close < name.size() && name[close] != ']' && name[close] != separator) ++close;
  return true;
}

// The elements of an array come one after another: an element whose name
// differs from the previous one's only in its first index belongs to the
// same column, which is then known without building and looking up its key.
class TSameColumn {
 public:
  bool Matches(const std::string& name, size_t open, size_t close) const {
    return name.size() - close == Tail_.size() && open + 1 == Head_.size() &&
           name.compare(0, open + 1, Head_) == 0 && name.compare(close, std::string::npos, Tail_) == 0;
  }
  void Remember(const std::string& name, size_t open, size_t close, int32_t column) {
    Head_.assign(name, 0, open + 1);
    Tail_.assign(name, close, std::string::npos);
    Column = column;
  }
  int32_t Column = 0;

 private:
  std::string Head_, Tail_;
};

// The first index of an array element, read once and cached in the variable.
bool ElementIndex(TVariableRec& v, int32_t& index, size_t& open, size_t& close) {
  if (!FirstIndexSpan(v.Name, open, close)) return false;
  if (v.SubscriptWord != -32766) {
    index = v.SubscriptWord;
    return true;
  }
  // A plain run of digits, as the compiler writes subscripts, is read where
  // it stands; anything else goes through the general integer reader.
  int32_t n = 0;
  size_t k = open + 1;
  while (k < close && k - open <= 9 && v.Name[k] >= '0' && v.Name[k] <= '9')
    n = n * 10 + (v.Name[k++] - '0');
  if (k != close || k == open + 1) {
    bool ok = false;
    n = ParseInteger(v.Name.substr(open + 1, close - open - 1), ok);
    if (!ok) return false;
  }
  v.SubscriptWord = static_cast<int16_t>(std::clamp(n, -32765, 32767));
  index = v.SubscriptWord;
  return true;
}

int16_t& LinkOf(int32_t var) {
  auto& links = Tables.ArraysColumnLink;
  if (static_cast<int32_t>(links.size()) <= var) links.resize(static_cast<size_t>(var) + 1, 0);
  return links[var];
}

// The name with its first index taken out ("X[3,2]" -> "X[,2]"), upper-cased.
std::string WithoutFirstIndex(const std::string& name) {
  size_t open = 0, close = 0;
  if (!FirstIndexSpan(name, open, close)) return NameKey(name);
  return NameKey(name.substr(0, open + 1) + name.substr(close));
}

}  // namespace

void SetArraysTableSize(int32_t Rows, int32_t Cols) {
  Tables.TableRows[tkArrays] = Rows;
  Tables.TableCols[tkArrays] = Cols;
}

void BuildArraysTable(bool Show) {
  (void)Show;
  // Built after the calculation, by a table step that starts ErrorCode
  // afresh: an error pending from before it (an $EXPORT that failed) is
  // still to be shown when it is done.
  const TKeepPendingError stillToShow;
  std::vector<TKeptColumn> kept;
  if (TTableForm* old = Tables.TableForms[tkArrays].get()) {
    for (TTableColumn* c = old->Columns.get(); c; c = c->Next.get()) {
      TKeptColumn k;
      k.Key = NameKey(UpToBracket(c->Header));
      k.Position = c->ColNo;
      k.Color = c->BackColor;
      k.Width = c->Width;
      k.Format = c->Format;
      kept.push_back(k);
    }
    Workspace.DocumentSaved = false;
  }
  TProblemRec* m = Workspace.MainProblem;
  const TCurrentProblemScope inMain(m ? m : Workspace.CurrentProblem);
  int32_t lowest = 32766, highest = -32766;
  std::vector<TArrayColumnCandidate> candidates;
  // The candidate of each upper-case column name: a table of many columns
  // and elements is built in time proportional to its elements.
  std::unordered_map<std::string, size_t> candidateOf;
  std::unordered_map<std::string, size_t> keptOf;  // the first kept column of each key
  for (size_t k = 0; k < kept.size(); ++k) keptOf.emplace(kept[k].Key, k);
  TSameColumn previous;
  if (m && static_cast<int32_t>(Tables.ArraysColumnLink.size()) <= m->Model.VariableCount)
    Tables.ArraysColumnLink.resize(static_cast<size_t>(m->Model.VariableCount) + 1, 0);
  // The problem keeps the records of variables that earlier texts used; only
  // those the last compile met (its display list) belong to this calculation.
  std::vector<uint8_t> inCalculation(m ? static_cast<size_t>(m->Model.VariableCount) + 1 : 0, 0);
  for (int32_t k = 1; m && k <= m->Model.DisplayCount && k < static_cast<int32_t>(m->Model.DisplayList.size()); ++k) {
    const int32_t n = m->Model.DisplayList[static_cast<size_t>(k)];
    if (n >= 1 && n < static_cast<int32_t>(inCalculation.size())) inCalculation[static_cast<size_t>(n)] = 1;
  }
  for (int32_t i = 1; m && i <= m->Model.VariableCount; ++i) {
    TVariableRec* v = m->Var(i);
    if (!v || v->Name.empty() || v->Name[0] == '@') continue;
    int32_t index = 0;
    size_t open = 0, close = 0;
    if (!inCalculation[static_cast<size_t>(i)] || v->Name.find('[') == std::string::npos || v->DisplayStyle < 1 ||
        !ElementIndex(*v, index, open, close)) {
      LinkOf(i) = 0;
      continue;
    }
    lowest = std::min(lowest, index);
    highest = std::max(highest, index);
    if (previous.Matches(v->Name, open, close)) {
      LinkOf(i) = 1;
      continue;
    }
    previous.Remember(v->Name, open, close, 1);
    std::string name = v->Name.substr(0, open + 1) + "i" + v->Name.substr(close);
    if (name.size() > static_cast<size_t>(MaxNameLength)) name.resize(MaxNameLength);
    // try_emplace: the elements of a column already met make no map node.
    if (candidateOf.try_emplace(NameKey(name), candidates.size()).second) {
      TArrayColumnCandidate c;
      c.Name = name;
      c.Units = v->Units;
      c.Variable = i;
      c.Format = v->Format;
      const auto old = keptOf.find(NameKey(UpToBracket(name)));
      if (old != keptOf.end()) {
        const TKeptColumn& k = kept[old->second];
        c.Format = k.Format;
        c.Color = k.Color;
        c.Width = k.Width;
        c.OldPosition = k.Position;
      }
      if (name.find('$') != std::string::npos) c.Format = MakeFormat(fkString, c.Format.Digits);
      candidates.push_back(c);
    }
    LinkOf(i) = 1;
  }
  // The previous table goes; the counts of the kind stay as they were.
  int32_t rows = Tables.TableRows[tkArrays], cols = Tables.TableCols[tkArrays];
  DestroyTableForm(tkArrays);
  Tables.TableRows[tkArrays] = rows;
  Tables.TableCols[tkArrays] = cols;
  if (candidates.empty()) return;
  Tables.ArraysFirstRow = lowest;
  Tables.TableRows[tkArrays] = highest - lowest + 1;
  Tables.TableCols[tkArrays] = static_cast<int32_t>(candidates.size());
  // Known columns keep their places; new ones follow in name order.
  std::stable_sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
    if (a.OldPosition > 9900 && b.OldPosition > 9900) return a.Name < b.Name;
    return a.OldPosition < b.OldPosition;
  });
  Tables.NewTableKind = tkArrays;
  TTableForm* f = CreateTableForm();
  if (!f) return;
  f->LeftCol = 1;
  f->TopRow = 1;
  size_t n = 0;
  for (TTableColumn* c = f->Columns.get(); c && n < candidates.size(); c = c->Next.get(), ++n) {
    const TArrayColumnCandidate& cand = candidates[n];
    c->Header = cand.Units.empty() ? cand.Name : cand.Name + "\r[" + cand.Units + "]";
    c->VarIndex = static_cast<int32_t>(n + 1);
    c->ArrayVar = cand.Variable;
    TVariableRec* v = m->Var(cand.Variable);
    c->IsString = v && v->IsString ? 1 : 0;
    c->BackColor = cand.Color;
    c->Format = cand.Format;
    c->Width = cand.Width < 20 || cand.Width > 240 ? 90 : cand.Width;
  }
  FillArraysTableValues();
  Workspace.DocumentSaved = false;
}

void FillArraysTableValues() {
  TTableForm* f = Tables.TableForms[tkArrays].get();
  TProblemRec* m = Workspace.MainProblem;
  if (!f || !m) return;
  // The column of each upper-case header (the first where two are alike),
  // and each column by its number, found in one walk of the columns.
  std::unordered_map<std::string, int32_t> columnOf;
  std::vector<TTableColumn*> numbered;
  int32_t position = 0;
  TSameColumn previous;
  for (TTableColumn* c = f->Columns.get(); c; c = c->Next.get()) {
    std::string header;
    GetColumnHeaderName(c, header);
    size_t open = header.find('[');
    if (open != std::string::npos && open + 1 < header.size()) header.erase(open + 1, 1);
    columnOf.emplace(NameKey(header), ++position);
    if (c->ColNo >= 1 && c->ColNo <= 1000000) {
      if (numbered.size() <= static_cast<size_t>(c->ColNo)) numbered.resize(c->ColNo + 1, nullptr);
      if (!numbered[c->ColNo]) numbered[c->ColNo] = c;
    }
  }
  for (int32_t i = 1; i <= m->Model.VariableCount; ++i) {
    if (i >= static_cast<int32_t>(Tables.ArraysColumnLink.size()) ||
        Tables.ArraysColumnLink[i] < 1)
      continue;
    TVariableRec* v = m->Var(i);
    int32_t index = 0;
    size_t open = 0, close = 0;
    if (!v || !ElementIndex(*v, index, open, close)) continue;
    if (!previous.Matches(v->Name, open, close)) {
      const auto column = columnOf.find(WithoutFirstIndex(v->Name));
      previous.Remember(v->Name, open, close, column == columnOf.end() ? 1 : column->second);
    }
    const int32_t col = previous.Column;
    Tables.ArraysColumnLink[i] = static_cast<int16_t>(col);
    f->SetColumnCell(static_cast<size_t>(col) < numbered.size() ? numbered[col] : nullptr, col, v->Value,
                     index - Tables.ArraysFirstRow + 1);
  }
}

void ApplyArraysColumnFormats() {
  TTableForm* f = Tables.TableForms[tkArrays].get();
  TProblemRec* m = Workspace.MainProblem;
  if (!f || !m || !Settings.Preferences.UseArrayWindow) return;
  const auto& links = Tables.ArraysColumnLink;
  for (int32_t i = 1; i <= m->Model.VariableCount && i < static_cast<int32_t>(links.size()); ++i) {
    if (links[i] < 1) continue;
    const TTableColumn* c = f->theDataLink(links[i]);
    TVariableRec* v = m->Var(i);
    if (!c || !v) continue;
    std::string name, units;
    TDisplayFormat format = v->Format;
    f->HeaderInfo(c, name, format, units);
    v->Format = format;
    // A column without units leaves the variable's own.
    if (!units.empty()) v->Units = units;
  }
}

}  // namespace kov
