#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <vector>

#include "host/core_data_store.h"
#include "host/geometry.h"
#include "host/part.h"
#include "host/report_format.h"

// The simulated coordinate measuring machine of the host. It executes the
// host's text commands (COMMANDS.md): moves and touches against a part with
// deviations and probing noise, circle and pattern fits, the evaluation of
// the value table, and the report records. Every command sets the core
// data's status S0; the return value of Execute is the same status.
namespace corvimo::host {

// S0 after a command.
enum class CmmStatus : std::int16_t {
  Ok = 0,
  UnknownCommand = 1,  // not a command of the language
  BadArgument = 2,     // wrong number or form of fields, a value out of range
  OutOfSequence = 3,   // e.g. a touch outside a circle, a circle end without touches
  NoMaterial = 4,      // a touch ran its whole search without meeting the part
  Collision = 5,       // a move or an approach would run the probe into the part
  FitFailed = 6,       // too few or degenerate points for the circle or the pattern
};

// One measured circle, in millimetres and machine coordinates.
struct CircleResult {
  int index = 0;  // 1-based place in the pattern (not the measuring order)
  Vec3 nominalCentre;
  double nominalDiameter = 0;
  Vec3 centre;
  double diameter = 0;  // probe-compensated
  double form = 0;      // roundness: largest minus smallest radial residual
  double position = 0;  // true position of the centre against the nominal
  bool internal = true;
  std::vector<Vec3> points;  // probe-compensated contact points
  ValueTable table{};        // the circle's rows, in the host's units, evaluated
};

// The fitted pattern, in millimetres and machine coordinates.
struct PatternResult {
  int kind = 0;  // 14 bolt circle, 15 rectangular pattern
  QString name;
  Plane plane = Plane::XY;
  Vec3 nominalOrigin;  // bolt circle: centre; rectangular pattern: first hole
  Vec3 origin;
  double nominalDiameter = 0;  // bolt circle: the pattern circle; rectangle: the holes
  double diameter = 0;
  double nominalAngle = 0;  // degrees: polar angle of the first hole / rotation of the grid
  double angle = 0;
  double form = 0;                    // bolt circle: roundness of the centres; grid: 2 x the largest residual
  double position = 0;                // true position of the origin
  std::vector<CircleResult> circles;  // by pattern index
};

// A circle report asked for by an "RC" record.
struct CircleReport {
  int index = 0;
  ReportFormat format;
  ValueTable table{};
};

// What the "RP" record finishes: everything the report output prints.
struct FeatureReport {
  QString name;            // from "SF"
  int charClass = 0;       // from "SF"
  QString identification;  // from "ID"; empty when none was sent
  ReportFormat format;     // from "RP"
  int featureType = 0;     // S4
  int featureNumber = 0;   // S6A(0) + 1 at the time of the report
  bool inches = false;
  int linearDecimals = 4;
  int angularDecimals = 2;
  bool limitTolerancing = false;
  ValueTable table{};
  std::vector<int> changedRows;  // rows a "DV" record corrected
  std::optional<PatternResult> pattern;
  std::vector<CircleReport> circles;
};

class VirtualCmm {
 public:
  explicit VirtualCmm(std::shared_ptr<CoreDataStore> store, Part part = Part::DefaultBoltCircle());
  ~VirtualCmm();
  VirtualCmm(const VirtualCmm&) = delete;
  VirtualCmm& operator=(const VirtualCmm&) = delete;

  // Runs one command; writes and returns S0. lastMessage() says why a
  // command failed (for the host's own error report).
  CmmStatus Execute(const QString& command);
  const QString& LastMessage() const { return lastMessage_; }

  const std::shared_ptr<CoreDataStore>& Store() const { return store_; }

  // The part on the table. Setting one re-seeds the noise from its seed and
  // sends the probe home.
  const Part& GetPart() const { return part_; }
  void SetPart(Part part);
  void SetSeed(std::uint64_t seed) { rng_.seed(seed); }

  // The probe: a ball of this diameter (millimetres). Default 2 mm.
  double ProbeDiameterMm() const { return probeDiameter_; }
  void SetProbeDiameterMm(double diameter) { probeDiameter_ = diameter; }
  // Centre of the probe ball, millimetres. Home is 50 mm above the part's
  // origin.
  Vec3 ProbePosition() const { return probe_; }
  Vec3 HomePosition() const;

  // Writes the part's pattern as the host's current feature: nominals and
  // tolerances into the value table, plane, feature type; what the agent
  // copies when a job starts.
  void PresetCurrentFeature();

  // The last fitted pattern (after "EP"), or nothing.
  const std::optional<PatternResult>& Pattern() const { return pattern_; }
  // Circles measured since the last "BP", in measuring order.
  const std::vector<CircleResult>& MeasuredCircles() const { return circles_; }
  // The format the last "FM 0," gave; empty before one arrives.
  const std::optional<ReportFormat>& CurrentFormat() const { return currentFormat_; }
  // Reports finished by "RP", oldest first; the handler sees each at once.
  const std::vector<FeatureReport>& Reports() const { return reports_; }
  void SetReportHandler(std::function<void(const FeatureReport&)> handler) {
    reportHandler_ = std::move(handler);
  }

  // Keeps the current feature: S6A(0), the number of the last feature, goes
  // up by one, once for each pattern begun with "BP". The host keeps a
  // feature when it takes the agent's instruction list (SimulatedHost wires
  // that); "EJ" does the same for a list run by hand. Returns S6A(0).
  int CommitFeature();

  // Reports the current feature in `format` when it was measured but no "RP"
  // reported it (a rectangular pattern has no report window), under the
  // name an "SF" gave it or else its pattern's name, as a host reports every
  // feature it keeps. False when there is nothing to report.
  bool ReportUnreportedFeature(const ReportFormat& format);

  // Every command executed, with its status, oldest first.
  struct LogEntry {
    QString command;
    CmmStatus status;
  };
  const std::vector<LogEntry>& Log() const { return log_; }

 private:
  struct CircleInProgress;
  struct PatternInProgress;

  CmmStatus Run(const QString& mnemonic, const QString& rest);
  CmmStatus Fail(CmmStatus status, const QString& message);
  // Reads fields from `first` on into values, one a field; fails naming the
  // first field that is not a number.
  CmmStatus ReadNumbers(const QStringList& fields, qsizetype first, std::span<double> values);
  // Moves the probe straight to target unless the path runs into the part;
  // `what` names the motion in the message.
  CmmStatus MoveProbeTo(Vec3 target, const QString& what);
  double ToMm(double value) const;
  double ToHostUnits(double mm) const;

  CmmStatus Units(const QStringList& fields);
  CmmStatus BeginPattern(const QStringList& fields);
  CmmStatus PatternNominal(const QStringList& fields);
  CmmStatus ToleranceRecord(const QStringList& fields);
  CmmStatus CircleStart(const QStringList& fields);
  CmmStatus Move(const QStringList& fields);
  CmmStatus ArcMove(const QStringList& fields);
  CmmStatus Retract(const QStringList& fields);
  CmmStatus Touch(const QStringList& fields);
  CmmStatus CircleEnd(const QStringList& fields);
  CmmStatus CircleReportRecord(const QString& rest);
  CmmStatus EndPattern();
  CmmStatus ProbeQuery();
  CmmStatus Evaluate(const QStringList& fields);
  CmmStatus FormatRecord(const QString& rest);
  CmmStatus ValueRecord(const QStringList& fields);
  CmmStatus NameRecord(const QString& rest);
  CmmStatus IdentRecord(const QString& rest);
  CmmStatus ReportRecord(const QString& rest);
  // Finishes the report of the current feature: the value table and the
  // pattern as they stand, to the report handler.
  void FinishReport(FeatureReport report, ReportFormat format);

  // Motion and probing against the part.
  bool Collides(Vec3 centre) const;
  bool PathCollides(Vec3 from, Vec3 to) const;
  std::optional<double> ContactDistance(Vec3 start, Vec3 direction, double search) const;

  void FillPatternTable(const PatternResult& result);
  void FillGraph(const PatternResult& result);
  ValueTable CircleTable(const CircleResult& circle) const;

  std::shared_ptr<CoreDataStore> store_;
  Part part_;
  std::mt19937_64 rng_;
  double probeDiameter_ = 2.0;
  Vec3 probe_;
  bool commandInches_ = false;    // unit of the lengths in the commands ("UN")
  bool featureOpen_ = false;      // a pattern was begun and has not been kept yet
  bool featureReported_ = false;  // an "RP" reported the pattern begun last
  QString lastMessage_;

  std::unique_ptr<PatternInProgress> patternInProgress_;
  std::unique_ptr<CircleInProgress> circle_;
  std::vector<CircleResult> circles_;
  std::optional<PatternResult> pattern_;
  std::optional<ReportFormat> currentFormat_;
  FeatureReport pendingReport_;
  std::vector<FeatureReport> reports_;
  std::function<void(const FeatureReport&)> reportHandler_;
  std::vector<LogEntry> log_;
};

}  // namespace corvimo::host
