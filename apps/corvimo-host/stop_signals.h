#pragma once

#include <QString>
#include <functional>

class QSocketNotifier;

// Ctrl-C (SIGINT) and a request to stop (SIGTERM) end corvimo-host's job as
// the operator's Cancel does: the job is ended in order, its closing line is
// printed and the program exits with 1, so nothing it holds is left behind.
// The handler only writes the signal's number into a pipe; the event loop
// reads it and ends the job. A second signal of the same kind finds the
// default action again and ends the program at once.
namespace corvimo::host_app {

class StopSignals {
 public:
  // Catches SIGINT and SIGTERM from now on; one object at a time.
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Called from the event loop with the signal's name ("SIGTERM") when one
  // arrives; one that arrived before is handed over at the next turn of the
  // event loop.
  void OnStop(std::function<void(const QString&)> stop);

 private:
  void Read();

  QSocketNotifier* notifier_ = nullptr;
  std::function<void(const QString&)> stop_;
};

}  // namespace corvimo::host_app
