#include "forms/timer.h"

#include "forms/form.h"

#include <QTimer>

namespace corvimo::forms {

Timer::Timer(const ControlSite& site)
    : Control(site, ControlKind::Timer), timer_(std::make_unique<QTimer>()) {
  QObject::connect(timer_.get(), &QTimer::timeout, [this] { OnTimeout(); });
}

Timer::~Timer() {
  timer_->stop();
  // Released during a handler of its form (its own tick among them): the Qt
  // timer may still be delivering that tick.
  ReleaseObject(timer_.release());
}

void Timer::SetInterval(int milliseconds) {
  interval_ = std::max(0, milliseconds);
  Restart();
}

void Timer::SetEnabled(bool enabled) {
  enabled_ = enabled;
  Restart();
}

void Timer::Restart() {
  timer_->stop();
  if (enabled_ && interval_ > 0 && form_.IsLoaded()) timer_->start(interval_);
}

void Timer::OnTimeout() {
  if (inTick_) return;
  if (!form_.IsLoaded()) {
    timer_->stop();
    return;
  }
  inTick_ = true;
  std::weak_ptr<int> life = Life();
  Fire(Tick);
  if (!life.expired()) inTick_ = false;
}

void Timer::OnFormUnloaded() { timer_->stop(); }

void Timer::CopyFrom(const Control& other) {
  Control::CopyFrom(other);
  const auto& model = static_cast<const Timer&>(other);
  interval_ = model.interval_;
  enabled_ = model.enabled_;
  Restart();
}

}  // namespace corvimo::forms
