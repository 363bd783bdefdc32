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
#include "host/fitting.h"

namespace corvimo::host {
namespace {

constexpr double kEpsilon = 1e-9;
constexpr std::size_t kLogLimit = 4000;
const QStringList kToleranceKeys = {QStringLiteral("D"), QStringLiteral("X"), QStringLiteral("Y"),
                                    QStringLiteral("Z"), QStringLiteral("R"), QStringLiteral("A"),
                                    QStringLiteral("P"), QStringLiteral("F")};

// Splits "a,b,c" into at most `most` fields, the last taking the rest of the
// text (it may be a name with commas); fields are trimmed.
QStringList Fields(const QString& rest, int most = -1) {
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

// Numbers beyond any machine's reach are refused, so that no length or
// angle the commands carry can overflow on its way through the arithmetic.
constexpr double kLargestNumber = 1e6;

bool ToNumber(const QString& text, double& value) {
  bool ok = false;
  value = QLocale::c().toDouble(text, &ok);
  return ok && std::isfinite(value) && std::abs(value) <= kLargestNumber;
}

// Steps of at most `step` along a path of `length`, between 1 and a cap.
int StepsAlong(double length, double step, int least) {
  const double n = std::ceil(length / step);
  if (!(n < 20000)) return 20000;
  return std::max(least, static_cast<int>(n));
}

bool ToWhole(const QString& text, int& value) {
  bool ok = false;
  value = text.toInt(&ok);
  return ok;
}

std::optional<Plane> PlaneOf(const QString& text) {
  const QString p = text.toUpper();
  if (p == QLatin1String("XY")) return Plane::XY;
  if (p == QLatin1String("YZ")) return Plane::YZ;
  if (p == QLatin1String("ZX")) return Plane::ZX;
  return std::nullopt;
}

double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Radius of the section of a ball (centre height w, radius r) at the height
// of the slab [lo, hi] nearest to its centre; 0 when the ball misses it.
double SectionRadius(double w, double lo, double hi, double r) {
  const double dz = w - std::clamp(w, lo, hi);
  if (std::abs(dz) >= r) return 0;
  return std::sqrt(r * r - dz * dz);
}

double Distance(Vec2 a, Vec2 b) { return std::hypot(a.u - b.u, a.v - b.v); }

// How one circle of a pattern is judged under the host's rules: in the
// pattern's plane, as a hole or a boss, its position's MMC bonus from its
// own size.
EvaluationRules CircleRules(EvaluationRules host, Plane plane, const CircleResult& circle) {
  host.plane = static_cast<int>(plane);
  host.internalFeature = circle.internal;
  host.patternMmcBonus.reset();
  return host;
}

// The value-table rows of the plane's axes, first, second and normal.
void AxisRows(Plane plane, int& first, int& second, int& normal) {
  const PlaneAxes a = AxesOf(plane);
  first = kRowX + a.first;
  second = kRowX + a.second;
  normal = kRowX + a.normal;
}

}  // namespace

struct VirtualCmm::CircleInProgress {
  int index = 0;
  Vec3 nominalCentre;
  double nominalDiameter = 0;
  int expected = 0;
  ProbeComp comp = ProbeComp::Internal;
  std::vector<Vec3> points;
};

struct VirtualCmm::PatternInProgress {
  int kind = 14;
  Plane plane = Plane::XY;
  int count = 0;
  bool automatic = true;
  QString name;
  bool hasNominal = false;
  Vec3 origin;  // millimetres
  double patternDiameter = 0;
  double startAngle = 0;
  double angleStep = 0;
  int count1 = 0, count2 = 0, order = 1;
  double spacing1 = 0, spacing2 = 0;
  std::map<QString, Tolerance> tolerances;  // as the TL records gave them; millimetres, "A" in degrees
  ProbeComp comp = ProbeComp::Internal;

  // The zone a value-table row takes from the TL record of `key`, as columns
  // 2 and 3 keep it. TL carries what the host's own table carries in those
  // columns: plus and minus tolerances, or under limit tolerancing the upper
  // and lower limits of the pattern's quantity of that key (what an agent
  // copies from the current feature comes back unchanged). `scale` turns
  // that quantity into the row's: 2 for a pattern diameter judged by the
  // radius's zone, 0.5 for a hole's radius judged by the diameter's. `shift`
  // carries limits from the pattern's nominal to the row's: a circle's
  // centre lies away from the pattern's, tolerances do not care.
  Tolerance Zone(const QString& key, bool limits, double scale = 1, double shift = 0) const {
    const auto it = tolerances.find(key);
    const Tolerance t = it == tolerances.end() ? Tolerance{} : it->second;
    if (!limits) return {t.plus * scale, t.minus * scale};
    return {t.plus * scale + shift, t.minus * scale + shift};
  }
};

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

CmmStatus VirtualCmm::MoveProbeTo(Vec3 target, const QString& what) {
  if (PathCollides(probe_, target))
    return Fail(CmmStatus::Collision, QStringLiteral("the %1 would run the probe into the part").arg(what));
  probe_ = target;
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

// --------------------------------------------------------------- patterns

CmmStatus VirtualCmm::BeginPattern(const QStringList& f) {
  if (f.size() != 5)
    return Fail(CmmStatus::BadArgument, QStringLiteral("BP takes kind,plane,count,mode,name"));
  auto p = std::make_unique<PatternInProgress>();
  const std::optional<Plane> plane = PlaneOf(f[1]);
  const QString mode = f[3].toUpper();
  if (!ToWhole(f[0], p->kind) || (p->kind != 14 && p->kind != 15))
    return Fail(CmmStatus::BadArgument, QStringLiteral("pattern kind \"%1\" is not 14 or 15").arg(f[0]));
  if (!plane)
    return Fail(CmmStatus::BadArgument, QStringLiteral("plane \"%1\" is not XY, YZ or ZX").arg(f[1]));
  if (!ToWhole(f[2], p->count) || p->count < 1 || p->count > kMaxGraphCircles)
    return Fail(CmmStatus::BadArgument, QStringLiteral("circle count \"%1\" is out of range").arg(f[2]));
  if (mode != QLatin1String("AUTO") && mode != QLatin1String("MAN"))
    return Fail(CmmStatus::BadArgument, QStringLiteral("mode \"%1\" is neither AUTO nor MAN").arg(f[3]));
  p->plane = *plane;
  p->automatic = mode == QLatin1String("AUTO");
  p->name = f[4];
  patternInProgress_ = std::move(p);
  featureOpen_ = true;
  featureReported_ = false;
  circle_.reset();
  circles_.clear();
  pattern_.reset();
  pendingReport_ = {};
  store_->Modify([&](CoreDataBlock& b) { b.plane = static_cast<std::int16_t>(*plane); });
  return CmmStatus::Ok;
}

CmmStatus VirtualCmm::PatternNominal(const QStringList& f) {
  if (!patternInProgress_) return Fail(CmmStatus::OutOfSequence, QStringLiteral("PN before BP"));
  PatternInProgress& p = *patternInProgress_;
  const int expected = p.kind == 14 ? 6 : 8;
  if (f.size() != expected)
    return Fail(CmmStatus::BadArgument, QStringLiteral("PN of this pattern takes %1 fields").arg(expected));
  double v[6] = {};
  if (const CmmStatus read = ReadNumbers(f, 0, std::span(v).first(p.kind == 14 ? 6 : 3));
      read != CmmStatus::Ok)
    return read;
  p.origin = {ToMm(v[0]), ToMm(v[1]), ToMm(v[2])};
  if (p.kind == 14) {
    p.patternDiameter = ToMm(v[3]);
    p.startAngle = v[4];
    p.angleStep = v[5];
    if (!(p.patternDiameter > 0))
      return Fail(CmmStatus::BadArgument, QStringLiteral("pattern diameter not above 0"));
  } else {
    double s1 = 0, s2 = 0;
    if (!ToWhole(f[3], p.count1) || !ToWhole(f[4], p.count2) || !ToNumber(f[5], s1) || !ToNumber(f[6], s2) ||
        !ToWhole(f[7], p.order) || p.count1 < 1 || p.count2 < 1 || p.count1 * p.count2 != p.count)
      return Fail(CmmStatus::BadArgument,
                  QStringLiteral("PN fields do not describe a grid of %1 circles").arg(p.count));
    p.spacing1 = ToMm(s1);
    p.spacing2 = ToMm(s2);
  }
  p.hasNominal = true;
  return CmmStatus::Ok;
}

CmmStatus VirtualCmm::ToleranceRecord(const QStringList& f) {
  if (!patternInProgress_) return Fail(CmmStatus::OutOfSequence, QStringLiteral("TL before BP"));
  if (f.size() != 3) return Fail(CmmStatus::BadArgument, QStringLiteral("TL takes key,plus,minus"));
  const QString key = f[0].toUpper();
  Tolerance t;
  if (!kToleranceKeys.contains(key))
    return Fail(CmmStatus::BadArgument, QStringLiteral("tolerance key \"%1\" is unknown").arg(f[0]));
  if (!ToNumber(f[1], t.plus) || !ToNumber(f[2], t.minus))
    return Fail(CmmStatus::BadArgument, QStringLiteral("TL tolerances must be numbers"));
  if (key != QLatin1String("A")) t = {ToMm(t.plus), ToMm(t.minus)};
  patternInProgress_->tolerances[key] = t;
  return CmmStatus::Ok;
}

// ---------------------------------------------------------------- circles

CmmStatus VirtualCmm::CircleStart(const QStringList& f) {
  if (!patternInProgress_) return Fail(CmmStatus::OutOfSequence, QStringLiteral("CS before BP"));
  if (circle_)
    return Fail(CmmStatus::OutOfSequence, QStringLiteral("CS while circle %1 is open").arg(circle_->index));
  if (f.size() != 7)
    return Fail(CmmStatus::BadArgument, QStringLiteral("CS takes index,x,y,z,diameter,touches,comp"));
  auto c = std::make_unique<CircleInProgress>();
  double v[4] = {};
  if (const CmmStatus read = ReadNumbers(f, 1, v); read != CmmStatus::Ok) return read;
  if (!ToWhole(f[0], c->index) || c->index < 1 || c->index > patternInProgress_->count)
    return Fail(CmmStatus::BadArgument,
                QStringLiteral("circle index \"%1\" is not in the pattern").arg(f[0]));
  if (!ToWhole(f[5], c->expected) || c->expected < 3)
    return Fail(CmmStatus::BadArgument, QStringLiteral("a circle needs at least 3 touches"));
  const QString comp = f[6].toUpper();
  if (comp == QLatin1String("INT"))
    c->comp = ProbeComp::Internal;
  else if (comp == QLatin1String("EXT"))
    c->comp = ProbeComp::External;
  else if (comp == QLatin1String("OFF"))
    c->comp = ProbeComp::Off;
  else
    return Fail(CmmStatus::BadArgument,
                QStringLiteral("compensation \"%1\" is not INT, EXT or OFF").arg(f[6]));
  c->nominalCentre = {ToMm(v[0]), ToMm(v[1]), ToMm(v[2])};
  c->nominalDiameter = ToMm(v[3]);
  if (!(c->nominalDiameter > 0))
    return Fail(CmmStatus::BadArgument, QStringLiteral("circle diameter not above 0"));
  patternInProgress_->comp = c->comp;
  circle_ = std::move(c);
  return CmmStatus::Ok;
}

CmmStatus VirtualCmm::Move(const QStringList& f) {
  if (f.size() != 3 && f.size() != 6)
    return Fail(CmmStatus::BadArgument, QStringLiteral("GO takes x,y,z[,i,j,k]"));
  double v[6] = {};
  if (const CmmStatus read = ReadNumbers(f, 0, std::span(v).first(static_cast<std::size_t>(f.size())));
      read != CmmStatus::Ok)
    return read;
  Vec3 target{ToMm(v[0]), ToMm(v[1]), ToMm(v[2])};
  if (f.size() == 6) {
    const Vec3 d{v[3], v[4], v[5]};
    if (d.Length() < kEpsilon)
      return Fail(CmmStatus::BadArgument, QStringLiteral("GO offset direction is zero"));
    target = target + (probeDiameter_ / 2 / d.Length()) * d;
  }
  return MoveProbeTo(target, QStringLiteral("move"));
}

CmmStatus VirtualCmm::ArcMove(const QStringList& f) {
  if (!patternInProgress_) return Fail(CmmStatus::OutOfSequence, QStringLiteral("MA before BP"));
  if (f.size() != 4) return Fail(CmmStatus::BadArgument, QStringLiteral("MA takes x,y,z,angle"));
  double v[4] = {};
  if (const CmmStatus read = ReadNumbers(f, 0, v); read != CmmStatus::Ok) return read;
  const Plane plane = patternInProgress_->plane;
  const Vec2 centre = ToPlane(plane, {ToMm(v[0]), ToMm(v[1]), ToMm(v[2])});
  const Vec2 start = ToPlane(plane, probe_);
  const double w = NormalOf(plane, probe_);
  const double radius = Distance(start, centre);
  const double a0 = std::atan2(start.v - centre.v, start.u - centre.u);
  const double sweep = v[3] * kPi / 180.0;
  const double r = probeDiameter_ / 2;
  const int steps = StepsAlong(std::abs(sweep) * radius, r / 4, 8);
  Vec3 at = probe_;
  for (int i = 1; i <= steps; ++i) {
    const double a = a0 + sweep * i / steps;
    at = FromPlane(plane, centre.u + radius * std::cos(a), centre.v + radius * std::sin(a), w);
    if (Collides(at))
      return Fail(CmmStatus::Collision, QStringLiteral("the arc would run the probe into the part"));
  }
  probe_ = at;
  return CmmStatus::Ok;
}

CmmStatus VirtualCmm::Retract(const QStringList& f) {
  if (!patternInProgress_) return Fail(CmmStatus::OutOfSequence, QStringLiteral("RT before BP"));
  double w = 0;
  if (f.size() != 1 || !ToNumber(f[0], w))
    return Fail(CmmStatus::BadArgument, QStringLiteral("RT takes a height"));
  Vec3 target = probe_;
  target[AxesOf(patternInProgress_->plane).normal] = ToMm(w);
  return MoveProbeTo(target, QStringLiteral("retract"));
}

CmmStatus VirtualCmm::Touch(const QStringList& f) {
  if (!circle_) return Fail(CmmStatus::OutOfSequence, QStringLiteral("PT outside a circle (no CS)"));
  if (f.size() != 7) return Fail(CmmStatus::BadArgument, QStringLiteral("PT takes x,y,z,i,j,k,approach"));
  // A touch beyond the announced count means the list and the machine no
  // longer agree on which circle is being measured.
  if (static_cast<int>(circle_->points.size()) >= circle_->expected)
    return Fail(
        CmmStatus::OutOfSequence,
        QStringLiteral("circle %1 was announced with %2 touches").arg(circle_->index).arg(circle_->expected));
  double v[7] = {};
  if (const CmmStatus read = ReadNumbers(f, 0, v); read != CmmStatus::Ok) return read;
  const Plane plane = patternInProgress_->plane;
  const Vec3 surface{ToMm(v[0]), ToMm(v[1]), ToMm(v[2])};
  Vec3 dir{v[3], v[4], v[5]};
  dir[AxesOf(plane).normal] = 0;  // touches run in the working plane
  if (dir.Length() < 0.5)
    return Fail(CmmStatus::BadArgument, QStringLiteral("PT direction does not lie in the plane"));
  dir = (1.0 / dir.Length()) * dir;
  const double approach = ToMm(v[6]);
  if (approach < 0) return Fail(CmmStatus::BadArgument, QStringLiteral("PT approach distance is negative"));
  const double r = probeDiameter_ / 2;
  const double search = std::max(2 * approach, 1.0);

  Vec3 pre = surface - (approach + r) * dir;
  std::optional<double> contact;
  if (patternInProgress_->automatic) {
    if (PathCollides(probe_, pre))
      return Fail(CmmStatus::Collision,
                  QStringLiteral("the approach to the touch would run the probe into the part"));
    probe_ = pre;
    contact = ContactDistance(pre, dir, search);
  } else {
    // The operator guides the probe by hand: no collisions, a slightly
    // different angle each time, and a height inside the feature's wall.
    const double jitter = std::uniform_real_distribution<double>(-2.0, 2.0)(rng_) * kPi / 180.0;
    const PlaneAxes axes = AxesOf(plane);
    const double du = dir[axes.first], dv = dir[axes.second];
    dir[axes.first] = du * std::cos(jitter) - dv * std::sin(jitter);
    dir[axes.second] = du * std::sin(jitter) + dv * std::cos(jitter);
    const Vec3 centre = circle_->nominalCentre;
    const Vec3 toSurface = surface - centre;
    const double radius = std::hypot(toSurface[axes.first], toSurface[axes.second]);
    const bool outward = Dot(toSurface, dir) >= 0;
    pre = centre + (outward ? radius - approach - r : -(radius + approach + r)) * dir;
    pre[axes.normal] = surface[axes.normal];
    const double reach = 2 * (radius + approach + r);
    contact = ContactDistance(pre, dir, reach);
    if (!contact) {
      // Probed at the wrong height: the operator goes half way up the wall
      // of the feature nearest to the nominal centre.
      const Vec2 uv = ToPlane(plane, centre);
      const PartFeature* nearest = nullptr;
      for (const PartFeature& f : part_.features)
        if (nearest == nullptr || Distance(uv, f.Actual()) < Distance(uv, nearest->Actual())) nearest = &f;
      const double height = nearest != nullptr && nearest->form == FeatureForm::Boss ? nearest->height / 2
                                                                                     : -part_.thickness / 2;
      pre = part_.At(ToPlane(plane, pre), height);
      contact = ContactDistance(pre, dir, reach);
    }
    probe_ = pre;
  }
  if (!contact) return Fail(CmmStatus::NoMaterial, QStringLiteral("the touch found no material"));

  Vec3 centre = pre + *contact * dir;
  const double sigma = part_.noise;
  if (sigma > 0) {
    std::normal_distribution<double> noise(0.0, sigma);
    centre = centre + Vec3{noise(rng_), noise(rng_), noise(rng_)};
  }
  circle_->points.push_back(circle_->comp == ProbeComp::Off ? centre : centre + r * dir);
  return CmmStatus::Ok;
}

CmmStatus VirtualCmm::CircleEnd(const QStringList& f) {
  if (!circle_) return Fail(CmmStatus::OutOfSequence, QStringLiteral("CE without CS"));
  int index = 0;
  if (f.size() != 1 || !ToWhole(f[0], index) || index != circle_->index)
    return Fail(CmmStatus::OutOfSequence, QStringLiteral("CE does not close circle %1").arg(circle_->index));
  // A circle fitted through fewer touches than announced would pass for a
  // full measurement; the circle stays open for the touches still missing.
  if (static_cast<int>(circle_->points.size()) < circle_->expected)
    return Fail(CmmStatus::OutOfSequence, QStringLiteral("circle %1 has %2 of %3 touches")
                                              .arg(index)
                                              .arg(circle_->points.size())
                                              .arg(circle_->expected));
  std::unique_ptr<CircleInProgress> c = std::move(circle_);
  const Plane plane = patternInProgress_->plane;
  std::vector<Vec2> uv;
  double height = 0;
  for (const Vec3& p : c->points) {
    uv.push_back(ToPlane(plane, p));
    height += NormalOf(plane, p);
  }
  const CircleFit fit = FitCircle(uv);
  if (!fit.ok)
    return Fail(CmmStatus::FitFailed,
                QStringLiteral("circle %1: %2 touches do not make a circle").arg(index).arg(uv.size()));
  CircleResult result;
  result.index = c->index;
  result.nominalCentre = c->nominalCentre;
  result.nominalDiameter = c->nominalDiameter;
  result.centre = FromPlane(plane, fit.centre.u, fit.centre.v, height / static_cast<double>(uv.size()));
  result.diameter = 2 * fit.radius;
  result.form = fit.form;
  result.position = 2 * Distance(fit.centre, ToPlane(plane, c->nominalCentre));
  result.internal = c->comp != ProbeComp::External;
  result.points = std::move(c->points);
  result.table = CircleTable(result);
  std::erase_if(circles_, [&](const CircleResult& r) { return r.index == result.index; });
  circles_.push_back(std::move(result));
  return CmmStatus::Ok;
}

// One row of a value table: actual, nominal and its zone as the host keeps
// it in columns 2 and 3 (a one-sided row has only column 2). `conv` turns
// millimetres into the host's units.
template <class Convert>
void PutTableRow(ValueTable& t, int row, double actual, double nominal, const Tolerance& zone, Convert conv) {
  double* r = t.values[row];
  r[kActual] = conv(actual);
  r[kNominal] = conv(nominal);
  r[kPlusTol] = conv(zone.plus);
  if (!IsOneSidedRow(row)) r[kMinusTol] = conv(zone.minus);
  t.measuredRow[row] = 1;
}

ValueTable VirtualCmm::CircleTable(const CircleResult& circle) const {
  ValueTable t{};
  const PatternInProgress& p = *patternInProgress_;
  const bool limits = store_->With([](const CoreDataBlock& b) { return b.limitTolerancing != 0; });
  auto put = [&](int row, double actual, double nominal, const Tolerance& zone) {
    PutTableRow(t, row, actual, nominal, zone, [&](double v) { return ToHostUnits(v); });
  };
  for (int axis = 0; axis < 3; ++axis) {
    const double shift = circle.nominalCentre[axis] - p.origin[axis];
    put(kRowX + axis, circle.centre[axis], circle.nominalCentre[axis],
        p.Zone(kToleranceKeys[1 + axis], limits, 1, shift));
  }
  // A circle's size is judged by the hole diameter's zone, as a diameter and
  // as a radius; "R" belongs to the pattern circle.
  put(kRowDiameter, circle.diameter, circle.nominalDiameter, p.Zone(QStringLiteral("D"), limits));
  put(kRowRadiusOfSize, circle.diameter / 2, circle.nominalDiameter / 2,
      p.Zone(QStringLiteral("D"), limits, 0.5));
  put(kRowPosition, 0, 0, p.Zone(QStringLiteral("P"), limits));
  t.measuredRow[kRowPosition] = 0;  // computed from the axis rows
  put(kRowForm, circle.form, 0, p.Zone(QStringLiteral("F"), limits));
  const EvaluationRules host = store_->With([](const CoreDataBlock& b) { return RulesOf(b); });
  EvaluateAll(t, CircleRules(host, p.plane, circle));
  return t;
}

CmmStatus VirtualCmm::CircleReportRecord(const QString& rest) {
  const QStringList f = Fields(rest, 2);
  int index = 0;
  if (f.size() != 2 || !ToWhole(f[0], index))
    return Fail(CmmStatus::BadArgument, QStringLiteral("RC takes index,format"));
  QString error;
  const std::optional<ReportFormat> format = ParseReportFormat(f[1], &error);
  if (!format) return Fail(CmmStatus::BadArgument, error);
  const auto it =
      std::find_if(circles_.begin(), circles_.end(), [&](const CircleResult& c) { return c.index == index; });
  if (it == circles_.end())
    return Fail(CmmStatus::OutOfSequence, QStringLiteral("circle %1 has not been measured").arg(index));
  pendingReport_.circles.push_back({index, *format, it->table});
  return CmmStatus::Ok;
}

CmmStatus VirtualCmm::EndPattern() {
  if (!patternInProgress_) return Fail(CmmStatus::OutOfSequence, QStringLiteral("EP before BP"));
  if (circle_)
    return Fail(CmmStatus::OutOfSequence, QStringLiteral("EP while circle %1 is open").arg(circle_->index));
  const PatternInProgress& p = *patternInProgress_;
  if (!p.hasNominal)
    return Fail(CmmStatus::OutOfSequence, QStringLiteral("EP before the pattern's nominal (PN)"));
  std::vector<const CircleResult*> byIndex(static_cast<std::size_t>(p.count), nullptr);
  for (const CircleResult& c : circles_) byIndex[static_cast<std::size_t>(c.index - 1)] = &c;
  for (int k = 0; k < p.count; ++k)
    if (byIndex[static_cast<std::size_t>(k)] == nullptr)
      return Fail(CmmStatus::OutOfSequence, QStringLiteral("circle %1 has not been measured").arg(k + 1));

  PatternResult result;
  result.kind = p.kind;
  result.name = p.name;
  result.plane = p.plane;
  result.nominalOrigin = p.origin;
  std::vector<Vec2> centres;
  double height = 0, diameterSum = 0, nominalDiameterSum = 0;
  for (const CircleResult* c : byIndex) {
    centres.push_back(ToPlane(p.plane, c->centre));
    height += NormalOf(p.plane, c->centre);
    diameterSum += c->diameter;
    nominalDiameterSum += c->nominalDiameter;
    result.circles.push_back(*c);
  }
  const double n = static_cast<double>(p.count);
  height /= n;

  if (p.kind == 14) {
    const CircleFit fit = FitCircle(centres);
    if (!fit.ok)
      return Fail(CmmStatus::FitFailed, QStringLiteral("the circle centres do not make a bolt circle"));
    // The pattern's turn: the mean of each hole's angular departure.
    const double step = p.angleStep == 0 ? 360.0 / p.count : p.angleStep;
    double sx = 0, sy = 0;
    for (int k = 0; k < p.count; ++k) {
      const Vec2 c = centres[static_cast<std::size_t>(k)];
      const double measured = std::atan2(c.v - fit.centre.v, c.u - fit.centre.u);
      const double nominal = (p.startAngle + k * step) * kPi / 180.0;
      sx += std::cos(measured - nominal);
      sy += std::sin(measured - nominal);
    }
    result.origin = FromPlane(p.plane, fit.centre.u, fit.centre.v, height);
    result.nominalDiameter = p.patternDiameter;
    result.diameter = 2 * fit.radius;
    result.nominalAngle = p.startAngle;
    result.angle = p.startAngle + std::atan2(sy, sx) * 180.0 / kPi;
    result.form = fit.form;
  } else {
    std::vector<Vec2> nominal;
    for (int k = 0; k < p.count; ++k) {
      const int i = k % p.count1, j = k / p.count1;
      const Vec2 o = ToPlane(p.plane, p.origin);
      nominal.push_back({o.u + i * p.spacing1, o.v + j * p.spacing2});
    }
    const RigidFit fit = FitRigid(nominal, centres);
    double worst = 0;
    for (int k = 0; k < p.count; ++k)
      worst = std::max(worst, Distance(fit.Map(nominal[static_cast<std::size_t>(k)]),
                                       centres[static_cast<std::size_t>(k)]));
    const Vec2 origin = fit.Map(nominal[0]);
    result.origin = FromPlane(p.plane, origin.u, origin.v, height);
    result.nominalDiameter = nominalDiameterSum / n;
    result.diameter = diameterSum / n;
    result.nominalAngle = 0;
    result.angle = fit.angle * 180.0 / kPi;
    result.form = 2 * worst;
  }
  result.position = 2 * Distance(ToPlane(p.plane, result.origin), ToPlane(p.plane, p.origin));
  FillPatternTable(result);
  FillGraph(result);
  pattern_ = std::move(result);
  return CmmStatus::Ok;
}

void VirtualCmm::FillPatternTable(const PatternResult& result) {
  const PatternInProgress& p = *patternInProgress_;
  store_->Modify([&](CoreDataBlock& b) {
    ValueTable& t = b.table;
    t = ValueTable{};
    const bool limits = b.limitTolerancing != 0;
    const bool inches = b.inches != 0;
    auto put = [&](int row, double actual, double nominal, const Tolerance& zone, bool lengths = true) {
      PutTableRow(t, row, actual, nominal, zone,
                  [&](double v) { return lengths && inches ? v / kMmPerInch : v; });
    };
    auto zone = [&](const char* key, double scale = 1) {
      return p.Zone(QString::fromLatin1(key), limits, scale);
    };
    put(kRowAngle, result.angle, result.nominalAngle, zone("A"), false);
    for (int axis = 0; axis < 3; ++axis)
      put(kRowX + axis, result.origin[axis], result.nominalOrigin[axis],
          p.Zone(kToleranceKeys[1 + axis], limits));
    if (result.kind == 14) {
      // The size rows of a bolt circle are the pattern circle's, all judged
      // by its radius's zone: a circle in tolerance as a radius is in
      // tolerance as a diameter.
      put(kRowRadius, result.diameter / 2, result.nominalDiameter / 2, zone("R"));
      put(kRowDiameter, result.diameter, result.nominalDiameter, zone("R", 2));
      put(kRowRadiusOfSize, result.diameter / 2, result.nominalDiameter / 2, zone("R"));
    } else {
      // A grid's size rows are its holes' mean size.
      put(kRowDiameter, result.diameter, result.nominalDiameter, zone("D"));
      put(kRowRadiusOfSize, result.diameter / 2, result.nominalDiameter / 2, zone("D", 0.5));
    }
    put(kRowPosition, 0, 0, zone("P"));
    t.measuredRow[kRowPosition] = 0;  // EvaluateRow makes it from the axis rows
    put(kRowForm, result.form, 0, zone("F"));
    b.plane = static_cast<std::int16_t>(result.plane);
    b.featureType = result.kind == 14 ? 5 : 29;
    b.internalFeature = p.comp == ProbeComp::External ? 0 : 1;
    // Moving the pattern moves every hole: it may move as far as the hole
    // nearest to maximum material allows, so that hole's bonus is the
    // pattern's. (Each hole's own table keeps its own.) The rules come from
    // this block: the store is locked here.
    const EvaluationRules host = RulesOf(b);
    double bonus = std::numeric_limits<double>::infinity();
    for (const CircleResult& c : result.circles)
      bonus = std::min(bonus, SizeBonus(c.table, CircleRules(host, p.plane, c)));
    b.patternMmcBonusSet = result.circles.empty() ? 0 : 1;
    b.patternMmcBonus = result.circles.empty() ? 0 : bonus;
    EvaluateAll(t, RulesOf(b));
  });
}

void VirtualCmm::FillGraph(const PatternResult& result) {
  store_->Modify([&](CoreDataBlock& b) {
    GraphData& g = b.graph;
    const double unit = b.inches != 0 ? kMmPerInch : 1.0;
    g.kind = result.kind;
    g.plane = static_cast<std::int32_t>(result.plane);
    g.inches = b.inches;
    g.circleCount = static_cast<std::int32_t>(result.circles.size());
    const Vec2 nominal = ToPlane(result.plane, result.nominalOrigin);
    const Vec2 actual = ToPlane(result.plane, result.origin);
    g.nominalCentreU = nominal.u / unit;
    g.nominalCentreV = nominal.v / unit;
    g.actualCentreU = actual.u / unit;
    g.actualCentreV = actual.v / unit;
    g.nominalPatternDiameter = result.kind == 14 ? result.nominalDiameter / unit : 0;
    g.actualPatternDiameter = result.kind == 14 ? result.diameter / unit : 0;
    for (std::size_t k = 0; k < result.circles.size() && k < std::size(g.circles); ++k) {
      const CircleResult& c = result.circles[k];
      const Vec2 n = ToPlane(result.plane, c.nominalCentre);
      const Vec2 a = ToPlane(result.plane, c.centre);
      g.circles[k] = {n.u / unit,        n.v / unit, c.nominalDiameter / unit, a.u / unit, a.v / unit,
                      c.diameter / unit, 1};
    }
  });
}

// ------------------------------------------------------------ evaluation

CmmStatus VirtualCmm::Evaluate(const QStringList& f) {
  int row = -1;
  if (f.size() != 1 || !ToWhole(f[0], row) || row < 0 || row >= kValueRows)
    return Fail(CmmStatus::BadArgument, QStringLiteral("DT takes a row from 0 to 17"));
  store_->Modify([&](CoreDataBlock& b) { EvaluateRow(b.table, RulesOf(b), row); });
  return CmmStatus::Ok;
}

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
  store_->Modify([&](CoreDataBlock& b) {
    b.table.values[row][column] = value;
    const EvaluationRules rules = RulesOf(b);
    EvaluateRow(b.table, rules, row);
    int first = 0, second = 0, normal = 0;
    AxisRows(static_cast<Plane>(rules.plane), first, second, normal);
    if (row == first || row == second || row == kRowDiameter) EvaluateRow(b.table, rules, kRowPosition);
  });
  if (std::find(pendingReport_.changedRows.begin(), pendingReport_.changedRows.end(), row) ==
      pendingReport_.changedRows.end())
    pendingReport_.changedRows.push_back(row);
  return CmmStatus::Ok;
}

CmmStatus VirtualCmm::NameRecord(const QString& rest) {
  const qsizetype comma = rest.lastIndexOf(QLatin1Char(','));
  int charClass = -1;
  if (comma < 0 || !ToWhole(rest.mid(comma + 1).trimmed(), charClass) || charClass < 0 || charClass > 4)
    return Fail(CmmStatus::BadArgument, QStringLiteral("SF takes a name and a class from 0 to 4"));
  pendingReport_.name = rest.left(comma).trimmed();
  pendingReport_.charClass = charClass;
  return CmmStatus::Ok;
}

CmmStatus VirtualCmm::IdentRecord(const QString& rest) {
  pendingReport_.identification = rest;
  return CmmStatus::Ok;
}

CmmStatus VirtualCmm::ReportRecord(const QString& rest) {
  QString error;
  std::optional<ReportFormat> format = ParseReportFormat(rest.trimmed(), &error);
  if (!format) return Fail(CmmStatus::BadArgument, error);
  FeatureReport report = std::move(pendingReport_);
  pendingReport_ = {};
  featureReported_ = true;
  FinishReport(std::move(report), std::move(*format));
  return CmmStatus::Ok;
}

bool VirtualCmm::ReportUnreportedFeature(const ReportFormat& format) {
  if (!featureOpen_ || featureReported_ || !pattern_) return false;
  FeatureReport report = std::move(pendingReport_);
  pendingReport_ = {};
  featureReported_ = true;
  if (report.name.isEmpty()) report.name = pattern_->name;
  FinishReport(std::move(report), format);
  return true;
}

void VirtualCmm::FinishReport(FeatureReport report, ReportFormat format) {
  report.format = std::move(format);
  store_->With([&](const CoreDataBlock& b) {
    report.featureType = b.featureType;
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

int VirtualCmm::CommitFeature() {
  // The instruction list and an "EJ" in it may both arrive for one feature;
  // it is still one feature.
  const bool open = std::exchange(featureOpen_, false);
  return store_->Modify([open](CoreDataBlock& b) { return open ? ++b.s6a[0] : b.s6a[0]; });
}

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
    b.featureType = pat.kind == 15 ? 29 : 5;
    b.patternMmcBonusSet = 0;
    b.patternMmcBonus = 0;
    b.altitudeMm = depth + 10;
    b.graph = GraphData{};
  });
}

// ------------------------------------------------------ motion and probing

bool VirtualCmm::Collides(Vec3 centre) const {
  const double r = probeDiameter_ / 2;
  const Vec2 uv = ToPlane(part_.plane, centre);
  const double w = part_.HeightAbove(centre);
  const double plate = SectionRadius(w, -part_.thickness, 0, r);
  if (plate > kEpsilon) {
    bool inHole = false;
    for (const PartFeature& f : part_.features) {
      if (f.form == FeatureForm::Hole &&
          Distance(uv, f.Actual()) + plate <= f.ActualDiameter() / 2 + kEpsilon) {
        inHole = true;
        break;
      }
    }
    if (!inHole) return true;
  }
  for (const PartFeature& f : part_.features) {
    if (f.form != FeatureForm::Boss) continue;
    const double section = SectionRadius(w, 0, f.height, r);
    if (section > kEpsilon && Distance(uv, f.Actual()) < f.ActualDiameter() / 2 + section - kEpsilon)
      return true;
  }
  return false;
}

bool VirtualCmm::PathCollides(Vec3 from, Vec3 to) const {
  const double length = (to - from).Length();
  const double r = probeDiameter_ / 2;
  const int steps = StepsAlong(length, r / 4, 1);
  for (int i = 1; i <= steps; ++i) {
    const double s = static_cast<double>(i) / steps;
    if (Collides(from + s * (to - from))) return true;
  }
  return false;
}

std::optional<double> VirtualCmm::ContactDistance(Vec3 start, Vec3 direction, double search) const {
  const double r = probeDiameter_ / 2;
  const Vec2 p = ToPlane(part_.plane, start);
  Vec2 d = ToPlane(part_.plane, direction);
  const double len = std::hypot(d.u, d.v);
  if (len < kEpsilon) return std::nullopt;
  d = {d.u / len, d.v / len};
  const double w = part_.HeightAbove(start);
  double best = std::numeric_limits<double>::infinity();
  const double plate = SectionRadius(w, -part_.thickness, 0, r);
  for (const PartFeature& f : part_.features) {
    const Vec2 m{p.u - f.Actual().u, p.v - f.Actual().v};
    const double b = m.u * d.u + m.v * d.v;
    const double mm = m.u * m.u + m.v * m.v;
    if (f.form == FeatureForm::Hole) {
      // Inside the hole the ball meets its wall where it leaves the circle
      // its section can roam.
      const double reach = f.ActualDiameter() / 2 - plate;
      if (plate <= kEpsilon || mm >= reach * reach) continue;
      best = std::min(best, -b + std::sqrt(b * b - (mm - reach * reach)));
    } else {
      const double section = SectionRadius(w, 0, f.height, r);
      const double reach = f.ActualDiameter() / 2 + section;
      if (section <= kEpsilon || mm <= reach * reach) continue;
      const double disc = b * b - (mm - reach * reach);
      if (disc < 0) continue;
      const double t = -b - std::sqrt(disc);
      if (t >= 0) best = std::min(best, t);
    }
  }
  if (best <= search) return best;
  return std::nullopt;
}

}  // namespace corvimo::host
