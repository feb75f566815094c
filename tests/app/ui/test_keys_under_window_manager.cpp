// The keyboard under a window manager, as on every desktop: the real program
// on a display of its own (Xvfb) whose windows openbox manages, driven by
// xdotool as the user types. A window that comes and goes within a command
// (the compile notice, the progress window, a dialog) is activated by the
// window manager when it comes, sometimes only after it has gone again; the
// keys typed next must still reach the frame: F9 opens Variable Information,
// Ctrl+E and Alt+F work and typed text lands in the equations.
//
// Each test starts its own display, window manager and program in a
// temporary folder of its own; without Xvfb, openbox or xdotool it is
// skipped.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "TestTempFolder.h"

namespace fs = std::filesystem;

namespace {

const char* const Tools[] = {"Xvfb", "openbox", "xdotool"};

std::string Missing() {
  std::string missing;
  for (const char* tool : Tools)
    if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) missing += std::string(" ") + tool;
  return missing;
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void Pause(int ms) { QThread::msleep(static_cast<unsigned long>(ms)); }

// How long a program, a window or a file is waited for, in milliseconds.
// Every wait ends as soon as what it waits for is there, so the figure only
// bounds a failure: a machine many times slower than this one, or busy with
// other work, still gets there long before.
constexpr int Patience = 120000;

class KeysUnderWindowManager : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string missing = Missing();
    if (!missing.empty()) GTEST_SKIP() << "not installed:" << missing << " (scripts/setup.sh installs them)";
    folder_ = std::make_unique<kovtest::TTempFolder>("keys_wm");
    fs::create_directories(Dir() / "config");
    fs::create_directories(Dir() / "runtime");
    fs::permissions(Dir() / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    ASSERT_TRUE(StartDisplay()) << why_;
    ASSERT_TRUE(StartWindowManager()) << why_;
  }

  void TearDown() override {
    // The program, then the window manager, then the display.
    for (auto it = processes_.rbegin(); it != processes_.rend(); ++it) {
      QProcess& p = **it;
      if (p.state() == QProcess::NotRunning) continue;
      p.terminate();
      if (!p.waitForFinished(3000)) {
        p.kill();
        p.waitForFinished(3000);
      }
    }
    processes_.clear();
    folder_.reset();
  }

  const fs::path& Dir() const { return folder_->Path(); }

  QProcessEnvironment Environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), QString::fromStdString(Dir().string()));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString((Dir() / "config").string()));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString((Dir() / "runtime").string()));
    return env;
  }

  QProcess& Launch(const QString& program, const QStringList& args) {
    processes_.push_back(std::make_unique<QProcess>());
    QProcess& p = *processes_.back();
    p.setWorkingDirectory(QString::fromStdString(Dir().string()));
    p.setProcessEnvironment(Environment());
    p.start(program, args);
    return p;
  }

  // A display of its own: Xvfb picks a free number and writes it to its
  // standard output.
  bool StartDisplay() {
    processes_.push_back(std::make_unique<QProcess>());
    QProcess& x = *processes_.back();
    x.setProcessChannelMode(QProcess::SeparateChannels);
    x.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                     QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                                     QStringLiteral("tcp")});
    QElapsedTimer t;
    t.start();
    QByteArray out;
    while (!out.contains('\n') && t.elapsed() < Patience && x.state() != QProcess::NotRunning) {
      x.waitForReadyRead(200);
      out += x.readAllStandardOutput();
    }
    bool ok = false;
    const int number = out.trimmed().toInt(&ok);
    if (!ok) {
      why_ = "Xvfb gave no display number: " + x.readAllStandardError().toStdString();
      return false;
    }
    display_ = QStringLiteral(":%1").arg(number);
    return true;
  }

  // openbox runs its start-up command once it manages the screen.
  bool StartWindowManager() {
    const fs::path ready = Dir() / "wm-ready";
    QProcess& wm = Launch(QStringLiteral("openbox"),
                          {QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                           QStringLiteral("touch ") + QString::fromStdString(ready.string())});
    QElapsedTimer t;
    t.start();
    while (!fs::exists(ready) && t.elapsed() < Patience && wm.state() != QProcess::NotRunning) Pause(50);
    if (!fs::exists(ready)) {
      why_ = "openbox did not start";
      return false;
    }
    return true;
  }

  // xdotool on the test's display: its output, "" when it fails.
  std::string Xdo(const QStringList& args, bool* ok = nullptr) {
    QProcess p;
    p.setProcessEnvironment(Environment());
    p.start(QStringLiteral("xdotool"), args);
    const bool ended = p.waitForFinished(Patience);
    const bool good = ended && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (ok) *ok = good;
    return good ? p.readAllStandardOutput().toStdString() : std::string();
  }

  void Keys(const QString& keys) { Xdo({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40"), keys}); }

  void TypeLine(const QString& text) {
    Xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), text});
    Keys(QStringLiteral("Return"));
  }

  // True when a window of exactly this caption is shown within Ms.
  bool Shows(const QString& caption, int ms = Patience) {
    QElapsedTimer t;
    t.start();
    do {
      bool found = false;
      Xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
           QStringLiteral("^") + caption + QStringLiteral("$")},
          &found);
      if (found) return true;
      Pause(100);
    } while (t.elapsed() < ms);
    return false;
  }

  bool Gone(const QString& caption, int ms = Patience) {
    QElapsedTimer t;
    t.start();
    do {
      bool found = false;
      Xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
           QStringLiteral("^") + caption + QStringLiteral("$")},
          &found);
      if (!found) return true;
      Pause(100);
    } while (t.elapsed() < ms);
    return false;
  }

  // The program with Args; true once its frame is up and active.
  bool StartProgram(const QStringList& args) {
    program_ = &Launch(QStringLiteral(KOVRIX_PATH), args);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < Patience && program_->state() != QProcess::NotRunning) {
      const std::string active = Xdo({QStringLiteral("getactivewindow"), QStringLiteral("getwindowname")});
      if (active.rfind("KOV:", 0) == 0) {
        // The equations window comes up with the frame.
        Pause(500);
        return true;
      }
      Pause(100);
    }
    return false;
  }

  // F9 opens Variable Information; Alt+F4 (the window manager's close)
  // closes it again.
  ::testing::AssertionResult F9OpensVariableInformation(const char* after) {
    Keys(QStringLiteral("F9"));
    if (!Shows(QStringLiteral("Variable Information")))
      return ::testing::AssertionFailure() << "F9 after " << after << " opened nothing";
    Keys(QStringLiteral("alt+F4"));
    if (!Gone(QStringLiteral("Variable Information")))
      return ::testing::AssertionFailure() << "Variable Information did not close";
    return ::testing::AssertionSuccess();
  }

  // Saves the untitled document through Alt+F, Save As under Name; the
  // text the document holds then.
  std::string SaveThroughTheFileMenu(const std::string& name) {
    Keys(QStringLiteral("alt+f"));
    Pause(300);
    Keys(QStringLiteral("a"));
    if (!Shows(QStringLiteral("Save As"))) return "(Alt+F, A showed no Save As)";
    Xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), QString::fromStdString(name)});
    Keys(QStringLiteral("Return"));
    Gone(QStringLiteral("Save As"));
    const fs::path file = Dir() / name;
    QElapsedTimer t;
    t.start();
    while (!fs::exists(file) && t.elapsed() < Patience) Pause(100);
    Pause(200);
    return ReadFile(file);
  }

  std::unique_ptr<kovtest::TTempFolder> folder_;
  std::vector<std::unique_ptr<QProcess>> processes_;
  QProcess* program_ = nullptr;
  QString display_;
  std::string why_;
};

}  // namespace

// The README's first problem typed in, then its keys one after the other:
// every command compiles (the notice comes and goes), yet the next key
// reaches the frame. Each sequence runs a few times: the window manager
// comes to the notice sometimes before and sometimes after it has gone.
TEST_F(KeysUnderWindowManager, TheReadmeKeysReachTheFrameAfterEachCommand) {
  ASSERT_TRUE(StartProgram({QStringLiteral("/NOSPLASH")})) << "the frame did not come up";
  for (const char* line : {"\"Heating the water of a tank\"", "m = 50 [kg]", "c_p = 4.18 [kJ/kg-K]", "T_1 = 20 [C]",
                           "T_2 = 60 [C]", "Q = m*c_p*(T_2 - T_1)     { the heat needed }"})
    TypeLine(QString::fromLatin1(line));
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Keys(QStringLiteral("F8"));
    Pause(300);
    ASSERT_TRUE(F9OpensVariableInformation("F8"));
    Keys(QStringLiteral("F2"));
    Pause(300);
    ASSERT_TRUE(F9OpensVariableInformation("F2"));
    // Calculate > Solve chosen in the menu.
    Keys(QStringLiteral("alt+c"));
    Pause(300);
    Keys(QStringLiteral("s"));
    Pause(300);
    ASSERT_TRUE(F9OpensVariableInformation("Calculate > Solve"));
  }
  // After a solve, Ctrl+E brings the equations back, the typed line lands
  // in them, and Alt+F opens the File menu.
  Keys(QStringLiteral("F2"));
  Pause(300);
  Keys(QStringLiteral("ctrl+e"));
  Pause(300);
  TypeLine(QStringLiteral("zz = 17"));
  const std::string saved = SaveThroughTheFileMenu("tank.kov");
  EXPECT_NE(saved.find("zz = 17"), std::string::npos) << saved.substr(0, 200);
  EXPECT_NE(saved.find("T_2 = 60 [C]"), std::string::npos);
}

// Solve Table from the keys: F3 opens its dialog, Return solves the runs
// (the dialog, the notice and the progress window come and go), and F9 then
// opens Variable Information.
TEST_F(KeysUnderWindowManager, SolveTableFromTheKeysLeavesTheKeysWithTheFrame) {
  const fs::path document = Dir() / "table.KOV";
  fs::copy_file(fs::path(KOV_EXAMPLES_DIR) / "table_tour.KOV", document);
  ASSERT_TRUE(StartProgram({QStringLiteral("/NOSPLASH"), QString::fromStdString(document.string())}))
      << "the frame did not come up";
  for (int round = 1; round <= 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Keys(QStringLiteral("F3"));
    ASSERT_TRUE(Shows(QStringLiteral("Solve Table"))) << "F3 opened no Solve Table";
    Keys(QStringLiteral("Return"));
    ASSERT_TRUE(Gone(QStringLiteral("Solve Table")));
    Pause(500);
    ASSERT_TRUE(F9OpensVariableInformation("F3, Return"));
  }
}

// "/HIDE" starts the program with its main window minimised, under a window
// manager as on a desktop: the frame is there (its caption can be found) but
// not shown, and the program goes on running.
TEST_F(KeysUnderWindowManager, HideStartsTheFrameMinimised) {
  program_ = &Launch(QStringLiteral(KOVRIX_PATH), {QStringLiteral("/HIDE")});
  QElapsedTimer t;
  t.start();
  bool made = false;
  while (!made && t.elapsed() < Patience && program_->state() != QProcess::NotRunning) {
    Xdo({QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^KOV:")}, &made);
    if (!made) Pause(100);
  }
  ASSERT_TRUE(made) << "the frame was not made";
  Pause(2000);  // the window manager has mapped, or iconified, it by now
  bool shown = true;
  Xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), QStringLiteral("^KOV:")},
      &shown);
  EXPECT_FALSE(shown) << "the frame is shown, not minimised";
  EXPECT_NE(program_->state(), QProcess::NotRunning);
}
