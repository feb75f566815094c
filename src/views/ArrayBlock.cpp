/*
 * Turns a grid of cell texts into a marked block of equations and reads an array's values back
 * into such a grid. ArrayBlockLines normalises each cell through ArrayCellText and builds the
 * block, which PlaceArrayBlock then puts into the equations' lines; ReadArrayCells goes the other
 * way, from variable elements to cells. The other functions handle pasted and copied text, counts,
 * dialog sizes and headings. Grids are indexed from 0, while the subscripts in statements and
 * element names count from 1. Shared state is touched in two places: the name check borrows Run's
 * error fields, and cell texts follow the decimal separator in Settings.
 */
#include "views/ArrayBlock.h"

#include <algorithm>
#include <cctype>

#include "compiler/VarTable.h"
#include "core/Numbers.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextUtil.h"

namespace kov {

namespace {

// CR is stripped at the end only, so a line cut at LF out of CR LF text still matches a block
// marker.
std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
  return s.substr(a, b - a);
}

}  // namespace

int ArrayNameMessage(const std::string& name) {
  // A leading "-" marks the name box's entry for a new name, so it counts as no name given.
  if (name.empty() || name[0] == '-') return 422;
  // The check's error and help topic are its own: the dialog shows its own
  // message, as plain information.
  const int saved = Run.ErrorCode, savedHelp = Run.PendingHelpContext;
  const std::string savedText = Run.ErrorText;
  // CheckVariableName is judged by the error code it leaves, so an older error must be cleared
  // first or a good name would be refused.
  Run.ErrorCode = 0;
  CheckVariableName(name);
  // Brackets are refused here as well, because the block adds its own subscript after the name.
  const bool bad = Run.ErrorCode != 0 || name.find('[') != std::string::npos ||
                   name.find(']') != std::string::npos;
  Run.ErrorCode = saved;
  Run.PendingHelpContext = savedHelp;
  Run.ErrorText = savedText;
  return bad ? 423 : 0;
}

std::string ArrayCellText(const std::string& cell) {
  const std::string text = Trim(cell);
  // A number is written as the compiler reads numbers in the equations: the
  // cell may hold one typed with a decimal point under a decimal comma (as
  // the dialog's own reading and a paste from elsewhere take it), or with
  // grouping characters, which in the equations would separate arguments.
  // Anything else (an expression, a name, a string, h:m:s) stays as typed.
  Extended x = 0;
  if (text.find(':') != std::string::npos || !TryParseNumber(text, x)) return text;
  std::string number = NumberTextForReading(text);
  // A point still in the number becomes the user's separator, so 2.5 is written as 2,5 under a
  // decimal comma.
  if (Settings.DecimalSeparator != '.') std::replace(number.begin(), number.end(), '.', Settings.DecimalSeparator);
  return number;
}

std::vector<std::string> ArrayBlockLines(const std::string& name, const TCellGrid& cells,
                                         char statementSeparator, int maxLineChars,
                                         const std::vector<std::string>& extra, char subscriptSeparator) {
  std::vector<std::string> out;
  size_t columns = 0;
  for (const auto& row : cells) columns = std::max(columns, row.size());
  std::string line;
  // Adds one statement to the pending line. The opening comment is written by the first call, so
  // an empty result after all calls means there was nothing to write.
  auto add = [&](const std::string& statement) {
    if (out.empty()) out.push_back("{Array " + name + "}");
    // The length is tested before joining, so a line may run over the limit but a statement is not
    // split. With a limit of 10, "A[1]=5" (6 characters) still takes a second statement and grows
    // to 15; the third then starts a new line.
    if (!line.empty() && static_cast<int>(line.size()) > maxLineChars) {
      out.push_back(line);
      line.clear();
    }
    if (!line.empty()) line += std::string(1, statementSeparator) + "  ";
    line += statement;
  };
  for (size_t r = 0; r < cells.size(); ++r) {
    for (size_t c = 0; c < cells[r].size(); ++c) {
      const std::string value = ArrayCellText(cells[r][c]);
      // An empty cell gives no statement, but the cells after it keep their own subscripts.
      if (value.empty()) continue;
      std::string statement = name + "[" + std::to_string(r + 1);
      // The widest row decides the form for the whole grid: row 3 of a one-column grid is A[3],
      // while with more columns its first cell is A[3,1].
      if (columns > 1) statement += std::string(1, subscriptSeparator) + std::to_string(c + 1);
      add(statement + "]=" + value);
    }
  }
  for (const std::string& statement : extra) add(statement);
  if (out.empty()) return out;
  if (!line.empty()) out.push_back(line);
  out.push_back("{Array " + name + " end}");
  return out;
}

std::vector<std::string> PlaceArrayBlock(const std::vector<std::string>& lines,
                                         const std::string& name,
                                         const std::vector<std::string>& block) {
  const std::string first = UpperAscii("{Array " + name + "}");
  const std::string last = UpperAscii("{Array " + name + " end}");
  std::vector<std::string> out = lines;
  auto open = std::find_if(out.begin(), out.end(),
                           [&](const std::string& l) { return UpperAscii(Trim(l)) == first; });
  if (open == out.end()) {
    out.insert(out.end(), block.begin(), block.end());
    return out;
  }
  auto close = std::find_if(open, out.end(),
                            [&](const std::string& l) { return UpperAscii(Trim(l)) == last; });
  // erase returns the position just after the removed lines, which is where the new block belongs;
  // the old iterators are invalid from here on.
  if (close != out.end()) open = out.erase(open, close + 1);
  out.insert(open, block.begin(), block.end());
  return out;
}

bool PasteArrayCells(TCellGrid& cells, int row, int col, const std::string& text) {
  // Blanks and control characters (line ends, TABs) at either end go.
  size_t from = 0, to = text.size();
  while (from < to && static_cast<unsigned char>(text[from]) <= ' ') ++from;
  while (to > from && static_cast<unsigned char>(text[to - 1]) <= ' ') --to;
  std::string t = text.substr(from, to - from);
  if (!t.empty() && t.back() == ';') t.pop_back();
  row = std::max(row, 0);
  col = std::max(col, 0);
  int r = row, c = col;
  size_t i = 0;
  // The index may equal the text's length, so an empty text is still tested as one cell when the
  // start lies inside the grid.
  while (i <= t.size() && r < static_cast<int>(cells.size())) {
    size_t end = t.find_first_of("\t\n", i);
    if (end == std::string::npos) end = t.size();
    if (c >= static_cast<int>(cells[r].size())) {
      // A row wider than the grid: the rest of it is skipped unread.
      end = t.find('\n', i);
      if (end == std::string::npos) break;
      ++r;
      c = col;
      i = end + 1;
      continue;
    }
    std::string cell = t.substr(i, end - i);
    if (const size_t cr = cell.find('\r'); cr != std::string::npos) cell.erase(cr);
    Extended x = 0;
    // Cells stored before a failing one stay changed: "1", "2" and "x" pasted across three columns
    // leave 1 and 2 in the grid and return false. The test uses the trimmed text but the cell
    // keeps its blanks, which ArrayCellText removes later.
    if (!TryParseNumber(Trim(cell), x)) return false;
    cells[r][c] = cell;
    if (end >= t.size()) break;
    if (t[end] == '\t') {
      ++c;
    } else {
      ++r;
      c = col;
    }
    i = end + 1;
  }
  return true;
}

std::string CopyArrayCells(const TCellGrid& cells, int top, int left, int bottom, int right) {
  std::string out;
  for (int r = top; r <= bottom && r < static_cast<int>(cells.size()); ++r) {
    if (r > top) out += "\r\n";
    for (int c = left; c <= right; ++c) {
      if (c > left) out += '\t';
      // A row shorter than the rectangle still gets its TABs, which keeps the columns aligned.
      if (c < static_cast<int>(cells[r].size())) out += cells[r][c];
    }
  }
  return out;
}

int TypedArrayCount(int typed) { return std::clamp(typed, 1, MaxTypedArrayCount); }

// A count already at or above the limit is left alone by the up arrow, not pulled down to it.
int SpunArrayCount(int count, bool up, int limit) {
  if (up) return count < limit ? count + 1 : count;
  return count > 1 ? count - 1 : count;
}

// There is one grid line more than there are columns or rows. With the default look, 2 rows by 3
// columns need 96 + 3*96 + 4 + 2 = 390 pixels across and 20 + 2*20 + 3 + 2 = 65 down.
TArrayDialogSize ArrayGridWholeSize(int rows, int columns, const TArrayGridLook& look) {
  return {look.HeadingWidth + columns * look.ColumnWidth + (columns + 1) * look.Line + look.Frame +
              look.Margins,
          look.HeadingHeight + rows * look.RowHeight + (rows + 1) * look.Line + look.Frame +
              look.Panels};
}

TArrayDialogSize ArrayDialogClientSize(TArrayDialogSize wanted, int rows, int columns,
                                       const TArrayGridLook& look) {
  const TArrayDialogSize whole = ArrayGridWholeSize(rows, columns, look);
  const TArrayDialogSize least = {
      std::max(ArrayGridWholeSize(1, 1, look).Width, look.PanelsWidth),
      ArrayGridWholeSize(1, 1, look).Height};
  int w = std::max(wanted.Width, least.Width);
  int h = std::max(wanted.Height, least.Height);
  // A cut in one direction brings a scroll bar that takes room in the other;
  // the second round settles the case where each bar causes the other.
  bool across = false, down = false;
  // For that 390 by 65 grid and a wanted size of 300 by 200, the width is cut, so a horizontal bar
  // is needed and the height limit becomes 65 + 16 = 81; the result is 300 by 81.
  for (int round = 0; round < 2; ++round) {
    across = w < whole.Width + (down ? look.ScrollBar : 0);
    down = h < whole.Height + (across ? look.ScrollBar : 0);
  }
  // The upper limit is itself kept at or above the least size, so a small grid cannot shrink the
  // dialog below its controls.
  w = std::min(w, std::max(whole.Width + (down ? look.ScrollBar : 0), least.Width));
  h = std::min(h, std::max(whole.Height + (across ? look.ScrollBar : 0), least.Height));
  return {w, h};
}

std::string ArrayRowHeading(int row) { return "  Row " + std::to_string(row); }

std::string ArrayColumnHeading(const std::string& entry, int column, int columns,
                               char listSeparator) {
  if (!entry.empty() && entry[0] == '-') return "Column " + std::to_string(column);
  if (columns == 1) return entry + "[i]";
  return entry + "[i" + std::string(1, listSeparator) + std::to_string(column) + "]";
}

int ArrayHeadingBlanks(int columnWidth, int textWidth, int blankWidth) {
  // A column of 96 with a text of 40 and blanks of 4 pixels leaves 28 on each side, and 28 / 6
  // gives 4 blanks. A text wider than the column gets none.
  const int spare = (columnWidth - textWidth) / 2;
  return spare > 0 ? spare / (std::max(blankWidth, 0) + 2) : 0;
}

int ArrayLineChars(int clientWidth, int charWidth) {
  // A client width of 600 and characters of 8 pixels give 600 / 10 = 60 characters. The divisor is
  // kept at 1 or more, so a division by zero cannot happen.
  return std::max(clientWidth, 0) / std::max(charWidth + 2, 1);
}

std::vector<std::string> ArrayNamesOf(const std::vector<std::string>& names) {
  std::vector<std::string> out;
  for (const std::string& n : names) {
    if (n.empty() || n[0] == '@') continue;
    const size_t bracket = n.find('[');
    if (bracket == std::string::npos || bracket == 0) continue;
    const std::string array = n.substr(0, bracket);
    // A linear search keeps the order of first appearance: A[1], B[1,1], A[2] give A, B.
    if (std::find(out.begin(), out.end(), array) == out.end()) out.push_back(array);
  }
  return out;
}

TArrayCells ReadArrayCells(const std::string& name, const std::vector<TArrayElementInfo>& elements,
                           int rows, int columns) {
  TArrayCells out;
  const std::string wanted = NameKey(name.substr(0, 30));
  rows = std::max(rows, 1);
  columns = std::max(columns, 1);
  out.Cells.assign(rows, std::vector<std::string>(columns));
  int maxRow = 0, maxCol = 0;
  for (const TArrayElementInfo& e : elements) {
    if (e.Name.empty() || e.Name[0] == '@') continue;
    const std::string upper = NameKey(e.Name);
    const size_t bracket = upper.find('[');
    if (bracket == std::string::npos || upper.substr(0, bracket) != wanted) continue;
    // The indices between "[" and the final character, up to the first part
    // that is not a whole number.
    const std::string inside = upper.substr(bracket + 1, upper.size() - bracket - 2);
    std::vector<int> index;
    size_t from = 0;
    while (from <= inside.size() && index.size() < 2) {
      // The subscripts are separated by the list separator the text was
      // written with: "," or, under a decimal comma, ";".
      const size_t comma = inside.find_first_of(",;", from);
      const std::string part = Trim(inside.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
      // At most six digits are accepted, which keeps stoi within the range of int.
      if (part.empty() || part.size() > 6 ||
          !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }))
        break;
      index.push_back(std::stoi(part));
      if (comma == std::string::npos) break;
      from = comma + 1;
    }
    if (index.empty()) continue;
    const int row = index[0];
    const int col = index.size() > 1 ? index[1] : 1;
    if (row < 1 || col < 1) continue;
    if (row > MaxArrayRows || col > MaxArrayColumns) {
      // Out of the grid's reach: kept as it stands.
      if (e.SetToConstant && !e.ValueText.empty()) out.Beyond.push_back(e.Name + "=" + e.ValueText);
      // Such an element does not set Found or widen the grid, so a huge subscript cannot make the
      // grid huge.
      continue;
    }
    if (row > static_cast<int>(out.Cells.size())) out.Cells.resize(row, std::vector<std::string>(columns));
    // Every row is widened together, since the grid must stay rectangular for the size taken from
    // its first row below.
    if (col > columns) {
      columns = col;
      for (auto& r : out.Cells) r.resize(columns);
    }
    maxRow = std::max(maxRow, row);
    maxCol = std::max(maxCol, col);
    out.Found = true;
    // An element that is not set to a constant still counts towards the size, but its cell stays
    // empty.
    if (e.SetToConstant) out.Cells[row - 1][col - 1] = e.ValueText;
  }
  // The grid began at the size asked for and is now cut to the largest subscripts found: asked for
  // 10 by 3, with B[2,1] and B[4,2] present, it comes back as 4 by 2. If nothing was found, the
  // size asked for stays.
  if (out.Found) {
    out.Cells.resize(maxRow);
    for (auto& r : out.Cells) r.resize(maxCol);
  }
  out.Rows = static_cast<int>(out.Cells.size());
  out.Columns = out.Cells.empty() ? 0 : static_cast<int>(out.Cells[0].size());
  return out;
}

}  // namespace kov
