/*
 * Edits one movie item of the diagram in a modal dialog. ExecAviDialog builds or copies the item,
 * runs the dialog on that copy and changes the model only after OK or Delete. Inside the dialog
 * Show puts a TAviDialogFields record into the boxes and Fields reads it back; AviFileChanged,
 * LeaveAviBox and ApplyAviFields work on that record, and the dialog copies their results into the
 * boxes or into Item. The frame size of the movie has no box, so frame_ carries it from one call
 * to the next.
 */
#include "diagram/ui/DiagramAviDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/CommandState.h"
#include "core/Messages.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "core/ui/UnkeptText.h"
#include "diagram/ui/DiagramAnimation.h"
#include "diagram/ui/DiagramControls.h"
#include "diagram/ui/DiagramForm.h"
#include "platform/TextCodec.h"

namespace kov {

TDiagAVIDlg::TDiagAVIDlg(const TAviDialogFields& fields, const TDiagramButton& item, bool isNew, QWidget* parent)
    : TDlgForm(parent), Item(item) {
  setObjectName(QStringLiteral("DiagAVIDlg"));
  setWindowTitle(QStringLiteral("Audio-Visual File properties"));
  HelpContext = 443;
  auto* layout = new QVBoxLayout(this);

  layout->addWidget(new QLabel(QStringLiteral("Audio-visual file name:"), this));
  auto* fileRow = new QHBoxLayout;
  file_ = new QLineEdit(this);
  file_->setObjectName(QStringLiteral("AVIFileEdit"));
  file_->setMaxLength(255);
  file_->setMinimumWidth(280);
  auto* browse = new QPushButton(QStringLiteral("Browse"), this);
  browse->setObjectName(QStringLiteral("BrowseExt"));
  fileRow->addWidget(file_, 1);
  fileRow->addWidget(browse);
  layout->addLayout(fileRow);

  auto* options = new QGridLayout;
  auto check = [this](const char* name, const QString& text) {
    auto* c = new QCheckBox(text, this);
    c->setObjectName(QString::fromLatin1(name));
    return c;
  };
  sound_ = check("SoundCB", QStringLiteral("Include sound"));
  repeat_ = check("AutoRepeatCB", QStringLiteral("Auto repeat"));
  lock_ = check("LockAspectCB", QStringLiteral("Lock aspect ratio"));
  buttons_ = check("ButtonsCB", QStringLiteral("Show control buttons"));
  options->addWidget(sound_, 0, 0);
  options->addWidget(repeat_, 0, 1);
  options->addWidget(lock_, 1, 0);
  options->addWidget(buttons_, 1, 1);
  layout->addLayout(options);

  auto* boxes = new QHBoxLayout;
  auto* location = new QGroupBox(QStringLiteral("Location"), this);
  auto* lf = new QFormLayout(location);
  auto* size = new QGroupBox(QStringLiteral("Size"), this);
  auto* sf = new QFormLayout(size);
  auto box = [this](const char* name, int digits) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    // Limits the number of characters, not their kind: letters can be typed and are judged only
    // when the fields are checked. Four characters keep a width or height at 9999 or less.
    e->setMaxLength(digits);
    // The dialog watches the boxes itself, so eventFilter sees the focus leave them. Left and Top
    // are watched too, but eventFilter has no rule for them.
    e->installEventFilter(this);
    return e;
  };
  left_ = box("LeftE", 30);
  top_ = box("TopE", 30);
  width_ = box("WidthE", 4);
  height_ = box("HeightE", 4);
  lf->addRow(QStringLiteral("Left:"), left_);
  lf->addRow(QStringLiteral("Top:"), top_);
  sf->addRow(QStringLiteral("Width:"), width_);
  sf->addRow(QStringLiteral("Height:"), height_);
  boxes->addWidget(location);
  boxes->addWidget(size);
  layout->addLayout(boxes);
  // The lock follows the same route as the size boxes: leaving it runs LeaveBox with
  // TAviBox::Lock.
  lock_->installEventFilter(this);

  auto* row = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  row->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKBtn"));
  row->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelBtn"));
  // A new item has nothing to delete (the button box would show a hidden button again).
  if (!isNew) {
    QPushButton* remove = row->addButton(QStringLiteral("Delete"), QDialogButtonBox::DestructiveRole);
    remove->setObjectName(QStringLiteral("DeleteBtn"));
    // Closes the dialog with a result of its own, which ExecAviDialog tells apart from OK and
    // Cancel.
    connect(remove, &QPushButton::clicked, this, [this] { done(DeleteResult); });
  }
  auto* help = row->addButton(QDialogButtonBox::Help);
  layout->addWidget(row);

  // accept() runs only when every field was taken; after a refusal the dialog stays open with the
  // typed text in place.
  connect(row, &QDialogButtonBox::accepted, this, [this] {
    if (OKBtnClick()) accept();
  });
  connect(row, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this, [this] { HelpButtonClick(); });
  connect(browse, &QPushButton::clicked, this, [this] { BrowseExtClick(); });

  Show(fields);
  // The frame size of the file named: it decides whether the lock can be used.
  TAviDialogFields probe = fields;
  // Works on a copy, so a width or height it changes does not replace the item's stored size on
  // opening. Only the frame size is taken from it.
  AviFileChanged(probe);
  // When the file gives no frame size, the one that came with the fields stays in use.
  frame_ = probe.Frame.Read ? probe.Frame : fields.Frame;
  lock_->setEnabled(frame_.Read);
  connect(file_, &QLineEdit::textChanged, this, [this] { AVIFileEditChange(); });
  TellUnkeptCharactersInBoxes(this, "the diagram's texts");
}

// Signals of the file box are held back, so filling it is not taken for a change of file, which
// would work out the width and height anew.
void TDiagAVIDlg::Show(const TAviDialogFields& f) {
  const QSignalBlocker b(file_);
  // The item's file is named in the diagram's text.
  file_->setText(FromEngineText(f.FileName));
  sound_->setChecked(f.IncludeSound);
  repeat_->setChecked(f.AutoRepeat);
  lock_->setChecked(f.LockAspect);
  buttons_->setChecked(f.ShowControls);
  left_->setText(FromEngineText(f.Left));
  top_->setText(FromEngineText(f.Top));
  width_->setText(FromEngineText(f.Width));
  height_->setText(FromEngineText(f.Height));
}

// frame_ goes along with the box texts, because the rules called with this record get the frame
// size from nowhere else in the dialog.
TAviDialogFields TDiagAVIDlg::Fields() const {
  TAviDialogFields f;
  f.FileName = ToEngineText(file_->text());
  f.IncludeSound = sound_->isChecked();
  f.AutoRepeat = repeat_->isChecked();
  f.LockAspect = lock_->isChecked();
  f.ShowControls = buttons_->isChecked();
  f.Left = ToEngineText(left_->text());
  f.Top = ToEngineText(top_->text());
  f.Width = ToEngineText(width_->text());
  f.Height = ToEngineText(height_->text());
  f.Frame = frame_;
  return f;
}

// A value without a text box of its own, such as Lock, gives the file box, so OKBtnClick has a box
// to focus whatever field was refused.
QLineEdit* TDiagAVIDlg::BoxOf(TAviBox box) const {
  switch (box) {
    case TAviBox::Left: return left_;
    case TAviBox::Top: return top_;
    case TAviBox::Width: return width_;
    case TAviBox::Height: return height_;
    default: return file_;
  }
}

// Runs at each change of the file name, typed or chosen by Browse. The name may give another frame
// size, so width, height and the use of the lock follow it; Left and Top stay as they are.
void TDiagAVIDlg::AVIFileEditChange() {
  TAviDialogFields f = Fields();
  AviFileChanged(f);
  frame_ = f.Frame;
  width_->setText(FromEngineText(f.Width));
  height_->setText(FromEngineText(f.Height));
  lock_->setEnabled(frame_.Read);
}

void TDiagAVIDlg::BrowseExtClick() {
  const QString name = QFileDialog::getOpenFileName(
      this, QStringLiteral("Select audio-visual file"), QFileInfo(file_->text()).absolutePath(),
      QStringLiteral("audio-visual files (*.avi *.AVI);;motion picture files (*.mpg *.MPG);;"
                     "sound files (*.wav *.WAV);;all files (*)"));
  if (name.isEmpty()) return;
  // The folder chosen becomes a place where files are looked for later.
  AddSearchDirectory(ToFileName(QFileInfo(name).absolutePath()));
  // Setting the text fires textChanged, so AVIFileEditChange reads the new file's frame size
  // without a call from here.
  file_->setText(name);
}

// Applies the rules for the box just left. A refusal beeps and leaves the texts as typed, and the
// focus is not pulled back; on success the width and height are both rewritten, since one may
// follow from the other.
void TDiagAVIDlg::LeaveBox(TAviBox box) {
  TAviDialogFields f = Fields();
  if (!LeaveAviBox(f, box)) {
    ThrottledBeep();
    return;
  }
  const QSignalBlocker a(width_), b(height_);
  width_->setText(FromEngineText(f.Width));
  height_->setText(FromEngineText(f.Height));
}

bool TDiagAVIDlg::OKBtnClick() {
  // Without a primary screen the fields are checked against 1024 by 768.
  const QSize screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size() : QSize(1024, 768);
  // The fields go into a copy, so a refusal halfway leaves Item as it was.
  TDiagramButton b = Item;
  const TAviApplyResult r = ApplyAviFields(Fields(), screen.width(), screen.height(), b);
  if (!r.Ok) {
    QLineEdit* e = BoxOf(r.Refused);
    e->setFocus();
    e->selectAll();
    ThrottledBeep();
    return false;
  }
  Item = b;
  return true;
}

// The rules run only while the dialog is visible, so focus lost as it closes changes nothing. The
// event goes on to the base class in each case, as the box itself has to handle losing the focus.
bool TDiagAVIDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut && isVisible()) {
    if (watched == width_) LeaveBox(TAviBox::Width);
    else if (watched == height_) LeaveBox(TAviBox::Height);
    else if (watched == lock_) LeaveBox(TAviBox::Lock);
  }
  return TDlgForm::eventFilter(watched, event);
}

bool ExecAviDialog(TDiagramForm& form, int index) {
  TDiagramModel& m = Diagram();
  // An index outside the list, such as -1, asks for a new item.
  const bool isNew = index < 0 || index >= static_cast<int>(m.Buttons.size());
  TDiagramAnimation& animation = form.Animation();
  TDiagramButton item;
  TAviDialogFields fields;
  if (isNew) {
    m.DisposeBackup();
    item.Kind = dbMovie;
    item.Level = static_cast<int16_t>(form.WindowLevel);
    item.Icon = 0;
    fields = NewAviFields();
  } else {
    item = m.Buttons[static_cast<size_t>(index)];
    // A button of another kind is left alone, before the animation is touched.
    if (item.Kind != dbMovie) return false;
    // The movie is stopped before the dialog opens on its item.
    animation.StopMovie();
    fields = AviFieldsOf(item);
  }
  TDiagAVIDlg dialog(fields, item, isNew, &form);
  const int result = dialog.exec();
  Commands.Frame.DialogActive = false;
  bool changed = false;
  if (result == TDiagAVIDlg::DeleteResult && !isNew) {
    // The movie is closed while its item is still in the list; after the erase the later items
    // move down one place and index would name another one.
    animation.CloseMovie();
    m.Buttons.erase(m.Buttons.begin() + index);
    changed = true;
  } else if (result == QDialog::Accepted) {
    if (isNew) {
      m.Buttons.push_back(dialog.Item);
      // The new item stands last, and StepMovie below needs its place.
      index = static_cast<int>(m.Buttons.size()) - 1;
    } else {
      m.Buttons[static_cast<size_t>(index)] = dialog.Item;
    }
    // The first frame stands in the item.
    animation.StepMovie(index);
    changed = true;
  }
  if (changed) {
    Workspace.DocumentSaved = false;
    m.Empty = false;
    form.Controls().Sync();
  }
  // Runs after Cancel too, while the steps above are for a real change.
  TDiagramForm::InvalidateAllWindows();
  return changed;
}

}  // namespace kov
