// Lookup files of one very wide line: the Lookup window's reader and writer
// on N columns, most of them empty, and the lookup functions' reader of
// numbers on N columns. The time per file should grow in proportion to N
// (the reported complexity is O(N)); a reader or writer that walks the
// columns again for every column shows as O(N^2).
//   build/bin/kov_bench --benchmark_filter=WideLookup
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "app/CommandState.h"
#include "tables/LookupFiles.h"
#include "tables/TableState.h"

namespace {

namespace fs = std::filesystem;

// A folder of its own for the files of one benchmark, removed afterwards.
struct TBenchFolder {
  fs::path Path = fs::temp_directory_path() / ("kov_bench_wide_" + std::to_string(::getpid()));
  TBenchFolder() { fs::create_directories(Path); }
  ~TBenchFolder() {
    std::error_code ignored;
    fs::remove_all(Path, ignored);
  }
  std::string Write(const std::string& name, const std::string& text) const {
    const std::string file = (Path / name).string();
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }
};

// One line of Columns fields, a number in every thousandth, empty between.
std::string SparseLine(int columns) {
  std::string line = "1";
  for (int k = 1; k < columns - 1; ++k) line += k % 1000 == 0 ? ",7" : ",";
  return line + ",9\n";
}

void WideLookupWindowReadAndWrite(benchmark::State& state) {
  const int columns = static_cast<int>(state.range(0));
  const TBenchFolder folder;
  const std::string wide = folder.Write("wide.csv", SparseLine(columns));
  const std::string copy = (folder.Path / "copy.csv").string();
  for (auto _ : state) {
    kov::ResetEngineState();
    if (kov::ReadLookupFile(wide, "", true) != 0 || kov::Tables.TableCols[kov::tkLookup] != columns) {
      state.SkipWithError("the wide file was not read");
      break;
    }
    if (!kov::WriteLookupFile(copy, kov::tkLookup, false, false, false, false, false, false)) {
      state.SkipWithError("the wide table was not written");
      break;
    }
  }
  kov::ResetEngineState();
  state.SetComplexityN(columns);
}
BENCHMARK(WideLookupWindowReadAndWrite)
    ->Arg(25000)->Arg(50000)->Arg(100000)->Arg(150000)
    ->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

void WideLookupFunctionsRead(benchmark::State& state) {
  const int columns = static_cast<int>(state.range(0));
  const TBenchFolder folder;
  std::string numbers = "1";
  for (int k = 1; k < columns; ++k) numbers += ",2";
  const std::string file = folder.Write("numbers.csv", numbers + "\n");
  for (auto _ : state) {
    kov::TLookupFileRec* rec = nullptr;
    if (kov::FindLookupTable(file, rec) <= 0 || rec->Cols != columns) {
      state.SkipWithError("the numbers were not read");
      break;
    }
    kov::LookupFiles.Reset();
  }
  state.SetComplexityN(columns);
}
BENCHMARK(WideLookupFunctionsRead)
    ->Arg(125000)->Arg(250000)->Arg(500000)->Arg(1000000)
    ->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

}  // namespace
