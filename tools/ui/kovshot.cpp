// kovshot DOCUMENT FOLDER [WIDTHxHEIGHT] [--item NAME ...]
// Opens DOCUMENT in the program's main frame without a display (the
// offscreen platform unless QT_QPA_PLATFORM says otherwise), solves it and
// writes a picture of the frame (frame.png) and of each shown child window
// (one PNG each, named by the window's object name) into FOLDER. Each
// --item NAME then runs the menu item of that name (as the frame's menus
// name their items, e.g. VariableInformation1); a dialog it opens is
// pictured as NAME.png and closed. The dialogs of a table window are
// reached by the window's kind and the name of its column-menu item for
// the first column (ParametricSort1, LookupProperties2) or TabInformation
// for the current tab (LookupTabInformation); the row-menu items
// (ParametricInsertRows1, LookupDeleteRows1, ParametricShowSum,
// LookupSetBorder1) act on rows 2..3. LookupPasteSpecial opens the lookup
// window's Paste Special dialog (as its hot spot does with text on the
// clipboard).
// PlotSavePicture pictures the tab information's "Save Plot as" of the plot
// on show. PlotWindow shows the plot
// window (pictured as PlotWindow.png) and PlotTabN shows its tab N
// (PlotTabN.png); PlotScrolled shows tab 1 in a window smaller than its
// plot (PlotScrolled.png, with its scroll bars). XYPlot1, BarPlot1 and OverlayPlot1 picture the plot
// set-up as the menu opens it; PlotSetupY pictures a new X-Y plot's set-up
// with the table's second column chosen as Y (its scale proposed).
// ContourPlot1 pictures the X-Y-Z set-up; ContourSetupLines,
// ContourSetupBands and ContourSetup3D open it, choose that plot type and
// press OK, so that a later PlotTabN pictures the plot made.
// PropertyPlot1 pictures the property plot dialog; PropPlotTsSteam,
// PropPlotPhR134a and PropPlotChart make a T-s diagram of water, a P-h
// diagram of R134a and a psychrometric chart (as their PROPPLOT lines draw
// them) and picture the plot window on that plot.
// AxisDialog, TextItemDialog, LineDialog, BoxDialog, StringLabelDialog,
// ScaleLimitsDialog and AllowableStringsDialog picture the plot window's
// item dialogs (on its current plot). DiagramTextDialog and
// DiagramFormattedTextDialog picture the diagram's text item dialog (a new
// input) and the formatted-text dialog (a new text with a reference);
// DiagramFormattedTextInPlace the diagram window in edit mode with a new
// formatted text selected and typed into where it stands.
// ModifyPlot pictures the Modify Plot dialog of the plot shown (ModifyPlotN
// of tab N); ErrorBarDlg
// and HotWirePropDlg the error-bar (Y axis) and data dialogs it opens for
// its last curve.
// CurveFitPlot pictures the curve fit dialog after a quadratic fit of the
// plot's first curve, CurveFitStats its statistics, CurveFitGuess the guess
// values of a typed equation, CurveFitCurve the plot window with the fit
// curve and its legend added; RegressionFit pictures the linear regression
// dialog after a fit of the table's last column on the others,
// RegressionStats its coefficients window and RegressionPlot the plot
// window showing its plot of measured against predicted values.
// A menu item that opens no dialog pictures the frame as the item left it
// (NAME.png; for example CheckUnits, before the windows are tiled).
// PrintDialog pictures File > Print's dialog; PrintPreview the first page
// of its preview (the windows the dialog preselects).
// DiagramRun and DiagramEdit picture the document's diagram window in run
// and in edit mode, DiagramChild the child window of its first hot area
// (DiagramChildEdit in edit mode).
// FormattedEquations pictures the Formatted Equations window
// (FormattedEquations.png) and its whole content (FormattedEquationsAll.png);
// FormattedEquationsPdf prints them into FormattedEquations.pdf.
// MeasuredUncertainties pictures the uncertainty grid of Uncertainty
// Propagation with every measured variable chosen.
// DiagramButtonDialog, DiagramLinkDialog, DiagramCheckBoxDialog and
// DiagramRadioDialog picture the dialogs of a diagram's calculate button,
// link button, check box and radio group.
// Calculator pictures the calculator after a few lines typed into it.
// DiagramEditToolBar pictures the diagram window in edit mode, its tool bar
// floating over a few texts and drawing objects, two of them selected.
// FunctionInfoMath, FunctionInfoFluid, FunctionInfoLibrary,
// FunctionInfoExternal, FunctionInfoSolidLiquid and FunctionInfoPicLib
// picture the Function Information dialog on each of its six categories
// (FunctionInfoPictureLibrary: category 6 on a picture library of USERLIB)
// (a small library is written to FOLDER and loaded for the library
// routines; the test libraries of the build for the external ones).
// StandAlone1 pictures the distributable program's set-up dialog as it
// opens; StandAloneFiles its File Information page, StandAloneReorder its
// reorder page with three programs, StandAloneMessage its Startup page
// with a message and a password; LibraryNotice the notice shown before a
// build, PassWordDlg the password dialog, StartupPicture the start-up
// picture form, StartupMessage the start-up message and StartupMessageLong
// one that is a single word of the longest length kept. DiagramAnimationBar pictures the diagram window in run mode
// with its animation bar; DiagramAviDialog the dialog of a movie item. Questions
// are answered with their
// default button; messages go to stderr. A document that cannot be read
// (or is read only in part) ends the run with exit code 1 and no picture;
// otherwise the code is 0 when the solve succeeded (and what follows it,
// such as an $EXPORT), 1 when not. A picture of the
// splash window is written as splash.png.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/TextCodec.h"
#include "app/ui/HelpWindow.h"
#include "app/BatchSolve.h"
#include "app/ui/AboutBox.h"
#include "app/CommandState.h"
#include "app/ui/MainFrame.h"
#include "macro/ui/CalculatorForm.h"
#include "macro/ui/FuncInfoDlg.h"
#include "macro/ui/MacroWindow.h"
#include "compiler/LibraryFiles.h"
#include "solver/OutsideCalls.h"
#include <QComboBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <QTreeWidget>
#include <fstream>
#include "analysis/ui/AnalysisTestSeams.h"
#include "app/ui/AppTestSeams.h"
#include "app/ui/ProgramStart.h"
#include "app/ui/PreviewDlg.h"
#include "app/ui/PrintDlg.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/UserInterface.h"
#include "macro/MacroRunner.h"
#include "macro/ui/MacroTestSeams.h"
#include "plot/ui/PlotTestSeams.h"
#include "tables/TableState.h"
#include "plot/PlotModel.h"
#include "plot/ui/PlotForm.h"
#include "plot/ui/ContourSetup.h"
#include "plot/ui/ModifyPlot.h"
#include "plot/ui/PlotSetupDlg.h"
#include "tables/ui/LookupPasteDlg.h"
#include "tables/ui/TabInfoDlg.h"
#include "plot/ui/PlotDialogParts.h"
#include "diagram/ui/DiagramTextDlg.h"
#include "tables/ui/TableWindow.h"
#include "analysis/ui/CurveFitDialog.h"
#include "analysis/ui/RegressionDialog.h"
#include "analysis/ui/UncertDlg.h"
#include "core/WindowTable.h"
#include "diagram/ui/DiagramAnimation.h"
#include "diagram/ui/DiagramForm.h"
#include "views/ui/FormattedForm.h"
#include "diagram/ui/DiagramActions.h"
#include "diagram/ui/DiagramForm.h"
#include "app/PrintJob.h"
#include "core/ui/PrintDevice.h"
#include "diagram/DiagramButtons.h"
#include "diagram/ui/DiagramActions.h"
#include "diagram/ui/DiagramForm.h"
#include <QPrinter>
#include "app/Distributable.h"
#include "app/DistributableInfo.h"
#include "app/ui/DistributableStart.h"
#include "views/ui/PassWordDlg.h"
#include "app/ui/StandAloneDlg.h"
#include "diagram/DiagramEditing.h"
#include "diagram/ui/DiagramEditor.h"
#include "diagram/ui/DiagramForm.h"
#include <QImage>
#include <QPainter>
#include "ToolUsage.h"
#include "core/Numbers.h"

namespace {

// Selects the list item with text Text (the first item that starts with it).
void SelectListItem(QListWidget* list, const QString& text) {
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->text().startsWith(text)) {
      list->setCurrentRow(i);
      return;
    }
}

// The Function Information dialog on one category, as NAME says; empty when
// NAME is not one of its items.
std::function<void()> FunctionInfoItem(const std::string& name, kov::TMainFrame* frame, const QDir& out,
                                       const char* exe) {
  static const std::pair<const char*, int> categories[] = {
      {"FunctionInfoMath", 1},    {"FunctionInfoFluid", 2},       {"FunctionInfoLibrary", 3},
      {"FunctionInfoExternal", 4}, {"FunctionInfoSolidLiquid", 5}, {"FunctionInfoPicLib", 6}, {"FunctionInfoPictureLibrary", 7}};
  int category = 0;
  for (const auto& [n, c] : categories)
    if (name == n) category = c;
  if (category == 0) return {};
  if (category == 3) {
    const std::string lib = kov::ToFileName(out.filePath(QStringLiteral("pipes.lib")));
    std::ofstream(lib) << "FUNCTION Area(D)\n  Area := pi*D^2/4\nEND\n\n"
                          "PROCEDURE Flow(D, V : Q, Re)\n  Q := Area(D)*V\n  Re := V*D/1E-6\nEND\n\n"
                          "MODULE Twice(a : b)\n  b = 2*a\nEND\n";
    kov::LoadLibraryFile(lib, true);
  }
  if (category == 4) {
    const QString libs = QFileInfo(kov::FromFileName(exe)).absolutePath() + QStringLiteral("/../outsidelibs/");
    for (const char* f : {"kovtestf.dlf", "kovtestp.dlp"})
      kov::LoadLibraryFile(kov::ToFileName(libs + QString::fromLatin1(f)), true);
  }
  // 7: category 6 on its first picture library (one the data folder's USERLIB holds).
  const bool pictures = category == 7;
  if (pictures) category = 6;
  return [frame, category, pictures] {
    auto shown = kov::MacroTestSeams().ExecFuncInfo;
    kov::MacroTestSeams().ExecFuncInfo = [category, pictures](kov::TFuncInfoDlg& d) {
      d.Radio(category)->setEnabled(true);
      if (pictures)
        for (int i = 0; i < d.PicLibBox->count(); ++i)
          if (d.PicLibBox->itemData(i).toInt() < 2000) {
            d.PicLibBox->setCurrentIndex(i);
            d.PicLibBoxChange();
            break;
          }
      d.SelectCategory(category);
      if (category == 1) SelectListItem(d.ListBox1, QStringLiteral("CONVERT"));
      if (category == 2) {
        SelectListItem(d.ListBox2, QStringLiteral("Water"));
        d.ListBox2Click();
        SelectListItem(d.ListBox1, QStringLiteral("Enthalpy"));
        d.ListBox1Click();
      }
      if ((category == 3 || category == 4) && d.Outline1->topLevelItemCount() > 0) {
        QTreeWidgetItem* top = d.Outline1->topLevelItem(0);
        // A routine of the first file: the second of a library, the first of outside routines.
        const int child = category == 3 ? 1 : 0;
        d.Outline1->setCurrentItem(top->childCount() > child ? top->child(child) : top);
      }
      if (category == 5) {
        SelectListItem(d.ListBox1, QStringLiteral("k_"));
        d.ListBox1Click();
        SelectListItem(d.ListBox2, QStringLiteral("Aluminum"));
        d.ListBox2Click();
      }
      if (category == 6 && d.GridList->isVisibleTo(&d) && d.GridList->rowCount() > 3) {
        d.GridList->selectRow(2);
        d.GridListClick(2);
      }
      return d.exec();
    };
    frame->Item("FunctionInfo1")->trigger();
    kov::MacroTestSeams().ExecFuncInfo = shown;
  };
}

// The distributable program's dialogs named by NAME (see the head of the
// file); empty when NAME names none of them.
std::function<void()> DistributableItem(const std::string& name, kov::TMainFrame* frame, const std::string& document) {
  if (name == "StandAloneFiles" || name == "StandAloneReorder" || name == "StandAloneMessage") {
    return [=] {
      kov::TStandAloneDlg d(document, frame);
      if (name == "StandAloneMessage") {
        d.ShowMessageCB->setChecked(true);
        d.PassWDCB->setChecked(true);
        d.PasswordEdit->setText(QStringLiteral("secret"));
      } else if (name == "StandAloneReorder") {
        // A separator line ("-"), written so that GCC 12 sees no overlap.
        d.Info().Slot(2).FileName.assign(1, '-');
        d.Info().Slot(3) = d.Info().Slot(1);
        d.Info().Slot(3).MenuText += " (metric)";
        d.SelectPage(2);
      } else {
        d.FH1->setText(QStringLiteral("../HELP/PUMP.HTM"));
        d.SelectPage(1);
      }
      d.exec();
    };
  }
  if (name == "LibraryNotice") {
    return [=] {
      kov::TStdAloneMsgDlg d(document + ".EXE", frame->ExeDir, frame);
      d.IncludeFiles({kov::FromFileName(document)});
      d.exec();
    };
  }
  if (name == "PassWordDlg") {
    return [] {
      kov::TPassWordDlg d(false);
      d.exec();
    };
  }
  if (name == "StartupMessage" || name == "StartupMessageLong") {
    // The packaged program's start-up message; Long: a word of the longest
    // message the program keeps, without a blank.
    return [frame, name] {
      kov::TDistributableInfo& info = kov::Distributable().Info;
      const kov::TDistributableInfo saved = info;
      info.StartupKind = 1;
      info.StartupText = name == "StartupMessage"
                             ? std::string("Pump sizing for the plant's cooling loop. Enter the flow and the head, then Solve.")
                             : std::string(kov::DistributableStartupTextSize - 1, 'W');
      kov::ShowDistributableStartup(frame);
      info = saved;
    };
  }
  if (name == "StartupPicture") {
    return [frame] {
      QImage picture(480, 260, QImage::Format_RGB32);
      picture.fill(QColor(0x1F, 0x4E, 0x9A));
      QPainter p(&picture);
      p.setPen(Qt::white);
      p.setFont(QFont(QStringLiteral("Liberation Sans"), 20));
      p.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("Pump sizing\nstart-up picture"));
      p.end();
      kov::TSAStartup d(picture, QStringLiteral("PUMP.EXE"), frame);
      d.exec();
    };
  }
  return {};
}

// A table window's command named by NAME (see the head of the file); empty
// when NAME names none or the window's table does not exist.
std::function<void()> TableWindowItem(const std::string& name) {
  static const std::pair<const char*, int32_t> kinds[] = {
      {"Parametric", kov::tkParametric}, {"Lookup", kov::tkLookup}, {"Arrays", kov::tkArrays},
      {"Integral", kov::tkIntegral}};
  for (const auto& [prefix, kind] : kinds) {
    const std::string p(prefix);
    if (name.compare(0, p.size(), p) != 0) continue;
    const std::string rest = name.substr(p.size());
    kov::TTableWindow* w = kov::ShowTableWindow(kind);
    if (!w) return {};
    if (rest == "TabInformation" && w->OnTabInformation)
      return [w] { w->OnTabInformation(*w, std::max(w->Model()->TableNo - 1, 0)); };
    if (rest == "Properties2" && w->OnFormatColumn) return [w] { w->OnFormatColumn(*w, 1); };
    if (rest == "PasteSpecial" && kind == kov::tkLookup) return [w] { kov::LookupPasteSpecial(*w); };
    // The window is pictured afterwards with the selection it had.
    const kov::TGridRect selection = w->Model()->Selection;
    // The row menu's items act on rows 2..3 (on row 1 of a one-row table).
    const bool rowItem = rest == "InsertRows1" || rest == "DeleteRows1" || rest == "ClearRows1" ||
                         rest == "SetBorder1" || rest == "ShowSum";
    if (rowItem) {
      const int last = std::min(3, kov::Tables.TableRows[kind]);
      w->Model()->Selection = kov::TGridRect{1, std::min(2, last), w->Model()->GridCols - 1, last};
    }
    QMenu* menu = rowItem ? w->PrepareContextMenu(0, w->Model()->Selection.Top) : w->PrepareContextMenu(1, 0);
    QAction* a = menu ? menu->findChild<QAction*>(QString::fromStdString(rest)) : nullptr;
    if (!a || !a->isEnabled()) {
      w->Model()->Selection = selection;
      return {};
    }
    return [a, window = QPointer<kov::TTableWindow>(w), selection] {
      a->trigger();
      if (!window || !window->Model()) return;
      window->Model()->Selection = selection;
      window->Refresh();
    };
  }
  return {};
}

// The curve fit and regression items (see the head of the file); empty
// for any other name.
std::function<void()> FitItem(const std::string& name) {
  using kov::TCurveFitDlg;
  using kov::TLinearRegressionDlg;
  auto fitted = [](TCurveFitDlg& d) {
    // The quadratic even when the last use left another form chosen.
    d.SpinDIG->setValue(2);
    d.SpinDIGChange(2);
    d.OKBtnClick();
  };
  auto withFit = [](std::function<int(TCurveFitDlg&)> exec) {
    return [exec] {
      auto shown = kov::AnalysisTestSeams().ExecCurveFit;
      kov::AnalysisTestSeams().ExecCurveFit = exec;
      kov::OpenCurveFitDialog();
      kov::AnalysisTestSeams().ExecCurveFit = shown;
    };
  };
  if (name == "CurveFitPlot") return withFit([fitted](TCurveFitDlg& d) {
      fitted(d);
      return d.exec();
    });
  if (name == "CurveFitStats") return withFit([fitted](TCurveFitDlg& d) {
      fitted(d);
      d.StatsBtnClick();
      return static_cast<int>(QDialog::Rejected);
    });
  if (name == "CurveFitCurve") return withFit([fitted](TCurveFitDlg& d) {
      fitted(d);
      d.OKBtnClick();
      return d.result();
    });
  if (name == "CurveFitGuess") return withFit([](TCurveFitDlg& d) {
      d.UserBClick();
      d.UserEqn->setPlainText(QStringLiteral("%1 = a0 + a1*%2 + a3*%2^2").arg(d.YName->text(), d.XName->text()));
      d.OKBtnClick();
      return static_cast<int>(QDialog::Rejected);
    });
  // The last column on the others (at most three), order 2, fitted.
  auto regression = [](std::function<void(TLinearRegressionDlg&)> then) {
    return [then] {
      auto shown = kov::AnalysisTestSeams().ExecLinearRegression;
      kov::AnalysisTestSeams().ExecLinearRegression = [then](TLinearRegressionDlg& d) {
        const int n = d.ListBox1->count();
        if (n < 2) return static_cast<int>(QDialog::Rejected);
        d.ListBox1->setCurrentRow(n - 1);
        d.ListBox1Click();
        for (int i = 0; i < std::min(n - 1, 3); ++i) d.ListBox2->item(i)->setSelected(true);
        d.ListBox2Click();
        d.OKBtnClick();
        then(d);
        return static_cast<int>(QDialog::Rejected);
      };
      kov::OpenLinearRegressionDialog();
      kov::AnalysisTestSeams().ExecLinearRegression = shown;
    };
  };
  if (name == "RegressionFit") return regression([](TLinearRegressionDlg& d) { d.exec(); });
  if (name == "RegressionStats") return regression([](TLinearRegressionDlg& d) { d.StatsBtnClick(); });
  if (name == "RegressionPlot") return regression([](TLinearRegressionDlg& d) { d.ExcludeBtnClick(); });
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  if (kovtools::UsageAsked(argc, argv, "usage: kovshot DOCUMENT FOLDER [WIDTHxHEIGHT] [--item NAME ...]")) return 0;
  if (argc < 3) {
    std::fprintf(stderr, "usage: kovshot DOCUMENT FOLDER [WIDTHxHEIGHT] [--item NAME ...]\n");
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  kov::AdoptUserLocaleNumbers();
  int width = 1200, height = 800;
  std::vector<std::string> items;
  for (int i = 3; i < argc; ++i) {
    if (std::string(argv[i]) == "--item" && i + 1 < argc) items.push_back(argv[++i]);
    else std::sscanf(argv[i], "%dx%d", &width, &height);
  }
  // Names from the command line are the file system's, as they are.
  const QString document = QFileInfo(kov::FromFileName(argv[1])).absoluteFilePath();
  if (!QFileInfo(document).isFile()) {
    std::fprintf(stderr, "kovshot: %s is not a file\n", argv[1]);
    return 2;
  }
  QDir out(kov::FromFileName(argv[2]));
  if (!out.mkpath(QStringLiteral("."))) {
    std::fprintf(stderr, "kovshot: cannot make the folder %s\n", argv[2]);
    return 2;
  }
  kov::TMainFrame* frame = kov::StartToolFrame(argv[0]);
  frame->resize(width, height);
  // A document that cannot be read (its message is on stderr) is not
  // pictured: the frame would show an empty document solved in its place.
  if (!frame->OpenFileName(kov::ToFileName(document))) {
    std::fprintf(stderr, "kovshot: %s cannot be read as a document: nothing is pictured\n", argv[1]);
    delete frame;
    return 1;
  }
  frame->Solve1Click();
  int written = 0;
  QStringList itemPictures;
  for (const std::string& item : items) {
    // The plot window and its tabs, pictured as they are shown.
    if (item == "PlotWindow" || item == "PlotScrolled" || item.rfind("PlotTab", 0) == 0) {
      kov::TPlotForm* w = kov::ShowPlotWindow();
      const int tab = item == "PlotWindow" ? 0 : item == "PlotScrolled" ? 1 : std::atoi(item.c_str() + 7);
      if (!w || tab < 0 || tab > kov::Plots.Count()) {
        std::fprintf(stderr, "kovshot: no plot for %s\n", item.c_str());
        continue;
      }
      if (tab >= 1) w->SelectTab(tab - 1);
      for (int i = 0; i < 5; ++i) QApplication::processEvents();
      if (item == "PlotScrolled" && w->SubWindow()) {
        w->SubWindow()->resize(420, 320);
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        w->VerticalScrollBar()->setValue(40);
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
      }
      QWidget* host = w->SubWindow() ? static_cast<QWidget*>(w->SubWindow()) : w;
      if (host->grab().save(out.filePath(QString::fromStdString(item) + QStringLiteral(".png")))) ++written;
      itemPictures << QString::fromStdString(item);
      continue;
    }
    // The diagram window in run mode with its animation bar shown, a line
    // and a text item on it.
    if (item == "DiagramAnimationBar") {
      kov::TDiagramForm* d = kov::CreateDiagramForm(frame->ClientArea());
      kov::TDiagramModel& m = kov::Diagram();
      kov::TDiagramObject line;
      line.Rec.ObjRect = {20, 20, 260, 90};
      line.Rec.Corner = 3;
      m.Objects().push_back(line);
      m.NewText("Animation", kov::dkText, 0).Bounds = {30, 100, 9999, 9999};
      m.Empty = false;
      d->SetEditMode(false);
      d->Show();
      d->Animation().ShowBar({20, 140});
      if (d->SubWindow()) d->SubWindow()->resize(520, 300);
      for (int i = 0; i < 5; ++i) QApplication::processEvents();
      QWidget* host = d->SubWindow() ? static_cast<QWidget*>(d->SubWindow()) : static_cast<QWidget*>(d);
      if (host->grab().save(out.filePath(QString::fromStdString(item) + QStringLiteral(".png")))) ++written;
      itemPictures << QString::fromStdString(item);
      continue;
    }
    // The macro window at the bottom of the frame, recording a few lines.
    if (item == "MacroWindow") {
      kov::Commands.Frame.MacroFileName = kov::ToFileName(out.filePath(QStringLiteral("kovshot.emf")));
      kov::TMacroWindow* w = kov::CreateMacroWindow();
      frame->Solve1Click();
      w->MacroMemoAdd("NewTable 'Table 1'  Runs=10 x y ");
      w->MacroMemoAdd("SolveTable 'Table 1' Rows=1..10");
      for (int i = 0; i < 5; ++i) QApplication::processEvents();
      if (frame->grab().save(out.filePath(QStringLiteral("MacroWindow.png")))) ++written;
      itemPictures << QStringLiteral("MacroWindow");
      continue;
    }
    // Property plots drawn by their macro lines, pictured in the plot window.
    static const std::pair<const char*, std::vector<const char*>> propertyPlots[] = {
        {"PropPlotTsSteam", {"UNITS C KPA MASS KJ", "PROPPLOT STEAM TS 4 10 100 1000 10000 2 0.01 1 DOQLINES"}},
        {"PropPlotPhR134a", {"UNITS C KPA MASS KJ", "PROPPLOT R134A PH 5 -20 0 20 40 60 2 1 1.1 DOQLINES"}},
        {"PropPlotChart", {"UNITS C KPA MASS KJ", "PROPPLOT AIRH2O PSY 3 10 20 25 3 0.8 0.85 0.9 P 101.325"}}};
    bool propertyPlot = false;
    for (const auto& [name, statements] : propertyPlots) {
      if (item != name) continue;
      propertyPlot = true;
      for (const char* statement : statements) {
        bool matched = false;
        kov::ExecuteMacroStatement(statement, matched, false);
      }
      kov::TPlotForm* w = kov::ShowPlotWindow();
      if (!w || kov::Run.ErrorCode > 0) {
        std::fprintf(stderr, "kovshot: no plot for %s (error %d)\n", item.c_str(), kov::Run.ErrorCode);
        kov::Run.ErrorCode = 0;
        break;
      }
      w->RebuildTabs(false);
      w->SelectTab(kov::Plots.Count() - 1);
      for (int i = 0; i < 5; ++i) QApplication::processEvents();
      QWidget* host = w->SubWindow() ? static_cast<QWidget*>(w->SubWindow()) : w;
      if (host->grab().save(out.filePath(QString::fromStdString(item) + QStringLiteral(".png")))) ++written;
      itemPictures << QString::fromStdString(item);
    }
    if (propertyPlot) continue;
    // The help window, open at a message of the manual's page of messages.
    if (item == "HelpWindow") {
      const std::string page = kov::FindDataFolder("") + "help/messages.htm#m385";
      if (kov::THelpWindow* h = kov::THelpWindow::ShowPage(page)) {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        if (h->grab().save(out.filePath(QStringLiteral("HelpWindow.png")))) ++written;
        itemPictures << QStringLiteral("HelpWindow");
        h->close();
      }
      continue;
    }
    // The calculator, after a few lines.
    if (item == "Calculator") {
      kov::TCalculator* c = kov::ShowCalculator(frame);
      for (const char* line : {"?2*3", "Z=2*3", "?Z*1E7", "?(x+1)/3", "?sqrt(Z)"}) {
        c->Editor()->moveCursor(QTextCursor::End);
        c->Editor()->insertPlainText(QString::fromLatin1(line));
        c->EnterPressed();
      }
      for (int i = 0; i < 5; ++i) QApplication::processEvents();
      if (c->grab().save(out.filePath(QStringLiteral("Calculator.png")))) ++written;
      itemPictures << QStringLiteral("Calculator");
      c->hide();
      continue;
    }
    // The diagram window in edit mode with a selection.
    if (item == "DiagramEditToolBar") {
      kov::TDiagramModel& m = kov::Diagram();
      kov::TDiagramForm* d = kov::DiagramForm();
      if (!d) continue;
      frame->Item("DiagramWindow1")->trigger();
      d->SubWindow()->setGeometry(0, 0, 640, 420);
      if (!d->EditMode()) d->SetEditMode(true);
      auto text = [&](const char* t, int x, int y, int w) {
        kov::TDiagramTextRec values;
        values.Text = t;
        values.Bounds = {static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x + w),
                         static_cast<int16_t>(y + 20)};
        return d->Editor().AddTextItem(values, QPoint(x, y));
      };
      text("Pump", 90, 60, 60);
      text("Heat exchanger", 270, 60, 120);
      auto shape = [&](uint8_t kind, int l, int t, int r, int b, uint32_t fill, int fillStyle) {
        kov::TDiagramObject o = kov::NewDrawingObject(m, kind, 0);
        o.Rec.ObjRect = {static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r),
                         static_cast<int16_t>(b)};
        o.Rec.FillColor = fill;
        o.Rec.FillStyle = static_cast<int16_t>(fillStyle);
        o.Rec.LineType = 2;
        m.Objects().push_back(o);
        return &m.Objects().back();
      };
      shape(kov::doEllipse, 80, 90, 160, 170, 0xA0D0F0, 1);  // colour values are 0x00BBGGRR
      shape(kov::doRectangle, 260, 90, 400, 170, 0xC0E0C0, 1)->Rec.Corner = 16;
      kov::TDiagramObject* pipe = shape(kov::doLine, 160, 130, 260, 130, 0, 0);
      pipe->Rec.ArrowStyle = 1;
      pipe->Rec.Corner = 4;
      shape(kov::doRectangle, 300, 220, 420, 300, 0xFFFFFF, 4);
      m.Objects()[1].Rec.Selected = 1;
      m.Objects()[2].Rec.Selected = 1;
      m.Texts[1].Selected = 1;
      d->Editor().UpdateToolbarButtons();
      d->Surface()->update();
      for (int i = 0; i < 5; ++i) QApplication::processEvents();
      if (d->SubWindow()->grab().save(out.filePath(QStringLiteral("DiagramEditToolBar.png")))) ++written;
      itemPictures << QStringLiteral("DiagramEditToolBar");
      continue;
    }
    QAction* action = frame->Item(item.c_str());
    std::function<void()> run;
    // The object name of the dialog to picture; any modal dialog when empty.
    QString wanted;
    if ((run = FunctionInfoItem(item, frame, out, argv[0]))) {
      wanted = QStringLiteral("FuncInfoDlg");
    } else if ((run = DistributableItem(item, frame, kov::ToFileName(document)))) {
      // Pictured as they open.
    } else if (item == "PlotSavePicture") {
      // The tab information's Save of the plot on show.
      run = [] {
        kov::TPlotForm* w = kov::ShowPlotWindow();
        if (!w) return;
        auto shown = kov::PlotTestSeams().ExecTabInfo;
        kov::PlotTestSeams().ExecTabInfo = [](kov::TTabInfoDlg&) { return kov::TTabInfoDlg::ResultSave; };
        w->TabInformation(std::max(w->TabBar()->currentIndex(), 0));
        kov::PlotTestSeams().ExecTabInfo = shown;
      };
    } else if (item == "PlotSetupY") {
      run = [] {
        auto shown = kov::PlotTestSeams().ExecPlotSetup;
        kov::PlotTestSeams().ExecPlotSetup = [](kov::TPlotSetup& d) {
          if (d.ListBoxY->count() > 1) {
            d.ListBoxY->item(1)->setSelected(true);
            d.ListBoxYClick();
          }
          return d.exec();
        };
        kov::OpenPlotSetup(false, false);
        kov::PlotTestSeams().ExecPlotSetup = shown;
      };
    } else if (item == "ContourSetupLines" || item == "ContourSetupBands" || item == "ContourSetup3D") {
      // Made without a picture of the dialog: OK is pressed at once.
      auto shown = kov::PlotTestSeams().ExecContourSetup;
      kov::PlotTestSeams().ExecContourSetup = [item](kov::TContourSetup& d) {
        QRadioButton* type = item == "ContourSetupLines"   ? d.LinesB
                             : item == "ContourSetupBands" ? d.BandsB
                                                           : d.Plot3DRB;
        type->click();
        d.OKBtnClick();
        return d.result();
      };
      kov::OpenContourSetup(false);
      kov::PlotTestSeams().ExecContourSetup = shown;
      for (int i = 0; i < 5; ++i) QApplication::processEvents();
      continue;
    } else if (item.rfind("ModifyPlot", 0) == 0 || item == "ErrorBarDlg" || item == "HotWirePropDlg") {
      // The Modify Plot dialog on the plot shown (ModifyPlotN: on tab N), or
      // the dialog it opens for the Y error bars or the data of its last curve.
      run = [item] {
        kov::TPlotForm* w = kov::ShowPlotWindow();
        if (!w) return;
        const int tab = item.rfind("ModifyPlot", 0) == 0 ? std::atoi(item.c_str() + 10) : 0;
        if (tab >= 1 && tab <= kov::Plots.Count()) w->SelectTab(tab - 1);
        auto shown = kov::PlotTestSeams().ExecModifyPlot;
        if (item.rfind("ModifyPlot", 0) != 0)
          kov::PlotTestSeams().ExecModifyPlot = [item](kov::TModPlot& d) {
            if (item == "ErrorBarDlg") {
              d.ErrorBarsYCB->setChecked(false);
              d.ErrorBarsYCB->setChecked(true);
            } else {
              d.AutoUpdate->setChecked(true);
              d.HotWirePropsBClick();
            }
            d.reject();
            return 0;
          };
        kov::OpenModifyPlot();
        kov::PlotTestSeams().ExecModifyPlot = shown;
      };
    } else if (item == "DiagramRun" || item == "DiagramEdit" || item == "DiagramChild" || item == "DiagramChildEdit") {
      // The document's diagram window in run mode (values in its inputs and
      // outputs) or in edit mode (status bar, grid, hidden items drawn), or
      // the child window its first hot area opens.
      kov::TDiagramForm* d = kov::CreateDiagramForm(frame->ClientArea());
      frame->Item("DiagramWindow1")->trigger();
      d->SetEditMode(item == "DiagramEdit");
      d->FormActivate();
      // Solved with the diagram shown, so that its inputs take part.
      if (item == "DiagramRun") frame->Item("Solve1")->trigger();
      d->Show();
      if (QMdiSubWindow* sub = d->SubWindow()) frame->ClientArea()->setActiveSubWindow(sub);
      kov::TDiagramForm* shown = item.rfind("DiagramChild", 0) == 0 ? kov::OpenHotAreaWindow(0) : d;
      if (!shown) continue;
      if (item == "DiagramChildEdit") shown->SetEditMode(true);
      QWidget* host = shown->SubWindow() ? static_cast<QWidget*>(shown->SubWindow()) : shown;
      host->resize(std::max(host->width(), 560), std::max(host->height(), 400));
      for (int i = 0; i < 5; ++i) QApplication::processEvents();
      if (host->grab().save(out.filePath(QString::fromStdString(item) + QStringLiteral(".png")))) ++written;
      itemPictures << QString::fromStdString(item);
      d->SetEditMode(false);
      shown->SetEditMode(false);
      continue;
    } else if (item == "FormattedEquations") {
      // The Formatted Equations window of the document, tall enough to show
      // most of it.
      if (!kov::ShowFormattedEquations()) continue;
      auto* w = dynamic_cast<kov::TFormattedForm*>(kov::WindowInSlot(kov::wsFormatted));
      if (!w) continue;
      for (int i = 0; i < 5; ++i) QApplication::processEvents();
      QWidget* host = w->SubWindow() ? static_cast<QWidget*>(w->SubWindow()) : w;
      host->resize(std::max(host->width(), 980), std::max(host->height(), 900));
      w->ScrollArea()->verticalScrollBar()->setValue(0);
      for (int i = 0; i < 5; ++i) QApplication::processEvents();
      if (host->grab().save(out.filePath(QStringLiteral("FormattedEquations.png")))) ++written;
      // The whole content as one picture as well.
      QWidget* canvas = w->Canvas();
      if (canvas->grab().save(out.filePath(QStringLiteral("FormattedEquationsAll.png")))) ++written;
      itemPictures << QStringLiteral("FormattedEquations");
      continue;
    } else if (item == "FormattedEquationsPdf") {
      // The formatted equations printed through the print-job service into
      // FormattedEquations.pdf.
      QPrinter printer(QPrinter::HighResolution);
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(out.filePath(QStringLiteral("FormattedEquations.pdf")));
      kov::TQtPrintDevice device(printer);
      const kov::TWindowPrinter& print = kov::WindowPrinter(kov::pkFormatted);
      if (print && kov::RunPrintJob(device, "formatted", 1, [&](kov::TQtPrintDevice&) { print(0); }))
        ++written;
      continue;
    } else if ((run = FitItem(item))) {
      if (item == "RegressionPlot" || item == "CurveFitCurve") {
        run();
        kov::TPlotForm* w = kov::ShowPlotWindow();
        if (!w) continue;
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        QWidget* host = w->SubWindow() ? static_cast<QWidget*>(w->SubWindow()) : w;
        if (host->grab().save(out.filePath(QString::fromStdString(item) + QStringLiteral(".png")))) ++written;
        itemPictures << QString::fromStdString(item);
        continue;
      }
    } else if (item == "PreferencesFolders" && frame->Item("Preferences1")) {
      // The preferences dialog on its last page, the folders.
      wanted = QStringLiteral("PreferencesFoldersPage");
      run = [frame] {
        QTimer turn;
        turn.setInterval(20);
        QObject::connect(&turn, &QTimer::timeout, [&turn] {
          QWidget* d = QApplication::activeModalWidget();
          auto* tabs = d ? d->findChild<QTabWidget*>() : nullptr;
          if (!tabs) return;
          turn.stop();
          tabs->setCurrentIndex(tabs->count() - 1);
          d->setObjectName(QStringLiteral("PreferencesFoldersPage"));
        });
        turn.start();
        frame->Item("Preferences1")->trigger();
      };
    } else if (item == "PrintDialog") {
      wanted = QStringLiteral("PrintDlg");
      run = [frame] { frame->Item("Print1")->trigger(); };
    } else if (item == "PrintPreview") {
      // File > Print, then Preview: the first page as the preview shows it,
      // then Done and the print dialog closed.
      const QString file = out.filePath(QStringLiteral("PrintPreview.png"));
      auto answer = kov::AppTestSeams().AnswerPreviewWait;
      kov::AppTestSeams().AnswerPreviewWait = [&written, file](kov::TPreviewDlg& p) {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        if (p.grab().save(file)) ++written;
        return int(kov::pcDone);
      };
      QTimer press;
      press.setInterval(100);
      QObject::connect(&press, &QTimer::timeout, [&press] {
        auto* d = qobject_cast<kov::TPrintDlg*>(QApplication::activeModalWidget());
        if (!d) return;
        press.stop();
        d->PreviewButtonClick();
        d->reject();
      });
      press.start();
      frame->Item("Print1")->trigger();
      press.stop();
      kov::AppTestSeams().AnswerPreviewWait = answer;
      for (int i = 0; i < 5; ++i) QApplication::processEvents();
      continue;
    } else if (item == "LatexReportDialog" && frame->Item("CreateLaTEXreport1")) {
      wanted = QStringLiteral("MakeLatexDlg");
      run = [frame] { frame->Item("CreateLaTEXreport1")->trigger(); };
    } else if (item == "MeasuredUncertainties" && frame->Item("UncertaintyPropagation1")) {
      wanted = QStringLiteral("MeasuredUncertainties");
      // The uncertainty dialog opens the grid over every measured variable.
      run = [frame] {
        QTimer open;
        open.setInterval(50);
        QObject::connect(&open, &QTimer::timeout, [&open] {
          auto* d = qobject_cast<kov::TUncert*>(QApplication::activeModalWidget());
          if (!d) return;
          open.stop();
          for (int i = 0; i < d->ListBox2()->count(); ++i) d->ListBox2()->item(i)->setSelected(true);
          d->SetUncertBClick();
        });
        open.start();
        frame->Item("UncertaintyPropagation1")->trigger();
      };
    } else if (item == "DiagramZoomDialog") {
      // The diagram's Resize window: its "Change Window Size" dialog.
      wanted = QStringLiteral("DiagZoomDlg");
      run = [] {
        if (kov::TDiagramForm* form = kov::DiagramForm()) kov::DiagramResizeWindow(*form);
      };
    } else if (item == "DiagramButtonDialog" || item == "DiagramLinkDialog" || item == "DiagramCheckBoxDialog" ||
               item == "DiagramRadioDialog") {
      // The dialogs of a diagram's calculate button, link button, check box
      // and radio group, each opened on an example item that goes again.
      wanted = item == "DiagramCheckBoxDialog" ? QStringLiteral("CheckBoxDlg")
               : item == "DiagramRadioDialog"  ? QStringLiteral("RadioDlg")
                                               : QStringLiteral("DiagramButtonDialog");
      run = [item] {
        kov::TDiagramForm* form = kov::DiagramForm();
        if (!form) return;
        kov::TDiagramModel& m = kov::Diagram();
        if (item == "DiagramCheckBoxDialog") {
          kov::TDiagramCheckBox c;
          c.Caption = "Insulated pipe";
          c.UncheckedText = "U = 25 [W/m^2-K]";
          c.CheckedText = "U = 2 [W/m^2-K]";
          c.ExecuteOnChange = 1;
          m.CheckBoxes.push_back(c);
          kov::ExecCheckBoxDialog(*form, static_cast<int>(m.CheckBoxes.size()) - 1, QPoint());
          m.CheckBoxes.pop_back();
        } else if (item == "DiagramRadioDialog") {
          kov::TDiagramRadioGroup g;
          g.Caption = "Fluid";
          g.Buttons = {"Water", "R134a", "Air"};
          g.ButtonTexts = {"F$ = 'Water'", "F$ = 'R134a'", "F$ = 'Air'"};
          g.Height = 100;
          m.RadioGroups.push_back(g);
          kov::ExecRadioGroupDialog(*form, static_cast<int>(m.RadioGroups.size()) - 1, QPoint());
          m.RadioGroups.pop_back();
        } else {
          kov::TDiagramButton b;
          b.Kind = item == "DiagramLinkDialog" ? kov::dbLink : kov::dbCalculate;
          b.Caption = item == "DiagramLinkDialog" ? "Pump data" : "Calculate";
          b.Setting = static_cast<int16_t>(item == "DiagramLinkDialog" ? int(kov::laMacro) : int(kov::caSolveTable));
          b.Target = "PUMP.EMF X, Y";
          b.Icon = 2;
          b.NoIcon = 0;
          b.Bounds = {25, 25, 125, 50};
          m.Buttons.push_back(b);
          kov::ExecButtonDialog(*form, static_cast<int>(m.Buttons.size()) - 1, b.Kind, QPoint());
          m.Buttons.pop_back();
        }
      };
    } else if (item == "DiagramAviDialog") {
      // The movie item's dialog, opened on an item whose stored frame size
      // (352 x 240) makes the aspect lock usable; the item goes again.
      wanted = QStringLiteral("DiagAVIDlg");
      run = [] {
        kov::TDiagramForm* form = kov::DiagramForm();
        if (!form) return;
        kov::TDiagramModel& m = kov::Diagram();
        kov::TDiagramButton b;
        b.Kind = kov::dbMovie;
        b.Target = "pump_startup.avi";
        b.Bounds = {25, 25, 201, 145};
        b.MovieFlag49 = 1;
        b.MovieFlags = {1, 1, 0};
        b.MovieValue55 = 352;
        b.MovieValue57 = 240;
        m.Buttons.push_back(b);
        kov::ExecButtonDialog(*form, static_cast<int>(m.Buttons.size()) - 1, b.Kind, QPoint());
        if (!m.Buttons.empty() && m.Buttons.back().Target == b.Target) m.Buttons.pop_back();
      };
    } else if (action && action->isEnabled()) {
      run = [action] { action->trigger(); };
    } else {
      run = TableWindowItem(item);
    }
    if (!run) run = kov::PlotDialogItem(item);
    const bool diagramItem = !run;
    if (!run) run = kov::DiagramShotItem(item);
    if (!run) {
      std::fprintf(stderr, "kovshot: no available menu item %s\n", item.c_str());
      continue;
    }
    // A modal dialog runs its own event loop inside trigger(): the timer
    // fires there, pictures the dialog and closes it.
    // Once pictured, the dialogs still open (those the pictured one was
    // opened from) are closed too.
    QTimer poll;
    poll.setInterval(100);
    bool pictured = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal) return;
      if (!pictured && !wanted.isEmpty() && modal->objectName() != wanted) return;
      if (!pictured && modal->grab().save(out.filePath(QString::fromStdString(item) + QStringLiteral(".png")))) ++written;
      pictured = true;
      if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
      else modal->close();
    });
    poll.start();
    run();
    poll.stop();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    // A menu item that opened no dialog: the frame as the item left it, its
    // windows where and as large as they opened (the end tiles them).
    if (!pictured && (action || diagramItem) && !itemPictures.contains(QString::fromStdString(item)) &&
        frame->grab().save(out.filePath(QString::fromStdString(item) + QStringLiteral(".png")))) {
      ++written;
      itemPictures << QString::fromStdString(item);
    }
  }
  // Tile the shown windows so that each is seen.
  frame->ClientArea()->tileSubWindows();
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  frame->Idle();
  if (frame->grab().save(out.filePath(QStringLiteral("frame.png")))) ++written;
  for (QMdiSubWindow* sub : frame->ClientArea()->subWindowList()) {
    if (!sub->isVisible() || !sub->widget()) continue;
    QString name = sub->widget()->objectName();
    if (name.isEmpty()) name = sub->windowTitle().remove(QLatin1Char(' '));
    if (name.isEmpty()) name = QStringLiteral("window%1").arg(written);
    // A window an item pictured already keeps that picture.
    if (itemPictures.contains(name)) name += QStringLiteral("-tiled");
    if (sub->grab().save(out.filePath(name + QStringLiteral(".png")))) ++written;
  }
  {
    kov::TAboutBox splash(frame);
    splash.show();
    splash.WaitEvent(1);  // as the user sees it: Continue shown
    QApplication::processEvents();
    if (splash.grab().save(out.filePath(QStringLiteral("splash.png")))) ++written;
  }
  std::printf("%d pictures written to %s\n", written, argv[2]);
  // A solution whose after-work failed (an $EXPORT) is no success, as for kovsolve.
  const int code =
      frame->LastOutcome.Status == kov::TSolveStatus::Solved && frame->LastOutcome.AfterSolveError <= 0 ? 0 : 1;
  delete frame;
  return code;
}
