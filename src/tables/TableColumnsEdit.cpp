/*
 * Offers variables for the columns of a parametric table, edits the two lists they are picked
 * from, rebuilds the table's column chain from the result, and can put the tables back as they
 * were. Lists of TVarEntry are plain data; the table changes only in ApplyTableColumns and
 * Restore. There the record owns the chain while form.Columns holds the same pointer, so the form
 * must let go before the chain is changed and be pointed at the new one afterwards. Take must run
 * before the edit that Restore is to undo.
 */
#include "tables/TableColumnsEdit.h"

#include <algorithm>
#include <new>

#include "core/PointNumber.h"
#include "core/Records.h"
#include "core/RunState.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"

namespace kov {

namespace {


// The internal status of a variable no list offers.
constexpr int16_t InternalStatus = -9;

// The name under which a variable is offered; empty when it is not offered.
std::string OfferedName(const TProblemRec& m, const TVariableRec& v, bool showArrays) {
  if (v.Name.empty() || v.Name[0] == '@' || v.FirstUse == InternalStatus) return {};
  // A name ending in "]" is an array element, left out unless arrays are wanted.
  if (!showArrays && v.Name.back() == ']') return {};
  // A complex Z is offered as Z (its real part, which a run's input sets
  // with the imaginary part 0); Z_i is not offered. The parts of an array
  // element (Z_r[1], Z_i[1]) end in their index, not in the part: both are
  // offered under their own names, so that a table reaches either part.
  if (m.Model.ComplexMode && v.Partner != 0 && v.Name.size() > 2 && v.Name[v.Name.size() - 2] == '_') {
    const char part = UpCase1252(v.Name.back());
    if (part == 'I') return {};
    // The real part is offered without its suffix: "Z_r" loses two characters and becomes "Z".
    if (part == 'R') return v.Name.substr(0, v.Name.size() - 2);
  }
  return v.Name;
}

// Gives the variable indices in display list order, or in index order when that list is empty.
// Entries are not checked here; OfferedVariables skips those out of range.
std::vector<int32_t> DisplayOrder(const TProblemRec& m) {
  std::vector<int32_t> order;
  const TProblemModel& model = m.Model;
  if (model.DisplayCount > 0) {
    for (int32_t k = 1; k <= model.DisplayCount && k < static_cast<int32_t>(model.DisplayList.size()); ++k)
      order.push_back(model.DisplayList[k]);
  } else {
    for (int32_t i = 1; i <= model.VariableCount; ++i) order.push_back(i);
  }
  return order;
}

// Copies field by field and leaves out Next, which Chain sets later. A field added to TTableColumn
// must be added here too, or Restore brings the column back without it.
std::unique_ptr<TTableColumn> CopyColumn(const TTableColumn& c) {
  auto k = std::make_unique<TTableColumn>();
  k->ColNo = c.ColNo;
  k->VarIndex = c.VarIndex;
  k->Width = c.Width;
  k->Values = c.Values;
  k->InputFlags = c.InputFlags;
  k->Format = c.Format;
  k->OldColNo = c.OldColNo;
  k->ValuesSize = c.ValuesSize;
  k->FlagsSize = c.FlagsSize;
  k->BackColor = c.BackColor;
  k->IsString = c.IsString;
  k->TextWidth = c.TextWidth;
  k->AlterMode = c.AlterMode;
  k->ArrayVar = c.ArrayVar;
  k->PatternOn = c.PatternOn;
  k->PatternKind = c.PatternKind;
  k->PatternRows = c.PatternRows;
  k->PatternFirst = c.PatternFirst;
  k->PatternSecond = c.PatternSecond;
  k->SumUncert = c.SumUncert;
  k->UncertPos = c.UncertPos;
  k->Uncerts = c.Uncerts;
  k->Header = c.Header;
  k->Formula = c.Formula;
  return k;
}

// Splits a chain into its columns, in order.
std::vector<std::unique_ptr<TTableColumn>> Unchain(std::unique_ptr<TTableColumn> head) {
  std::vector<std::unique_ptr<TTableColumn>> nodes;
  while (head) {
    // The link is taken out before the node is stored, so each node stands alone and freeing one
    // does not free those after it.
    std::unique_ptr<TTableColumn> next = std::move(head->Next);
    nodes.push_back(std::move(head));
    head = std::move(next);
  }
  return nodes;
}

// Links from the back, so each node takes over the chain already built behind it. Entries must not
// be null; the vector ends empty, and no nodes give a null chain.
std::unique_ptr<TTableColumn> Chain(std::vector<std::unique_ptr<TTableColumn>>& nodes) {
  std::unique_ptr<TTableColumn> head;
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    (*it)->Next = std::move(head);
    head = std::move(*it);
  }
  nodes.clear();
  return head;
}

TTableRec* CurrentRecord(TTableForm& form) {
  auto& list = Tables.TableLists[tkParametric];
  if (form.TableNo < 1 || form.TableNo > static_cast<int32_t>(list.size())) return nullptr;
  return list[form.TableNo - 1].get();
}

// Makes Chain the chain of table Rec; the form follows when it is current.
void ReplaceChain(TTableForm& form, TTableRec& rec, std::unique_ptr<TTableColumn> chain) {
  // Must be found out before the record's chain is replaced, since the old pointer is what shows
  // that the form is on this table.
  const bool current = form.Columns.get() == rec.Columns.get();
  // The record owns the chain; the form only points at it.
  if (current) (void)form.Columns.release();
  rec.Columns = std::move(chain);
  if (current) form.Columns.reset(rec.Columns.get());
}

}  // namespace

std::vector<TVarEntry> OfferedVariables(bool showArrays, const std::vector<TVarEntry>& inTable) {
  std::vector<TVarEntry> out;
  const TProblemRec* m = Workspace.MainProblem;
  if (!m) return out;
  for (int32_t i : DisplayOrder(*m)) {
    if (i < 1 || i > m->Model.VariableCount) continue;
    std::string name = OfferedName(*m, *m->Var(i), showArrays);
    if (name.empty()) continue;
    // Compared by offered name, not by index, so inTable must carry names made the same way, as
    // TableColumnEntries does.
    const bool taken = std::any_of(inTable.begin(), inTable.end(),
                                   [&](const TVarEntry& e) { return e.Name == name; });
    if (!taken) out.push_back({name, i, false});
  }
  return out;
}

// Gives one entry for each column, in column order, so an entry's position stays the column's
// position. A column whose index fits no variable keeps its place with an empty name.
std::vector<TVarEntry> TableColumnEntries() {
  std::vector<TVarEntry> out;
  const TProblemRec* m = Workspace.MainProblem;
  const auto& index = Tables.ParamTableVarIndex;
  for (int32_t n = 1; n <= Tables.TableCols[tkParametric] && n < static_cast<int32_t>(index.size()); ++n) {
    const int32_t v = index[n];
    std::string name;
    if (m && v >= 1 && v <= m->Model.VariableCount) {
      name = OfferedName(*m, *m->Var(v), true);
      // A column may hold a variable that is not offered, such as one starting with "@"; it then
      // shows its own name.
      if (name.empty()) name = m->Var(v)->Name;
    }
    out.push_back({name, v, false});
  }
  return out;
}

// Keeps the order of the moved entries: B and C selected in A B C, put at position 1 of X Y, leave
// A and give X B C Y. A negative position, or one past the end, appends.
void MoveSelected(std::vector<TVarEntry>& from, std::vector<TVarEntry>& to,
                  int32_t insertPosition) {
  std::vector<TVarEntry> moved, kept;
  for (TVarEntry& e : from) (e.Selected ? moved : kept).push_back(e);
  from = std::move(kept);
  // They arrive unselected: a later move takes only what is chosen then.
  for (TVarEntry& e : moved) e.Selected = false;
  for (TVarEntry& e : to) e.Selected = false;
  size_t at = insertPosition >= 0 ? std::min<size_t>(insertPosition, to.size()) : to.size();
  to.insert(to.begin() + static_cast<std::ptrdiff_t>(at), moved.begin(), moved.end());
}

// To is the position in the finished list, limited to its ends: in A B C D, moving 0 to 2 gives B
// C A D.
void MoveEntry(std::vector<TVarEntry>& list, int32_t from, int32_t to) {
  const int32_t n = static_cast<int32_t>(list.size());
  if (from < 0 || from >= n) return;
  to = std::clamp(to, 0, n - 1);
  if (to == from) return;
  TVarEntry e = list[from];
  list.erase(list.begin() + from);
  list.insert(list.begin() + to, e);
}

// Fills the gap between the item and the nearest selected one, looking upwards first and downwards
// only when nothing above is selected. With 1 and 6 selected, item 5 pairs with 1, so 2 to 4
// become selected. The item itself is not changed here.
void ShiftSelect(std::vector<TVarEntry>& list, int32_t item) {
  const int32_t n = static_cast<int32_t>(list.size());
  if (item < 0 || item >= n) return;
  int32_t other = -1;
  for (int32_t i = item - 1; i >= 0 && other < 0; --i)
    if (list[i].Selected) other = i;
  for (int32_t i = item + 1; i < n && other < 0; ++i)
    if (list[i].Selected) other = i;
  if (other < 0) return;
  for (int32_t i = std::min(item, other) + 1; i < std::max(item, other); ++i)
    list[i].Selected = true;
}

// Works in two stages: everything that can return false comes first, while the old chain is still
// whole, and only then is the chain taken apart and rebuilt in the order of vars. Columns already
// in the table move over with their values, and those not named in vars are dropped. Each variable
// may stand in vars only once, because a column leaves the old set when it is taken.
bool ApplyTableColumns(TTableForm& form, const std::vector<int32_t>& vars) {
  TTableRec* rec = CurrentRecord(form);
  const TProblemRec* m = Workspace.MainProblem;
  if (!rec || !m) return false;
  form.MultipleTableRefresh();
  const int32_t rows = Tables.TableRows[tkParametric] < 0 ? 0 : Tables.TableRows[tkParametric];
  // The new columns are made first, so that running out of memory leaves
  // the table as it was.
  std::vector<std::unique_ptr<TTableColumn>> fresh(vars.size());
  for (size_t j = 0; j < vars.size(); ++j) {
    bool kept = false;
    for (const TTableColumn* c = rec->Columns.get(); c && !kept; c = c->Next.get())
      kept = c->VarIndex == vars[j];
    // An empty place in fresh marks a column that will be taken from the old chain.
    if (kept) continue;
    const int32_t v = vars[j];
    if (v < 1 || v > m->Model.VariableCount) return false;
    fresh[j] = NewTableColumn(rows + 1, form.Tag);
    if (!fresh[j]) return false;
    const TVariableRec* var = m->Var(v);
    fresh[j]->VarIndex = v;
    fresh[j]->Header = var->Name;
    fresh[j]->Format = var->Format;
    fresh[j]->IsString = var->IsString;
  }
  // The form gives up its pointer without freeing, since the record owns these columns and is
  // about to hand them to Unchain.
  if (form.Columns.get() == rec->Columns.get()) (void)form.Columns.release();
  std::vector<std::unique_ptr<TTableColumn>> old = Unchain(std::move(rec->Columns));
  std::vector<std::unique_ptr<TTableColumn>> built;
  for (size_t j = 0; j < vars.size(); ++j) {
    std::unique_ptr<TTableColumn> c = std::move(fresh[j]);
    for (auto& o : old)
      if (!c && o && o->VarIndex == vars[j]) c = std::move(o);
    c->ColNo = static_cast<int32_t>(j) + 1;
    built.push_back(std::move(c));
  }
  // Columns left in Old are freed here.
  rec->Columns = Chain(built);
  form.Columns.reset(rec->Columns.get());
  const int32_t n = static_cast<int32_t>(vars.size());
  // Place 0 stays unused, so that column n is found at index n: vars 7, 3 are stored as 0, 7, 3.
  Tables.ParamTableVarIndex.assign(static_cast<size_t>(n) + 1, 0);
  for (int32_t j = 0; j < n; ++j) Tables.ParamTableVarIndex[j + 1] = static_cast<int16_t>(vars[j]);
  Tables.TableCols[tkParametric] = n;
  form.GridCols = n + 1;
  form.MultipleTableRefresh();
  Workspace.DocumentSaved = false;
  return true;
}

// Holds a chain of its own, so later edits of the table do not reach the copy.
struct TTableColumnsBackup::TTableCopy {
  int32_t TableNo = 0;
  int32_t Rows = 0, Cols = 0, GridRows = 0, GridCols = 0;
  std::unique_ptr<TTableColumn> Columns;
};

// Constructor and destructor stand below TTableCopy because destroying the stored copies needs the
// complete type.
TTableColumnsBackup::TTableColumnsBackup() = default;
TTableColumnsBackup::~TTableColumnsBackup() = default;

// Replaces any earlier backup. The refresh comes first so that the records, which are what is
// copied, are up to date with the form. Only the first 100 tables are covered.
void TTableColumnsBackup::Take(TTableForm& form) {
  tables_.clear();
  form.MultipleTableRefresh();
  auto& list = Tables.TableLists[tkParametric];
  for (size_t t = 0; t < list.size() && t < 100; ++t) {
    const TTableRec& rec = *list[t];
    auto copy = std::make_unique<TTableCopy>();
    copy->TableNo = static_cast<int32_t>(t) + 1;
    copy->Rows = rec.Rows;
    copy->Cols = rec.Cols;
    copy->GridRows = rec.GridRows;
    copy->GridCols = rec.GridCols;
    try {
      std::vector<std::unique_ptr<TTableColumn>> nodes;
      for (const TTableColumn* c = rec.Columns.get(); c; c = c->Next.get())
        nodes.push_back(CopyColumn(*c));
      copy->Columns = Chain(nodes);
    } catch (const std::bad_alloc&) {
      break;  // that table, and the ones after it, keep no copy
    }
    // Reached only with a complete chain, so a table whose copying ran out of memory is not stored
    // half done.
    tables_.push_back(std::move(copy));
  }
}

// Matches copies to tables by position, so the tables must keep their order between Take and
// Restore; a copy whose position no longer exists is skipped. The chains are moved out of the
// copies, so one Take serves one Restore, and a second call finds nothing to put back.
void TTableColumnsBackup::Restore(TTableForm& form) {
  auto& list = Tables.TableLists[tkParametric];
  TTableRec* current = CurrentRecord(form);
  const TProblemRec* m = Workspace.MainProblem;
  for (auto& copy : tables_) {
    if (copy->TableNo > static_cast<int32_t>(list.size())) continue;
    TTableRec& rec = *list[copy->TableNo - 1];
    ReplaceChain(form, rec, std::move(copy->Columns));
    rec.Rows = copy->Rows;
    rec.Cols = copy->Cols;
    rec.GridRows = copy->GridRows;
    rec.GridCols = copy->GridCols;
    // The columns' formats go back to their variables as well. When several tables hold the same
    // variable, the last of them decides.
    for (const TTableColumn* c = rec.Columns.get(); c; c = c->Next.get())
      if (m && c->VarIndex >= 1 && c->VarIndex <= m->Model.VariableCount)
        m->Var(c->VarIndex)->Format = c->Format;
    // These counts exist once, for the current table, so other records must not write to them.
    if (&rec == current) {
      Tables.TableRows[tkParametric] = rec.Rows;
      Tables.TableCols[tkParametric] = rec.Cols;
      form.GridRows = rec.GridRows;
      form.GridCols = rec.GridCols;
    }
  }
  tables_.clear();
  // The current table is loaded again from its record (column variables,
  // counts and run range).
  if (current) {
    form.TabIndex = form.TableNo - 1;
    form.TabControl1Change();
  }
}

// Counts the tabs and adds one: three tables give "Table 4". Without a form the count is 0 and the
// name is "Table 1".
std::string ProposedTableName() {
  const TTableForm* form = Tables.TableForms[tkParametric].get();
  const size_t tabs = form ? Tables.TableLists[tkParametric].size() : 0;
  return "Table " + std::to_string(tabs + 1);
}

// Two blanks stand before "Runs=" and one follows the number and each column name, so the line
// ends in a blank even when there are no columns.
std::string NewTableMacroLine(const std::string& name, int32_t runs,
                              const std::vector<std::string>& columns) {
  std::string line = "NewTable '" + name + "'  Runs=" + std::to_string(runs) + " ";
  for (const std::string& c : columns) line += PointNameText(c) + " ";
  return line;
}

}  // namespace kov
