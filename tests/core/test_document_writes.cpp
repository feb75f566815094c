// Which files a document (or a macro) may write without asking: the guard
// follows every symbolic link to where it leads, a link whose target is
// missing too, so that nothing written through a name inside the folder
// lands outside it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestTempFolder.h"
#include "core/DocumentWrites.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"

namespace {

namespace fs = std::filesystem;
using kovtest::TTempFolder;

// The person at the window: one answer to every question, each one kept.
class TAnsweringUI : public kov::THeadlessInterface {
 public:
  explicit TAnsweringUI(int answer) : answer_(answer) {}
  bool CanAskUser() const override { return true; }
  int ShowMessageBox(const std::string& text, int, int, bool) override {
    Asked.push_back(text);
    return answer_;
  }
  std::vector<std::string> Asked;

 private:
  int answer_;
};

// doc/ holds the document; other/ lies beside it.
class DocumentWritesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(doc);
    fs::create_directory(other);
    fs::create_directory(doc / "sub");
    std::ofstream(doc / "doc.txt") << "x = 1\n";
    std::ofstream(other / "victim.txt") << "the user's own file\n";
    kov::Workspace.Document.FileName = (doc / "doc.txt").string();
    kov::Run.BatchMode = false;
  }
  void TearDown() override {
    kov::SetUserInterface(nullptr);
    kov::Workspace.Document.FileName.clear();
    kov::Run.MacroFolder.clear();
  }
  void Link(const std::string& name, const std::string& target) {
    ASSERT_EQ(::symlink(target.c_str(), (doc / name).c_str()), 0) << name;
  }
  TTempFolder top{"document_writes"};
  fs::path doc = top / "doc";
  fs::path other = top / "other";
};

}  // namespace

// Where a name leads, read as the kernel would write through it.
TEST_F(DocumentWritesTest, ResolvedPathFollowsEveryLinkEvenOneToAMissingFile) {
  Link("dang.txt", "../other/created.txt");          // target missing
  Link("out.txt", "../other/victim.txt");            // target present
  Link("outdir", "../other");                        // a folder elsewhere
  Link("inner.txt", "sub/real.txt");                 // stays inside
  Link("chain.txt", "dang.txt");                     // a link to a link
  Link("loop1", "loop2");
  Link("loop2", "loop1");
  const fs::path realOther = fs::canonical(other), realDoc = fs::canonical(doc);
  struct Case {
    const char* name;
    fs::path expected;  // empty: cannot be told
  };
  const Case cases[] = {
      {"dang.txt", realOther / "created.txt"},
      {"out.txt", realOther / "victim.txt"},
      {"outdir/new.txt", realOther / "new.txt"},
      // ".." after a link climbs from where the link leads, not from the text.
      {"outdir/../doc/x.txt", realDoc / "x.txt"},
      {"outdir/../other/x.txt", realOther / "x.txt"},
      {"inner.txt", realDoc / "sub" / "real.txt"},
      {"chain.txt", realOther / "created.txt"},
      {"missing/../y.txt", realDoc / "y.txt"},
      {"plain.txt", realDoc / "plain.txt"},
      {"loop1", fs::path()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fs::path(kov::ResolvedPath((doc / c.name).string())), c.expected) << c.name;
    const bool inside = !c.expected.empty() && c.expected.string().rfind(realDoc.string() + "/", 0) == 0;
    EXPECT_EQ(kov::PathLiesInFolder((doc / c.name).string(), doc.string()), inside) << c.name;
  }
}

// Every name that leads out of the folder is asked for before anything is
// written, naming where it leads; nobody to answer (batch) refuses.
TEST_F(DocumentWritesTest, ANameThatLeadsOutOfTheFolderIsAskedForFirst) {
  Link("dang.txt", "../other/created.txt");
  Link("outdir", "../other");
  const char* leading[] = {"dang.txt", "outdir/created.txt"};
  for (const char* name : leading) {
    for (const int answer : {static_cast<int>(kov::mrNo), static_cast<int>(kov::mrYes)}) {
      TAnsweringUI ui(answer);
      kov::SetUserInterface(&ui);
      kov::Run.ErrorCode = 0;
      std::string path = name;
      EXPECT_EQ(kov::DocumentMayWriteFile(path), answer == kov::mrYes) << name;
      ASSERT_EQ(ui.Asked.size(), 1u) << name;
      EXPECT_NE(ui.Asked[0].find((fs::canonical(other) / "created.txt").string()), std::string::npos)
          << ui.Asked[0];
      if (answer == kov::mrNo) EXPECT_EQ(kov::Run.ErrorCode, kov::msgDocumentWriteRefused) << name;
      kov::SetUserInterface(nullptr);
    }
    kov::Run.BatchMode = true;
    kov::Run.ErrorCode = 0;
    std::string path = name;
    EXPECT_FALSE(kov::DocumentMayWriteFile(path)) << name;
    EXPECT_EQ(kov::Run.ErrorCode, kov::msgDocumentWriteRefused) << name;
    kov::Run.BatchMode = false;
  }
  // The document's own files are written without a question.
  TAnsweringUI ui(kov::mrNo);
  kov::SetUserInterface(&ui);
  std::string own = "sub/result.txt";
  EXPECT_TRUE(kov::DocumentMayWriteFile(own));
  EXPECT_EQ(own, (doc / "sub" / "result.txt").string());
  EXPECT_TRUE(ui.Asked.empty());
}

// While a macro runs, its folder bounds what the document writes freely too:
// a document it opened from elsewhere writes even into its own folder only
// on the user's Yes (asked as the macro's write), and nothing is written
// without a question where nobody can answer.
TEST_F(DocumentWritesTest, WhileAMacroRunsItsFolderBoundsTheDocumentsWrites) {
  const fs::path macro = top / "macro";
  fs::create_directory(macro);
  struct Case {
    fs::path macroFolder;
    std::string name;
    int refusal;  // 0: written freely
  };
  const Case cases[] = {
      // The document lies outside the macro's folder.
      {macro, "victim.txt", kov::msgMacroActionRefused},
      {macro, (other / "victim.txt").string(), kov::msgMacroActionRefused},
      {macro, (macro / "result.txt").string(), kov::msgDocumentWriteRefused},
      // The document lies inside it.
      {top.Path(), "sub/result.txt", 0},
      {top.Path(), (other / "victim.txt").string(), kov::msgDocumentWriteRefused},
  };
  for (const Case& c : cases) {
    kov::Run.MacroFolder = c.macroFolder.string();
    for (const bool batch : {true, false}) {
      TAnsweringUI ui(kov::mrNo);
      kov::SetUserInterface(&ui);
      kov::Run.BatchMode = batch;
      kov::Run.ErrorCode = 0;
      std::string path = c.name;
      EXPECT_EQ(kov::DocumentMayWriteFile(path), c.refusal == 0) << c.name;
      // A person at the window is asked whatever mode runs the macro.
      EXPECT_EQ(ui.Asked.size(), c.refusal != 0 ? 1u : 0u) << c.name;
      EXPECT_EQ(kov::Run.ErrorCode, c.refusal) << c.name;
      if (c.refusal != 0) EXPECT_TRUE(kov::IsDocumentWriteRefusal(kov::Run.ErrorCode));
      kov::SetUserInterface(nullptr);
    }
  }
  kov::Run.BatchMode = false;
}
