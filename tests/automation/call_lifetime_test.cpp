// A call must keep the object it calls alive until the call returns: a member
// that waits processes events, and one of them (the host's Terminate) may drop
// the caller's last reference to the object that is running.
#include "automation/dispatch.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <functional>
#include <memory>

using namespace corvimo::automation;

namespace {

// What a test can see of a Sleeper after the Sleeper itself may be gone.
struct Witness {
  bool destroyed = false;
  bool aliveAfterWait = false;
};

// Every member waits in a nested event loop, as the agent's waits for the
// operator or for a posted command do, and then reads its own state.
class Sleeper : public DispatchObject<Sleeper> {
 public:
  explicit Sleeper(std::shared_ptr<Witness> witness) : witness_(std::move(witness)) {}
  ~Sleeper() override { witness_->destroyed = true; }

  static const MemberTable<Sleeper>& Members() {
    static const MemberTable<Sleeper> table = [] {
      MemberTable<Sleeper> t;
      t.Method("Wait", [](Sleeper& s, Args&) { return s.WaitThenRead(); })
          .Get("Value", [](Sleeper& s, Args&) { return s.WaitThenRead(); })
          .Let("Value", [](Sleeper& s, Args&) { return s.WaitThenRead(); });
      return t;
    }();
    return table;
  }

 private:
  Variant WaitThenRead() {
    // The witness is copied first: it outlives this object, so the check
    // below never reads freed memory even when the object is gone.
    const std::shared_ptr<Witness> witness = witness_;
    QEventLoop loop;
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    loop.exec();
    witness->aliveAfterWait = !witness->destroyed;
    // Reading a member after the wait is what the sanitized build checks.
    return Variant(value_);
  }

  std::shared_ptr<Witness> witness_;
  std::int32_t value_ = 7;
};

}  // namespace

TEST(CallLifetime, TheCalledObjectOutlivesACallThatDropsTheLastReference) {
  struct Case {
    const char* how;
    std::function<void(const ObjectRef&)> call;
  };
  const Case cases[] = {
      {"Invoke",
       [](const ObjectRef& o) {
         Args args;
         Invoke(o, "Wait", CallKind::Method, args);
       }},
      {"Call", [](const ObjectRef& o) { Call(o, "Wait"); }},
      {"Get", [](const ObjectRef& o) { Get(o, "Value"); }},
      {"Let", [](const ObjectRef& o) { Let(o, "Value", Variant(1)); }},
  };
  for (const Case& c : cases) {
    const auto witness = std::make_shared<Witness>();
    ObjectRef holder = std::make_shared<Sleeper>(witness);
    // Queued before the call, so it runs inside the member's wait: the
    // holder is the only reference, and the call is made through it.
    QMetaObject::invokeMethod(
        qApp, [&holder] { holder.reset(); }, Qt::QueuedConnection);
    c.call(holder);
    EXPECT_TRUE(witness->aliveAfterWait) << c.how;
    EXPECT_EQ(holder, nullptr) << c.how << ": the drop did not run inside the wait";
    EXPECT_TRUE(witness->destroyed) << c.how << ": the call must not keep the object after it returns";
  }
}
