/*
 * The dialog edits Settings.DefaultVarInfo in place: typed cells and menu choices go straight into
 * the live table, while cancelCopy_ keeps the table as it stood on opening. Cancel copies it back,
 * and Apply compares the two to update the variables and record macro lines. Refresh rebuilds the
 * grid from the table after a load or a menu choice. A number that does not read is remembered in
 * badRow_ and badColumn_, and while they are set Apply refuses.
 */
#include "app/ui/DVarInfoDlg.h"

#include <algorithm>
#include <filesystem>

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/CommandState.h"
#include "app/DefaultVarInfo.h"
#include "app/FrameCommands.h"
#include "app/PreferencesEdit.h"
#include "core/SaveNames.h"
#include "core/Messages.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "core/ui/UnkeptText.h"
#include "platform/TextCodec.h"
#include "units/PreferencesFile.h"

namespace kov {

TDVarInfoDlg::TDVarInfoDlg(QWidget* parent) : TDlgForm(parent) {
  setObjectName(QStringLiteral("DVarInfoDlg"));
  setWindowTitle(QStringLiteral("Default Variable Information"));
  HelpContext = 39;
  // Stays set for the life of the dialog object; the destructor clears it.
  Commands.Frame.DialogActive = true;
  // Taken before any cell can change, since both Cancel and the comparison in Apply rest on it.
  cancelCopy_ = Settings.DefaultVarInfo;

  auto* v = new QVBoxLayout(this);
  grid_ = new QTableWidget(DefaultVarLetters, DefaultVarColumns, this);
  grid_->setObjectName(QStringLiteral("Grid"));
  grid_->verticalHeader()->hide();
  grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Fixed widths for the numbers and the two narrow format columns; the
  // units take what is left, so every column is in sight at once.
  const int dpi = logicalDpiX();
  // Multiplying before dividing keeps the scale in whole numbers: at 144 dpi, 85 * 144 / 96 gives
  // 127, where 144 / 96 first would give 1 and leave 85. The narrow columns never get thinner than
  // a "W" with 8 pixels to spare.
  const int number = 85 * dpi / 96, narrow = std::max(16 * dpi / 96, fontMetrics().horizontalAdvance(QLatin1Char('W')) + 8);
  const int widths[] = {64, number, number, number, narrow, narrow};
  for (int c = dvLetter; c < dvUnits; ++c) grid_->setColumnWidth(c, widths[c]);
  grid_->horizontalHeader()->setStretchLastSection(true);
  grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Rows as close as the font allows.
  grid_->verticalHeader()->setMinimumSectionSize(1);
  // A font 20 pixels high gives rows of 24; one 14 pixels high would give 18, so the floor of 19
  // or 20 applies.
  grid_->verticalHeader()->setDefaultSectionSize(std::max(dpi > 100 ? 20 : 19, fontMetrics().height() + 4));
  // The headings are labels over the columns: "Display" spans the style and
  // digits columns, which are too narrow for a heading of their own.
  grid_->horizontalHeader()->hide();
  auto* headings = new QWidget(this);
  headings->setObjectName(QStringLiteral("Headings"));
  const int lineHeight = fontMetrics().height();
  headings->setFixedHeight(2 * lineHeight + 4);
  // Only records which columns a label covers; its position and width come later from
  // PlaceHeadings.
  auto heading = [&](const char* text, int column, int span, Qt::Alignment align) {
    auto* l = new QLabel(QString::fromLatin1(text), headings);
    l->setAlignment(align | Qt::AlignBottom);
    headingColumns_.push_back({l, column, span});
  };
  heading("First\nLetter", dvLetter, 1, Qt::AlignHCenter);
  heading("Guess", dvGuess, 1, Qt::AlignHCenter);
  heading("Lower", dvLower, 1, Qt::AlignHCenter);
  heading("Upper", dvUpper, 1, Qt::AlignHCenter);
  heading("Display", dvStyle, 2, Qt::AlignLeft);
  heading("Units", dvUnits, 1, Qt::AlignHCenter);
  connect(grid_->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { PlaceHeadings(); });
  // The grid's own resize and show events are seen through eventFilter, which then lays the
  // headings out again.
  grid_->installEventFilter(this);
  v->addWidget(headings);
  v->addWidget(grid_);
  v->setSpacing(2);
  auto* buttons = new QHBoxLayout;
  auto add = [&](const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromLatin1(caption), this);
    b->setObjectName(QString::fromLatin1(name));
    buttons->addWidget(b);
    return b;
  };
  QPushButton* store = add("Store", "Store");
  QPushButton* load = add("LoadBTN", "Load");
  buttons->addStretch(1);
  QPushButton* ok = add("OKBtn", "OK");
  QPushButton* cancel = add("CancelBtn", "Cancel");
  v->addLayout(buttons);
  resize(620, 560);

  // The first fill comes before itemChanged is connected; later fills are kept from looking like
  // typing by refreshing_.
  Refresh();
  connect(grid_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (!refreshing_) GridSetEditText(item->row(), item->column(), item->text());
  });
  connect(grid_, &QTableWidget::cellPressed, this, &TDVarInfoDlg::CellPressed);
  connect(ok, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(store, &QPushButton::clicked, this, [this] {
    Apply();
    // The first name offered is in the user's settings folder, which may not
    // have been made yet.
    if (!UserListsFolder().empty()) {
      // With an error code the call does not throw on a file system error; the result is not
      // looked at and the chooser opens either way.
      std::error_code ec;
      std::filesystem::create_directories(UserListsFolder(), ec);
    }
    const QString name = QFileDialog::getSaveFileName(
        this, QStringLiteral("Store Default Variable Information"),
        FromFileName(Settings.DefaultDviFileName),
        QStringLiteral("Default Var Info (*.dvi);;KOV Preference Files (*.prf)"));
    if (name.isEmpty()) return;
    // A name without a suffix gets one, so "mine" becomes "mine.DVI", while "mine.prf" stays as
    // typed and makes StoreTo write the preferences file.
    const QString file = QFileInfo(name).suffix().isEmpty() ? name + QStringLiteral(".DVI") : name;
    // The check looks for the file under its own name (UTF-8), as StoreTo
    // writes it; the program's Windows-1252 text would miss a file whose
    // name holds any other character, and replace it without asking.
    if (MayWriteSaveName(ToFileName(name), ToFileName(file))) StoreTo(file);
  });
  connect(load, &QPushButton::clicked, this, [this] {
    const QString name = QFileDialog::getOpenFileName(
        this, QStringLiteral("Load Default Variable Information"),
        FromFileName(Settings.DefaultDviFileName), QStringLiteral("Default Var Info (*.dvi)"));
    if (!name.isEmpty()) LoadFrom(name);
  });
}

// Column positions are relative to the grid's viewport, which lies inside its frame, so the frame
// width is added to line the labels up with the cells. A heading's width is the sum of the columns
// it spans.
void TDVarInfoDlg::PlaceHeadings() {
  const int left = grid_->frameWidth();
  for (const THeading& h : headingColumns_) {
    const int x = grid_->columnViewportPosition(h.Column);
    int width = 0;
    for (int c = h.Column; c < h.Column + h.Span; ++c) width += grid_->columnWidth(c);
    // "Display" may run past its two columns into the units' free space.
    if (h.Span > 1) width = std::max(width, h.Label->sizeHint().width());
    h.Label->setGeometry(left + x, 0, width, h.Label->parentWidget()->height());
  }
}

// The event is only watched: it still goes on to the base class, so the grid handles its resize as
// usual.
bool TDVarInfoDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == grid_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) PlaceHeadings();
  return TDlgForm::eventFilter(watched, event);
}

TDVarInfoDlg::~TDVarInfoDlg() { Commands.Frame.DialogActive = false; }

void TDVarInfoDlg::Refresh() {
  // Every cell shows the table again: no unread text is left in the grid.
  badRow_ = badColumn_ = -1;
  // setItem raises itemChanged, and without this flag each cell filled here would come back
  // through GridSetEditText as if typed.
  refreshing_ = true;
  for (int r = 0; r < DefaultVarLetters; ++r) {
    for (int c = 0; c < DefaultVarColumns; ++c) {
      auto* item = new QTableWidgetItem(FromEngineText(DefaultVarCellText(Settings.DefaultVarInfo, r, c)));
      Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
      if (DefaultVarCellEditable(c)) flags |= Qt::ItemIsEditable;
      item->setFlags(flags);
      if (c >= dvGuess && c <= dvUpper) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      if (c == dvLetter) item->setTextAlignment(Qt::AlignCenter);
      // The digits of an automatic format mean nothing: grey.
      if (c == dvDigits && Settings.DefaultVarInfo[r].Format.Kind == 3) item->setForeground(QColor(128, 128, 128));
      // The grid owns the item and deletes the one it replaces, so no item pointer may be kept
      // across a Refresh.
      grid_->setItem(r, c, item);
    }
  }
  refreshing_ = false;
}

// Writes one typed cell into the live table. A refusal is remembered only for the guess and the
// two limits; the mark goes when that same cell reads, and a good entry elsewhere leaves it
// standing.
void TDVarInfoDlg::GridSetEditText(int row, int column, const QString& text) {
  TellUnkeptText(text, "the variable information's entries", grid_);
  if (SetDefaultVarCell(Settings.DefaultVarInfo, row, column, ToEngineText(text))) {
    if (badRow_ == row && badColumn_ == column) badRow_ = badColumn_ = -1;
  } else if (column >= dvGuess && column <= dvUpper) {
    badRow_ = row;
    badColumn_ = column;
    // A new failure earns its own trip back to the cell, even if an earlier one was already shown.
    badCellShown_ = false;
  }
}

// A row outside the table is ignored and the style is held to 0..3, so 7 becomes 3. The whole grid
// is rebuilt because the style also decides whether the digits cell is grey.
void TDVarInfoDlg::SetRowStyle(int row, int style) {
  if (row < 0 || row >= DefaultVarLetters) return;
  Settings.DefaultVarInfo[row].Format.Kind = static_cast<uint8_t>(std::clamp(style, 0, 3));
  Refresh();
}

// Works as SetRowStyle does, with digits held to 0..9: 12 is stored as 9 and -1 as 0.
void TDVarInfoDlg::SetRowDigits(int row, int digits) {
  if (row < 0 || row >= DefaultVarLetters) return;
  Settings.DefaultVarInfo[row].Format.Digits = static_cast<int16_t>(std::clamp(digits, 0, 9));
  Refresh();
}

// Does two jobs on a press: it first sends the user back to an unread number, and otherwise opens
// the menu of a style or digits cell. Presses in other columns need nothing more.
void TDVarInfoDlg::CellPressed(int row, int column) {
  if (badRow_ >= 0 && !badCellShown_ && (row != badRow_ || column != badColumn_)) {
    // Back to the number that does not read, once: a second click elsewhere
    // is let through, but OK still refuses until the cell reads.
    ThrottledBeep();
    grid_->setCurrentCell(badRow_, badColumn_);
    badCellShown_ = true;
    return;
  }
  if (column != dvStyle && column != dvDigits) return;
  const TDisplayFormat fmt = Settings.DefaultVarInfo[row].Format;
  // An automatic format has no digits to choose, so its grey cell opens no menu.
  if (column == dvDigits && fmt.Kind == 3) return;
  QMenu menu(this);
  if (column == dvStyle) {
    // The menu order differs from the stored numbers, so each caption carries its own style: the
    // first entry, Auto, stores 3, not 0.
    const std::pair<const char*, int> items[] = {{"&Auto", 3}, {"&Fixed decimal", 1}, {"&Exponential", 0}, {"&Hidden", 2}};
    for (const auto& [caption, style] : items) {
      QAction* a = menu.addAction(QString::fromLatin1(caption));
      a->setCheckable(true);
      a->setChecked(fmt.Kind == style);
      // A structured binding cannot be captured by name before C++20, hence the copy made in the
      // capture.
      connect(a, &QAction::triggered, this, [this, row, style = style] { SetRowStyle(row, style); });
    }
  } else {
    for (int d = 0; d <= 9; ++d) {
      QAction* a = menu.addAction(QString::number(d));
      a->setCheckable(true);
      a->setChecked(fmt.Digits == d);
      connect(a, &QAction::triggered, this, [this, row, d] { SetRowDigits(row, d); });
    }
  }
  // visualRect answers in viewport coordinates, so the viewport does the mapping to the screen.
  // exec returns only when the menu closes, which lets the menu live on the stack.
  menu.exec(grid_->viewport()->mapToGlobal(grid_->visualRect(grid_->model()->index(row, column)).topLeft()));
}

// Returns false, with the bad cell made current again, while a number does not read. Otherwise
// cancelCopy_ serves as the "before" and the live table as the "after", both for the variables and
// for the macro lines.
bool TDVarInfoDlg::Apply() {
  if (badRow_ >= 0) {
    ThrottledBeep();
    grid_->setCurrentCell(badRow_, badColumn_);
    return false;
  }
  ApplyDefaultVarChanges(cancelCopy_, Settings.DefaultVarInfo);
  for (const std::string& line : DefaultVarMacroLines(cancelCopy_, Settings.DefaultVarInfo)) RecordMacroLine(line);
  return true;
}

// The document is marked unsaved and the dialog closed only once Apply has gone through.
bool TDVarInfoDlg::OKBtnClick() {
  if (!Apply()) return false;
  Workspace.DocumentSaved = false;
  accept();
  return true;
}

// Puts the table back but does not close the dialog; reject does both.
void TDVarInfoDlg::CancelBtnClick() { Settings.DefaultVarInfo = cancelCopy_; }

// QDialog sends Escape here as well as the Cancel button, so overriding reject restores the table
// on either way out.
void TDVarInfoDlg::reject() {
  CancelBtnClick();
  TDlgForm::reject();
}

bool TDVarInfoDlg::StoreTo(const QString& fileName) {
  const std::string name = ToFileName(fileName);
  // The suffix is compared in upper case, so ".prf" and ".PRF" both count. This path returns
  // before the default name and the search folders are touched.
  if (UpperAscii(ToEngineText(QFileInfo(fileName).suffix())) == "PRF") {
    // The whole preferences file, which holds the table too; the dialog stays.
    return WritePreferencesFile(name);
  }
  // Only the remembered name is shortened; the file itself is written under the full name.
  Settings.DefaultDviFileName = Utf8Prefix(name, 128);
  AddSearchDirectory(ToFileName(QFileInfo(fileName).absolutePath()) + "/");
  // On failure the dialog stays open and the document's saved state is left alone; success closes
  // it as OK does.
  if (!StoreDefaultVarInfoFile(name, Settings.DefaultVarInfo)) return false;
  Workspace.DocumentSaved = false;
  accept();
  return true;
}

// Reads into the live table and leaves cancelCopy_ alone, so Cancel still undoes a load and OK
// still pushes the loaded differences into the variables.
bool TDVarInfoDlg::LoadFrom(const QString& fileName) {
  const std::string name = ToFileName(fileName);
  Settings.DefaultDviFileName = Utf8Prefix(name, 128);
  AddSearchDirectory(ToFileName(QFileInfo(fileName).absolutePath()) + "/");
  if (!LoadDefaultVarInfoFile(name, Settings.DefaultVarInfo)) return false;
  Refresh();
  return true;
}

}  // namespace kov
