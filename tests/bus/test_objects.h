#pragma once

#include "automation/dispatch.h"

#include <QEventLoop>
#include <QTimer>

#include <unistd.h>

// The object both ends of the bus tests call: echoes values, writes back
// through by-reference arguments, raises errors, keeps and calls back objects
// it is given and makes new ones. The test server serves it as
// "Corvimo.BusTest"; in-process tests export it directly.
namespace corvimo::bus::testing {

inline constexpr const char* kTestProgId = "Corvimo.BusTest";

class TestObject : public automation::DispatchObject<TestObject> {
 public:
  using Args = automation::Args;
  using Variant = automation::Variant;

  TestObject() { ++Alive(); }
  ~TestObject() override { --Alive(); }
  static int& Alive() {
    static int alive = 0;
    return alive;
  }

  static const automation::MemberTable<TestObject>& Members() {
    using automation::ArgAt;
    using automation::ArgRef;
    static const automation::MemberTable<TestObject> table = [] {
      automation::MemberTable<TestObject> t;
      t.Method("Echo", [](TestObject&, Args& a) { return ArgAt(a, 0); });
      t.Method("Bump", [](TestObject&, Args& a) {
        Variant& v = ArgRef(a, 0);
        v = Variant(v.ToLong() + 1);
        return Variant();
      });
      t.Method("BumpThenFail", [](TestObject&, Args& a) -> Variant {
        ArgRef(a, 0) = Variant(ArgRef(a, 0).ToLong() + 1);
        automation::Raise(automation::errc::InvalidProcedureCall, QStringLiteral("TestObject"));
      });
      t.Method("Swap", [](TestObject&, Args& a) {
        std::swap(ArgRef(a, 0), ArgRef(a, 1));
        return Variant();
      });
      t.Method("Fail", [](TestObject&, Args& a) -> Variant {
        throw automation::AutomationError(ArgAt(a, 0).ToLong(), ArgAt(a, 1).ToString(), ArgAt(a, 2).ToString());
      });
      t.Get("Value", [](TestObject& self, Args&) { return Variant(self.value); });
      t.Let("Value", [](TestObject& self, Args& a) {
        self.value = ArgAt(a, 0).ToLong();
        return Variant();
      });
      t.Method("Keep", [](TestObject& self, Args& a) {
        self.kept = ArgAt(a, 0).ToObject();
        return Variant();
      });
      t.Get("Kept", [](TestObject& self, Args&) { return Variant(self.kept); });
      t.Method("Forget", [](TestObject& self, Args&) {
        self.kept.reset();
        return Variant();
      });
      // Calls member on the object given (or the one kept), passing the
      // remaining arguments, while its own caller waits.
      t.Method("CallBack", [](TestObject& self, Args& a) {
        automation::ObjectRef target = ArgAt(a, 0).IsObject() ? ArgAt(a, 0).ToObject() : self.kept;
        Args rest(a.size() > 2 ? a.begin() + 2 : a.end(), a.end());
        Variant result = automation::Invoke(target, ArgAt(a, 1).ToString(), automation::CallKind::Method, rest);
        for (std::size_t i = 0; i < rest.size(); ++i) a[i + 2] = rest[i];
        return result;
      });
      t.Method("MakeChild", [](TestObject&, Args&) { return Variant(std::make_shared<TestObject>()); });
      t.Method("IsSame", [](TestObject&, Args& a) {
        return Variant(ArgAt(a, 0).ToObject() == ArgAt(a, 1).ToObject());
      });
      t.Get("Self", [](TestObject& self, Args&) { return Variant(self.shared_from_this()); });
      // Waits without blocking the event loop, as a member that shows a
      // window or waits for the machine does.
      t.Method("Stall", [](TestObject&, Args& a) {
        QEventLoop loop;
        QTimer::singleShot(ArgAt(a, 0).ToLong(), &loop, &QEventLoop::quit);
        loop.exec();
        return Variant();
      });
      t.Get("ProcessId", [](TestObject&, Args&) { return Variant(static_cast<std::int32_t>(::getpid())); });
      t.Get("Alive", [](TestObject&, Args&) { return Variant(static_cast<std::int32_t>(Alive())); });
      return t;
    }();
    return table;
  }

  std::int32_t value = 0;
  automation::ObjectRef kept;
};

}  // namespace corvimo::bus::testing
