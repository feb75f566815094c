// The Save As dialog's document options: which boxes it offers, with the
// number of unused variables in the purge caption, and what a save with
// them checked writes.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "FrameTest.h"
#include "TestTempFolder.h"
#include "app/ui/SaveAsDialog.h"
#include "core/Messages.h"

using namespace kov;

namespace {

TEST(SaveAsOptions, ThePurgeBoxIsOfferedForMoreThanAHundredUnusedVariablesOfACompiledDocument) {
  struct Case {
    const char* why;
    int32_t unused;
    bool compiled;
    int32_t errorCode;
    TSaveAsTemplate offered;
    int32_t count;
  };
  const Case cases[] = {
      {"101 unused after a compile", 101, true, 0, TSaveAsTemplate::PurgeVars, 101},
      {"exactly 100 is not enough", 100, true, 0, TSaveAsTemplate::SaveAsOld, 0},
      {"not compiled: the count is not sure", 500, false, 0, TSaveAsTemplate::SaveAsOld, 0},
      {"the check stopped at too many variables", 500, false, 70, TSaveAsTemplate::PurgeVars, 500},
      {"another error of an uncompiled document", 500, false, 71, TSaveAsTemplate::SaveAsOld, 0},
      {"nothing unused", 0, true, 0, TSaveAsTemplate::SaveAsOld, 0},
  };
  for (const Case& c : cases) {
    const TSaveAsOptions o = SaveAsOptionsFor(c.unused, c.compiled, c.errorCode);
    EXPECT_EQ(o.Template, c.offered) << c.why;
    EXPECT_EQ(o.UnusedCount, c.count) << c.why;
    EXPECT_FALSE(o.PurgeUnused || o.SaveAsOldFormat) << c.why;
  }
  EXPECT_EQ(PurgeCaption(101), "Purge 101 unused variables");
  EXPECT_EQ(PurgeCaption(12000), "Purge 12000 unused variables");
}

const QString kTypes = QStringLiteral(
    "KOV file (*.KOV *.kov);;Library file (*.LIB *.lib);;Export file (*.XPT *.xpt);;"
    "Text files (*.TXT *.txt);;Compressed KOV file (*.KOZ *.koz)");

TEST(SaveAsOptions, TheDialogShowsTheOfferedBoxesAndTheirStatesReachTheOptions) {
  TSaveAsOptions purge = SaveAsOptionsFor(240, true, 0);
  {
    TMySaveDialog dlg(purge, QStringLiteral("Save As"), kTypes);
    ASSERT_NE(dlg.PurgeBox(), nullptr);
    ASSERT_NE(dlg.OldFormatBox(), nullptr);
    EXPECT_EQ(dlg.PurgeBox()->text(), QStringLiteral("Purge 240 unused variables"));
    EXPECT_EQ(dlg.OldFormatBox()->text(), QStringLiteral("Save in older format for backward compatibility"));
    EXPECT_FALSE(dlg.PurgeBox()->isChecked());
    dlg.PurgeBox()->setChecked(true);
    EXPECT_TRUE(purge.PurgeUnused);
    EXPECT_FALSE(purge.SaveAsOldFormat);
    dlg.OldFormatBox()->setChecked(true);
    EXPECT_TRUE(purge.SaveAsOldFormat);
  }
  TSaveAsOptions older = SaveAsOptionsFor(40, true, 0);
  TMySaveDialog dlg(older, QStringLiteral("Save As"), kTypes);
  EXPECT_EQ(dlg.PurgeBox(), nullptr);
  ASSERT_NE(dlg.OldFormatBox(), nullptr);
  dlg.OldFormatBox()->setChecked(true);
  EXPECT_TRUE(older.SaveAsOldFormat);
  EXPECT_FALSE(older.PurgeUnused);

  // A change of type gives the name typed so far the extension of the type.
  auto* edit = dlg.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  auto* types = dlg.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
  ASSERT_TRUE(edit && types);
  edit->setText(QStringLiteral("rankine.KOV"));
  types->setCurrentIndex(4);
  emit types->activated(4);
  emit types->textActivated(types->currentText());
  EXPECT_EQ(edit->text(), QStringLiteral("rankine.KOZ"));
  EXPECT_EQ(dlg.TypeIndex(), 5);
  edit->setText(QStringLiteral("brayton"));
  types->setCurrentIndex(1);
  emit types->activated(1);
  emit types->textActivated(types->currentText());
  EXPECT_EQ(edit->text(), QStringLiteral("brayton.LIB"));
}

// Answers the program's questions from a list (then with the default).
class TScriptedUI : public THeadlessInterface {
 public:
  int ShowMessageBox(const std::string& text, int kind, int helpContext, bool offerTraceback) override {
    const int fallback = THeadlessInterface::ShowMessageBox(text, kind, helpContext, offerTraceback);
    if (Answers.empty()) return fallback;
    const int a = Answers.front();
    Answers.pop_front();
    return a;
  }
  std::deque<int> Answers;
};

class SaveAsOptionsFrame : public kovtest::FrameTest {
 protected:
  THeadlessInterface& Interface() override { return ui; }
  // A solved document whose variables a1 .. a105 no equation uses any more.
  void LeaveUnusedVariables() {
    std::string text;
    for (int i = 1; i <= 105; ++i) text += "a" + std::to_string(i) + " = b" + std::to_string(i) + " + 1\n";
    for (int i = 1; i <= 105; ++i) text += "b" + std::to_string(i) + " = " + std::to_string(i) + "\n";
    Type(text + "y = 2*z\nz = 3\n");
    Trigger("Solve1");
    Type("y = 2*z\nz = 3\n");
    Trigger("Solve1");
  }
  // Saves as File through the dialog, checking the options Choose says.
  void SaveAs(const std::filesystem::path& file, std::function<void(TSaveAsOptions&)> choose) {
    offered = TSaveAsOptions();
    frame->ChooseFiles = [&](const TFileRequest& r) -> QStringList {
      if (!r.SaveOptions) return {};
      offered = *r.SaveOptions;
      choose(*r.SaveOptions);
      return {QString::fromStdString(file.string())};
    };
    Trigger("SaveAs1");
  }
  TScriptedUI ui;
  TSaveAsOptions offered;
  kovtest::TTempFolder dir{"saveas"};
};

TEST_F(SaveAsOptionsFrame, APurgingSaveLeavesTheUnusedVariablesOutOfTheFileAndTheWorkspace) {
  LeaveUnusedVariables();
  ASSERT_TRUE(Workspace.SolutionAvailable);
  ASSERT_NE(VarNo("a1"), 0);
  // 105 a's and 105 b's, counted by hand; y and z are used.
  EXPECT_EQ(CountUnusedVariables(), 210);

  // Without the purge every variable is written.
  const auto kept = dir / "KEPT.KOV";
  SaveAs(kept, [](TSaveAsOptions&) {});
  EXPECT_EQ(offered.Template, TSaveAsTemplate::PurgeVars);
  EXPECT_EQ(offered.UnusedCount, 210);
  ASSERT_TRUE(std::filesystem::exists(kept));
  EXPECT_NE(VarNo("a105"), 0);

  const auto purged = dir / "PURGED.KOV";
  SaveAs(purged, [](TSaveAsOptions& o) { o.PurgeUnused = true; });
  ASSERT_TRUE(std::filesystem::exists(purged));
  EXPECT_LT(std::filesystem::file_size(purged), std::filesystem::file_size(kept));
  // The document was read back: the workspace holds what the file holds.
  EXPECT_EQ(Commands.Document.DocumentFileName, purged.string());
  EXPECT_EQ(VarNo("a1"), 0);
  EXPECT_EQ(VarNo("b105"), 0);
  EXPECT_NE(VarNo("y"), 0);
  EXPECT_NE(VarNo("z"), 0);
  EXPECT_TRUE(Workspace.DocumentSaved);

  // The kept file still has them.
  frame->ChooseFiles = [&](const TFileRequest&) { return QStringList{QString::fromStdString(kept.string())}; };
  Trigger("Open1");
  EXPECT_NE(VarNo("a1"), 0);
  EXPECT_NE(VarNo("b105"), 0);
}

TEST_F(SaveAsOptionsFrame, TheOlderFormatIsWrittenOnlyWhenItsWarningIsAnsweredWithOK) {
  Type("x = 2\ny = x*3\n");
  Trigger("Solve1");
  const auto refused = dir / "REFUSED.KOV";
  ui.Answers = {mrCancel};
  SaveAs(refused, [](TSaveAsOptions& o) { o.SaveAsOldFormat = true; });
  EXPECT_EQ(offered.Template, TSaveAsTemplate::SaveAsOld);
  ASSERT_FALSE(ui.Shown.empty());
  EXPECT_EQ(ui.Shown.back(), MessageText(642));
  EXPECT_FALSE(std::filesystem::exists(refused));
  EXPECT_NE(Commands.Document.DocumentFileName, refused.string());

  const auto older = dir / "OLDER.KOV";
  const auto current = dir / "CURRENT.KOV";
  ui.Answers = {mrOK};
  SaveAs(older, [](TSaveAsOptions& o) { o.SaveAsOldFormat = true; });
  ASSERT_TRUE(std::filesystem::exists(older));
  SaveAs(current, [](TSaveAsOptions&) {});
  ASSERT_TRUE(std::filesystem::exists(current));
  std::ifstream a(older, std::ios::binary), b(current, std::ios::binary);
  const std::string olderBytes((std::istreambuf_iterator<char>(a)), {});
  const std::string currentBytes((std::istreambuf_iterator<char>(b)), {});
  EXPECT_NE(olderBytes, currentBytes);
}

// A name typed without its extension is saved as the type chosen; when that
// name is an existing file's, the user is asked first (the box asked about
// the name as typed, which is no file), and No keeps the file.
TEST_F(SaveAsOptionsFrame, ANameTypedWithoutItsExtensionAsksBeforeReplacingAFile) {
  const auto victim = dir / "victimdoc.KOV";
  { std::ofstream(victim, std::ios::binary) << "the user's other document"; }
  Type("x = 2\n");
  Trigger("Solve1");
  ui.Shown.clear();
  ui.Answers = {mrNo};
  SaveAs(dir / "victimdoc", [](TSaveAsOptions&) {});
  ASSERT_FALSE(ui.Shown.empty());
  EXPECT_NE(ui.Shown.back().find("victimdoc.KOV already exists"), std::string::npos) << ui.Shown.back();
  std::ifstream in(victim, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "the user's other document");
  EXPECT_NE(Commands.Document.DocumentFileName, victim.string());

  ui.Answers = {mrYes};
  SaveAs(dir / "victimdoc", [](TSaveAsOptions&) {});
  EXPECT_EQ(Commands.Document.DocumentFileName, victim.string());
  EXPECT_GT(std::filesystem::file_size(victim), 40u);

  // A new name is not asked about.
  ui.Shown.clear();
  SaveAs(dir / "fresh", [](TSaveAsOptions&) {});
  EXPECT_TRUE(std::filesystem::exists(dir / "fresh.KOV"));
  EXPECT_TRUE(ui.Shown.empty());
}

}  // namespace
