/*
 * Drives the library through a six-hole bolt circle set up from the host's nominal data, then
 * posts the command records it builds. The setup runs in order: plane and probe compensation,
 * first position, auto mode and count, sizes and clearance, the four tolerances, and the caller's
 * optional settings. The name prefix is set last, and then MakeCommandList builds the list.
 * ResetCommandList rewinds the list and GetNextRecord walks it, and only flagged commands go to
 * `post`. The return is how many were posted, or 0 when no list was built.
 */
#include "support/bolt_circle.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "host/core_data_store.h"

namespace corvimo::test {
namespace {

using automation::ByRef;
using automation::Call;
using automation::Get;
using automation::Let;
using automation::Variant;

// Reads s(row, column) from the core data, passing both indices as 16-bit integers.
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
  Variant x(Cell(coreData, host::kRowX, host::kNominal)), y(Cell(coreData, host::kRowY, host::kNominal)),
      z(Cell(coreData, host::kRowZ, host::kNominal));
  Call(library, QStringLiteral("SetFirstPosition"), {ByRef(x), ByRef(y), ByRef(z)});
  Let(library, QStringLiteral("AutoMode"), Variant(true));
  Let(library, QStringLiteral("BCCircleCount"), Variant(static_cast<std::int16_t>(6)));
  Let(library, QStringLiteral("Offset"), Variant(Cell(coreData, host::kRowAngle, host::kNominal)));
  Let(library, QStringLiteral("Diameter"), Variant(Cell(coreData, host::kRowDiameter, host::kNominal)));
  // Diameter2 is twice the nominal of the radius row.
  Let(library, QStringLiteral("Diameter2"), Variant(2 * Cell(coreData, host::kRowRadius, host::kNominal)));
  Let(library, QStringLiteral("Clearance"), Get(coreData, QStringLiteral("Clearance")));
  const struct {
    const char* key;
    int row;
  } tolerances[] = {
      {"D", host::kRowDiameter}, {"X", host::kRowX}, {"Y", host::kRowY}, {"P", host::kRowPosition}};
  for (const auto& t : tolerances) {
    Call(library, QStringLiteral("SetBPTolerances"),
         {Variant(t.key), Variant(Cell(coreData, t.row, host::kPlusTol)),
          Variant(Cell(coreData, t.row, host::kMinusTol))});
  }
  // The caller's settings run after the defaults, so they can change any of them. The prefix is
  // set afterwards, so it stays "BC".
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
    // For example, flags 1 is posted, 5 (1|4) is held back, and 2 is not a command.
    if ((flags & 1) == 0 || (flags & 4) != 0) continue;
    post(r.At(1).ToString());
    ++posted;
    // Stops posting once `post` has caused a fatal failure, so that no further commands follow it.
    if (::testing::Test::HasFatalFailure()) break;
  }
  return posted;
}

}  // namespace corvimo::test
