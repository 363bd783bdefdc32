// The host's two automation objects, called by name the way the agent calls
// them.
#include "automation/class_registry.h"
#include "automation/dispatch.h"
#include "automation/error.h"
#include "support/automation_errors.h"
#include "host/core_data.h"
#include "host/virtual_cmm.h"
#include "support/scoped_class.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace corvimo;
using namespace corvimo::host;
using automation::ByRef;
using automation::Call;
using automation::Get;
using automation::Let;
using automation::ObjectRef;
using automation::Variant;
using automation::VarType;

namespace {

using corvimo::test::ErrorOf;

// Each test makes a fresh core data store and creates both automation objects by class name;
// library is driven with Let, Get and Call, and core attaches to the store.
class HostObjects : public ::testing::Test {
 protected:
  void SetUp() override {
    store = CoreDataStore::Create();
    library = automation::CreateObject(QStringLiteral("KestorLibrary.KestorLibrary"));
    core = automation::CreateObject(QStringLiteral("dravelcoredata.dravelcoredata"));
  }

  // A bolt circle of 4 holes, as the agent would set it up.
  void SetUpBoltCircle() {
    // NewFeature takes its argument by reference; kind 14 and the settings below show up later in
    // the list record BP 14,XY,4,AUTO,BC1.
    Variant kind = Variant(std::int16_t{14});
    Call(library, QStringLiteral("NewFeature"), {ByRef(kind)});
    Let(library, QStringLiteral("ActivePlane"), QStringLiteral("XY"));
    Let(library, QStringLiteral("ProbeCompType"), QStringLiteral("int"));
    Let(library, QStringLiteral("BCCircleCount"), std::int16_t{4});
    Let(library, QStringLiteral("Diameter"), 10.0);
    Let(library, QStringLiteral("Diameter2"), 100.0);
    Variant x(0.0), y(0.0), z(-10.0);
    // GetFirstPosition later returns the z of -10 set here.
    Call(library, QStringLiteral("SetFirstPosition"), {ByRef(x), ByRef(y), ByRef(z)});
    Let(library, QStringLiteral("AutoMode"), true);
    Let(library, QStringLiteral("FeatureNamePrefix"), QStringLiteral("BC1"));
  }

  // Walks the list from where the reader stands; the texts read.
  QStringList ReadOn() {
    // Each record is a two-element array, element 0 a Long of flags and element 1 the text;
    // GetNextRecord returns false at the end of the list.
    QStringList texts;
    Variant record;
    while (Call(library, QStringLiteral("GetNextRecord"), {ByRef(record)}).ToBool()) {
      const auto& a = record.ToArray();
      EXPECT_EQ(a.At(0).Type(), VarType::Long);
      texts << a.At(1).ToString();
    }
    return texts;
  }

  // Members are destroyed in reverse order, so the objects go before the classes they were made
  // from.
  corvimo::test::ScopedHostClasses classes;  // before the objects made of them
  std::shared_ptr<CoreDataStore> store;
  ObjectRef library;
  ObjectRef core;
};

}  // namespace

TEST_F(HostObjects, CoreDataAttachesByProcessAndHandle) {
  const Variant pid = Variant::FromLong(store->Process());
  const Variant handle = Variant::FromLong(store->Handle());
  // Until Initialize succeeds the object is attached to no store, so reading a member raises
  // ObjectNotSet.
  EXPECT_EQ(ErrorOf([&] { Get(core, QStringLiteral("S0")); }), automation::errc::ObjectNotSet);
  // Initialize needs both the process id and the handle of a live store; either one off by one, or
  // two empty variants, returns false.
  EXPECT_FALSE(
      Call(core, QStringLiteral("Initialize"), {pid, Variant::FromLong(store->Handle() + 1)}).ToBool());
  EXPECT_FALSE(
      Call(core, QStringLiteral("Initialize"), {Variant::FromLong(store->Process() + 1), handle}).ToBool());
  EXPECT_FALSE(Call(core, QStringLiteral("Initialize"), {Variant(), Variant()}).ToBool());
  EXPECT_TRUE(Call(core, QStringLiteral("Initialize"), {pid, handle}).ToBool());
  // A store that is gone cannot be attached to.
  const std::int32_t gone = [] { return CoreDataStore::Create()->Handle(); }();
  auto other = automation::CreateObject(QStringLiteral("DravelCoreData.DravelCoreData"));
  EXPECT_FALSE(Call(other, QStringLiteral("Initialize"), {pid, Variant::FromLong(gone)}).ToBool());
}

TEST_F(HostObjects, CoreDataMembersHaveTheirTypes) {
  ASSERT_TRUE(Call(core, QStringLiteral("Initialize"),
                   {Variant::FromLong(store->Process()), Variant::FromLong(store->Handle())})
                  .ToBool());
  // Modify writes the shared block, and the reads below come back through core: s1 reads plane, S0
  // status, S7 probeSize and S4 featureType, flags as Boolean and millimetre values as Double.
  store->Modify([](CoreDataBlock& b) {
    b.inches = 1;
    b.altitudeMm = 25.4;
    b.clearanceMm = 3;
    b.plane = 4;
    b.status = 5;
    b.probeSize = 0.08;
    b.s6a[0] = 7;
    b.featureType = 29;
    b.limitTolerancing = 1;
  });
  struct Case {
    const char* member;
    VarType type;
    Variant value;
  };
  const Case cases[] = {
      {"Inches", VarType::Boolean, Variant(true)},
      {"Altitude", VarType::Double, Variant(25.4)},
      {"Clearance", VarType::Double, Variant(3.0)},
      {"s1", VarType::Integer, Variant(std::int16_t{4})},
      {"S0", VarType::Integer, Variant(std::int16_t{5})},
      {"S7", VarType::Double, Variant(0.08)},
      {"S4", VarType::Integer, Variant(std::int16_t{29})},
      {"DataAddress", VarType::Long, Variant::FromLong(store->Handle())},
      {"LimitTolerancing", VarType::Boolean, Variant(true)},
      {"MMCTolerancing", VarType::Boolean, Variant(false)},
  };
  for (const Case& c : cases) {
    const Variant v = Get(core, QString::fromLatin1(c.member));
    EXPECT_EQ(v.Type(), c.type) << c.member;
    EXPECT_EQ(v, c.value) << c.member;
  }
  // S6A is indexed: index 0 reads the 7 set above, and index 3 is past its end.
  EXPECT_EQ(Get(core, QStringLiteral("S6A"), {std::int16_t{0}}), Variant(std::int16_t{7}));
  EXPECT_EQ(Get(core, QStringLiteral("S6A"), {std::int16_t{1}}), Variant(std::int16_t{4}));
  EXPECT_EQ(ErrorOf([&] { Get(core, QStringLiteral("S6A"), {std::int16_t{3}}); }),
            automation::errc::SubscriptOutOfRange);

  // s takes two indices and writes straight into store->Value(5, 1); a first index of 18 or a
  // second of 6 is out of range.
  Let(core, QStringLiteral("s"), 12.5, {std::int16_t{5}, std::int16_t{1}});
  EXPECT_EQ(store->Value(5, 1), 12.5);
  const Variant read = Get(core, QStringLiteral("s"), {std::int16_t{5}, std::int16_t{1}});
  EXPECT_EQ(read.Type(), VarType::Double);
  EXPECT_EQ(read.ToDouble(), 12.5);
  EXPECT_EQ(ErrorOf([&] {
              Get(core, QStringLiteral("s"), {std::int16_t{18}, std::int16_t{0}});
            }),
            automation::errc::SubscriptOutOfRange);
  EXPECT_EQ(ErrorOf([&] {
              Let(core, QStringLiteral("s"), 1.0, {std::int16_t{0}, std::int16_t{6}});
            }),
            automation::errc::SubscriptOutOfRange);
  // An unknown member raises NoSuchMember rather than reading as empty.
  EXPECT_EQ(ErrorOf([&] { Get(core, QStringLiteral("NoSuchThing")); }), automation::errc::NoSuchMember);
}

TEST_F(HostObjects, LibraryPropertiesReadBackWithTheirTypes) {
  // Initialize on the library takes no arguments and returns true.
  EXPECT_TRUE(Call(library, QStringLiteral("Initialize")).ToBool());
  SetUpBoltCircle();
  struct Case {
    const char* member;
    Variant value;
    VarType type;
  };
  const Case cases[] = {
      {"InchMode", Variant(true), VarType::Boolean},
      {"Altitude", Variant(20.0), VarType::Double},
      {"Clearance", Variant(2.0), VarType::Double},
      {"BCCircleCount", Variant(std::int16_t{5}), VarType::Integer},
      {"BPCharClass", Variant(std::int16_t{3}), VarType::Integer},
      {"RP1stAxisCount", Variant(std::int16_t{4}), VarType::Integer},
      {"RP2ndAxisCount", Variant(std::int16_t{2}), VarType::Integer},
      {"RPOrder", Variant(std::int16_t{-2}), VarType::Integer},
      {"ClearDirection", Variant(std::int16_t{-1}), VarType::Integer},
      {"Offset", Variant(15.5), VarType::Double},
      {"Offset2", Variant(30.0), VarType::Double},
      {"Diameter", Variant(8.0), VarType::Double},
      {"Diameter2", Variant(90.0), VarType::Double},
      {"LinearResolution", Variant(std::int16_t{3}), VarType::Integer},
      {"ActivePlane", Variant(QStringLiteral("ZX")), VarType::String},
      {"ProbeCompType", Variant(QStringLiteral("ext")), VarType::String},
      {"AutoMode", Variant(false), VarType::Boolean},
      {"TeachMode", Variant(true), VarType::Boolean},
      {"BPFormat", Variant(QStringLiteral("&NPM:DI,X,Y,TP")), VarType::String},
      {"FeatureNamePrefix", Variant(QStringLiteral("BC7")), VarType::String},
  };
  for (const Case& c : cases) {
    // Each value is written then read back; the type must match as well as the value, so an
    // Integer property must not come back as Long.
    Let(library, QString::fromLatin1(c.member), c.value);
    const Variant back = Get(library, QString::fromLatin1(c.member));
    EXPECT_EQ(back.Type(), c.type) << c.member;
    EXPECT_EQ(back, c.value) << c.member;
  }
  // A count given as text or a double converts as automation converts.
  Let(library, QStringLiteral("BCCircleCount"), QStringLiteral("6"));
  EXPECT_EQ(Get(library, QStringLiteral("BCCircleCount")), Variant(std::int16_t{6}));
  EXPECT_EQ(Get(library, QStringLiteral("TypeIsStepCylinder")), Variant(false));
  // Values outside a property's allowed set raise InvalidProcedureCall: RPOrder takes -2 but not
  // 3, ActivePlane ZX but not XZ, NewFeature 14 but not 16.
  EXPECT_EQ(ErrorOf([&] { Let(library, QStringLiteral("RPOrder"), std::int16_t{3}); }),
            automation::errc::InvalidProcedureCall);
  EXPECT_EQ(ErrorOf([&] { Let(library, QStringLiteral("ActivePlane"), QStringLiteral("XZ")); }),
            automation::errc::InvalidProcedureCall);
  EXPECT_EQ(ErrorOf([&] { Let(library, QStringLiteral("ProbeCompType"), QStringLiteral("both")); }),
            automation::errc::InvalidProcedureCall);
  Variant kind(std::int16_t{16});
  EXPECT_EQ(ErrorOf([&] { Call(library, QStringLiteral("NewFeature"), {ByRef(kind)}); }),
            automation::errc::InvalidProcedureCall);
}

TEST_F(HostObjects, LibraryTolerancesAndPositionsComeBackByReference) {
  SetUpBoltCircle();
  // The plane letter is matched without regard to case: d set here is read back as D, and F, never
  // set, reads zeros.
  Call(library, QStringLiteral("SetBPTolerances"), {QStringLiteral("d"), 0.05, 0.02});
  Call(library, QStringLiteral("SetBPTolerances"), {QStringLiteral("P"), 0.1, 0.0});
  Variant plus, minus;
  Call(library, QStringLiteral("GetBPTolerances"), {QStringLiteral("D"), ByRef(plus), ByRef(minus)});
  EXPECT_EQ(plus, Variant(0.05));
  EXPECT_EQ(minus, Variant(0.02));
  Call(library, QStringLiteral("GetBPTolerances"), {QStringLiteral("F"), ByRef(plus), ByRef(minus)});
  EXPECT_EQ(plus, Variant(0.0));
  // The agent passes an empty key for a plane letter it does not have: it
  // reads as zeros and stores nothing, without an error.
  Call(library, QStringLiteral("SetBPTolerances"), {QString(), 0.0, 0.0});
  Call(library, QStringLiteral("GetBPTolerances"), {QString(), ByRef(plus), ByRef(minus)});
  EXPECT_EQ(plus, Variant(0.0));
  // A letter naming no plane raises, unlike the empty key.
  EXPECT_EQ(ErrorOf([&] {
              Call(library, QStringLiteral("SetBPTolerances"), {QStringLiteral("Q"), 1.0, 1.0});
            }),
            automation::errc::InvalidProcedureCall);

  Variant x, y, z;
  Call(library, QStringLiteral("GetFirstPosition"), {ByRef(x), ByRef(y), ByRef(z)});
  EXPECT_EQ(z, Variant(-10.0));
  // Diameter2 100 gives a radius of 50 around 0,0, so the hole at 270 degrees is at (0, -50).
  Call(library, QStringLiteral("GetThirdPosition"), {ByRef(x), ByRef(y), ByRef(z)});
  EXPECT_NEAR(x.ToDouble(), 0, 1e-9);  // the last of 4 holes, at 270 degrees
  EXPECT_NEAR(y.ToDouble(), -50, 1e-9);
  // With ClearDirection -1 the vector points down z.
  Let(library, QStringLiteral("ClearDirection"), std::int16_t{-1});
  Call(library, QStringLiteral("GetDirectionVector"), {ByRef(x), ByRef(y), ByRef(z)});
  EXPECT_EQ(x, Variant(0.0));
  EXPECT_EQ(z, Variant(-1.0));
}

TEST_F(HostObjects, MakeCommandListReportsFailureWithOne) {
  SetUpBoltCircle();
  // MakeCommandList returns an Integer status, 0 on success and 1 on refusal with a text left in
  // LastError; 2 points are refused here while 4 is accepted.
  Variant points(std::int16_t{2});
  const Variant refused = Call(library, QStringLiteral("MakeCommandList"), {ByRef(points)});
  EXPECT_EQ(refused.Type(), VarType::Integer);
  EXPECT_EQ(refused.ToInteger(), 1);
  EXPECT_FALSE(Get(library, QStringLiteral("LastError")).ToString().isEmpty());
  points = Variant(std::int16_t{4});
  EXPECT_EQ(Call(library, QStringLiteral("MakeCommandList"), {ByRef(points)}).ToInteger(), 0);

  // A report format for the circles that the machine could not use.
  Let(library, QStringLiteral("BPFormat"), QStringLiteral("NPM:DI,X,QQ"));
  EXPECT_EQ(Call(library, QStringLiteral("MakeCommandList"), {ByRef(points)}).ToInteger(), 1);
  EXPECT_TRUE(Get(library, QStringLiteral("LastError")).ToString().contains(QLatin1String("QQ")));
  // ReadOn starts where the reader stands; after the refused list there is nothing to read.
  EXPECT_TRUE(ReadOn().isEmpty()) << "a refused list has no records to post";
}

TEST_F(HostObjects, AppendedRecordsFollowTheRecordLastRead) {
  SetUpBoltCircle();
  // No list yet: nothing to append to.
  EXPECT_FALSE(Call(library, QStringLiteral("AppendRecord"), {1, QStringLiteral("SF X,2")}).ToBool());
  Variant points(std::int16_t{3});
  ASSERT_EQ(Call(library, QStringLiteral("MakeCommandList"), {ByRef(points)}).ToInteger(), 0);

  // ResetCommandList moves the reader back to the first record, and ReadOn reads to the last, EP.
  Call(library, QStringLiteral("ResetCommandList"));
  const QStringList first = ReadOn();
  ASSERT_FALSE(first.isEmpty());
  EXPECT_EQ(first.back(), QStringLiteral("EP"));

  // The report appends in its order; the reader goes on with exactly those.
  for (const char* text : {"DV 2,1,10.5", "SF BC1,2", "ID LOT 7", "RP ANPMDO:X,Y,DI,TP"})
    EXPECT_TRUE(Call(library, QStringLiteral("AppendRecord"), {1, QString::fromLatin1(text)}).ToBool());
  // Records appended while the reader is at the end come next, in the order appended.
  EXPECT_EQ(ReadOn(), (QStringList{"DV 2,1,10.5", "SF BC1,2", "ID LOT 7", "RP ANPMDO:X,Y,DI,TP"}));

  // In the middle of the list a record goes right behind the one just read.
  Call(library, QStringLiteral("ResetCommandList"));
  // After two reads the reader stands on the second record, UN MM; the two appends go in behind
  // it, ahead of the BP record that followed.
  Variant record;
  Call(library, QStringLiteral("GetNextRecord"), {ByRef(record)});
  Call(library, QStringLiteral("GetNextRecord"), {ByRef(record)});
  EXPECT_EQ(record.ToArray().At(1).ToString(), QStringLiteral("UN MM"));
  Call(library, QStringLiteral("AppendRecord"), {1, QStringLiteral("PR")});
  Call(library, QStringLiteral("AppendRecord"), {1, QStringLiteral("DT 5")});
  const QStringList rest = ReadOn();
  EXPECT_EQ(rest.mid(0, 3), (QStringList{"PR", "DT 5", "BP 14,XY,4,AUTO,BC1"}));

  // Bad texts are refused.
  EXPECT_FALSE(Call(library, QStringLiteral("AppendRecord"), {1, QString()}).ToBool());
  // An empty text and a text holding a line break are both refused.
  EXPECT_FALSE(Call(library, QStringLiteral("AppendRecord"), {1, QStringLiteral("SF A\nRP B")}).ToBool());

  // Finishing adds the end of the job and closes the list.
  Call(library, QStringLiteral("FinishCommandList"));
  Call(library, QStringLiteral("ResetCommandList"));
  // After FinishCommandList the list ends in EJ and appending returns false.
  EXPECT_EQ(ReadOn().back(), QStringLiteral("EJ"));
  EXPECT_FALSE(Call(library, QStringLiteral("AppendRecord"), {1, QStringLiteral("SF X,2")}).ToBool());
}

TEST_F(HostObjects, InstructionArrayFromTheListHoldsOnlyPostableRecords) {
  SetUpBoltCircle();
  Let(library, QStringLiteral("BPFormat"), QStringLiteral("&NPM:DI,X,Y,TP"));
  Variant points(std::int16_t{3});
  ASSERT_EQ(Call(library, QStringLiteral("MakeCommandList"), {ByRef(points)}).ToInteger(), 0);
  // Flags 5 set both the 1 bit and the 4 bit, so this note is listed but not postable.
  Call(library, QStringLiteral("AppendRecord"), {5, QStringLiteral("# kept for the record")});
  Call(library, QStringLiteral("FinishCommandList"));
  int postable = 0, listed = 0;
  Call(library, QStringLiteral("ResetCommandList"));
  Variant record;
  while (Call(library, QStringLiteral("GetNextRecord"), {ByRef(record)}).ToBool()) {
    ++listed;
    const long flags = record.ToArray().At(0).ToLong();
    // Postable means the 1 bit set and the 4 bit clear.
    if ((flags & 1) != 0 && (flags & 4) == 0) ++postable;
  }
  // 5 notes (one per circle and the header) and the appended note are held.
  EXPECT_EQ(listed - postable, 1 + 4 + 1);
}
