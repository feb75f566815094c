// Hot areas: the child windows they open and their dialog.
#include "diagram/ui/DiagramHotAreas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QGuiApplication>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

#include "compiler/VarTable.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/Settings.h"
#include "core/StateRegistry.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "core/ui/DialogForm.h"
#include "diagram/DiagramValues.h"
#include "diagram/ui/DiagramActions.h"
#include "diagram/ui/DiagramControls.h"
#include "diagram/ui/DiagramForm.h"
#include "core/ui/UnkeptText.h"
#include "platform/TextCodec.h"

namespace kov {

// The slot number is a hot area's Child, the same index as in the model's ChildWindows. A slot
// turns null by itself when its form is destroyed, so test it before use. The list is a static
// inside the function because the registration entry below already takes a span of it while the
// program's statics are being set up.
std::vector<QPointer<TDiagramForm>>& DiagramChildForms() {
  static std::vector<QPointer<TDiagramForm>> forms;
  return forms;
}
// A reset closes the child windows (ForgetHotAreaWindows).
static TStateRegistration diagramChildFormsEntry{{"DiagramChildForms", "diagram/ui/DiagramHotAreas.h",
                                                  TStateKind::Singleton, slDiagramUi, 1, &ForgetHotAreaWindows, {},
                                                  {SpanOf(DiagramChildForms())}}};

namespace {


// The bound is the size of the form list, not of the model's ChildWindows: the list stays shorter
// until OpenHotAreaWindow grows it. Null therefore means a bad index, a window not yet made or one
// already destroyed.
TDiagramForm* ChildForm(int child) {
  auto& forms = DiagramChildForms();
  return child >= 0 && child < static_cast<int>(forms.size()) ? forms[static_cast<size_t>(child)].data() : nullptr;
}

// A form inside an MDI area comes to the front by activating its subwindow, which Show and raise
// alone do not do.
void BringToFront(TDiagramForm* w) {
  w->Show();
  if (QMdiSubWindow* sub = w->SubWindow())
    if (QMdiArea* area = sub->mdiArea()) area->setActiveSubWindow(sub);
  w->raise();
}

}  // namespace

TDiagramForm* HotAreaWindow(int index) {
  const TDiagramModel& m = Diagram();
  if (index < 0 || index >= static_cast<int>(m.HotAreas.size())) return nullptr;
  return ChildForm(m.HotAreas[static_cast<size_t>(index)].Child);
}

// Levels are looked up through the child window, not through the hot area's own Level, which is
// the window the area is drawn in. Areas whose Child lies outside ChildWindows are passed over.
int FirstHotAreaOfLevel(int level) {
  const TDiagramModel& m = Diagram();
  for (size_t i = 0; i < m.HotAreas.size(); ++i) {
    const int c = m.HotAreas[i].Child;
    if (c >= 0 && c < static_cast<int>(m.ChildWindows.size()) && m.ChildWindows[static_cast<size_t>(c)].Level == level)
      return static_cast<int>(i);
  }
  return -1;
}

void ForgetHotAreaWindows() {
  // A window may be running the command that led here: it goes afterwards.
  for (QPointer<TDiagramForm>& f : DiagramChildForms())
    if (f) {
      // Hidden at once, because deleteLater frees the form only when control is back in the event
      // loop.
      f->Hide();
      f->deleteLater();
    }
  // Emptied now, so that a window opened before the deletion happens gets a new form and not the
  // dying one.
  DiagramChildForms().clear();
}

// Makes the form on first use and takes the same one afterwards. Level, title and parent are set
// again on each opening, since the dialog may have changed them in between. Null comes back for a
// bad index or an area without a child window.
TDiagramForm* OpenHotAreaWindow(int index) {
  TDiagramModel& m = Diagram();
  if (index < 0 || index >= static_cast<int>(m.HotAreas.size())) return nullptr;
  TDiagramHotArea& a = m.HotAreas[static_cast<size_t>(index)];
  if (a.Child < 0 || a.Child >= static_cast<int>(m.ChildWindows.size())) return nullptr;
  auto& forms = DiagramChildForms();
  // Must come before the reference to the slot is taken: growing the vector may move its elements.
  // With an empty list, three child windows and Child 2, the list becomes three long and slot 2 is
  // used.
  if (forms.size() < m.ChildWindows.size()) forms.resize(m.ChildWindows.size());
  QPointer<TDiagramForm>& slot = forms[static_cast<size_t>(a.Child)];
  const TDiagramWindowState& w = m.ChildWindows[static_cast<size_t>(a.Child)];
  if (!slot) {
    slot = new THotAreaForm(FrameClientArea(), w.Level);
    // The stored bounds count only for a form just made, so a window that is already open stays
    // where the user put it. A width or height of 0 leaves the form its own size.
    if (w.Width > 0 && w.Height > 0) slot->SetBounds(w.Left, w.Top, w.Width, w.Height);
  }
  TDiagramForm* form = slot;
  form->WindowLevel = w.Level;
  form->setWindowTitle(FromEngineText(w.Caption.empty() ? a.Name : w.Caption));
  // The window takes its parent from the window that opened it.
  form->ParentLevel = a.Level;
  BringToFront(form);
  form->FormActivate();
  return form;
}

// ---- The hot area dialog

namespace {

// Changes nothing in the model until OK. Delete only sets a flag and accepts; ExecHotAreaDialog
// reads it through Deleted() and does the deleting. The index must be valid, as the constructor
// uses it unchecked.
class TModifyHotAreaDlg : public TDlgForm {
 public:
  TModifyHotAreaDlg(TDiagramForm& form, int index) : TDlgForm(&form), index_(index) {
    setWindowTitle(QStringLiteral("Modify Hot Area Information"));
    HelpContext = 222;
    TDiagramModel& m = Diagram();
    const TDiagramHotArea& a = m.HotAreas[static_cast<size_t>(index)];
    auto* layout = new QVBoxLayout(this);
    auto* top = new QFormLayout;
    name_ = new QLineEdit(FromEngineText(a.Name));
    name_->setMaxLength(255);
    top->addRow(QStringLiteral("Name:"), name_);
    from_ = new QComboBox;
    // Each entry carries the level of its window as data, so the choice can be stored as the
    // area's Level directly. The main window is level 0.
    from_->addItem(QStringLiteral("Main Diagram Window"), 0);
    for (size_t i = 0; i < m.HotAreas.size(); ++i) {
      const int c = m.HotAreas[i].Child;
      // The area itself is left out, so its own child window cannot be chosen as the place it is
      // opened from.
      if (static_cast<int>(i) == index || c < 0 || c >= static_cast<int>(m.ChildWindows.size())) continue;
      from_->addItem(FromEngineText(m.HotAreas[i].Name), m.ChildWindows[static_cast<size_t>(c)].Level);
    }
    // findData gives -1 for a level that is not in the list; max turns that into entry 0, the main
    // window.
    from_->setCurrentIndex(std::max(0, from_->findData(static_cast<int>(a.Level))));
    top->addRow(QStringLiteral("Accessed from:"), from_);
    layout->addLayout(top);
    enabled_ = new QCheckBox(QStringLiteral("Enabled"));
    enabled_->setChecked(a.Enabled != 0);
    home_ = new QCheckBox(a.Level != 0 ? QStringLiteral("Show navigation buttons") : QStringLiteral("Show navigation button"));
    home_->setChecked(a.GotoHidden == 0);
    layout->addWidget(enabled_);
    layout->addWidget(home_);
    auto* location = new QGroupBox(QStringLiteral("Location"));
    auto* lf = new QFormLayout(location);
    auto* size = new QGroupBox(QStringLiteral("Size"));
    auto* sf = new QFormLayout(size);
    const int values[4] = {a.Bounds.Left, a.Bounds.Top, a.Bounds.Right - a.Bounds.Left, a.Bounds.Bottom - a.Bounds.Top};
    const char* labels[4] = {"Left:", "Top:", "Width:", "Height:"};
    for (int k = 0; k < 4; ++k) {
      // Settings holds the number of the variable that supplies this value, 0 for a plain number.
      // A number that no longer leads to a variable is treated as 0, and the box shows the value
      // from Bounds: Left 10 and Right 110 give a width of 100.
      int v = a.Settings[static_cast<size_t>(k)];
      if (!DiagramVariable(v)) v = 0;
      boxes_[k] = new QLineEdit(v > 0 ? FromEngineText(DiagramVariable(v)->Name) : QString::number(values[k]));
      (k < 2 ? lf : sf)->addRow(QString::fromLatin1(labels[k]), boxes_[k]);
    }
    layout->addWidget(location);
    layout->addWidget(size);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* del = buttons->addButton(QStringLiteral("Delete"), QDialogButtonBox::DestructiveRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OKBtnClick(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(del, &QPushButton::clicked, this, [this] {
      // Accepts without going through OKBtnClick, so nothing typed in the dialog is stored for an
      // area about to be deleted.
      deleted_ = true;
      accept();
    });
    enabled_->setFocus();
  }
  bool Deleted() const { return deleted_; }

 private:
  // One box: a whole number, or the name of a variable (made when new, with
  // the box's current number as its value).
  bool ReadHotAreaBox(int k, int current, int limit, int16_t& var, int& number) {
    const std::string text = TrimBlanks(ToEngineText(boxes_[k]->text()));
    // The minus sign is in this set, so "-5" is refused here and never read as a number, while
    // "50" goes on.
    const bool delimiter = text.find_first_of(" =+-*/^(){},:;\r\"\xC0") != std::string::npos;
    if (text.empty() || delimiter) return Refuse(k);
    const char c = text[0];
    // The first character decides: a digit or the decimal separator means a number, anything else
    // a variable's name.
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != Settings.DecimalSeparator) {
      // Taken before the call to tell a new variable from a known one. With 7 variables before,
      // number 8 is new and starts with the box's current value, while number 3 keeps the value it
      // has.
      const int before = Workspace.MainProblem ? Workspace.MainProblem->Model.VariableCount : 0;
      const int n = FindOrAddVariable(text, 0, 0);
      if (n <= 0) return Refuse(k);
      var = static_cast<int16_t>(n);
      if (n > before)
        if (TVariableRec* v = DiagramVariable(n)) v->Value = std::clamp(current, 0, limit);
      return true;
    }
    bool ok = false;
    int value = 0;
    TextToInteger(text, value, ok);
    if (!ok) return Refuse(k);
    // A typed number also ends the link to a variable that the box had before.
    var = 0;
    number = value;
    return true;
  }
  bool Refuse(int k) {
    boxes_[k]->setFocus();
    boxes_[k]->selectAll();
    ThrottledBeep();
    return false;
  }
  void OKBtnClick() {
    TDiagramModel& m = Diagram();
    TDiagramHotArea& a = m.HotAreas[static_cast<size_t>(index_)];
    a.Enabled = enabled_->isChecked() ? 1 : 0;
    a.Name = ToEngineText(name_->text());
    a.GotoHidden = home_->isChecked() ? 0 : 1;
    const QSize screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size() : QSize(1024, 768);
    // These limits bound only the starting value of a new variable. On a screen of 1024 by 768
    // they are 1014, 758, 1024 and 768.
    const int limits[4] = {screen.width() - 10, screen.height() - 10, screen.width(), screen.height()};
    const int current[4] = {a.Bounds.Left, a.Bounds.Top, a.Bounds.Right - a.Bounds.Left, a.Bounds.Bottom - a.Bounds.Top};
    int numbers[4] = {current[0], current[1], current[2], current[3]};
    // Left and Top must be handled before Width and Height, because Right and Bottom are worked
    // out from the edges just stored: Left 20 and Width 100 give Right 120. A refused box ends the
    // method with the dialog still open and the focus in that box.
    for (int k = 0; k < 4; ++k) {
      int16_t var = a.Settings[static_cast<size_t>(k)];
      if (!ReadHotAreaBox(k, current[k], limits[k], var, numbers[k])) return;
      a.Settings[static_cast<size_t>(k)] = var;
      if (var == 0) {
        if (k == 0) a.Bounds.Left = static_cast<int16_t>(numbers[0]);
        if (k == 1) a.Bounds.Top = static_cast<int16_t>(numbers[1]);
        if (k == 2) a.Bounds.Right = static_cast<int16_t>(a.Bounds.Left + numbers[2]);
        if (k == 3) a.Bounds.Bottom = static_cast<int16_t>(a.Bounds.Top + numbers[3]);
      }
    }
    if (a.Child >= 0 && a.Child < static_cast<int>(m.ChildWindows.size())) {
      m.ChildWindows[static_cast<size_t>(a.Child)].Caption = a.Name;
      if (TDiagramForm* w = HotAreaWindow(index_)) w->setWindowTitle(FromEngineText(a.Name));
    }
    const int chosen = from_->currentData().toInt();
    if (chosen != a.Level) {
      a.Level = static_cast<int16_t>(chosen);
      if (TDiagramForm* w = HotAreaWindow(index_)) w->ParentLevel = chosen;
    }
    Workspace.DocumentSaved = false;
    TellUnkeptDialogText(*this, "the diagram's texts");
    accept();
  }

  int index_;
  bool deleted_ = false;
  QLineEdit* name_ = nullptr;
  QComboBox* from_ = nullptr;
  QCheckBox* enabled_ = nullptr;
  QCheckBox* home_ = nullptr;
  QLineEdit* boxes_[4] = {};
};

}  // namespace

// A negative index makes a new hot area over the given rectangle, any other edits that area. True
// means the model was changed.
bool ExecHotAreaDialog(TDiagramForm& form, int index, QRect bounds) {
  TDiagramModel& m = Diagram();
  if (index < 0) {
    // A new hot area over Bounds: its name first, without leading blanks.
    QInputDialog box(&form);
    box.setWindowTitle(FromEngineText(MessageText(444)));
    box.setLabelText(QStringLiteral("Name: "));
    // Wide enough for its title to be read whole.
    box.resize(std::max(box.sizeHint().width(), box.fontMetrics().horizontalAdvance(box.windowTitle()) * 3 / 2 + 150),
               box.sizeHint().height());
    const bool ok = box.exec() == QDialog::Accepted;
    QString name = box.textValue();
    while (!name.isEmpty() && name.front() == QLatin1Char(' ')) name.remove(0, 1);
    // Leaves before the model is touched when the user cancels or the name is blank.
    if (!ok || name.trimmed().isEmpty()) return false;
    TellUnkeptText(name, "the diagram's texts");
    m.DisposeBackup();
    const QRect r = bounds.normalized();
    // QRect's right() and bottom() are the last pixels inside, the stored edges lie one past them.
    // A rectangle from 10 with width 100 has right() 109 and is stored as 110, so Right less Left
    // is the width again.
    const TSmallRect rect{static_cast<int16_t>(r.left()), static_cast<int16_t>(r.top()),
                          static_cast<int16_t>(r.right() + 1), static_cast<int16_t>(r.bottom() + 1)};
    TDiagramHotArea& a = m.AddHotArea(ToEngineText(name), rect, static_cast<int16_t>(form.WindowLevel));
    if (a.Child >= 0 && a.Child < static_cast<int>(m.ChildWindows.size()))
      m.ChildWindows[static_cast<size_t>(a.Child)].Caption = a.Name;
    Workspace.DocumentSaved = false;
    form.myInvalidate(r);
    return true;
  }
  if (index >= static_cast<int>(m.HotAreas.size())) return false;
  TModifyHotAreaDlg dlg(form, index);
  if (dlg.exec() != QDialog::Accepted) return false;
  if (dlg.Deleted()) {
    DeleteHotArea(m, index);
    // Forms are matched to child windows by index alone, so after a deletion all are dropped; each
    // is made again when its area is next opened.
    ForgetHotAreaWindows();
    form.Controls().Reset();
  }
  TDiagramForm::InvalidateAllWindows();
  return true;
}

}  // namespace kov
