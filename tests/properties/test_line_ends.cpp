// The ends of each equation's own saturation line near Tc are stored with the
// data (fluids/line-ends.txt), so that a first property call does not search
// them, and so that every machine answers from the same ends. The ends sit
// where the equation's two phases merge, and a search there amplifies the
// last bits of the maths library (the x87 logarithm and exponential differ
// between processor makers) by many orders of magnitude: a search on another
// machine lands a few parts in 1E8 away. So every stored end must be the one
// the searches give for the data file as it stands to a part in a million
// (after a change to the searches or to a data file, `kovsweep --line-ends`
// prints the file again), two distinct phases must settle just below each
// stored end, and a line that does not belong to a file's content, or does
// not read as numbers, is not used.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "FluidCalls.h"
#include "TestTempFolder.h"
#include "core/FluidTable.h"
#include "core/ProgramState.h"
#include "properties/HelmholtzFluid.h"

namespace kov {
namespace {

class LineEndsTest : public FluidCallTest {};

TEST_F(LineEndsTest, EveryStoredEndIsWhatTheSearchesGive) {
  const std::string path = Program.ProgramDir + "fluids/line-ends.txt";
  std::map<std::string, bool> seen;
  for (int32_t i = 1; i <= BuiltinFluidCount; ++i) {
    if (!FluidEntry(i)) continue;
    auto f = CreateFluidObject(i);
    auto* hf = dynamic_cast<THelmholtzFluid*>(f.get());
    if (!hf || !hf->DataOK) continue;
    const int own = hf->OwnTerms ? 1 : 0;
    const std::string key = hf->Data->FileName + " " + std::to_string(own);
    if (seen[key]) continue;
    seen[key] = true;
    Extended stored[3] = {-2, -2, -2};
    const bool has = StoredLineEnds(path, *hf->Data, own, stored);
    EXPECT_TRUE(has) << key << " has no stored line ends; the line: " << LineEndsLine(*hf->Data, own);
    if (!has) continue;
    // With the stored ends in force, as a property call meets them: two
    // distinct phases a millionth of Tc below the end of distinct phases.
    if (stored[1] > 0) {
      Extended P = 0, rl = 0, rv = 0;
      const Extended T = stored[1] - 1E-6L * hf->Tc;
      EXPECT_TRUE(hf->PhaseEquilibrium(T, P, rl, rv) && rl > rv * (1 + 1E-6L))
          << key << ": no two phases at " << static_cast<double>(T) << " K, below the stored end "
          << static_cast<double>(stored[1]) << " K";
    }
    hf->SearchLineEnds();
    const Extended found[3] = {hf->Data->EquilibriumTop[own], hf->Data->DistinctPhasesTop[own],
                               hf->Data->LineTopPressure[own]};
    for (int k = 0; k < 3; ++k) {
      // -1 (not searched) on one side only is a real difference.
      const bool same = (stored[k] < 0 || found[k] < 0)
                            ? stored[k] == found[k]
                            : std::fabs(static_cast<double>(stored[k] / found[k] - 1)) <= 1E-6;
      EXPECT_TRUE(same) << key << " end " << k << ": stored " << static_cast<double>(stored[k]) << ", searched "
                        << static_cast<double>(found[k]) << "; the line: " << LineEndsLine(*hf->Data, own);
    }
  }
  EXPECT_GE(seen.size(), 40u);
}

TEST_F(LineEndsTest, OnlyALineOfTheFilesOwnContentThatReadsWholeIsUsed) {
  auto f = Make("Krypton");
  auto* hf = dynamic_cast<THelmholtzFluid*>(f.get());
  ASSERT_TRUE(hf && hf->DataOK);
  const THelmholtzData& d = *hf->Data;
  char hash[17], other[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(d.TextHash));
  std::snprintf(other, sizeof other, "%016llx", static_cast<unsigned long long>(d.TextHash ^ 1));
  const kovtest::TTempFolder folder("line_ends_read");
  const std::string file = folder.Dir() + "line-ends-test.txt";
  struct TCase {
    std::string Line;
    bool Used;
    Extended Top;
  } cases[] = {
      {"Krypton.txt 1 " + std::string(hash) + " 0xd.1p+4 0xd.1p+4 0xa.c3p+9", true, 0xd.1p+4L},
      {"Krypton.txt 1 " + std::string(hash) + " 209.25 -1 -1", true, 209.25L},
      // The file edited since (another hash), another evaluation, another file.
      {"Krypton.txt 1 " + std::string(other) + " 0xd.1p+4 0xd.1p+4 0xa.c3p+9", false, 0},
      {"Krypton.txt 0 " + std::string(hash) + " 0xd.1p+4 0xd.1p+4 0xa.c3p+9", false, 0},
      {"Xenon.txt 1 " + std::string(hash) + " 0xd.1p+4 0xd.1p+4 0xa.c3p+9", false, 0},
      // Numbers that do not read whole, a line cut short, a comment.
      {"Krypton.txt 1 " + std::string(hash) + " 0xd.1p+4x 0xd.1p+4 0xa.c3p+9", false, 0},
      {"Krypton.txt 1 " + std::string(hash) + " nan 0xd.1p+4 0xa.c3p+9", false, 0},
      {"Krypton.txt 1 " + std::string(hash) + " 0xd.1p+4 0xd.1p+4", false, 0},
      {"# Krypton.txt 1 " + std::string(hash) + " 0xd.1p+4 0xd.1p+4 0xa.c3p+9", false, 0},
  };
  for (const TCase& c : cases) {
    {
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out << c.Line << "\n";
    }
    Extended e[3] = {0, 0, 0};
    EXPECT_EQ(StoredLineEnds(file, d, 1, e), c.Used) << c.Line;
    if (c.Used) EXPECT_TRUE(e[0] == c.Top) << c.Line;
  }
  Extended e[3];
  EXPECT_FALSE(StoredLineEnds(file + ".none", d, 1, e));
}

// Loading a data file takes its stored ends when the file is the one they
// were found for, and leaves them to the searches when its bytes differ (a
// line added to the file, here).
TEST_F(LineEndsTest, LoadedDataTakeTheEndsOfTheirOwnContentOnly) {
  const std::string shipped = Program.ProgramDir;
  const kovtest::TTempFolder folder("line_ends_data");
  std::filesystem::create_directories(folder / "fluids");
  std::string text;
  {
    std::ifstream in(shipped + "fluids/Krypton.txt", std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
  }
  {
    std::ifstream in(shipped + "fluids/line-ends.txt", std::ios::binary);
    std::ofstream(folder / "fluids" / "line-ends.txt", std::ios::binary) << in.rdbuf();
  }
  std::string error;
  Extended stored[3];
  {
    std::ofstream(folder / "fluids" / "Krypton.txt", std::ios::binary) << text;
    Program.ProgramDir = folder.Dir();
    auto d = LoadHelmholtzData("Krypton.txt", error);
    ASSERT_TRUE(d) << error;
    ASSERT_TRUE(StoredLineEnds(folder.Dir() + "fluids/line-ends.txt", *d, 1, stored));
    EXPECT_TRUE(d->EquilibriumTop[1] == stored[0] && stored[0] > 0);
    EXPECT_TRUE(d->DistinctPhasesTop[1] == stored[1] && stored[1] > 0);
    EXPECT_TRUE(d->LineTopPressure[1] == stored[2] && stored[2] > 0);
  }
  {
    std::ofstream(folder / "fluids" / "Krypton.txt", std::ios::binary) << text << "# edited\n";
    Program.ProgramDir = folder.Dir() + "./";  // another folder name: read again
    auto d = LoadHelmholtzData("Krypton.txt", error);
    ASSERT_TRUE(d) << error;
    EXPECT_TRUE(d->EquilibriumTop[1] < 0 && d->DistinctPhasesTop[1] < 0 && d->LineTopPressure[1] < 0);
  }
  Program.ProgramDir = shipped;
}

}  // namespace
}  // namespace kov
