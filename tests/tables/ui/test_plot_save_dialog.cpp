// Saving a plot as a picture from its tab information: the "Save Plot as"
// dialog's choice of file kind, resolution and colour and the file written,
// the preferences left as they were, Cancel writing nothing, and a
// time-sequence plot written frame by frame.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QtEndian>

#include <string>
#include <vector>

#include "FrameTest.h"
#include "core/Settings.h"
#include "plot/PlotModel.h"
#include "plot/ui/PlotForm.h"
#include "plot/ui/PlotTestSeams.h"
#include "tables/TabInfo.h"
#include "plot/ui/PlotSaveDialog.h"
#include "tables/ui/TabInfoDlg.h"

namespace kovtest {
namespace {

using kov::TPlotForm;
using kov::PlotTestSeams;

class PlotSaveTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    savedExec_ = kov::PlotTestSeams().ExecPlotSave;
    savedTabInfo_ = PlotTestSeams().ExecTabInfo;
    kov::LastPictureFilterIndex() = 4;
    kov::LastPictureResolution() = 0;
    // The preferences a picture must leave as they are.
    kov::Settings.Preferences.PictureResolution = 3;
    kov::Settings.Preferences.ColourOutput = 0;
  }
  void TearDown() override {
    kov::PlotTestSeams().ExecPlotSave = savedExec_;
    PlotTestSeams().ExecTabInfo = savedTabInfo_;
    kov::Settings.Preferences.PictureResolution = 0;
    kov::Settings.Preferences.ColourOutput = 1;
    kov::Plots.Reset();
    FrameTest::TearDown();
  }
  // A plot framed at (100, 50)..(500, 350) with no text item and no object,
  // a red line through four points and a blue one numbered frame 2, shown in
  // the plot window.
  TPlotForm* ShowPlot(uint8_t timeSequence = 0) {
    kov::TPlotRec& p = kov::CreateMPRPtr();
    p.FrameLeft = 100;
    p.FrameTop = 50;
    p.FrameRight = 500;
    p.FrameBottom = 350;
    p.Settings.PlotRect = {100, 50, 500, 350};
    p.Settings.BackgroundWhite = 1;
    p.Settings.TimeSequence = timeSequence;
    for (int k = 0; k < 2; ++k) {
      kov::TPlotCurveRec c;
      c.CurveNumber = static_cast<int16_t>(k + 1);
      c.Color = static_cast<int16_t>(k == 0 ? kov::PalRed : kov::PalBlue);
      c.LineType = 1;
      c.FrameNumber = static_cast<int16_t>(k == 0 ? 1 : 2);
      c.ScaleMin = {0, 0, 0};
      c.ScaleMax = {0, 5, 10};
      c.Divisions = {0, 5, 5};
      c.LabelFormat = {0, kov::LabelAutomatic, kov::LabelAutomatic};
      c.LabelDigits = {0, 3, 3};
      c.SetPoints({1, 2, 3, 4}, {2.0L + k, 4.0L + k, 6.0L + k, 8.0L + k});
      p.Settings.Curves.push_back(c);
    }
    TPlotForm* w = kov::ShowPlotWindow();
    FlushEvents();
    return w;
  }
  // The answer of the dialog: file Name in the test folder, filter Filter
  // (1-based), resolution Resolution, colour InColor; Accept false cancels.
  // What the dialog showed when it opened is kept in Opened.
  struct TOpened {
    QString Title, File, ColourCaption, ResolutionLabel;
    int Filter = 0, Resolution = -1;
    bool Colour = false;
    QStringList Resolutions;
  };
  void Answer(const QString& name, int filter, int resolution, bool inColor, bool accept = true) {
    kov::PlotTestSeams().ExecPlotSave = [=, this](kov::TPlotSaveDialog& d) {
      opened_.Title = d.windowTitle();
      const QStringList files = d.selectedFiles();
      opened_.File = files.isEmpty() ? QString() : QFileInfo(files.front()).completeBaseName();
      opened_.Filter = d.FilterIndex();
      opened_.Resolution = d.ResolutionList()->currentIndex();
      opened_.Colour = d.ColorCheck()->isChecked();
      opened_.ColourCaption = d.ColorCheck()->text();
      opened_.Resolutions.clear();
      for (int i = 0; i < d.ResolutionList()->count(); ++i) opened_.Resolutions << d.ResolutionList()->itemText(i);
      for (QLabel* l : d.findChildren<QLabel*>())
        if (l->buddy() == d.ResolutionList()) opened_.ResolutionLabel = l->text();
      d.selectNameFilter(d.nameFilters().value(filter - 1));
      d.selectFile(dir_.filePath(name));
      d.ResolutionList()->setCurrentIndex(resolution);
      d.ColorCheck()->setChecked(inColor);
      return accept ? static_cast<int>(QDialog::Accepted) : static_cast<int>(QDialog::Rejected);
    };
  }
  QByteArray Head(const QString& name, int n = 32) {
    QFile f(dir_.filePath(name));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.read(n);
  }
  void ExpectPreferencesKept() {
    EXPECT_EQ(kov::Settings.Preferences.PictureResolution, 3);
    EXPECT_EQ(kov::Settings.Preferences.ColourOutput, 0);
  }

  QTemporaryDir dir_;
  TOpened opened_;
  std::function<int(kov::TPlotSaveDialog&)> savedExec_;
  std::function<int(kov::TTabInfoDlg&)> savedTabInfo_;
};

// The tab dialog's Save opens "Save Plot as" with the tab's title proposed,
// the vector picture, the default resolution and the colour preference;
// the file chosen is written as its kind (told by its first bytes), at its
// resolution and in colour or grey, and the preferences keep their values.
TEST_F(PlotSaveTest, TheSaveDialogWritesTheChosenKindResolutionAndColour) {
  TPlotForm* w = ShowPlot();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->WorkingPlot().TextItems.empty() && w->WorkingPlot().Objects.empty());
  ASSERT_EQ(w->WorkingPlot().FrameLeft, 100);
  ASSERT_EQ(w->WorkingPlot().FrameRight, 500);
  ASSERT_EQ(w->WorkingPlot().FrameTop, 50);
  ASSERT_EQ(w->WorkingPlot().FrameBottom, 350);
  PlotTestSeams().ExecTabInfo = [](kov::TTabInfoDlg&) { return kov::TTabInfoDlg::ResultSave; };

  // A picture is the frame with 40 pixels round it at the picture's scale
  // (S = dpi / 96, each edge truncated), 40 more pixels across and 20 down:
  // 300 dpi, S = 3.125: left 60 S = 187.5 -> 187, right 540 S = 1687.5 ->
  // 1687, width 1687 - 187 + 40 = 1540; top 10 S = 31.25 -> 31, bottom 390 S
  // = 1218.75 -> 1218, height 1218 - 31 + 20 = 1207.
  // "100 dpi" draws at the screen's scale, 1: 540 - 60 + 40 = 520 by
  // 390 - 10 + 20 = 400.
  struct Case {
    const char* file;
    int filter, resolution;
    bool colour;
    QByteArray magic;
    int width, height;  // 0: a vector picture
  } cases[] = {
      {"p300.bmp", 1, 2, true, "BM", 1540, 1207},
      {"grey.bmp", 1, 1, false, "BM", 520, 400},
      {"p.png", 6, 1, true, "\x89PNG\r\n\x1a\n", 520, 400},
      {"p.jpg", 2, 1, true, "\xff\xd8\xff", 520, 400},
      {"p.tif", 3, 1, true, "", 520, 400},
      {"p.svg", 4, 0, true, "<?xml", 0, 0},
      {"p.pdf", 5, 0, false, "%PDF-", 0, 0},
      {"noext", 6, 1, true, "\x89PNG", 520, 400},  // the filter's extension added
  };
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Answer(QString::fromLatin1(c.file), c.filter, c.resolution, c.colour);
    w->TabInformation(0);
    if (first) {
      EXPECT_EQ(opened_.Title, QStringLiteral("Save Plot as"));
      EXPECT_EQ(opened_.File, QStringLiteral("Plot 1"));
      EXPECT_EQ(opened_.Filter, 4);
      EXPECT_EQ(opened_.Resolution, 0);
      EXPECT_FALSE(opened_.Colour) << "the colour preference is off";
      EXPECT_EQ(opened_.ColourCaption, QStringLiteral("Save Plot in Color"));
      EXPECT_EQ(opened_.ResolutionLabel, QStringLiteral("Resolution:"));
      EXPECT_EQ(opened_.Resolutions, (QStringList{"Default", "100 dpi", "300 dpi", "600 dpi", "1200 dpi"}));
      first = false;
    }
    ExpectPreferencesKept();
    EXPECT_EQ(kov::LastPictureFilterIndex(), c.filter);
    EXPECT_EQ(kov::LastPictureResolution(), c.resolution);
    const QString written = QString::fromLatin1(c.file) + (QString::fromLatin1(c.file) == "noext" ? ".png" : "");
    const QByteArray head = Head(written);
    ASSERT_FALSE(head.isEmpty()) << written.toStdString() << " was not written";
    if (!c.magic.isEmpty()) {
      EXPECT_TRUE(head.startsWith(c.magic)) << head.left(8).toHex().toStdString();
    }
    if (c.filter == 3) {
      EXPECT_TRUE(head.startsWith("II*") || head.startsWith("MM")) << head.left(4).toHex().toStdString();
    }
    if (c.filter == 1) {
      // BITMAPINFOHEADER: width at 18, height at 22, bits per pixel at 28.
      EXPECT_EQ(qFromLittleEndian<qint32>(head.constData() + 18), c.width);
      EXPECT_EQ(std::abs(qFromLittleEndian<qint32>(head.constData() + 22)), c.height);
      const int bits = qFromLittleEndian<quint16>(head.constData() + 28);
      if (c.colour) {
        EXPECT_GE(bits, 24);
      } else {
        EXPECT_EQ(bits, 8) << "grey";
      }
    }
    if (c.filter == 6) {
      // IHDR: width at 16, height at 20 (big-endian), colour type at 25.
      EXPECT_EQ(qFromBigEndian<quint32>(head.constData() + 16), static_cast<quint32>(c.width));
      EXPECT_EQ(qFromBigEndian<quint32>(head.constData() + 20), static_cast<quint32>(c.height));
      EXPECT_NE(head[25], 0) << "colour, not grey";
    }
    if (c.width > 0 && c.filter != 1 && c.filter != 6) {
      const QImage image(dir_.filePath(written));
      EXPECT_EQ(image.size(), QSize(c.width, c.height));
    }
  }
  // The red line of the colour picture is red; in the grey one nothing is.
  const QImage colour(dir_.filePath("p.png")), grey(dir_.filePath("grey.bmp"));
  auto hasRed = [](const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor p = image.pixelColor(x, y);
        if (p.red() > 200 && p.green() < 60 && p.blue() < 60) return true;
      }
    return false;
  };
  EXPECT_TRUE(hasRed(colour));
  EXPECT_FALSE(hasRed(grey));
  EXPECT_TRUE(grey.isGrayscale());
}

// The name chosen in the box is the file's name: one with characters beyond
// Windows-1252 is written as it stands, not as another file with "?" in
// their places.
TEST_F(PlotSaveTest, APictureIsWrittenUnderTheNameAsChosen) {
  TPlotForm* w = ShowPlot();
  ASSERT_NE(w, nullptr);
  PlotTestSeams().ExecTabInfo = [](kov::TTabInfoDlg&) { return kov::TTabInfoDlg::ResultSave; };
  const QString name = QString::fromUtf8("\xc4\x89" "apelo \xc3\xa9 \xf0\x9f\x98\x80.png");
  Answer(name, 6, 1, true);
  w->TabInformation(0);
  EXPECT_EQ(Head(name, 4), QByteArray("\x89PNG"));
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{name});
}

// Cancel writes nothing and leaves the preferences, but the filter and
// resolution last shown are remembered for the next time.
TEST_F(PlotSaveTest, ACancelledDialogWritesNothing) {
  TPlotForm* w = ShowPlot();
  ASSERT_NE(w, nullptr);
  PlotTestSeams().ExecTabInfo = [](kov::TTabInfoDlg&) { return kov::TTabInfoDlg::ResultSave; };
  Answer(QStringLiteral("never.png"), 6, 2, true, false);
  w->TabInformation(0);
  EXPECT_EQ(opened_.Title, QStringLiteral("Save Plot as"));
  EXPECT_TRUE(QDir(dir_.path()).entryList(QDir::Files).isEmpty());
  ExpectPreferencesKept();
  EXPECT_EQ(kov::LastPictureFilterIndex(), 6);
  EXPECT_EQ(kov::LastPictureResolution(), 2);
  // The next dialog opens with them.
  Answer(QStringLiteral("again.png"), 6, 2, true, false);
  w->TabInformation(0);
  EXPECT_EQ(opened_.Filter, 6);
  EXPECT_EQ(opened_.Resolution, 2);
}

// A plot shown as a time sequence is saved frame by frame: seq_1.png holds
// frame 1 (the red line alone), seq_2.png frame 2 (the blue one alone),
// each at the resolution chosen; no file of the plain name is written.
TEST_F(PlotSaveTest, ATimeSequencePlotIsSavedFrameByFrame) {
  TPlotForm* w = ShowPlot(1);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->WorkingPlot().Settings.TimeSequence, 1);
  Answer(QStringLiteral("seq.png"), 6, 1, true);
  std::string tabFile = "Plot 1";
  EXPECT_TRUE(kov::SavePlotPictureAs(*w, tabFile));
  EXPECT_EQ(tabFile, dir_.filePath("seq.png").toStdString());
  ExpectPreferencesKept();
  EXPECT_FALSE(QFile::exists(dir_.filePath("seq.png")));
  EXPECT_FALSE(QFile::exists(dir_.filePath("seq_3.png")));
  auto count = [](const QImage& image, auto test) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (test(image.pixelColor(x, y))) ++n;
    return n;
  };
  auto red = [](const QColor& p) { return p.red() > 200 && p.green() < 60 && p.blue() < 60; };
  auto blue = [](const QColor& p) { return p.blue() > 200 && p.red() < 60 && p.green() < 60; };
  const QImage one(dir_.filePath("seq_1.png")), two(dir_.filePath("seq_2.png"));
  ASSERT_EQ(one.size(), QSize(520, 400));
  ASSERT_EQ(two.size(), QSize(520, 400));
  EXPECT_GT(count(one, red), 0);
  EXPECT_EQ(count(one, blue), 0);
  EXPECT_EQ(count(two, red), 0);
  EXPECT_GT(count(two, blue), 0);
  // Everything is shown again afterwards.
  for (const auto& c : w->WorkingPlot().Settings.Curves) EXPECT_GT(c.LineType, 0);
}

// A name with characters a plot text cannot hold (Cyrillic, an emoji) is
// the file's name as chosen: nothing is written under "Bild ??.png" instead.
TEST_F(PlotSaveTest, AFileNameKeepsEveryCharacterChosen) {
  TPlotForm* w = ShowPlot();
  ASSERT_NE(w, nullptr);
  PlotTestSeams().ExecTabInfo = [](kov::TTabInfoDlg&) { return kov::TTabInfoDlg::ResultSave; };
  const QString name = QString::fromUtf8("Bild \xD0\xB4\xF0\x9F\x98\x80.png");
  Answer(name, 6, 1, true);
  w->TabInformation(0);
  EXPECT_TRUE(QFileInfo::exists(dir_.filePath(name)));
  EXPECT_FALSE(QFileInfo::exists(dir_.filePath(QStringLiteral("Bild ??.png"))));
}

}  // namespace
}  // namespace kovtest
