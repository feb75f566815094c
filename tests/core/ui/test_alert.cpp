/*
 * Checks the error box, the Qt user interface and the conversion between the engine's single-byte
 * Windows-1252 text and QString. A modal call blocks until its box closes, so a test first arms
 * WhenModalShows, then makes the call; the timer fires inside the box's own event loop, inspects
 * it and presses a button, and the test compares the returned answer. Widgets, timers and the
 * clipboard need a QApplication to exist before these tests run. Run.Calculating and
 * Run.MacroPlaying are global and are put back by the test that sets them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <cfenv>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "core/Globals.h"
#include "core/RunState.h"
#include "core/UserInterface.h"
#include "core/ui/TracebackAlert.h"
#include "platform/QtUserInterface.h"
#include "platform/TextCodec.h"
#include "TestTempFolder.h"

using namespace kov;

namespace {

// Runs Action on the modal widget as soon as the next box is up.
void WhenModalShows(std::function<void(QWidget*)> action) {
  // On the heap because this function returns before the box opens. The timer keeps polling every
  // 10 ms until a modal widget is active, then disposes of itself.
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, action] {
    if (QWidget* w = QApplication::activeModalWidget()) {
      // Stopped before the action runs, so that an action which lets events through cannot be
      // started twice. deleteLater is needed since the timer is still emitting the signal that
      // runs this lambda.
      timer->stop();
      timer->deleteLater();
      action(w);
    }
  });
  timer->start();
}

QPushButton* ButtonWithText(QMessageBox* box, const QString& text) {
  // Button texts may carry a mnemonic mark, so "&Yes" has to match "Yes". text() returns a copy,
  // and removing the mark leaves the button itself unchanged.
  for (QAbstractButton* b : box->buttons())
    if (b->text().remove('&') == text) return qobject_cast<QPushButton*>(b);
  return nullptr;
}

}  // namespace

// ---- the error box ----------------------------------------------------------

TEST(Alert2, LayoutAndButtons) {
  TAlert2 box;
  EXPECT_EQ(box.windowTitle(), "Error");
  EXPECT_EQ(box.size(), QSize(571, 108));
  EXPECT_EQ(box.AlertMemo->geometry(), QRect(10, 6, 551, 57));
  EXPECT_EQ(box.AlertMemo->frameShape(), QFrame::NoFrame);
  EXPECT_TRUE(box.AlertMemo->isReadOnly());
  EXPECT_EQ(box.OKBtn->objectName(), "OKBtn");
  EXPECT_EQ(box.TracebackBtn->text(), "Traceback");
  // isHidden tells whether the button was hidden explicitly. isVisible would be false for all
  // three, because the box has not been shown yet.
  EXPECT_TRUE(box.HelpBtn->isHidden());
  EXPECT_FALSE(box.OKBtn->isHidden());
  EXPECT_FALSE(box.TracebackBtn->isHidden());
  // Three buttons in one row below the memo, inside the client area.
  const QPushButton* buttons[] = {box.OKBtn, box.HelpBtn, box.TracebackBtn};
  for (const QPushButton* b : buttons) {
    EXPECT_EQ(b->y(), box.OKBtn->y());
    // QRect::bottom() is top + height - 1, here 6 + 57 - 1 = 62, so a button may start at y = 62
    // at the earliest.
    EXPECT_GE(b->y(), box.AlertMemo->geometry().bottom());
    EXPECT_TRUE(QRect(0, 0, 571, 108).contains(b->geometry())) << b->objectName().toStdString();
  }
  EXPECT_LT(box.OKBtn->x(), box.HelpBtn->x());
  EXPECT_LT(box.HelpBtn->x(), box.TracebackBtn->x());
  // No border icons: no close button.
  EXPECT_FALSE(box.windowFlags() & Qt::WindowCloseButtonHint);
}

TEST(Alert2, ShowsEngineTextAndAnswers) {
  TAlert2 box;
  // The literal is split after \xB0 because C is a hex digit and would be read as part of the
  // escape. The memo gives the CR LF pair back as a single line break.
  box.SetText("Temperature 100\xB0" "C\r\nsecond line");
  EXPECT_EQ(box.AlertMemo->toPlainText(), QString::fromUtf8("Temperature 100°C\nsecond line"));

  // Armed before Execute, which returns only once the box is closed. The same box is run three
  // times, so each answer must replace the one before.
  WhenModalShows([](QWidget* w) { static_cast<TAlert2*>(w)->TracebackBtn->click(); });
  EXPECT_EQ(box.Execute(), mrYes);
  WhenModalShows([](QWidget* w) { static_cast<TAlert2*>(w)->OKBtn->click(); });
  EXPECT_EQ(box.Execute(), mrOK);
  // Esc acknowledges like OK.
  WhenModalShows([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
  EXPECT_EQ(box.Execute(), mrOK);
}

// ---- the Qt user interface ------------------------------------------------------

TEST(QtUserInterface, TracebackOfferUsesTheErrorBox) {
  TQtUserInterface ui;
  bool tracebackShown = false;
  ui.OnShowTraceback = [&] { tracebackShown = true; };
  bool helpVisible = false;
  WhenModalShows([&](QWidget* w) {
    auto* box = qobject_cast<TAlert2*>(w);
    ASSERT_NE(box, nullptr);
    // Read while the box is open; isVisible is meaningful only then.
    helpVisible = box->HelpBtn->isVisible();
    box->TracebackBtn->click();
  });
  // The last argument selects the error box with its Traceback button. The nonzero third argument
  // makes Help visible, while the 0 in the second call keeps it hidden.
  EXPECT_EQ(ui.ShowMessageBox("failed", 0, 418, true), mrYes);
  EXPECT_TRUE(helpVisible);
  EXPECT_TRUE(tracebackShown);

  tracebackShown = false;
  WhenModalShows([&](QWidget* w) {
    auto* box = qobject_cast<TAlert2*>(w);
    ASSERT_NE(box, nullptr);
    helpVisible = box->HelpBtn->isVisible();
    box->OKBtn->click();
  });
  // Kind 2 would give OK and Cancel in a standard box, but with the traceback offer the error box
  // is used for it too.
  EXPECT_EQ(ui.ShowMessageBox("failed", 2, 0, true), mrOK);
  EXPECT_FALSE(helpVisible);
  EXPECT_FALSE(tracebackShown);
}

TEST(QtUserInterface, StandardBoxButtonsAndAnswers) {
  struct Case { int kind; QMessageBox::Icon icon; QStringList buttons; QString press; int result; };
  const Case cases[] = {
      {0, QMessageBox::Critical, {"OK"}, "OK", mrOK},
      {2, QMessageBox::Warning, {"OK", "Cancel"}, "Cancel", mrCancel},
      {3, QMessageBox::Critical, {"Yes", "No"}, "No", mrNo},
      {5, QMessageBox::Information, {"Yes", "No"}, "Yes", mrYes},
      {7, QMessageBox::Information, {"Yes", "No", "All"}, "All", mrAll},
      {8, QMessageBox::Information, {"Yes", "No", "Cancel"}, "Cancel", mrCancel},
  };
  TQtUserInterface ui;
  for (const Case& c : cases) {
    // Set only after the checks in the lambda were reached, since a failing ASSERT there leaves
    // just the lambda and not the test.
    bool checked = false;
    WhenModalShows([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->icon(), c.icon) << c.kind;
      EXPECT_EQ(box->text(), QString::fromUtf8("5 µm"));
      // The count together with the search by text shows that the box has exactly the listed
      // buttons and no extra one.
      EXPECT_EQ(box->buttons().size(), c.buttons.size()) << c.kind;
      for (const QString& b : c.buttons) EXPECT_NE(ButtonWithText(box, b), nullptr) << c.kind;
      checked = true;
      ButtonWithText(box, c.press)->click();
    });
    EXPECT_EQ(ui.ShowMessageBox("5 \xB5m", c.kind, 0, false), c.result) << "kind " << c.kind;
    EXPECT_TRUE(checked);
  }
}

TEST(QtUserInterface, StopRequestIsReportedOnce) {
  TQtUserInterface ui;
  EXPECT_FALSE(ui.PollUserBreak());
  ui.RequestStop();
  // The poll that reports the request also clears it, so one request stops one run and the second
  // poll returns false.
  EXPECT_TRUE(ui.PollUserBreak());
  EXPECT_FALSE(ui.PollUserBreak());
}

// The engine reads the fault flags after each equation; a box or the events
// let through while an equation runs (a PRINT that asks before it writes, a
// poll for Esc) run window code that may leave flags of its own. Each such
// call gives the engine back its flags exactly: a flag it had stays set, and
// none of the window code's is left for the equation to be blamed for.
TEST(QtUserInterface, WindowCodeLeavesTheEnginesFaultFlagsAsTheyWere) {
  TQtUserInterface ui;
  // Raises two flags other than the one the engine holds below, so a leaked flag can be told from
  // a kept one.
  auto windowCodeFaults = [] { std::feraiseexcept(FE_INVALID | FE_OVERFLOW); };
  ui.OnProgressOpen = [&](const std::string&, bool) { windowCodeFaults(); };
  ui.OnProgressStatus = [&](const std::string&) { windowCodeFaults(); };
  ui.OnProgressClose = [&] { windowCodeFaults(); };
  // A dialog is rejected and another modal widget is closed, so one helper can end the different
  // boxes of the table.
  auto answerBox = [&] {
    WhenModalShows([&](QWidget* w) {
      windowCodeFaults();
      if (auto* box = qobject_cast<QDialog*>(w)) box->reject();
      else w->close();
    });
  };
  // Queued with zero delay, the fault is raised only when the call under test processes events,
  // not while the case is being prepared.
  auto pendingWindowCode = [&] { QTimer::singleShot(0, windowCodeFaults); };
  const struct {
    const char* call;
    std::function<void()> prepare, run;
  } cases[] = {
      {"ShowMessageBox", answerBox, [&] { ui.ShowMessageBox("x", 0, 0, false); }},
      {"ShowMessageBox with traceback", answerBox, [&] { ui.ShowMessageBox("x", 0, 0, true); }},
      {"ShowCautiousQuestion", answerBox, [&] { ui.ShowCautiousQuestion("x", 6); }},
      {"ShowFileMessage", answerBox, [&] { ui.ShowFileMessage("x", 6, true); }},
      {"AskQuestion", answerBox, [&] { ui.AskQuestion("x", "y"); }},
      {"ProcessPendingEvents", pendingWindowCode, [&] { ui.ProcessPendingEvents(); }},
      {"PollUserBreak", pendingWindowCode, [&] { ui.PollUserBreak(); }},
      {"ProgressOpen", [] {}, [&] { ui.ProgressOpen("c", true); }},
      {"ProgressStatus", [] {}, [&] { ui.ProgressStatus("s"); }},
      {"ProgressClose", [] {}, [&] { ui.ProgressClose(); }},
  };
  for (const auto& c : cases) {
    // Preparation comes before the flags are set, so nothing it does can disturb them.
    // FE_DIVBYZERO then stands for a fault of the engine's own.
    c.prepare();
    std::feclearexcept(FE_ALL_EXCEPT);
    std::feraiseexcept(FE_DIVBYZERO);
    c.run();
    // Read straight after the call, before any other code can touch the flags. A lost flag would
    // give 0 and a leaked one extra bits; both differ from FE_DIVBYZERO alone. The flags are then
    // cleared so that none reaches the next case.
    const int flags = std::fetestexcept(FE_ALL_EXCEPT);
    std::feclearexcept(FE_ALL_EXCEPT);
    EXPECT_EQ(flags, FE_DIVBYZERO) << c.call;
  }
}

TEST(QtUserInterface, EscapeStopsOnlyARunningCalculationOrMacroWindowRun) {
  TQtUserInterface ui;
  QWidget window;
  auto pressEscape = [&] {
    // The key goes to a plain widget with no link to ui, so the interface has to notice Esc
    // wherever it is pressed in the application.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&window, &press);
  };
  const struct {
    bool calculating, macroPlaying, stops;
  } cases[] = {
      {false, false, false},
      {true, false, true},
      {false, true, true},  // a PAUSE of the macro window's lines waits for it
  };
  for (const auto& c : cases) {
    kov::Run.Calculating = c.calculating;
    kov::Run.MacroPlaying = c.macroPlaying;
    pressEscape();
    EXPECT_EQ(ui.PollUserBreak(), c.stops) << c.calculating << c.macroPlaying;
    // Shows that a stop was reported once, and leaves no request behind for the next case.
    EXPECT_FALSE(ui.PollUserBreak());
  }
  kov::Run.Calculating = false;
  kov::Run.MacroPlaying = false;
}

TEST(QtUserInterface, RunLogIsKeptAndWrittenAsUtf8) {
  namespace fs = std::filesystem;
  const kovtest::TTempFolder folder("runlog");
  fs::path log = folder / "kov_test_runlog.log";
  // A file left from an earlier run would mix with the two lines compared below.
  fs::remove(log);
  TQtUserInterface ui;
  ui.RunLogPath = log.string();
  ui.AppendRunLog("Warning: 100\xB0" "C");
  ui.AppendRunLog("Error: x");
  ASSERT_EQ(ui.RunLog.size(), 2u);
  // The list in memory keeps the engine's bytes; only the file is converted, where the byte B0
  // becomes the two bytes C2 B0.
  EXPECT_EQ(ui.RunLog[0], "Warning: 100\xB0" "C");
  // Binary mode keeps the platform from translating line ends, so the comparison sees the bytes as
  // written.
  std::ifstream in(log, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  EXPECT_EQ(content.str(), "Warning: 100\xC2\xB0" "C\nError: x\n");
  fs::remove(log);
}

TEST(QtUserInterface, ClipboardConvertsAtTheBoundary) {
  TQtUserInterface ui;
  // 0x80 is the euro sign in Windows-1252, so this text survives only if both directions use that
  // code page and not Latin-1.
  ui.SetClipboardText("\x80 5 \xB5m");
  EXPECT_EQ(ui.ClipboardText(), "\x80 5 \xB5m");
}

// ---- text conversion --------------------------------------------------------------

TEST(TextCodec, EveryByteSurvivesTheRoundTrip) {
  // The counter is an int because an unsigned char could never reach 256. The string is built with
  // an explicit length, so byte 0 is tested as a character and not taken as an end mark.
  for (int b = 0; b < 256; ++b) {
    std::string one(1, static_cast<char>(b));
    QString u = FromEngineText(one);
    ASSERT_EQ(u.size(), 1) << b;
    EXPECT_EQ(ToEngineText(u), one) << "byte " << b;
  }
}

TEST(TextCodec, Windows1252Mapping) {
  // Reference: the Windows-1252 code page table published by Unicode.
  struct Case { unsigned char byte; char16_t unicode; };
  // From 0x80 to 0x9F the listed bytes map to code points unlike their value, such as 0x85 to
  // U+2026. The others keep their value, so a Latin-1 conversion would pass for those alone.
  const Case cases[] = {{0x41, 0x0041}, {0x80, 0x20AC}, {0x85, 0x2026}, {0x8A, 0x0160},
                        {0x91, 0x2018}, {0x96, 0x2013}, {0x99, 0x2122}, {0x9F, 0x0178},
                        {0xA0, 0x00A0}, {0xB0, 0x00B0}, {0xB5, 0x00B5}, {0xFF, 0x00FF}};
  for (const Case& c : cases) {
    EXPECT_EQ(FromEngineText(std::string(1, static_cast<char>(c.byte))).at(0).unicode(), c.unicode)
        << int(c.byte);
    EXPECT_EQ(ToEngineText(QString(QChar(c.unicode))), std::string(1, static_cast<char>(c.byte)));
  }
}

TEST(TextCodec, UnrepresentableCharactersBecomeOneQuestionMarkEach) {
  // "≤" and U+0080 have no byte; a character outside the BMP is one character.
  EXPECT_EQ(ToEngineText(QString::fromUtf8("a\u2264b")), "a?b");
  // Byte 0x80 already belongs to the euro sign, so U+0080 must not pass through by its number.
  EXPECT_EQ(ToEngineText(QString(QChar(0x0080))), "?");
  EXPECT_EQ(ToEngineText(QString::fromUtf8("x\U0001F600y")), "x?y");
  EXPECT_EQ(ToEngineText(QString()), "");
}
