// Writes the lookup tables shipped in the user library (data/USERLIB) from
// their sources in tools/userlib-tables: one ".csv" per table whose first
// line ("# Source: ...") names the handbook the values are taken from. The
// source line becomes the table's description inside the ".LKT" file.
//   make-userlib-tables SOURCE_FOLDER OUTPUT_FOLDER NAME...
// A column headed "Material" holds texts; every other column numbers, with
// its units in square brackets after the name.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/BatchSolve.h"
#include "core/BinaryIO.h"
#include "core/FileReplace.h"
#include "core/Numbers.h"
#include "core/ProgramState.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "tables/LookupFileIO.h"
#include "ToolUsage.h"

namespace {

std::vector<std::string> SplitCommas(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream s(line);
  std::string field;
  while (std::getline(s, field, ',')) out.push_back(kov::TrimText(field));
  return out;
}

bool WriteTable(const std::string& source, const std::string& target) {
  std::ifstream in(source);
  std::string line, description;
  std::vector<std::vector<std::string>> rows;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("# ", 0) == 0) description = line.substr(2);
    else if (!kov::TrimText(line).empty()) rows.push_back(SplitCommas(line));
  }
  if (rows.size() < 2 || description.empty()) return false;
  kov::TParsedTable t;
  t.Rows = static_cast<int32_t>(rows.size() - 1);
  for (size_t c = 0; c < rows[0].size(); ++c) {
    kov::TParsedColumn col;
    const std::string& head = rows[0][c];
    const size_t open = head.find('[');
    col.Name = kov::TrimText(head.substr(0, open));
    col.Units = open == std::string::npos ? "" : head.substr(open + 1, head.find(']') - open - 1);
    col.Header = col.Units.empty() ? col.Name : col.Name + "\r" + col.Units;
    const bool text = col.Name == "Material";
    col.Format = kov::MakeFormat(text ? kov::fkString : kov::fkAutomatic, 4);
    for (size_t r = 1; r < rows.size(); ++r) {
      const std::string cell = c < rows[r].size() ? rows[r][c] : "";
      kov::Extended v = kov::BlankValue;
      if (text) v = kov::AddStringConstant(cell);
      else if (kov::ReadRuntimeNumber(cell, v) != 0) return false;
      col.Values.push_back(v);
      col.Flags.push_back(0);
    }
    t.Columns.push_back(std::move(col));
  }
  kov::TByteWriter w;
  w.ShortStr("W" + kov::Program.ProgramVersion.substr(0, 14), 15);
  kov::WriteLookupTableBlock(w, t);
  w.I16(0);
  w.I16(0);
  w.I16(400);
  w.I16(300);
  w.I32(static_cast<int32_t>(description.substr(0, 255).size()));
  w.U8(1);
  w.U8(0);
  w.ShortStr(description, 255);
  int io = 0;
  return kov::WriteFileReplacing(target, w.Data, io);
}

}  // namespace

int main(int argc, char** argv) {
  if (kovtools::UsageAsked(argc, argv, "usage: make-userlib-tables SOURCE_FOLDER OUTPUT_FOLDER NAME...")) return 0;
  if (argc < 4) {
    std::fprintf(stderr, "usage: make-userlib-tables SOURCE_FOLDER OUTPUT_FOLDER NAME...\n");
    return 2;
  }
  kov::StartBatchEngine(kov::FindDataFolder(argv[0]));
  const std::string from = std::string(argv[1]) + "/", to = std::string(argv[2]) + "/";
  int failed = 0;
  for (int i = 3; i < argc; ++i) {
    if (!WriteTable(from + argv[i] + ".csv", to + argv[i] + ".lkt")) {
      std::fprintf(stderr, "make-userlib-tables: %s was not written\n", argv[i]);
      ++failed;
    }
  }
  return failed ? 1 : 0;
}
