// One QApplication for the whole window test program; the windows tests run
// without a display on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWidget>

#include <filesystem>

#include "DialogWaits.h"
#include "TestTempFolder.h"
#include "app/StartUp.h"
#include "core/Numbers.h"

namespace {

QtMessageHandler g_previousHandler = nullptr;

// The offscreen platform reports every window-system request it ignores
// (raise, size hints); those lines would bury the test output.
void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.startsWith(QLatin1String("This plugin does not support"))) return;
  if (g_previousHandler) g_previousHandler(type, context, message);
}

// A test's waits for dialogs end with the test, whatever fixture it has, and
// so does a key it left held: a Ctrl pressed by one test's key event must not
// be held for the next (a Copy with Ctrl held copies text only).
// The current folder comes back too: a document a test opened or saved
// makes its folder current, and that folder goes with the test.
class TestEnd : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    std::error_code ec;
    folder_ = std::filesystem::current_path(ec);
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    std::error_code ec;
    if (!folder_.empty()) std::filesystem::current_path(folder_, ec);
    kovtest::StopDialogWaits();
    if (QGuiApplication::keyboardModifiers() != Qt::NoModifier) {
      QWidget receiver;
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier);
      QApplication::sendEvent(&receiver, &press);
    }
  }
  std::filesystem::path folder_;
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  g_previousHandler = qInstallMessageHandler(QuietHandler);
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests (as the build does to register them) starts no Qt: an
  // application object would make Qt's runtime folder, outside the test
  // run's own home, where the login sets no XDG_RUNTIME_DIR.
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  // No test reads or writes the settings of the user who runs it (the
  // report settings, the library list): the user's settings folder is one
  // of the test program's own.
  const kovtest::TTempFolder config("config");
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.Path().string()));
  QApplication app(argc, argv);
  // As the window program: the user's separator, the C library's "C" numbers.
  kov::AdoptUserLocaleNumbers();
  ::testing::UnitTest::GetInstance()->listeners().Append(new TestEnd);
  kov::InstallEngineHooks();
  return RUN_ALL_TESTS();
}
