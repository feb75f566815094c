// The Save As dialog: the file dialog of the document types with the
// document's own options below the file controls (purge the variables that
// nothing uses, write the older layout).
#pragma once

#include <QFileDialog>

#include <cstdint>
#include <string>

#include "core/ui/FrameAccess.h"

class QCheckBox;

namespace kov {

// The options offered for a document with UnusedCount unused variables: the
// purge box only when there are more than 100 of them and the count is sure
// (the equations are compiled, or the check stopped at error 70, too many
// variables); the older-format box always.
TSaveAsOptions SaveAsOptionsFor(int32_t unusedCount, bool compiled, int32_t errorCode);
// "Purge " + Count + " unused variables".
std::string PurgeCaption(int32_t count);
inline constexpr const char* OlderFormatCaption = "Save in older format for backward compatibility";

// The main program's variables that no equation uses and that no column of
// a parametric table shows: the ones a purging save leaves out.
int32_t CountUnusedVariables();

class TMySaveDialog : public QFileDialog {
  Q_OBJECT

 public:
  // Filter is the dialog's list of types (Qt form, ";;" between them); a
  // change of type gives the typed name the extension of that type.
  TMySaveDialog(TSaveAsOptions& options, const QString& title, const QString& filter, QWidget* parent = nullptr);

  QCheckBox* PurgeBox() const { return purge_; }
  QCheckBox* OldFormatBox() const { return older_; }
  // The type chosen (1-based).
  int TypeIndex() const;

 private:
  TSaveAsOptions& options_;
  QCheckBox* purge_ = nullptr;
  QCheckBox* older_ = nullptr;
};

}  // namespace kov
