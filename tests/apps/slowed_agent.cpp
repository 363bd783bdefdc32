#include "slowed_agent.h"

#include "job_processes.h"

#include <QList>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <random>

namespace {

// Stopped and running for times that vary, so the agent's pauses fall
// anywhere between a step's click and what the agent makes of it.
std::chrono::milliseconds Between(std::minstd_rand& random, int from, int to) {
  return std::chrono::milliseconds(std::uniform_int_distribution<int>(from, to)(random));
}

}  // namespace

SlowedAgent::SlowedAgent(QString jobFolder) : jobFolder_(std::move(jobFolder)), thread_([this] { Run(); }) {}

SlowedAgent::~SlowedAgent() {
  stop_ = true;
  thread_.join();
}

void SlowedAgent::Run() {
  std::minstd_rand random(20261213);
  while (!stop_) {
    const QList<pid_t> agents = AgentProcessesOfJob(jobFolder_);
    for (const pid_t pid : agents) kill(pid, SIGSTOP);
    if (!agents.isEmpty()) {
      pauses_ += 1;
      std::this_thread::sleep_for(Between(random, 10, 80));
    }
    // Never leave an agent stopped: the host's session ends it.
    for (const pid_t pid : agents) kill(pid, SIGCONT);
    std::this_thread::sleep_for(Between(random, 5, 30));
  }
}
