// The link to the outside property library, against a stand-in library built
// by the tests: what crosses the "REFP32" entry and how the answers land.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestTempFolder.h"
#include "core/BinaryIO.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/UserInterface.h"
#include "properties/OutsideLibrary.h"
#include "properties/PropertyState.h"

namespace {

namespace fs = std::filesystem;

void WriteText(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

// A REFPROP folder with the stand-in library, a lower-case "fluids" folder and
// a text mixture file.
class OutsideLibraryTest : public ::testing::Test {
 protected:
  kovtest::TTempFolder folder_{"refprop"};
  void* fake_ = nullptr;
  int (*callCount_)() = nullptr;
  const char* (*lastText_)() = nullptr;
  int (*lastNin_)() = nullptr;
  double (*lastInput_)(int) = nullptr;

  void SetUp() override {
    kov::Settings.Reset();
    kov::Properties.Refprop.Reset();
    fs::copy_file(FAKE_REFP32_PATH, folder_ / "REFP32.DLL");
    fs::create_directory(folder_ / "fluids");
    for (const char* f : {"R32.FLD", "R125.FLD", "R134A.FLD", "PROPANE.FLD", "BUTANE.FLD",
                          "ETHANE.FLD", "FAIL.FLD", "LONGMSG.FLD", "HMX.BNC"})
      WriteText(folder_ / "fluids" / f, "fluid data\n");
    fs::create_directory(folder_ / "MIXTURES");
    WriteText(folder_ / "MIXTURES" / "R410A.MIX",
              "R410A\nmixture of R32 and R125\n2\nR32.FLD\nR125.FLD\n0.697614\n0.302386\n");
    kov::Settings.RefpropFolder = folder_.Dir();
    // Held open by the test: the link's load finds the same loaded copy, and
    // what the stand-in recorded stays readable after the link unloads it.
    fake_ = dlopen((folder_ / "REFP32.DLL").c_str(), RTLD_NOW);
    ASSERT_NE(fake_, nullptr);
    callCount_ = reinterpret_cast<int (*)()>(dlsym(fake_, "FakeCallCount"));
    lastText_ = reinterpret_cast<const char* (*)()>(dlsym(fake_, "FakeLastText"));
    lastNin_ = reinterpret_cast<int (*)()>(dlsym(fake_, "FakeLastNin"));
    lastInput_ = reinterpret_cast<double (*)(int)>(dlsym(fake_, "FakeLastInput"));
    reinterpret_cast<void (*)()>(dlsym(fake_, "FakeReset"))();
  }
  void TearDown() override {
    if (fake_) dlclose(fake_);
    kov::Settings.Reset();
  }

  struct TResult {
    int Mode;
    std::string Text;
    std::vector<double> Y;
  };
  // One call as the evaluator makes it: a 256-byte text buffer, arrays of at
  // least 20 values.
  TResult Call(const std::string& fluid, std::vector<double> inputs, int outputs, int mode = 0) {
    char s[kov::RefpropTextBufferSize] = {};
    std::strncpy(s, fluid.c_str(), sizeof s - 1);
    int32_t n = static_cast<int32_t>(inputs.size()), m = outputs, modeCell = mode;
    inputs.resize(std::max<size_t>(inputs.size(), 20), 0.0);
    std::vector<double> y(std::max(outputs, 20), 12345.0);
    kov::KovRefp6(s, static_cast<int32_t>(fluid.size()), &modeCell, &n, inputs.data(), &m, y.data());
    y.resize(outputs);
    return {modeCell, s, y};
  }
};

TEST_F(OutsideLibraryTest, SyntaxQueryLoadsNothing) {
  kov::Settings.RefpropFolder.clear();
  const TResult r = Call("", {}, 0, -1);
  EXPECT_EQ(r.Mode, -1);
  EXPECT_EQ(r.Text, kov::KovRefp6Syntax);
  EXPECT_EQ(callCount_(), 0);
}

// Without a usable library: Mode 99, a message that says where the folder
// is set, and no call. A text file in place of the library and a library
// without the entry are refused the same way.
TEST_F(OutsideLibraryTest, MissingOrWrongLibraryGivesMessage) {
  struct TCase {
    const char* why;
    std::string folder;
    std::string expectedStart;
  };
  kovtest::TTempFolder empty("refprop_empty"), textFile("refprop_text"), noEntry("refprop_noentry");
  WriteText(textFile / "REFP32.DLL", "this is not a shared library\n");
  fs::copy_file(FAKE_NOENTRY_PATH, noEntry / "REFP32.DLL");
  const std::vector<TCase> cases = {
      {"no library file", empty.Dir(), "Error 0 while reading " + empty.Dir() + "REFP32.DLL."},
      {"not a library", textFile.Dir(), "Error 0 while reading " + textFile.Dir() + "REFP32.DLL."},
      {"no entry", noEntry.Dir(), "GetProcAddress failed while reading " + noEntry.Dir() + "REFP32.DLL."},
  };
  for (const TCase& c : cases) {
    kov::Settings.RefpropFolder = c.folder;
    const TResult r = Call("R32", {0}, 1);
    EXPECT_EQ(r.Mode, 99) << c.why;
    EXPECT_EQ(r.Text.rfind(c.expectedStart, 0), 0u) << c.why << ": " << r.Text;
    EXPECT_NE(r.Text.find("set in the Preferences"), std::string::npos) << c.why;
  }
  EXPECT_EQ(callCount_(), 0);
  EXPECT_TRUE(kov::HeadlessUI().Shown.empty());  // the notice follows a successful load only
}

// While no folder is set, the fixed folders are looked in: the first that
// holds the library becomes the folder, kept in the Preferences' folder
// list; where none holds it and someone can be asked, the user picks one
// in "Select REFPROP directory" (once: a cancel is not asked again); in a
// run where nobody can be asked the message says what is missing and where
// it was looked for.
class AskingUI : public kov::THeadlessInterface {
 public:
  bool CanAskUser() const override { return true; }
  std::string ChooseFolder(const std::string& caption, const std::string&) override {
    Captions.push_back(caption);
    return Answer;
  }
  std::vector<std::string> Captions;
  std::string Answer;
};

TEST_F(OutsideLibraryTest, WithoutAFolderSetTheFixedFoldersThenTheUserAreAsked) {
  std::error_code ec;
  for (const char* f : {"/opt/REFPROP/", "/usr/local/REFPROP/"})
    if (fs::exists(std::string(f) + "REFP32.DLL", ec) || fs::exists(std::string(f) + "REFP32.so", ec))
      GTEST_SKIP() << "the library is installed in " << f;
  kovtest::TTempFolder home("refprop_home");
  const char* oldHome = std::getenv("HOME");
  const std::string keptHome = oldHome ? oldHome : "";
  setenv("HOME", home.Dir().c_str(), 1);
  struct TRestore {
    std::string Home;
    ~TRestore() {
      setenv("HOME", Home.c_str(), 1);
      kov::SetUserInterface(nullptr);
    }
  } restore{keptHome};
  const std::string homeFolder = (home / "REFPROP").string() + "/";

  // Nowhere, and nobody to ask: the message names the library and the folders.
  kov::Settings.RefpropFolder.clear();
  TResult r = Call("R32", {0}, 1);
  EXPECT_EQ(r.Mode, 99);
  EXPECT_NE(r.Text.find("REFP32.DLL or REFP32.so) is not included with this program"), std::string::npos) << r.Text;
  EXPECT_NE(r.Text.find(homeFolder + ", /opt/REFPROP/ or /usr/local/REFPROP/"), std::string::npos) << r.Text;
  EXPECT_NE(r.Text.find("set in the Preferences"), std::string::npos) << r.Text;
  EXPECT_LT(r.Text.size(), static_cast<size_t>(kov::RefpropTextBufferSize));
  EXPECT_TRUE(kov::Settings.RefpropFolder.empty());

  // The user is asked where someone can answer; a cancel is not asked again.
  AskingUI ui;
  kov::SetUserInterface(&ui);
  r = Call("R32", {0}, 1);
  r = Call("R32", {0}, 1);
  EXPECT_EQ(r.Mode, 99);
  EXPECT_EQ(ui.Captions, std::vector<std::string>{"Select REFPROP directory"});
  kov::Properties.Refprop.FolderDeclined = 0;
  ui.Answer = folder_.Dir();
  r = Call("R32", {0}, 1);
  EXPECT_EQ(r.Mode, 0) << r.Text;
  EXPECT_EQ(kov::Settings.RefpropFolder, folder_.Dir());
  ASSERT_GT(kov::Settings.FolderList.size(), kov::RefpropFolderSlot);
  EXPECT_EQ(kov::Settings.FolderList[kov::RefpropFolderSlot], folder_.Dir());

  // A fixed folder that holds the library is taken without a question.
  fs::create_directory(home / "REFPROP");
  fs::copy_file(folder_ / "REFP32.DLL", home / "REFPROP" / "REFP32.DLL");
  kov::Settings.RefpropFolder.clear();
  ui.Captions.clear();
  EXPECT_EQ(kov::FindRefpropFolder(), homeFolder);
  EXPECT_EQ(kov::Settings.RefpropFolder, homeFolder);
  EXPECT_TRUE(ui.Captions.empty());
}

// A fluid argument naming a folder must not choose where native code is
// loaded from: refused, and the folder setting stays.
TEST_F(OutsideLibraryTest, FolderInFluidArgumentIsRefused) {
  for (const char* fluid : {"/tmp/evil/R32", "C:\\REFPROP\\R32", "../R32"}) {
    const TResult r = Call(fluid, {0}, 1);
    EXPECT_EQ(r.Mode, 99) << fluid;
    EXPECT_NE(r.Text.find("cannot name a folder"), std::string::npos) << fluid;
  }
  EXPECT_EQ(kov::Settings.RefpropFolder, folder_.Dir());
  EXPECT_EQ(callCount_(), 0);
}

// R32+R125, code 12 with T, P and one mole fraction: set-up with (2, 3, 1),
// then NIN 5 with the last fraction 1 - 0.7; the flash outputs from their
// positions (k = n + 15 = 17), 15 outputs allowed (2n + 11).
TEST_F(OutsideLibraryTest, MixtureFlashMapsInputsAndOutputs) {
  const TResult r = Call("R32+R125", {12, 300, 1000, 0.7}, 15);
  ASSERT_EQ(r.Mode, 0) << r.Text;
  EXPECT_EQ(callCount_(), 2);
  EXPECT_EQ(lastNin_(), 5);
  const double expectedIn[] = {1.01, 300, 1000, 0.7, 1 - 0.7};
  for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(lastInput_(i), expectedIn[i]) << i;
  EXPECT_EQ(std::string(lastText_()), folder_.Dir() + "fluids/|HMX.BNC|R32.FLD|R125.FLD|");
  // T P rho v h s Q Cv Cp w, quality 1010 (not within 0..1: as it is),
  // first list B[32], B[33], second list B[49], B[50].
  const std::vector<double> expectedOut = {1000, 1001, 1002, 1003, 1005, 1006, 1010, 1007,
                                           1008, 1009, 1010, 1032, 1033, 1049, 1050};
  EXPECT_EQ(r.Y, expectedOut);
  // One output too many: message 4, outputs not copied stay -999.
  const TResult tooMany = Call("R32+R125", {12, 300, 1000, 0.7}, 16);
  EXPECT_EQ(tooMany.Mode, 4);
  EXPECT_EQ(tooMany.Text, "KOVREFP6 expects to return15 (or fewer) outputs.");
  EXPECT_EQ(tooMany.Y[0], -999);
}

// The codes: digits in either order, 1/v passed as density, and the quality
// on a mass basis: x = 0.25, molar masses 20 (first list) and 40 (second):
// 0.25*40 / (0.25*40 + 0.75*20) = 10/25 = 0.4.
TEST_F(OutsideLibraryTest, CodesSwapDigitsConvertVolumeAndMassQuality) {
  TResult r = Call("R134A", {21, 101.3, 350}, 2);  // P, T given: as code 12 with T, P
  ASSERT_EQ(r.Mode, 0) << r.Text;
  EXPECT_DOUBLE_EQ(lastInput_(0), 1.01);
  EXPECT_DOUBLE_EQ(lastInput_(1), 350);
  EXPECT_DOUBLE_EQ(lastInput_(2), 101.3);
  EXPECT_EQ(lastNin_(), 4);
  EXPECT_DOUBLE_EQ(lastInput_(3), 1.0);  // one component: its fraction is 1

  r = Call("R134A", {41, 0.5, 300}, 1);  // v, T given: code 14, density 1/0.5
  ASSERT_EQ(r.Mode, 0) << r.Text;
  EXPECT_DOUBLE_EQ(lastInput_(0), 2.01);
  EXPECT_DOUBLE_EQ(lastInput_(1), 300);
  EXPECT_DOUBLE_EQ(lastInput_(2), 2.0);

  r = Call("R32+R125", {17, 300, 50, 0.5}, 11);
  ASSERT_EQ(r.Mode, 0) << r.Text;
  EXPECT_DOUBLE_EQ(r.Y[6], 0.25);
  EXPECT_DOUBLE_EQ(r.Y[10], 0.4);

  r = Call("R134A", {100, 0}, 3);  // code 100 takes n inputs: with one fluid, the code alone
  EXPECT_EQ(r.Mode, 1);
  EXPECT_EQ(r.Text, "KOVREFP6 expects 1 inputs.");
  r = Call("R134A", {100}, 3);
  ASSERT_EQ(r.Mode, 0) << r.Text;
  EXPECT_EQ(r.Y, (std::vector<double>{1000, 1001, 1002}));
}

// The failures that end a call before or between library calls.
TEST_F(OutsideLibraryTest, FailuresGiveModeAndMessage) {
  struct TCase {
    const char* why;
    std::string fluid;
    std::vector<double> inputs;
    int mode;
    std::string text;
    int libraryCalls;
  };
  const std::vector<TCase> cases = {
      {"unknown fluid", "R32+XYZ", {12, 300, 100, 0.5}, 5, "XYZ is not a recognized fluid name.", 0},
      {"six components", "R32+R125+R134A+PROPANE+BUTANE+ETHANE", {0, .1, .1, .1, .1, .1}, 3,
       "KOVREFP6 expects 1 to 5 components to be specified in the first calling parameter.", 0},
      {"fractions sum 1.2", "R32+R125+R134A", {12, 300, 100, 0.6, 0.6}, 2,
       "Mole fractions must be greater than 0 and sum to unity.", 1},
      {"negative fraction", "R32+R125+R134A", {12, 300, 100, -0.2, 0.6}, 2,
       "Mole fractions must be greater than 0 and sum to unity.", 1},
      {"input count", "R32+R125", {12, 300, 100}, 1, "KOVREFP6 expects 4 inputs.", 1},
      {"unknown code", "R32", {55, 300, 100}, 99, "KOVREFP6 does not recognize a calculation code of 55.", 1},
      {"library error at set-up", "R32+FAIL", {0, 0.5}, 7, "fake failure while reading FAIL.FLD", 1},
      {"a '|' cannot enter the library's list", "R32|R125", {0}, 5, "R32|R125 is not a recognized fluid name.", 0},
  };
  for (const TCase& c : cases) {
    reinterpret_cast<void (*)()>(dlsym(fake_, "FakeReset"))();
    const TResult r = Call(c.fluid, c.inputs, 2);
    EXPECT_EQ(r.Mode, c.mode) << c.why;
    EXPECT_EQ(r.Text, c.text) << c.why;
    EXPECT_EQ(callCount_(), c.libraryCalls) << c.why;
  }
}

// A mixture file supplies the components and their fractions: code 12 needs
// only T and P, and NIN = N + n = 5.
TEST_F(OutsideLibraryTest, MixtureFileSuppliesFractions) {
  const TResult r = Call("r410a", {12, 300, 1000}, 2);
  ASSERT_EQ(r.Mode, 0) << r.Text;
  EXPECT_EQ(lastNin_(), 5);
  EXPECT_DOUBLE_EQ(lastInput_(3), 0.697614);
  EXPECT_DOUBLE_EQ(lastInput_(4), 1 - 0.697614);
  EXPECT_NE(std::string(lastText_()).find("|R32.FLD|R125.FLD|"), std::string::npos);
  const TResult wrong = Call("R410A", {12, 300, 1000, 0.5}, 2);
  EXPECT_EQ(wrong.Mode, 1);
  EXPECT_EQ(wrong.Text, "KOVREFP6 expects 3 inputs.");
}

// A library message longer than the caller's text buffer is cut to fit it.
TEST_F(OutsideLibraryTest, LongLibraryMessageFitsTheTextBuffer) {
  const TResult r = Call("LONGMSG", {0}, 1);
  EXPECT_EQ(r.Mode, 8);
  EXPECT_EQ(r.Text, std::string(kov::RefpropTextBufferSize - 1, 'L'));
}

TEST_F(OutsideLibraryTest, NoticeShownOnceAfterFirstLoad) {
  Call("R32", {0}, 1);
  Call("R32", {0}, 1);
  ASSERT_EQ(kov::HeadlessUI().Shown.size(), 1u);
  EXPECT_EQ(kov::HeadlessUI().Shown[0].rfind("KOVREFP6 has been revised.", 0), 0u);
}

// The binary mixture record: name at 0, count at 257, fractions as 10-byte
// reals from 309, then 32-byte component names.
TEST_F(OutsideLibraryTest, BinaryMixtureFile) {
  std::vector<uint8_t> bytes(581 + 64, 0);
  const std::string name = "MYMIX";
  bytes[0] = static_cast<uint8_t>(name.size());
  std::memcpy(&bytes[1], name.data(), name.size());
  bytes[257] = 2;
  kov::WriteExtended(&bytes[309], 0.25L);
  kov::WriteExtended(&bytes[319], 0.75L);
  for (int i = 0; i < 2; ++i) {
    const std::string c = i == 0 ? "PROPANE" : "BUTANE";
    bytes[581 + 32 * i] = static_cast<uint8_t>(c.size());
    std::memcpy(&bytes[582 + 32 * i], c.data(), c.size());
  }
  const fs::path file = folder_ / "MIXTURES" / "MYMIX.MIX";
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  EXPECT_FALSE(kov::ReadMixtureFile(file.string(), "OTHER"));
  ASSERT_TRUE(kov::ReadMixtureFile(file.string(), "mymix"));
  EXPECT_EQ(kov::Properties.Refprop.MixtureRecord.Components, (std::vector<std::string>{"PROPANE", "BUTANE"}));
  const TResult r = Call("MyMix", {0}, 1);
  ASSERT_EQ(r.Mode, 0) << r.Text;
  EXPECT_DOUBLE_EQ(lastInput_(1), 0.25);
  EXPECT_DOUBLE_EQ(lastInput_(2), 0.75);
  // A truncated file is not a match and does not crash.
  bytes.resize(600);
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  EXPECT_FALSE(kov::ReadMixtureFile(file.string(), "MYMIX"));
}

}  // namespace
