// The question before a Save writes over a file of another name than the
// one typed (an extension added): it finds the file whichever form the two
// names come in, the file system's UTF-8 or the program's Windows-1252 text.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "TestTempFolder.h"
#include "core/SaveNames.h"
#include "core/UserInterface.h"

using namespace kov;

TEST(SaveNamesTest, AnExistingFileIsFoundInEitherFormOfItsName) {
  kovtest::TTempFolder tmp("savenames");
  // "café.DVI" on disk, named in UTF-8.
  std::ofstream(tmp.Dir() + "caf\xc3\xa9.DVI") << "mine\n";
  struct TCase {
    std::string typed, toWrite;
    bool asked;
    const char* why;
  } cases[] = {
      {tmp.Dir() + "caf\xc3\xa9", tmp.Dir() + "caf\xc3\xa9.DVI", true, "UTF-8 names"},
      {tmp.Dir() + "caf\xe9", tmp.Dir() + "caf\xe9.DVI", true, "Windows-1252 names of the same file"},
      {tmp.Dir() + "caf\xc3\xa9.DVI", tmp.Dir() + "caf\xc3\xa9.DVI", false, "the name the box asked about"},
      {tmp.Dir() + "other", tmp.Dir() + "other.DVI", false, "no such file"},
  };
  for (const TCase& c : cases) {
    HeadlessUI().Shown.clear();
    EXPECT_TRUE(MayWriteSaveName(c.typed, c.toWrite)) << c.why;  // the headless answer is Yes
    EXPECT_EQ(HeadlessUI().Shown.size(), c.asked ? 1u : 0u) << c.why;
  }
}
