// Choosing the columns of parametric tables: the variables offered for a new
// table or for Insert/Delete Variables, the moves between the two lists, the
// rebuilding of a table's columns in a new order (values follow their
// variable), and the copies of every table that let Cancel undo it all.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kov {

class TTableForm;
struct TTableColumn;

// One entry of the variable or column list: the name shown and the
// main-program variable.
struct TVarEntry {
  std::string Name;
  int32_t Var = 0;
  bool Selected = false;
};

// The main program's variables in display order that may become columns:
// not array elements unless ShowArrays, not internal ("@" names or the
// internal status), not the imaginary half of a complex variable (the real
// half is shown by its stem), and not already named in InTable.
std::vector<TVarEntry> OfferedVariables(bool showArrays, const std::vector<TVarEntry>& inTable);

// The entries of the current parametric table's columns, in column order.
std::vector<TVarEntry> TableColumnEntries();

// Moves the selected entries of From to To, in list order: at InsertPosition
// onwards when it is 0 or more, else at the end. Moved entries stay selected.
void MoveSelected(std::vector<TVarEntry>& from, std::vector<TVarEntry>& to,
                  int32_t insertPosition);
// Moves entry From of List to position To (a drag inside the list).
void MoveEntry(std::vector<TVarEntry>& list, int32_t from, int32_t to);
// A click with Shift in the variable list also selects the items between
// Item and the nearest selected item above it, or else below it.
void ShiftSelect(std::vector<TVarEntry>& list, int32_t item);

// Gives the current parametric table the columns Vars in that order: a
// column whose variable stays keeps everything it holds, a new variable gets
// an empty column, a variable left out loses its column. False (the table
// unchanged) when memory runs out.
bool ApplyTableColumns(TTableForm& form, const std::vector<int32_t>& vars);

// Copies of the parametric tables (at most 100) taken when Insert/Delete
// Variables opens; Restore puts every table back as it was.
class TTableColumnsBackup {
 public:
  TTableColumnsBackup();
  ~TTableColumnsBackup();
  void Take(TTableForm& form);
  void Restore(TTableForm& form);
  bool Empty() const { return tables_.empty(); }

 private:
  struct TTableCopy;
  std::vector<std::unique_ptr<TTableCopy>> tables_;
};

// The name proposed for a new table: "Table " and the next tab number.
std::string ProposedTableName();
// "NewTable 'T1'  Runs=10 X Y ".
std::string NewTableMacroLine(const std::string& name, int32_t runs,
                              const std::vector<std::string>& columns);

}  // namespace kov
