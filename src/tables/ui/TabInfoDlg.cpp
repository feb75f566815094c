/*
 * Edits the properties of a table or plot tab: title, position, colour, description and, for plots
 * other than ThreeDPlot ones, the time sequence and plot templates. The caller sets the fields and
 * callbacks and then calls Activate, which shows the groups that fit. Duplicating or deleting the
 * tab is left to the receiver of the dialog's result code. Applying a template changes the plot at
 * once through SetLook, so the earlier look is kept in before_ and put back when the dialog is
 * rejected. File names come through ChooseFile, which is AskFile unless replaced.
 */
#include "tables/ui/TabInfoDlg.h"
#include "core/ui/ColourDialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <utility>

#include "compiler/EquationRecords.h"
#include "core/SaveNames.h"
#include "core/FileReplace.h"
#include "core/Messages.h"
#include "core/StateRegistry.h"
#include "core/WorkspaceState.h"
#include "platform/TextCodec.h"
#include "tables/TabInfo.h"
#include "tables/ui/TableDialogParts.h"

namespace kov {

namespace {

// "The file could not be read."
constexpr int msgTemplateNotRead = 656;

// The filter index counts from 1 both going in and coming out. A value outside the list preselects
// nothing, and a selection not found in the list comes back as -1 + 1 = 0. The index is rewritten
// even when the user cancels.
std::string AskFile(QWidget* parent, bool save, const std::string& title, const std::string& filter,
                    const std::string& proposed, int& filterIndex) {
  const QString qtFilter = QtFilter(filter);
  const QStringList filters = qtFilter.split(QStringLiteral(";;"));
  QString selected = filterIndex >= 1 && filterIndex <= filters.size() ? filters[filterIndex - 1] : QString();
  const QString name =
      save ? QFileDialog::getSaveFileName(parent, FromEngineText(title), FromFileName(proposed), qtFilter, &selected)
           : QFileDialog::getOpenFileName(parent, FromEngineText(title), FromFileName(proposed), qtFilter, &selected);
  filterIndex = static_cast<int>(filters.indexOf(selected)) + 1;
  return ToFileName(name);
}

// Calls Action on a left click on the widget itself.
class TClickFilter : public QObject {
 public:
  TClickFilter(QObject* parent, std::function<void()> action) : QObject(parent), action_(std::move(action)) {}

 protected:
  // Acts when the left button is released and returns true, so the widget does not receive that
  // event itself; other events pass on as usual.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
      action_();
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> action_;
};

}  // namespace

// Starts at 0, which preselects no filter, and keeps the last type used while the program runs. A
// static inside a function is created on the first call, so the registration below can already use
// it during start-up.
int& LastTableSaveFilterIndex() {
  static int index = 0;
  return index;
}
static TStateRegistration lastTableSaveFilterEntry{StateValue(
    "LastTableSaveFilterIndex", "tables/ui/TabInfoDlg.h", TStateKind::Singleton, slTablesUi, LastTableSaveFilterIndex())};

TTabInfoDlg::TTabInfoDlg(QWidget* parent) : TDlgForm(parent) {
  setObjectName(QStringLiteral("TabInfoDlg"));
  HelpContext = 6;
  UseBoldFont(this);
  ChooseFile = [this](bool save, const std::string& title, const std::string& filter,
                      const std::string& proposed, int& filterIndex) {
    return AskFile(this, save, title, filter, proposed, filterIndex);
  };
  auto* v = new QVBoxLayout(this);
  auto* top = new QFormLayout;
  title_ = new QLineEdit(this);
  title_->setObjectName(QStringLiteral("TitleEdit"));
  position_ = new QSpinBox(this);
  position_->setObjectName(QStringLiteral("SpinPos"));
  position_->setRange(1, 999);
  position_->setMinimumWidth(56);
  colour_ = NamedButton(this, "FillColorBox", "");
  colour_->setFixedWidth(60);
  auto* duplicate = NamedButton(this, "DuplicateBtn", "Duplicate");
  auto* row = new QHBoxLayout;
  row->addWidget(position_);
  row->addSpacing(16);
  row->addWidget(new QLabel(QStringLiteral("Color"), this));
  row->addWidget(colour_);
  row->addStretch(1);
  row->addWidget(duplicate);
  top->addRow(QStringLiteral("Title"), title_);
  top->addRow(QStringLiteral("Position"), row);
  v->addLayout(top);

  auto* descriptionBox = new QGroupBox(QStringLiteral("Description (Optional)"), this);
  auto* db = new QVBoxLayout(descriptionBox);
  description_ = new QPlainTextEdit(descriptionBox);
  description_->setObjectName(QStringLiteral("DescriptionEdit"));
  description_->setMaximumHeight(80);
  print_ = new QCheckBox(QStringLiteral("Print Description with table "), descriptionBox);
  print_->setObjectName(QStringLiteral("doPrintCB"));
  db->addWidget(description_);
  db->addWidget(print_);
  v->addWidget(descriptionBox);

  animation_ = new QGroupBox(QStringLiteral("[  ] Time Sequence Display"), this);
  animation_->setObjectName(QStringLiteral("Animation"));
  auto* ab = new QHBoxLayout(animation_);
  interval_ = new QSlider(Qt::Horizontal, animation_);
  interval_->setObjectName(QStringLiteral("AnimationInterval"));
  interval_->setRange(1, 100);
  // Set before valueChanged is connected, so the starting value does not switch the time sequence
  // on.
  interval_->setValue(20);
  loop_ = new QCheckBox(QStringLiteral("Loop"), animation_);
  loop_->setObjectName(QStringLiteral("LoopCB"));
  ab->addWidget(new QLabel(QStringLiteral("slow"), animation_));
  ab->addWidget(interval_, 1);
  ab->addWidget(new QLabel(QStringLiteral("fast"), animation_));
  ab->addWidget(loop_);
  v->addWidget(animation_);
  templates_ = new QGroupBox(QStringLiteral("Plot Templates"), this);
  templates_->setObjectName(QStringLiteral("PlotTemplateBox"));
  auto* tb = new QHBoxLayout(templates_);
  auto* saveTemplate = NamedButton(templates_, "SaveTemplateBtn", "Save Template");
  auto* loadTemplate = NamedButton(templates_, "LoadTemplateBtn", "Apply Template");
  tb->addWidget(saveTemplate);
  tb->addWidget(loadTemplate);
  v->addWidget(templates_);
  // Both groups stay hidden until Activate knows whether they apply.
  animation_->hide();
  templates_->hide();

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* ok = NamedButton(this, "OKBtn", "OK");
  ok->setDefault(true);
  auto* del = NamedButton(this, "Delete", "Delete");
  auto* save = NamedButton(this, "SaveBtn", "&Save");
  auto* cancel = NamedButton(this, "CancelBtn", "Cancel");
  for (QPushButton* b : {ok, del, save, cancel}) buttons->addWidget(b);
  v->addLayout(buttons);

  connect(colour_, &QPushButton::clicked, this, [this] {
    const QColor c = ChooseColour(tabColour_, this);
    // An invalid colour leaves the current one in place.
    if (c.isValid()) SetTabColor(c);
  });
  connect(duplicate, &QPushButton::clicked, this, [this] { done(ResultDuplicate); });
  connect(ok, &QPushButton::clicked, this, [this] {
    OKBtnClick();
    accept();
  });
  connect(del, &QPushButton::clicked, this, [this] {
    // The solution is cleared and the document marked as changed before the result code goes out;
    // the tab itself is not removed here.
    ClearSolution(1);
    Workspace.DocumentSaved = false;
    done(ResultDelete);
  });
  connect(save, &QPushButton::clicked, this, [this] {
    // A plot's picture is saved by the plot window on this result.
    if (IsPlotInfo || SaveTable()) done(ResultSave);
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Cancel, Esc and closing the window all end in reject, so undoing an applied template is tied
  // to the rejected signal and not to the button.
  connect(this, &QDialog::rejected, this, &TTabInfoDlg::CancelBtnClick);
  connect(description_, &QPlainTextEdit::textChanged, this, [this] {
    // At most 255 characters: what was typed or pasted beyond them, just
    // before the cursor, is taken out again and the cursor stays there.
    QString text = description_->toPlainText();
    // With 250 characters and 10 more pasted at position 100, the text has 260 and the cursor
    // stands at 110. The excess of 5 takes out positions 105 to 109, and the cursor lands on 105.
    const int excess = static_cast<int>(text.size()) - 255;
    if (excess > 0) {
      // setPlainText would emit textChanged and run this handler again, so signals stay blocked
      // until the text and cursor are in place.
      QSignalBlocker block(description_);
      const int at = description_->textCursor().position();
      const int from = std::max(0, at - excess);
      text.remove(from, at - from);
      // Needed when fewer characters than the excess stand before the cursor: with 300 characters
      // and the cursor at 0, the step above removes nothing, and the last 45 are cut here.
      if (text.size() > 255) text.truncate(255);
      description_->setPlainText(text);
      QTextCursor cursor = description_->textCursor();
      cursor.setPosition(std::min(from, static_cast<int>(text.size())));
      description_->setTextCursor(cursor);
    }
  });
  connect(interval_, &QSlider::valueChanged, this, [this](int value) {
    // Mode 0 is off, 1 is on without the loop and 2 is on with it. Moving the slider therefore
    // switches the display on.
    TimeSequenceMode = loop_->isChecked() ? 2 : 1;
    TimeSequenceInterval = value;
    ShowAnimationCaption();
  });
  // A click on the group (its caption reads "[X]" or "[ ]") switches the
  // display; the speed and the loop stay usable either way, since moving
  // the speed switches it on.
  animation_->installEventFilter(new TClickFilter(animation_, [this] {
    TimeSequenceMode = TimeSequenceMode != 0 ? 0 : (loop_->isChecked() ? 2 : 1);
    ShowAnimationCaption();
  }));
  // A written template closes the dialog, whereas applying one leaves it open, so that the change
  // can still be undone with Cancel.
  connect(saveTemplate, &QPushButton::clicked, this, [this] {
    if (SaveTemplateClick()) accept();
  });
  connect(loadTemplate, &QPushButton::clicked, this, [this] { LoadTemplateClick(); });
}

TTabInfoDlg::~TTabInfoDlg() = default;

QColor TTabInfoDlg::TabColor() const { return tabColour_; }

// The colour is written as #rrggbb, so pure red gives "background-color: #ff0000;". The title's
// rule names QLineEdit, which keeps it off child widgets of other classes.
void TTabInfoDlg::SetTabColor(const QColor& c) {
  tabColour_ = c;
  const QString style = QStringLiteral("background-color: %1;").arg(c.name());
  colour_->setStyleSheet(style);
  title_->setStyleSheet(QStringLiteral("QLineEdit { %1 }").arg(style));
}

void TTabInfoDlg::ShowAnimationCaption() {
  animation_->setTitle(TimeSequenceMode != 0 ? QStringLiteral("[X] Time Sequence Display")
                                             : QStringLiteral("[ ] Time Sequence Display"));
}

// Call it after IsPlotInfo, ThreeDPlot, the time sequence fields and the look callbacks are set:
// they decide here which groups appear and what they show.
void TTabInfoDlg::Activate() {
  const bool plotGroups = IsPlotInfo && !ThreeDPlot;
  if (IsPlotInfo) {
    print_->setText(QStringLiteral("Print Description when printing plot"));
    HelpContext = plotGroups ? 7 : 6;
    // A mode above 2, or a plot without these groups, is treated as off.
    if (TimeSequenceMode > 2 || !plotGroups) TimeSequenceMode = 0;
    {
      QSignalBlocker block(loop_);
      loop_->setChecked(TimeSequenceMode == 2);
    }
    {
      // Showing the interval does not switch the display on.
      QSignalBlocker block(interval_);
      // The slider holds 1 to 100, while the field keeps its own value: 0 shows as 1 and 150 as
      // 100, and neither is written back unless the user moves the slider.
      interval_->setValue(TimeSequenceInterval < 1 ? 1 : TimeSequenceInterval);
    }
    ShowAnimationCaption();
  } else {
    print_->setText(QStringLiteral("Print Description when printing table"));
    HelpContext = 6;
  }
  animation_->setVisible(plotGroups);
  // Templates need both callbacks, one to read the plot's look and one to set it.
  templates_->setVisible(plotGroups && CurrentLook && SetLook);
  SetTabColor(tabColour_);
  adjustSize();
}

// A false result keeps the dialog open: no name was chosen, the name may not be written, or
// SaveTabTable reported failure.
bool TTabInfoDlg::SaveTable() {
  // Works on a copy because the chooser rewrites the index even on a cancel; the remembered one
  // changes once a name has been accepted.
  int filter = LastTableSaveFilterIndex();
  // The title proposes the file's name letter for letter, as the file system
  // writes it.
  const std::string typed =
      ChooseFile(true, "Save Table as", TableSaveFilter(), ToFileName(title_->text()), filter);
  const std::string name = WithFilterExtension(typed, TableSaveFilter(), filter);
  // Adding an extension can turn the typed name into one the file chooser never asked about, so
  // both names are passed to the check.
  if (name.empty() || !MayWriteSaveName(typed, name)) return false;
  TabFileName = name;
  LastTableSaveFilterIndex() = filter;
  return SaveTabTable(name, TableKind, filter);
}

// Needs just CurrentLook, since saving reads the plot and does not change it. The result is true
// when the file was written, and the dialog then closes.
bool TTabInfoDlg::SaveTemplateClick() {
  if (!CurrentLook) return false;
  int filter = 1;
  const std::string templates = "KOV Plot Template (*.KPT)|*.KPT";
  const std::string typed = ChooseFile(true, "Save KOV Plot Template ", templates, "", filter);
  const std::string name = WithFilterExtension(typed, templates, filter);
  if (name.empty() || !MayWriteSaveName(typed, name)) return false;
  return WriteFileOrShowFailure(name, PlotTemplateText(CurrentLook(), DefaultLabel));
}

bool TTabInfoDlg::LoadTemplateClick() {
  if (!CurrentLook || !SetLook) return false;
  int filter = 1;
  const std::string name = ChooseFile(false, "Apply Template",
                                      "KOV Plot Template File(.KPT)|*.KPT", "", filter);
  if (name.empty()) return false;
  // The template is read into a copy, and a failed load returns before SetLook. The second copy
  // keeps the look as it was before loading.
  TPlotLook look = CurrentLook();
  const TPlotLook now = look;
  if (!LoadPlotTemplate(name, look, Resize)) {
    // A file the user chose and the program cannot read (no permission,
    // gone meanwhile) is told: nothing changing without a word would look
    // like a template that holds the plot's own look.
    DisplayMessage(MessageText(msgTemplateNotRead), 0, true);
    return false;
  }
  // The first applied template alone stores the earlier look. After template A and then B, Cancel
  // goes back to the look before A.
  if (!before_) before_ = now;
  SetLook(look);
  return true;
}

// The cancelled_ flag lets the undo run once, even if a direct call and the rejected signal both
// arrive. When no template was applied, before_ is empty and nothing is restored.
void TTabInfoDlg::CancelBtnClick() {
  if (cancelled_) return;
  cancelled_ = true;
  if (before_ && SetLook) {
    // The plot rectangle goes back as a template would move it, so that
    // the objects placed on the plot follow; then every setting, text
    // item and curve takes its value from before exactly.
    TPlotLook look = *before_;
    if (Resize) Resize(look, before_->PlotLeft, before_->PlotTop, before_->PlotRight, before_->PlotBottom);
    SetLook(*before_);
  }
}

// The Loop box has no handler of its own, so its state is taken over here: with the display on,
// ticking it turns mode 1 into 2. With the display off the mode stays 0, whatever the box says.
void TTabInfoDlg::OKBtnClick() {
  if (TimeSequenceMode != 0) TimeSequenceMode = loop_->isChecked() ? 2 : 1;
}

}  // namespace kov
