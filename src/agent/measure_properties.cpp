// The properties of Measure that the wizard reads and sets while the
// operator fills its pages: the plane, the grid's counts and order, the
// clearance height, the probe compensation, the tolerances and the
// clearance direction, most of them kept by the host's feature command
// library.
#include "agent/measure.h"

#include "automation/error.h"

#include <array>

namespace corvimo::agent {

using automation::ByRef;
using automation::ObjectRef;
using automation::Variant;

namespace {

// Altitude and SetAltitude use this factor to convert between the library's millimetres and inches
// when the library's InchMode is on.
constexpr double kMillimetresPerInch = 25.4;

// This is the error source for errors raised in this file.
QString AgentSource() { return QString::fromLatin1(kAgentErrorSource); }

}  // namespace

// The comparison ignores case, so the "int" stored by SetProbeCompType(0) counts as internal. The
// empty value held before any call does not.
bool Measure::FeatureInternal() const { return probeCompType_.toUpper() == QLatin1String("INT"); }

// The codes map as 1 to "YZ" and 2 to "ZX". Every other value, 0 and out-of-range values included,
// gives "XY".
void Measure::SetActivePlane(std::int16_t iValue) {
  switch (iValue) {
    case 1:
      activePlane_ = QStringLiteral("YZ");
      break;
    case 2:
      activePlane_ = QStringLiteral("ZX");
      break;
    default:
      activePlane_ = QStringLiteral("XY");
      break;
  }
}

// Only axes 1 and 2 reach the library. Any other axis number is ignored without an error.
void Measure::AxisCount(std::int16_t iAxis, std::int16_t iValue) {
  if (iAxis == 1) {
    automation::Let(Library(), QStringLiteral("RP1stAxisCount"), Variant(iValue));
  } else if (iAxis == 2) {
    automation::Let(Library(), QStringLiteral("RP2ndAxisCount"), Variant(iValue));
  }
}

// The index selects a library order code: 0 gives 1, 1 gives 2, 2 gives -1 and 3 gives -2. An
// index outside 0 to 3 returns without touching RPOrder and without an error.
void Measure::SetOrder(std::int16_t iIndex) {
  static constexpr std::array<std::int16_t, 4> kOrders = {1, 2, -1, -2};
  if (iIndex < 0 || iIndex >= static_cast<std::int16_t>(kOrders.size())) return;
  automation::Let(Library(), QStringLiteral("RPOrder"), Variant(kOrders[static_cast<std::size_t>(iIndex)]));
}

// InchMode is read on every call, so the result follows the library's current unit. For example, a
// stored 50.8 with InchMode on gives 2.0.
double Measure::Altitude() {
  const ObjectRef library = Library();
  const double stored = automation::Get(library, QStringLiteral("Altitude")).ToDouble();
  const bool inches = automation::Get(library, QStringLiteral("InchMode")).ToBool();
  return inches ? stored / kMillimetresPerInch : stored;
}

// This is the inverse of Altitude: 2.0 with InchMode on stores 50.8.
void Measure::SetAltitude(double value) {
  const ObjectRef library = Library();
  const bool inches = automation::Get(library, QStringLiteral("InchMode")).ToBool();
  automation::Let(library, QStringLiteral("Altitude"), Variant(inches ? value * kMillimetresPerInch : value));
}

// Index 0 gives "int" and index 1 gives "ext". Any other index raises SubscriptOutOfRange with the
// agent's source.
void Measure::SetProbeCompType(std::int16_t iValue) {
  static const std::array<const char*, 2> kTypes = {"int", "ext"};
  if (iValue < 0 || iValue >= static_cast<std::int16_t>(kTypes.size())) {
    automation::Raise(automation::errc::SubscriptOutOfRange, AgentSource());
  }
  probeCompType_ = QString::fromLatin1(kTypes[static_cast<std::size_t>(iValue)]);
}

// This reads the same core-data value that RunMeasurement copies into the library's
// LinearResolution when circles are reported.
std::int16_t Measure::Resolution() {
  return automation::Get(Dravel(), QStringLiteral("S6A"), {Variant(std::int16_t{1})}).ToInteger();
}

// The key is matched without regard to case. The library's current plus and minus pair for the
// axis is fetched, one side is replaced, and both are written back, so the other side keeps its
// value. For example, with plane "ZX" the key "2-tol" resolves to axis "X" and replaces only the
// minus side.
void Measure::SetTolerance(const QString& sKey, double dValue) {
  struct Entry {
    const char* key;
    char axis;  // '1' and '2' stand for the first and last letter of the plane
    bool plus;
  };
  static constexpr std::array<Entry, 16> kTable = {{
      {"DIAMETER+TOL", 'D', true}, {"DIAMETER-TOL", 'D', false}, {"X+TOL", 'X', true},
      {"X-TOL", 'X', false},       {"Y+TOL", 'Y', true},          {"Y-TOL", 'Y', false},
      {"Z+TOL", 'Z', true},        {"Z-TOL", 'Z', false},         {"A+TOL", 'A', true},
      {"A-TOL", 'A', false},       {"1+TOL", '1', true},          {"1-TOL", '1', false},
      {"2+TOL", '2', true},        {"2-TOL", '2', false},         {"R+TOL", 'R', true},
      {"R-TOL", 'R', false},
  }};
  const QString key = sKey.toUpper();
  const ObjectRef library = Library();

  QString axis;
  bool found = false;
  // TP+TOL and FM+TOL have no table entry, so this default of true makes them replace the plus
  // side.
  bool replacesPlus = true;
  for (const Entry& entry : kTable) {
    if (key == QLatin1String(entry.key)) {
      found = true;
      replacesPlus = entry.plus;
      if (entry.axis == '1') {
        // With no plane chosen yet, activePlane_ is empty, and keys 1 and 2 then give an empty
        // axis.
        axis = activePlane_.left(1);
      } else if (entry.axis == '2') {
        axis = activePlane_.right(1);
      } else {
        axis = QChar::fromLatin1(entry.axis);
      }
      break;
    }
  }
  if (!found && (key == QLatin1String("TP+TOL") || key == QLatin1String("FM+TOL"))) {
    found = true;
    axis = key.startsWith(QLatin1String("TP")) ? QStringLiteral("P") : QStringLiteral("F");
  }

  // Both sides start at 0.0, and that is what an unknown key sends.
  Variant plus(0.0);
  Variant minus(0.0);
  if (found) {
    automation::Call(library, QStringLiteral("GetBPTolerances"), {Variant(axis), ByRef(plus), ByRef(minus)});
    (replacesPlus ? plus : minus) = Variant(dValue);
  } else {
    // An unknown key still ends in a SetBPTolerances call, with an empty axis and both values 0.0.
    axis.clear();
  }
  automation::Call(library, QStringLiteral("SetBPTolerances"), {Variant(axis), plus, minus});
}

// The result is the axis missing from the plane: "YZ" gives "X".
QString Measure::ClearDirection() const {
  if (activePlane_ == QLatin1String("XY")) return QStringLiteral("Z");
  if (activePlane_ == QLatin1String("YZ")) return QStringLiteral("X");
  if (activePlane_ == QLatin1String("ZX")) return QStringLiteral("Y");
  return {};
}

// The text reaches the library as an integer converted through Variant, so "3" stores 3. The
// getter above does not read this back; it derives a letter from the plane.
void Measure::SetClearDirection(const QString& sDirection) {
  automation::Let(Library(), QStringLiteral("ClearDirection"), Variant(Variant(sDirection).ToInteger()));
}

}  // namespace corvimo::agent
