// Reading a user real-fluid (".MHE") file into the family's record cache: a
// file that cannot be opened or read leaves no record behind, a good one
// leaves exactly one, which later reads of the same fluid take.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "TestTempFolder.h"
#include "core/MessageNumbers.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "properties/MHEquation.h"
#include "properties/MHFluid.h"

using namespace kov;

namespace {

constexpr int32_t UserCode = 139;  // a user fluid's entry, beyond the built-in codes

// A file of the pure-fluid layout: name, molar mass, tag, the 45 fields and
// the two transport blocks of 13 values; ValueLines of the 71 value lines kept
// (all of them: a closing line follows).
std::string UserFile(int ValueLines, const char* BadValue = nullptr) {
  std::ostringstream f;
  f << "// a test fluid\nTestFluid\n58.12\n0\n";
  for (int i = 0; i < 71 && i < ValueLines; ++i) f << (i == 40 && BadValue ? BadValue : "1") << "\n";
  if (ValueLines >= 71) f << "end\n";  // the reader wants a line after the last value
  return f.str();
}

class MHUserFileRead : public ::testing::Test {
 protected:
  void SetUp() override {
    kov::Run.ErrorCode = 0;
    Program.MHFluidCoeffs[UserCode] = nullptr;
  }
  void TearDown() override {
    Program.MHFluidCoeffs[UserCode] = nullptr;
    kov::Run.ErrorCode = 0;
  }
  kovtest::TTempFolder folder{"mh_user_file"};
};

TEST_F(MHUserFileRead, AFileThatFailsLeavesNoRecordAGoodOneLeavesOne) {
  struct TCase {
    const char* Name;
    const char* File;  // nullptr: no such file
    std::string Text;
    int Error;
  };
  const TCase cases[] = {
      {"missing file", nullptr, "", msgFileReadError},
      {"file ends early", "short.MHE", UserFile(60), msgFileLineReadError},
      {"a value is not a number", "bad.MHE", UserFile(71, "4x5"), msgFileLineReadError},
  };
  for (const TCase& c : cases) {
    const std::string path = (folder / (c.File ? c.File : "absent.MHE")).string();
    if (c.File) std::ofstream(path) << c.Text;
    const size_t before = MHRecordCount();
    Extended molarMass = 0;
    uint8_t glide = 0;
    kov::Run.ErrorCode = 0;
    ReadMHFluidFile(path, UserCode, molarMass, glide);
    EXPECT_EQ(kov::Run.ErrorCode, c.Error) << c.Name;
    EXPECT_EQ(Program.MHFluidCoeffs[UserCode], nullptr) << c.Name;
    EXPECT_EQ(MHRecordCount(), before) << c.Name << ": a record was left behind";
  }

  const std::string good = (folder / "good.MHE").string();
  std::ofstream(good) << UserFile(71);
  const size_t before = MHRecordCount();
  Extended molarMass = 0;
  uint8_t glide = 1;
  kov::Run.ErrorCode = 0;
  ReadMHFluidFile(good, UserCode, molarMass, glide);
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(molarMass, static_cast<Extended>(58.12));  // the file's value, read as a double
  EXPECT_EQ(glide, 0);
  ASSERT_NE(Program.MHFluidCoeffs[UserCode], nullptr);
  EXPECT_EQ(MHRecordCount(), before + 1);
  // The next read of the fluid takes the record read before.
  TMHCoefficients* const first = Program.MHFluidCoeffs[UserCode];
  ReadMHFluidFile(good, UserCode, molarMass, glide);
  EXPECT_EQ(Program.MHFluidCoeffs[UserCode], first);
  EXPECT_EQ(MHRecordCount(), before + 1);
}

}  // namespace
