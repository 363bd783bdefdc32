/*
 * Tests for Bridge, which carries automation calls between processes over a D-Bus bus. They cover
 * values of every Variant kind, by-reference write-back, errors, object references passed both
 * ways with their lifetimes, who may call an object, and malformed or oversized input. BridgeTest
 * puts a server bridge and a client bridge on one fixture bus; the server serves the test ProgId
 * and the client reaches it through the class resolver. RawInvoke, WireArray and the tagged helper
 * build wire data by hand that the typed API would never send, so the refusals can be checked.
 * BadAnswerTest puts a FakePeer in the server's place, whose answers each test sets through
 * answer_, to check how the client handles replies.
 */
#include "bus/bridge.h"

#include "automation/class_registry.h"
#include "bus/bus_errors.h"
#include "bus/bus_names.h"
#include "bus_fixture.h"
#include "bus_monitor.h"
#include "fake_peer.h"
#include "support/automation_errors.h"
#include "support/printers.h"
#include "test_objects.h"

#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <limits>

using namespace corvimo::automation;
using corvimo::bus::Bridge;
using corvimo::bus::WireObject;
using corvimo::bus::testing::BusFixture;
using corvimo::bus::testing::FakePeer;
using corvimo::bus::testing::TestObject;
namespace buserr = corvimo::bus::errc;

namespace {

using corvimo::test::ErrorOf;

// Two processes' worth of bridges on one bus: the server serves the test
// class, the client creates an object of it through CreateObject.
class BridgeTest : public BusFixture {
 protected:
  // The order matters: both bridges must exist and the server must be serving before the client
  // creates its object. An ASSERT failure here stops the test before any body runs.
  void SetUp() override {
    BusFixture::SetUp();
    server_ = &NewBridge(QStringLiteral("server"));
    client_ = &NewBridge(QStringLiteral("client"));
    QString error;
    ASSERT_TRUE(server_->Serve(QString::fromLatin1(corvimo::bus::testing::kTestProgId),
                               [this] {
                                 // served_ is only a weak pointer, so watching the served object
                                 // never keeps it alive.
                                 auto object = std::make_shared<TestObject>();
                                 served_ = object;
                                 return object;
                               },
                               &error))
        << error.toStdString();
    // The resolver is installed before CreateObject so that the ProgId can be found over the bus;
    // TearDown clears it again.
    client_->InstallClassResolver();
    remote_ = CreateObject(QString::fromLatin1(corvimo::bus::testing::kTestProgId));
  }

  void TearDown() override {
    // The proxy is dropped first, while the bus is still up, so its release can still reach the
    // server.
    remote_.reset();
    SetClassResolver(nullptr);
    BusFixture::TearDown();
  }

  // An Invoke sent by hand from `connection` to the served object, with
  // arguments written by `write` into the "av" array.
  QDBusMessage RawInvoke(const QDBusConnection& connection, const QString& member, int kind,
                         const std::function<void(QDBusArgument&)>& write, int timeoutMs = 10000) {
    // remote_ came from CreateObject through the resolver, so it is expected to be a RemoteObject;
    // its owner and path address the raw message.
    const auto* proxy = dynamic_cast<const corvimo::bus::RemoteObject*>(remote_.get());
    QDBusMessage call = QDBusMessage::createMethodCall(proxy->Owner(), proxy->Path(),
                                                       QStringLiteral("org.corvimo.Automation"),
                                                       QStringLiteral("Invoke"));
    // Invoke takes a member name, a call kind and an "av" array, so each argument has to be
    // written as a QDBusVariant between beginArray and endArray.
    QDBusArgument args;
    args.beginArray(QMetaType::fromType<QDBusVariant>());
    write(args);
    args.endArray();
    call.setArguments({member, kind, QVariant::fromValue(args)});
    // The reply is returned whether it is an answer or an error, so that callers can inspect the
    // error name and arguments themselves.
    return RawCall(connection, call, timeoutMs);
  }

  Bridge* server_ = nullptr;
  Bridge* client_ = nullptr;
  ObjectRef remote_;
  std::weak_ptr<TestObject> served_;
};

// An array as the wire carries it, written by hand so that it can be wrong.
struct Bound {
  // One dimension as the wire carries it: the lower bound and the element count, written as an
  // (ii) structure.
  qint32 lower = 0;
  qint32 count = 0;
};
QDBusArgument& operator<<(QDBusArgument& a, const Bound& b) {
  a.beginStructure();
  a << b.lower << b.count;
  a.endStructure();
  return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, Bound& b) {
  a.beginStructure();
  a >> b.lower >> b.count;
  a.endStructure();
  return a;
}

// A changed argument as the wire carries it.
struct ChangedEntry {
  // index is the position among the passed arguments and value is its new content; BadAnswerTest
  // forges lists of these.
  qint32 index = 0;
  QDBusVariant value;
};
QDBusArgument& operator<<(QDBusArgument& a, const ChangedEntry& c) {
  a.beginStructure();
  a << c.index << c.value;
  a.endStructure();
  return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, ChangedEntry& c) {
  a.beginStructure();
  a >> c.index >> c.value;
  a.endStructure();
  return a;
}

}  // namespace
// Q_DECLARE_METATYPE has to be used in the global namespace, which is why the anonymous namespace
// is closed and then reopened around it.
Q_DECLARE_METATYPE(Bound)
Q_DECLARE_METATYPE(ChangedEntry)
namespace {

// Builds an array as a variant holding (a(ii) av): the per-dimension bounds first, then the
// elements in order. The bounds and the elements are not checked against each other, so
// WireArray({{0, 3}}, {One(), One()}) claims three elements but carries two.
QDBusVariant WireArray(const std::vector<Bound>& bounds, const std::vector<QDBusVariant>& elements) {
  // The static local registers Bound with D-Bus once, before its first use in a QDBusArgument.
  static const QMetaType registered = qDBusRegisterMetaType<Bound>();
  Q_UNUSED(registered);
  QDBusArgument s;
  s.beginStructure();
  s.beginArray(QMetaType::fromType<Bound>());
  for (const Bound& b : bounds) s << b;
  s.endArray();
  s.beginArray(QMetaType::fromType<QDBusVariant>());
  for (const QDBusVariant& e : elements) s << e;
  s.endArray();
  s.endStructure();
  return QDBusVariant(QVariant::fromValue(s));
}

// An Int32 1 that fills arrays where the element value does not matter.
QDBusVariant One() { return QDBusVariant(QVariant::fromValue<qint32>(1)); }

// Dimensions 1..2 by -1..1, with element (i, j) = i*10 + j; for example (1, -1) is 9 and (2, 1) is
// 21. The lower bounds are not zero, so a bridge that dropped bounds would fail here.
SafeArray TwoByThree() {
  SafeArray a = SafeArray::TwoDim(1, 2, -1, 1);
  for (int i = 1; i <= 2; ++i)
    for (int j = -1; j <= 1; ++j) a.At(i, j) = Variant(static_cast<std::int32_t>(i * 10 + j));
  return a;
}

TEST_F(BridgeTest, EveryKindCrossesWithItsTypeAndValue) {
  SafeArray nested = SafeArray::OneDim(-3, -1);
  nested.At(-3) = Variant(true);
  nested.At(-2) = Variant(QStringLiteral("inner"));
  nested.At(-1) = Variant(TwoByThree());
  // Both the type and the value are compared, so for example the 16-bit Integer must not come back
  // as a Long. The strings include an embedded NUL and a lone surrogate, which have to survive
  // unchanged.
  const std::vector<std::pair<const char*, Variant>> cases = {
      {"Empty", Variant()},
      {"Null", Variant::Null()},
      {"Missing", Variant::Missing()},
      {"True", Variant(true)},
      {"False", Variant(false)},
      {"Integer", Variant(std::int16_t{-32768})},
      {"Long", Variant(std::numeric_limits<std::int32_t>::max())},
      {"Single", Variant(1.25f)},
      {"Double", Variant(-0.1)},
      {"Empty string", Variant(QString())},
      {"Text", Variant(QStringLiteral("Ø 25,4 mm – \u00e4\u00df\u20ac"))},
      {"NUL inside", Variant(QString::fromUtf16(u"a\0b", 3))},
      {"Lone surrogate", Variant(QString(QChar(0xD800)) + QStringLiteral("x"))},
      {"Nothing", Variant(ObjectRef())},
      {"Array from -3", Variant(nested)},
      {"Two dimensions", Variant(TwoByThree())},
      {"Empty array", Variant(SafeArray::OneDim(0, -1))},
  };
  for (const auto& [name, value] : cases) {
    SCOPED_TRACE(name);
    const Variant back = Call(remote_, "Echo", {value});
    EXPECT_EQ(back.Type(), value.Type());
    EXPECT_EQ(back, value);
  }
  // Equality alone is not relied on for bounds: the outer lower bound of -3, the inner array's
  // second-dimension lower bound of -1 and its first upper bound of 2 are checked directly.
  const Variant array = Call(remote_, "Echo", {Variant(nested)});
  EXPECT_EQ(array.ToArray().LBound(), -3);
  EXPECT_EQ(array.ToArray().At(-1).ToArray().LBound(2), -1);
  EXPECT_EQ(array.ToArray().At(-1).ToArray().UBound(1), 2);
}

TEST_F(BridgeTest, ByReferenceArgumentsComeBackChangedAndAFailedCallWritesNothing) {
  Variant counter(std::int32_t{41});
  // Bump adds one to its argument on the server, and the new value 42 is written back into
  // counter.
  Call(remote_, "Bump", {ByRef(counter)});
  EXPECT_EQ(counter, Variant(std::int32_t{42}));

  Variant a(QStringLiteral("a"));
  Variant b(2.5);
  Call(remote_, "Swap", {ByRef(a), ByRef(b)});
  EXPECT_EQ(a, Variant(2.5));
  EXPECT_EQ(b, Variant(QStringLiteral("a")));

  Variant byValue(std::int32_t{7});
  // Passed by value, so the server's change never reaches byValue.
  Call(remote_, "Bump", {byValue});
  EXPECT_EQ(byValue, Variant(std::int32_t{7}));

  Variant untouched(std::int32_t{1});
  // The server changes the argument and then raises an error; the write-back must be skipped, so
  // untouched stays 1.
  EXPECT_EQ(ErrorOf([&] { Call(remote_, "BumpThenFail", {ByRef(untouched)}); }), errc::InvalidProcedureCall);
  EXPECT_EQ(untouched, Variant(std::int32_t{1}));

  Let(remote_, "Value", Variant(std::int16_t{12}));
  // An Int16 that was set comes back as an Int32, and the member is still found when its name is
  // written in lowercase.
  EXPECT_EQ(Get(remote_, "value"), Variant(std::int32_t{12}));
}

TEST_F(BridgeTest, EveryArgumentCountsAgainstTheValuesAMessageMayHold) {
  // A million and one bytes as arguments: refused as too large, not turned
  // into a million variants. Sending them takes a while on a busy machine.
  const QDBusMessage reply = RawInvoke(
      client_->Connection(), QStringLiteral("Echo"), 1,
      [](QDBusArgument& a) {
        const QDBusVariant byte(QVariant::fromValue(uchar(1)));
        // The loop runs from 0 to kMaxElements inclusive, which is kMaxElements + 1 variants:
        // exactly one past the limit. The 120000 ms timeout allows for the time it takes to send
        // them.
        for (qint64 i = 0; i <= corvimo::bus::kMaxElements; ++i) a << byte;
      },
      120000);
  ASSERT_EQ(reply.errorName(), QStringLiteral("org.corvimo.Automation.Error")) << reply.errorMessage().toStdString();
  // Argument 1 of an org.corvimo.Automation.Error reply carries the automation error number.
  EXPECT_EQ(reply.arguments().value(1).toInt(), corvimo::bus::errc::OutOfMemory);
  // The server still answers an ordinary call after refusing the oversized one.
  EXPECT_EQ(Call(remote_, "Echo", {std::int32_t{1}}), Variant(std::int32_t{1}));
}

// The same kind 3 is sent twice: to Value, which is a property, it returns the stored 8, and to
// Echo, which is a method, it calls the method with the given argument.
TEST_F(BridgeTest, KindThreeCallsTheMethodOrElseReadsTheProperty) {
  Let(remote_, "Value", Variant(std::int32_t{8}));
  const QDBusMessage get = RawInvoke(client_->Connection(), QStringLiteral("Value"), 3, [](QDBusArgument&) {});
  ASSERT_EQ(get.type(), QDBusMessage::ReplyMessage) << get.errorMessage().toStdString();
  EXPECT_EQ(get.arguments().value(0).value<QDBusVariant>().variant().toInt(), 8);
  const QDBusMessage method = RawInvoke(client_->Connection(), QStringLiteral("Echo"), 3, [](QDBusArgument& a) {
    a << QDBusVariant(QStringLiteral("called"));
  });
  ASSERT_EQ(method.type(), QDBusMessage::ReplyMessage) << method.errorMessage().toStdString();
  EXPECT_EQ(method.arguments().value(0).value<QDBusVariant>().variant().toString(), QStringLiteral("called"));
}

TEST_F(BridgeTest, ErrorsCrossWithNumberSourceAndDescription) {
  AutomationError error(0, {}, {});
  // The number, source and description given to Fail are passed back unchanged and arrive in the
  // AutomationError that ErrorOf fills.
  EXPECT_EQ(ErrorOf([&] { Call(remote_, "Fail", {std::int32_t{5001}, "RegEntry.OpenInternal", "Key not found"}); },
                    &error),
            5001);
  EXPECT_EQ(error.Source(), QStringLiteral("RegEntry.OpenInternal"));
  EXPECT_EQ(error.Description(), QStringLiteral("Key not found"));

  const std::vector<std::pair<const char*, std::function<void()>>> cases = {
      {"unknown member", [&] { Call(remote_, "NoSuchThing"); }},
      {"missing by-reference argument", [&] { Call(remote_, "Swap", {std::int32_t{1}}); }},
      {"text where a number is needed", [&] { Let(remote_, "Value", Variant(QStringLiteral("abc"))); }},
  };
  // expected[i] belongs to cases[i], so both lists have to stay in the same order.
  const long expected[] = {errc::NoSuchMember, errc::WrongArgumentCount, errc::TypeMismatch};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].first);
    EXPECT_EQ(ErrorOf(cases[i].second), expected[i]);
  }
}

TEST_F(BridgeTest, UnknownProgIdCannotBeCreated) {
  // The resolver cannot find a server for the ProgId, and creation fails with CannotCreateObject.
  EXPECT_EQ(ErrorOf([] { CreateObject(QStringLiteral("Corvimo.NobodyServesThis")); }), errc::CannotCreateObject);
}

TEST_F(BridgeTest, ObjectsCrossBothWaysAndCallsComeBackWhileTheCallerWaits) {
  auto local = std::make_shared<TestObject>();
  local->value = 5;
  // The server calls our object while we wait for its answer.
  Variant byRef(std::int32_t{1});
  // CallBack has the server call the given member on local with the remaining arguments. That only
  // works if the client handles incoming calls while it is still waiting for its own reply.
  EXPECT_EQ(Call(remote_, "CallBack", {Variant(local), "Echo", QStringLiteral("back")}), Variant("back"));
  // The by-reference value passes through two hops and comes back as 2, so write-back works
  // through a nested call as well.
  Call(remote_, "CallBack", {Variant(local), "Bump", ByRef(byRef)});
  EXPECT_EQ(byRef, Variant(std::int32_t{2}));

  // The same object handed over twice is one object over there; the server's
  // own object comes back as itself; a child it makes is a working proxy.
  EXPECT_EQ(Call(remote_, "IsSame", {Variant(local), Variant(local)}), Variant(true));
  // Passing remote_ to the server resolves it back to the server's own object, so it compares the
  // same as the server's Self.
  EXPECT_EQ(Call(remote_, "IsSame", {Variant(remote_), Get(remote_, "Self")}), Variant(true));
  // On the client side the returned Self maps back to the existing proxy.
  EXPECT_EQ(Get(remote_, "Self"), Variant(remote_));
  const ObjectRef child = Call(remote_, "MakeChild").ToObject();
  Let(child, "Value", Variant(std::int32_t{9}));
  EXPECT_EQ(Get(child, "Value"), Variant(std::int32_t{9}));
  // The child is a separate object: setting its Value to 9 leaves the parent's Value at 0.
  EXPECT_EQ(Get(remote_, "Value"), Variant(std::int32_t{0}));
}

// A local object whose one member runs what the test gives it.
class Hook : public DispatchObject<Hook> {
 public:
  // run_ is called each time the Run member is invoked.
  explicit Hook(std::function<void()> run) : run_(std::move(run)) {}
  static const MemberTable<Hook>& Members() {
    static const MemberTable<Hook> table = [] {
      MemberTable<Hook> t;
      t.Method("Run", [](Hook& self, Args&) {
        self.run_();
        // The fixed result 7 lets the test see that Run finished and its value made it all the way
        // back.
        return Variant(std::int32_t{7});
      });
      return t;
    }();
    return table;
  }

 private:
  std::function<void()> run_;
};

TEST_F(BridgeTest, AProxyWhoseLastReferenceGoesInANestedCallOutlivesThatCall) {
  // The server calls back while this process waits inside a call through
  // the proxy; the callback drops the last reference to that very proxy, as
  // a host's Terminate drops its agent.
  std::weak_ptr<Dispatch> proxy = remote_;
  auto hook = std::make_shared<Hook>([this] { remote_.reset(); });
  // A raw pointer is kept because remote_ is reset inside the call. Invoke has to keep the proxy
  // alive itself until it returns.
  Dispatch* through = remote_.get();
  Args args{Variant(hook), Variant("Run")};
  EXPECT_EQ(through->Invoke(QStringLiteral("CallBack"), CallKind::Method, args), Variant(std::int32_t{7}));
  // Once the outer call returns, nothing holds the proxy any longer.
  EXPECT_TRUE(proxy.expired());
  // The release reaches the server asynchronously, so the test waits for its export count to reach
  // 0.
  EXPECT_TRUE(SpinUntil([&] { return server_->ExportCount() == 0; })) << "the server's object is released";
}

TEST_F(BridgeTest, AnObjectIsReleasedWhenThePeerDropsIt) {
  auto local = std::make_shared<TestObject>();
  std::weak_ptr<TestObject> watch = local;
  Call(remote_, "Keep", {Variant(local)});
  // Both handovers share one export, so ExportCount is 1 and a single release from the server ends
  // it.
  Call(remote_, "Keep", {Variant(local)});  // handed over twice, released once for both
  local.reset();
  EXPECT_FALSE(watch.expired()) << "the server holds it";
  EXPECT_EQ(client_->ExportCount(), 1);
  Call(remote_, "Forget");
  // Forget drops the server's proxy; its release travels back to the client asynchronously, so the
  // test spins until the object expires.
  EXPECT_TRUE(SpinUntil([&] { return watch.expired(); }));
  EXPECT_EQ(client_->ExportCount(), 0);

  // And the other way: dropping our proxy lets the server drop its object.
  ObjectRef child = Call(remote_, "MakeChild").ToObject();
  // 2 counts the object from SetUp plus the new child.
  EXPECT_EQ(server_->ExportCount(), 2);
  child.reset();
  // Dropping the client's proxy sends a release, and the count returns to the 1 from SetUp.
  EXPECT_TRUE(SpinUntil([&] { return server_->ExportCount() == 1; }));
}

TEST_F(BridgeTest, OnlyTheCreatorMayCallAndARefusedCallChangesNothing) {
  Let(remote_, "Value", Variant(std::int32_t{3}));
  const QDBusConnection intruder = Connect(QStringLiteral("intruder"));
  // Kind 4 with one argument is an attempt to write 99 into Value from a connection that did not
  // create the object.
  const QDBusMessage reply = RawInvoke(intruder, QStringLiteral("Value"), 4, [](QDBusArgument& a) {
    a << QDBusVariant(QVariant::fromValue<qint32>(99));
  });
  // Not this caller's object, and no object at all: the same answer, and
  // the path gives away nothing to count by.
  EXPECT_EQ(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"));
  const auto* proxy = dynamic_cast<const corvimo::bus::RemoteObject*>(remote_.get());
  // A path that no object has. The error it gets is compared with the error for a foreign object,
  // name and first three words of the message.
  QDBusMessage nowhere = QDBusMessage::createMethodCall(proxy->Owner(), QStringLiteral("/org/corvimo/Object/1"),
                                                        QStringLiteral("org.corvimo.Automation"),
                                                        QStringLiteral("Invoke"));
  QDBusArgument noArguments;
  noArguments.beginArray(QMetaType::fromType<QDBusVariant>());
  noArguments.endArray();
  nowhere.setArguments({QStringLiteral("Value"), 2, QVariant::fromValue(noArguments)});
  const QDBusMessage none = RawCall(intruder, nowhere);
  EXPECT_EQ(none.errorName(), reply.errorName());
  EXPECT_EQ(none.errorMessage().section(QLatin1Char(' '), 0, 2), reply.errorMessage().section(QLatin1Char(' '), 0, 2));
  // Object paths end in 32 hexadecimal digits rather than a small counter.
  EXPECT_TRUE(proxy->Path().contains(QRegularExpression(QStringLiteral("^/org/corvimo/Object/[0-9a-f]{32}$"))))
      << proxy->Path().toStdString();

  QDBusMessage release = QDBusMessage::createMethodCall(proxy->Owner(), proxy->Path(),
                                                        QStringLiteral("org.corvimo.Automation"),
                                                        QStringLiteral("Release"));
  // A count of 100 would release the object if it were accepted. The ExportCount check below shows
  // that nothing was released.
  release << QVariant::fromValue<quint32>(100);
  EXPECT_EQ(RawCall(intruder, release).errorName(), QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"));

  EXPECT_EQ(Get(remote_, "Value"), Variant(std::int32_t{3}));
  EXPECT_EQ(server_->ExportCount(), 1);

  // A bridge of the intruder's own, given the reference, is refused the same.
  Bridge intruderBridge(intruder);
  // Resolve takes the owner and path from the reference plus the peer the reference is said to
  // come from; the server still checks the caller, so the call fails.
  const ObjectRef stolen = intruderBridge.Resolve({proxy->Owner(), proxy->Path()}, proxy->Owner());
  EXPECT_EQ(ErrorOf([&] { Let(stolen, "Value", Variant(std::int32_t{99})); }), buserr::ServerUnavailable);
  // None of the refused attempts changed the value that was set first.
  EXPECT_EQ(Get(remote_, "Value"), Variant(std::int32_t{3}));
}

TEST_F(BridgeTest, NoReplyGoesToACallThatAskedForNone) {
  corvimo::bus::testing::BusMonitor monitor(bus_->Address());
  ASSERT_TRUE(monitor.Ready());
  const QString server = server_->UniqueName();
  int replies = 0;  // from the server, so far
  // replies is captured by reference and only grows, so each call returns the running total of
  // method returns sent from the server's unique name.
  auto repliesFromServer = [&] {
    monitor.Drain([&](DBusMessage* m) {
      if (dbus_message_get_type(m) == DBUS_MESSAGE_TYPE_METHOD_RETURN &&
          server == QLatin1String(dbus_message_get_sender(m))) {
        ++replies;
      }
    });
    return replies;
  };
  // A release that keeps the object (count 0), sent as a release is: with
  // "no reply expected".
  const auto* proxy = dynamic_cast<const corvimo::bus::RemoteObject*>(remote_.get());
  QDBusMessage release = QDBusMessage::createMethodCall(proxy->Owner(), proxy->Path(),
                                                        QStringLiteral("org.corvimo.Automation"),
                                                        QStringLiteral("Release"));
  // A count of 0 keeps the object alive, so this release has no side effect besides any reply it
  // might draw.
  release << QVariant::fromValue<quint32>(0);
  // send() does not wait for an answer, which is how the client sends a release.
  ASSERT_TRUE(client_->Connection().send(release));
  // A condition that is never true just lets 300 ms pass while events are handled, giving any
  // stray reply time to arrive.
  SpinUntil([] { return false; }, 300);
  EXPECT_EQ(repliesFromServer(), 0) << "the server answered a release that asked for no answer";
  // A call that asks is answered, as the monitor sees.
  EXPECT_EQ(Get(remote_, "Value"), Variant(std::int32_t{0}));
  // A real call is answered and seen by the monitor, which shows that the earlier zero was not the
  // monitor missing messages.
  EXPECT_TRUE(SpinUntil([&] { return repliesFromServer() > 0; }, 2000));
}

TEST_F(BridgeTest, AReferenceToAnObjectHandedToSomebodyElseIsRefused) {
  // The server passes back a path it exported to another peer as if it
  // were the client's: the client must not resolve it.
  auto other = std::make_shared<TestObject>();
  // Exported for the unique name ":1.9999", so the reference belongs to that peer and not to the
  // server.
  const WireObject handedElsewhere = client_->Export(other, QStringLiteral(":1.9999"));
  // The client is told the reference came from the server, and refuses it because the export was
  // made for a different peer.
  EXPECT_EQ(ErrorOf([&] { client_->Resolve(handedElsewhere, server_->UniqueName()); }), errc::InvalidProcedureCall);
  // A third process's object cannot be named either.
  EXPECT_EQ(ErrorOf([&] { client_->Resolve({QStringLiteral(":1.9998"), QStringLiteral("/x")}, server_->UniqueName()); }),
            errc::InvalidProcedureCall);
}

TEST_F(BridgeTest, BadInputGetsAnAutomationErrorAndTheServerGoesOn) {
  const QDBusConnection connection = client_->Connection();
  // Wraps a payload in a (y v) structure: a tag byte followed by the value. Tags and payloads can
  // be set freely, so they can contradict each other.
  auto tagged = [](uchar tag, const QVariant& payload) {
    QDBusArgument s;
    s.beginStructure();
    s << tag << QDBusVariant(payload);
    s.endStructure();
    return QDBusVariant(QVariant::fromValue(s));
  };
  struct Case {
    const char* name;
    QString member;
    int kind;
    std::function<void(QDBusArgument&)> write;
    long expected;
  };
  // Each case sends one bad Invoke and expects an org.corvimo.Automation.Error carrying the listed
  // number. Worked limits: 4000000000 is above the Long maximum of 2147483647; two dimensions of
  // 2000000000 would mean 4e18 elements, refused before any element is read; a lower bound of
  // 2147483647 with count 2 would put the upper bound at 2147483648.
  const std::vector<Case> cases = {
      {"unknown member", QStringLiteral("Nope"), 1, [](QDBusArgument&) {}, errc::NoSuchMember},
      {"unknown call kind", QStringLiteral("Echo"), 5, [](QDBusArgument&) {}, errc::InvalidProcedureCall},
      {"unknown tag", QStringLiteral("Echo"), 1,
       [&](QDBusArgument& a) { a << tagged(9, QVariant::fromValue(uchar(0))); }, errc::TypeMismatch},
      {"Single with a text payload", QStringLiteral("Echo"), 1,
       [&](QDBusArgument& a) { a << tagged(3, QStringLiteral("x")); }, errc::TypeMismatch},
      {"Single out of range", QStringLiteral("Echo"), 1, [&](QDBusArgument& a) { a << tagged(3, 1e300); },
       errc::Overflow},
      {"a D-Bus type with no automation kind", QStringLiteral("Echo"), 1,
       [](QDBusArgument& a) { a << QDBusVariant(QVariant::fromValue(QDBusObjectPath(QStringLiteral("/x")))); },
       errc::TypeMismatch},
      {"unsigned too large for a Long", QStringLiteral("Echo"), 1,
       [](QDBusArgument& a) { a << QDBusVariant(QVariant::fromValue<quint32>(4000000000u)); }, errc::Overflow},
      {"negative element count", QStringLiteral("Echo"), 1,
       [](QDBusArgument& a) { a << WireArray({{0, -1}}, {}); }, errc::InvalidProcedureCall},
      {"fewer elements than the bounds say", QStringLiteral("Echo"), 1,
       [](QDBusArgument& a) { a << WireArray({{0, 3}}, {One(), One()}); }, errc::InvalidProcedureCall},
      {"more elements than the bounds say", QStringLiteral("Echo"), 1,
       [](QDBusArgument& a) { a << WireArray({{0, 1}}, {One(), One()}); }, errc::InvalidProcedureCall},
      {"three dimensions", QStringLiteral("Echo"), 1,
       [](QDBusArgument& a) { a << WireArray({{0, 1}, {0, 1}, {0, 1}}, {One()}); }, errc::InvalidProcedureCall},
      {"a huge count with no elements", QStringLiteral("Echo"), 1,
       [](QDBusArgument& a) { a << WireArray({{0, 2000000000}, {0, 2000000000}}, {}); }, corvimo::bus::errc::OutOfMemory},
      {"bounds past the largest Long", QStringLiteral("Echo"), 1,
       [](QDBusArgument& a) { a << WireArray({{2147483647, 2}}, {One(), One()}); }, errc::Overflow},
      {"an empty 17th level of arrays", QStringLiteral("Echo"), 1,
       [](QDBusArgument& a) {
         // One empty array wrapped 16 times gives 17 levels, one more than allowed, even though
         // there are no values at the bottom.
         QDBusVariant v = WireArray({{0, 0}}, {});
         for (int i = 1; i < 17; ++i) v = WireArray({{0, 1}}, {v});
         a << v;
       },
       corvimo::bus::errc::OutOfMemory},
      {"arrays nested too deep", QStringLiteral("Echo"), 1,
       [](QDBusArgument& a) {
         // A scalar wrapped 18 times gives 18 levels of arrays.
         QDBusVariant v = One();
         for (int i = 0; i < 18; ++i) v = WireArray({{0, 1}}, {v});
         a << v;
       },
       corvimo::bus::errc::OutOfMemory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case goes through the same connection, so each reply also shows that the server is
    // still answering after the case before.
    const QDBusMessage reply = RawInvoke(connection, c.member, c.kind, c.write);
    ASSERT_EQ(reply.errorName(), QStringLiteral("org.corvimo.Automation.Error")) << reply.errorMessage().toStdString();
    EXPECT_EQ(reply.arguments().value(1).toInt(), c.expected);
  }

  // Sixteen levels are allowed.
  const QDBusMessage deep = RawInvoke(connection, QStringLiteral("Echo"), 1, [](QDBusArgument& a) {
    // One empty array wrapped 15 times gives 16 levels, which is the deepest that is accepted.
    QDBusVariant v = WireArray({{0, 0}}, {});
    for (int i = 1; i < 16; ++i) v = WireArray({{0, 1}}, {v});
    a << v;
  });
  EXPECT_EQ(deep.type(), QDBusMessage::ReplyMessage) << deep.errorMessage().toStdString();

  // Calls with the wrong signature get the bus's own answer for that.
  const auto* proxy = dynamic_cast<const corvimo::bus::RemoteObject*>(remote_.get());
  auto call = [&](const QString& path, const QString& interface, const QString& member, const QVariantList& args) {
    QDBusMessage m = QDBusMessage::createMethodCall(proxy->Owner(), path, interface, member);
    m.setArguments(args);
    return RawCall(connection, m);
  };
  const QString automation = QStringLiteral("org.corvimo.Automation");
  const QString invalid = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
  // Invoke with only its member name, Release with a string count and CreateObject with a number
  // all fail the signature check on the bus, before the bridge sees them.
  EXPECT_EQ(call(proxy->Path(), automation, QStringLiteral("Invoke"), {QStringLiteral("Echo")}).errorName(), invalid);
  EXPECT_EQ(call(proxy->Path(), automation, QStringLiteral("Release"), {QStringLiteral("1")}).errorName(), invalid);
  EXPECT_EQ(call(QStringLiteral("/org/corvimo/Factory"), QStringLiteral("org.corvimo.Factory"),
                 QStringLiteral("CreateObject"), {42})
                .errorName(),
            invalid);

  // After all of the bad input, an ordinary call still works.
  EXPECT_EQ(Call(remote_, "Echo", {std::int32_t{1}}), Variant(std::int32_t{1}));
}

// A local object that calls the server's CallBack on itself, so that calls
// wait inside each other as deep as the test asks.
class Recurser : public DispatchObject<Recurser> {
 public:
  // remote_ is the server's object, and rounds is the depth at which the recursion stops.
  Recurser(ObjectRef remote, int rounds) : remote_(std::move(remote)), rounds_(rounds) {}
  static const MemberTable<Recurser>& Members() {
    static const MemberTable<Recurser> table = [] {
      MemberTable<Recurser> t;
      t.Method("Again", [](Recurser& self, Args&) {
        // Each call to Again raises depth_. Until it reaches rounds_, Again asks the server to
        // call Again on this same object again, so every round adds one more
        // client-to-server-to-client nesting.
        if (++self.depth_ >= self.rounds_) return Variant(std::int32_t{self.depth_});
        // shared_from_this needs the object to be owned by a shared_ptr; the test creates it with
        // make_shared.
        return Call(self.remote_, "CallBack", {Variant(self.shared_from_this()), "Again"});
      });
      return t;
    }();
    return table;
  }

 private:
  ObjectRef remote_;
  int rounds_;
  int depth_ = 0;
};

TEST_F(BridgeTest, CallsNestedTooDeepAreRefusedAsBusyAndTheBridgeGoesOn) {
  // A peer that calls back inside every call would take the stack; past the
  // limit the innermost call is refused, and the refusal comes back up.
  auto shallow = std::make_shared<Recurser>(remote_, 5);
  // Five rounds stay within the limit, and the depth of 5 comes back as the result.
  EXPECT_EQ(Call(remote_, "CallBack", {Variant(shallow), "Again"}), Variant(std::int32_t{5}));
  auto deep = std::make_shared<Recurser>(remote_, 200);
  // At 200 rounds the innermost call is refused as Busy, and that error travels back up through
  // every nested call to the outer caller.
  EXPECT_EQ(ErrorOf([&] { Call(remote_, "CallBack", {Variant(deep), "Again"}); }), buserr::Busy);
  EXPECT_EQ(Call(remote_, "Echo", {std::int32_t{1}}), Variant(std::int32_t{1}));
}

TEST_F(BridgeTest, PeersThatLeftAreForgottenOnceNothingOfThemIsHeld) {
  const int before = server_->PeerRecordCount();
  for (int i = 0; i < 20; ++i) {
    const QString name = QStringLiteral("passing%1").arg(i);
    {
      Bridge peer(Connect(name));
      const ObjectRef object = peer.CreateRemote(QString::fromLatin1(corvimo::bus::testing::kTestProgId));
      ASSERT_TRUE(object);
      // The server holds a proxy of the peer's own object as well.
      Call(object, "Keep", {Variant(std::make_shared<TestObject>())});
    }
    Disconnect(name);
  }
  // Record cleanup is asynchronous, so the test waits until the count falls back to what it was
  // before the loop.
  EXPECT_TRUE(SpinUntil([&] { return server_->PeerRecordCount() <= before; }))
      << server_->PeerRecordCount() << " records of peers kept, " << before << " before";
  // Only the object from SetUp is left; every object made for the passing peers has been released.
  EXPECT_EQ(server_->ExportCount(), 1);
}

// Answers that break the protocol, from a peer that writes them by hand: the
// caller gets an error and none of its variables changes.
class BadAnswerTest : public BusFixture {
 protected:
  void SetUp() override {
    BusFixture::SetUp();
    client_ = &NewBridge(QStringLiteral("client"));
    fakeConnection_ = Connect(QStringLiteral("fake"));
    // Every call that reaches the fake is answered by whatever answer_ holds at that moment, so
    // each test sets answer_ before it calls.
    fake_ = std::make_unique<FakePeer>(fakeConnection_, [this](const QDBusMessage& call) { return answer_(call); });
    // The proxy names a path on the fake's connection and gives that connection as its origin, so
    // the client's calls go to the fake.
    remote_ = client_->Resolve({fakeConnection_.baseService(), QStringLiteral("/org/corvimo/Object/f")},
                               fakeConnection_.baseService());
  }
  void TearDown() override {
    remote_.reset();
    // The proxy is dropped before the fake, while the fake can still receive its release.
    fake_.reset();
    BusFixture::TearDown();
  }

  // Builds the a(iv) list of changed arguments that follows the result in an Invoke reply.
  static QVariant Changed(const std::vector<std::pair<int, QVariant>>& entries) {
    static const QMetaType registered = qDBusRegisterMetaType<ChangedEntry>();
    Q_UNUSED(registered);
    QDBusArgument a;
    a.beginArray(QMetaType::fromType<ChangedEntry>());
    for (const auto& [index, value] : entries) a << ChangedEntry{index, QDBusVariant(value)};
    a.endArray();
    return QVariant::fromValue(a);
  }

  Bridge* client_ = nullptr;
  // Built with an empty name and replaced by a real connection in SetUp.
  QDBusConnection fakeConnection_{QString()};
  std::unique_ptr<FakePeer> fake_;
  FakePeer::Answer answer_;
  ObjectRef remote_;
};

TEST_F(BadAnswerTest, AWrongOrInconsistentReplyRaisesAndWritesNothingBack) {
  struct Case {
    const char* name;
    std::function<QVariantList()> reply;
  };
  const QVariant result = QVariant::fromValue(QDBusVariant(QVariant::fromValue<qint32>(1)));
  // Both arguments are passed by reference, so 0 and 1 are the only valid indices. The first case
  // has the wrong signature; the others contain an index of 2, an index of -1, or index 1 twice.
  const Case cases[] = {
      {"a reply of another signature", [] { return QVariantList{QStringLiteral("done")}; }},
      {"a changed argument past those passed",
       [&] { return QVariantList{result, Changed({{0, QVariant::fromValue<qint32>(2)}, {2, QVariant::fromValue<qint32>(3)}})}; }},
      {"a negative changed index", [&] { return QVariantList{result, Changed({{-1, QVariant::fromValue<qint32>(3)}})}; }},
      {"one argument changed twice",
       [&] { return QVariantList{result, Changed({{1, QVariant::fromValue<qint32>(2)}, {1, QVariant::fromValue<qint32>(3)}})}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // c is captured by reference, which holds because the call completes within this iteration.
    answer_ = [&c](const QDBusMessage& call) { return call.createReply(c.reply()); };
    Variant first(std::int32_t{10});
    Variant second(std::int32_t{20});
    EXPECT_EQ(ErrorOf([&] { Call(remote_, "Swap", {ByRef(first), ByRef(second)}); }), errc::InvalidProcedureCall);
    // The second case also lists the valid index 0, yet first keeps its 10, so nothing is written
    // back until the whole list has passed its checks.
    EXPECT_EQ(first, Variant(std::int32_t{10}));
    EXPECT_EQ(second, Variant(std::int32_t{20}));
  }
}

TEST_F(BadAnswerTest, AFactoryThatAnswersAnotherProcesssObjectIsRefused) {
  // The fake serves a class's bus name and answers CreateObject with an
  // object of a third connection.
  const QDBusConnection third = Connect(QStringLiteral("third"));
  // The fake's reply to CreateObject is an (s o) reference whose owner is the third connection,
  // not the process that answered.
  answer_ = [&third](const QDBusMessage& call) {
    QDBusArgument ref;
    ref.beginStructure();
    ref << third.baseService() << QDBusObjectPath(QStringLiteral("/org/corvimo/Object/x"));
    ref.endStructure();
    return call.createReply(QVariant::fromValue(ref));
  };
  const QString progId = QStringLiteral("Corvimo.Fake");
  // Registering the ProgId's bus name on the fake's connection makes CreateRemote send its
  // CreateObject there.
  ASSERT_TRUE(fakeConnection_.registerService(corvimo::bus::BusNameForProgId(progId)));
  EXPECT_EQ(ErrorOf([&] { client_->CreateRemote(progId); }), errc::CannotCreateObject);
  // The same from a process asked by its unique name.
  EXPECT_EQ(ErrorOf([&] { client_->CreateRemoteFrom(fakeConnection_.baseService(), progId); }),
            errc::CannotCreateObject);
}

}  // namespace
