// The table windows: one child window per table kind (parametric, lookup,
// arrays, integral) showing the kind's model (TTableForm of tables/
// TableModel.h) in a drawn grid. Only the visible cells are drawn, so a
// table of any length scrolls and repaints at the same cost. The parametric
// and lookup windows carry their tables as tabs. Every command works on the
// model and then repaints; the model never draws.
#pragma once

#include <QAbstractScrollArea>
#include <QPointer>

#include <functional>

#include "core/ui/ChildForm.h"
#include "tables/TableModel.h"

class QLineEdit;
class QMenu;
class QPrinter;
class QTabBar;

namespace kov {

class TTableWindow;

// The colours of row and column backgrounds, by index 0..7.
QColor TableBackColor(int index);

// The drawn grid of a table window.
class TTableGrid : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit TTableGrid(TTableWindow* window);

  // Geometry of the grid in pixels. Column 0 holds the row labels, row 0
  // the headers.
  int RowHeight() const { return rowHeight_; }
  int HeaderHeight() const { return 2 * rowHeight_ + 8; }
  int ColumnWidth(int col) const;
  int DefaultColumnWidth() const { return defaultColWidth_; }
  int LabelWidth() const { return labelWidth_; }
  // The whole table drawn: the row labels and every column (each width + 1
  // for its line), the header row and every row (height + 1).
  int ContentWidth() const;
  int ContentHeight() const;
  // The column whose right border lies under a point of the header row (a
  // drag there sizes the column); 0 when none.
  int ColumnBorderAt(const QPoint& p) const;
  // The narrowest and widest a column can be made by dragging its border.
  static constexpr int MinColumnWidth = 20, MaxColumnWidth = 240;
  // The cell under a point of the viewport; false outside the cells.
  bool CellAt(const QPoint& p, int& col, int& row) const;
  // The rectangle of a cell in viewport coordinates (empty when not shown).
  QRect CellRect(int col, int row) const;
  // Draws the visible part of the table onto a painter of Size.
  void PaintCells(QPainter& p, const QSize& size);
  // Scroll bars follow the model's counts; the top row and left column are
  // kept inside the table.
  void UpdateScrollBars();
  void ScrollTo(int col, int row);
  // The row of the run an animation has just solved: drawn again (its label
  // in bold), and when it is not wholly in view the grid scrolls to make it
  // the second row shown, so that the run before it stays in sight.
  void FollowSolvingRow(int row);
  // The number of data rows wholly in view.
  int FullyVisibleRows() const;
  int TopRow() const;
  int LeftCol() const;

  // The in-place editor (null while closed).
  QLineEdit* Editor() const { return editor_; }
  // Opens the editor on the current cell with Text (the cell's own text when
  // Text is null); false when the cell cannot be edited.
  bool OpenEditor(const QString* text = nullptr);
  // Commits the editor into the model; false when the number does not read
  // (the editor stays open on the cell).
  bool CommitEditor();
  void CloseEditor();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class TTableWindow;
  TTableForm* Model() const;
  void DrawDataCell(QPainter& p, TTableForm& f, TTableColumn* c, int col, int row, const QRect& r);
  void DrawHeaderCell(QPainter& p, TTableForm& f, TTableColumn* c, const QRect& r);
  void DrawRowLabel(QPainter& p, TTableForm& f, int row, const QRect& r);
  void DrawCorner(QPainter& p, TTableForm& f, const QRect& r);
  void MoveCurrent(int col, int row, bool extend);
  bool InSelection(const TTableForm& f, int col, int row) const;

  TTableWindow* window_;
  QLineEdit* editor_ = nullptr;
  int rowHeight_ = 20;
  int defaultColWidth_ = 90;
  int labelWidth_ = 90;
  int dragCol_ = -1;         // the header being dragged
  int sizingCol_ = 0;        // the column whose border is being dragged
  int sizingLeft_ = 0;       // the left edge of that column
  bool sizedCol_ = false;    // a width changed while dragging
  qint64 lastWheelTick_ = -1;  // the time of the last wheel step handled
  int anchorCol_ = 1, anchorRow_ = 1;
  bool selectingRows_ = false, selectingCols_ = false, selecting_ = false;
  int mouseRow_ = 0;
  QRect solveButton_, pasteSpecial_, sortButton_;
  // Shift is held over the grid (from its own key events: the keyboard state
  // the system reports lags behind a modifier's press and release).
  bool shiftHeld_ = false;
};

class TTableWindow : public TGForm {
  Q_OBJECT

 public:
  explicit TTableWindow(int32_t kind, QMdiArea* area = FrameClientArea());
  ~TTableWindow() override;

  int32_t Kind() const { return kind_; }
  // The model of the window's kind (null once it has gone).
  TTableForm* Model() const;
  TTableGrid* Grid() const { return grid_; }
  QTabBar* TabBar() const { return tabs_; }

  // Brings the tabs, the caption and the grid in step with the model.
  void Refresh();
  // Makes tab Index (0-based) current; false when the pending edit refused.
  bool SelectTab(int index);

  // ---- Commands (the menus and keys call these)
  void CopyTtoClip(bool withHeaders, bool eFormat);
  void Cut();
  void Paste();
  void Delete();       // Edit > Delete: the selection's rows, columns or table
  void Undo();
  void SelectAll();
  void ClearRows();
  void DeleteRows();
  // The row menu's "Insert Row(s)" and "Delete Row(s)": the runs dialog for
  // this table, preset from the selected rows, offering only the one action.
  void InsertRowAbove1Click();
  void DeleteRows1Click();
  void InsertColumn(bool right);
  void DeleteColumns();
  // Column menu "Sort": the Sort dialog for column Col (the selection's
  // left column when 0).
  void Sort1Click(int col = 0);
  void SetBorder();
  void SetRowColor(int color);
  void ShowSum();
  void DuplicateTable();
  void DeleteCurrentTable();
  void SolveShownRuns();
  // Prints table TableNo (1-based; 0 the table shown), or the selection,
  // into the running print job: bands of columns that fit the page, the
  // header repeated on every page.
  void Print(int tableNo = 0, bool selectionOnly = false);
  // Print Selection of the cell menu: the selection as a job of its own.
  void PrintSelection();
  // The window fits itself to its grid: the size that shows whole columns
  // and whole rows within Requested (the sub-window's outer size), never
  // more than the whole table and never past the bottom of the frame's
  // client area; a scroll bar is added where the table does not fit.
  QSize FitSize(QSize requested) const;
  // Fits the window again after the table changed, from its size grown by
  // (GrowWidth, GrowHeight); nothing while maximised or minimised.
  void FitToGrid(int growWidth = 0, int growHeight = 0);
  // A document placed the window: the size it gave stands, as the user had
  // it, until the user or the frame sizes the window or a column again.
  void KeepDocumentSize();
  // The size a table asks for when it becomes current: the one it was last
  // shown at, else the room the frame offers.
  QSize RequestedSize() const;
  // The window went away with its model (the last table was deleted).
  bool Released() const { return released_; }
  // Activation: the copy flags are reset, the widest texts measured anew;
  // a click that comes with the activation itself selects nothing.
  void FormActivate();
  bool JustActivated() const;

  // What other subsystems open from the grid: the Alter Values dialog for a
  // column, the column format dialog, the tab information dialog. Unset:
  // the items are disabled.
  std::function<void(TTableWindow&, int col)> OnAlterValues;
  std::function<void(TTableWindow&, int col)> OnFormatColumn;
  std::function<void(TTableWindow&, int tab)> OnTabInformation;
  // Sets up the printer of Print Selection; false: cancelled (the print
  // dialog unless set; tests print to a PDF file).
  std::function<bool(QPrinter&)> ChoosePrinter;

  // The menus of the grid, built once (row labels, headers, cells).
  QMenu* RowMenu() const { return rowMenu_; }
  QMenu* ColumnMenu() const { return colMenu_; }
  QMenu* CellMenu() const { return cellMenu_; }
  // Prepares the menu for a press at (col, row) as the grid would; returns
  // the menu to show, null for none.
  QMenu* PrepareContextMenu(int col, int row);
  int FormatCol = 0;

  // The model made another table current: the tab shows it at once, the
  // grid and the window's size follow on the next turn of the event loop
  // (once, however many tables a command went through).
  void FollowCurrentTable();

 private:
  void BuildMenus();
  void RunsDialogFromRowMenu(bool insert);
  void AfterCommand(bool released);
  bool eventFilter(QObject* watched, QEvent* event) override;

  int32_t kind_;
  QTabBar* tabs_ = nullptr;
  TTableGrid* grid_ = nullptr;
  QMenu* rowMenu_ = nullptr;
  QMenu* colMenu_ = nullptr;
  QMenu* cellMenu_ = nullptr;
  bool released_ = false;
  bool syncingTabs_ = false;
  bool fitting_ = false;
  bool fitQueued_ = false;
  bool followQueued_ = false;
  bool keepDocumentSize_ = false;
  qint64 activatedAt_ = -1;
};

// What every new table window opens from its grid (its OnAlterValues,
// OnFormatColumn and OnTabInformation start as these); the program sets
// them once at start.
struct TTableWindowHooks {
  std::function<void(TTableWindow&, int col)> AlterValues;
  std::function<void(TTableWindow&, int col)> FormatColumn;
  std::function<void(TTableWindow&, int tab)> TabInformation;
  // The Insert/Delete Vars dialog on the current parametric table, new
  // variables going after its first AfterCol columns.
  std::function<void(int afterCol)> InsertVariables;
};
TTableWindowHooks& TableWindowHooks();

// Shows the table window of Kind (1 parametric, 2 lookup, 3 arrays,
// 4 integral), creating it over the kind's model when it does not exist,
// with table TableNo (1-based; 0 keeps the current one) current, and makes
// it the active child window. Null when the kind has no table.
TTableWindow* ShowTableWindow(int32_t Kind, int32_t TableNo = 0);
// After the runs of a table command, the window that the equations' choice of
// window to show after a calculation names: -1 brings back ActiveAtStart, the
// window that was active when the command started (when there was one); a
// window's number (1 to 12) shows that window; 0 leaves the windows as they are.
void ShowWindowAfterTableRuns(TGForm* ActiveAtStart);
// The window of a kind when it exists.
TTableWindow* TableWindowOfKind(int32_t Kind);
// Repaints the grid of the table window of Kind, if one is shown, after its
// model was changed from outside it (a dialog's Apply).
void RepaintTableGrid(int32_t Kind);
// The window of a kind, made (hidden) over the kind's model when it does not
// exist yet; Created tells whether it was. Null when the kind has no table.
TTableWindow* MakeTableWindow(int32_t Kind, bool* Created = nullptr);
// Repaints the window of a kind after its model changed (a Solve Table run).
void RefreshTableWindow(int32_t Kind);

}  // namespace kov
