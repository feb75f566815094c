#include "macro/ui/FuncInfoDlg.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextCursor>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <filesystem>
#include <fstream>

#include "app/DistributableOptions.h"
#include "app/LibraryManager.h"
#include "app/UserLibraryFolder.h"
#include "core/ui/LibraryDialogs.h"
#include "core/ui/FrameAccess.h"
#include "compiler/LibraryFiles.h"
#include "core/FluidTable.h"
#include "core/RoutineRecords.h"
#include "core/StateRegistry.h"
#include "core/ui/AddHelpDlg.h"
#include "core/ui/DesktopOpener.h"
#include "core/FunctionTable.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "core/ui/TestSeams.h"
#include "macro/ui/MacroTestSeams.h"
#include "platform/TextCodec.h"
#include "core/WindowTable.h"
#include "core/ui/UnkeptText.h"
#include "solver/OutsideCalls.h"
#include "views/ui/EquationForm.h"
#include "core/NotedFileNames.h"

namespace kov {

namespace {

QString Q(const std::string& s) { return FromEngineText(s); }
std::string E(const QString& s) { return ToEngineText(s); }

std::vector<std::string> ManagerLines() {
  std::vector<std::string> lines;
  std::ifstream in(LibraryListFileToRead());
  std::string l;
  while (std::getline(in, l)) lines.push_back(l);
  return lines;
}

// Shows a help file (or, with Listing, a library's text with Search
// selected) in the help window.
void ShowHelpWindow(const std::string& file, const std::string& item, bool listing,
                    const std::string& search = std::string()) {
  if (file.empty()) return;
  TAddHelpDlg& h = AddHelpDlg();
  h.HelpFile = file;
  h.HelpItem = item;
  h.SearchText = search;
  h.ListingMode = listing ? 1 : 0;
  h.SetupWindow();
  if (!h.ShownOutside) h.exec();
  h.ListingMode = 0;
}

}  // namespace

TFuncInfoDlg::TFuncInfoDlg(QWidget* parent) : TDlgForm(parent) {
  setObjectName(QStringLiteral("FuncInfoDlg"));
  setWindowTitle(QStringLiteral("Function Information"));
  HelpContext = HelpTopic;
  RememberedIndex.fill(0);

  auto* grid = new QGridLayout(this);
  auto* categories = new QVBoxLayout;
  static const char* const captions[] = {"", "Math functions", "Fluid properties", "KOV library routines",
                                         "External routines", "Solid/liquid properties", ""};
  for (int c = 1; c <= 6; ++c) {
    radio_[static_cast<size_t>(c)] = new QRadioButton(QString::fromLatin1(captions[c]), this);
    connect(radio_[static_cast<size_t>(c)], &QRadioButton::clicked, this, [this, c] { SelectCategory(c); });
  }
  radio_[1]->setObjectName(QStringLiteral("Mathfunctions"));
  radio_[2]->setObjectName(QStringLiteral("ThermoFunctions"));
  radio_[3]->setObjectName(QStringLiteral("Userlibrary"));
  radio_[4]->setObjectName(QStringLiteral("Externalfunctions"));
  radio_[5]->setObjectName(QStringLiteral("SolidLiquidRB"));
  radio_[6]->setObjectName(QStringLiteral("PicLibRB"));
  for (int c = 1; c <= 5; ++c) categories->addWidget(radio_[static_cast<size_t>(c)]);
  auto* picRow = new QHBoxLayout;
  PicLibBox = new QComboBox(this);
  PicLibBox->setObjectName(QStringLiteral("PicLibBox"));
  PicLibBox->setMinimumWidth(150);
  picRow->addWidget(radio_[6]);
  picRow->addWidget(PicLibBox, 1);
  categories->addLayout(picRow);
  SolidLiqIndex = new QComboBox(this);
  SolidLiqIndex->setObjectName(QStringLiteral("SolidLiqIndex"));
  for (const std::string& g : SolidLiquidGroups()) SolidLiqIndex->addItem(Q(g));
  categories->addWidget(SolidLiqIndex);
  categories->addStretch(1);
  HelpBtn = new QPushButton(QStringLiteral("Function Info"), this);
  // The help index of the sixth category's library, for a picture library
  // and a value table alike: it stands where Function Info stands in the
  // other categories.
  IndexBtn = new QPushButton(QStringLiteral("Index"), this);
  IndexBtn->setObjectName(QStringLiteral("IndexBtn"));
  View = new QPushButton(QStringLiteral("View Code"), this);
  FluidInfo = new QPushButton(QStringLiteral("Fluid Info"), this);
  AutoLoadBtn = new QPushButton(QStringLiteral("Auto Load"), this);
  for (QPushButton* b : {HelpBtn, IndexBtn, View, FluidInfo, AutoLoadBtn}) categories->addWidget(b);
  grid->addLayout(categories, 0, 0, 3, 1);

  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  ListBox2 = new QListWidget(this);
  ListBox2->setObjectName(QStringLiteral("ListBox2"));
  Outline1 = new QTreeWidget(this);
  Outline1->setObjectName(QStringLiteral("Outline1"));
  Outline1->setHeaderHidden(true);
  auto* lists = new QHBoxLayout;
  lists->addWidget(ListBox1, 1);
  lists->addWidget(ListBox2, 1);
  lists->addWidget(Outline1, 2);

  // The picture view and the values grid of category 6.
  PicGroup = new QGroupBox(this);
  PicGroup->setObjectName(QStringLiteral("PicGroup"));
  auto* pic = new QGridLayout(PicGroup);
  PicLibImage = new QLabel(PicGroup);
  PicLibImage->setFixedSize(213, 160);
  PicLibImage->setAlignment(Qt::AlignCenter);
  pic->addWidget(PicLibImage, 0, 0, 1, 2);
  PicLibSubMenuBox = new QComboBox(PicGroup);
  pic->addWidget(PicLibSubMenuBox, 1, 0, 1, 2);
  PicLibScroll = new QScrollBar(Qt::Horizontal, PicGroup);
  pic->addWidget(PicLibScroll, 2, 0, 1, 2);
  for (size_t i = 0; i < Ids.size(); ++i) {
    Ids[i] = new QLabel(PicGroup);
    pic->addWidget(Ids[i], 3 + static_cast<int>(i), 0, 1, 2);
  }
  Ids[3]->setStyleSheet(QStringLiteral("color: blue"));
  Ids[3]->setCursor(Qt::PointingHandCursor);
  auto* picButtons = new QHBoxLayout;
  HelpPicLib = new QPushButton(QStringLiteral("Info"), PicGroup);
  HelpPicLib->setObjectName(QStringLiteral("HelpPicLib"));
  BitBtn1 = new QPushButton(QStringLiteral("View"), PicGroup);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  for (QPushButton* b : {HelpPicLib, BitBtn1}) picButtons->addWidget(b);
  pic->addLayout(picButtons, 7, 0, 1, 2);
  GridGroup = new QGroupBox(QStringLiteral("Values"), this);
  GridGroup->setObjectName(QStringLiteral("GridGroup"));
  auto* gl = new QVBoxLayout(GridGroup);
  GridList = new QTableWidget(GridGroup);
  GridList->setColumnCount(3);
  GridList->horizontalHeader()->hide();
  GridList->verticalHeader()->hide();
  GridList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  GridList->setSelectionBehavior(QAbstractItemView::SelectRows);
  GridList->verticalHeader()->setDefaultSectionSize(GridList->fontMetrics().height() + 6);
  gl->addWidget(GridList);
  ListFuncHelp = new QPushButton(QStringLiteral("&Help"), GridGroup);
  ListFuncHelp->setObjectName(QStringLiteral("ListFuncHelp"));
  gl->addWidget(ListFuncHelp, 0, Qt::AlignRight);
  lists->addWidget(PicGroup, 2);
  lists->addWidget(GridGroup, 2);
  grid->addLayout(lists, 0, 1);

  IndependentPropBox = new QGroupBox(QStringLiteral("Independent Properties"), this);
  IndependentPropBox->setObjectName(QStringLiteral("IndependentPropBox"));
  auto* ip = new QHBoxLayout(IndependentPropBox);
  IPBox1 = new QComboBox(IndependentPropBox);
  IPBox2 = new QComboBox(IndependentPropBox);
  IndexLabel = new QLabel(QStringLiteral("Index:"), IndependentPropBox);
  IndexEdit = new QLineEdit(QStringLiteral("_1"), IndependentPropBox);
  IndexEdit->setMaximumWidth(50);
  ip->addWidget(IPBox1, 1);
  ip->addWidget(IPBox2, 1);
  ip->addWidget(IndexLabel);
  ip->addWidget(IndexEdit);
  grid->addWidget(IndependentPropBox, 1, 1);

  auto* exampleRow = new QHBoxLayout;
  exampleRow->addWidget(new QLabel(QStringLiteral("Ex:"), this));
  Example = new QLineEdit(this);
  Example->setObjectName(QStringLiteral("Example"));
  exampleRow->addWidget(Example, 1);
  OKBtn = new QPushButton(QStringLiteral("Paste"), this);
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton(QStringLiteral("Done"), this);
  exampleRow->addWidget(OKBtn);
  exampleRow->addWidget(CancelBtn);
  grid->addLayout(exampleRow, 2, 1);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(0, 1);
  resize(720, 430);

  connect(ListBox1, &QListWidget::currentRowChanged, this, [this] { if (!updating_) ListBox1Click(); });
  connect(ListBox2, &QListWidget::currentRowChanged, this, [this] { if (!updating_) ListBox2Click(); });
  connect(Outline1, &QTreeWidget::currentItemChanged, this, [this] { if (!updating_) Outline1Click(); });
  connect(IPBox1, &QComboBox::activated, this, [this] { IPBoxChange(1); });
  connect(IPBox2, &QComboBox::activated, this, [this] { IPBoxChange(2); });
  connect(IndexEdit, &QLineEdit::textChanged, this, [this] { if (!updating_) SetExample(); });
  connect(SolidLiqIndex, &QComboBox::activated, this, [this] { if (CurrentCategory == 5) ListBox1Click(); });
  connect(OKBtn, &QPushButton::clicked, this, &TFuncInfoDlg::PasteClick);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(HelpBtn, &QPushButton::clicked, this, &TFuncInfoDlg::HelpBtnClick);
  connect(View, &QPushButton::clicked, this, &TFuncInfoDlg::ViewClick);
  connect(FluidInfo, &QPushButton::clicked, this, [this] {
    if (CurrentCategory == 5) {
      ShowHelpWindow(SolidLiquidHelpFile(), "Substances", false);
    } else if (CurrentCategory == 2 && RememberedFluid >= 0 && ListBox2->currentItem()) {
      const int32_t f = ListBox2->currentItem()->data(Qt::UserRole).toInt();
      const int32_t c = f >= 0 && f < static_cast<int32_t>(Program.FluidTable.size())
                            ? Program.FluidTable[f].HelpContext
                            : 0;
      // A fluid of the user's own property files carries a note instead.
      if (c > 0) ApplicationHelpContext(c);
      else if (c < 0 && static_cast<size_t>(-c) <= Program.UserFluidNotes.size())
        DisplayMessage(Program.UserFluidNotes[static_cast<size_t>(-c - 1)], 1, false);
    } else {
      ApplicationHelpContext(HelpTopic);
    }
  });
  connect(AutoLoadBtn, &QPushButton::clicked, this, &TFuncInfoDlg::AutoLoadBtnClick);
  connect(HelpPicLib, &QPushButton::clicked, this, [this] { PicHelpClick(false); });
  connect(IndexBtn, &QPushButton::clicked, this, [this] { PicHelpClick(true); });
  connect(BitBtn1, &QPushButton::clicked, this, &TFuncInfoDlg::ViewPicLibClick);
  connect(ListFuncHelp, &QPushButton::clicked, this, &TFuncInfoDlg::ListFuncHelpClick);
  Ids[3]->installEventFilter(this);
  connect(PicLibBox, &QComboBox::activated, this, [this] {
    if (CurrentCategory != 6) SelectCategory(6);
    else PicLibBoxChange();
  });
  connect(PicLibSubMenuBox, &QComboBox::activated, this, &TFuncInfoDlg::PicLibSectionChange);
  connect(PicLibScroll, &QScrollBar::valueChanged, this, [this] { if (!updating_) PicLibScrollChange(); });
  connect(GridList, &QTableWidget::cellClicked, this, [this](int row, int) { GridListClick(row); });

  // Creation: what the user library offers.
  solidFolder_ = SolidLiquidFolder();
  radio_[5]->setEnabled(!solidFolder_.empty());
  const std::string userlib = Program.ProgramDir + "USERLIB";
  std::error_code ec;
  if (std::filesystem::is_directory(userlib, ec)) {
    const std::vector<std::string> manager = ManagerLines();
    AutoLoadAvailable = std::filesystem::exists(LibraryListFileToRead(), ec);
    picLibs_ = ScanPictureLibraries(userlib, manager);
    for (const TPicLib& l : picLibs_) PicLibBox->addItem(Q(l.Name), l.Key);
  }
  radio_[6]->setVisible(!picLibs_.empty());
  PicLibBox->setVisible(!picLibs_.empty());
  TellUnkeptCharactersInBoxes(this, "the equations");
}

TFuncInfoDlg::~TFuncInfoDlg() = default;

QString TFuncInfoDlg::ExampleText() const { return Example->text(); }

void TFuncInfoDlg::showEvent(QShowEvent* event) {
  TDlgForm::showEvent(event);
}

void TFuncInfoDlg::Activate() {
  HelpContext = HelpTopic;
  bool library = false;
  for (int32_t i = 1; i <= Workspace.RoutineCount; ++i)
    library = library || (Workspace.RoutineTable[static_cast<size_t>(i)] &&
                          Workspace.RoutineTable[static_cast<size_t>(i)]->LibraryRoutine);
  for (size_t i = 1; i < Workspace.ProblemList.size(); ++i) {
    const TProblemRec* p = Workspace.ProblemList[i];
    library = library || (p && p->Model.Library && p->Model.VariableCount > 0);
  }
  radio_[3]->setEnabled(library);
  radio_[4]->setEnabled(!Outside.ExternalFunctionList.empty() || !Outside.ExternalProcedureList.empty());
  SolidLiqIndex->setCurrentIndex(0);
  const int category = CurrentCategory;
  CurrentCategory = 0;
  if (category == 6) return;
  SelectCategory(category == 0 ? 1 : category);
}

void TFuncInfoDlg::ShowControls(int c) {
  ListBox1->setVisible(c == 1 || c == 2 || c == 5);
  ListBox2->setVisible(c == 2 || c == 5);
  Outline1->setVisible(c == 3 || c == 4);
  IndependentPropBox->setVisible(c == 2);
  std::error_code ec;
  SolidLiqIndex->setVisible(c == 5 && std::filesystem::exists(solidFolder_ + "Metals.txt", ec));
  HelpBtn->setVisible(c != 6);
  HelpBtn->setEnabled(c != 3);
  IndexBtn->setVisible(c == 6);
  View->setVisible(c == 3);
  FluidInfo->setVisible(c == 2 || c == 5);
  FluidInfo->setText(c == 5 ? QStringLiteral("Property Info") : QStringLiteral("Fluid Info"));
  AutoLoadBtn->setVisible((c == 3 || c == 4 || c == 6) && AutoLoadAvailable);
  AutoLoadBtn->setEnabled(Program.ProgramDirWritable);
  PicGroup->setVisible(c == 6 && !picLibs_.empty() && PicLibBox->currentData().toInt() < 2000);
  GridGroup->setVisible(c == 6 && !picLibs_.empty() && PicLibBox->currentData().toInt() >= 2000);
  for (int k = 1; k <= 6; ++k) radio_[static_cast<size_t>(k)]->setChecked(k == c);
}

void TFuncInfoDlg::SelectCategory(int category) {
  switch (category) {
    case 1: MathfunctionsClick(); break;
    case 2: ThermoFunctionsClick(); break;
    case 3: UserlibraryClick(); break;
    case 4: ExternalfunctionsClick(); break;
    case 5: SolidLiquidRBClick(); break;
    case 6: PicLibRBClick(); break;
    default: break;
  }
}

void TFuncInfoDlg::MathfunctionsClick() {
  ShowControls(1);
  if (CurrentCategory != 1) {
    CurrentCategory = 1;
    updating_ = true;
    ListBox1->clear();
    for (const TCatalogueItem& i : MathFunctionItems()) {
      auto* item = new QListWidgetItem(Q(i.Text), ListBox1);
      item->setData(Qt::UserRole, i.Object);
    }
    ListBox1->setCurrentRow(std::min(RememberedIndex[1], ListBox1->count() - 1));
    updating_ = false;
  }
  SetExample();
}

void TFuncInfoDlg::FillSubstances() {
  ListBox2->clear();
  for (const TCatalogueItem& i : SubstanceItems()) {
    auto* item = new QListWidgetItem(Q(i.Text), ListBox2);
    item->setData(Qt::UserRole, i.Object);
  }
}

void TFuncInfoDlg::UpdateIndependentProperties() {
  updating_ = true;
  if (ListBox2->currentRow() < 0 && ListBox2->count() > 0) ListBox2->setCurrentRow(0);
  const int32_t fluid = ListBox2->currentItem() ? ListBox2->currentItem()->data(Qt::UserRole).toInt() : -1;
  const int32_t kind = fluid >= 0 ? CatalogueFluidKind(fluid) : 0;
  const QString kept = ListBox1->currentItem() ? ListBox1->currentItem()->text() : QString();
  ListBox1->clear();
  int select = 0;
  for (const TCatalogueItem& i : PropertyItems(kind)) {
    auto* item = new QListWidgetItem(Q(i.Text), ListBox1);
    item->setData(Qt::UserRole, i.Object);
    if (item->text() == kept) select = ListBox1->count() - 1;
  }
  ListBox1->setCurrentRow(select);
  const int32_t function = ListBox1->currentItem() ? ListBox1->currentItem()->data(Qt::UserRole).toInt() : 0;
  choice_ = IndependentProperties(kind, function);
  IPBox1->clear();
  IPBox2->clear();
  for (const TCatalogueItem& i : choice_.Box1) IPBox1->addItem(Q(i.Text), i.Object);
  for (const TCatalogueItem& i : choice_.Box2) IPBox2->addItem(Q(i.Text), i.Object);
  IPBox1->setCurrentIndex(choice_.Selected1);
  IPBox2->setCurrentIndex(choice_.Selected2);
  IPBox1->setEnabled(choice_.Box1Enabled);
  IPBox1->setVisible(choice_.Box1Visible && !choice_.Box1.empty());
  IPBox2->setVisible(choice_.Box2Visible && !choice_.Box2.empty());
  IndependentPropBox->setTitle(choice_.GroupVisible ? QStringLiteral("Independent Properties") : QString());
  updating_ = false;
}

void TFuncInfoDlg::ThermoFunctionsClick() {
  ShowControls(2);
  CurrentCategory = 2;
  updating_ = true;
  const int keep = RememberedIndex[2];
  FillSubstances();
  ListBox2->setCurrentRow(std::min(RememberedFluid, ListBox2->count() - 1));
  ListBox1->clear();
  updating_ = false;
  UpdateIndependentProperties();
  updating_ = true;
  ListBox1->setCurrentRow(std::min(keep, ListBox1->count() - 1));
  updating_ = false;
  ListBox1Click();
}

void TFuncInfoDlg::IPBoxChange(int box) {
  ChangeIndependentProperty(choice_, ListBox2->currentItem() ? CatalogueFluidKind(ListBox2->currentItem()->data(Qt::UserRole).toInt()) : 0,
                            ListBox1->currentItem() ? ListBox1->currentItem()->data(Qt::UserRole).toInt() : 0, box,
                            box == 1 ? IPBox1->currentIndex() : IPBox2->currentIndex());
  updating_ = true;
  IPBox1->setCurrentIndex(choice_.Selected1);
  IPBox2->setCurrentIndex(choice_.Selected2);
  IPBox1->setVisible(choice_.Box1Visible && !choice_.Box1.empty());
  IPBox2->setVisible(choice_.Box2Visible && !choice_.Box2.empty());
  updating_ = false;
  SetExample();
}

void TFuncInfoDlg::FillTree(const std::vector<TCatalogueTreeItem>& items) {
  updating_ = true;
  Outline1->clear();
  std::vector<QTreeWidgetItem*> made;
  for (const TCatalogueTreeItem& i : items) {
    QTreeWidgetItem* parent = i.Parent >= 0 && static_cast<size_t>(i.Parent) < made.size() ? made[static_cast<size_t>(i.Parent)] : nullptr;
    auto* w = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(Outline1);
    w->setText(0, Q(i.Text));
    w->setData(0, Qt::UserRole, i.Data);
    made.push_back(w);
  }
  Outline1->expandAll();
  const int32_t remembered = RememberedIndex[static_cast<size_t>(CurrentCategory)];
  if (remembered >= 0 && static_cast<size_t>(remembered) < made.size())
    Outline1->setCurrentItem(made[static_cast<size_t>(remembered)]);
  updating_ = false;
}

int32_t TFuncInfoDlg::TreeData() const {
  return Outline1->currentItem() ? Outline1->currentItem()->data(0, Qt::UserRole).toInt() : 0;
}

void TFuncInfoDlg::UserlibraryClick() {
  ShowControls(3);
  if (CurrentCategory != 3) {
    CurrentCategory = 3;
    FillTree(LibraryTree());
  }
  Outline1Click();
}

void TFuncInfoDlg::ExternalfunctionsClick() {
  ShowControls(4);
  if (CurrentCategory != 4) {
    CurrentCategory = 4;
    FillTree(ExternalTree());
  }
  Outline1Click();
}

void TFuncInfoDlg::Outline1Click() {
  // The remembered item is its place in the tree, counted from the top.
  int index = 0, found = -1;
  for (QTreeWidgetItemIterator it(Outline1); *it; ++it, ++index)
    if (*it == Outline1->currentItem()) found = index;
  RememberedIndex[static_cast<size_t>(CurrentCategory)] = found;
  SetExample();
  const int32_t d = TreeData();
  if (CurrentCategory == 3) {
    HelpBtn->setEnabled(d != 0);
    // A packaged program that hides its equations shows no library source either.
    View->setEnabled(Run.DistributableMode ? ProgramFlag(dfEquationsVisible) : d > 0);
  } else {
    HelpBtn->setEnabled(d != 0);
    View->setEnabled(false);
  }
}

void TFuncInfoDlg::FillMaterials() {
  updating_ = true;
  ListBox2->clear();
  const QString property = ListBox1->currentItem() ? ListBox1->currentItem()->text() : QString();
  for (const std::string& m : MaterialsWithProperty(solidFolder_, E(property), E(SolidLiqIndex->currentText())))
    ListBox2->addItem(Q(m));
  ListBox2->setCurrentRow(RememberedMaterial < ListBox2->count() ? RememberedMaterial : 0);
  updating_ = false;
}

void TFuncInfoDlg::SolidLiquidRBClick() {
  std::vector<std::string> properties;
  if (!SolidLiquidProperties(solidFolder_, properties)) {
    SetMessageParam(1, NotedFileName(solidFolder_ + "SOLID-LIQUID_PROPS.TXT").substr(0, 120));
    DisplayMessage(MessageText(msgFileNotFound), 4, true);
    radio_[5]->setChecked(false);
    radio_[5]->setEnabled(false);
    ThermoFunctionsClick();
    return;
  }
  ShowControls(5);
  if (CurrentCategory != 5) {
    CurrentCategory = 5;
    updating_ = true;
    ListBox1->clear();
    for (const std::string& p : properties) ListBox1->addItem(Q(p));
    ListBox1->setCurrentRow(std::min(RememberedIndex[5], ListBox1->count() - 1));
    updating_ = false;
    FillMaterials();
  }
  SetExample();
}

void TFuncInfoDlg::ListBox1Click() {
  if (CurrentCategory == 2) UpdateIndependentProperties();
  if (CurrentCategory == 5) FillMaterials();
  RememberedIndex[static_cast<size_t>(CurrentCategory)] = ListBox1->currentRow();
  SetExample();
}

void TFuncInfoDlg::ListBox2Click() {
  if (CurrentCategory == 2) {
    RememberedFluid = ListBox2->currentRow();
    UpdateIndependentProperties();
  }
  if (CurrentCategory == 5) RememberedMaterial = ListBox2->currentRow();
  SetExample();
}

void TFuncInfoDlg::SetExample() {
  View->setVisible(false);
  CodeFileName.clear();
  const int c = CurrentCategory;
  if (c >= 1 && c <= 5 && RememberedIndex[static_cast<size_t>(c)] < 0) {
    static const char* const fixed[] = {"", "", "", "There are no KOV library files.",
                                        "There are no external library routines",
                                        "The property data in USERLIB\\SOLID-LIQUID_PROPS directory was not loaded"};
    Example->setText(QString::fromLatin1(fixed[c]));
    return;
  }
  std::string t;
  switch (c) {
    case 1:
      t = ListBox1->currentItem() ? MathFunctionExample(ListBox1->currentItem()->data(Qt::UserRole).toInt()) : "";
      break;
    case 2: {
      const int32_t fluid = ListBox2->currentItem() ? ListBox2->currentItem()->data(Qt::UserRole).toInt() : -1;
      const int32_t function = ListBox1->currentItem() ? ListBox1->currentItem()->data(Qt::UserRole).toInt() : 0;
      RememberedFluid = ListBox2->currentRow();
      t = fluid < 0 || function <= 0 ? "" : FluidPropertyExample(fluid, function, choice_, E(IndexEdit->text()));
      break;
    }
    case 3:
      t = LibraryRoutineExample(TreeData(), CodeFileName);
      View->setVisible(TreeData() > 0);
      break;
    case 4:
      if (!ExternalRoutineExample(TreeData(), t)) return;
      break;
    case 5:
      t = SolidLiquidExample(ListBox1->currentItem() ? E(ListBox1->currentItem()->text()) : "",
                             ListBox2->currentItem() ? E(ListBox2->currentItem()->text()) : "");
      break;
    default: return;
  }
  Example->setText(Q(ApplyListSeparator(t)));
}

void TFuncInfoDlg::PasteClick() {
  const QString text = Example->text();
  QApplication::clipboard()->setText(text);
  // Typed into the equations window's main pane, as its Paste does (the
  // editor's undo keeps it); without that window into the equations text.
  if (auto* eq = dynamic_cast<TEquationForm*>(WindowInSlot(wsEquations)); eq && eq->MainMemo()) {
    eq->PasteText(text, eq->MainMemo());
  } else {
    PasteExampleIntoEquations(E(text));
  }
  accept();
}

void TFuncInfoDlg::ViewClick() {
  std::string code = E(Example->text());
  if (code.find("CALL ") != std::string::npos) code = code.substr(std::min<size_t>(5, code.size()));
  const size_t open = code.find('(');
  ShowHelpWindow(CodeFileName, CodeFileName, true, open == std::string::npos ? code : code.substr(0, open));
}

void TFuncInfoDlg::HelpBtnClick() {
  const int32_t d = TreeData();
  if (CurrentCategory == 3) {
    if (d < 0) {
      ShowHelpWindow(GetStringConstant(-d), std::string(), false);
    } else if (d > 500) {
      const size_t m = static_cast<size_t>(d - 500);
      const TProblemRec* p = m < Workspace.ProblemList.size() ? Workspace.ProblemList[m] : nullptr;
      if (p)
        ShowHelpWindow(p->Model.LibraryHelpFile.size() >= 3 ? p->Model.LibraryHelpFile : p->Model.LibraryFile,
                       UpperCase1252(p->Model.Name), false);
    } else if (d > 0 && d <= Workspace.RoutineCount) {
      const TRoutineRec* r = Workspace.RoutineTable[static_cast<size_t>(d)].get();
      if (r && !r->LibraryFile.empty() && !r->LibraryHelpFile.empty())
        ShowHelpWindow(r->LibraryHelpFile.size() > 2 ? r->LibraryHelpFile : r->LibraryFile, UpperCase1252(r->Name),
                       false);
    }
    return;
  }
  if (CurrentCategory == 4) {
    const int32_t functions = static_cast<int32_t>(Outside.ExternalFunctionList.size());
    if (d < 0) {
      ShowHelpWindow(GetStringConstant(-d), std::string(), false);
    } else if (d > 0 && d <= functions) {
      const TExternalFunction& f = *Outside.ExternalFunctionList[static_cast<size_t>(d - 1)];
      ShowHelpWindow(f.LibraryFile.substr(0, 101), f.Name, false);
    } else if (d > functions &&
               static_cast<size_t>(d - functions - 1) < Outside.ExternalProcedureList.size()) {
      const TExternalRoutine& r = *Outside.ExternalProcedureList[static_cast<size_t>(d - functions - 1)];
      if (r.Name == "CURVEFIT1D") ApplicationHelpContext(483);
      else ShowHelpWindow(r.LibraryFile.substr(0, 101), r.Name, false);
    }
    return;
  }
  if (CurrentCategory == 5) {
    ShowHelpWindow(SolidLiquidHelpFile(), std::string(), false);
    return;
  }
  int topic = HelpTopic;
  if (CurrentCategory == 1 && ListBox1->currentItem()) {
    const int index = ListBox1->currentItem()->data(Qt::UserRole).toInt();
    if (index >= 1 && index <= FunctionCount && Program.FunctionTable[index] &&
        Program.FunctionTable[index]->HelpContext > 0)
      topic = Program.FunctionTable[index]->HelpContext;
  } else if (CurrentCategory == 2 && ListBox1->currentItem()) {
    const int index = ListBox1->currentItem()->data(Qt::UserRole).toInt();
    if (index >= 1 && index < static_cast<int>(Program.PropertyFunctionTable.size()) &&
        Program.PropertyFunctionTable[index] &&
        Program.PropertyFunctionTable[index]->HelpContext > 0)
      topic = Program.PropertyFunctionTable[index]->HelpContext;
  }
  ApplicationHelpContext(topic);
}

void TFuncInfoDlg::AutoLoadBtnClick() {
  // The user's own list is written; the installation's is shown until then.
  TLibMangDlg manager(Q(UserLibraryListFile()), this, Q(DefaultLibraryListFile()));
  if (manager.exec() != QDialog::Accepted) return;
  const std::string path = LibraryListFileToRead();
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return;
  std::vector<TAutoLoadLine> lines;
  for (const TLibraryEntry& e : ReadLibraryManagerFile(path)) lines.push_back({e.Name, e.Load});
  ApplyAutoLoad(lines, [](const std::string& file) { LoadLibraryFile(file, true); },
                [](bool attach) {
                  if (TFrameAccess* frame = RunningFrame()) frame->ShowTextbookMenu(attach);
                },
                ProgramUserLibraryFolder());
  Workspace.LoadingLibrary = false;
  // The Help menu's list of library help files follows the libraries now loaded.
  if (TFrameAccess* frame = RunningFrame()) frame->FixLibraryHelpMenu();
  CurrentCategory = 0;
  UserlibraryClick();
}

// ---- Category 6

void TFuncInfoDlg::PicLibRBClick() {
  ShowControls(6);
  if (CurrentCategory == 6) return;
  CurrentCategory = 6;
  Example->clear();
  LoadPicLib();
}

void TFuncInfoDlg::PicLibBoxChange() {
  Example->clear();
  LoadPicLib();
}

void TFuncInfoDlg::LoadPicLib() {
  const int key = PicLibBox->currentData().toInt();
  const TPicLib* lib = nullptr;
  for (const TPicLib& l : picLibs_)
    if (l.Key == key) lib = &l;
  // A library whose .TOC has gone since the dialog was made leaves the view as it was.
  TValueTable table;
  TPictureLibrary pictures;
  const int32_t error = Run.ErrorCode;
  if (lib && key >= 2000) table = LoadValueTable(*lib);
  else if (lib) pictures = LoadPictureLibrary(*lib);
  if (lib && !(key >= 2000 ? table.Read : pictures.Read)) return;
  // A character of the .TOC that the program's text has no place for is
  // shown as "?": the user is told which, as when a document holds one.
  if (const std::u32string& lost = key >= 2000 ? table.Lost : pictures.Lost; lib && !lost.empty())
    DisplayFileMessage("Some characters of " + lib->Name + ".TOC (" + CodePointList(lost) +
                           ") cannot be shown: the program's texts hold only Western European (Windows-1252) "
                           "characters.  Each of them is shown as \"?\".",
                       4, false);
  // Auto Load as the category offers it; a value table with a help file of
  // its own hides it below.
  AutoLoadBtn->setVisible(AutoLoadAvailable);
  AutoLoadBtn->setEnabled(Program.ProgramDirWritable);
  PicGroup->setVisible(lib && key < 2000);
  GridGroup->setVisible(lib && key >= 2000);
  if (!lib) return;
  if (key >= 2000) {
    valueTable_ = std::move(table);
    // A value table with a help file of its own offers it in place of Auto Load.
    ListFuncHelp->setVisible(!valueTable_.HelpFile.empty());
    if (!valueTable_.HelpFile.empty()) AutoLoadBtn->hide();
    GridGroup->setTitle(Q(valueTable_.Caption));
    GridList->setRowCount(static_cast<int>(valueTable_.Rows.size()));
    for (size_t r = 0; r < valueTable_.Rows.size(); ++r)
      for (int c = 0; c < 3; ++c) {
        auto* cell = new QTableWidgetItem(Q(valueTable_.Rows[r][static_cast<size_t>(c)]));
        if (r == 0) {
          QFont f = cell->font();
          f.setBold(true);
          cell->setFont(f);
        }
        GridList->setItem(static_cast<int>(r), c, cell);
      }
    // The names take 200 pixels, the last column 80, the values the rest.
    GridList->setColumnWidth(0, 200);
    GridList->setColumnWidth(2, 80);
    GridList->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    return;
  }
  picLib_ = std::move(pictures);
  if (picLib_.Bad) Run.ErrorCode = msgTextInErrorText;  // left pending, as the reading found it
  else Run.ErrorCode = error;
  updating_ = true;
  PicLibSubMenuBox->clear();
  for (const std::string& s : picLib_.Sections) PicLibSubMenuBox->addItem(Q(s));
  PicLibSubMenuBox->setVisible(picLib_.Sections.size() > 1);
  for (size_t i = 0; i < Ids.size(); ++i) Ids[i]->setText(Q(picLib_.Ids[i]));
  updating_ = false;
  PicLibSectionChange();
}

void TFuncInfoDlg::PicLibSectionChange() {
  int section = PicLibSubMenuBox->currentIndex();
  if (PicLibSubMenuBox->currentText().startsWith(QLatin1Char('-')) && section + 1 < PicLibSubMenuBox->count())
    PicLibSubMenuBox->setCurrentIndex(++section);
  const int n = PictureEntryCount(picLib_, std::max(section, 0));
  updating_ = true;
  PicLibScroll->setValue(0);
  PicLibScroll->setMaximum(std::max(0, n - 1));
  PicLibScroll->setVisible(n > 1);
  updating_ = false;
  PicLibScrollChange();
}

void TFuncInfoDlg::PicLibScrollChange() { ShowPictureEntry(); }

void TFuncInfoDlg::ShowPictureEntry() {
  const QString section = PicLibSubMenuBox->currentText();
  if (section == QStringLiteral(" ") || (section.size() > 1 && section.startsWith(QStringLiteral("--")))) {
    PicLibScroll->hide();
    PicLibImage->hide();
    Example->clear();
    PicGroup->setTitle(QString());
    return;
  }
  PicLibImage->show();
  BitBtn1->setEnabled(ProgramFlag(dfEquationsVisible));
  const TPictureEntry* e = PictureEntryAt(picLib_, PicLibScroll->value(), std::max(PicLibSubMenuBox->currentIndex(), 0));
  if (!e) return;
  QPixmap p(FromFileName(e->Folder + e->PictureFile));
  if (p.isNull()) {
    // A picture that cannot be read is reported, and its entry is not shown.
    PicLibImage->clear();
    PicGroup->setTitle(QString());
    Example->clear();
    DisplayFileMessage(FileMessageText(msgDiagramPictureUnreadable, 1, e->Folder + e->PictureFile), 0, true);
    return;
  }
  PicLibImage->setPixmap(p.scaled(213, 160, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  PicGroup->setTitle(Q(e->Title));
  CodeFileName = e->Title;
  Example->setText(Q(PictureEntryExample(*e)));
}

std::string TFuncInfoDlg::SolidLiquidHelpFile() const {
  std::error_code ec;
  for (const char* name : {"SOLID-LIQUID_PROPS.CHM", "SOLID-LIQUID_PROPS.htm"})
    if (std::filesystem::exists(solidFolder_ + name, ec)) return solidFolder_ + name;
  return solidFolder_ + "SOLID-LIQUID_PROPS.CHM";
}

void TFuncInfoDlg::PicHelpClick(bool index) {
  if (CurrentCategory != 6) return;
  if (PicLibBox->currentData().toInt() >= 2000) {
    ListFuncHelpClick();
    return;
  }
  const TPictureEntry* e =
      PictureEntryAt(picLib_, PicLibScroll->value(), std::max(PicLibSubMenuBox->currentIndex(), 0));
  if (e) ShowHelpWindow(PictureEntryHelpFile(*e, index), e->Title, false);
}

void TFuncInfoDlg::ViewPicLibClick() {
  const TPictureEntry* e =
      PictureEntryAt(picLib_, PicLibScroll->value(), std::max(PicLibSubMenuBox->currentIndex(), 0));
  if (!e) return;
  ShowHelpWindow(e->Folder + e->LibraryFile, CodeFileName, true, PictureEntryCodeText(ToEngineText(Example->text())));
}

void TFuncInfoDlg::ListFuncHelpClick() {
  if (!valueTable_.HelpFile.empty()) ShowHelpWindow(valueTable_.HelpFile, ToEngineText(PicLibBox->currentText()), false);
}

void TFuncInfoDlg::ID4Click() {
  // A library may come from someone else: only a web or mail address is
  // opened, never a file or a program, and only when the person agrees.
  const std::string address = IdentificationLineAddress(ToEngineText(Ids[3]->text()));
  if (address.empty()) return;
  const std::string question = "Open " + address + " ?";
  const bool yes = MacroTestSeams().AskOpenLibraryLink
                       ? MacroTestSeams().AskOpenLibraryLink(question)
                       : QMessageBox::question(this, QStringLiteral("KOV"), Q(question)) == QMessageBox::Yes;
  if (!yes) return;
  if (MacroTestSeams().OpenLibraryLink) MacroTestSeams().OpenLibraryLink(address);
  else OpenOnDesktop(QUrl(Q(address)).toString(QUrl::FullyEncoded).toStdString(), "A web browser or mail program");
}

bool TFuncInfoDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Ids[3] && event->type() == QEvent::MouseButtonRelease) {
    ID4Click();
    return true;
  }
  return TDlgForm::eventFilter(watched, event);
}

void TFuncInfoDlg::GridListClick(int row) {
  if (row < 1 || static_cast<size_t>(row) >= valueTable_.Rows.size()) return;
  Example->setText(Q(ValueTableExample(valueTable_.Caption, valueTable_.Rows[static_cast<size_t>(row)][0])));
}

// ---- The command

namespace {
QPointer<TFuncInfoDlg> funcInfoDlg;
TStateRegistration funcInfoDlgEntry{StateWindow("FuncInfoDlg", "macro/ui/FuncInfoDlg.h", slMacroUi, funcInfoDlg)};
}  // namespace

TFuncInfoDlg& FuncInfoDlg(QWidget* parent) {
  // Owned by the frame it was made for; made again for a later frame.
  if (!funcInfoDlg) funcInfoDlg = new TFuncInfoDlg(parent);
  return *funcInfoDlg;
}

void ShowFunctionInfo(QWidget* parent) {
  if (Run.Calculating || Run.AnimationRunning) {
    Run.ErrorCode = msgCancelledByUser;
    return;
  }
  TFuncInfoDlg& d = FuncInfoDlg(parent);
  d.Activate();
  ExecDialog(MacroTestSeams().ExecFuncInfo, d);
}

}  // namespace kov
