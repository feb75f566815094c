// The uncertainty dialogs as the user meets them: Uncertainty Propagation of
// z = x*y + w with three measured inputs whose uncertainties are typed into
// the grid, shown in the Solution window and repeated by the recorded macro
// line; the same per run of a parametric table; and the grid's rules
// (absolute and relative, a variable named as the uncertainty, Cancel).
// By hand: U_z = sqrt((y U_x)^2 + (x U_y)^2 + U_w^2).
#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetricsF>
#include <QMimeData>
#include <QLabel>
#include <QPainter>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

#include <cmath>
#include <string>
#include <vector>

#include "FrameTest.h"
#include "TypedText.h"
#include "RecordingCanvas.h"
#include "analysis/MeasuredUncertainties.h"
#include "analysis/Uncertainty.h"
#include "analysis/ui/MeasuredUncertaintiesDlg.h"
#include "analysis/ui/UncertDlg.h"
#include "app/FrameCommands.h"
#include "app/Workspace.h"
#include "compiler/VarTable.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/Records.h"
#include "macro/MacroCommands.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "views/SolutionModel.h"
#include "views/ui/SolutionForm.h"

using kov::Workspace;
using kovtest::WhenShown;

namespace {

// The hand formula for z = x*y + w.
double Uz(double x, double y, double ux, double uy, double uw) {
  return std::sqrt(std::pow(y * ux, 2) + std::pow(x * uy, 2) + uw * uw);
}

class UncertaintyDialogTest : public kovtest::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    kov::Tables.Reset();
    kov::Commands.Frame.MacroRecording = true;
    kov::Commands.Frame.RecordMacroLine = [this](const std::string& line) { recorded.push_back(line); };
  }
  void TearDown() override {
    kov::Commands.Frame.MacroRecording = false;
    kov::Commands.Frame.RecordMacroLine = nullptr;
    kov::Run.UncertaintyMode = kov::Run.UncertaintyTableMode = false;
    kov::Tables.Reset();
    FrameTest::TearDown();
  }
  kov::TVariableRec* Var(const char* name) { return Workspace.MainProblem->Var(VarNo(name)); }
  static QStringList Names(const QListWidget* list) {
    QStringList names;
    for (int i = 0; i < list->count(); ++i) names << list->item(i)->text();
    return names;
  }
  // Chooses z as the result and w, x, y as the measured inputs, types their
  // uncertainties into the grid (rows in name order: w, x, y) and presses OK.
  static void ChooseAndSet(kov::TUncert* d, const char* uw, const char* ux, const char* uy) {
    d->Choose(d->ListBox1(), QStringLiteral("z"));
    for (const char* n : {"w", "x", "y"}) d->Choose(d->ListBox2(), QString::fromLatin1(n));
    EXPECT_TRUE(d->SetUncertB()->isEnabled());
    WhenShown<kov::TMeasuredUncertainties>([=](kov::TMeasuredUncertainties* g) {
      ASSERT_EQ(g->Grid()->rowCount(), 3);
      EXPECT_EQ(g->Grid()->item(0, 0)->text(), QStringLiteral("w"));
      EXPECT_EQ(g->Grid()->item(1, 3)->text(), QStringLiteral("unspecified"));
      g->TypeIntoCell(1, 3, QString::fromLatin1(uw));
      g->TypeIntoCell(2, 3, QString::fromLatin1(ux));
      g->TypeIntoCell(3, 3, QString::fromLatin1(uy));
      g->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
    });
    d->SetUncertBClick();
    EXPECT_TRUE(d->OKButton()->isEnabled());
    d->OKButton()->click();
  }
  std::vector<std::string> recorded;
};

TEST_F(UncertaintyDialogTest, ThreeMeasuredInputsPropagateToTheSolutionWindowAndTheMacroLine) {
  Type("z = x*y + w\nx = 2\ny = 3\nw = 5\n");
  bool shown = false;
  WhenShown<kov::TUncert>([&](kov::TUncert* d) {
    shown = true;
    EXPECT_EQ(Names(d->ListBox1()), QStringList{QStringLiteral("z")});
    EXPECT_EQ(Names(d->ListBox2()), (QStringList{QStringLiteral("w"), QStringLiteral("x"), QStringLiteral("y")}));
    EXPECT_FALSE(d->OKButton()->isEnabled());
    ChooseAndSet(d, "0.3", "0.1", "0.2");
  });
  Trigger("UncertaintyPropagation1");
  ASSERT_TRUE(shown);
  ASSERT_LE(kov::Run.ErrorCode, 0);
  const double expected = Uz(2, 3, 0.1, 0.2, 0.3);  // sqrt(0.34) = 0.5831
  EXPECT_NEAR(static_cast<double>(Var("z")->Value), 11.0, 1e-12);
  EXPECT_NEAR(static_cast<double>(Var("z")->Uncertainty), expected, 1e-7);

  // The Solution window shows the result with its uncertainty.
  auto* solution = dynamic_cast<kov::TGForm*>(kov::WindowInSlot(kov::wsSolution));
  ASSERT_NE(solution, nullptr);
  EXPECT_TRUE(solution->IsShown());
  // Its three column headings stand apart.
  {
    kov::TRecordingDevice device;
    {
      QPainter painter(&device);
      dynamic_cast<kov::TSolutionForm*>(solution)->DisplaySolution(painter, 80);
    }
    const kov::TRecordingEngine::TText *partial = nullptr, *share = nullptr;
    for (const auto& t : device.Engine.Texts) {
      if (t.Text == QStringLiteral("Partial derivative")) partial = &t;
      if (t.Text == QStringLiteral("% of uncertainty")) share = &t;
    }
    ASSERT_TRUE(partial && share);
    EXPECT_LT(partial->Origin.x() + QFontMetricsF(partial->Font, &device).horizontalAdvance(partial->Text),
              share->Origin.x());
  }
  kov::LoadUncertaintyResults();
  const kov::TSolutionPage page = kov::BuildSolutionPage("Uncertainty Results", kov::UncertaintyResultsTab);
  bool found = false;
  for (const kov::TSolutionList& list : page.Lists)
    for (const kov::TSolutionItem& item : list.Items)
      if (item.Name == "z") {
        found = true;
        EXPECT_NE(item.Value.find("0.583"), std::string::npos) << item.Value;
        EXPECT_EQ(item.Rows.size(), 3u);
      }
  EXPECT_TRUE(found);

  // Opened again, the dialog shows the choice of this analysis.
  bool again = false;
  WhenShown<kov::TUncert>([&](kov::TUncert* d) {
    again = true;
    QStringList measured;
    for (const QListWidgetItem* item : d->ListBox2()->selectedItems()) measured << item->text();
    EXPECT_EQ(measured, (QStringList{QStringLiteral("w"), QStringLiteral("x"), QStringLiteral("y")}));
    ASSERT_EQ(d->ListBox1()->selectedItems().size(), 1);
    EXPECT_EQ(d->ListBox1()->selectedItems()[0]->text(), QStringLiteral("z"));
    d->reject();
  });
  Trigger("UncertaintyPropagation1");
  ASSERT_TRUE(again);

  // The recorded line repeats the propagation through the macro command.
  ASSERT_EQ(recorded, std::vector<std::string>{"UNCERTAINTY z, w=A0.3, x=A0.1, y=A0.2"});
  for (const char* n : {"w", "x", "y", "z"}) Var(n)->Uncertainty = kov::BlankValue;
  kov::MacroUncertainty(recorded[0], false);
  ASSERT_LE(kov::Run.ErrorCode, 0);
  EXPECT_NEAR(static_cast<double>(Var("z")->Uncertainty), expected, 1e-7);
}

TEST_F(UncertaintyDialogTest, UncertaintyTableGivesEveryRunItsUncertainty) {
  Type("z = x*y + w\n");
  kov::MakeMainProblemCurrent();
  std::vector<int32_t> vars;
  for (const char* name : {"x", "y", "w", "z"}) vars.push_back(kov::FindOrAddVariable(name, 0, 0));
  kov::TTableForm* form = kov::MakeParametricTable(vars, 5, "Table 1");
  ASSERT_NE(form, nullptr);
  for (int r = 1; r <= 5; ++r) {
    form->SetmyCell(0, 1, r, r, 1, 1);      // x = run
    form->SetmyCell(0, 1, 2 * r, r, 2, 1);  // y = 2 run
    form->SetmyCell(0, 1, 10, r, 3, 1);     // w = 10
  }
  kov::Tables.FirstRun = 1;
  kov::Tables.LastRun = 5;
  bool shown = false;
  WhenShown<kov::TUncert>([&](kov::TUncert* d) {
    shown = true;
    // Given in the first run: measured; computed there: calculated.
    EXPECT_EQ(Names(d->ListBox1()), QStringList{QStringLiteral("z")});
    EXPECT_EQ(Names(d->ListBox2()), (QStringList{QStringLiteral("w"), QStringLiteral("x"), QStringLiteral("y")}));
    EXPECT_FALSE(d->SpinFirst()->isHidden());
    d->SpinFirst()->setValue(1);
    d->SpinLast()->setValue(5);
    ChooseAndSet(d, "0.3", "0.1", "0.2");
  });
  Trigger("UncertaintyPropagationTable1");
  ASSERT_TRUE(shown);
  ASSERT_LE(kov::Run.ErrorCode, 0);
  const kov::TTableColumn* z = form->theDataLink(4);
  const kov::TTableColumn* x = form->theDataLink(1);
  ASSERT_TRUE(z && x);
  ASSERT_GE(z->Uncerts.size(), 6u);
  for (int r = 1; r <= 5; ++r) {
    SCOPED_TRACE("run " + std::to_string(r));
    EXPECT_NEAR(static_cast<double>(z->Uncerts[static_cast<size_t>(r)]), Uz(r, 2 * r, 0.1, 0.2, 0.3), 1e-7);
    EXPECT_NEAR(static_cast<double>(x->Uncerts[static_cast<size_t>(r)]), 0.1, 1e-15);
  }
}

// Two tabs of the parametric table hold different columns: the lists are
// those of the tab chosen in the dialog, and a result that is no column of
// the table shown is refused with a word instead of filling nothing.
TEST_F(UncertaintyDialogTest, ChoosingAnotherTabOffersItsColumns) {
  Type("z = x*y + w\nq = 2*x\n");
  kov::MakeMainProblemCurrent();
  std::vector<int32_t> first, second;
  for (const char* name : {"x", "y", "w", "z"}) first.push_back(kov::FindOrAddVariable(name, 0, 0));
  for (const char* name : {"x", "q"}) second.push_back(kov::FindOrAddVariable(name, 0, 0));
  kov::TTableForm* form = kov::MakeParametricTable(first, 3, "Table 1");
  ASSERT_NE(form, nullptr);
  for (int r = 1; r <= 3; ++r) {
    form->SetmyCell(0, 1, r, r, 1, 1);
    form->SetmyCell(0, 1, 2, r, 2, 1);
    form->SetmyCell(0, 1, 10, r, 3, 1);
  }
  ASSERT_EQ(kov::MakeParametricTable(second, 3, "Table 2"), form);
  for (int r = 1; r <= 3; ++r) form->SetmyCell(0, 1, r, r, 1, 1);
  kov::Tables.FirstRun = 1;
  kov::Tables.LastRun = 3;
  bool shown = false;
  WhenShown<kov::TUncert>([&](kov::TUncert* d) {
    shown = true;
    ASSERT_EQ(d->TableIDBox()->count(), 2);
    ASSERT_EQ(d->TableIDBox()->currentIndex(), 1);
    EXPECT_EQ(Names(d->ListBox1()), QStringList{QStringLiteral("q")});
    EXPECT_EQ(Names(d->ListBox2()), QStringList{QStringLiteral("x")});
    d->TableIDBox()->setCurrentIndex(0);
    d->TableIDBoxChange(0);
    EXPECT_EQ(Names(d->ListBox1()), QStringList{QStringLiteral("z")});
    EXPECT_EQ(Names(d->ListBox2()), (QStringList{QStringLiteral("w"), QStringLiteral("x"), QStringLiteral("y")}));
    d->TableIDBox()->setCurrentIndex(1);
    d->TableIDBoxChange(1);
    EXPECT_EQ(Names(d->ListBox1()), QStringList{QStringLiteral("q")});
    d->reject();
  });
  Trigger("UncertaintyPropagationTable1");
  ASSERT_TRUE(shown);

  // The engine itself: lists made for Table 1, the table then switched to
  // Table 2, z chosen: no propagation, and the user is told why.
  form->TabIndex = 0;
  form->TabControl1Change();
  kov::TUncertaintyPropagation u(true);
  ASSERT_TRUE(u.Begin());
  Var("x")->Uncertainty = 0.1;
  u.SelectCalculated(VarNo("z"));
  u.SelectMeasured(VarNo("x"));
  form->TabIndex = 1;
  form->TabControl1Change();
  const size_t before = Interface().Shown.size();
  kov::Run.ErrorCode = 0;
  EXPECT_FALSE(u.Propagate());
  EXPECT_GT(kov::Run.ErrorCode, 0);
  ASSERT_EQ(Interface().Shown.size(), before + 1);
  EXPECT_NE(Interface().Shown.back().find("z is not a column of the parametric table 'Table 2'"), std::string::npos)
      << Interface().Shown.back();
  kov::Run.ErrorCode = 0;
}

// A Module call's variables are listed as the Solution window shows them,
// never by their internal names.
TEST_F(UncertaintyDialogTest, ModuleVariablesAreListedAsTheSolutionWindowShowsThem) {
  Type("MODULE sq(a : b)\n  b = a^2 + c\n  c = 1\nEND\nCALL sq(x : z)\nx = 2\n");
  bool shown = false;
  WhenShown<kov::TUncert>([&](kov::TUncert* d) {
    shown = true;
    const QStringList all = Names(d->ListBox1()) + Names(d->ListBox2());
    EXPECT_TRUE(all.contains(QStringLiteral("x"))) << all.join(QLatin1Char(' ')).toStdString();
    bool moduleVar = false;
    for (const QString& n : all) {
      EXPECT_FALSE(n.startsWith(QLatin1Char('@'))) << n.toStdString();
      moduleVar = moduleVar || n.endsWith(QStringLiteral(": c"));
    }
    EXPECT_TRUE(moduleVar) << all.join(QLatin1Char(' ')).toStdString();
    d->reject();
  });
  Trigger("UncertaintyPropagation1");
  ASSERT_TRUE(shown);
}

TEST_F(UncertaintyDialogTest, TheGridConvertsBetweenAbsoluteAndRelativeAndRefusesACalculatedName) {
  Type("Y = 3*x\nx = 10\nq = 0.2\n");
  WhenShown<kov::TUncert>([&](kov::TUncert* d) {
    d->Choose(d->ListBox1(), QStringLiteral("Y"));
    d->Choose(d->ListBox2(), QStringLiteral("x"));
    WhenShown<kov::TMeasuredUncertainties>([this](kov::TMeasuredUncertainties* g) {
      kov::TMeasuredUncertaintyGrid& m = g->Model();
      g->TypeIntoCell(1, 3, QStringLiteral("0.5"));
      EXPECT_TRUE(m.CheckEntry());
      // 0.5 of 10 is 5 % of it, and back.
      g->ClickCell(1, 4);
      EXPECT_EQ(Var("x")->RelativeUncertainty, 1);
      EXPECT_NEAR(static_cast<double>(Var("x")->Uncertainty), 0.05, 1e-15);
      EXPECT_EQ(g->Grid()->item(0, 3)->text(), QString());
      g->ClickCell(1, 3);
      EXPECT_EQ(Var("x")->RelativeUncertainty, 0);
      EXPECT_NEAR(static_cast<double>(Var("x")->Uncertainty), 0.5, 1e-15);
      // A calculated variable cannot be the uncertainty (message 597)...
      g->TypeIntoCell(1, 3, QStringLiteral("Y"));
      EXPECT_FALSE(m.CheckEntry());
      EXPECT_TRUE(m.Refused);
      EXPECT_EQ(g->Grid()->item(0, 3)->text(), QStringLiteral("Y"));
      // ... nor a text that starts like a number and is none; an input can.
      g->TypeIntoCell(1, 3, QStringLiteral("1.2.3"));
      EXPECT_FALSE(m.CheckEntry());
      g->TypeIntoCell(1, 3, QStringLiteral("q"));
      EXPECT_TRUE(m.CheckEntry());
      EXPECT_NEAR(static_cast<double>(Var("x")->Uncertainty), 0.2, 1e-15);
      EXPECT_TRUE(g->OKClick());
      g->accept();
    });
    d->SetUncertBClick();
    d->OKButton()->click();
  });
  Trigger("UncertaintyPropagation1");
  ASSERT_LE(kov::Run.ErrorCode, 0);
  // Y = 3x with U_x = q = 0.2.
  EXPECT_NEAR(static_cast<double>(Var("Y")->Uncertainty), 0.6, 1e-7);
}

// a and b are computed directly by one-unknown equations (drawn red): one is
// moved by the include button, the other dragged onto the measured list; the
// last calculated variable cannot be moved either way. By hand, z = a + b
// with U_a = 0.1 and U_b = 0.2 gives U_z = sqrt(0.05).
TEST_F(UncertaintyDialogTest, ADirectlyComputedVariableMovesByTheButtonOrByADrop) {
  Type("a = 2*x\nb = 3*y\nz = a + b\nx = 2\ny = 3\n");
  bool shown = false;
  WhenShown<kov::TUncert>([&](kov::TUncert* d) {
    shown = true;
    // A failed check ends the dialog rather than leaving it waiting.
    struct TCloseOnExit {
      kov::TUncert* Dialog;
      ~TCloseOnExit() {
        if (Dialog->isVisible()) Dialog->reject();
      }
    } closeOnExit{d};
    QListWidget* calculated = d->ListBox1();
    QListWidget* measured = d->ListBox2();
    ASSERT_EQ(Names(calculated), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("z")}));
    EXPECT_FALSE(d->MoveLabel1()->isHidden());
    // Sends a drag of the calculated list's current item (or of Data)
    // onto the measured list; true when it was accepted.
    auto drop = [&](QMimeData* data) {
      if (!data) data = calculated->model()->mimeData({calculated->currentIndex()});
      const QPoint at = measured->viewport()->rect().center();
      QDragEnterEvent enter(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(measured->viewport(), &enter);
      const bool accepted = enter.isAccepted();
      if (accepted) {
        QDropEvent dropped(QPointF(at), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(measured->viewport(), &dropped);
      }
      delete data;
      return accepted;
    };
    calculated->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    ASSERT_TRUE(d->IncludeBtn()->isEnabled());
    d->IncludeBtn()->click();
    EXPECT_EQ(Names(calculated), (QStringList{QStringLiteral("b"), QStringLiteral("z")}));
    // Only an item of the calculated list is taken: plain text is refused.
    auto* text = new QMimeData;
    text->setText(QStringLiteral("b"));
    EXPECT_FALSE(drop(text));
    calculated->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    EXPECT_TRUE(drop(nullptr));
    EXPECT_EQ(Names(calculated), QStringList{QStringLiteral("z")});
    EXPECT_EQ(Names(measured), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("x"), QStringLiteral("y")}));
    QStringList chosen;
    for (const QListWidgetItem* item : measured->selectedItems()) chosen << item->text();
    chosen.sort();
    EXPECT_EQ(chosen, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // The last calculated variable stays, by button and by drag.
    calculated->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    EXPECT_FALSE(d->IncludeBtn()->isEnabled());
    EXPECT_FALSE(drop(nullptr));
    EXPECT_EQ(Names(calculated), QStringList{QStringLiteral("z")});

    d->Choose(calculated, QStringLiteral("z"));
    WhenShown<kov::TMeasuredUncertainties>([](kov::TMeasuredUncertainties* g) {
      ASSERT_EQ(g->Grid()->rowCount(), 2);
      g->TypeIntoCell(1, 3, QStringLiteral("0.1"));
      g->TypeIntoCell(2, 3, QStringLiteral("0.2"));
      g->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
    });
    d->SetUncertBClick();
    ASSERT_TRUE(d->OKButton()->isEnabled());
    d->OKButton()->click();
  });
  Trigger("UncertaintyPropagation1");
  ASSERT_TRUE(shown);
  ASSERT_LE(kov::Run.ErrorCode, 0);
  EXPECT_NEAR(static_cast<double>(Var("z")->Value), 13.0, 1e-12);
  EXPECT_NEAR(static_cast<double>(Var("z")->Uncertainty), std::sqrt(0.05), 1e-7);
}

TEST_F(UncertaintyDialogTest, CancelInTheGridRestoresAndAnUnsetUncertaintyKeepsItOpen) {
  Type("Y = 3*x\nx = 10\nu = 4\n");
  WhenShown<kov::TUncert>([&](kov::TUncert* d) {
    d->Choose(d->ListBox1(), QStringLiteral("Y"));
    d->Choose(d->ListBox2(), QStringLiteral("u"));
    d->Choose(d->ListBox2(), QStringLiteral("x"));
    WhenShown<kov::TMeasuredUncertainties>([this](kov::TMeasuredUncertainties* g) {
      // Ctrl+Shift: one entry for this row and every row below.
      g->TypeIntoCell(1, 3, QStringLiteral("0.7"), true);
      EXPECT_NEAR(static_cast<double>(Var("u")->Uncertainty), 0.7, 1e-15);
      EXPECT_NEAR(static_cast<double>(Var("x")->Uncertainty), 0.7, 1e-15);
      g->reject();
    });
    d->SetUncertBClick();
    EXPECT_EQ(Var("x")->Uncertainty, kov::BlankValue);
    WhenShown<kov::TMeasuredUncertainties>([](kov::TMeasuredUncertainties* g) {
      g->TypeIntoCell(1, 3, QStringLiteral("0.1"));
      // Row 2 has none yet: OK stays open on it.
      EXPECT_FALSE(g->OKClick());
      EXPECT_EQ(g->Grid()->currentRow(), 1);
      g->TypeIntoCell(2, 3, QStringLiteral("0.1"));
      EXPECT_TRUE(g->OKClick());
      g->accept();
    });
    d->SetUncertBClick();
    d->OKButton()->click();
  });
  Trigger("UncertaintyPropagation1");
  ASSERT_LE(kov::Run.ErrorCode, 0);
  EXPECT_NEAR(static_cast<double>(Var("Y")->Uncertainty), 0.3, 1e-7);
}

// An uncertainty may name a variable: one typed with a character the
// program's text cannot hold (an emoji) is said once for the grid; a number
// or a name of kept characters gets no word.
TEST_F(UncertaintyDialogTest, TheGridTellsOnceWhatItCannotKeep) {
  Type("Y = 3*x\nx = 10\nu = 4\n");
  std::vector<std::string> said;
  WhenShown<kov::TUncert>([&](kov::TUncert* d) {
    d->Choose(d->ListBox1(), QStringLiteral("Y"));
    d->Choose(d->ListBox2(), QStringLiteral("u"));
    d->Choose(d->ListBox2(), QStringLiteral("x"));
    WhenShown<kov::TMeasuredUncertainties>([&](kov::TMeasuredUncertainties* g) {
      const size_t before = Interface().Shown.size();
      g->TypeIntoCell(1, 3, QStringLiteral("0.1"));
      g->TypeIntoCell(2, 3, QString::fromUtf8("\xC3\xA4x"));
      EXPECT_TRUE(kovtest::UnkeptWarnings(Interface().Shown, before).empty());
      g->TypeIntoCell(2, 3, QStringLiteral("d") + kovtest::Emoji());
      g->TypeIntoCell(1, 3, QStringLiteral("e") + kovtest::Omega());
      said = kovtest::UnkeptWarnings(Interface().Shown, before);
      g->reject();
    });
    d->SetUncertBClick();
    d->reject();
  });
  Trigger("UncertaintyPropagation1");
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("(U+1F600)"), std::string::npos) << said[0];
  EXPECT_NE(said[0].find("the uncertainties"), std::string::npos) << said[0];
}

}  // namespace

// A propagation that cannot run (the problem is not square) must not leave
// the old solution, nor the guesses its compile put back, in view as its
// result: the Solution window goes, as it goes when a Solve fails.
TEST_F(UncertaintyDialogTest, AFailedPropagationShowsNoSolution) {
  Type("y = x + 1\nx = 2\n");
  Trigger("Solve1");
  auto* solution = dynamic_cast<kov::TSolutionForm*>(kov::WindowInSlot(kov::wsSolution));
  ASSERT_NE(solution, nullptr);
  ASSERT_TRUE(solution->IsShown());
  Type("y = (x - 2)^2 + 1\n");
  bool dialog = false;
  WhenShown<kov::TUncert>([&](kov::TUncert* d) {
    dialog = true;
    d->reject();
  });
  Trigger("UncertaintyPropagation1");
  kovtest::FlushEvents();
  EXPECT_FALSE(dialog) << "one equation in two unknowns has nothing to propagate";
  EXPECT_FALSE(solution->IsShown());
  EXPECT_EQ(solution->windowTitle().toStdString(), kov::MessageText(514));
}
