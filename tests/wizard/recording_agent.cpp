#include "recording_agent.h"

#include "automation/class_registry.h"
#include "automation/error.h"
#include "touch/form_keypad.h"

#include <memory>

namespace corvimo::wizard::test {
namespace {

using automation::ArgAt;
using automation::ArgRef;
using automation::Args;
using automation::Variant;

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
  agent->library = automation::CreateObject(QStringLiteral("KestorLibrary.KestorLibrary"));
  automation::Call(agent->library, QStringLiteral("Initialize"));
  Variant kind(static_cast<std::int16_t>(14));
  automation::Call(agent->library, QStringLiteral("NewFeature"), {automation::ByRef(kind)});
  return agent;
}

QStringList RecordingAgent::Logged(const QString& prefix) const {
  QStringList found;
  for (const QString& entry : log) {
    if (entry.startsWith(prefix)) found << entry;
  }
  return found;
}

std::pair<double, double> RecordingAgent::Tolerances(const QString& key) const {
  Variant plus(0.0);
  Variant minus(0.0);
  automation::Call(library, QStringLiteral("GetBPTolerances"),
                   {Variant(key), automation::ByRef(plus), automation::ByRef(minus)});
  return {plus.ToDouble(), minus.ToDouble()};
}

Variant RecordingAgent::LibraryValue(const QString& name) const { return automation::Get(library, name); }

void RecordingAgent::Record(const QString& member, const Args& args) {
  QStringList parts;
  for (const Variant& arg : args) parts << AsText(arg);
  log << member + QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

const automation::MemberTable<RecordingAgent>& RecordingAgent::Members() {
  using Self = RecordingAgent;
  static const automation::MemberTable<Self> table = [] {
    automation::MemberTable<Self> t;
    // A property the agent keeps itself.
    auto field = [&t](const char* name, auto member) {
      t.Get(name, [member](Self& s, Args&) { return Variant(s.*member); });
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
    // A property the agent hands through to the library.
    auto library = [&t](const char* name, const char* libraryName) {
      t.Get(name, [libraryName](Self& s, Args&) {
        return automation::Get(s.library, QString::fromLatin1(libraryName));
      });
      t.Let(name, [name, libraryName](Self& s, Args& a) {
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
      if (s.mainThread) s.mainThread();
      return Variant();
    });
    field("Cancel", &Self::cancel);
    field("Back", &Self::back);
    field("Advance", &Self::advance);
    field("Mode", &Self::mode);
    t.Get("AutoMode", [](Self& s, Args&) { return Variant(s.mode == 1); });
    t.Get("ActivePlane", [](Self& s, Args&) { return Variant(s.activePlane); });
    t.Method("SetActivePlane", [](Self& s, Args& a) {
      s.Record(QStringLiteral("SetActivePlane"), a);
      const std::int16_t i = ArgAt(a, 0).ToInteger();
      s.activePlane = i == 1 ? QStringLiteral("YZ") : i == 2 ? QStringLiteral("ZX") : QStringLiteral("XY");
      return Variant();
    });
    t.Method("AxisCount", [](Self& s, Args& a) {
      s.Record(QStringLiteral("AxisCount"), a);
      const std::int16_t axis = ArgAt(a, 0).ToInteger();
      const Variant value = Variant(ArgAt(a, 1).ToInteger());
      if (axis == 1) automation::Let(s.library, QStringLiteral("RP1stAxisCount"), value);
      if (axis == 2) automation::Let(s.library, QStringLiteral("RP2ndAxisCount"), value);
      return Variant();
    });
    t.Method("SetOrder", [](Self& s, Args& a) {
      s.Record(QStringLiteral("SetOrder"), a);
      const std::int16_t orders[] = {1, 2, -1, -2};
      const std::int16_t i = ArgAt(a, 0).ToInteger();
      if (i >= 0 && i < 4) automation::Let(s.library, QStringLiteral("RPOrder"), Variant(orders[i]));
      return Variant();
    });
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
      if (i != 0 && i != 1) automation::Raise(automation::errc::SubscriptOutOfRange);
      s.probeCompType = i == 0 ? QStringLiteral("int") : QStringLiteral("ext");
      return Variant();
    });
    t.Get("Title", [](Self& s, Args&) { return Variant(s.title); });
    t.Method("SetTolerance", [](Self& s, Args& a) {
      s.Record(QStringLiteral("SetTolerance"), a);
      const QString key = ArgAt(a, 0).ToString().toUpper();
      const double value = ArgAt(a, 1).ToDouble();
      QString axis = key.left(key.size() - 4);  // less "+TOL" or "-TOL"
      const bool plus = key.endsWith(QLatin1String("+TOL"));
      if (axis == QLatin1String("DIAMETER")) axis = QStringLiteral("D");
      if (axis == QLatin1String("1")) axis = s.activePlane.left(1);
      if (axis == QLatin1String("2")) axis = s.activePlane.right(1);
      if (axis == QLatin1String("TP")) axis = QStringLiteral("P");
      if (axis == QLatin1String("FM")) axis = QStringLiteral("F");
      auto [oldPlus, oldMinus] = s.Tolerances(axis);
      automation::Call(s.library, QStringLiteral("SetBPTolerances"),
                       {Variant(axis), Variant(plus ? value : oldPlus), Variant(plus ? oldMinus : value)});
      return Variant();
    });
    field("ReportCircles", &Self::reportCircles);
    t.Get("ClearDirection", [](Self& s, Args&) {
      const QString plane = s.activePlane;
      if (plane == QLatin1String("XY")) return Variant("Z");
      if (plane == QLatin1String("YZ")) return Variant("X");
      if (plane == QLatin1String("ZX")) return Variant("Y");
      return Variant("");
    });
    t.Let("ClearDirection", [](Self& s, Args& a) {
      s.log << QStringLiteral("ClearDirection=") + AsText(ArgAt(a, 0));
      automation::Let(s.library, QStringLiteral("ClearDirection"), Variant(ArgAt(a, 0).ToInteger()));
      return Variant();
    });
    t.Get("Touch", [](Self& s, Args&) { return Variant(s.touch); });
    t.Method("TouchKeyPad", [](Self& s, Args& a) {
      s.Record(QStringLiteral("TouchKeyPad"), a);
      const automation::ObjectRef ctrl = ArgAt(a, 1).ToObject();
      if (!s.touch || automation::Get(ctrl, QStringLiteral("Locked")).ToBool()) return Variant();
      try {
        auto keypad = std::make_shared<touch::FormKeypad>();
        const double value =
            keypad->GetDouble(ArgAt(a, 0).ToString(), automation::Get(ctrl, QStringLiteral("Text")));
        automation::Let(ctrl, QStringLiteral("Text"), Variant(value));
      } catch (const std::exception&) {
        // The agent drops the keypad and passes nothing on.
      }
      return Variant();
    });
    library("CharClass", "BPCharClass");
    return t;
  }();
  return table;
}

}  // namespace corvimo::wizard::test
