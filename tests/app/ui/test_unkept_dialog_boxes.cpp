// Every box of the program's dialogs that a user types into: a character
// that the program's text (Windows-1252) cannot hold (an emoji, 'Ω') is kept
// as "?", and the user is told once per box as it is typed; a box whose
// entry refuses the character (a number box) keeps nothing and says nothing,
// and accents or the euro sign get no word.
#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FrameTest.h"
#include "TypedText.h"
#include "analysis/ui/CurveFitDialog.h"
#include "app/ui/DVarInfoDlg.h"
#include "app/ui/PreferencesDlg.h"
#include "app/ui/PrintDlg.h"
#include "app/ui/StandAloneDlg.h"
#include "diagram/DiagramAvi.h"
#include "diagram/DiagramModel.h"
#include "diagram/ui/DiagramAviDlg.h"
#include "macro/ui/CalculatorForm.h"
#include "macro/ui/FuncInfoDlg.h"
#include "plot/ui/PropPlotDialog.h"
#include "views/ui/MakeLatexDlg.h"
#include "views/ui/PassWordDlg.h"
#include "views/ui/SetTabsDlg.h"

namespace kovtest {
namespace {

// The boxes of Dialog a user can type a text into.
std::vector<QWidget*> TypedBoxes(QWidget& dialog) {
  std::vector<QWidget*> boxes;
  for (QLineEdit* e : dialog.findChildren<QLineEdit*>()) {
    bool inSpin = false;
    for (QObject* p = e->parent(); p && !inSpin; p = p->parent()) inSpin = qobject_cast<QAbstractSpinBox*>(p);
    if (!e->isReadOnly() && !inSpin) boxes.push_back(e);
  }
  for (QPlainTextEdit* e : dialog.findChildren<QPlainTextEdit*>())
    if (!e->isReadOnly()) boxes.push_back(e);
  for (QTextEdit* e : dialog.findChildren<QTextEdit*>())
    if (!e->isReadOnly()) boxes.push_back(e);
  return boxes;
}

QString TextOf(QWidget* box) {
  if (auto* e = qobject_cast<QLineEdit*>(box)) return e->text();
  if (auto* e = qobject_cast<QPlainTextEdit*>(box)) return e->toPlainText();
  if (auto* e = qobject_cast<QTextEdit*>(box)) return e->toPlainText();
  return QString();
}

using UnkeptDialogBoxesTest = FrameTest;

TEST_F(UnkeptDialogBoxesTest, EveryTypedBoxOfTheDialogsTellsOnceWhatItCannotKeep) {
  QTextEdit tabsEditor;
  struct Case {
    const char* dialog;
    std::function<std::unique_ptr<QWidget>()> open;
  };
  const Case cases[] = {
      {"Curve Fit", [] { return std::make_unique<kov::TCurveFitDlg>(); }},
      {"Preferences", [] { return std::make_unique<kov::TPreferencesDlg>(); }},
      {"distributable program", [] { return std::make_unique<kov::TStandAloneDlg>("doc"); }},
      {"Print", [] { return std::make_unique<kov::TPrintDlg>(); }},
      {"Calculator", [] { return std::make_unique<kov::TCalculator>(); }},
      {"Function Information", [] { return std::make_unique<kov::TFuncInfoDlg>(); }},
      {"LaTeX report", [] { return std::make_unique<kov::TMakeLatexDlg>(); }},
      {"tab stops", [&tabsEditor] { return std::make_unique<kov::TSetTabsDlg>(&tabsEditor); }},
      {"password", [] { return std::make_unique<kov::TPassWordDlg>(true); }},
      {"property plot", [] { return std::make_unique<kov::TPropPlotDlg>(); }},
      {"diagram movie",
       [] {
         kov::TDiagramButton item;
         return std::make_unique<kov::TDiagAVIDlg>(kov::TAviDialogFields{}, item, true);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    std::unique_ptr<QWidget> dialog = c.open();
    const std::vector<QWidget*> boxes = TypedBoxes(*dialog);
    EXPECT_FALSE(boxes.empty());
    for (QWidget* box : boxes) {
      SCOPED_TRACE(box->objectName().toStdString() + " " + box->metaObject()->className());
      const size_t before = Interface().Shown.size();
      TypeText(box, KeptText());
      EXPECT_TRUE(UnkeptWarnings(Interface().Shown, before).empty());
      TypeText(box, QStringLiteral("x") + Emoji());
      TypeText(box, Omega());
      const bool kept = TextOf(box).contains(Emoji()) || TextOf(box).contains(Omega());
      EXPECT_EQ(UnkeptWarnings(Interface().Shown, before).size(), kept ? 1u : 0u) << TextOf(box).toStdString();
    }
  }
}

}  // namespace
}  // namespace kovtest
