/*
 * Reading takes the section as one block of text, cuts it into lines, registers them as string
 * constants and then rewrites table cells in place, from line numbers to constant indexes. The
 * main problem and both tables must therefore be loaded first, and a second pass over the same
 * cells would map indexes as if they were line numbers.
 */
#include "app/DocumentStrings.h"

#include <cmath>

#include "core/Messages.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "core/Rounding.h"

namespace kov {

namespace {

// Largest list of strings believed.
constexpr int32_t MaxStringSectionBytes = 1 << 26;

// Empty lines are kept, since cells refer to lines by position: "a\r\n\r\nb" gives "a", "", "b". A
// break at the very end adds no further line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t p = 0;
  while (p < text.size()) {
    size_t e = text.find_first_of("\r\n", p);
    if (e == std::string::npos) e = text.size();
    std::string line = text.substr(p, e - p);
    if (line.size() > 255) line.resize(255);
    lines.push_back(line);
    if (e < text.size() && text[e] == '\r' && e + 1 < text.size() && text[e + 1] == '\n') ++e;
    p = e + 1;
  }
  return lines;
}

// The string cells of a chain of columns; Column 0's string test by Test.
template <class IsStringColumn>
void RemapColumns(TTableColumn* c, int32_t rows, const std::vector<std::string>& lines,
                  IsStringColumn isString) {
  for (; c; c = c->Next.get()) {
    if (!isString(*c)) continue;
    // Row 0 is skipped, and a column shorter than the table's row count ends the loop early.
    for (int32_t r = 1; r <= rows && r < static_cast<int32_t>(c->Values.size()); ++r)
      c->Values[static_cast<size_t>(r)] = RemapStringCell(c->Values[static_cast<size_t>(r)], lines);
  }
}

}  // namespace

void WriteStringConstantsSection(TByteWriter& W) {
  W.I32(1);
  W.U8(0);
}

Extended RemapStringCell(Extended V, const std::vector<std::string>& Lines) {
  // Written as !(V > 0) so that NaN is returned unchanged too.
  if (!(V > 0) || V > static_cast<Extended>(Lines.size())) return V;
  const size_t line = static_cast<size_t>(RoundHalfAwayToLong(static_cast<double>(V)));
  // A small fraction passes the first test but rounds to 0: 0.3 stays 0.3, while 2.4 takes
  // Lines[1].
  if (line < 1 || line > Lines.size()) return V;
  return static_cast<Extended>(AddStringConstant(Lines[line - 1]));
}

bool ReadStringConstantsSection(TByteReader& R, Extended Version, std::vector<std::string>* Stored) {
  (void)Version;
  if (Stored) Stored->clear();
  const int32_t n = R.I32();
  if (R.Failed()) return false;
  if (n <= 0) return true;
  if (n > MaxStringSectionBytes || !R.Has(static_cast<size_t>(n))) {
    R.Skip(R.Remaining() + 1);
    return false;
  }
  std::string text(static_cast<size_t>(n), '\0');
  R.Bytes(reinterpret_cast<uint8_t*>(text.data()), text.size());
  // The text ends at its first zero byte, so the single zero the writer stores yields no lines and
  // the tables stay untouched.
  if (size_t z = text.find('\0'); z != std::string::npos) text.resize(z);
  const std::vector<std::string> lines = SplitLines(text);
  if (Stored) *Stored = lines;
  for (const std::string& line : lines)
    if (Workspace.StringConstants.IndexOf(line) == 0) AddStringConstant(line);
  if (lines.empty()) return true;
  // Parametric table: string cells of columns whose variable is a string variable.
  if (TTableForm* f = Tables.TableForms[1].get()) {
    const TProblemRec* main = Workspace.MainProblem;
    const int32_t count = main ? main->Model.VariableCount : 0;
    bool inRange = true;
    for (TTableColumn* c = f->Columns.get(); c; c = c->Next.get())
      if (c->VarIndex < 1 || c->VarIndex > count) inRange = false;
    // One column out of range leaves the whole table unmapped, yet the read still succeeds.
    // Without a main problem the count is 0, so no column reaches main->Var.
    if (inRange) {
      RemapColumns(f->Columns.get(), Tables.TableRows[1], lines, [&](const TTableColumn& c) {
        const TVariableRec* v = main->Var(c.VarIndex);
        return v && v->IsString;
      });
    } else {
      ThrottledBeep();
    }
  }
  if (TTableForm* f = Tables.TableForms[2].get()) {
    RemapColumns(f->Columns.get(), Tables.TableRows[2], lines, [](TTableColumn& c) {
      // Format kind 4 marks the column as a string column before the test, and the mark stays.
      if (c.Format.Kind == 4) c.IsString = 1;
      return c.IsString != 0;
    });
  }
  return true;
}

}  // namespace kov
