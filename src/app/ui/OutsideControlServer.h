// The local server through which another program of the same user drives
// the solver: one command per line (UTF-8, ended by a line feed), one answer
// line per command ("CalcsDone", or "Error: " and the message). The commands
// themselves are app/OutsideControl.h. The socket is open to its owner only.
//
// Every complete line a client sends is run and answered in order, also
// after the client has ended its sending (a script that pipes its commands
// in still reads the answers). A line longer than MaxLineBytes is refused as
// a whole with one error answer and nothing of it runs; text after the last
// line feed when the client ends its sending is refused the same way. A
// client that goes away is forgotten: its lines that were complete still
// run, their answers go nowhere. Commands of all clients run one at a time,
// in the order their lines arrived, never while a calculation of the user's
// runs.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <deque>
#include <vector>

#include "app/OutsideControl.h"

class QLocalServer;

namespace kov {

class TOutsideConnection;

class TOutsideControlServer : public QObject {
  Q_OBJECT

 public:
  // Longest line taken from a client, without its line end; a command is at
  // most OutsideCommandMaxLength characters, so anything longer is refused.
  static constexpr qsizetype MaxLineBytes = 4096;
  // Clients served at once; one more is told so and closed.
  static constexpr int MaxClients = 64;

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
  // Clients connected now (they are forgotten once they went away and all
  // their lines are answered).
  int ClientCount() const { return static_cast<int>(clients_.size()); }

 signals:
  // A QUIT was accepted: the owner ends the program.
  void QuitRequested();

 private:
  friend class TOutsideConnection;
  enum class TLineKind { Command, TooLong, Unended };
  struct TPending {
    QPointer<QObject> Client;  // a TOutsideConnection
    QByteArray Line;
    TLineKind Kind;
  };

  void Accept(qintptr descriptor);
  // A line of Client waits for its turn; the commands run from the event
  // loop, never inside the reading of a client.
  void Enqueue(TOutsideConnection* client, QByteArray line, TLineKind kind);
  void ScheduleRun(int delayMs);
  void RunPending();
  void Forget(TOutsideConnection* client);

  QLocalServer* server_ = nullptr;
  TOutsideControl control_;
  std::deque<TPending> pending_;
  std::vector<TOutsideConnection*> clients_;
  bool running_ = false;
  bool runScheduled_ = false;
};

}  // namespace kov
