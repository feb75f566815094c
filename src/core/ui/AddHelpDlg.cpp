#include "core/ui/AddHelpDlg.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QUrl>
#include <QVBoxLayout>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/BinaryIO.h"
#include "core/HelpText.h"
#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/NotedFileNames.h"
#include "core/StateRegistry.h"
#include "core/TextUtil.h"
#include "core/Warnings.h"
#include "core/ui/DesktopOpener.h"
#include "core/ui/TestSeams.h"
#include "platform/TextCodec.h"

namespace kov {

namespace {

// A document goes to its outside viewer (file, topic number; 0 none): the
// program the desktop registers for it; it is never run as a command. With
// no viewer set up for its kind the user is told that it cannot be shown.
void OpenOutside(const std::string& file, int) {
  const std::string upper = UpperCase1252(file);
  const auto endsWith = [&upper](const char* ext) {
    const std::string e(ext);
    return upper.size() >= e.size() && upper.compare(upper.size() - e.size(), e.size(), e) == 0;
  };
  const char* viewer = endsWith(".PDF")   ? "A PDF viewer"
                       : endsWith(".CHM") ? "A viewer of compiled HTML help (.CHM) files"
                                          : "A viewer of Windows help (.HLP) files";
  OpenFileOnDesktop(file, viewer);
}

}  // namespace

namespace {
constexpr const char* NoHelpText = "Help is not available for this subject.";

bool ReadBytes(const std::string& path, std::string& bytes, int64_t limit) {
  // A pipe, a device or a kernel file would hold the window until it ends.
  if (!NonRegularFileKind(path).empty()) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string data;
  char buf[65536];
  while (in) {
    in.read(buf, sizeof buf);
    data.append(buf, static_cast<size_t>(in.gcount()));
    if (limit >= 0 && static_cast<int64_t>(data.size()) > limit) break;
  }
  bytes.swap(data);
  return true;
}
}  // namespace

TAddHelpDlg::TAddHelpDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint) {
  setObjectName(QStringLiteral("AddHelpDlg"));
  setWindowTitle(QStringLiteral("Help"));
  auto* layout = new QVBoxLayout(this);
  HelpMemo = new QPlainTextEdit(this);
  HelpMemo->setObjectName(QStringLiteral("HelpMemo"));
  HelpMemo->setReadOnly(true);
  HelpMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  HelpMemo->setPlainText(QString::fromLatin1(NoHelpText));
  // Tab stops every 20 units of the memo's character width.
  HelpMemo->setTabStopDistance(20);
  layout->addWidget(HelpMemo, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  CopyB = new QPushButton(QStringLiteral("Copy"), this);
  CopyB->setObjectName(QStringLiteral("CopyB"));
  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  OKBtn->setDefault(true);
  bottom->addWidget(OKBtn);
  bottom->addWidget(CopyB);
  layout->addLayout(bottom);
  resize(520, 360);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CopyB, &QPushButton::clicked, this, [this] { CopyBClick(); });
  connect(HelpMemo, &QPlainTextEdit::selectionChanged, this, [this] { UpdateCopyEnabled(); });
  UpdateCopyEnabled();
}

void TAddHelpDlg::UpdateCopyEnabled() { CopyB->setEnabled(HelpMemo->textCursor().hasSelection()); }

void TAddHelpDlg::CopyBClick() {
  QString sel = HelpMemo->textCursor().selectedText();
  sel.replace(QChar(0x2029), QLatin1Char('\n'));
  if (!sel.isEmpty()) QApplication::clipboard()->setText(sel);
}

void TAddHelpDlg::resizeEvent(QResizeEvent* event) { QDialog::resizeEvent(event); }

void TAddHelpDlg::ShowOutside(const std::string& file, int topic) {
  ShownOutside = 1;
  CallSeam(TestSeams().OutsideHelpViewer, OpenOutside, file, topic);
}

void TAddHelpDlg::SetupWindow() {
  HelpMemo->clear();
  HelpMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  ShownOutside = 0;
  if (ListingMode) {
    ListFile();
    return;
  }
  std::string file = HelpFile;
  int topic = 0;
  SplitHelpTopic(file, ".CHM", topic);
  if (HelpKindOf(file, std::string()) == THelpKind::CompiledHelp) {
    // A topic that is not a number counts as none: the .CTX file names it.
    if (topic < 1) topic = ContextFromCtxFile(file, HelpItem);
    ShowOutside(file, topic < 1 ? 0 : topic);
    return;
  }
  if (HelpKindOf(file, std::string()) == THelpKind::Pdf) {
    ShowOutside(file, 0);
    return;
  }
  setWindowTitle(FromEngineText(HelpCaptionFor(HelpItem)));
  SplitHelpTopic(file, ".HLP", topic);

  std::string bytes;
  if (!ReadBytes(file, bytes, MaxEquationTextLength)) {
    HelpMemo->setPlainText(FromEngineText("Help information is not available for " + HelpItem +
                                          " in file " + FileNameText(HelpFile) + ".  (Error 2)"));
    return;
  }
  THelpKind kind = HelpKindOf(file, bytes.substr(0, 2048));
  if (kind == THelpKind::WinHelp) {
    if (topic < 1 && UpperCase1252(file).find(".HLP") != std::string::npos)
      topic = ContextFromCtxFile(file, HelpItem);
    ShowOutside(file, topic);
    return;
  }
  if (kind == THelpKind::Html) {
    std::filesystem::path p(file);
    if (!p.has_parent_path()) p = std::filesystem::current_path() / p;
    // The program's help window shows HTML; the desktop's opener is not
    // asked (it may not be set up, and then nothing at all shows).
    const auto& viewer = HtmlHelpViewer();
    if (viewer && viewer(p.string())) {
      ShownOutside = 1;
      return;
    }
    HelpMemo->setPlainText(FromEngineText("The help file " + FileNameText(file) +
                                          " is an HTML page, which cannot be shown here."));
    return;
  }
  if (static_cast<int64_t>(bytes.size()) > MaxEquationTextLength) {
    std::error_code ec;
    auto size = std::filesystem::file_size(file, ec);
    SetMessageParam(1, std::to_string(ec ? bytes.size() : size));
    SetMessageParam(2, std::to_string(MaxEquationTextLength));
    DisplayMessage(MessageText(msgFileTooLarge), 1, false);
    return;
  }
  std::string text = Utf8ToText(bytes);
  if (MarkedText) {
    HelpMemo->setPlainText(FromEngineText(ExtractHelpItem(text, HelpItem)));
  } else {
    // The whole file is read already: showing it moves no folder (a help
    // file in a library's folder must not become where the next solve
    // looks for the document's files).
    HelpMemo->setPlainText(FromEngineText(text));
  }
}

void TAddHelpDlg::ListFile() {
  // The item of a listing is the listed file's name: the file system's
  // bytes, shown as the name reads.
  setWindowTitle(QStringLiteral("Listing of ") + FromFileName(HelpItem));
  std::string bytes;
  if (!ReadBytes(HelpFile, bytes, MaxEquationTextLength)) {
    DisplayMessage("Error in reading " + NotedFileName(HelpFile), 0, false);
    return;
  }
  if (static_cast<int64_t>(bytes.size()) > MaxEquationTextLength) {
    SetMessageParam(1, std::to_string(bytes.size()));
    SetMessageParam(2, std::to_string(MaxEquationTextLength));
    DisplayMessage(MessageText(msgFileTooLarge), 1, false);
    return;
  }
  QString text = FromEngineText(Utf8ToText(ListingText(bytes)));
  HelpMemo->setPlainText(text);
  if (!SearchText.empty()) {
    QTextCursor found = HelpMemo->document()->find(FromEngineText(SearchText));
    if (!found.isNull()) {
      HelpMemo->setTextCursor(found);
      // The found line becomes the first line shown.
      HelpMemo->verticalScrollBar()->setValue(found.block().firstLineNumber());
    }
  }
}

void TAddHelpDlg::SetupForWarnings() {
  setWindowTitle(QStringLiteral("Warnings"));
  HelpMemo->clear();
  HelpMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
}

void TAddHelpDlg::ShowWarningLines() {
  QStringList lines;
  for (const std::string& l : Warnings.WarningLines) lines << FromEngineText(l);
  HelpMemo->setPlainText(lines.join(QLatin1Char('\n')));
}

void TAddHelpDlg::AddWarning(const std::string& text, bool force) {
  kov::AddWarning(text, force);
  ShowWarningLines();
}

void TAddHelpDlg::ClearWarningsAfter(int n) {
  kov::ClearWarningsAfter(n);
  ShowWarningLines();
}

void ShowHelpFile(const std::string& file, const std::string& item) {
  TAddHelpDlg& d = AddHelpDlg();
  d.HelpFile = file;
  d.HelpItem = item;
  d.SearchText.clear();
  d.MarkedText = 0;
  d.ListingMode = 0;
  d.SetupWindow();
  if (!d.ShownOutside) d.exec();
}

void ShowPendingWarnings() {
  if (!Warnings.WarningsPending) return;
  TAddHelpDlg& d = AddHelpDlg();
  d.SetupForWarnings();
  d.ShowWarningLines();
  d.exec();
}

namespace {
QPointer<TAddHelpDlg> theAddHelpDlg;
TStateRegistration addHelpDlgEntry{StateWindow("AddHelpDlg", "core/ui/AddHelpDlg.h", slCoreUi, theAddHelpDlg)};
}  // namespace

std::function<bool(const std::string& path)>& HtmlHelpViewer() {
  static std::function<bool(const std::string& path)> viewer;
  return viewer;
}
static TStateRegistration htmlHelpViewerEntry{
    StateHooks("HtmlHelpViewer", "core/ui/AddHelpDlg.h", slCoreUi, HtmlHelpViewer())};

TAddHelpDlg& AddHelpDlg() {
  if (!theAddHelpDlg) theAddHelpDlg = new TAddHelpDlg();
  return *theAddHelpDlg;
}

}  // namespace kov
