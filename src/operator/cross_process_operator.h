#pragma once

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThread>
#include <functional>

// The scripted operator at the windows of an agent in another process,
// reached through the accessibility bus (atspi_windows.h). The script's steps
// are those of scripted_operator.h. It runs in a thread of its own: its calls
// to the agent's windows wait for the agent, and the agent may at the same
// moment wait for this program (the host) to answer a call of its own, which
// the host's thread then still does.
//
// Progress, message boxes, finished() and failed() arrive in the thread that
// made the object.
namespace corvimo::scripted {

class ScriptedOperator;

class CrossProcessOperator : public QObject {
  Q_OBJECT

 public:
  // The agent's windows are those of the program with that application
  // name on the accessibility bus; with a process id, of that process only.
  explicit CrossProcessOperator(QString program, qint64 pid = 0, QObject* parent = nullptr);
  ~CrossProcessOperator() override;
  CrossProcessOperator(const CrossProcessOperator&) = delete;
  CrossProcessOperator& operator=(const CrossProcessOperator&) = delete;

  // As ScriptedOperator::AddScript; call before Start.
  bool AddScript(const QStringList& lines, QString* error = nullptr);
  // The process whose windows are worked, once it is known; call before
  // Start.
  void SetProgramProcess(qint64 pid) { pid_ = pid; }
  void SetStepTimeoutMs(int ms) { stepTimeoutMs_ = ms; }
  void SetStopAtUnansweredMessageBox(bool stop) { stopAtUnansweredBox_ = stop; }
  void SetProgress(std::function<void(const QString&)> progress) { progress_ = std::move(progress); }
  void SetMessageBoxSeen(std::function<void(const QString&)> seen) { boxSeen_ = std::move(seen); }

  void Start();
  // Stops the steps and ends the operator's thread.
  void Stop();
  // As ScriptedOperator::KeepWaiting.
  void KeepWaiting();

  bool Failed() const { return !error_.isEmpty(); }
  const QString& Error() const { return error_; }

 Q_SIGNALS:
  void finished();
  void failed(const QString& why);

 private:
  void Run();

  QString program_;
  qint64 pid_ = 0;
  QStringList script_;
  int stepTimeoutMs_ = 30000;
  bool stopAtUnansweredBox_ = false;
  std::function<void(const QString&)> progress_;
  std::function<void(const QString&)> boxSeen_;
  QString error_;
  QThread* thread_ = nullptr;
  QMutex mutex_;
  QPointer<ScriptedOperator> running_;  // under mutex_
};

}  // namespace corvimo::scripted
