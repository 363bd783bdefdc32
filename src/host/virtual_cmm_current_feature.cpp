// The current feature on the virtual machine: its value table evaluated
// and corrected ("DT", "DV"), its report records ("FM", "SF", "ID", "RP"),
// the report of a feature nobody reported, keeping it, and presetting it
// from the part.
#include "host/virtual_cmm.h"

#include <algorithm>
#include <utility>

#include "host/evaluation.h"
#include "host/virtual_cmm_internal.h"

namespace corvimo::host {
namespace {

// The value-table rows of the plane's axes, first, second and normal.
void AxisRows(Plane plane, int& first, int& second, int& normal) {
  // Each axis row sits at kRowX plus that axis's index, as in the loops that fill the axis rows.
  const PlaneAxes a = AxesOf(plane);
  first = kRowX + a.first;
  second = kRowX + a.second;
  normal = kRowX + a.normal;
}

}  // namespace

// Re-evaluates one row of the stored table under the block's current rules, without changing any
// input column.
CmmStatus VirtualCmm::Evaluate(const QStringList& f) {
  int row = -1;
  if (f.size() != 1 || !ToWhole(f[0], row) || row < 0 || row >= kValueRows)
    return Fail(CmmStatus::BadArgument, QStringLiteral("DT takes a row from 0 to 17"));
  store_->Modify([&](CoreDataBlock& b) { EvaluateRow(b.table, RulesOf(b), row); });
  return CmmStatus::Ok;
}

// Only the current feature is accepted, written as the literal field 0; a later FM replaces the
// format kept in currentFormat_.
CmmStatus VirtualCmm::FormatRecord(const QString& rest) {
  const QStringList f = Fields(rest, 2);
  if (f.size() != 2 || f[0] != QLatin1String("0"))
    return Fail(CmmStatus::BadArgument, QStringLiteral("FM takes 0 (the current feature) and a format"));
  QString error;
  std::optional<ReportFormat> format = ParseReportFormat(f[1], &error);
  if (!format) return Fail(CmmStatus::BadArgument, error);
  currentFormat_ = std::move(format);
  return CmmStatus::Ok;
}

CmmStatus VirtualCmm::ValueRecord(const QStringList& f) {
  int row = -1, column = -1;
  double value = 0;
  if (f.size() != 3 || !ToWhole(f[0], row) || !ToWhole(f[1], column) || !ToNumber(f[2], value) || row < 0 ||
      row >= kValueRows || column < kNominal || column > kMinusTol)
    return Fail(CmmStatus::BadArgument,
                QStringLiteral("DV takes a row 0 to 17, a column 1 to 3 and a value"));
  // The write and the re-evaluation run in one Modify call, so the rules come from the same block
  // the value lands in.
  store_->Modify([&](CoreDataBlock& b) {
    b.table.values[row][column] = value;
    const EvaluationRules rules = RulesOf(b);
    EvaluateRow(b.table, rules, row);
    int first = 0, second = 0, normal = 0;
    AxisRows(static_cast<Plane>(rules.plane), first, second, normal);
    // Position is re-evaluated along with its inputs, which are the plane's two in-plane axis rows
    // and the diameter row. A change to the normal axis row, e.g. Z in XY, leaves position as it
    // was.
    if (row == first || row == second || row == kRowDiameter) EvaluateRow(b.table, rules, kRowPosition);
  });
  // Each changed row is listed once, in the order of its first DV.
  if (std::find(pendingReport_.changedRows.begin(), pendingReport_.changedRows.end(), row) ==
      pendingReport_.changedRows.end())
    pendingReport_.changedRows.push_back(row);
  return CmmStatus::Ok;
}

CmmStatus VirtualCmm::NameRecord(const QString& rest) {
  // The class is taken after the last comma, so the name before it may contain commas of its own.
  const qsizetype comma = rest.lastIndexOf(QLatin1Char(','));
  int charClass = -1;
  if (comma < 0 || !ToWhole(rest.mid(comma + 1).trimmed(), charClass) || charClass < 0 || charClass > 4)
    return Fail(CmmStatus::BadArgument, QStringLiteral("SF takes a name and a class from 0 to 4"));
  pendingReport_.name = rest.left(comma).trimmed();
  pendingReport_.charClass = charClass;
  return CmmStatus::Ok;
}

CmmStatus VirtualCmm::IdentRecord(const QString& rest) {
  // The text is kept as given, untrimmed, and a second ID replaces the first.
  pendingReport_.identification = rest;
  return CmmStatus::Ok;
}

CmmStatus VirtualCmm::ReportRecord(const QString& rest) {
  QString error;
  // A format that fails to parse leaves the pending report untouched.
  std::optional<ReportFormat> format = ParseReportFormat(rest.trimmed(), &error);
  if (!format) return Fail(CmmStatus::BadArgument, error);
  FeatureReport report = std::move(pendingReport_);
  // A moved-from report has unspecified contents, so it is reset explicitly for the next feature.
  pendingReport_ = {};
  featureReported_ = true;
  FinishReport(std::move(report), std::move(*format));
  return CmmStatus::Ok;
}

bool VirtualCmm::ReportUnreportedFeature(const ReportFormat& format) {
  // Acts only on an open feature whose pattern has ended (pattern_ is set by EndPattern) and that
  // no RP has reported yet.
  if (!featureOpen_ || featureReported_ || !pattern_) return false;
  FeatureReport report = std::move(pendingReport_);
  pendingReport_ = {};
  featureReported_ = true;
  // Without an SF record the report takes the pattern's name.
  if (report.name.isEmpty()) report.name = pattern_->name;
  FinishReport(std::move(report), format);
  return true;
}

void VirtualCmm::FinishReport(FeatureReport report, ReportFormat format) {
  report.format = std::move(format);
  store_->With([&](const CoreDataBlock& b) {
    report.featureType = b.featureType;
    // The feature is numbered one above s6a[0], the counter that CommitFeature advances.
    report.featureNumber = b.s6a[0] + 1;
    report.inches = b.inches != 0;
    report.linearDecimals = b.s6a[1];
    report.angularDecimals = b.s6a[2];
    report.limitTolerancing = b.limitTolerancing != 0;
    report.table = b.table;
  });
  report.pattern = pattern_;
  reports_.push_back(std::move(report));
  if (reportHandler_) reportHandler_(reports_.back());
}

// std::exchange clears the flag and returns its old value, so only the first commit after BP
// counts: s6a[0] of 3 becomes 4, and a second commit returns 4 again.
int VirtualCmm::CommitFeature() {
  // The instruction list and an "EJ" in it may both arrive for one feature;
  // it is still one feature.
  const bool open = std::exchange(featureOpen_, false);
  return store_->Modify([open](CoreDataBlock& b) { return open ? ++b.s6a[0] : b.s6a[0]; });
}

// Fills the core block from the part's own pattern and tolerances rather than from BP, PN or TL
// records. Lengths are converted to inches when the block says so, and the angle row is left in
// degrees.
void VirtualCmm::PresetCurrentFeature() {
  const PartPattern& pat = part_.pattern;
  store_->Modify([&](CoreDataBlock& b) {
    const double unit = b.inches != 0 ? kMmPerInch : 1.0;
    ValueTable& t = b.table;
    t = ValueTable{};
    auto tol = [&](const QString& key) {
      const auto it = part_.tolerances.find(key);
      return it == part_.tolerances.end() ? Tolerance{} : it->second;
    };
    auto put = [&](int row, double nominal, const QString& key, bool lengths = true) {
      const double u = lengths ? unit : 1.0;
      const Tolerance k = tol(key);
      t.values[row][kNominal] = nominal / u;
      // Under limit tolerancing, two-sided rows hold limits, e.g. D 10 with plus 0.02 and minus
      // 0.01 gives 10.02 and 9.99. One-sided rows keep their plus value and 0 in column 3.
      const bool limits = b.limitTolerancing != 0 && !IsOneSidedRow(row);
      t.values[row][kPlusTol] = (limits ? nominal + k.plus : k.plus) / u;
      t.values[row][kMinusTol] = IsOneSidedRow(row) ? 0 : (limits ? nominal - k.minus : k.minus) / u;
    };
    // Touches go half way down the plate; the travel height clears it by 10.
    const double depth = part_.thickness / 2;
    const Vec3 origin = part_.At(pat.origin, -depth);
    put(kRowRadius, pat.patternDiameter / 2, QStringLiteral("R"));
    put(kRowAngle, pat.startAngle, QStringLiteral("A"), false);
    for (int axis = 0; axis < 3; ++axis) put(kRowX + axis, origin[axis], kToleranceKeys[1 + axis]);
    put(kRowDiameter, pat.holeDiameter, QStringLiteral("D"));
    put(kRowPosition, 0, QStringLiteral("P"));
    put(kRowForm, 0, QStringLiteral("F"));
    b.plane = static_cast<std::int16_t>(part_.plane);
    // Kind 15 maps to type 29 and any other kind to 5, the same pairing FillPatternTable uses.
    b.featureType = pat.kind == 15 ? 29 : 5;
    // There is no pattern MMC bonus until EndPattern computes one.
    b.patternMmcBonusSet = 0;
    b.patternMmcBonus = 0;
    // For example, a plate 12 thick puts touches 6 deep and the altitude at 16.
    b.altitudeMm = depth + 10;
    b.graph = GraphData{};
  });
}

}  // namespace corvimo::host
