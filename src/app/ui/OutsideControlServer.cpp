#include "app/ui/OutsideControlServer.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

#include "platform/TextCodec.h"

namespace kov {

namespace {
// Longest line taken from a client before it is cut: a command is at most
// 255 characters, so anything much longer is not a command.
constexpr qsizetype MaxLineBytes = 4096;
}  // namespace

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
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, &TOutsideControlServer::AcceptConnections);
  if (server_->listen(name)) return true;
  delete server_;
  server_ = nullptr;
  return false;
}

void TOutsideControlServer::Stop() {
  if (!server_) return;
  server_->close();
  delete server_;
  server_ = nullptr;
}

bool TOutsideControlServer::IsListening() const { return server_ && server_->isListening(); }

QString TOutsideControlServer::FullServerName() const {
  return server_ ? server_->fullServerName() : QString();
}

void TOutsideControlServer::AcceptConnections() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    socket->setParent(this);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { ReadCommands(socket); });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
  }
}

void TOutsideControlServer::ReadCommands(QLocalSocket* socket) {
  while (socket->canReadLine()) {
    QByteArray line = socket->readLine(MaxLineBytes);
    pending_.push_back({socket, line});
  }
  if (!socket->canReadLine() && socket->bytesAvailable() > MaxLineBytes) {
    // A line without an end that is longer than any command.
    pending_.push_back({socket, socket->read(MaxLineBytes)});
  }
  RunPending();
}

void TOutsideControlServer::RunPending() {
  // A command runs to its end before the next is taken; commands that arrive
  // while one runs (the solver lets events in) wait in the queue.
  if (running_) return;
  running_ = true;
  while (!pending_.empty()) {
    TPending next = pending_.front();
    pending_.pop_front();
    QPointer<QLocalSocket> socket(next.Socket);
    QByteArray line = next.Line;
    while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
    const TOutsideReply reply = control_.Execute(ToEngineText(QString::fromUtf8(line)));
    if (socket && socket->state() == QLocalSocket::ConnectedState) {
      socket->write(FromEngineText(reply.Text()).toUtf8() + '\n');
      socket->flush();
    }
    if (reply.QuitRequested) {
      pending_.clear();
      running_ = false;
      emit QuitRequested();
      return;
    }
  }
  running_ = false;
}

}  // namespace kov
