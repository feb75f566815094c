// The events a calculation lets in: the user's clicks and keys meant for the
// windows wait (they are consumed), the stop controls and Esc act, a box the
// calculation brings up answers, and painting and timers go on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <memory>

#include "core/RunState.h"
#include "core/UserInterface.h"
#include "platform/QtUserInterface.h"
#include "platform/RunInputGate.h"

namespace {

using namespace kov;

void Click(QWidget* w) {
  const QPointF at(w->width() / 2.0, w->height() / 2.0);
  QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton,
                                                 Qt::LeftButton, Qt::NoModifier));
  QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton,
                                                 Qt::NoButton, Qt::NoModifier));
}

void Key(QWidget* w, int key, const QString& text) {
  QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
  QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
}

class RunInputGateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kov::Run.Reset();
    SetUserInterface(&ui_);
    window_ = std::make_unique<QWidget>();
    edit_ = new QLineEdit(window_.get());
    other_ = new QPushButton(QStringLiteral("Other"), window_.get());
    other_->move(0, 40);
    stop_ = new QPushButton(QStringLiteral("Stop"), window_.get());
    stop_->move(0, 80);
    MarkRunControl(stop_);
    QObject::connect(other_, &QPushButton::clicked, [this] { ++otherClicks_; });
    QObject::connect(stop_, &QPushButton::clicked, [this] { ++stopClicks_; });
    window_->resize(200, 150);
    window_->show();
    edit_->setFocus();
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    window_.reset();
    SetUserInterface(nullptr);
    kov::Run.Reset();
  }
  TQtUserInterface ui_;
  std::unique_ptr<QWidget> window_;
  QLineEdit* edit_ = nullptr;
  QPushButton* other_ = nullptr;
  QPushButton* stop_ = nullptr;
  int otherClicks_ = 0, stopClicks_ = 0;
};

// The stop poll of a running calculation: typing and a click on another
// control are consumed; the stop control's click acts.
TEST_F(RunInputGateTest, ThePollOfACalculationLetsOnlyTheStopControlsAct) {
  kov::Run.Calculating = true;
  Key(edit_, Qt::Key_W, QStringLiteral("w"));
  Key(edit_, Qt::Key_W, QStringLiteral("w"));
  Click(other_);
  Click(stop_);
  EXPECT_FALSE(ui_.PollUserBreak()) << "no Esc was pressed";
  EXPECT_EQ(edit_->text(), QString()) << "the typing is consumed";
  EXPECT_EQ(otherClicks_, 0) << "the other control's click is consumed";
  EXPECT_EQ(stopClicks_, 1) << "the stop control acts";
  EXPECT_FALSE(RunInputGateClosed()) << "the gate opens again after the poll";
  // Consumed, not held back: after the calculation nothing arrives late.
  kov::Run.Calculating = false;
  QCoreApplication::processEvents();
  EXPECT_EQ(edit_->text(), QString());
  EXPECT_EQ(otherClicks_, 0);
}

// Esc pressed in any window stops the calculation and goes no further.
TEST_F(RunInputGateTest, EscInAnotherWindowStopsTheCalculation) {
  kov::Run.Calculating = true;
  Key(edit_, Qt::Key_Escape, QString());
  EXPECT_TRUE(ui_.PollUserBreak());
  EXPECT_TRUE(kov::Run.StopRequested);
}

// Outside a calculation (a box shown by a command) the poll holds nothing.
TEST_F(RunInputGateTest, OutsideACalculationTheInputArrives) {
  Key(edit_, Qt::Key_W, QStringLiteral("w"));
  Click(other_);
  ui_.ProcessPendingEvents();
  EXPECT_EQ(edit_->text(), QStringLiteral("w"));
  EXPECT_EQ(otherClicks_, 1);
}

// A box the calculation brings up answers its clicks; the dialog the
// calculation was started from waits like any other window.
TEST_F(RunInputGateTest, ABoxOfTheCalculationAnswersTheDialogItStartedFromWaits) {
  QDialog from;
  auto* fromButton = new QPushButton(QStringLiteral("Apply"), &from);
  int fromClicks = 0;
  QObject::connect(fromButton, &QPushButton::clicked, [&] { ++fromClicks; });
  from.setModal(true);
  from.show();
  QCoreApplication::processEvents();
  kov::Run.Calculating = true;
  int boxClicks = 0;
  const TRunInputScope gate;
  Click(fromButton);
  QCoreApplication::processEvents();
  EXPECT_EQ(fromClicks, 0);
  QDialog box(&from);
  auto* ok = new QPushButton(QStringLiteral("OK"), &box);
  QObject::connect(ok, &QPushButton::clicked, [&] {
    ++boxClicks;
    box.accept();
  });
  QTimer::singleShot(0, [&] { Click(ok); });
  QTimer::singleShot(20000, &box, [&] { box.reject(); });  // never hangs
  box.exec();
  EXPECT_EQ(boxClicks, 1);
  from.hide();
}

// Esc that answers a question of the calculation (a box, or the dialog a
// command asks its problem in) only closes it: the calculation that follows
// is not stopped. Esc in the dialog a calculation runs from stops it.
TEST_F(RunInputGateTest, EscThatAnswersABoxIsNoStop) {
  kov::Run.Calculating = true;
  QDialog box(window_.get());
  box.setModal(true);
  QTimer::singleShot(0, [&] { Key(&box, Qt::Key_Escape, QString()); });
  QTimer::singleShot(20000, &box, [&] { box.reject(); });  // never hangs
  EXPECT_EQ(box.exec(), QDialog::Rejected) << "Esc answered the box";
  EXPECT_FALSE(ui_.PollUserBreak()) << "the answer is no stop request";
  EXPECT_FALSE(kov::Run.StopRequested);

  // The same dialog, now the one the calculation runs from: its Esc stops.
  box.show();
  QCoreApplication::processEvents();
  const TRunInputScope gate;
  Key(&box, Qt::Key_Escape, QString());
  EXPECT_TRUE(ui_.PollUserBreak());
  EXPECT_TRUE(box.isVisible()) << "the key went no further";
  box.hide();
}

// Painting goes on: a repaint asked for during the calculation is made.
TEST_F(RunInputGateTest, PaintingGoesOnDuringTheCalculation) {
  kov::Run.Calculating = true;
  bool timerRan = false;
  QTimer::singleShot(0, [&] { timerRan = true; });
  ProcessRunEvents();
  EXPECT_TRUE(timerRan);
}

}  // namespace
