#pragma once

#include <QString>
#include <atomic>
#include <thread>

// Slows the agent programs of one job the way a loaded machine does, only
// harder: every agent process serving a host whose environment names the
// job's folder (the host hands its registry hive there on) is stopped for
// most of each short period, so it answers the accessibility bus and handles
// the clicks it got late and in bursts. A cross-process operator must still
// lose no input. (Bus activation makes the agent no child of ours: it is
// found by what it was given.)
class SlowedAgent {
 public:
  explicit SlowedAgent(QString jobFolder);
  ~SlowedAgent();
  SlowedAgent(const SlowedAgent&) = delete;
  SlowedAgent& operator=(const SlowedAgent&) = delete;

  // How many times an agent process was stopped: a job that ran untouched
  // proves nothing.
  int Pauses() const { return pauses_.load(); }

 private:
  void Run();

  const QString jobFolder_;
  std::atomic<bool> stop_{false};
  std::atomic<int> pauses_{0};
  std::thread thread_;
};
