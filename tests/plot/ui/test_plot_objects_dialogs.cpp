// The text item, line and box dialogs on the plot window, reached as the
// user reaches them (Add Text, a double click on a text item, the pop-up
// menu's Properties of an object), and the three small dialogs. The plot
// rectangle is (100, 50) - (500, 350) with X 0..10 and Y 0..50 and two
// curves of eleven points.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>

#include "FrameTest.h"
#include "core/ProgramState.h"
#include "plot/PlotModel.h"
#include "plot/ui/ObjectDialogs.h"
#include "plot/ui/PlotForm.h"
#include "plot/ui/PlotFormEditing.h"
#include "plot/ui/PlotTestSeams.h"
#include "plot/ui/SmallPlotDialogs.h"
#include "plot/ui/TextItemDialog.h"

namespace kovtest {
namespace {

using kov::Extended;

class PlotItemDialogsTest : public FrameTest {
 protected:
  void TearDown() override {
    kov::PlotTestSeams().ExecTextDialog = [](kov::TPlotTextDlg& d) { return d.exec(); };
    kov::PlotTestSeams().ExecLineDialog = [](kov::TPlotLineDlg& d) { return d.exec(); };
    kov::PlotTestSeams().ExecBoxDialog = [](kov::TPlotBoxDlg& d) { return d.exec(); };
    kov::Plots.Reset();
    FrameTest::TearDown();
  }
  static kov::TPlotForm* Window() {
    kov::TPlotRec& p = kov::CreateMPRPtr();
    p.FrameLeft = 100;
    p.FrameTop = 50;
    p.FrameRight = 500;
    p.FrameBottom = 350;
    p.Settings.PlotRect = {100, 50, 500, 350};
    for (int k = 1; k <= 2; ++k) {
      kov::TPlotCurveRec c;
      c.AxisName = {"", "x", k == 1 ? "y" : "z"};
      c.LineType = 1;
      c.Color = static_cast<int16_t>(k);
      c.ScaleMin = {0, 0, 0};
      c.ScaleMax = {0, 10, 50};
      c.Divisions = {0, 5, 5};
      std::vector<Extended> x, y;
      for (int i = 0; i <= 10; ++i) {
        x.push_back(i);
        y.push_back(k * i);
      }
      c.SetPoints(x, y);
      p.Settings.Curves.push_back(c);
    }
    kov::TPlotForm* w = kov::ShowPlotWindow();
    w->SelectTab(0);
    return w;
  }
  static void DoubleClickAt(kov::TPlotForm* w, QPoint p) {
    kov::TPlotEditController& c = kov::PlotEditingOf(*w).Controller();
    c.MousePress(p, Qt::LeftButton, Qt::NoModifier);
    c.DoubleClick(p, Qt::NoModifier);
    c.MouseRelease(p, Qt::LeftButton, Qt::NoModifier);
  }
  // The pop-up menu of objects runs its Properties entry.
  static void PropertiesOnMenu(kov::TPlotForm* w) {
    kov::PlotEditingOf(*w).Controller().OpenMenu = [](QMenu& menu, QPoint) {
      for (QAction* a : menu.actions())
        if (a->text() == QStringLiteral("Properties")) a->trigger();
    };
  }
};

TEST_F(PlotItemDialogsTest, AddTextApplyTwiceThenOkKeepsOneItem) {
  kov::TPlotForm* w = Window();
  kov::PlotTestSeams().ExecTextDialog = [&](kov::TPlotTextDlg& d) {
    EXPECT_TRUE(d.NewItem);
    EXPECT_TRUE(d.ApplyBtn->isVisibleTo(&d));
    EXPECT_FALSE(d.DeleteBtn->isVisibleTo(&d));
    EXPECT_EQ(d.TextEdit->text(), QStringLiteral("New Text"));
    d.TextEdit->setText(QStringLiteral("Flow"));
    d.ApplyBtn->click();
    EXPECT_EQ(w->WorkingPlot().TextItems.size(), 2u);
    d.ApplyBtn->click();  // no change: no third item
    EXPECT_EQ(w->WorkingPlot().TextItems.size(), 2u);
    d.OKBtn->click();
    return d.result();
  };
  kov::PlotEditingOf(*w).Controller().AddText();
  ASSERT_EQ(w->WorkingPlot().TextItems.size(), 1u);
  EXPECT_EQ(w->WorkingPlot().TextItems[0].Text, "Flow");
  EXPECT_EQ(w->WorkingPlot().TextItems[0].DisplayState, 0);
  EXPECT_EQ(kov::Plots.Plot(1)->TextItems.size(), 1u);
}

// The user clicks where the text belongs (x = 5, y = 25 on the plot's
// scales), then Add Text: the item is there; the next Add Text without a new
// click puts its item near the top of the plot, centred.
TEST_F(PlotItemDialogsTest, AddTextPutsTheItemWhereThePlotWasClicked) {
  kov::TPlotForm* w = Window();
  w->WorkingPlot().Settings.ToolBarVisible = 1;
  kov::PlotTestSeams().ExecTextDialog = [](kov::TPlotTextDlg& d) {
    d.OKBtn->click();
    return d.result();
  };
  QWidget* area = w->Area();
  const QPoint at(300, 200);
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent e(type, QPointF(at), QPointF(area->mapToGlobal(at)), Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(area, &e);
  }
  kov::TPlotEditController& c = kov::PlotEditingOf(*w).Controller();
  c.AddText();
  c.AddText();
  const auto& items = w->WorkingPlot().TextItems;
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].TextRect.Left, 300);
  EXPECT_EQ(items[0].TextRect.Top, 200);
  EXPECT_EQ(items[1].TextRect.Left, (100 + 500) / 2 - 25);
  EXPECT_EQ(items[1].TextRect.Top, 50 + 15);
  EXPECT_EQ(kov::Plots.Plot(1)->TextItems.at(0).TextRect.Left, 300);
}

TEST_F(PlotItemDialogsTest, CancelAfterApplyTakesBackEveryItemTheDialogMade) {
  kov::TPlotForm* w = Window();
  kov::PlotTestSeams().ExecTextDialog = [&](kov::TPlotTextDlg& d) {
    d.TextEdit->setText(QStringLiteral("one"));
    d.ApplyBtn->click();
    d.TextEdit->setText(QStringLiteral("two"));
    d.TextEdit->textEdited(d.TextEdit->text());
    d.ApplyBtn->click();
    EXPECT_EQ(w->WorkingPlot().TextItems.size(), 3u);
    d.CancelBtn->click();
    return d.result();
  };
  kov::PlotEditingOf(*w).Controller().AddText();
  EXPECT_TRUE(w->WorkingPlot().TextItems.empty());
}

TEST_F(PlotItemDialogsTest, DoubleClickEditsAnItemBoldTwiceAndLinkToAPoint) {
  kov::TPlotForm* w = Window();
  kov::TPlotTextRec t;
  t.Text = "Pressure";
  t.TextSize = 12;
  t.TextStyle = kov::StyleBold;
  t.TextRect = {150, 100, 230, 115};
  w->WorkingPlot().TextItems.push_back(t);
  w->WorkingPlot().Settings.ToolBarVisible = 1;
  kov::PlotTestSeams().ExecTextDialog = [&](kov::TPlotTextDlg& d) {
    EXPECT_FALSE(d.NewItem);
    EXPECT_TRUE(d.DeleteBtn->isVisibleTo(&d));
    // The item's bold style shows as codes.
    EXPECT_EQ(d.TextEdit->text(), QStringLiteral("\\bPressure\\b"));
    // Bold twice on "ss": wrapped, then unwrapped.
    d.TextEdit->setSelection(5, 2);
    d.BoldButton->click();
    EXPECT_EQ(d.TextEdit->text(), QStringLiteral("\\bPre\\bss\\bure\\b"));
    d.BoldButton->click();
    EXPECT_EQ(d.TextEdit->text(), QStringLiteral("\\bPressure\\b"));
    // The angle needs plain text.
    EXPECT_FALSE(d.AngleRB->isEnabled());
    // Point 5 of curve 2; the legend symbol goes.
    d.LegendBox->setCurrentIndex(1);
    d.PlotListBox->setCurrentIndex(2);
    d.PlotListBox->activated(2);
    EXPECT_EQ(d.LegendBox->currentIndex(), 0);
    EXPECT_EQ(d.SpinIndex->maximum(), 11);
    d.SpinIndex->setValue(5);
    d.OKBtn->click();
    return d.result();
  };
  DoubleClickAt(w, {160, 105});
  const kov::TPlotTextRec& item = w->WorkingPlot().TextItems.at(0);
  EXPECT_EQ(item.Text, "\\bPressure\\b");
  EXPECT_EQ(item.TextStyle, 0);
  EXPECT_EQ(item.LegendCurve, -2);
  EXPECT_EQ(item.PointNumber, 5);
}

// The release of a double click goes to the dialog it opened: the next
// double click, on another item, still opens that other item.
TEST_F(PlotItemDialogsTest, DoubleClickAfterADialogEditsTheItemClicked) {
  kov::TPlotForm* w = Window();
  w->WorkingPlot().Settings.ToolBarVisible = 1;
  for (const char* text : {"First", "Second"}) {
    kov::TPlotTextRec t;
    t.Text = text;
    t.TextSize = 12;
    const int16_t top = w->WorkingPlot().TextItems.empty() ? 100 : 200;
    t.TextRect = {150, top, 230, static_cast<int16_t>(top + 15)};
    w->WorkingPlot().TextItems.push_back(t);
  }
  QStringList opened;
  kov::PlotTestSeams().ExecTextDialog = [&](kov::TPlotTextDlg& d) {
    opened << d.TextEdit->text();
    d.OKBtn->click();
    return d.result();
  };
  kov::TPlotEditController& c = kov::PlotEditingOf(*w).Controller();
  c.MousePress({160, 105}, Qt::LeftButton, Qt::NoModifier);
  c.DoubleClick({160, 105}, Qt::NoModifier);  // its release went to the dialog
  w->grab();  // the window is painted again: the items are measured anew
  DoubleClickAt(w, {160, 205});
  EXPECT_EQ(opened, (QStringList{QStringLiteral("First"), QStringLiteral("Second")}));
}

// The user selects part of the text, then goes to the font list, the size
// box or the colour list: the text box drops its selection as the focus
// leaves it, but the change still goes to that part only.
TEST_F(PlotItemDialogsTest, FontSizeAndColourOfAPartSelectedBeforeTheFocusLeft) {
  kov::TPlotForm* w = Window();
  struct Case {
    const char* box;
    const char* start;  // the text begins so; the item's own value follows
  };
  const Case cases[] = {{"font", "New \\fn2Text\\fn"}, {"size", "New \\fs09Text\\fs"},
                        {"colour", "New \\fc04Text\\fc"}};
  for (const Case& c : cases) {
    QString text;
    kov::PlotTestSeams().ExecTextDialog = [&](kov::TPlotTextDlg& d) {
      d.show();
      d.activateWindow();
      QApplication::processEvents();
      d.TextEdit->setFocus();
      QApplication::processEvents();
      d.TextEdit->setSelection(4, 4);  // "Text"
      QWidget* box = std::string(c.box) == "font" ? static_cast<QWidget*>(d.SFontBox)
                     : std::string(c.box) == "size" ? static_cast<QWidget*>(d.SizeV)
                                                    : static_cast<QWidget*>(d.ColorBox);
      box->setFocus();
      QApplication::processEvents();
      if (std::string(c.box) == "font") {
        d.SFontBox->setCurrentIndex(2);
        d.SFontBox->activated(2);
      } else if (std::string(c.box) == "size") {
        d.SizeV->setText(QStringLiteral("9"));
        d.SizeV->editingFinished();
      } else {
        d.ColorBox->setCurrentIndex(4);
        d.ColorBox->activated(4);
      }
      text = d.TextEdit->text();
      d.CancelBtn->click();
      return d.result();
    };
    kov::PlotEditingOf(*w).Controller().AddText();
    EXPECT_TRUE(text.startsWith(QString::fromLatin1(c.start))) << c.box << ": " << text.toStdString();
  }
}

TEST_F(PlotItemDialogsTest, UnreadableSizeRefusesOkAndCancelRestoresTheItem) {
  kov::TPlotForm* w = Window();
  kov::TPlotTextRec t;
  t.Text = "Mass";
  t.TextSize = 12;
  t.TextColor = 1;
  t.TextRect = {150, 100, 230, 115};
  w->WorkingPlot().TextItems.push_back(t);
  w->WorkingPlot().Settings.ToolBarVisible = 1;
  kov::PlotTestSeams().ExecTextDialog = [&](kov::TPlotTextDlg& d) {
    d.SizeV->setText(QStringLiteral("big"));
    d.ColorBox->setCurrentIndex(4);
    d.OKBtn->click();
    EXPECT_TRUE(d.OKRefused);
    EXPECT_NE(d.result(), QDialog::Accepted);
    d.CancelBtn->click();
    return d.result();
  };
  DoubleClickAt(w, {160, 105});
  EXPECT_EQ(w->WorkingPlot().TextItems.at(0).TextColor, 1);
  EXPECT_EQ(w->WorkingPlot().TextItems.at(0).TextSize, 12);
}

TEST_F(PlotItemDialogsTest, LineAndBoxDialogsFromThePopUpMenu) {
  kov::TPlotForm* w = Window();
  w->WorkingPlot().Settings.ToolBarVisible = 1;
  PropertiesOnMenu(w);
  kov::TDrawObjectRec line;
  line.Kind = kov::ObjectLine;
  line.ObjRect = {200, 200, 300, 200};
  line.SingleArrow = 1;
  line.LineType = 1;
  line.Corner = 3;
  kov::TDrawObjectRec box;
  box.Kind = kov::ObjectRectangle;
  box.ObjRect = {400, 140, 350, 100};  // right left of left, bottom above top
  box.LineType = 1;
  box.FillColor = 0xFFFFFF;
  w->WorkingPlot().Objects = {line, box};
  int lines = 0, boxes = 0;
  kov::PlotTestSeams().ExecLineDialog = [&](kov::TPlotLineDlg& d) {
    ++lines;
    EXPECT_EQ(d.StartXE->text(), QStringLiteral("200"));
    EXPECT_EQ(d.EndXE->text(), QStringLiteral("300"));
    EXPECT_FALSE(d.DoubleArrowB->isChecked());
    d.DoubleArrowB->click();
    d.FilledB->setChecked(true);
    d.EndYE->setText(QString());
    d.OKBtn->click();  // an empty field is refused
    EXPECT_NE(d.result(), QDialog::Accepted);
    d.EndYE->setText(QStringLiteral("250"));
    d.OKBtn->click();
    return d.result();
  };
  DoubleClickAt(w, {250, 200});
  ASSERT_EQ(lines, 1);
  EXPECT_EQ(w->WorkingPlot().Objects[0].SingleArrow, 0);
  EXPECT_EQ(w->WorkingPlot().Objects[0].ArrowStyle, 1);
  EXPECT_EQ(w->WorkingPlot().Objects[0].ObjRect.Bottom, 250);

  kov::PlotTestSeams().ExecBoxDialog = [&](kov::TPlotBoxDlg& d) {
    ++boxes;
    // Shown and stored with the edges exchanged.
    EXPECT_EQ(d.LeftE->text(), QStringLiteral("350"));
    EXPECT_EQ(d.WidthE->text(), QStringLiteral("50"));
    EXPECT_EQ(d.HeightE->text(), QStringLiteral("40"));
    // A fixed aspect ratio: width 100 gives height 80.
    d.WidthE->setText(QStringLiteral("100"));
    d.WidthE->textEdited(d.WidthE->text());
    EXPECT_EQ(d.HeightE->text(), QStringLiteral("80"));
    // Red fill with the style "None" becomes solid; "None" again turns white.
    d.FillColor = 0x0000FF;
    d.FillColorChange();
    EXPECT_EQ(d.FillStyleBox->currentIndex(), 1);
    d.FillStyleBox->setCurrentIndex(0);
    d.FillStyleChange();
    EXPECT_EQ(d.FillColor, 0xFFFFFFu);
    d.FillStyleBox->setCurrentIndex(4);
    d.OKBtn->click();
    return d.result();
  };
  DoubleClickAt(w, {375, 120});
  ASSERT_EQ(boxes, 1);
  const kov::TDrawObjectRec& b = w->WorkingPlot().Objects[1];
  EXPECT_EQ(b.ObjRect, (kov::TSmallRect{350, 100, 450, 180}));
  EXPECT_EQ(b.FillStyle, 4);
  EXPECT_EQ(kov::NObjectItemsSelected(w->WorkingPlot()), 0);

  // Delete takes the selected box only.
  kov::PlotTestSeams().ExecBoxDialog = [&](kov::TPlotBoxDlg& d) {
    d.Delete->click();
    return d.result();
  };
  DoubleClickAt(w, {375, 120});
  ASSERT_EQ(w->WorkingPlot().Objects.size(), 1u);
  EXPECT_EQ(w->WorkingPlot().Objects[0].Kind, kov::ObjectLine);
}

// Each entry of the line dialog's Type list shows the line its type draws:
// the thick types twice as wide, every type but Normal and Thick broken.
TEST_F(PlotItemDialogsTest, EachLineTypeSampleShowsTheLineItDraws) {
  kov::TPlotForm* w = Window();
  kov::TPlotLineDlg d(*w, nullptr, false);
  ASSERT_EQ(d.LineBox->count(), 8);
  for (int k = 0; k < 8; ++k) {
    const int type = k + 1;  // the line type the entry stores
    const bool thick = type == 2 || type == 5 || type == 6 || type == 8;
    const bool broken = type >= 3;
    const QImage img = d.LineBox->itemIcon(k).pixmap(64, 14).toImage().scaled(64, 14);
    auto dark = [&](int x, int y) { return qGray(img.pixel(x, y)) < 128; };
    int rows = 0;
    for (int y = 0; y < img.height(); ++y)
      if (dark(img.width() / 2 - 3, y) || dark(img.width() / 2, y) || dark(img.width() / 2 + 3, y)) ++rows;
    int gaps = 0;
    const int y = img.height() / 2;
    for (int x = 8; x < img.width() - 8; ++x)
      if (!dark(x, y) && !dark(x, y - 1)) ++gaps;
    const std::string what = d.LineBox->itemText(k).toStdString();
    EXPECT_EQ(rows >= 2, thick) << what << ": " << rows << " rows";
    EXPECT_EQ(gaps > 0, broken) << what << ": " << gaps << " gaps";
  }
}

// Two selected boxes: the location and size boxes are disabled and their
// numbers, the first box's only, drawn unreadable in the button-face colour.
TEST_F(PlotItemDialogsTest, SeveralSelectedBoxesHideTheirLocationNumbers) {
  kov::TPlotForm* w = Window();
  w->WorkingPlot().Settings.ToolBarVisible = 1;
  PropertiesOnMenu(w);
  kov::TDrawObjectRec box;
  box.Kind = kov::ObjectRectangle;
  box.LineType = 1;
  box.FillColor = 0xFFFFFF;
  box.Selected = 1;
  box.ObjRect = {150, 100, 250, 150};
  kov::TDrawObjectRec other = box;
  other.ObjRect = {300, 200, 400, 260};
  w->WorkingPlot().Objects = {box, other};
  int boxes = 0;
  kov::PlotTestSeams().ExecBoxDialog = [&](kov::TPlotBoxDlg& d) {
    ++boxes;
    EXPECT_EQ(d.SelectedObjects, 2);
    for (QLineEdit* e : {d.LeftE, d.TopE, d.WidthE, d.HeightE}) {
      EXPECT_FALSE(e->isEnabled());
      const QPalette& pal = e->palette();
      EXPECT_EQ(pal.color(QPalette::Disabled, QPalette::Text), pal.color(QPalette::Disabled, QPalette::Button));
    }
    return static_cast<int>(QDialog::Rejected);
  };
  DoubleClickAt(w, {200, 125});
  EXPECT_EQ(boxes, 1);
}

// The scale-limits dialog is as wide as the caption naming its axis, so that
// the frame does not cut it.
TEST_F(PlotItemDialogsTest, ScaleLimitsDialogShowsItsWholeCaption) {
  kov::TScaleMinMax d;
  const QString caption = QStringLiteral("Scale limits for PR (X-axis)");
  d.setWindowTitle(caption);
  EXPECT_GE(d.sizeHint().width(), QFontMetrics(d.font()).horizontalAdvance(caption) + 100);
}

TEST_F(PlotItemDialogsTest, SmallDialogs) {
  // The skip count goes into the first line's caption.
  kov::TSkipStrLabelDlg skip;
  skip.SkipCount = 3;
  skip.FormActivate();
  EXPECT_EQ(skip.Label1->text(),
            QStringLiteral("String labels will collide unless you skip at least 3 between each one"));
  skip.SkipEdit->setValue(5);
  skip.BitBtn1->click();
  EXPECT_EQ(skip.SkipCount, 5);

  // Limits with a decimal point are read whatever the separator; a comma is refused.
  struct Case {
    const char* Text;
    bool Ok;
    double Value;
  } cases[] = {{"1.5", true, 1.5}, {" -2e3 ", true, -2000}, {"1,5", false, 0}, {"abc", false, 0}, {"", false, 0}};
  for (const Case& c : cases) {
    Extended v = 0;
    EXPECT_EQ(kov::ReadPointDecimal(c.Text, v), c.Ok) << c.Text;
    if (c.Ok) {
      EXPECT_DOUBLE_EQ(static_cast<double>(v), c.Value);
    }
  }
  kov::TScaleMinMax limits;
  limits.MinEdit->setText(QStringLiteral("0,5"));
  limits.MaxEdit->setText(QStringLiteral("10"));
  limits.OKBtn->click();
  EXPECT_NE(limits.result(), QDialog::Accepted);
  limits.MinEdit->setText(QStringLiteral("0.5"));
  limits.OKBtn->click();
  EXPECT_EQ(limits.result(), QDialog::Accepted);
  EXPECT_EQ(limits.MinValue, 0.5L);
  EXPECT_EQ(limits.MaxValue, 10);

  // A strings file in the program's folder keeps its bare name; one
  // elsewhere its full name; its lines fill the memo, read-only.
  QTemporaryDir program, other;
  const std::string programDir = program.path().toStdString() + "/";
  EXPECT_EQ(kov::StringsFileName(programDir + "choices.txt", programDir), "choices.txt");
  const std::string elsewhere = other.filePath(QStringLiteral("choices.txt")).toStdString();
  EXPECT_EQ(kov::StringsFileName(elsewhere, programDir), elsewhere);
  {
    QFile f(QString::fromStdString(elsewhere));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("red\r\ngreen\nblue\n");
  }
  kov::TGetDiagramStrings strings;
  strings.ChooseFile = [&](const QString&) { return QString::fromStdString(elsewhere); };
  strings.FormActivate();
  // Its caption carries no buttons.
  const Qt::WindowFlags flags = strings.windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
  EXPECT_FALSE(flags & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint | Qt::WindowSystemMenuHint));
  EXPECT_FALSE(strings.Browse->isEnabled());
  strings.Browse->setEnabled(true);
  strings.BrowseClick();
  EXPECT_TRUE(strings.CB1->isChecked());
  EXPECT_TRUE(strings.theChoices->isReadOnly());
  EXPECT_EQ(strings.Strings(), (std::vector<std::string>{"red", "green", "blue"}));
  EXPECT_EQ(strings.FileNameEdit->text().toStdString(), elsewhere);
  // The dialog cannot shrink below 220 x 180 (at 96 pixels per inch).
  strings.resize(50, 50);
  EXPECT_GE(strings.width(), 220 * strings.logicalDpiX() / 96);
  EXPECT_GE(strings.height(), 180 * strings.logicalDpiX() / 96);
  // A name that cannot be found leaves the memo empty.
  strings.FileNameEdit->setText(QStringLiteral("no such file.txt"));
  strings.CB1->setChecked(true);
  strings.CB1Click();
  EXPECT_TRUE(strings.theChoices->toPlainText().isEmpty());
  // A typed name is the file's name letter for letter: with an accent, with
  // letters the program's text lacks (a folder "Проект"), and where the
  // name's Windows-1252 bytes are UTF-8 of another name ("Ã©" and "é",
  // there a file with other lines).
  ASSERT_TRUE(QDir(other.path()).mkdir(QString::fromUtf8("\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82")));
  struct NameCase {
    const char* Typed;  // UTF-8
    const char* Other;  // UTF-8: a file the name must not reach, or ""
  } names[] = {
      {"W\xC3\xA4rme.txt", ""},
      {"\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82/\xD0\x91\xD0\xB0\xD0\xBA" "2.txt", ""},
      {"\xC3\x83\xC2\xA9.txt", "\xC3\xA9.txt"},
      {"Messung \xC3\x9C\xC2\xB0" "C.txt", "Messung \xDC\xB0" "C.txt"},
  };
  for (const NameCase& c : names) {
    SCOPED_TRACE(c.Typed);
    const QString typed = other.filePath(QString::fromUtf8(c.Typed));
    auto write = [](const QString& name, const char* lines) {
      QFile f(name);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(lines);
    };
    write(typed, "warm\nhot\n");
    if (*c.Other) write(other.filePath(QString::fromUtf8(c.Other)), "cold\n");
    strings.FileNameEdit->setText(typed);
    strings.CB1->setChecked(true);
    strings.CB1Click();
    EXPECT_EQ(strings.Strings(), (std::vector<std::string>{"warm", "hot"}));
  }
}

// A strings file is shown in the dialog as the diagram reads it when it
// runs: UTF-8 text (as written by an editor here) and Windows-1252 text
// give the same strings; CR LF, LF and a lone CR end lines alike.
TEST_F(PlotItemDialogsTest, AStringsFileShowsTheStringsTheDiagramUses) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const struct {
    const char* what;
    QByteArray bytes;
    std::vector<std::string> expected;
  } cases[] = {
      {"UTF-8", QByteArray("Wasser\r\nK\xC3\xA4ltemittel\r\n"), {"Wasser", "K\xE4ltemittel"}},
      {"Windows-1252", QByteArray("Wasser\nK\xE4ltemittel\n"), {"Wasser", "K\xE4ltemittel"}},
      {"lone CR", QByteArray("rot\rgr\xC3\xBCn\rblau"), {"rot", "gr\xFCn", "blau"}},
  };
  int n = 0;
  for (const auto& c : cases) {
    const QString name = dir.filePath(QStringLiteral("s%1.txt").arg(++n));
    {
      QFile f(name);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(c.bytes);
    }
    kov::TGetDiagramStrings strings;
    strings.FormActivate();
    strings.FileNameEdit->setText(name);
    strings.CB1->setChecked(true);
    strings.CB1Click();
    EXPECT_EQ(strings.Strings(), c.expected) << c.what;
  }
}

// The text box counts UTF-16 units, the codes are put in by the engine's
// characters: a part selected after an emoji is the part wrapped.
TEST_F(PlotItemDialogsTest, BoldOnAPartAfterAnEmojiWrapsThatPart) {
  kov::TPlotForm* w = Window();
  kov::TPlotTextRec t;
  t.Text = "Pressure";
  t.TextSize = 12;
  t.TextRect = {150, 100, 230, 115};
  w->WorkingPlot().TextItems.push_back(t);
  w->WorkingPlot().Settings.ToolBarVisible = 1;
  QString after;
  kov::PlotTestSeams().ExecTextDialog = [&](kov::TPlotTextDlg& d) {
    d.TextEdit->setText(QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x80 Pressure"));
    d.TextEdit->setSelection(static_cast<int>(d.TextEdit->text().indexOf(QStringLiteral("ss"))), 2);
    d.BoldButton->click();
    after = d.TextEdit->text();
    d.CancelBtn->click();
    return d.result();
  };
  DoubleClickAt(w, {160, 105});
  EXPECT_TRUE(after.endsWith(QStringLiteral(" Pre\\bss\\bure"))) << after.toStdString();
}

// An emoji typed into a text item cannot be kept (a plot text holds
// Windows-1252 characters): the user is told once, as the Equations window
// tells it, and the item keeps "?" there; an accented letter is kept and
// needs no word.
TEST_F(PlotItemDialogsTest, ACharacterThatCannotBeKeptIsSaidOnceWhenTyped) {
  kov::TPlotForm* w = Window();
  std::vector<std::string> shown;
  kov::PlotTestSeams().ExecTextDialog = [&](kov::TPlotTextDlg& d) {
    const size_t before = Interface().Shown.size();
    d.TextEdit->setText(QString::fromUtf8("T\xC3\xABmp"));
    d.TextEdit->textEdited(d.TextEdit->text());
    EXPECT_EQ(Interface().Shown.size(), before);
    d.TextEdit->setText(QString::fromUtf8("T\xC3\xABmp \xF0\x9F\x98\x80 \xD0\xB4"));
    d.TextEdit->textEdited(d.TextEdit->text());
    d.TextEdit->setText(d.TextEdit->text() + QString::fromUtf8("\xF0\x9F\x98\x81"));
    d.TextEdit->textEdited(d.TextEdit->text());
    shown.assign(Interface().Shown.begin() + static_cast<long>(before), Interface().Shown.end());
    d.OKBtn->click();
    return d.result();
  };
  kov::PlotEditingOf(*w).Controller().AddText();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("U+1F600, U+0434"), std::string::npos) << shown[0];
  EXPECT_NE(shown[0].find("cannot be kept"), std::string::npos) << shown[0];
  ASSERT_EQ(w->WorkingPlot().TextItems.size(), 1u);
  EXPECT_EQ(w->WorkingPlot().TextItems[0].Text, "T\xEBmp ? ??");
}

}  // namespace
}  // namespace kovtest
