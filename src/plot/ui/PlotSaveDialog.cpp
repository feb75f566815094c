#include "plot/ui/PlotSaveDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QTreeView>

#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/ui/TestSeams.h"
#include "platform/TextCodec.h"
#include "plot/ui/PlotExport.h"
#include "plot/ui/PlotForm.h"
#include "plot/ui/PlotFormEditing.h"
#include "plot/ui/PlotTestSeams.h"
#include "tables/PlotTemplate.h"
#include "tables/ui/TableDialogParts.h"

namespace kov {

TPlotSaveDialog::TPlotSaveDialog(const std::string& proposed, QWidget* parent) : QFileDialog(parent) {
  setObjectName(QStringLiteral("PlotSaveDialog"));
  // The colour switch and the resolution sit in the dialog's own layout.
  setOption(QFileDialog::DontUseNativeDialog);
  setAcceptMode(QFileDialog::AcceptSave);
  setFileMode(QFileDialog::AnyFile);
  setWindowTitle(QStringLiteral("Save Plot as"));
  const QStringList filters = QtFilter(PlotPictureFilter()).split(QStringLiteral(";;"));
  setNameFilters(filters);
  const int32_t filter = LastPictureFilterIndex() >= 1 && LastPictureFilterIndex() <= filters.size()
                             ? LastPictureFilterIndex()
                             : 1;
  selectNameFilter(filters[filter - 1]);
  setDefaultSuffix(FromEngineText(PlotPictureExtension(filter)).mid(1));
  connect(this, &QFileDialog::filterSelected, this, [this] {
    setDefaultSuffix(FromEngineText(PlotPictureExtension(FilterIndex())).mid(1));
  });
  // The proposed name is a file system name (SavePlotPictureAs makes it
  // from the plot's name).
  const QString name = FromFileName(proposed);
  if (!name.contains(QLatin1Char('/')) && !Settings.FolderList.empty() &&
      QFileInfo(FromFileName(Settings.FolderList.front())).isDir())
    setDirectory(FromFileName(Settings.FolderList.front()));
  if (!name.isEmpty()) selectFile(name);

  ResolutionIndex = LastPictureResolution() >= 0 && LastPictureResolution() <= 4 ? LastPictureResolution() : 0;
  SaveInColor = Settings.Preferences.ColourOutput != 0;
  colour_ = new QCheckBox(QStringLiteral("Save Plot in Color"), this);
  colour_->setObjectName(QStringLiteral("SaveInColorCB"));
  colour_->setChecked(SaveInColor);
  resolution_ = new QComboBox(this);
  resolution_->setObjectName(QStringLiteral("ResolutionBox"));
  for (const char* r : PictureResolutionNames) resolution_->addItem(QString::fromLatin1(r));
  resolution_->setCurrentIndex(ResolutionIndex);
  connect(colour_, &QCheckBox::toggled, this, [this](bool on) { SaveInColor = on; });
  connect(resolution_, qOverload<int>(&QComboBox::currentIndexChanged), this,
          [this](int i) { ResolutionIndex = i < 0 ? 0 : i; });
  auto* label = new QLabel(QStringLiteral("Resolution:"), this);
  label->setBuddy(resolution_);
  // Wide enough for the file list's columns, the dates shown whole.
  resize(760, 480);
  if (auto* list = findChild<QTreeView*>()) {
    const QFontMetrics metrics(list->font());
    list->header()->resizeSection(0, 250);
    list->header()->resizeSection(3, metrics.horizontalAdvance(QStringLiteral("14 December 2026 10:42:59")) + 16);
  }
  if (auto* split = findChild<QSplitter*>()) split->setSizes({130, 630});
  if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
    const int row = grid->rowCount();
    grid->addWidget(label, row, 0);
    grid->addWidget(resolution_, row, 1, Qt::AlignLeft);
    grid->addWidget(colour_, row + 1, 1);
  }
}

int32_t TPlotSaveDialog::FilterIndex() const {
  return static_cast<int32_t>(nameFilters().indexOf(selectedNameFilter())) + 1;
}

std::string TPlotSaveDialog::ChosenFile() {
  // The filter may have been chosen without the dialog's notice.
  setDefaultSuffix(FromEngineText(PlotPictureExtension(FilterIndex())).mid(1));
  const QStringList files = selectedFiles();
  if (files.isEmpty()) return {};
  // A file name keeps every character the file system has (ToFileName), not
  // only those a plot text can hold: "Bild д" must not become "Bild ?".
  return PictureFileName(ToFileName(files.front()), FilterIndex());
}

namespace {

// The two preferences a picture follows, replaced for one output.
class TPictureSettings {
 public:
  TPictureSettings(int32_t resolution, bool inColor)
      : resolution_(Settings.Preferences.PictureResolution), colour_(Settings.Preferences.ColourOutput) {
    Settings.Preferences.PictureResolution = static_cast<int16_t>(resolution);
    Settings.Preferences.ColourOutput = inColor ? 1 : 0;
  }
  ~TPictureSettings() {
    Settings.Preferences.PictureResolution = resolution_;
    Settings.Preferences.ColourOutput = colour_;
  }
  TPictureSettings(const TPictureSettings&) = delete;
  TPictureSettings& operator=(const TPictureSettings&) = delete;

 private:
  int16_t resolution_;
  uint8_t colour_;
};

}  // namespace

bool WritePlotPicture(TPlotForm& form, const TPlotPictureChoice& choice) {
  const TPictureSettings settings(choice.ResolutionIndex, choice.InColor);
  const QString name = FromFileName(choice.FileName);
  TPlotHost& host = PlotEditingOf(form);
  TPictureKind kind;
  // A name of no picture kind gets the writer's message and no file.
  if (form.WorkingPlot().Settings.TimeSequence == 0 || !PictureKindOfName(name, kind))
    return SavePlotPicture(host, name, 90);
  form.Animate(true, PictureExtension(choice.FileName), choice.FileName);
  return true;
}

bool SavePlotPictureAs(TPlotForm& form, std::string& tabFileName) {
  // The name proposed is the file system's name made from the tab's.
  TPlotSaveDialog dlg(ProposedPictureName(tabFileName), &form);
  const int result = ExecDialog(PlotTestSeams().ExecPlotSave, dlg);
  LastPictureFilterIndex() = dlg.FilterIndex();
  LastPictureResolution() = dlg.ResolutionIndex;
  if (result != QDialog::Accepted) return false;
  const std::string file = dlg.ChosenFile();
  if (file.empty()) return false;
  tabFileName = file;
  const size_t slash = file.find_last_of('/');
  if (slash != std::string::npos) AddSearchDirectory(file.substr(0, slash));
  return WritePlotPicture(form, {file, dlg.ResolutionIndex, dlg.SaveInColor});
}

}  // namespace kov
