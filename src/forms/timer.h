#pragma once

#include "forms/control.h"

#include <functional>
#include <memory>

class QTimer;

// A timer of a form: Tick runs every Interval milliseconds while the timer is
// enabled and its interval is above 0. A tick never runs inside another tick
// of the same timer (a handler that waits for events does not see its own
// timer again), and a timer stops when its form unloads.
namespace corvimo::forms {

class Timer : public Control {
 public:
  explicit Timer(const ControlSite& site);
  ~Timer() override;

  int Interval() const { return interval_; }
  void SetInterval(int milliseconds);
  // A timer's Enabled switches its ticks (it hides the control's Enabled).
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  std::function<void()> Tick;

 protected:
  bool HasFont() const override { return false; }
  void OnFormLoaded() override { Restart(); }
  void OnFormUnloaded() override;
  void CopyFrom(const Control& other) override;

 private:
  void Restart();
  void OnTimeout();

  std::unique_ptr<QTimer> timer_;
  int interval_ = 0;
  bool enabled_ = true;
  bool inTick_ = false;
};

}  // namespace corvimo::forms
