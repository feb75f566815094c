// Whose folder a name is taken from: a name on kovsolve's command line is
// the user's (the folder kovsolve runs in), a document's own relative write
// is the document's (its folder), and a file the document reads from another
// folder moves neither. A report's plot whose picture cannot be written is
// named, not silently left out.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "E2eSupport.h"

namespace {

namespace fs = std::filesystem;
using kovtest::ReadAll;
using kovtest::RunCommand;
using kovtest::TTempFolder;

kovtest::TToolRun RunIn(const fs::path& folder, const std::string& args, const TTempFolder& output) {
  return RunCommand("env -C '" + folder.string() + "' " + KOVSOLVE_PATH + " " + args, output);
}

TEST(DocumentPaths, AFileReadFromAnotherFolderMovesNoLaterName) {
  const char* reads[] = {
      "$INCLUDE ../target/inc.txt\n",
      "$OPENLOOKUP '../target/lk.csv'\n",
      "$INCLUDE ../target/inc.txt\n$OPENLOOKUP '../target/lk.csv'\n",
  };
  for (const char* read : reads) {
    SCOPED_TRACE(read);
    TTempFolder root("document_paths_include");
    fs::create_directory(root / "docs");
    fs::create_directory(root / "target");
    std::ofstream(root / "target" / "inc.txt") << "w = 2\n";
    std::ofstream(root / "target" / "lk.csv") << "1,10\n2,20\n";
    std::ofstream(root / "target" / "report.tex") << "OLD";
    std::ofstream(root / "docs" / "d.txt") << read << "$EXPORT 'out.csv' x\nx = 1\n";
    const kovtest::TToolRun r = RunIn(root / "docs", "--latex d.txt report.tex", root);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The report is where the user named it, from the folder the user is in.
    EXPECT_TRUE(fs::exists(root / "docs" / "report.tex"));
    EXPECT_EQ(ReadAll((root / "target" / "report.tex").string()), "OLD");
    // The document's own write stays in its folder.
    EXPECT_TRUE(fs::exists(root / "docs" / "out.csv"));
    EXPECT_FALSE(fs::exists(root / "target" / "out.csv"));
  }
}

TEST(DocumentPaths, ADocumentsRelativeWritesAreInItsFolderWhereverKovsolveRuns) {
  struct Case {
    std::string lines;
    const char* written;
  } cases[] = {
      {"$EXPORT 'out.csv' x\n", "out.csv"},
      {"$OPENLOOKUP 'data.csv'\n$SAVELOOKUP 'data' 'back.csv'\n", "back.csv"},
      {"$OPENLOOKUP 'data.csv'\n$SAVETABLE 'Lookup' 'sub/table.txt'\n", "sub/table.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    TTempFolder root("document_paths_own");
    fs::create_directories(root / "docs" / "sub");
    std::ofstream(root / "docs" / "data.csv") << "1,10\n2,20\n";
    std::ofstream(root / "docs" / "d.txt") << c.lines << "x = 1\n";
    const kovtest::TToolRun r = RunIn(root.Path(), "docs/d.txt", root);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(fs::exists(root / "docs" / c.written));
    EXPECT_FALSE(fs::exists(root / c.written));
  }
}

// A document's relative names are read from its folder wherever kovsolve
// runs: p/proj/doc/d.txt naming ../data/... reads p/proj/data/..., never a
// file of the same relative name seen from the folder kovsolve was started in.
TEST(DocumentPaths, ADocumentsRelativeReadsAreFromItsFolderWhereverKovsolveRuns) {
  struct Read {
    const char* Name;
    std::string Line;  // reads ../data/<file>
    const char* File;
    std::string Own, Other;  // the file's text beside proj/doc and beside p/
  } reads[] = {
      {"$INCLUDE", "$INCLUDE ../data/inc.txt\n", "inc.txt", "v = 111\n", "v = 999\n"},
      {"$IMPORT", "$IMPORT '../data/in.txt' v\n", "in.txt", "111\n", "999\n"},
      {"$OPENLOOKUP", "$OPENLOOKUP '../data/tab.csv'\nv = LOOKUP('tab', 1, 2)\n", "tab.csv", "1,111\n",
       "1,999\n"},
  };
  for (const Read& read : reads) {
    TTempFolder root("document_paths_reads");
    const fs::path proj = root / "p" / "proj";
    fs::create_directories(proj / "doc");
    fs::create_directories(proj / "data");
    fs::create_directories(root / "p" / "data");
    std::ofstream(proj / "doc" / "d.txt") << read.Line;
    std::ofstream(proj / "data" / read.File) << read.Own;
    std::ofstream(root / "p" / "data" / read.File) << read.Other;
    const struct {
      fs::path Folder;
      std::string Document;
    } runs[] = {{proj / "doc", "d.txt"}, {proj, "doc/d.txt"}, {root / "p", "proj/doc/d.txt"},
                {root.Path(), (proj / "doc" / "d.txt").string()}};
    for (const auto& run : runs) {
      SCOPED_TRACE(std::string(read.Name) + " from " + run.Folder.string());
      const kovtest::TToolRun r = RunIn(run.Folder, "'" + run.Document + "'", root);
      EXPECT_EQ(r.exitCode, 0) << r.err;
      EXPECT_NE(r.out.find("v=111\n"), std::string::npos) << r.out;
    }
  }
}

TEST(DocumentPaths, APlotWhosePictureCannotBeWrittenIsNamed) {
  for (const char* kind : {"pipe", "link"}) {
    SCOPED_TRACE(kind);
    TTempFolder folder("document_paths_picture");
    fs::copy_file(std::string(KOV_EXAMPLES_DIR) + "/plot_tour.KOV", folder / "plot_tour.KOV");
    const fs::path picture = folder / "rep_P1.jpg";
    if (std::string(kind) == "pipe") {
      ASSERT_EQ(::mkfifo(picture.c_str(), 0600), 0);
    } else {
      std::ofstream(folder / "kept.jpg") << "kept";
      fs::create_symlink(folder / "kept.jpg", picture);
    }
    const kovtest::TToolRun r =
        kovtest::RunKovsolve("--latex " + folder.Dir() + "plot_tour.KOV " + folder.Dir() + "rep.tex", folder);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("rep_P1.jpg"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("plot 1"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::exists(folder / "rep.tex")) << "the report stands without the plot";
    EXPECT_NE(fs::symlink_status(picture).type(), fs::file_type::regular);
    if (std::string(kind) == "link") EXPECT_EQ(ReadAll((folder / "kept.jpg").string()), "kept");
  }
}

}  // namespace

TEST(DocumentPaths, KovFileDirIsTheDocumentsFolderWhereverKovsolveRuns) {
  TTempFolder root("document_paths_filedir");
  const fs::path doc = root / "proj" / "doc";
  fs::create_directories(doc);
  std::ofstream(doc / "d.txt") << "F$ = KOVFileDir$\n";
  const std::string want = "F$='" + fs::canonical(doc).string() + "/'";
  for (const auto& [folder, name] : {std::pair{doc, std::string("d.txt")}, std::pair{root.Path(), std::string("proj/doc/d.txt")}}) {
    SCOPED_TRACE(folder.string());
    const kovtest::TToolRun r = RunIn(folder, name, root);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find(want), std::string::npos) << r.out;
  }
}

namespace {

// A Function's PRINT writes where the document's other writes go: a relative
// name in the document's folder; a file elsewhere only when the user agrees,
// so a run without a user refuses it (and an even mode, which empties the
// file, never reaches it); a name that is no text names no file.
TEST(DocumentPaths, AFunctionsPrintWritesOnlyInsideTheDocumentsFolder) {
  TTempFolder root("document_paths_print");
  fs::create_directory(root / "docs");
  fs::create_directory(root / "other");
  std::ofstream(root / "other" / "victim.txt") << "KEEP";
  const auto run = [&](const std::string& print) {
    std::ofstream(root / "docs" / "p.txt") << "FUNCTION f(a)\n  z := PRINT(" << print
                                            << ", a)\n  f := a\nEND\nx = f(2)\n";
    return RunIn(root.Path(), "docs/p.txt", root);
  };
  kovtest::TToolRun r = run("2, 'log.txt'");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(fs::exists(root / "docs" / "log.txt"));
  EXPECT_FALSE(fs::exists(root / "log.txt"));

  r = run("2, '" + (root / "other" / "victim.txt").string() + "'");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("Error 1492"), std::string::npos) << r.err;
  EXPECT_EQ(ReadAll((root / "other" / "victim.txt").string()), "KEEP");

  r = run("2, 0");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_FALSE(fs::exists(root / "docs" / "??"));
  EXPECT_FALSE(fs::exists(root / "??"));
}

// A macro opens a document in d1, then one in d2 (with or without NEW
// between, the same document of d1 solved first or not): what the second
// names ($IMPORT, a lookup file, $INCLUDE) is d2's own file, never the
// file of the same name beside the document opened before.
TEST(DocumentPaths, ADocumentOpenedByAMacroReadsItsOwnFolderNotTheOneOpenedBefore) {
  TTempFolder root("document_paths_macro_open");
  const struct {
    const char* Number;
    const char* Folder;
  } folders[] = {{"5", "d1"}, {"7", "d2"}};
  for (const auto& f : folders) {
    fs::create_directory(root / f.Folder);
    std::ofstream(root / f.Folder / "a.csv") << f.Number << "\n";
    std::ofstream(root / f.Folder / "t.csv") << "111," << f.Number << "\n";
    std::ofstream(root / f.Folder / "inc.txt") << "k = " << f.Number << "\n";
    std::ofstream(root / f.Folder / "plain.txt") << "x = 1\n";
    std::ofstream(root / f.Folder / "imp.txt") << "$IMPORT 'a.csv' u\nv = u\n";
    std::ofstream(root / f.Folder / "lk.txt") << "w = Lookup('t.csv', 1, 2)\n";
    std::ofstream(root / f.Folder / "in.txt") << "$INCLUDE inc.txt\nm = k\n";
  }
  const struct {
    const char* Document;
    const char* Expected;
  } documents[] = {{"imp.txt", "v=7\n"}, {"lk.txt", "w=7\n"}, {"in.txt", "m=7\n"}};
  for (const auto& d : documents) {
    const std::string first[] = {"OPEN 'd1/plain.txt'\n", "OPEN 'd1/plain.txt'\nNEW\n",
                                 std::string("OPEN 'd1/") + d.Document + "'\nSOLVE\n"};
    for (const std::string& before : first) {
      SCOPED_TRACE(before + d.Document);
      std::ofstream(root / "run.emf") << before << "OPEN 'd2/" << d.Document << "'\nSOLVE\n";
      const kovtest::TToolRun r = RunIn(root.Path(), "--macro run.emf", root);
      EXPECT_EQ(r.exitCode, 0) << r.err;
      EXPECT_NE(r.out.find(d.Expected), std::string::npos) << r.out;
    }
  }
}

}  // namespace
