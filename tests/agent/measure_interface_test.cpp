// The _Measure interface as a host and the agent's windows call it: by member
// name, with automation variants.
#include "agent/measure.h"

#include "agent_fixture.h"
#include "automation/class_registry.h"
#include "automation/error.h"
#include "forms/forms.h"
#include "host/core_data_store.h"
#include "host/core_data.h"
#include "host/feature_library.h"
#include "support/automation_errors.h"
#include "support/modal_answers.h"
#include "support/printers.h"
#include "support/scoped_class.h"
#include "text/string_res.h"
#include "touch/form_keypad.h"

#include <gtest/gtest.h>

namespace corvimo::agent {
namespace {

using automation::ByRef;
using automation::Call;
using automation::CallKind;
using automation::Get;
using automation::Let;
using automation::ObjectRef;
using automation::Variant;
using testing::AgentOnHost;

TEST(MeasureInterface, SixtyFiveMembersInInterfaceOrder) {
  // A property with both a get and a let takes two entries in the table, one for each call kind.
  struct Half {
    const char* name;
    CallKind kind;
  };
  const CallKind M = CallKind::Method, G = CallKind::PropertyGet, L = CallKind::PropertyLet;
  // The position of each entry in this list is its dispatch id.
  const std::vector<Half> expected = {
      {"ShowSelf", M},        {"Initialize", M},       {"Terminate", M},        {"PostEnable", M},
      {"PostDisable", M},     {"CommandComplete", M},  {"Name", G},             {"InternalSendCommand", M},
      {"Context", G},         {"Kestor", G},           {"Dravel", G},           {"DCCAvailable", G},
      {"AddHistory", M},      {"MainThread", M},       {"Cancel", G},           {"Cancel", L},
      {"Back", G},            {"Back", L},             {"Advance", G},          {"Advance", L},
      {"Mode", G},            {"Mode", L},             {"AutoMode", G},         {"FeatureInternal", G},
      {"ActivePlane", G},     {"SetActivePlane", M},   {"AxisCount", M},        {"SetOrder", M},
      {"PointsNeeded", G},    {"PointsNeeded", L},     {"Circles", G},          {"Circles", L},
      {"Offset", G},          {"Offset", L},           {"Offset2", G},          {"Offset2", L},
      {"Altitude", G},        {"Altitude", L},         {"Diameter", G},         {"Diameter", L},
      {"Diameter2", G},       {"Diameter2", L},        {"X", G},                {"X", L},
      {"Y", G},               {"Y", L},                {"Z", G},                {"Z", L},
      {"OkToBack", G},        {"ProbeCompType", G},    {"Resolution", G},       {"SetProbeCompType", M},
      {"Title", G},           {"SetTolerance", M},     {"ReportCircles", G},    {"ReportCircles", L},
      {"ClearDirection", G},  {"ClearDirection", L},   {"Touch", G},            {"Large", G},
      {"TouchKeyPad", M},     {"TouchKeyboard", M},    {"AutoFeatureMode", G},  {"CharClass", G},
      {"CharClass", L},
  };
  // The count of the expected list is checked first, so that a wrong list cannot hide behind the
  // comparisons in the loop.
  ASSERT_EQ(expected.size(), 65u);
  // The member table is static and shared; a Measure instance is needed only to look up dispatch
  // ids.
  const auto& table = Measure::Members();
  ASSERT_EQ(table.Count(), 65);
  Measure measure;
  for (std::size_t id = 0; id < expected.size(); ++id) {
    SCOPED_TRACE(expected[id].name);
    EXPECT_EQ(table.Names().at(static_cast<int>(id)), QString::fromLatin1(expected[id].name));
    EXPECT_EQ(table.KindAt(static_cast<int>(id)), expected[id].kind);
    // Names compare without regard to case, as automation callers spell them.
    EXPECT_EQ(measure.DispId(QString::fromLatin1(expected[id].name).toLower(), expected[id].kind),
              static_cast<int>(id));
  }
}

TEST(MeasureInterface, CreatedByProgIdAndNamed) {
  // The class must be registered before CreateObject can find it by its prog id.
  RegisterMeasureClass();
  const ObjectRef agent = automation::CreateObject(QStringLiteral("corvimo.measure"));
  ASSERT_NE(agent, nullptr);
  EXPECT_EQ(Get(agent, QStringLiteral("Name")), Variant(QStringLiteral("Corvimo")));
  // Name and AutoFeatureMode answer on an agent that was never initialized.
  EXPECT_EQ(Get(agent, QStringLiteral("AutoFeatureMode")), Variant(false));
  // The library-backed members need the library that Initialize creates.
  try {
    Get(agent, QStringLiteral("Circles"));
    // This line is reached only if Get returned without raising.
    ADD_FAILURE() << "Circles without a library did not raise";
  } catch (const automation::AutomationError& e) {
    EXPECT_EQ(e.Number(), automation::errc::ObjectNotSet);
  }
}

TEST(MeasureInterface, CommandStringSelectsThePattern) {
  struct Case {
    const char* command;
    std::int16_t kind;
    std::int32_t title;
  };
  // Only a command containing the word RECTANGLE, in any case and even after /FAST, before "=" or
  // inside quotes, gives kind 15 and title 119003. Everything else, including an empty command,
  // HEXAGON or /FAST alone, gives kind 14 and title 119002.
  const Case cases[] = {
      {"rectangle", 15, 119003},       {"CIRCLE", 14, 119002},      {"", 14, 119002},
      {"HEXAGON", 14, 119002},         {"/FAST", 14, 119002},       {"/FAST RECTANGLE", 15, 119003},
      {"RECTANGLE =", 15, 119003},     {"\"Rectangle\"", 15, 119003},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    AgentOnHost job;
    ASSERT_TRUE(job.Initialize(QString::fromLatin1(c.command)));
    EXPECT_EQ(job.measure->PatternKind(), c.kind);
    EXPECT_EQ(Get(job.agent, QStringLiteral("Title")), Variant(c.title));
    // Each agent is terminated before the next case builds a new one.
    job.measure->Terminate();
  }
}

TEST(MeasureInterface, StateAfterInitialize) {
  AgentOnHost job;
  ASSERT_TRUE(job.Initialize(QStringLiteral("CIRCLE")));
  EXPECT_EQ(Get(job.agent, QStringLiteral("ProbeCompType")), Variant(QStringLiteral("off")));
  EXPECT_EQ(Get(job.agent, QStringLiteral("ActivePlane")), Variant(QString()));
  // PointsNeeded is -1 until it is set, and OkToBack is False on the first page.
  EXPECT_EQ(Get(job.agent, QStringLiteral("PointsNeeded")), Variant(std::int16_t{-1}));
  EXPECT_EQ(Get(job.agent, QStringLiteral("OkToBack")), Variant(false));
  // Context is the host's own context object, handed over by Initialize.
  EXPECT_EQ(Get(job.agent, QStringLiteral("Context")), Variant(ObjectRef(job.host->Context())));
  EXPECT_NE(Get(job.agent, QStringLiteral("Kestor")).ToObject(), nullptr);
  EXPECT_NE(Get(job.agent, QStringLiteral("Dravel")).ToObject(), nullptr);
  EXPECT_TRUE(job.measure->HasWizard());
  // No rows are saved yet.
  EXPECT_EQ(job.measure->SavedRows()->Count(), 0);
  // The host's touch and large-format answers, False on the default host.
  EXPECT_EQ(Get(job.agent, QStringLiteral("Touch")), Variant(false));
  EXPECT_EQ(Get(job.agent, QStringLiteral("Large")), Variant(false));
  EXPECT_EQ(Get(job.agent, QStringLiteral("DCCAvailable")), Variant(true));
}

TEST(MeasureInterface, NullAnswersOfTheHostReadAsFalse) {
  host::SimulatedHostOptions options;
  // With these answers reset the host returns Null for them, and the agent turns each Null into
  // False rather than raising.
  options.context.touchScreen.reset();
  options.context.largeFormat.reset();
  options.context.dccAvailable.reset();
  AgentOnHost job({}, options);
  ASSERT_TRUE(job.Initialize(QStringLiteral("CIRCLE")));
  EXPECT_EQ(Get(job.agent, QStringLiteral("Touch")), Variant(false));
  EXPECT_EQ(Get(job.agent, QStringLiteral("Large")), Variant(false));
  EXPECT_EQ(Get(job.agent, QStringLiteral("DCCAvailable")), Variant(false));
}

// The host may end the agent while Initialize still runs, before the wizard
// exists (here while the feature command library starts): no job starts, the
// host hears that Initialize did not succeed, and nothing more reaches it.
TEST(MeasureInterface, TerminateDuringInitializeStartsNoJob) {
  AgentOnHost job;
  // -1 marks that the hook has not fired yet.
  qsizetype callsAtTerminate = -1;
  // The hook sees every call made on the library and acts only on its Initialize method.
  testing::LibraryHook hook([&](const QString& member, CallKind kind, const ObjectRef&) {
    if (kind != CallKind::Method || member.compare(QLatin1String("Initialize"), Qt::CaseInsensitive) != 0) return;
    // Only the first Initialize call is acted on; any later one returns at once.
    if (callsAtTerminate >= 0) return;
    Call(job.agent, QStringLiteral("Terminate"));
    // The call log's size right after Terminate is kept; any later call to the host would make the
    // log longer.
    callsAtTerminate = job.CallLog().size();
  });
  const bool started = job.Initialize(QStringLiteral("CIRCLE"));
  // Whatever Initialize may have set off on a timer has had its turn.
  forms::DoEvents();
  forms::DoEvents();
  // This guards the test itself: if the hook never fired, Terminate was never called during
  // Initialize.
  ASSERT_GE(callsAtTerminate, 0) << "the library was never started";
  EXPECT_FALSE(started);
  EXPECT_EQ(job.windows.Script().wizardsAlive, 0);
  EXPECT_FALSE(job.windows.Script().mainThreadStarted);
  EXPECT_TRUE(job.host->Context()->MonitorEvents().empty());
  // The log on failure lists every host call, to show which one came after Terminate.
  EXPECT_EQ(job.CallLog().size(), callsAtTerminate) << job.CallLog().join(QStringLiteral(" | ")).toStdString();
}

// A host that sets a value of the wrong type hears the conversion's error,
// and the agent keeps the value it had.
TEST(MeasureInterface, BadlyTypedValuesRaiseAndChangeNothing) {
  AgentOnHost job;
  // The main thread is kept from starting, so the values read stay as Initialize left them while
  // the Lets run.
  job.windows.Script().startMainThread = false;
  ASSERT_TRUE(job.Initialize(QStringLiteral("CIRCLE")));
  struct Case {
    const char* member;
    Variant value;
    long error;
  };
  // A string where a number is wanted gives a type mismatch, 70000 is too large for Circles and
  // gives an overflow, and Null into a number gives invalid use of null.
  const Case cases[] = {
      {"Mode", Variant(QStringLiteral("x")), automation::errc::TypeMismatch},
      {"Circles", Variant(std::int32_t{70000}), automation::errc::Overflow},
      {"X", Variant::Null(), automation::errc::InvalidUseOfNull},
      {"PointsNeeded", Variant(QStringLiteral("many")), automation::errc::TypeMismatch},
      {"Diameter", Variant::Null(), automation::errc::InvalidUseOfNull},
      {"ReportCircles", Variant(QStringLiteral("perhaps")), automation::errc::TypeMismatch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    const QString member = QString::fromLatin1(c.member);
    // The value is read before the bad Let, so the check after it shows the value did not change.
    const Variant before = Get(job.agent, member);
    // ErrorOf runs the lambda and returns the number of the automation error it raised.
    EXPECT_EQ(test::ErrorOf([&] { Let(job.agent, member, c.value); }), c.error);
    EXPECT_EQ(Get(job.agent, member), before);
  }
}

TEST(MeasureInterface, AltitudeIsGivenInTheHostsUnitAndKeptInMillimetres) {
  for (const bool inches : {true, false}) {
    SCOPED_TRACE(inches ? "inch host" : "millimetre host");
    AgentOnHost job;
    // The host's unit is set in its core data before Initialize, which reads it.
    job.host->Store()->Modify([inches](host::CoreDataBlock& block) { block.inches = inches ? 1 : 0; });
    ASSERT_TRUE(job.Initialize(QStringLiteral("CIRCLE")));
    Let(job.agent, QStringLiteral("Altitude"), Variant(1.0));
    const ObjectRef library = Get(job.agent, QStringLiteral("Kestor")).ToObject();
    // The library holds millimetres: 1.0 on an inch host becomes 25.4, while on a millimetre host
    // it stays 1.0.
    EXPECT_DOUBLE_EQ(Get(library, QStringLiteral("Altitude")).ToDouble(), inches ? 25.4 : 1.0);
    // The agent answers in the host's unit again, so the value read back is the 1.0 that was set.
    EXPECT_DOUBLE_EQ(Get(job.agent, QStringLiteral("Altitude")).ToDouble(), 1.0);
  }
}

TEST(MeasureInterface, PlaneOrderAxisCountsAndProbeCompensation) {
  AgentOnHost job;
  ASSERT_TRUE(job.Initialize(QStringLiteral("RECTANGLE")));
  const ObjectRef library = Get(job.agent, QStringLiteral("Kestor")).ToObject();

  // Indices 0, 1 and 2 give XY, YZ and ZX; the out-of-range values 7 and -1 both fall back to XY.
  // The argument is passed by reference.
  const std::pair<std::int16_t, const char*> planes[] = {{0, "XY"}, {1, "YZ"}, {2, "ZX"}, {7, "XY"}, {-1, "XY"}};
  for (const auto& [value, plane] : planes) {
    Variant arg(value);
    Call(job.agent, QStringLiteral("SetActivePlane"), {ByRef(arg)});
    EXPECT_EQ(Get(job.agent, QStringLiteral("ActivePlane")), Variant(QString::fromLatin1(plane))) << value;
  }

  // SetOrder maps index to the library's RPOrder: 0 gives 1, 1 gives 2, 2 gives -1, and 3, 4 and
  // -1 all give -2.
  const std::pair<std::int16_t, std::int16_t> orders[] = {{0, 1}, {1, 2}, {2, -1}, {3, -2}, {4, -2}, {-1, -2}};
  for (const auto& [index, order] : orders) {
    Call(job.agent, QStringLiteral("SetOrder"), {Variant(index)});
    EXPECT_EQ(Get(library, QStringLiteral("RPOrder")).ToInteger(), order) << "index " << index;
  }

  // The first argument names the axis and the second its count: axis 1 goes to RP1stAxisCount and
  // axis 2 to RP2ndAxisCount, and those stay 4 and 5 after the axis 3 call.
  Call(job.agent, QStringLiteral("AxisCount"), {Variant(std::int16_t{1}), Variant(std::int16_t{4})});
  Call(job.agent, QStringLiteral("AxisCount"), {Variant(std::int16_t{2}), Variant(std::int16_t{5})});
  Call(job.agent, QStringLiteral("AxisCount"), {Variant(std::int16_t{3}), Variant(std::int16_t{9})});
  EXPECT_EQ(Get(library, QStringLiteral("RP1stAxisCount")).ToInteger(), 4);
  EXPECT_EQ(Get(library, QStringLiteral("RP2ndAxisCount")).ToInteger(), 5);

  // Value 1 gives "ext" with FeatureInternal False; value 0 gives internal compensation, and
  // FeatureInternal becomes True.
  Variant ext(std::int16_t{1});
  Call(job.agent, QStringLiteral("SetProbeCompType"), {ByRef(ext)});
  EXPECT_EQ(Get(job.agent, QStringLiteral("ProbeCompType")), Variant(QStringLiteral("ext")));
  EXPECT_EQ(Get(job.agent, QStringLiteral("FeatureInternal")), Variant(false));
  Variant internal(std::int16_t{0});
  Call(job.agent, QStringLiteral("SetProbeCompType"), {ByRef(internal)});
  EXPECT_EQ(Get(job.agent, QStringLiteral("FeatureInternal")), Variant(true));
  // Values 2 and -1 raise subscript out of range and leave the "int" set by the call before.
  for (const std::int16_t bad : {std::int16_t{2}, std::int16_t{-1}}) {
    Variant arg(bad);
    try {
      Call(job.agent, QStringLiteral("SetProbeCompType"), {ByRef(arg)});
      ADD_FAILURE() << "SetProbeCompType(" << bad << ") did not raise";
    } catch (const automation::AutomationError& e) {
      EXPECT_EQ(e.Number(), automation::errc::SubscriptOutOfRange);
    }
    EXPECT_EQ(Get(job.agent, QStringLiteral("ProbeCompType")), Variant(QStringLiteral("int")));
  }
}

TEST(MeasureInterface, LibraryBackedValuesReadBackInTheirTypes) {
  AgentOnHost job;
  ASSERT_TRUE(job.Initialize(QStringLiteral("CIRCLE")));
  // Each value is converted on the way in: 7.0 reads back as a 16-bit 7, and the text "12.5" reads
  // back as the double 12.5.
  Let(job.agent, QStringLiteral("Circles"), Variant(7.0));
  EXPECT_EQ(Get(job.agent, QStringLiteral("Circles")), Variant(std::int16_t{7}));
  Let(job.agent, QStringLiteral("Diameter2"), Variant(QStringLiteral("12.5")));
  EXPECT_EQ(Get(job.agent, QStringLiteral("Diameter2")), Variant(12.5));
  Let(job.agent, QStringLiteral("CharClass"), Variant(std::int16_t{3}));
  EXPECT_EQ(Get(job.agent, QStringLiteral("CharClass")), Variant(std::int16_t{3}));
  // The text "-1" reaches the library as the integer -1.
  Let(job.agent, QStringLiteral("ClearDirection"), Variant(QStringLiteral("-1")));
  const ObjectRef library = Get(job.agent, QStringLiteral("Kestor")).ToObject();
  EXPECT_EQ(Get(library, QStringLiteral("ClearDirection")).ToInteger(), -1);
  // Resolution is element 1 of the host store's s6a array, answered as a 16-bit integer.
  EXPECT_EQ(Get(job.agent, QStringLiteral("Resolution")),
            Variant(static_cast<std::int16_t>(job.host->Store()->With([](const auto& b) { return b.s6a[1]; }))));
}

TEST(MeasureInterface, ClearDirectionIsTheAxisNormalToThePlane) {
  AgentOnHost job;
  ASSERT_TRUE(job.Initialize(QStringLiteral("CIRCLE")));
  // ClearDirection is empty until a plane is set.
  EXPECT_EQ(Get(job.agent, QStringLiteral("ClearDirection")), Variant(QString()));
  // The answer is the axis normal to the plane: XY gives Z, YZ gives X and ZX gives Y.
  const std::pair<std::int16_t, const char*> cases[] = {{0, "Z"}, {1, "X"}, {2, "Y"}};
  for (const auto& [plane, axis] : cases) {
    Variant arg(plane);
    Call(job.agent, QStringLiteral("SetActivePlane"), {ByRef(arg)});
    EXPECT_EQ(Get(job.agent, QStringLiteral("ClearDirection")), Variant(QString::fromLatin1(axis)));
  }
}

TEST(MeasureInterface, SetToleranceChangesOneHalfOfOnePair) {
  struct Case {
    const char* key;
    const char* plane;
    const char* axis;  // "" for a key outside the table
    bool plus;
  };
  // Keys match in any case, and "Diameter" selects D. A number selects an axis of the active
  // plane: on ZX, 1 is Z and 2 is X; on YZ, 1 is Y. TP and FM select P and F, while TP-TOL and
  // W+TOL change nothing.
  const Case cases[] = {
      {"x+tol", "XY", "X", true},         {"X-TOL", "XY", "X", false},  {"Diameter+Tol", "XY", "D", true},
      {"DIAMETER-TOL", "XY", "D", false}, {"Y+TOL", "XY", "Y", true},   {"Z-TOL", "XY", "Z", false},
      {"A+TOL", "XY", "A", true},         {"R-TOL", "XY", "R", false},  {"1-TOL", "ZX", "Z", false},
      {"2+TOL", "ZX", "X", true},         {"1+TOL", "YZ", "Y", true},   {"TP+TOL", "XY", "P", true},
      {"FM+TOL", "XY", "F", true},        {"TP-TOL", "XY", "", true},   {"W+TOL", "XY", "", true},
  };
  // These are the eight keys the library table holds.
  const QStringList keys = {"D", "X", "Y", "Z", "R", "A", "P", "F"};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " on " + c.plane);
    AgentOnHost job;
    ASSERT_TRUE(job.Initialize(QStringLiteral("CIRCLE")));
    const ObjectRef library = Get(job.agent, QStringLiteral("Kestor")).ToObject();
    // Every key starts at +0.5 and -0.5, so the one half that changes stands out.
    for (const QString& key : keys) {
      Call(library, QStringLiteral("SetBPTolerances"), {Variant(key), Variant(0.5), Variant(-0.5)});
    }
    const QString plane = QString::fromLatin1(c.plane);
    Variant planeIndex(std::int16_t(plane == "YZ" ? 1 : plane == "ZX" ? 2 : 0));
    Call(job.agent, QStringLiteral("SetActivePlane"), {ByRef(planeIndex)});
    job.host->Context()->ClearCallLog();

    Call(job.agent, QStringLiteral("SetTolerance"), {Variant(QString::fromLatin1(c.key)), Variant(0.1)});

    // Exactly one half of one key becomes 0.1; a minus half also becomes +0.1, with its sign
    // unchanged.
    for (const QString& key : keys) {
      Variant plus, minus;
      Call(library, QStringLiteral("GetBPTolerances"), {Variant(key), ByRef(plus), ByRef(minus)});
      const bool changed = key == QString::fromLatin1(c.axis);
      EXPECT_DOUBLE_EQ(plus.ToDouble(), changed && c.plus ? 0.1 : 0.5) << key.toStdString();
      EXPECT_DOUBLE_EQ(minus.ToDouble(), changed && !c.plus ? 0.1 : -0.5) << key.toStdString();
    }
  }
}

// A library that records SetBPTolerances, to see the call a key outside the
// table makes.
class RecordingLibrary : public automation::DispatchObject<RecordingLibrary> {
 public:
  // The table is built once, on the first call, and then shared.
  static const automation::MemberTable<RecordingLibrary>& Members() {
    static const automation::MemberTable<RecordingLibrary> table = [] {
      automation::MemberTable<RecordingLibrary> t;
      // Initialize answers True, so the agent accepts this object as its library.
      t.Method("Initialize", [](RecordingLibrary&, automation::Args&) { return Variant(true); });
      t.Method("SetBPTolerances", [](RecordingLibrary& self, automation::Args& a) {
        // The three arguments of each SetBPTolerances call are kept in the order they were passed.
        self.calls.push_back({automation::ArgAt(a, 0), automation::ArgAt(a, 1), automation::ArgAt(a, 2)});
        return Variant();
      });
      return t;
    }();
    return table;
  }
  std::vector<std::vector<Variant>> calls;
};

TEST(MeasureInterface, UnknownToleranceKeyWritesAnEmptyKeyWithZeros) {
  // The recorder is shared, so the test can read what the agent's library received.
  auto recorder = std::make_shared<RecordingLibrary>();
  // For the scope of the test the library's prog id creates the recorder.
  const test::ScopedClass library(QString::fromLatin1(host::kFeatureLibraryProgId),
                                  [recorder] { return recorder; });
  Measure measure;
  // A Measure that was never initialized still hands out the library, made from the replaced
  // class.
  EXPECT_EQ(measure.Kestor(), ObjectRef(recorder));
  // Q is not in the table, which leads to the single call checked below.
  measure.SetTolerance(QStringLiteral("Q+TOL"), 0.3);
  ASSERT_EQ(recorder->calls.size(), 1u);
  EXPECT_EQ(recorder->calls[0][0], Variant(QString()));
  EXPECT_EQ(recorder->calls[0][1], Variant(0.0));
  EXPECT_EQ(recorder->calls[0][2], Variant(0.0));
}

TEST(MeasureInterface, TerminateReleasesEverythingAndMayBeRepeated) {
  AgentOnHost job;
  ASSERT_TRUE(job.Initialize(QStringLiteral("CIRCLE")));
  Call(job.agent, QStringLiteral("Terminate"));
  EXPECT_TRUE(job.measure->Terminated());
  EXPECT_FALSE(job.measure->HasWizard());
  EXPECT_EQ(job.windows.Script().wizardsAlive, 0);
  // After Terminate the host's context is no longer held.
  EXPECT_EQ(Get(job.agent, QStringLiteral("Context")).ToObject(), nullptr);
  // Nothing is created for a terminated agent.
  EXPECT_EQ(Get(job.agent, QStringLiteral("Kestor")).ToObject(), nullptr);
  EXPECT_EQ(Get(job.agent, QStringLiteral("Dravel")).ToObject(), nullptr);
  // With the log cleared, every host-facing call made after termination, a second Terminate
  // included, must leave it empty.
  job.host->Context()->ClearCallLog();
  Variant id(std::int32_t{12345});
  Call(job.agent, QStringLiteral("CommandComplete"), {ByRef(id)});
  Call(job.agent, QStringLiteral("Terminate"));
  Call(job.agent, QStringLiteral("ShowSelf"));
  Call(job.agent, QStringLiteral("PostEnable"));
  Call(job.agent, QStringLiteral("InternalSendCommand"), {Variant(QStringLiteral("PR"))});
  EXPECT_TRUE(job.CallLog().isEmpty()) << job.CallLog().join(QLatin1Char('\n')).toStdString();
}

TEST(MeasureInterface, HostCallsReachTheWizard) {
  AgentOnHost job;
  ASSERT_TRUE(job.Initialize(QStringLiteral("CIRCLE")));
  Call(job.agent, QStringLiteral("ShowSelf"));
  Call(job.agent, QStringLiteral("PostDisable"));
  Call(job.agent, QStringLiteral("PostEnable"));
  // The calls reach the wizard in the order the host made them.
  EXPECT_EQ(job.windows.Script().wizardCalls, QStringList({"ShowSelf", "PostDisable", "PostEnable"}));
}

// Initialize reports each failure as an error event (kind 9: number, source,
// description) and answers False.
// The host's classes, as a case may replace or take them out for itself.
struct HostClasses {
  // Each member takes over the registration for a class, so a case can replace it with Set or
  // remove it.
  test::ScopedClass library{QString::fromLatin1(host::kFeatureLibraryProgId)};
  test::ScopedClass coreData{QString::fromLatin1(host::kCoreDataProgId)};
};

struct InitFailure {
  const char* what;
  std::function<void(AgentOnHost&, HostClasses&)> arrange;
  std::vector<long> numbers;
  // A value of 0 means the description is not compared.
  std::vector<std::int32_t> strings;  // the description's string number, 0: any text
  const char* source;                  // of the first event
  bool releasesAll;                    // a raised error releases the host objects too
};

TEST(MeasureInterface, InitializeReportsFailuresAndAnswersFalse) {
  // Its Initialize answers False, which the agent treats as a host class that is not ready.
  class FailingInitialize : public automation::DispatchObject<FailingInitialize> {
   public:
    static const automation::MemberTable<FailingInitialize>& Members() {
      static const automation::MemberTable<FailingInitialize> table = [] {
        automation::MemberTable<FailingInitialize> t;
        t.Method("Initialize", [](FailingInitialize&, automation::Args&) { return Variant(false); });
        return t;
      }();
      return table;
    }
  };
  const std::vector<InitFailure> cases = {
      {"wizard refuses",
       [](AgentOnHost& job, HostClasses&) { job.windows.Script().initializeResult = false; },
       {5000},
       {119046},
       "Corvimo.Measure",
       false},
      {"library class missing", [](AgentOnHost&, HostClasses& classes) { classes.library.Set(std::nullopt); },
       {429},
       {0},
       "Corvimo.Measure (",
       true},
      {"library not ready",
       [](AgentOnHost&, HostClasses& classes) {
         // A library whose Initialize answers False gives two events: 5000 with string 119043,
         // then 91.
         classes.library.Set([] { return std::make_shared<FailingInitialize>(); });
       },
       {5000, 91},
       {119043, 0},
       "Corvimo.Measure",
       true},
      {"core data not ready",
       [](AgentOnHost&, HostClasses& classes) {
         // The same happens for core data, with string 119044.
         classes.coreData.Set([] { return std::make_shared<FailingInitialize>(); });
       },
       {5000, 91},
       {119044, 0},
       "Corvimo.Measure",
       true},
  };
  for (const InitFailure& c : cases) {
    SCOPED_TRACE(c.what);
    AgentOnHost job;
    // HostClasses is built after the host registers its classes, so its registrations take their
    // place for this case.
    HostClasses classes;  // after the host, which registers them
    c.arrange(job, classes);
    EXPECT_FALSE(job.Initialize(QStringLiteral("CIRCLE")));
    EXPECT_FALSE(job.measure->HasWizard());
    // Context is released exactly when the case says all host objects are released.
    EXPECT_EQ(Get(job.agent, QStringLiteral("Context")).ToObject() == nullptr, c.releasesAll);
    const auto& events = job.host->Context()->MonitorEvents();
    ASSERT_EQ(events.size(), c.numbers.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
      EXPECT_EQ(events[i].kind, 9);
      EXPECT_EQ(events[i].data.LBound(), 0);
      // The data array runs from 0 to 3: number, source, description, and an empty fourth element.
      EXPECT_EQ(events[i].data.UBound(), 3);
      EXPECT_EQ(events[i].data.At(0).ToLong(), c.numbers[i]);
      if (c.strings[i] != 0) {
        EXPECT_EQ(events[i].data.At(2).ToString(), text::GetResString(c.strings[i]));
      }
      EXPECT_TRUE(events[i].data.At(3).IsEmpty());
    }
    // Only the first event's source is compared.
    EXPECT_TRUE(events[0].data.At(1).ToString().startsWith(QString::fromLatin1(c.source)))
        << events[0].data.At(1).ToString().toStdString();
    // The job never started: no completion either.
    EXPECT_FALSE(job.host->Context()->AgentCompletion().has_value());
  }
}

// A text box on a small window, handed to the agent as the wizard hands its
// boxes: an automation object with Text and Locked.
class BoxWindow : public forms::Form {
 public:
  BoxWindow() : Form(QStringLiteral("BoxWindow")) {
    // The box is the window's only control, and the test reads and sets its text directly.
    box = Add<forms::TextBox>(QStringLiteral("txtValue"), {120, 120, 2000, 285});
  }
  forms::TextBox* box;
};

TEST(MeasureInterface, TouchKeyPadFillsAnUnlockedBoxOnATouchHost) {
  struct Case {
    bool touchHost;
    bool locked;
    bool keypadOpens;
  };
  // The keypad opens only on a touch host with an unlocked box.
  for (const Case c : {Case{true, false, true}, Case{false, false, false}, Case{true, true, false}}) {
    SCOPED_TRACE(QStringLiteral("touch %1, locked %2").arg(c.touchHost).arg(c.locked).toStdString());
    host::SimulatedHostOptions options;
    // touchScreen is the host's touch answer, set per case before the agent is created.
    options.context.touchScreen = c.touchHost;
    AgentOnHost job({}, options);
    job.windows.Script().startMainThread = false;  // the test calls TouchKeyPad itself
    ASSERT_TRUE(job.Initialize(QStringLiteral("CIRCLE")));
    BoxWindow window;
    window.Show();
    window.box->SetText(QStringLiteral("1"));
    window.box->SetLocked(c.locked);

    // A keypad that opens when it should not fails the test: no answer is
    // left for it.
    test::ModalAnswers answers(5000);
    if (c.keypadOpens) {
      // The answer clears the keypad, types 4 then 2 and presses Enter.
      answers.Then([&job](forms::Form& keypad) {
        // The host's ShowSelf while the keypad is open brings the keypad
        // forward, not the wizard behind it.
        Call(job.agent, QStringLiteral("ShowSelf"));
        EXPECT_EQ(job.windows.Script().wizardCalls, QStringList());
        // The keypad, not the wizard, is the active form.
        EXPECT_EQ(forms::Screen::ActiveForm(), &keypad);
        test::Click(keypad.FindControl(QStringLiteral("cmdClear")));
        test::Click(keypad.FindControl(QStringLiteral("cmdFour")));
        test::Click(keypad.FindControl(QStringLiteral("cmdTwo")));
        test::Click(keypad.FindControl(QStringLiteral("cmdEnter")));
      });
    }
    // TouchKeyPad is called with a caption text and the box's automation object.
    Call(job.agent, QStringLiteral("TouchKeyPad"),
         {Variant(QStringLiteral("Diameter")), Variant(window.box->Object())});
    EXPECT_EQ(answers.Answered(), c.keypadOpens ? 1 : 0);
    // When the keypad opens, the box ends with "42"; otherwise it keeps "1".
    EXPECT_EQ(window.box->Text(), c.keypadOpens ? QStringLiteral("42") : QStringLiteral("1"));
    // Each window is unloaded before the next case.
    window.Unload();
  }
}

}  // namespace
}  // namespace corvimo::agent
