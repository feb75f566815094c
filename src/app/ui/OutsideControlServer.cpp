#include "app/ui/OutsideControlServer.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

#include "core/MessageNumbers.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "core/NotedFileNames.h"
#include "platform/TextCodec.h"

namespace kov {

namespace {

// Lines of one client waiting for their turn, and answers not yet taken by
// it, beyond which its further lines are not read until it catches up.
constexpr int MaxQueuedLines = 64;
constexpr qsizetype MaxUnsentBytes = 64 * 1024;
// How soon commands are tried again while a calculation of the user's runs.
constexpr int BusyRetryMs = 100;

// The listening socket; it hands the accepted descriptor over instead of
// wrapping it in a QLocalSocket, which ends the whole connection when the
// client ends its sending and so could not answer afterwards.
class TOutsideListener : public QLocalServer {
 public:
  using QLocalServer::QLocalServer;
  std::function<void(qintptr)> OnConnection;

 protected:
  void incomingConnection(quintptr descriptor) override {
    const auto fd = static_cast<qintptr>(descriptor);
    if (OnConnection) OnConnection(fd);
    else ::close(static_cast<int>(fd));
  }
};

}  // namespace

// One client: its socket, the line being read, and the answers on their way.
class TOutsideConnection : public QObject {
 public:
  TOutsideConnection(int fd, TOutsideControlServer* server) : QObject(server), fd_(fd), server_(server) {
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
    reader_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    writer_ = new QSocketNotifier(fd_, QSocketNotifier::Write, this);
    writer_->setEnabled(false);
    connect(reader_, &QSocketNotifier::activated, this, [this] { ReadAvailable(); });
    connect(writer_, &QSocketNotifier::activated, this, [this] { Flush(); });
  }
  ~TOutsideConnection() override {
    reader_->setEnabled(false);
    writer_->setEnabled(false);
    delete reader_;
    delete writer_;
    ::close(fd_);
  }
  TOutsideConnection(const TOutsideConnection&) = delete;
  TOutsideConnection& operator=(const TOutsideConnection&) = delete;

  // Reads what the client sent, up to its flow-control limits.
  void ReadAvailable() {
    char chunk[4096];
    while (!inputEnded_) {
      if (Backlogged()) {
        reader_->setEnabled(false);  // read again once it caught up
        return;
      }
      const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n > 0) {
        TakeBytes(chunk, static_cast<size_t>(n));
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        return;
      } else {
        EndInput();  // 0: the client ended its sending; below 0: it is gone
      }
    }
  }

  // Sends one answer line (dropped when the client is gone).
  void Send(const QByteArray& line) {
    if (outputFailed_) return;
    unsent_ += line;
    Flush();
  }

  void Answered() {
    --queued_;
    if (!inputEnded_ && !Backlogged()) reader_->setEnabled(true);
    FinishWhenDone();
  }

  int queued_ = 0;  // lines of this client in the server's queue (or running)

 private:
  bool Backlogged() const { return queued_ >= MaxQueuedLines || unsent_.size() > MaxUnsentBytes; }

  void TakeBytes(const char* p, size_t len) {
    while (len > 0) {
      const auto* nl = static_cast<const char*>(std::memchr(p, '\n', len));
      const size_t take = nl ? static_cast<size_t>(nl - p) : len;
      if (!discarding_) {
        if (partial_.size() + static_cast<qsizetype>(take) > TOutsideControlServer::MaxLineBytes) {
          // Refused as a whole: one answer, and the rest of the line (up to
          // and including its line feed) is thrown away unread.
          discarding_ = true;
          partial_.clear();
          Queue(QByteArray(), TOutsideControlServer::TLineKind::TooLong);
        } else {
          partial_.append(p, static_cast<qsizetype>(take));
        }
      }
      if (!nl) break;
      if (!discarding_) Queue(partial_, TOutsideControlServer::TLineKind::Command);
      partial_.clear();
      discarding_ = false;
      p = nl + 1;
      len -= take + 1;
    }
  }

  void Queue(const QByteArray& line, TOutsideControlServer::TLineKind kind) {
    ++queued_;
    server_->Enqueue(this, line, kind);
  }

  void EndInput() {
    inputEnded_ = true;
    reader_->setEnabled(false);
    // Text after the last line feed is no complete command: it may be the
    // front of one whose sender died. It is answered, not run.
    if (!partial_.isEmpty() && !discarding_)
      Queue(QByteArray(), TOutsideControlServer::TLineKind::Unended);
    partial_.clear();
    FinishWhenDone();
  }

  void Flush() {
    while (!unsent_.isEmpty() && !outputFailed_) {
      const ssize_t n = ::send(fd_, unsent_.constData(), static_cast<size_t>(unsent_.size()), MSG_NOSIGNAL);
      if (n > 0) {
        unsent_.remove(0, n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        writer_->setEnabled(true);
        return;
      } else {
        outputFailed_ = true;  // the client is gone: its answers go nowhere
        unsent_.clear();
      }
    }
    writer_->setEnabled(false);
    if (!inputEnded_ && !Backlogged()) reader_->setEnabled(true);
    FinishWhenDone();
  }

  // A client that ended its sending, whose lines are all answered (or that
  // cannot take answers any more), is forgotten.
  void FinishWhenDone() {
    if (finished_ || !inputEnded_ || queued_ > 0 || (!unsent_.isEmpty() && !outputFailed_)) return;
    finished_ = true;
    reader_->setEnabled(false);
    writer_->setEnabled(false);
    server_->Forget(this);
    deleteLater();
  }

  int fd_;
  TOutsideControlServer* server_;
  QSocketNotifier* reader_ = nullptr;
  QSocketNotifier* writer_ = nullptr;
  QByteArray partial_;    // the line read so far
  bool discarding_ = false;  // inside a line that was too long
  bool inputEnded_ = false;
  bool outputFailed_ = false;
  bool finished_ = false;
  QByteArray unsent_;
};

TOutsideControlServer::TOutsideControlServer(TOutsideControlActions actions, QObject* parent)
    : QObject(parent), control_(std::move(actions)) {}

TOutsideControlServer::~TOutsideControlServer() { Stop(); }

bool TOutsideControlServer::Start(const QString& name) {
  Stop();
  // A server that answers under the name belongs to another running copy:
  // it keeps the name. (Listening with owner-only access replaces a socket
  // file of the same name, so this must be asked before listening.)
  {
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(500)) {
      probe.disconnectFromServer();
      return false;
    }
  }
  // A socket file without a server was left by a program that ended.
  QLocalServer::removeServer(name);
  auto* listener = new TOutsideListener(this);
  listener->OnConnection = [this](qintptr fd) { Accept(fd); };
  server_ = listener;
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (server_->listen(name)) return true;
  delete server_;
  server_ = nullptr;
  return false;
}

void TOutsideControlServer::Stop() {
  // The clients go with the server; lines of theirs still queued are not run.
  const std::vector<TOutsideConnection*> clients = std::move(clients_);
  clients_.clear();
  for (TOutsideConnection* c : clients) delete c;
  pending_.clear();
  if (!server_) return;
  server_->close();
  delete server_;
  server_ = nullptr;
}

bool TOutsideControlServer::IsListening() const { return server_ && server_->isListening(); }

QString TOutsideControlServer::FullServerName() const {
  return server_ ? server_->fullServerName() : QString();
}

void TOutsideControlServer::Accept(qintptr descriptor) {
  const int fd = static_cast<int>(descriptor);
  if (static_cast<int>(clients_.size()) >= MaxClients) {
    const QByteArray line = FromEngineText(TOutsideReply{true, MessageText(msgOutsideTooManyClients), false}.Text()).toUtf8() + '\n';
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    (void)!::send(fd, line.constData(), static_cast<size_t>(line.size()), MSG_NOSIGNAL);
    ::close(fd);
    return;
  }
  auto* client = new TOutsideConnection(fd, this);
  clients_.push_back(client);
  client->ReadAvailable();
}

void TOutsideControlServer::Forget(TOutsideConnection* client) {
  clients_.erase(std::remove(clients_.begin(), clients_.end(), client), clients_.end());
}

void TOutsideControlServer::Enqueue(TOutsideConnection* client, QByteArray line, TLineKind kind) {
  pending_.push_back({QPointer<QObject>(client), std::move(line), kind});
  ScheduleRun(0);
}

void TOutsideControlServer::ScheduleRun(int delayMs) {
  if (runScheduled_) return;
  runScheduled_ = true;
  QTimer::singleShot(delayMs, this, [this] {
    runScheduled_ = false;
    RunPending();
  });
}

void TOutsideControlServer::RunPending() {
  // A command runs to its end before the next is taken; commands that arrive
  // while one runs (the solver lets events in) wait in the queue, and so do
  // those that arrive while the user's own calculation runs.
  if (running_ || pending_.empty()) return;
  if (Run.Calculating) {
    ScheduleRun(BusyRetryMs);
    return;
  }
  const QPointer<TOutsideControlServer> self(this);
  running_ = true;
  while (!pending_.empty()) {
    TPending next = std::move(pending_.front());
    pending_.pop_front();
    TOutsideReply reply;
    switch (next.Kind) {
      case TLineKind::Command:
        // The bytes as sent: a file name is the file system's name, which
        // need not be UTF-8 (decoded, such a byte became another character
        // and the file was "not found").
        reply = control_.Execute(next.Line.toStdString());
        break;
      case TLineKind::TooLong:
        reply = TOutsideControl::TooLongReply();
        break;
      case TLineKind::Unended:
        reply.Error = true;
        reply.Message = MessageText(msgOutsideCommandUnended);
        break;
    }
    if (!self) return;  // the program ended while the command ran
    // The client may have gone while its command ran.
    if (auto* client = static_cast<TOutsideConnection*>(next.Client.data())) {
      // A file's name in the answer reads as the file system has it.
      client->Send(QByteArray::fromStdString(MessageTextToUtf8(reply.Text())) + '\n');
      client->Answered();
    }
    if (reply.QuitRequested) {
      for (TPending& p : pending_)
        if (auto* client = static_cast<TOutsideConnection*>(p.Client.data())) client->queued_ = 0;
      pending_.clear();
      running_ = false;
      emit QuitRequested();
      return;
    }
  }
  running_ = false;
}

}  // namespace kov
