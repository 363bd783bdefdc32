/*
 * Stands in for the agent behind the wizard window: a dispatch table maps each member name the
 * window uses to a getter, a setter or a method on this object. Create builds the agent around a
 * real Measure and its feature command library, prepares that library for a new feature, and so
 * must run before the window uses the agent. Plain fields are read and written here, some members
 * are forwarded to the real agent and others to the library, and every let and method call first
 * appends an entry to the shared log.
 */
#include "recording_agent.h"

#include "automation/class_registry.h"
#include "automation/error.h"

#include <memory>

namespace corvimo::wizard::test {
namespace {

using automation::ArgAt;
using automation::ArgRef;
using automation::Args;
using automation::Variant;

// Turns an argument into log text; objects and missing arguments get fixed placeholders, and a
// value whose ToString throws is shown by its type name in angle brackets.
QString AsText(const Variant& v) {
  if (v.IsObject()) return QStringLiteral("<object>");
  if (v.IsMissing()) return QStringLiteral("<missing>");
  try {
    return v.ToString();
  } catch (const std::exception&) {
    return QStringLiteral("<%1>").arg(v.TypeName());
  }
}

}  // namespace

std::shared_ptr<RecordingAgent> RecordingAgent::Create() {
  auto agent = std::make_shared<RecordingAgent>();
  agent->real = std::make_shared<agent::Measure>();
  agent->library = agent->real->Kestor();
  // The library is initialized before NewFeature is called on it.
  automation::Call(agent->library, QStringLiteral("Initialize"));
  Variant kind(static_cast<std::int16_t>(14));
  // The kind is passed by reference, so the library may write back into it.
  automation::Call(agent->library, QStringLiteral("NewFeature"), {automation::ByRef(kind)});
  return agent;
}

QStringList RecordingAgent::Logged(const QString& prefix) const {
  QStringList found;
  // Keeps log order, and an empty prefix returns the whole log.
  for (const QString& entry : log) {
    if (entry.startsWith(prefix)) found << entry;
  }
  return found;
}

std::pair<double, double> RecordingAgent::Tolerances(const QString& key) const {
  Variant plus(0.0);
  Variant minus(0.0);
  // Both doubles start at 0.0 and are passed by reference; the library writes the stored pair into
  // them, returned as (plus, minus).
  automation::Call(library, QStringLiteral("GetBPTolerances"),
                   {Variant(key), automation::ByRef(plus), automation::ByRef(minus)});
  return {plus.ToDouble(), minus.ToDouble()};
}

void RecordingAgent::SetPlane(const QString& plane) {
  // "YZ" gives 1 and "ZX" gives 2; "XY" and any other text give 0.
  real->SetActivePlane(plane == QLatin1String("YZ") ? 1 : plane == QLatin1String("ZX") ? 2 : 0);
}

Variant RecordingAgent::LibraryValue(const QString& name) const { return automation::Get(library, name); }

void RecordingAgent::Record(const QString& member, const Args& args) {
  QStringList parts;
  for (const Variant& arg : args) parts << AsText(arg);
  // A call to TouchKeyPad with a prompt and a box is logged as "TouchKeyPad(prompt, <object>)".
  log << member + QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

const automation::MemberTable<RecordingAgent>& RecordingAgent::Members() {
  using Self = RecordingAgent;
  // A function-local static, so the table is built once on first use and shared by every
  // RecordingAgent.
  static const automation::MemberTable<Self> table = [] {
    automation::MemberTable<Self> t;
    // A property the agent keeps itself.
    auto field = [&t](const char* name, auto member) {
      t.Get(name, [member](Self& s, Args&) { return Variant(s.*member); });
      // The entry is logged before the conversion, so a value that fails to convert still appears
      // in the log.
      t.Let(name, [name, member](Self& s, Args& a) {
        using T = std::remove_reference_t<decltype(s.*member)>;
        const Variant& v = ArgAt(a, 0);
        s.log << QString::fromLatin1(name) + QLatin1Char('=') + AsText(v);
        if constexpr (std::is_same_v<T, bool>) s.*member = v.ToBool();
        if constexpr (std::is_same_v<T, double>) s.*member = v.ToDouble();
        if constexpr (std::is_same_v<T, std::int16_t>) s.*member = v.ToInteger();
        return Variant();
      });
    };
    // A method of the real agent: recorded, then called on it.
    auto agentMethod = [&t](const char* name) {
      t.Method(name, [name](Self& s, Args& a) {
        s.Record(QString::fromLatin1(name), a);
        // Forwards the same arguments to the real agent and returns its result unchanged.
        return automation::Invoke(s.real, QString::fromLatin1(name), automation::CallKind::Method, a);
      });
    };
    // A property the agent hands through to the library.
    auto library = [&t](const char* name, const char* libraryName) {
      t.Get(name, [libraryName](Self& s, Args&) {
        // The window's name can differ from the library's; for example, Circles reads
        // BCCircleCount.
        return automation::Get(s.library, QString::fromLatin1(libraryName));
      });
      t.Let(name, [name, libraryName](Self& s, Args& a) {
        // Logged under the window's name (for example "Circles=3") while the value goes to the
        // library's property.
        s.log << QString::fromLatin1(name) + QLatin1Char('=') + AsText(ArgAt(a, 0));
        automation::Let(s.library, QString::fromLatin1(libraryName), ArgAt(a, 0));
        return Variant();
      });
    };

    t.Get("Kestor", [](Self& s, Args&) { return Variant(s.library); });
    t.Get("DCCAvailable", [](Self& s, Args&) { return Variant(s.dccAvailable); });
    t.Method("AddHistory", [](Self& s, Args& a) {
      s.Record(QStringLiteral("AddHistory"), a);
      s.history.push_back(ArgAt(a, 0).ToInteger());
      return Variant();
    });
    t.Method("MainThread", [](Self& s, Args& a) {
      s.Record(QStringLiteral("MainThread"), a);
      ++s.mainThreadCalls;
      // The call is counted even when no callback is set.
      if (s.mainThread) s.mainThread();
      return Variant();
    });
    field("Cancel", &Self::cancel);
    field("Back", &Self::back);
    field("Advance", &Self::advance);
    field("Mode", &Self::mode);
    // Derived from Mode, so setting Mode to 1 makes AutoMode true.
    t.Get("AutoMode", [](Self& s, Args&) { return Variant(s.mode == 1); });
    t.Get("ActivePlane", [](Self& s, Args&) { return automation::Get(s.real, QStringLiteral("ActivePlane")); });
    agentMethod("SetActivePlane");
    agentMethod("AxisCount");
    agentMethod("SetOrder");
    field("PointsNeeded", &Self::pointsNeeded);
    library("Circles", "BCCircleCount");
    library("Offset", "Offset");
    library("Offset2", "Offset2");
    library("Altitude", "Altitude");
    library("Diameter", "Diameter");
    library("Diameter2", "Diameter2");
    field("X", &Self::x);
    field("Y", &Self::y);
    field("Z", &Self::z);
    t.Get("OkToBack", [](Self& s, Args&) { return Variant(s.okToBack); });
    t.Get("ProbeCompType", [](Self& s, Args&) { return Variant(s.probeCompType); });
    t.Get("Resolution", [](Self& s, Args&) { return Variant(s.resolution); });
    t.Method("SetProbeCompType", [](Self& s, Args& a) {
      s.Record(QStringLiteral("SetProbeCompType"), a);
      const std::int16_t i = ArgAt(a, 0).ToInteger();
      // Recorded before the check, so a rejected index such as 2 is still logged and then raises
      // SubscriptOutOfRange.
      if (i != 0 && i != 1) automation::Raise(automation::errc::SubscriptOutOfRange);
      // 0 gives "int" and 1 gives "ext", replacing the initial value.
      s.probeCompType = i == 0 ? QStringLiteral("int") : QStringLiteral("ext");
      return Variant();
    });
    t.Get("Title", [](Self& s, Args&) { return Variant(s.title); });
    agentMethod("SetTolerance");
    field("ReportCircles", &Self::reportCircles);
    t.Get("ClearDirection", [](Self& s, Args&) { return automation::Get(s.real, QStringLiteral("ClearDirection")); });
    t.Let("ClearDirection", [](Self& s, Args& a) {
      s.log << QStringLiteral("ClearDirection=") + AsText(ArgAt(a, 0));
      automation::Let(s.real, QStringLiteral("ClearDirection"), ArgAt(a, 0));
      return Variant();
    });
    t.Get("Touch", [](Self& s, Args&) { return Variant(s.touch); });
    t.Method("TouchKeyPad", [](Self& s, Args& a) {
      s.Record(QStringLiteral("TouchKeyPad"), a);
      s.keypadRequests.emplace_back(ArgAt(a, 0).ToString(), ArgAt(a, 1).ToObject());
      // With keypadAnswer set to 0.03, the box's Text is set from that double, as if the operator
      // had typed it; without an answer, the box is left untouched.
      if (s.keypadAnswer) automation::Let(ArgAt(a, 1).ToObject(), QStringLiteral("Text"), Variant(*s.keypadAnswer));
      return Variant();
    });
    library("CharClass", "BPCharClass");
    return t;
  }();
  return table;
}

}  // namespace corvimo::wizard::test
