#include "core/FunctionTable.h"

#include <array>
#include <memory>

#include "core/BuiltinFunctions.h"
#include "core/ProgramState.h"

namespace kov {

static_assert(BuiltinFunctionCount == FunctionCount);

namespace {

// First table entry of each letter group, 'A'..'Z', then the end mark 0.
// Letters without functions point at the next letter's first entry. The two
// folder names (entries 44 and 45) sit inside the E group, so the index is
// kept as data rather than derived from the names.
constexpr uint8_t LetterGroupStart[27] = {
    1,   15,  27,  37,  44,  50,  52,  53,  53,  64,  64,  64,  77,  // A..M
    85,  90,  90,  96,  96,  100, 115, 123, 127, 127, 128, 128, 128,  // N..Z
    0};

constexpr const char* UnitSystemKeywordList[UnitSystemKeywordCount] = {
    "SI", "EN", "MA", "MO", "DE", "RA", "KP", "BA", "PS",
    "AT", "C",  "K",  "F",  "R",  "PA", "MP", "KJ", "J"};

}  // namespace

std::string FunctionUpperCase(std::string_view name) {
  std::string up(name);
  for (char& c : up)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return up;
}

void BuildFunctionTable() {
  if (Program.FunctionTableReady) return;
  for (int n = 1; n <= FunctionCount; ++n) {
    const TBuiltinFunction& row = BuiltinFunctions[n - 1];
    auto rec = std::make_unique<TFunctionRec>();
    rec->Name = std::string(row.Name).substr(0, FunctionNameLength);
    rec->UpperName = FunctionUpperCase(rec->Name);
    rec->ArgCount = row.ArgCount;
    rec->HelpContext = row.HelpContext;
    rec->Code = row.Code;
    rec->SubCode = row.SubCode;
    rec->Template = std::string(row.Template).substr(0, FunctionTemplateLength);
    rec->Value = row.Value;
    rec->ListClass = row.ListClass;
    rec->Builtin = &row;
    Program.FunctionTable[n] = rec.get();
    Program.FunctionRecords[n] = std::move(rec);
  }
  Program.FunctionTable[0] = nullptr;
  for (int k = 0; k < 27; ++k) Program.FunctionLetterIndex[k] = LetterGroupStart[k];
  for (int k = 0; k < UnitSystemKeywordCount; ++k)
    Program.UnitSystemKeywords[k + 1] = UnitSystemKeywordList[k];
  Program.FunctionTableReady = true;
}

bool FunctionTableBuilt() { return Program.FunctionTableReady; }

int FindFunctionIndex(std::string_view name) {
  if (name.empty() || name.size() > static_cast<size_t>(MaxNameLength)) return 0;
  const std::string key = FunctionUpperCase(name);
  const char first = key[0];
  if (first < 'A' || first > 'Z') return 0;
  BuildFunctionTable();
  const int letter = first - 'A';
  const int from = Program.FunctionLetterIndex[letter];
  const int to = letter < 25 ? Program.FunctionLetterIndex[letter + 1] : FunctionCount + 1;
  for (int n = from; n < to && n <= FunctionCount; ++n)
    if (Program.FunctionTable[n]->UpperName == key) return n;
  // A few names are filed outside their own letter's group (the folder names
  // sit in the E group); they must still be found, so look at the rest.
  for (int n = 1; n <= FunctionCount; ++n) {
    if (n >= from && n < to) continue;
    if (Program.FunctionTable[n]->UpperName == key) return n;
  }
  return 0;
}

const TFunctionRec* LookupFunction(std::string_view name) {
  const int n = FindFunctionIndex(name);
  return n > 0 ? Program.FunctionTable[n] : nullptr;
}

}  // namespace kov
