#include "support/bolt_circle.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace corvimo::test {
namespace {

using automation::ByRef;
using automation::Call;
using automation::Get;
using automation::Let;
using automation::Variant;

// The rows of the host's core data that describe the current feature; its
// nominal is column 1, its plus and minus tolerances columns 2 and 3.
constexpr int kPatternRadius = 0;
constexpr int kFirstAngle = 1;
constexpr int kX = 2;
constexpr int kY = 3;
constexpr int kZ = 4;
constexpr int kHoleDiameter = 5;
constexpr int kPosition = 9;

double Cell(const automation::ObjectRef& coreData, int row, int column) {
  return Get(coreData, QStringLiteral("s"),
             {Variant(static_cast<std::int16_t>(row)), Variant(static_cast<std::int16_t>(column))})
      .ToDouble();
}

}  // namespace

int MeasureBoltCircle(const automation::ObjectRef& library, const automation::ObjectRef& coreData,
                      const std::function<void(const QString& command)>& post,
                      const std::function<void(const automation::ObjectRef& library)>& settings) {
  Let(library, QStringLiteral("ActivePlane"), Variant("XY"));
  Let(library, QStringLiteral("ProbeCompType"), Variant("INT"));
  Variant x(Cell(coreData, kX, 1)), y(Cell(coreData, kY, 1)), z(Cell(coreData, kZ, 1));
  Call(library, QStringLiteral("SetFirstPosition"), {ByRef(x), ByRef(y), ByRef(z)});
  Let(library, QStringLiteral("AutoMode"), Variant(true));
  Let(library, QStringLiteral("BCCircleCount"), Variant(static_cast<std::int16_t>(6)));
  Let(library, QStringLiteral("Offset"), Variant(Cell(coreData, kFirstAngle, 1)));
  Let(library, QStringLiteral("Diameter"), Variant(Cell(coreData, kHoleDiameter, 1)));
  Let(library, QStringLiteral("Diameter2"), Variant(2 * Cell(coreData, kPatternRadius, 1)));
  Let(library, QStringLiteral("Clearance"), Get(coreData, QStringLiteral("Clearance")));
  const struct {
    const char* key;
    int row;
  } tolerances[] = {{"D", kHoleDiameter}, {"X", kX}, {"Y", kY}, {"P", kPosition}};
  for (const auto& t : tolerances) {
    Call(library, QStringLiteral("SetBPTolerances"),
         {Variant(t.key), Variant(Cell(coreData, t.row, 2)), Variant(Cell(coreData, t.row, 3))});
  }
  if (settings) settings(library);
  Let(library, QStringLiteral("FeatureNamePrefix"), Variant("BC"));
  Variant touches(static_cast<std::int16_t>(4));
  const std::int32_t built = Call(library, QStringLiteral("MakeCommandList"), {ByRef(touches)}).ToLong();
  if (built != 0) {
    // Fatal, as an ASSERT in the caller would be: there is nothing to measure.
    [&] {
      FAIL() << "the library refused the command list (" << built
             << "): " << Get(library, QStringLiteral("LastError")).ToString().toStdString();
    }();
    return 0;
  }

  // Only what the run posts: a record whose flag 1 says it is a command,
  // and not held back (flag 4) for later.
  Call(library, QStringLiteral("ResetCommandList"));
  int posted = 0;
  Variant record;
  while (Call(library, QStringLiteral("GetNextRecord"), {ByRef(record)}).ToBool()) {
    const automation::SafeArray& r = record.ToArray();
    const std::int32_t flags = r.At(0).ToLong();
    if ((flags & 1) == 0 || (flags & 4) != 0) continue;
    post(r.At(1).ToString());
    ++posted;
    if (::testing::Test::HasFatalFailure()) break;
  }
  return posted;
}

}  // namespace corvimo::test
