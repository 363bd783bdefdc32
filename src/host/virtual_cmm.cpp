// The command loop of the virtual machine: a command's text split into its
// fields, run by its mnemonic, its status written to S0 and logged; and the
// commands that only ask or set ("PR", "UN").
#include "host/virtual_cmm.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <map>
#include <utility>

#include "host/command_list.h"
#include "host/evaluation.h"
#include "host/virtual_cmm_internal.h"

namespace corvimo::host {
namespace {

constexpr std::size_t kLogLimit = 4000;

// Numbers beyond any machine's reach are refused, so that no length or
// angle the commands carry can overflow on its way through the arithmetic.
constexpr double kLargestNumber = 1e6;

}  // namespace

const QStringList kToleranceKeys = {QStringLiteral("D"), QStringLiteral("X"), QStringLiteral("Y"),
                                    QStringLiteral("Z"), QStringLiteral("R"), QStringLiteral("A"),
                                    QStringLiteral("P"), QStringLiteral("F")};

// Splits "a,b,c" into at most `most` fields, the last taking the rest of the
// text (it may be a name with commas); fields are trimmed.
QStringList Fields(const QString& rest, int most) {
  QStringList out;
  if (rest.trimmed().isEmpty()) return out;
  qsizetype from = 0;
  while (true) {
    const qsizetype comma = rest.indexOf(QLatin1Char(','), from);
    if (comma < 0 || (most > 0 && out.size() == most - 1)) {
      out << rest.mid(from).trimmed();
      return out;
    }
    out << rest.mid(from, comma - from).trimmed();
    from = comma + 1;
  }
}

bool ToNumber(const QString& text, double& value) {
  bool ok = false;
  value = QLocale::c().toDouble(text, &ok);
  return ok && std::isfinite(value) && std::abs(value) <= kLargestNumber;
}

bool ToWhole(const QString& text, int& value) {
  bool ok = false;
  value = text.toInt(&ok);
  return ok;
}

VirtualCmm::VirtualCmm(std::shared_ptr<CoreDataStore> store, Part part) : store_(std::move(store)) {
  commandInches_ = store_->Inches();
  SetPart(std::move(part));
}

VirtualCmm::~VirtualCmm() = default;

void VirtualCmm::SetPart(Part part) {
  part_ = std::move(part);
  rng_.seed(part_.seed);
  probe_ = HomePosition();
}

Vec3 VirtualCmm::HomePosition() const {
  double tallest = 0;
  for (const PartFeature& f : part_.features)
    if (f.form == FeatureForm::Boss) tallest = std::max(tallest, f.height);
  return part_.At({0, 0}, tallest + 50);
}

double VirtualCmm::ToMm(double value) const { return commandInches_ ? value * kMmPerInch : value; }

double VirtualCmm::ToHostUnits(double mm) const { return store_->Inches() ? mm / kMmPerInch : mm; }

CmmStatus VirtualCmm::Fail(CmmStatus status, const QString& message) {
  lastMessage_ = message;
  return status;
}

CmmStatus VirtualCmm::ReadNumbers(const QStringList& fields, qsizetype first, std::span<double> values) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    const QString& field = fields[first + static_cast<qsizetype>(i)];
    if (!ToNumber(field, values[i]))
      return Fail(CmmStatus::BadArgument, QStringLiteral("\"%1\" is not a number").arg(field));
  }
  return CmmStatus::Ok;
}

CmmStatus VirtualCmm::Execute(const QString& command) {
  lastMessage_.clear();
  const QString text = command.trimmed();
  CmmStatus status = CmmStatus::Ok;
  if (text.isEmpty()) {
    status = Fail(CmmStatus::UnknownCommand, QStringLiteral("empty command"));
  } else if (text.startsWith(QLatin1Char('#'))) {
    status = CmmStatus::Ok;  // a note: nothing to do
  } else if (text.size() > 2 && !text[2].isSpace()) {
    status = Fail(CmmStatus::UnknownCommand, QStringLiteral("\"%1\" is not a command").arg(text));
  } else {
    // Drop the one blank after the mnemonic; free texts keep the rest.
    QString rest = text.mid(2);
    if (!rest.isEmpty()) rest.remove(0, 1);
    try {
      status = Run(text.left(2).toUpper(), rest);
    } catch (const std::exception& e) {
      // The host's event loop runs this; nothing may escape into it.
      status = Fail(CmmStatus::BadArgument, QString::fromUtf8(e.what()));
    }
  }
  store_->SetStatus(static_cast<std::int16_t>(status));
  if (log_.size() >= kLogLimit) log_.erase(log_.begin(), log_.begin() + kLogLimit / 2);
  log_.push_back({command, status});
  return status;
}

CmmStatus VirtualCmm::Run(const QString& m, const QString& rest) {
  if (m == QLatin1String("PR")) return ProbeQuery();
  if (m == QLatin1String("UN")) return Units(Fields(rest));
  if (m == QLatin1String("BP")) return BeginPattern(Fields(rest, 5));
  if (m == QLatin1String("PN")) return PatternNominal(Fields(rest));
  if (m == QLatin1String("TL")) return ToleranceRecord(Fields(rest));
  if (m == QLatin1String("CS")) return CircleStart(Fields(rest));
  if (m == QLatin1String("GO")) return Move(Fields(rest));
  if (m == QLatin1String("MA")) return ArcMove(Fields(rest));
  if (m == QLatin1String("RT")) return Retract(Fields(rest));
  if (m == QLatin1String("PT")) return Touch(Fields(rest));
  if (m == QLatin1String("CE")) return CircleEnd(Fields(rest));
  if (m == QLatin1String("RC")) return CircleReportRecord(rest);
  if (m == QLatin1String("EP")) return EndPattern();
  if (m == QLatin1String("EJ")) {
    CommitFeature();
    return CmmStatus::Ok;
  }
  if (m == QLatin1String("DT")) return Evaluate(Fields(rest));
  if (m == QLatin1String("FM")) return FormatRecord(rest);
  if (m == QLatin1String("DV")) return ValueRecord(Fields(rest));
  if (m == QLatin1String("SF")) return NameRecord(rest);
  if (m == QLatin1String("ID")) return IdentRecord(rest);
  if (m == QLatin1String("RP")) return ReportRecord(rest);
  return Fail(CmmStatus::UnknownCommand, QStringLiteral("\"%1\" is not a command").arg(m));
}

// ---------------------------------------------------------------- queries

CmmStatus VirtualCmm::ProbeQuery() {
  const double size = ToHostUnits(probeDiameter_);
  store_->Modify([&](CoreDataBlock& b) { b.probeSize = size; });
  return CmmStatus::Ok;
}

CmmStatus VirtualCmm::Units(const QStringList& f) {
  if (f.size() != 1) return Fail(CmmStatus::BadArgument, QStringLiteral("UN takes MM or IN"));
  const QString u = f[0].toUpper();
  if (u == QLatin1String("MM"))
    commandInches_ = false;
  else if (u == QLatin1String("IN"))
    commandInches_ = true;
  else
    return Fail(CmmStatus::BadArgument, QStringLiteral("unit \"%1\" is neither MM nor IN").arg(f[0]));
  return CmmStatus::Ok;
}

}  // namespace corvimo::host
