// The Open Lookup Table dialog: several files at once, and a switch that has
// each text file (not a binary lookup file) read through a format file of
// fixed-width columns, asked for after the files are chosen.
#pragma once

#include <QFileDialog>

#include <string>

class QCheckBox;

namespace kov {

inline constexpr const char* ReadWithFormatCaption = "Read with format specification";

class TMyOpenLookupDialog : public QFileDialog {
  Q_OBJECT

 public:
  TMyOpenLookupDialog(bool& readWithFormat, const QString& title, const QString& filter, QWidget* parent = nullptr);

  QCheckBox* FormatBox() const { return format_; }

 private:
  QCheckBox* format_ = nullptr;
};

// Whether a chosen lookup file is offered a format file when the switch is
// on: every file but a binary lookup file (".LKT", any case).
bool TakesFormatFile(const std::string& fileName);

}  // namespace kov
