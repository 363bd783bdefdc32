// The automation interface of Measure: its members by name, in interface
// order (dispatch ids 0 to 64), each turning its variant arguments into the
// call it stands for.
#include "agent/measure.h"

namespace corvimo::agent {

using automation::ArgAt;
using automation::Args;
using automation::Variant;

// The table is built once, by the lambda below, the first time any Measure asks for it, and every
// instance shares it; C++ runs the initialization of this function-local static only once. The
// order of the registrations that follow is the interface order, so inserting or moving one
// changes the members that come after it.
const automation::MemberTable<Measure>& Measure::Members() {
  static const automation::MemberTable<Measure> table = [] {
    using M = Measure;
    automation::MemberTable<M> t;
    // Every Boolean property goes through this one helper, so all of them hand the host a Variant
    // made from a C++ bool.
    auto flag = [](bool value) { return Variant(value); };
    // Members that return nothing give the host an empty Variant.
    t.Method("ShowSelf", [](M& m, Args&) {
      m.ShowSelf();
      return Variant();
    });
    // Argument 0 is converted to an object reference and argument 1 to text before the call, and
    // Initialize's bool result goes back to the host.
    t.Method("Initialize", [](M& m, Args& a) {
      return Variant(m.Initialize(ArgAt(a, 0).ToObject(), ArgAt(a, 1).ToString()));
    });
    t.Method("Terminate", [](M& m, Args&) {
      m.Terminate();
      return Variant();
    });
    t.Method("PostEnable", [](M& m, Args&) {
      m.PostEnable();
      return Variant();
    });
    t.Method("PostDisable", [](M& m, Args&) {
      m.PostDisable();
      return Variant();
    });
    t.Method("CommandComplete", [](M& m, Args& a) {
      // The identifier is not looked at, so it is not converted either: a
      // host that passes Null or text still ends the wait.
      m.CommandComplete(ArgAt(a, 0));
      return Variant();
    });
    // Name is a constant that reads no state of the agent.
    t.Get("Name", [](M&, Args&) { return Variant(QStringLiteral("Corvimo")); });
    // Both arguments are passed on as given, without conversion, so whatever the host put in the
    // second one reaches InternalSendCommand unchanged.
    t.Method("InternalSendCommand", [](M& m, Args& a) {
      m.InternalSendCommand(ArgAt(a, 0), ArgAt(a, 1));
      return Variant();
    });
    t.Get("Context", [](M& m, Args&) { return Variant(m.Context()); });
    t.Get("Kestor", [](M& m, Args&) { return Variant(m.Kestor()); });
    t.Get("Dravel", [](M& m, Args&) { return Variant(m.Dravel()); });
    t.Get("DCCAvailable", [flag](M& m, Args&) { return flag(m.DCCAvailable()); });
    t.Method("AddHistory", [](M& m, Args& a) {
      m.AddHistory(ArgAt(a, 0).ToInteger());
      return Variant();
    });
    t.Method("MainThread", [](M& m, Args&) {
      m.MainThread();
      return Variant();
    });
    // The Lets for Cancel, Back and Advance only store a flag and call nothing. A host or wizard
    // button that sets one during a wait changes nothing until the waiting code reads the flag.
    t.Get("Cancel", [flag](M& m, Args&) { return flag(m.CancelFlag()); });
    t.Let("Cancel", [](M& m, Args& a) {
      m.SetCancelFlag(ArgAt(a, 0).ToBool());
      return Variant();
    });
    t.Get("Back", [flag](M& m, Args&) { return flag(m.BackFlag()); });
    t.Let("Back", [](M& m, Args& a) {
      m.SetBackFlag(ArgAt(a, 0).ToBool());
      return Variant();
    });
    t.Get("Advance", [flag](M& m, Args&) { return flag(m.AdvanceFlag()); });
    t.Let("Advance", [](M& m, Args& a) {
      m.SetAdvanceFlag(ArgAt(a, 0).ToBool());
      return Variant();
    });
    // Mode is stored as an integer. AutoMode below is True only for the value 1, so Mode 2 reads
    // AutoMode False.
    t.Get("Mode", [](M& m, Args&) { return Variant(m.Mode()); });
    t.Let("Mode", [](M& m, Args& a) {
      m.SetMode(ArgAt(a, 0).ToInteger());
      return Variant();
    });
    t.Get("AutoMode", [flag](M& m, Args&) { return flag(m.AutoMode()); });
    t.Get("FeatureInternal", [flag](M& m, Args&) { return flag(m.FeatureInternal()); });
    t.Get("ActivePlane", [](M& m, Args&) { return Variant(m.ActivePlane()); });
    t.Method("SetActivePlane", [](M& m, Args& a) {
      m.SetActivePlane(ArgAt(a, 0).ToInteger());
      return Variant();
    });
    t.Method("AxisCount", [](M& m, Args& a) {
      m.AxisCount(ArgAt(a, 0).ToInteger(), ArgAt(a, 1).ToInteger());
      return Variant();
    });
    t.Method("SetOrder", [](M& m, Args& a) {
      m.SetOrder(ArgAt(a, 0).ToInteger());
      return Variant();
    });
    t.Get("PointsNeeded", [](M& m, Args&) { return Variant(m.PointsNeeded()); });
    t.Let("PointsNeeded", [](M& m, Args& a) {
      m.SetPointsNeeded(ArgAt(a, 0).ToInteger());
      return Variant();
    });
    // Values the feature command library keeps for the agent.
    auto libraryInteger = [&t](const char* member, const char* property) {
      const QString name = QString::fromLatin1(property);
      t.Get(member, [name](M& m, Args&) { return Variant(automation::Get(m.Library(), name).ToInteger()); });
      t.Let(member, [name](M& m, Args& a) {
        automation::Let(m.Library(), name, Variant(ArgAt(a, 0).ToInteger()));
        return Variant();
      });
    };
    // The same as libraryInteger, but values are converted to double in both directions.
    auto libraryDouble = [&t](const char* member, const char* property) {
      const QString name = QString::fromLatin1(property);
      t.Get(member, [name](M& m, Args&) { return Variant(automation::Get(m.Library(), name).ToDouble()); });
      t.Let(member, [name](M& m, Args& a) {
        automation::Let(m.Library(), name, Variant(ArgAt(a, 0).ToDouble()));
        return Variant();
      });
    };
    // For example, reading Circles reads the library's BCCircleCount.
    libraryInteger("Circles", "BCCircleCount");
    libraryDouble("Offset", "Offset");
    libraryDouble("Offset2", "Offset2");
    // Altitude is not forwarded as is, because the library keeps it in millimetres.
    // Measure::Altitude and SetAltitude convert it using the library's InchMode.
    t.Get("Altitude", [](M& m, Args&) { return Variant(m.Altitude()); });
    t.Let("Altitude", [](M& m, Args& a) {
      m.SetAltitude(ArgAt(a, 0).ToDouble());
      return Variant();
    });
    libraryDouble("Diameter", "Diameter");
    libraryDouble("Diameter2", "Diameter2");
    // X, Y and Z are held by the agent itself. RunMeasurement passes them to the library's
    // SetFirstPosition by reference and stores back whatever values come out.
    t.Get("X", [](M& m, Args&) { return Variant(m.X()); });
    t.Let("X", [](M& m, Args& a) {
      m.SetX(ArgAt(a, 0).ToDouble());
      return Variant();
    });
    t.Get("Y", [](M& m, Args&) { return Variant(m.Y()); });
    t.Let("Y", [](M& m, Args& a) {
      m.SetY(ArgAt(a, 0).ToDouble());
      return Variant();
    });
    t.Get("Z", [](M& m, Args&) { return Variant(m.Z()); });
    t.Let("Z", [](M& m, Args& a) {
      m.SetZ(ArgAt(a, 0).ToDouble());
      return Variant();
    });
    t.Get("OkToBack", [flag](M& m, Args&) { return flag(m.OkToBack()); });
    t.Get("ProbeCompType", [](M& m, Args&) { return Variant(m.ProbeCompType()); });
    // Resolution is read-only. Each read asks the core data again.
    t.Get("Resolution", [](M& m, Args&) { return Variant(m.Resolution()); });
    t.Method("SetProbeCompType", [](M& m, Args& a) {
      m.SetProbeCompType(ArgAt(a, 0).ToInteger());
      return Variant();
    });
    t.Get("Title", [](M& m, Args&) { return Variant(m.Title()); });
    t.Method("SetTolerance", [](M& m, Args& a) {
      m.SetTolerance(ArgAt(a, 0).ToString(), ArgAt(a, 1).ToDouble());
      return Variant();
    });
    t.Get("ReportCircles", [flag](M& m, Args&) { return flag(m.ReportCircles()); });
    t.Let("ReportCircles", [](M& m, Args& a) {
      m.SetReportCircles(ArgAt(a, 0).ToBool());
      return Variant();
    });
    t.Get("ClearDirection", [](M& m, Args&) { return Variant(m.ClearDirection()); });
    t.Let("ClearDirection", [](M& m, Args& a) {
      m.SetClearDirection(ArgAt(a, 0).ToString());
      return Variant();
    });
    t.Get("Touch", [flag](M& m, Args&) { return flag(m.Touch()); });
    t.Get("Large", [flag](M& m, Args&) { return flag(m.Large()); });
    t.Method("TouchKeyPad", [](M& m, Args& a) {
      m.TouchKeyPad(ArgAt(a, 0).ToString(), ArgAt(a, 1).ToObject());
      return Variant();
    });
    t.Method("TouchKeyboard", [](M& m, Args& a) {
      m.TouchKeyboard(ArgAt(a, 0).ToString(), ArgAt(a, 1).ToObject());
      return Variant();
    });
    // AutoFeatureMode is read-only and always False, and no Let is registered for it.
    t.Get("AutoFeatureMode", [flag](M&, Args&) { return flag(false); });
    // CharClass forwards to the library's BPCharClass and is the last member registered.
    libraryInteger("CharClass", "BPCharClass");
    return t;
  }();
  // Every call returns the same table.
  return table;
}

}  // namespace corvimo::agent
