#include "app/ui/DistributableStart.h"
#include "app/ui/WindowCommands.h"

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QAbstractSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSessionManager>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>

#include "app/ui/AppTestSeams.h"
#include "app/ui/DialogCommands.h"
#include "macro/ui/CalculatorForm.h"
#include "app/CommandState.h"
#include "app/FrameCommands.h"
#include "app/FrameKeys.h"
#include "app/HelpTopics.h"
#include "app/MacroRecordLines.h"
#include "app/ui/HelpWindow.h"
#include "app/ui/MainFrame.h"
#include "diagram/ui/DiagramActions.h"
#include "app/ui/TableMenuCommands.h"
#include "app/ui/WindowPrinters.h"
#include "compiler/Compile.h"
#include "compiler/CompileState.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/StateRegistry.h"
#include "core/TextSearch.h"
#include "core/WindowTable.h"
#include "core/WorkspaceState.h"
#include "core/ui/ChildForm.h"
#include "core/ui/DialogForm.h"
#include "core/ui/FindReplace.h"
#include "platform/TextCodec.h"
#include "views/ui/EquationForm.h"
#include "views/ui/FormattedForm.h"
#include "diagram/ui/DiagramEditor.h"
#include "diagram/ui/DiagramForm.h"
#include "diagram/DiagramModel.h"
#include "diagram/ui/DiagramHotAreas.h"
#include "views/ui/ReportForm.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"
#include "tables/ui/TableWindow.h"
#include "plot/PlotModel.h"
#include "plot/PlotRecords.h"
#include "plot/ui/PlotForm.h"
#include "plot/ui/PlotFormEditing.h"
#include "views/ui/ResidualsForm.h"
#include "core/NotedFileNames.h"

namespace kov {

TSearchAgain& SearchAgain() {
  static TSearchAgain s;
  return s;
}
static TStateRegistration searchAgainEntry{
    StateValue("SearchAgain", "app/ui/WindowCommands.h", TStateKind::Singleton, slAppUi, SearchAgain())};

bool OpenHelpPage(const std::string& path) {
  // The program's own window: it needs no web browser on the desktop.
  return THelpWindow::ShowPage(path) != nullptr;
}

namespace {

// Windows menu: the table window of Kind, and its macro line naming the
// table it shows.
void ShowTableWindowRecorded(int32_t kind) {
  if (!ShowTableWindow(kind)) return;
  const TTableForm* form = Tables.TableForms[kind].get();
  const std::string tab = form ? form->TableName : std::string();
  RecordMacroLine(ShowWindowMacroLine(GetTableWindowTag(kind) - 1, tab));
}


// Windows menu as it opens: with more than one table (or plot), Parametric
// Tables, Lookup Tables and Plot Windows each get one sub-item per tab,
// captioned as the tab, the first nine with the keys Ctrl+n, Ctrl+Shift+n
// and Ctrl+Alt+n; the item itself then only opens its sub-items. With one
// tab or none the item keeps its own key for the window. The sub-items are
// the frame's too, so their keys work while the menu is closed.
void RebuildWindowSubItems(TMainFrame& frame, const char* name, QKeyCombination firstKey,
                           const std::vector<std::string>& captions,
                           const std::function<void(int)>& show) {
  QAction* item = frame.Item(name);
  if (!item) return;
  QMenu* old = item->menu();
  if (captions.size() <= 1) {
    if (old) {
      item->setMenu(nullptr);
      old->deleteLater();
    }
    item->setShortcut(QKeySequence(firstKey));
    return;
  }
  QMenu* sub = old ? old : new QMenu(&frame);
  for (QAction* a : sub->actions()) frame.removeAction(a);
  sub->clear();
  item->setShortcut(QKeySequence());
  for (size_t i = 0; i < captions.size(); ++i) {
    const int n = static_cast<int>(i) + 1;
    QAction* a = sub->addAction(FromEngineText(captions[i]));
    if (n <= 9)
      a->setShortcut(QKeySequence(QKeyCombination(firstKey.keyboardModifiers(), Qt::Key(Qt::Key_0 + n))));
    QObject::connect(a, &QAction::triggered, &frame, [show, n] { show(n); });
    frame.addAction(a);
  }
  if (!old) item->setMenu(sub);
}

void BringUp(TMainFrame& frame, TGForm* f);

// Windows menu > Diagram Window: n 0 the main Diagram window, n >= 1 the
// child window of the diagram's n-th hot area. Over the active window it
// switches that window's tool bar instead (the main one not in a
// distributable program, where it is only brought up).
void ShowDiagramWindow(TMainFrame& frame, int n) {
  TGForm* active = frame.ActiveChild();
  if (n == 0) {
    auto* main = DiagramForm();
    if (main && active == main && main->IsShown()) {
      if (!Run.DistributableMode) main->Editor().HideorShowToolBar();
      return;
    }
    BringUp(frame, CreateDiagramForm(frame.ClientArea()));
    if (TDiagramForm* shown = DiagramForm(); shown && shown->IsShown())
      RecordMacroLine(ShowWindowMacroLine(wsDiagram));
    return;
  }
  TDiagramForm* child = HotAreaWindow(n - 1);
  if (child && active == child && child->IsShown()) {
    child->Editor().HideorShowToolBar();
    return;
  }
  OpenHotAreaWindow(n - 1);
}

// The captions and numbers of the Diagram Window item's sub-items: the main
// window, then the child windows as a tree under the window each hot area
// lies in, four blanks deeper per level. A child window that an earlier hot
// area opens already is listed once.
std::vector<std::pair<std::string, int>> DiagramWindowSubItems() {
  const TDiagramModel& m = Diagram();
  const size_t count = m.HotAreas.size();
  std::vector<bool> listed(count, false);
  for (size_t i = 0; i < count; ++i) {
    const int c = m.HotAreas[i].Child;
    listed[i] = c < 0 || c >= static_cast<int>(m.ChildWindows.size());
    for (size_t j = 0; j < i && !listed[i]; ++j) listed[i] = m.HotAreas[j].Child == c;
  }
  std::vector<std::pair<std::string, int>> items;
  if (std::find(listed.begin(), listed.end(), false) == listed.end()) return items;
  items.emplace_back("Main Diagram Window", 0);
  // Each hot area is listed once, so the walk ends even when windows open
  // one another in a ring.
  std::function<void(int, int)> under = [&](int level, int depth) {
    for (size_t i = 0; i < count; ++i) {
      if (listed[i] || m.HotAreas[i].Level != level) continue;
      listed[i] = true;
      // The item names the window as its own title does: hot areas of one
      // name in another letter case share the window, which takes the
      // latest name.
      const TDiagramWindowState& w = m.ChildWindows[static_cast<size_t>(m.HotAreas[i].Child)];
      items.emplace_back(std::string(static_cast<size_t>(4 * depth), ' ') + w.Caption, static_cast<int>(i) + 1);
      under(w.Level, depth + 1);
    }
  };
  under(0, 1);
  return items;
}

// With child diagram windows the Diagram Window item opens their list, the
// main window first with the item's key Ctrl+D; without, the item shows the
// main window itself.
void RebuildDiagramWindowSubItems(TMainFrame& frame) {
  QAction* item = frame.Item("DiagramWindow1");
  if (!item) return;
  const QKeySequence key(QKeyCombination(Qt::ControlModifier, Qt::Key_D));
  const std::vector<std::pair<std::string, int>> items = DiagramWindowSubItems();
  QMenu* old = item->menu();
  if (old)
    for (QAction* a : old->actions()) frame.removeAction(a);
  if (items.empty()) {
    if (old) {
      item->setMenu(nullptr);
      old->deleteLater();
    }
    item->setShortcut(key);
    return;
  }
  QMenu* sub = old ? old : new QMenu(&frame);
  sub->clear();
  item->setShortcut(QKeySequence());
  TMainFrame* f = &frame;
  for (const auto& [caption, n] : items) {
    QAction* a = sub->addAction(FromEngineText(caption));
    if (n == 0) a->setShortcut(key);
    const int tag = n;
    QObject::connect(a, &QAction::triggered, f, [f, tag] { ShowDiagramWindow(*f, tag); });
    frame.addAction(a);
  }
  if (!old) item->setMenu(sub);
}

void RebuildWindowsMenuSubItems(TMainFrame& frame) {
  RebuildDiagramWindowSubItems(frame);
  for (auto [name, kind, modifiers] :
       {std::tuple{"ParametricTable1", tkParametric, Qt::KeyboardModifiers(Qt::ControlModifier)},
        std::tuple{"LookupTable1", tkLookup, Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier)}}) {
    std::vector<std::string> captions;
    if (Tables.TableForms[kind])
      for (const auto& t : Tables.TableLists[kind]) captions.push_back(t ? t->Name : std::string());
    const int32_t k = kind;
    RebuildWindowSubItems(frame, name, QKeyCombination(modifiers, Qt::Key_1), captions, [k](int n) {
      if (!ShowTableWindow(k, n)) return;
      const TTableForm* form = Tables.TableForms[k].get();
      RecordMacroLine(ShowWindowMacroLine(GetTableWindowTag(k) - 1, form ? form->TableName : std::string()));
    });
  }
  std::vector<std::string> plots;
  for (int n = 1; n <= Plots.Count(); ++n) plots.push_back(Plots.Plot(n) ? Plots.Plot(n)->PlotName : std::string());
  RebuildWindowSubItems(frame, "PlotWindows1", QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_1),
                        plots, [](int n) {
                          if (TPlotForm* plot = ShowPlotWindow()) plot->SelectTab(n - 1);
                        });
}

// Search menu as it opens: after Find, Replace and Next, the $BOOKMARK names
// of the text by name, each going to its place in the Equations window or in
// the Formatted Equations window, whichever is active.
void RebuildSearchBookmarks(TMainFrame& frame) {
  QMenu* search = frame.Menu("Search1");
  if (!search) return;
  const QList<QAction*> all = search->actions();
  for (int i = 3; i < all.size(); ++i) {
    search->removeAction(all[i]);
    all[i]->deleteLater();
  }
  TGForm* active = frame.ActiveChild();
  auto* equations = dynamic_cast<TEquationForm*>(active);
  auto* formatted = dynamic_cast<TFormattedForm*>(active);
  if ((!equations && !formatted) || Compilation.Bookmarks.empty()) return;
  // By name; the formatted window knows its bookmarks by their place in the
  // compiled list (line order).
  std::vector<size_t> order(Compilation.Bookmarks.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [](size_t a, size_t b) {
    return Compilation.Bookmarks[a].Name < Compilation.Bookmarks[b].Name;
  });
  search->addSeparator();
  for (size_t i : order) {
    QAction* a = search->addAction(FromEngineText(Compilation.Bookmarks[i].Name));
    const int line = Compilation.Bookmarks[i].Line, index = static_cast<int>(i);
    QObject::connect(a, &QAction::triggered, &frame, [&frame, line, index] {
      TGForm* now = frame.ActiveChild();
      if (auto* e = dynamic_cast<TEquationForm*>(now)) e->GoToLine(line);
      else if (auto* f = dynamic_cast<TFormattedForm*>(now)) f->doBookmark(index);
    });
  }
}

// Brings the window of Slot up as the active child of the frame.
void BringUp(TMainFrame& frame, TGForm* f) {
  if (!f) return;
  f->BringToFront();
}

TGForm* ActiveOfTag(TMainFrame& frame, int tag) {
  TGForm* a = frame.ActiveChild();
  return a && a->Tag == tag ? a : nullptr;
}

// The residuals display when that window is active.
QTextEdit* ActiveResidualsDisplay(TMainFrame& frame) {
  auto* r = dynamic_cast<TResidualsForm*>(ActiveOfTag(frame, wsResiduals + 1));
  return r ? r->Display() : nullptr;
}

void ShowReport(TMainFrame& frame) {
  auto* report = dynamic_cast<TReportForm*>(WindowInSlot(wsReport));
  if (!report) report = new TReportForm(frame.ClientArea());
  BringUp(frame, report);
}

void ShowResiduals(TMainFrame& frame) {
  auto* form = dynamic_cast<TResidualsForm*>(WindowInSlot(wsResiduals));
  if (!form) {
    form = new TResidualsForm(frame.ClientArea());
    RegisterWindow(form, wsResiduals);
  }
  // Built again from the current data, at the line the user left it on (as
  // activation keeps it); a closed window starts at the top.
  const int firstLine = form->IsEmpty() ? form->SavedFirstLine : form->FirstVisibleLine();
  form->SetupDisplay();
  form->SetFirstLine(firstLine);
  BringUp(frame, form);
}

// The last Find again from one character after the selection's start; when
// nothing more is found the last match stays selected.
void FindOnFrom(TSearchTarget& target) {
  const int start = target.SelStart(), length = target.SelLength();
  target.SetSelection(start + 1, 0);
  if (!target.Find(FindDialog().FindText, FindDialog().Options)) target.SetSelection(start, length);
}

// Search > Next: the last Find again from one character on, or the last
// Replace again at the match the previous one selected.
void Next1Click(TMainFrame& frame) {
  TGForm* active = frame.ActiveChild();
  if (!active) return;
  const TSearchAgain& again = SearchAgain();
  if (active->Tag == wsDiagram + 1) {
    DiagramFindNext();
  } else if (active->Tag == wsEquations + 1) {
    auto* eq = dynamic_cast<TEquationForm*>(active);
    if (!eq) return;
    // The window's own search: its positions, its undo and its protection.
    const std::unique_ptr<TSearchTarget> target = EquationsSearchTarget(eq);
    if (again.LastSearchWasFind && !FindDialog().FindText.empty()) {
      FindOnFrom(*target);
    } else if (again.LastSearchWasReplace && !ReplaceDialog().FindText.empty()) {
      TReplaceDialog& r = ReplaceDialog();
      r.LastReplaceCount = target->Replace(r.FindText, r.ReplaceText, r.Options, false);
    }
  } else if (QTextEdit* display = ActiveResidualsDisplay(frame)) {
    if (!again.LastSearchWasFind || FindDialog().FindText.empty()) return;
    TTextEditSearchTarget target(display, 3);
    FindOnFrom(target);
  }
}

// The selection of the equations editor offered as the text to find: 1 to
// 99 characters.
void OfferSelectionToFind(TMainFrame& frame, std::string& findText) {
  auto* eq = dynamic_cast<TEquationForm*>(ActiveOfTag(frame, wsEquations + 1));
  if (!eq) return;
  const QString sel = eq->Memo()->textCursor().selectedText();
  if (sel.size() >= 1 && sel.size() <= 99 && !sel.contains(QChar::ParagraphSeparator))
    findText = ToEngineText(sel);
}

// Keys the frame sees first, whichever window has the focus.
class TFrameKeyFilter : public QObject {
 public:
  explicit TFrameKeyFilter(TMainFrame* frame) : QObject(frame), frame_(frame) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ShortcutOverride) {
      auto* key = static_cast<QKeyEvent*>(event);
      auto* w = qobject_cast<QWidget*>(watched);
      // The states first: whether the frame's key wins depends on its item
      // being available in the window that has the keyboard now. So in every
      // window of the program, also one with keys of its own (a tool window
      // such as the Calculator passes the frame's keys on): the same key
      // meets the same states wherever it is pressed.
      if (w) frame_->PrepareShortcut(*key);
      return FrameKeyWins(watched, key);
    }
    if (event->type() != QEvent::KeyPress || rewriting_) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (TypesAnItemKey(*key)) return true;
    if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier) return HelpKey(watched);
    TFrameKey k = TFrameKey::Other;
    if (key->key() == Qt::Key_Escape) k = TFrameKey::Escape;
    else if ((key->modifiers() & Qt::KeypadModifier) &&
             (key->key() == Qt::Key_Period || key->key() == Qt::Key_Comma))
      k = TFrameKey::KeypadDecimal;
    if (k == TFrameKey::Other) return false;
    TFrameKeySituation s;
    s.DialogActive = QApplication::activeModalWidget() != nullptr;
    s.CalculatorActive = CalculatorActive;
    s.Calculating = Run.Calculating;
    s.AnimationRunning = Run.AnimationRunning;
    s.DecimalSeparator = Settings.DecimalSeparator;
    switch (FrameKeyAction(k, s)) {
      case TFrameKeyAction::StopCalculation:
        Run.ErrorCode = msgCancelledByUser;
        Run.StopRequested = true;
        return true;
      case TFrameKeyAction::TypeDecimalComma: {
        if (key->text() == QStringLiteral(",")) return false;
        QKeyEvent comma(QEvent::KeyPress, Qt::Key_Comma, key->modifiers(), QStringLiteral(","),
                        key->isAutoRepeat(), key->count());
        rewriting_ = true;
        QApplication::sendEvent(watched, &comma);
        rewriting_ = false;
        return true;
      }
      case TFrameKeyAction::None:
        break;
    }
    return false;
  }

 private:
  // F1 on a highlighted menu item opens the manual at that command; in the
  // frame's windows it opens what Help > Help Index opens. The program's
  // dialogs answer F1 with their own topics.
  bool HelpKey(QObject* watched) {
    if (QApplication::activeModalWidget()) return false;
    int topic = 0;
    if (auto* menu = qobject_cast<QMenu*>(watched)) {
      if (QAction* a = menu->activeAction()) topic = a->property("HelpContext").toInt();
      // The menus go before the help comes up.
      for (int i = 0; i < 8 && QApplication::activePopupWidget(); ++i) QApplication::activePopupWidget()->close();
      menu->close();
    } else {
      auto* w = qobject_cast<QWidget*>(watched);
      if (!w || w->window() != frame_) return false;
    }
    TMainFrame* frame = frame_;
    QTimer::singleShot(0, frame, [frame, topic] {
      if (topic > 0) ShowHelp(hcContext, topic);
      else if (QAction* index = frame->Item("HelpIndex1")) index->trigger();
    });
    return true;
  }

  // The text editors of the toolkit claim some of the frame's keys for
  // bindings of their own (Ctrl+Y redoes, Ctrl+E goes to the line's end, ...);
  // a frame command's key reaches the frame from whatever child has the focus.
  // The editing keys (copy, paste, undo, select all) stay with the editor,
  // and a window that takes a key deliberately (its parent widgets still see
  // the key) keeps it.
  // Ctrl+Alt with a key is typing on some keyboards (Alt Gr), so an edit line
  // takes it as a character when no shortcut does: the key of a greyed item
  // (Ctrl+Alt+1 without plots), or of the frame's item in a window of its own
  // (the Replace box), would type "1". The keys of the frame's items never type.
  bool TypesAnItemKey(const QKeyEvent& key) const {
    const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
    if ((mods & (Qt::ControlModifier | Qt::AltModifier)) != (Qt::ControlModifier | Qt::AltModifier)) return false;
    return frame_->IsItemKey(QKeySequence(QKeyCombination(mods, Qt::Key(key.key()))));
  }

  bool FrameKeyWins(QObject* watched, QKeyEvent* key) const {
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w->window() != frame_) return false;
    if (!qobject_cast<QLineEdit*>(w) && !qobject_cast<QPlainTextEdit*>(w) && !qobject_cast<QTextEdit*>(w) &&
        !qobject_cast<QAbstractSpinBox*>(w))
      return false;
    const QKeySequence typed(QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
    for (const QAction* a : frame_->findChildren<QAction*>()) {
      if (!a->isEnabled() || a->shortcut().isEmpty() || a->shortcut() != typed) continue;
      for (const char* edit : {"Undo1", "Redo1", "Cut1", "Copy1", "Paste1", "SelectAll1"})
        if (a->objectName() == QLatin1String(edit)) return false;
      key->ignore();
      return true;
    }
    return false;
  }

  TMainFrame* frame_;
  bool rewriting_ = false;
};

}  // namespace

bool ShowHelp(int command, int context) {
  const std::string folder =
      HelpFolder(Program.ProgramDir, QLocale::system().name().toStdString(),
                 [](const std::string& f) { return QFileInfo(FromFileName(f)).isDir(); });
  const std::string file = HelpFileFor(folder, command, context, [](const std::string& f) {
    return QFileInfo(FromFileName(f)).isFile();
  });
  if (file.empty()) {
    Run.MessageParams[1] = NotedFileName(folder + "index.htm").substr(0, 120);
    Run.PendingHelpContext = 0;
    DisplayMessage(MessageText(msgNotFound), 4, true);
    return false;
  }
  const auto& seam = AppTestSeams().OpenHelpPage;
  return seam ? seam(file) : OpenHelpPage(file);
}

void ConnectWindowCommands(TMainFrame& frame) {
  TMainFrame* f = &frame;
  // How each window prints into a print job.
  RegisterWindowPrinters();
  // Windows.
  frame.On("Residuals1", [f] { ShowResiduals(*f); RecordMacroLine(ShowWindowMacroLine(wsResiduals)); });
  frame.On("ResButton", [f] { ShowResiduals(*f); RecordMacroLine(ShowWindowMacroLine(wsResiduals)); });
  frame.On("DebugWindow1", [f] { BringUp(*f, dynamic_cast<TGForm*>(WindowInSlot(wsDebug))); });
  frame.On("ReportWindow1", [f] { ShowReport(*f); });
  frame.On("ReportButton", [f] { ShowReport(*f); });
  // The Diagram Window item and button bring the diagram up; over the shown
  // diagram window itself they switch its edit tool bar instead.
  auto diagramWindow = [f] {
    auto* active = dynamic_cast<TDiagramForm*>(f->ActiveChild());
    if (active && active == DiagramForm() && active->IsShown()) {
      if (!Run.DistributableMode) active->Editor().HideorShowToolBar();
      return;
    }
    BringUp(*f, CreateDiagramForm(f->ClientArea()));
    if (TDiagramForm* shown = DiagramForm(); shown && shown->IsShown())
      RecordMacroLine(ShowWindowMacroLine(wsDiagram));
  };
  frame.On("DiagramWindow1", diagramWindow);
  frame.On("DiagramWindowButton1", diagramWindow);
  // The table windows, made over their tables when first shown.
  for (auto [item, button, kind] : {std::tuple{"ParametricTable1", "ParametricWindowButton1", tkParametric},
                                    std::tuple{"LookupTable1", "LookupButton", tkLookup},
                                    std::tuple{"Arrays1", "ArraysButton", tkArrays},
                                    std::tuple{"IntegralTable1", "IntegralButton", tkIntegral}}) {
    const int32_t k = kind;
    frame.On(item, [k] { ShowTableWindowRecorded(k); });
    if (k == tkLookup)
      frame.On(button, [f] {
        // Without lookup tables the button makes one.
        if (Tables.TableLists[tkLookup].empty()) NewLookupTableCommand(f);
        else ShowTableWindowRecorded(tkLookup);
      });
    else
      frame.On(button, [k] { ShowTableWindowRecorded(k); });
  }
  frame.On("PlotWindows1", [] { ShowPlotWindow(); });
  if (QMenu* search = frame.Menu("Search1"))
    QObject::connect(search, &QMenu::aboutToShow, f, [f] { RebuildSearchBookmarks(*f); });
  if (QMenu* windows = frame.Menu("Window1"))
    QObject::connect(windows, &QMenu::aboutToShow, f, [f] { RebuildWindowsMenuSubItems(*f); });
  frame.On("FormattedEquations1", [] { ShowFormattedEquations(); });
  frame.On("FmtEqnsWindowButton1", [] { ShowFormattedEquations(); });
  RegisterFormattedPrinter();
  // The Plot Window button: nothing without a plot; over the active plot
  // window it switches the plot's tool bar; otherwise it brings the plots up.
  frame.On("PlotWindowButton", [f] {
    if (Plots.Count() == 0) return;
    TPlotForm* plot = PlotWindow();
    if (plot && f->ActiveChild() == static_cast<TGForm*>(plot)) {
      ShowPlotToolBarCommand();
      return;
    }
    ShowPlotWindow();
  });
  // Search: Find and Replace are opened elsewhere; here they note which one
  // Next repeats, and a short selection of the equations becomes the text
  // to find.
  if (QAction* find = frame.Item("Find1"))
    QObject::connect(find, &QAction::triggered, f, [f] {
      SearchAgain() = {true, false};
      OfferSelectionToFind(*f, FindDialog().FindText);
    });
  if (QAction* replace = frame.Item("Replace1"))
    QObject::connect(replace, &QAction::triggered, f, [f] {
      SearchAgain() = {false, true};
      OfferSelectionToFind(*f, ReplaceDialog().FindText);
    });
  frame.On("Next1", [f] { Next1Click(*f); });
  // Help.
  // A distributable program whose packaged program has a help file of its
  // own shows that file as its index.
  auto index = [] {
    if (DistributableHasHelp()) ShowDistributableHelp();
    else ShowHelp(hcIndex, 0);
  };
  frame.On("HelpIndex1", index);
  frame.On("HelpButton1", index);
  frame.On("UsingHelp1", [] { ShowHelp(hcHelpOnHelp, 0); });
  SetApplicationHelpHandler([](int context) { ShowHelp(hcContext, context); });
  // A narrow screen leaves out the buttons of the plot window and of two of
  // the table windows, so that the others still fit.
  if (QScreen* screen = frame.screen(); screen && screen->geometry().width() < 700)
    for (const char* n : {"PlotWindowButton", "IntegralButton", "ArraysButton"})
      if (QAction* a = frame.Item(n)) a->setVisible(false);
  // Esc and the keypad's decimal key.
  qApp->installEventFilter(new TFrameKeyFilter(f));
  // The desktop ends the session only when the document may go.
  QObject::connect(qApp, &QGuiApplication::commitDataRequest, f, [f](QSessionManager& manager) {
    if (!manager.allowsInteraction()) return;
    if (!f->CanClear()) manager.cancel();
    manager.release();
  });
}

}  // namespace kov
