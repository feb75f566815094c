// The outside-control server's reading of lines and writing of answers,
// driven by plain socket clients as scripts drive it (a client may end its
// sending and still wait for answers, send a line that is far too long, or
// go away while its command runs).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/SolveCommand.h"
#include "app/ui/OutsideControlServer.h"
#include "core/RunState.h"

using namespace kov;

namespace {

// A client on a plain socket: what it sends is not touched by Qt, and it can
// end its sending (half-close) as a pipe into socat does.
class TRawClient {
 public:
  explicit TRawClient(const QString& path) {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray p = path.toLocal8Bit();
    std::memcpy(addr.sun_path, p.constData(), std::min<size_t>(p.size(), sizeof addr.sun_path - 1));
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
  }
  ~TRawClient() { Close(); }
  bool Connected() const { return connected_; }
  // Sends all of Bytes, letting the server read while the socket is full.
  void Send(const std::string& bytes) {
    size_t done = 0;
    for (int i = 0; i < 100000 && done < bytes.size(); ++i) {
      const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n > 0) done += static_cast<size_t>(n);
      else QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
  }
  void EndSending() { ::shutdown(fd_, SHUT_WR); }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  // Reads answer lines until Count have come or the server closed; the
  // limit is generous (a loaded machine), it only keeps a failure finite.
  std::vector<std::string> Answers(size_t count) {
    for (int i = 0; i < 20000 && lines_.size() < count && !ended_; ++i) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      char chunk[512];
      const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n > 0) {
        partial_.append(chunk, static_cast<size_t>(n));
        for (size_t nl; (nl = partial_.find('\n')) != std::string::npos;) {
          lines_.push_back(partial_.substr(0, nl));
          partial_.erase(0, nl + 1);
        }
      } else if (n == 0) {
        ended_ = true;
      }
    }
    return lines_;
  }
  bool ServerClosed() {
    Answers(lines_.size() + 1);
    return ended_;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
  bool ended_ = false;
  std::string partial_;
  std::vector<std::string> lines_;
};

// Lets the server's queued work run (a fixed number of passes, no clock).
void Settle() {
  for (int i = 0; i < 50; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
}

class OutsideServerLines : public ::testing::Test {
 protected:
  void SetUp() override {
    TOutsideControlActions a;
    a.Solve = [this] {
      ++solves;
      // A command lets events in, as the solver does: a client may send,
      // connect or go away meanwhile.
      if (duringSolve) duringSolve();
      for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
      return TSolveResult();
    };
    a.DocumentChanged = [] { return false; };
    a.Quit = [this] { ++quits; };
    a.LocateFile = [](const std::string&) { return std::string(); };
    server = std::make_unique<TOutsideControlServer>(a);
    const QString name = QStringLiteral("kovtest-lines-%1").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(server->Start(name));
    path = server->FullServerName();
  }
  void TearDown() override {
    server.reset();
    kov::Run.DDEControlled = false;
    kov::Run.ErrorCode = 0;
  }
  std::unique_ptr<TOutsideControlServer> server;
  QString path;
  int solves = 0, quits = 0;
  std::function<void()> duringSolve;
};

TEST_F(OutsideServerLines, AnswersComeAfterTheClientEndedItsSending) {
  TRawClient c(path);
  ASSERT_TRUE(c.Connected());
  c.Send("SOLVE\nsolve\r\n");
  c.EndSending();
  EXPECT_EQ(c.Answers(2), (std::vector<std::string>{"CalcsDone", "Error: Unrecognized command: solve."}));
  EXPECT_EQ(solves, 1);
  EXPECT_TRUE(c.ServerClosed()) << "the client is forgotten once all is answered";
  Settle();
  EXPECT_EQ(server->ClientCount(), 0);
}

TEST_F(OutsideServerLines, TextWithoutALineEndIsAnsweredButNotRun) {
  TRawClient c(path);
  c.Send("SOLVE\nSOLVE");
  c.EndSending();
  const std::vector<std::string> a = c.Answers(2);
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0], "CalcsDone");
  EXPECT_EQ(a[1].rfind("Error: The connection ended in the middle of a command line", 0), 0u) << a[1];
  EXPECT_EQ(solves, 1);
}

TEST_F(OutsideServerLines, OverlongLineIsRefusedWholeWithOneAnswer) {
  struct Case {
    size_t padding;  // bytes before "QUIT" on the line
    const char* why;
  };
  // A line that reaches past the server's limit by a few bytes (its end
  // would once have become a command of its own), and one many times over.
  const Case cases[] = {
      {TOutsideControlServer::MaxLineBytes - 1, "the tail past the limit"},
      {5 * TOutsideControlServer::MaxLineBytes + 17, "several limits long"},
      {OutsideCommandMaxLength + 1, "longer than a command, shorter than the limit"},
  };
  for (const Case& k : cases) {
    TRawClient c(path);
    std::string line = "RUN /w/";
    line += std::string(k.padding - line.size(), 'B');
    c.Send(line + "QUIT\nSOLVE\n");
    const std::vector<std::string> a = c.Answers(2);
    ASSERT_EQ(a.size(), 2u) << k.why;
    EXPECT_EQ(a[0], "Error: The command is longer than 255 characters and was not run.") << k.why;
    EXPECT_EQ(a[1], "CalcsDone") << k.why << ": the next line is read as it was sent";
    EXPECT_EQ(quits, 0) << k.why;
  }
  // The longest line the server reads, and one byte more, at its limit.
  for (qsizetype n : {TOutsideControlServer::MaxLineBytes, TOutsideControlServer::MaxLineBytes + 1}) {
    TRawClient c(path);
    c.Send(std::string(static_cast<size_t>(n), 'Q') + "\n");
    const std::vector<std::string> a = c.Answers(1);
    ASSERT_EQ(a.size(), 1u) << n;
    EXPECT_EQ(a[0].rfind("Error: The command is longer than", 0), 0u) << n;
  }
}

TEST_F(OutsideServerLines, ClientThatGoesAwayWhileItsCommandRunsIsForgotten) {
  auto c = std::make_unique<TRawClient>(path);
  c->Send("SOLVE\nSOLVE\nSOLVE\n");
  duringSolve = [&] {
    if (c) c.reset();  // gone: the socket closed while the first one runs
  };
  for (int i = 0; i < 2000 && solves < 3; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  duringSolve = nullptr;
  EXPECT_EQ(solves, 3) << "its complete lines still run; their answers go nowhere";
  Settle();
  EXPECT_EQ(server->ClientCount(), 0);
  // The server goes on serving others.
  TRawClient next(path);
  next.Send("SOLVE\n");
  EXPECT_EQ(next.Answers(1), std::vector<std::string>{"CalcsDone"});
}

TEST_F(OutsideServerLines, SeveralClientsEachGetTheirOwnAnswersInOrder) {
  constexpr int Clients = 6, Lines = 4;
  std::vector<std::unique_ptr<TRawClient>> clients;
  for (int i = 0; i < Clients; ++i) clients.push_back(std::make_unique<TRawClient>(path));
  // Interleaved: each line of each client is sent on its own, some while a
  // command runs; half the clients end their sending early.
  for (int l = 0; l < Lines; ++l)
    for (int i = 0; i < Clients; ++i) {
      clients[i]->Send(l % 2 ? "SOLVE\n" : "C" + std::to_string(i) + "L" + std::to_string(l) + "\n");
      if (l == Lines - 1 && i % 2) clients[i]->EndSending();
    }
  for (int i = 0; i < Clients; ++i) {
    std::vector<std::string> expected;
    for (int l = 0; l < Lines; ++l)
      expected.push_back(l % 2 ? "CalcsDone"
                               : "Error: Unrecognized command: C" + std::to_string(i) + "L" +
                                     std::to_string(l) + ".");
    EXPECT_EQ(clients[i]->Answers(Lines), expected) << "client " << i;
  }
  EXPECT_EQ(solves, Clients * Lines / 2);
}

// The names another program sends are the file system's bytes, which need not
// be UTF-8: PLAY and RUN look for that very file (a byte that is not UTF-8
// was decoded into another character and the file "was not found"). A macro
// line is the program's text: one that is not UTF-8 is refused, never read
// as the UTF-8 look-alike of the name sent.
TEST(OutsideServerNames, NamesArePassedOnAsTheirBytes) {
  std::vector<std::string> located, played, opened, lines;
  TOutsideControlActions a;
  a.LocateFile = [&](const std::string& name) {
    located.push_back(name);
    return name;
  };
  a.RunMacroFile = [&](const std::string& file) { played.push_back(file); };
  a.OpenDocument = [&](const std::string& path) { opened.push_back(path); };
  a.ExecuteMacroLine = [&](const std::string& line) { lines.push_back(line); };
  a.Solve = [] { return TSolveResult(); };
  a.SaveSolution = [](const std::string&) {};
  a.DocumentChanged = [] { return false; };
  TOutsideControlServer server(a);
  ASSERT_TRUE(server.Start(QStringLiteral("kovtest-names-%1").arg(QCoreApplication::applicationPid())));
  const struct {
    const char* why;
    std::string name;
  } cases[] = {
      {"not UTF-8", "/d/caf\xE9"},
      {"Windows-1252 letters that read as UTF-8", "/d/Messung \xC3\x9C\xC2\xB0" "C"},
      {"beyond Windows-1252", "/d/\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82/\xD0\x91\xD0\xB0\xD0\xBA" "2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    TRawClient client(server.FullServerName());
    ASSERT_TRUE(client.Connected());
    client.Send("PLAY " + c.name + ".emf\nRUN " + c.name + ".kov\n");
    EXPECT_EQ(client.Answers(2), (std::vector<std::string>{"CalcsDone", "CalcsDone"}));
    EXPECT_EQ(played.empty() ? "" : played.back(), c.name + ".emf");
    EXPECT_EQ(opened.empty() ? "" : opened.back(), c.name + ".kov");
  }
  TRawClient client(server.FullServerName());
  client.Send("[OPEN 'caf\xE9.txt']\n");
  const std::vector<std::string> answers = client.Answers(1);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].rfind("Error: ", 0), 0u) << answers[0];
  EXPECT_NE(answers[0].find("not UTF-8"), std::string::npos) << answers[0];
  EXPECT_TRUE(lines.empty()) << lines.front();
  kov::Run.DDEControlled = false;
  kov::Run.ErrorCode = 0;
}

}  // namespace
