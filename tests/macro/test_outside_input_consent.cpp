// What a document or a macro that came from someone else may do to the
// user's files and programs without asking: a macro played in the macro
// window asks before it starts a program or deletes or writes a file outside
// its folder (a macro run as a script refuses those files); a document without a file
// name asks before every file it writes; a preferences file or units list a
// document includes is read, and stays that document's file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "MacroTestSupport.h"
#include "app/DocumentFile.h"
#include "app/StartUp.h"
#include "compiler/Compile.h"
#include "core/MessageNumbers.h"
#include "core/MessageNumbers.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "units/PreferencesFile.h"

namespace {

namespace fs = std::filesystem;
using kovtest::TTempFolder;

std::string FileText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A program that marks its run by writing the file Ran.
void WriteMarkingProgram(const fs::path& prog, const fs::path& ran) {
  std::ofstream(prog) << "#!/bin/sh\necho ran > '" << ran.string() << "'\n";
  ::chmod(prog.c_str(), 0755);
}

// The person at the window, who gives one answer to every question.
class TAnsweringUI : public kov::THeadlessInterface {
 public:
  explicit TAnsweringUI(int answer) : answer_(answer) {}
  bool CanAskUser() const override { return true; }
  int ShowMessageBox(const std::string& text, int, int, bool) override {
    Shown.push_back(text);
    return answer_;
  }
  std::vector<std::string> Shown;

 private:
  int answer_;
};

// The lines played in the macro window (not in batch), Ui answering.
kovtest::TMacroOutcome PlayAtWindow(const std::vector<std::string>& lines, const TTempFolder& folder,
                                    kov::TUserInterface& ui) {
  kov::StartBatchEngine(kov::FindDataFolder(""));
  kov::LoadEquationsText(std::string());
  kov::Run.BatchMode = false;
  kov::Run.MacroPlaying = true;
  kov::SetUserInterface(&ui);
  std::error_code ec;
  const fs::path start = fs::current_path(ec);
  kov::RunMacroLines(lines, "test.emf", folder.Dir());
  fs::current_path(start, ec);
  kov::SetUserInterface(nullptr);
  kov::Run.MacroPlaying = false;
  kov::Run.BatchMode = true;
  kovtest::TMacroOutcome r;
  r.Error = kov::Macro.ErrorNumber;
  r.ErrorText = kov::Macro.ErrorText;
  return r;
}

struct TMacroActionCase {
  const char* why;
  std::string statement;
  fs::path target;  // the file the statement deletes, writes or (RUN) makes
  bool deletes;     // else it writes or makes Target
  bool asks;        // asked at the window
};

}  // namespace

// A macro in the macro window may have been received (or brought in by a
// document's $INCLUDE): RUN, and a DELETE or a write outside its own folder,
// wait for the user's Yes, naming the program or file; No stops the macro
// and leaves the file. The same macro run as a script starts the program but
// touches no file outside its folder.
TEST(MacroConsent, AMacroAtTheWindowAsksBeforeItStartsAProgramOrTouchesAFileOutsideItsFolder) {
  TTempFolder macroFolder("macro_consent");
  TTempFolder otherFolder("macro_consent_other");
  const fs::path mine = macroFolder.Path();
  const fs::path other = otherFolder.Path();
  const std::string up = "../" + other.filename().string() + "/";
  const fs::path ran = other / "ran.txt";
  const fs::path prog = other / "prog";
  WriteMarkingProgram(prog, ran);
  std::ofstream(mine / "doc.txt") << "x = 1\n";
  const TMacroActionCase cases[] = {
      {"DELETE of an absolute name", "DELETE '" + (other / "victim.txt").string() + "'", other / "victim.txt", true, true},
      {"DELETE of a name above the folder", "DELETE '" + up + "victim.txt'", other / "victim.txt", true, true},
      {"DELETE beside the macro", "DELETE 'own.txt'", mine / "own.txt", true, false},
      {"SAVE to an absolute name", "SAVE '" + (other / "saved.txt").string() + "'", other / "saved.txt", false, true},
      {"EXPORT above the folder", "EXPORT '" + up + "out.csv' x", other / "out.csv", false, true},
      {"EXPORT beside the macro", "EXPORT 'out.csv' x", mine / "out.csv", false, false},
      {"RUN of a program", "RUN " + prog.string(), ran, false, true},
  };
  const std::string old = "the user's own file\n";
  const auto fresh = [&](const TMacroActionCase& c) {
    std::error_code ec;
    fs::remove(ran, ec);
    if (c.deletes) std::ofstream(c.target) << old;
    else fs::remove(c.target, ec);
  };
  const auto done = [&](const TMacroActionCase& c) {
    return c.deletes ? !fs::exists(c.target) : fs::exists(c.target);
  };
  for (const TMacroActionCase& c : cases) {
    const std::vector<std::string> lines = {"OPEN doc.txt", "SOLVE", c.statement, "y = 7"};
    // As a script (kovsolve --macro) nobody can agree: a file outside the
    // macro's folder is left as it is and the macro stops there; the
    // program it names is started (the user started the script).
    fresh(c);
    kovtest::TMacroOutcome r = kovtest::RunMacroText(lines, macroFolder);
    const bool scriptMay = !c.asks || c.statement.rfind("RUN", 0) == 0;
    EXPECT_EQ(r.Error, scriptMay ? 0 : kov::msgMacroActionRefused) << c.why << ": " << r.ErrorText;
    EXPECT_EQ(done(c), scriptMay) << c.why << " as a script";
    if (c.deletes && !scriptMay) {
      EXPECT_EQ(FileText(c.target), old) << c.why;
    }
    for (const int answer : {static_cast<int>(kov::mrNo), static_cast<int>(kov::mrYes)}) {
      fresh(c);
      TAnsweringUI ui(answer);
      r = PlayAtWindow(lines, macroFolder, ui);
      const bool agreed = !c.asks || answer == kov::mrYes;
      EXPECT_EQ(done(c), agreed) << c.why << " answered " << answer;
      if (c.deletes && !agreed) {
        EXPECT_EQ(FileText(c.target), old) << c.why;
      }
      if (!c.asks) {
        EXPECT_TRUE(ui.Shown.empty()) << c.why << ": " << ::testing::PrintToString(ui.Shown);
        continue;
      }
      ASSERT_EQ(ui.Shown.size(), 1u) << c.why << ": " << ::testing::PrintToString(ui.Shown);
      const std::string named = c.statement.rfind("RUN", 0) == 0 ? prog.string() : c.target.string();
      EXPECT_NE(ui.Shown[0].find(named), std::string::npos) << c.why << ": " << ui.Shown[0];
      EXPECT_EQ(r.Error, agreed ? 0 : kov::msgMacroActionRefused) << c.why << ": " << r.ErrorText;
      // No stops the macro there: the line after it is not played.
      EXPECT_EQ(std::isnan(static_cast<double>(kovtest::MainValue("y"))), !agreed) << c.why;
    }
  }
}

// The question before a RUN names the program as the macro's line writes it,
// also when the line's letters (Windows-1252 "Maß²") happen to be bytes of
// another UTF-8 character; Yes starts that program and no other.
TEST(MacroConsent, TheQuestionBeforeARunNamesTheProgramAsTheLineWritesIt) {
  TTempFolder macroFolder("macro_consent_name");
  TTempFolder otherFolder("macro_consent_name_other");
  const fs::path other = otherFolder.Path();
  const fs::path ran = other / "ran.txt";
  const fs::path prog = other / "Ma\xC3\x9F\xC2\xB2";  // Maß² as the file system names it
  WriteMarkingProgram(prog, ran);
  TAnsweringUI ui(kov::mrYes);
  const kovtest::TMacroOutcome r = PlayAtWindow({"RUN '" + other.string() + "/Ma\xDF\xB2'"}, macroFolder, ui);
  EXPECT_EQ(r.Error, 0) << r.ErrorText;
  EXPECT_TRUE(fs::exists(ran)) << "the program the line names";
  ASSERT_EQ(ui.Shown.size(), 1u) << ::testing::PrintToString(ui.Shown);
  EXPECT_NE(ui.Shown[0].find("/Ma\xDF\xB2"), std::string::npos) << ui.Shown[0];
}

// A RUN of a relative name starts the program beside the macro, as every
// file a macro names is the macro's folder's, also after an OPEN elsewhere
// made that document's folder the current one; the question names it whole.
TEST(MacroConsent, ARunOfARelativeNameStartsTheProgramBesideTheMacro) {
  TTempFolder macroFolder("macro_consent_rel");
  TTempFolder otherFolder("macro_consent_rel_other");
  const fs::path mine = macroFolder.Path();
  const fs::path ran = mine / "ran.txt";
  const fs::path prog = mine / "Ma\xC3\x9F\xC2\xB2";  // Maß² as the file system names it
  WriteMarkingProgram(prog, ran);
  std::ofstream(otherFolder.Path() / "doc.txt") << "x = 1\n";
  const std::vector<std::string> lines = {"OPEN '" + (otherFolder.Path() / "doc.txt").string() + "'",
                                          "RUN 'Ma\xDF\xB2'"};
  TAnsweringUI ui(kov::mrYes);
  kovtest::TMacroOutcome r = PlayAtWindow(lines, macroFolder, ui);
  EXPECT_EQ(r.Error, 0) << r.ErrorText;
  EXPECT_TRUE(fs::exists(ran)) << "the program beside the macro";
  ASSERT_EQ(ui.Shown.size(), 1u) << ::testing::PrintToString(ui.Shown);
  EXPECT_NE(ui.Shown[0].find(kov::FileNameText(prog.string())), std::string::npos) << ui.Shown[0];
  // Run as a script, the same.
  fs::remove(ran);
  r = kovtest::RunMacroText(lines, macroFolder);
  EXPECT_EQ(r.Error, 0) << r.ErrorText;
  EXPECT_TRUE(fs::exists(ran)) << "the program beside the macro, as a script";
}

// A document without a file name (new, then a received text merged or
// pasted into it) has no folder of its own: each file it writes is asked
// for at the window and refused where nobody can answer.
TEST(MacroConsent, ADocumentWithoutAFileNameAsksBeforeEveryFileItWrites) {
  TTempFolder top("untitled_writes");
  const fs::path canary = top / "canary.csv";
  const fs::path arr = top / "arr.csv";
  std::ofstream(top / "data.csv") << "1,10\n2,20\n";
  std::ofstream(top / "received.txt") << "$OPENLOOKUP '" << (top / "data.csv").string() << "' t$\n"
                                      << "$SAVELOOKUP t$ '" << arr.string() << "'\n"
                                      << "c = 5\n$EXPORT '" << canary.string() << "' c\n";
  const std::string old = "the user's own file\n";
  const std::vector<std::string> lines = {"NEW", "MERGE received.txt", "SOLVE"};
  for (const int answer : {static_cast<int>(kov::mrNo), static_cast<int>(kov::mrYes)}) {
    std::ofstream(canary) << old;
    std::ofstream(arr) << old;
    TAnsweringUI ui(answer);
    const kovtest::TMacroOutcome r = PlayAtWindow(lines, top, ui);
    EXPECT_TRUE(kov::Workspace.Document.FileName.empty());
    // The saved table is asked for first; No to it ends the calculation's
    // writes there, as any refusal does.
    std::vector<std::string> questions;
    for (const std::string& shown : ui.Shown)
      if (shown.find("Write it?") != std::string::npos) questions.push_back(shown);
    ASSERT_EQ(questions.size(), answer == kov::mrYes ? 2u : 1u) << answer << ": " << ::testing::PrintToString(ui.Shown);
    EXPECT_NE(questions[0].find(arr.string()), std::string::npos) << questions[0];
    if (answer == kov::mrYes) {
      EXPECT_NE(questions[1].find(canary.string()), std::string::npos) << questions[1];
    }
    EXPECT_EQ(FileText(canary) != old, answer == kov::mrYes);
    EXPECT_EQ(FileText(arr) != old, answer == kov::mrYes);
    if (answer == kov::mrNo) {
      EXPECT_EQ(r.Error, kov::msgUntitledWriteRefused) << r.ErrorText;
    }
  }
  // The batch solve of the same text, which has no file name either.
  std::ofstream(canary) << old;
  std::ofstream(arr) << old;
  const kov::TBatchResult b = kov::SolveEquationsText(FileText(top / "received.txt"), false);
  EXPECT_EQ(b.ExitCode, 1) << b.ErrorOutput;
  EXPECT_EQ(b.ErrorOutput.rfind("Error 1446: The file " + arr.string(), 0), 0u) << b.ErrorOutput;
  EXPECT_EQ(FileText(canary), old);
  EXPECT_EQ(FileText(arr), old);
}

// A preferences file a document includes is in force for the run, but the
// file written at the end is the user's own, with the user's folders and
// recent documents; a units list included from outside the document's
// folder is written back only when the user agrees.
TEST(MacroConsent, AnIncludedPreferencesFileOrUnitsListStaysTheDocumentsFile) {
  TTempFolder top("included_settings");
  const fs::path doc = top / "doc";
  const fs::path other = top / "other";
  const fs::path user = top / "user";
  for (const fs::path& p : {doc, other, user}) fs::create_directories(p);
  kov::StartBatchEngine(kov::FindDataFolder(""));
  const std::string savedName = kov::Settings.PreferencesFileName;
  const std::vector<std::string> savedRecent = kov::Settings.RecentFileList;
  const std::vector<std::string> savedFolders = kov::Settings.FolderList;

  // Someone else's preferences, with their recent documents.
  kov::Settings.RecentFileList = {"/their/project.kov"};
  kov::Settings.SavedPreferences.DisplayWarningsPref = 0;
  ASSERT_TRUE(kov::WritePreferencesFile((other / "team.PRF").string()));
  const std::string team = FileText(other / "team.PRF");
  // The user's own.
  kov::Settings.RecentFileList = {"/mine/work.kov"};
  kov::Settings.PreferencesFileName = (user / "KOV.PRF").string();
  std::ofstream(doc / "d.txt") << "$INCLUDE " << (other / "team.PRF").string() << "\nx = 1\n";
  ASSERT_EQ(kov::ReadDocumentFile(false, (doc / "d.txt").string()), kov::TDocumentRead::Complete);
  kov::CheckEquations(false);
  EXPECT_EQ(kov::Settings.Preferences.DisplayWarningsPref, 0) << "the included settings are in force";
  EXPECT_EQ(kov::Settings.PreferencesFileName, (user / "KOV.PRF").string());
  EXPECT_EQ(kov::Settings.RecentFileList, std::vector<std::string>{"/mine/work.kov"});
  ASSERT_TRUE(kov::WritePreferencesAtEnd());
  EXPECT_EQ(FileText(other / "team.PRF"), team) << "the document's file is not rewritten";
  EXPECT_TRUE(fs::exists(user / "KOV.PRF"));

  // A units list from another folder: a unit added is not written into it
  // where nobody can answer, nor after a No; after a Yes it is.
  const std::string list = "kg\r\nm\r\n";
  for (const int answer : {0, static_cast<int>(kov::mrNo), static_cast<int>(kov::mrYes)}) {
    std::ofstream(other / "my.UNT", std::ios::binary) << list;
    std::ofstream(doc / "u.txt") << "$INCLUDE " << (other / "my.UNT").string() << "\nx = 1\n";
    ASSERT_EQ(kov::ReadDocumentFile(false, (doc / "u.txt").string()), kov::TDocumentRead::Complete);
    kov::CheckEquations(false);
    ASSERT_EQ(kov::Settings.UnitDesignations, (std::vector<std::string>{"kg", "m"}));
    kov::Settings.UnitDesignations.push_back("ft");
    kov::Settings.UnitsListChanged = true;
    TAnsweringUI ui(answer);
    if (answer != 0) {
      kov::Run.BatchMode = false;
      kov::SetUserInterface(&ui);
    }
    kov::SaveUnitDesignations();
    kov::SetUserInterface(nullptr);
    kov::Run.BatchMode = true;
    EXPECT_EQ(FileText(other / "my.UNT") != list, answer == kov::mrYes) << answer;
    if (answer != 0) {
      ASSERT_EQ(ui.Shown.size(), 1u) << answer;
      EXPECT_NE(ui.Shown[0].find((other / "my.UNT").string()), std::string::npos) << ui.Shown[0];
    }
  }
  // Beside the document it is the document's own list: written as before.
  std::ofstream(doc / "own.UNT", std::ios::binary) << list;
  std::ofstream(doc / "v.txt") << "$INCLUDE own.UNT\nx = 1\n";
  ASSERT_EQ(kov::ReadDocumentFile(false, (doc / "v.txt").string()), kov::TDocumentRead::Complete);
  kov::CheckEquations(false);
  kov::Settings.UnitDesignations.push_back("ft");
  kov::Settings.UnitsListChanged = true;
  kov::SaveUnitDesignations();
  EXPECT_NE(FileText(doc / "own.UNT"), list);

  kov::Settings.PreferencesFileName = savedName;
  kov::Settings.RecentFileList = savedRecent;
  kov::Settings.FolderList = savedFolders;
}

// What an included preferences file brings lasts for that document only:
// the user's preferences file written at the end holds the user's own
// settings, and the next document starts from them.
TEST(MacroConsent, AnIncludedPreferencesFilesSettingsAreNotKeptAsTheUsersOwn) {
  TTempFolder top("included_prf_settings");
  const fs::path doc = top / "doc", other = top / "other", user = top / "user";
  for (const fs::path& p : {doc, other, user}) fs::create_directories(p);
  kov::StartBatchEngine(kov::FindDataFolder(""));
  const std::string savedName = kov::Settings.PreferencesFileName;
  const kov::TStopCriteria savedStop = kov::Settings.SavedStopCriteria;
  // Someone else's file, with an iteration limit of 123.
  kov::Settings.SavedStopCriteria.MaxIterations = 123;
  kov::Settings.SavedPreferences.DisplayWarningsPref = 0;
  ASSERT_TRUE(kov::WritePreferencesFile((other / "team.PRF").string()));
  // The user's own file, with 250.
  kov::Settings.PreferencesFileName = (user / "KOV.PRF").string();
  kov::Settings.SavedStopCriteria.MaxIterations = 250;
  kov::Settings.SavedPreferences.DisplayWarningsPref = 1;
  ASSERT_TRUE(kov::WritePreferencesFile(kov::Settings.PreferencesFileName));
  ASSERT_EQ(kov::Settings.StopCriteria.MaxIterations, 250);

  std::ofstream(doc / "d.txt") << "$INCLUDE " << (other / "team.PRF").string() << "\nx = 1\n";
  ASSERT_EQ(kov::ReadDocumentFile(false, (doc / "d.txt").string()), kov::TDocumentRead::Complete);
  kov::CheckEquations(false);
  EXPECT_EQ(kov::Settings.StopCriteria.MaxIterations, 123) << "in force for the document";
  // Exit: the user's file keeps 250.
  ASSERT_TRUE(kov::WritePreferencesAtEnd());
  kov::Settings.SavedStopCriteria.MaxIterations = 1;
  ASSERT_TRUE(kov::ReadPreferencesFile(kov::Settings.PreferencesFileName));
  EXPECT_EQ(kov::Settings.SavedStopCriteria.MaxIterations, 250);
  EXPECT_EQ(kov::Settings.SavedPreferences.DisplayWarningsPref, 1);

  // The next document, without the include, starts from the user's own.
  ASSERT_EQ(kov::ReadDocumentFile(false, (doc / "d.txt").string()), kov::TDocumentRead::Complete);
  kov::CheckEquations(false);
  EXPECT_EQ(kov::Settings.StopCriteria.MaxIterations, 123);
  std::ofstream(doc / "e.txt") << "x = 2\n";
  ASSERT_EQ(kov::ReadDocumentFile(false, (doc / "e.txt").string()), kov::TDocumentRead::Complete);
  EXPECT_EQ(kov::Settings.StopCriteria.MaxIterations, 250);
  EXPECT_EQ(kov::Settings.Preferences.DisplayWarningsPref, 1);

  kov::Settings.PreferencesFileName = savedName;
  kov::Settings.SavedStopCriteria = savedStop;
  kov::Settings.StopCriteria = savedStop;
}

namespace {

// A macro file run at the window as a diagram button, an outside PLAY or the
// start-up run it: in batch mode (its messages go to the run log), Ui being
// the person who sits at the window.
kovtest::TMacroOutcome RunFileAtWindow(const std::vector<std::string>& lines, const TTempFolder& folder,
                                       kov::TUserInterface& ui) {
  kov::StartBatchEngine(kov::FindDataFolder(""));
  kov::LoadEquationsText(std::string());
  const std::string file = folder.Dir() + "button.emf";
  {
    std::ofstream out(file, std::ios::binary);
    for (const std::string& l : lines) out << l << "\r\n";
  }
  kov::Run.BatchMode = true;
  kov::Run.MacroPlaying = false;
  kov::SetUserInterface(&ui);
  std::error_code ec;
  const fs::path start = fs::current_path(ec);
  kov::RunMacro(file);
  fs::current_path(start, ec);
  kov::SetUserInterface(nullptr);
  kovtest::TMacroOutcome r;
  r.Error = kov::Macro.ErrorNumber;
  r.ErrorText = kov::Macro.ErrorText;
  return r;
}

bool SomeTextHas(const std::vector<std::string>& texts, const std::string& part) {
  for (const std::string& t : texts)
    if (t.find(part) != std::string::npos) return true;
  return false;
}

}  // namespace

// Batch mode inside the window switches no question off: the person there
// answers RUN's question and the write guard's, whichever way the macro was
// started, and sees the error that stopped it (once).
TEST(MacroConsent, AMacroFileRunInBatchModeAtTheWindowStillAsksAndShowsItsErrors) {
  TTempFolder macroFolder("macro_batch_window");
  TTempFolder otherFolder("macro_batch_window_other");
  const fs::path ran = otherFolder.Path() / "ran.txt";
  const fs::path prog = otherFolder.Path() / "prog";
  WriteMarkingProgram(prog, ran);
  const fs::path outside = otherFolder.Path() / "saved.txt";
  struct TCase {
    const char* why;
    std::vector<std::string> lines;
    int answer;
    int error;           // the run's error
    const char* asked;   // a part of the question the person is asked ("" none)
    const char* shown;   // a part of the error box shown at the end ("" none)
  } cases[] = {
      {"RUN, Yes", {"RUN " + prog.string(), "y = 7"}, kov::mrYes, 0, "The macro asks to start", ""},
      {"RUN, No", {"RUN " + prog.string(), "y = 7"}, kov::mrNo, kov::msgMacroActionRefused,
       "The macro asks to start", "The macro was stopped before it touched"},
      {"SAVE outside, No", {"x = 1", "SAVE '" + outside.string() + "'", "y = 7"}, kov::mrNo,
       kov::msgMacroActionRefused, "The macro asks to write the file", "The macro was stopped before it touched"},
      {"OPEN of a file that is not there", {"OPEN nothere.txt", "y = 7"}, kov::mrYes, kov::msgFileNotFound, "",
       "nothere.txt was not found"},
      {"RUN of a program that is not there", {"RUN " + (otherFolder.Path() / "nothere.exe").string(), "y = 7"},
       kov::mrYes, kov::msgFileNotFound, "The macro asks to start", "nothere.exe was not found"},
  };
  for (const TCase& c : cases) {
    std::error_code ec;
    fs::remove(ran, ec);
    TAnsweringUI ui(c.answer);
    const kovtest::TMacroOutcome r = RunFileAtWindow(c.lines, macroFolder, ui);
    EXPECT_EQ(r.Error, c.error) << c.why << ": " << r.ErrorText;
    if (*c.asked) {
      EXPECT_TRUE(SomeTextHas(ui.Shown, c.asked)) << c.why << ": " << ::testing::PrintToString(ui.Shown);
    }
    if (*c.shown) {
      size_t times = 0;
      for (const std::string& t : ui.Shown) times += t.find(c.shown) != std::string::npos;
      EXPECT_EQ(times, 1u) << c.why << ": " << ::testing::PrintToString(ui.Shown);
    } else {
      EXPECT_EQ(ui.Shown.size(), *c.asked ? 1u : 0u) << c.why << ": " << ::testing::PrintToString(ui.Shown);
    }
    EXPECT_EQ(fs::exists(ran), std::string(c.why) == "RUN, Yes") << c.why;
    EXPECT_EQ(std::isnan(static_cast<double>(kovtest::MainValue("y"))), c.error != 0) << c.why;
  }
  EXPECT_FALSE(fs::exists(outside));
  kov::Run.BatchMode = true;
}
