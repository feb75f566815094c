// A name typed into a file dialog lists that folder; the dialog learns what
// each file is from its name alone. Qt's own provider reads a file whose
// name says nothing, and in /proc such a read may wait for ever.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

#include <fstream>

#include "TestTempFolder.h"
#include "core/ui/QuietFileDialogs.h"

using namespace kov;

TEST(QuietFileDialogs, TheTypeOfAFileComesFromItsNameNotFromReadingIt) {
  kovtest::TTempFolder tmp("quiet_dialogs");
  // A file whose name says nothing and whose first bytes are a PDF's: only a
  // provider that reads it can tell.
  std::ofstream(tmp / "noname") << "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
  const QFileInfo info(QString::fromStdString((tmp / "noname").string()));
  QAbstractFileIconProvider qtOwn;
  ASSERT_TRUE(qtOwn.type(info).contains(QStringLiteral("PDF"))) << "Qt's provider reads the file";
  TQuietFileIconProvider quiet;
  EXPECT_FALSE(quiet.type(info).contains(QStringLiteral("PDF"))) << quiet.type(info).toStdString();
  std::ofstream(tmp / "named.pdf") << "not a PDF at all\n";
  EXPECT_TRUE(quiet.type(QFileInfo(QString::fromStdString((tmp / "named.pdf").string()))).contains(QStringLiteral("PDF")));
  EXPECT_EQ(quiet.type(QFileInfo(QString::fromStdString(tmp.Path().string()))), QStringLiteral("Folder"));
}

TEST(QuietFileDialogs, EveryFileDialogShownTakesTheQuietProvider) {
  InstallQuietFileDialogs();
  InstallQuietFileDialogs();  // once per application however often asked
  ASSERT_NE(QuietFileIconProvider(), nullptr);
  QFileDialog dialog(nullptr, QStringLiteral("Save As"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.show();
  QApplication::processEvents();
  EXPECT_EQ(dialog.iconProvider(), QuietFileIconProvider());
  dialog.hide();
}
