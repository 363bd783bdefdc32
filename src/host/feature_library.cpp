/*
 * Implements the automation object that holds a bolt or rectangular pattern's settings in a
 * PatternSpec, builds the host's measuring command list from it, and lets the agent walk and
 * extend that list. Members builds the name table once; its properties read and write spec_ fields
 * directly, and some of them validate their value first. The expected call order is NewFeature,
 * then property and tolerance setters, then MakeCommandList. After that the list is walked with
 * GetNextRecord, optionally interleaved with AppendRecord, and closed by FinishCommandList. The
 * record list, the reader index next_ and the insertion index insertAt_ are shared state, and
 * every method that rebuilds or rewinds the list resets them together.
 */
#include "host/feature_library.h"

#include "automation/error.h"

namespace corvimo::host {
namespace {

using automation::ArgAt;
using automation::ArgRef;
using automation::Args;
using automation::Variant;

// This name, followed by a dot and the member name, becomes the source of every
// InvalidProcedureCall error raised here.
const QString kSource = QStringLiteral("KestorLibrary");

const QStringList kToleranceKeys = {QStringLiteral("D"), QStringLiteral("X"), QStringLiteral("Y"),
                                    QStringLiteral("Z"), QStringLiteral("R"), QStringLiteral("A"),
                                    QStringLiteral("P"), QStringLiteral("F")};

// Raises the automation error and does not return, so a setter that calls it leaves its field
// unchanged.
[[noreturn]] void Invalid(const QString& member, const QString& why) {
  automation::Raise(automation::errc::InvalidProcedureCall, kSource + QLatin1Char('.') + member, why);
}

// A tolerance key as the agent passes it; "" (an unknown plane letter) reads
// as no key at all.
QString ToleranceKey(const QString& member, const Variant& v) {
  // Keys are trimmed and upper-cased, so " x " and "X" name the same tolerance.
  const QString key = v.ToString().trimmed().toUpper();
  if (!key.isEmpty() && !kToleranceKeys.contains(key))
    Invalid(member, QStringLiteral("tolerance key \"%1\" is not one of D X Y Z R A P F").arg(v.ToString()));
  return key;
}

// Both line feed and carriage return count as line breaks, since any of them could break a
// single-line record.
bool SingleLine(const QString& text) {
  return !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'));
}

}  // namespace

// The kind stays 0 until NewFeature sets 14 or 15.
KestorLibrary::KestorLibrary() { spec_.kind = 0; }

void KestorLibrary::NewFeature(int kind) {
  if (kind != 14 && kind != 15)
    Invalid(QStringLiteral("NewFeature"), QStringLiteral("kind must be 14 or 15"));
  // The machine's settings stay; the pattern starts afresh.
  PatternSpec fresh;
  // Inch mode, altitude, clearance and resolution are carried over from the previous pattern;
  // every other PatternSpec field starts from its default, with 3 circles and a 1 by 1 grid.
  fresh.kind = kind;
  fresh.inches = spec_.inches;
  fresh.altitudeMm = spec_.altitudeMm;
  fresh.clearanceMm = spec_.clearanceMm;
  fresh.resolution = spec_.resolution;
  fresh.circleCount = 3;
  fresh.count1 = 1;
  fresh.count2 = 1;
  spec_ = fresh;
  // The plane and compensation texts that the getters return are reset to match the fresh pattern.
  planeText_.clear();
  compText_ = QStringLiteral("off");
  featureStarted_ = true;
  // Any list from the previous feature is dropped and closed, so appends fail until
  // MakeCommandList succeeds.
  records_.clear();
  listOpen_ = false;
  next_ = insertAt_ = 0;
}

int KestorLibrary::MakeCommandList(int touches) {
  // The old list is cleared before building, so a refused build leaves an empty, closed list
  // rather than a stale one.
  records_.clear();
  listOpen_ = false;
  next_ = insertAt_ = 0;
  CommandListResult result = BuildCommandList(spec_, touches);
  if (!result.ok) {
    // The reason stays in LastError until the next successful build clears it. The handler, when
    // one is set, hears about each refusal.
    lastError_ = result.error;
    if (refusalHandler_) refusalHandler_(lastError_);
    return 1;
  }
  lastError_.clear();
  records_ = std::move(result.records);
  listOpen_ = true;
  return 0;
}

// Only rewinds the reader and the insertion point; the records and the open or closed state stay
// as they are.
void KestorLibrary::ResetCommandList() { next_ = insertAt_ = 0; }

bool KestorLibrary::GetNextRecord(CommandRecord& record) {
  if (next_ >= records_.size()) return false;
  record = records_[next_++];
  // Moving the insertion point to just behind the record read is what makes later appends come out
  // next.
  insertAt_ = next_;
  return true;
}

bool KestorLibrary::AppendRecord(std::int32_t flags, const QString& text) {
  if (!listOpen_ || text.trimmed().isEmpty() || !SingleLine(text)) return false;
  // Example: with records A B C and A just read, next_ and insertAt_ are both 1. Appending X gives
  // A X B C with insertAt_ 2, so X is read next, and a following append Y lands between X and B.
  records_.insert(records_.begin() + static_cast<std::ptrdiff_t>(insertAt_), CommandRecord{flags, text});
  // Records behind the insertion point move down one; so does the reader if
  // it stood behind it.
  if (next_ > insertAt_) ++next_;
  ++insertAt_;
  return true;
}

void KestorLibrary::FinishCommandList() {
  if (!listOpen_) return;
  // The end record always goes at the very end, not at the insertion point, and closing the list
  // makes later AppendRecord calls return false. A list that is not open, such as a refused one,
  // gets no end record.
  records_.push_back({record_flags::kCommand, QStringLiteral("EJ")});
  listOpen_ = false;
}

Vec3 KestorLibrary::ThirdPosition() const {
  // Falls back to the first position when the pattern yields no nominal centres.
  const std::vector<Vec3> centres = NominalCentres(spec_);
  return centres.empty() ? spec_.firstPosition : centres.back();
}

Vec3 KestorLibrary::DirectionVector() const {
  Vec3 d;
  // Only the plane's normal component is set. A negative ClearDirection points it to -1, while
  // zero and positive values both give +1.
  d[AxesOf(spec_.plane).normal] = spec_.clearDirection < 0 ? -1.0 : 1.0;
  return d;
}

const automation::MemberTable<KestorLibrary>& KestorLibrary::Members() {
  using Self = KestorLibrary;
  // Built once on first use; every KestorLibrary instance shares this table.
  static const automation::MemberTable<Self> table = [] {
    automation::MemberTable<Self> t;
    // Registers a matching getter and setter for a double field of spec_, addressed through the
    // pointer to member.
    auto doubleProperty = [&t](const char* name, double PatternSpec::*field) {
      t.Get(name, [field](Self& s, Args&) { return Variant(s.spec_.*field); });
      t.Let(name, [field](Self& s, Args& a) {
        s.spec_.*field = ArgAt(a, 0).ToDouble();
        return Variant();
      });
    };
    auto integerProperty = [&t](const char* name, int PatternSpec::*field) {
      t.Get(name, [field](Self& s, Args&) { return Variant::FromInteger(s.spec_.*field); });
      t.Let(name, [field](Self& s, Args& a) {
        s.spec_.*field = ArgAt(a, 0).ToInteger();
        return Variant();
      });
    };
    // Writes x, y and z back through the caller's by-reference arguments 0 to 2.
    auto position = [](Args& a, Vec3 p) {
      ArgRef(a, 0) = Variant(p.x);
      ArgRef(a, 1) = Variant(p.y);
      ArgRef(a, 2) = Variant(p.z);
      return Variant();
    };

    // Initialize does nothing and always reports success.
    t.Method("Initialize", [](Self&, Args&) { return Variant(true); });
    t.Method("NewFeature", [](Self& s, Args& a) {
      s.NewFeature(ArgAt(a, 0).ToInteger());
      return Variant();
    });
    t.Get("InchMode", [](Self& s, Args&) { return Variant(s.spec_.inches); });
    t.Let("InchMode", [](Self& s, Args& a) {
      s.spec_.inches = ArgAt(a, 0).ToBool();
      return Variant();
    });
    doubleProperty("Altitude", &PatternSpec::altitudeMm);
    doubleProperty("Clearance", &PatternSpec::clearanceMm);
    integerProperty("BCCircleCount", &PatternSpec::circleCount);
    // The char class is kept on the library itself, not in the PatternSpec that the list is built
    // from.
    t.Get("BPCharClass", [](Self& s, Args&) { return Variant::FromInteger(s.charClass_); });
    t.Let("BPCharClass", [](Self& s, Args& a) {
      s.charClass_ = ArgAt(a, 0).ToInteger();
      return Variant();
    });
    integerProperty("RP1stAxisCount", &PatternSpec::count1);
    integerProperty("RP2ndAxisCount", &PatternSpec::count2);
    t.Get("RPOrder", [](Self& s, Args&) { return Variant::FromInteger(s.spec_.order); });
    t.Let("RPOrder", [](Self& s, Args& a) {
      const int order = ArgAt(a, 0).ToInteger();
      // The value is checked before it is stored, so a rejected order leaves the previous one in
      // place.
      if (order != kDiagonalByRow && order != kDiagonalByColumn && order != kSquareByRow &&
          order != kSquareByColumn)
        Invalid(QStringLiteral("RPOrder"), QStringLiteral("the measuring order must be 1, 2, -1 or -2"));
      s.spec_.order = order;
      return Variant();
    });
    integerProperty("ClearDirection", &PatternSpec::clearDirection);
    doubleProperty("Offset", &PatternSpec::offset);
    doubleProperty("Offset2", &PatternSpec::offset2);
    doubleProperty("Diameter", &PatternSpec::diameter);
    doubleProperty("Diameter2", &PatternSpec::diameter2);
    // A key with no stored tolerance, including the empty key, yields a value-initialised
    // Tolerance.
    t.Method("GetBPTolerances", [](Self& s, Args& a) {
      const QString key = ToleranceKey(QStringLiteral("GetBPTolerances"), ArgAt(a, 0));
      const auto it = s.spec_.tolerances.find(key);
      const Tolerance tol = it == s.spec_.tolerances.end() ? Tolerance{} : it->second;
      ArgRef(a, 1) = Variant(tol.plus);
      ArgRef(a, 2) = Variant(tol.minus);
      return Variant();
    });
    t.Method("SetBPTolerances", [](Self& s, Args& a) {
      const QString key = ToleranceKey(QStringLiteral("SetBPTolerances"), ArgAt(a, 0));
      const Tolerance tol{ArgAt(a, 1).ToDouble(), ArgAt(a, 2).ToDouble()};
      // An empty key is accepted but stores nothing.
      if (!key.isEmpty()) s.spec_.tolerances[key] = tol;
      return Variant();
    });
    integerProperty("LinearResolution", &PatternSpec::resolution);
    t.Get("ActivePlane", [](Self& s, Args&) { return Variant(s.planeText_); });
    t.Let("ActivePlane", [](Self& s, Args& a) {
      const QString text = ArgAt(a, 0).ToString();
      const QString plane = text.trimmed().toUpper();
      // An empty text clears planeSet and leaves the previous spec_.plane in place. An unknown
      // plane raises before either field changes.
      if (plane == QLatin1String("XY"))
        s.spec_.plane = Plane::XY;
      else if (plane == QLatin1String("YZ"))
        s.spec_.plane = Plane::YZ;
      else if (plane == QLatin1String("ZX"))
        s.spec_.plane = Plane::ZX;
      else if (!plane.isEmpty())
        Invalid(QStringLiteral("ActivePlane"), QStringLiteral("plane \"%1\" is not XY, YZ or ZX").arg(text));
      s.spec_.planeSet = !plane.isEmpty();
      // The getter returns the text exactly as given, untrimmed and in its original case.
      s.planeText_ = text;
      return Variant();
    });
    t.Get("ProbeCompType", [](Self& s, Args&) { return Variant(s.compText_); });
    t.Let("ProbeCompType", [](Self& s, Args& a) {
      const QString text = ArgAt(a, 0).ToString();
      const QString comp = text.trimmed().toUpper();
      // Unlike ActivePlane, an empty text is rejected here.
      if (comp == QLatin1String("INT"))
        s.spec_.compensation = ProbeComp::Internal;
      else if (comp == QLatin1String("EXT"))
        s.spec_.compensation = ProbeComp::External;
      else if (comp == QLatin1String("OFF"))
        s.spec_.compensation = ProbeComp::Off;
      else
        Invalid(QStringLiteral("ProbeCompType"), QStringLiteral("\"%1\" is not int, ext or off").arg(text));
      s.compText_ = text;
      return Variant();
    });
    t.Method("SetFirstPosition", [](Self& s, Args& a) {
      s.spec_.firstPosition = {ArgAt(a, 0).ToDouble(), ArgAt(a, 1).ToDouble(), ArgAt(a, 2).ToDouble()};
      return Variant();
    });
    t.Method("GetFirstPosition", [position](Self& s, Args& a) { return position(a, s.FirstPosition()); });
    t.Method("GetThirdPosition", [position](Self& s, Args& a) { return position(a, s.ThirdPosition()); });
    t.Method("GetDirectionVector", [position](Self& s, Args& a) { return position(a, s.DirectionVector()); });
    t.Get("AutoMode", [](Self& s, Args&) { return Variant(s.spec_.automatic); });
    t.Let("AutoMode", [](Self& s, Args& a) {
      s.spec_.automatic = ArgAt(a, 0).ToBool();
      return Variant();
    });
    t.Get("TeachMode", [](Self& s, Args&) { return Variant(s.teachMode_); });
    t.Let("TeachMode", [](Self& s, Args& a) {
      s.teachMode_ = ArgAt(a, 0).ToBool();
      return Variant();
    });
    // Read-only and always false.
    t.Get("TypeIsStepCylinder", [](Self&, Args&) { return Variant(false); });
    t.Get("BPFormat", [](Self& s, Args&) { return Variant(s.spec_.circleFormat); });
    t.Let("BPFormat", [](Self& s, Args& a) {
      const QString text = ArgAt(a, 0).ToString();
      if (!SingleLine(text))
        Invalid(QStringLiteral("BPFormat"), QStringLiteral("the format must be one line"));
      s.spec_.circleFormat = text;
      return Variant();
    });
    t.Get("FeatureNamePrefix", [](Self& s, Args&) { return Variant(s.spec_.name); });
    t.Let("FeatureNamePrefix", [](Self& s, Args& a) {
      const QString text = ArgAt(a, 0).ToString();
      if (!SingleLine(text))
        Invalid(QStringLiteral("FeatureNamePrefix"), QStringLiteral("the name must be one line"));
      s.spec_.name = text;
      return Variant();
    });
    t.Method("MakeCommandList", [](Self& s, Args& a) {
      return Variant::FromInteger(s.MakeCommandList(ArgAt(a, 0).ToInteger()));
    });
    t.Method("ResetCommandList", [](Self& s, Args&) {
      s.ResetCommandList();
      return Variant();
    });
    t.Method("GetNextRecord", [](Self& s, Args& a) {
      CommandRecord record;
      if (!s.GetNextRecord(record)) return Variant(false);
      // The record comes back as a two-element array of flags and text. At the end of the list,
      // argument 0 is left untouched and false is returned.
      ArgRef(a, 0) = automation::MakeArray({Variant(record.flags), Variant(record.text)});
      return Variant(true);
    });
    t.Method("FinishCommandList", [](Self& s, Args&) {
      s.FinishCommandList();
      return Variant();
    });
    t.Method("AppendRecord", [](Self& s, Args& a) {
      // The flags are read as a long to match the record's 32-bit field.
      return Variant(s.AppendRecord(ArgAt(a, 0).ToLong(), ArgAt(a, 1).ToString()));
    });
    // Read-only; holds the reason for the last refused MakeCommandList.
    t.Get("LastError", [](Self& s, Args&) { return Variant(s.lastError_); });
    return t;
  }();
  return table;
}

}  // namespace corvimo::host
