// "Save Plot as": the save dialog of a plot's picture from its tab
// information, with a colour switch and a resolution below the file
// controls, and the output it asks for. The choice (file name, kind by the
// extension, resolution, colour) is written by WritePlotPicture, which
// needs no dialog.
#pragma once

#include <QFileDialog>

#include <cstdint>
#include <functional>
#include <string>

class QCheckBox;
class QComboBox;

namespace kov {

class TPlotForm;

class TPlotSaveDialog : public QFileDialog {
  Q_OBJECT

 public:
  // Proposes Proposed (a file system name; one without folder starts in the documents
  // folder), the filter and resolution last used and the colour of the
  // "Copy in color" preference.
  explicit TPlotSaveDialog(const std::string& proposed, QWidget* parent = nullptr);

  int32_t ResolutionIndex = 0;  // 0 "Default" .. 4 "1200 dpi"
  bool SaveInColor = true;

  QCheckBox* ColorCheck() const { return colour_; }
  QComboBox* ResolutionList() const { return resolution_; }
  // The filter chosen (1-based, PlotPictureFilter's order).
  int32_t FilterIndex() const;
  // The file chosen on OK, with the filter's extension when it has none.
  std::string ChosenFile();

 private:
  QCheckBox* colour_ = nullptr;
  QComboBox* resolution_ = nullptr;
};

// What the picture-save dialog asks for.
struct TPlotPictureChoice {
  std::string FileName;
  int32_t ResolutionIndex = 0;
  bool InColor = true;
};

// Writes the plot on show in Form as Choice says: the picture kind by the
// extension; the preferences' picture resolution and colour switch take the
// choice's values for the time of the output and get their own back after.
// With the plot's time-sequence display on, every frame is written instead
// (Name_1.ext, Name_2.ext, ...). False when nothing was written (the writer
// showed why).
bool WritePlotPicture(TPlotForm& form, const TPlotPictureChoice& choice);

// The Save of a plot tab's information: the dialog proposes a name made from
// TabFileName (a file system name, as the tab's text gives it); on OK the picture is written, its folder
// joins the search folders and TabFileName becomes the file's name. The filter and resolution are
// remembered whether OK or Cancel. True when a picture was written.
bool SavePlotPictureAs(TPlotForm& form, std::string& tabFileName);

}  // namespace kov
