// The local server through which another program of the same user drives
// the solver: one command per line (UTF-8, ended by a line feed), one answer
// line per command ("CalcsDone", or "Error: " and the message). The commands
// themselves are app/OutsideControl.h. The socket is open to its owner only.
#pragma once

#include <QObject>
#include <QString>
#include <deque>
#include <memory>

#include "app/OutsideControl.h"

class QLocalServer;
class QLocalSocket;

namespace kov {

class TOutsideControlServer : public QObject {
  Q_OBJECT

 public:
  explicit TOutsideControlServer(TOutsideControlActions actions = {}, QObject* parent = nullptr);
  ~TOutsideControlServer() override;

  // Starts listening under Name. A socket left behind by a program that
  // ended is removed; a name that another running copy serves is not taken
  // (false; that copy keeps it).
  bool Start(const QString& name = QString::fromLatin1(OutsideControlServiceName));
  void Stop();
  bool IsListening() const;
  QString FullServerName() const;
  TOutsideControl& Control() { return control_; }

 signals:
  // A QUIT was accepted: the owner ends the program.
  void QuitRequested();

 private:
  void AcceptConnections();
  void ReadCommands(QLocalSocket* socket);
  void RunPending();

  struct TPending {
    QLocalSocket* Socket;
    QByteArray Line;
  };
  QLocalServer* server_ = nullptr;
  TOutsideControl control_;
  std::deque<TPending> pending_;
  bool running_ = false;
};

}  // namespace kov
