/*
 * Turns automation values into D-Bus arguments and back, and turns error replies into automation
 * errors. Encoding walks a Variant recursively. Kinds that D-Bus has a type for go as that type;
 * the rest go as tagged, object or array structs, and the ObjectCodec passed in turns object
 * references into wire references. A Decoder reads a received QVariant by its metatype, and a
 * struct by its signature, in Tagged, Object or Array. Arrays recurse through Value with a depth.
 * Each array element, argument and changed entry is charged to the one counter spent_, which is
 * never reset, so a fresh Decoder gives a message its own budget.
 */
#include "bus/wire.h"

#include "bus/bus_errors.h"
#include "bus/bus_names.h"

#include <QDBusMetaType>
#include <QDBusObjectPath>

#include <cfloat>
#include <climits>
#include <cmath>

namespace corvimo::bus {

using automation::AutomationError;
using automation::CallKind;
using automation::Raise;
using automation::SafeArray;
using automation::Variant;
using automation::VarType;
namespace aerr = automation::errc;

// The structs of the wire that QtDBus writes as array elements; registered
// so that an array of them gets its element signature.
struct WireBound {
  // The count travels rather than the upper bound, so an empty dimension is simply count 0.
  qint32 lower = 0;
  qint32 count = 0;
};
struct WireChanged {
  // The position in the call's argument list of an argument the member changed, with its new
  // value.
  qint32 index = 0;
  QDBusVariant value;
};

// Writes the struct (ii). The field order must match operator>> and the a(ii) inside
// kArraySignature.
QDBusArgument& operator<<(QDBusArgument& arg, const WireBound& b) {
  arg.beginStructure();
  arg << b.lower << b.count;
  arg.endStructure();
  return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, WireBound& b) {
  arg.beginStructure();
  arg >> b.lower >> b.count;
  arg.endStructure();
  return arg;
}
// Writes (iv), index first, as in the a(iv) that Changed checks for.
QDBusArgument& operator<<(QDBusArgument& arg, const WireChanged& c) {
  arg.beginStructure();
  arg << c.index << c.value;
  arg.endStructure();
  return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, WireChanged& c) {
  arg.beginStructure();
  arg >> c.index >> c.value;
  arg.endStructure();
  return arg;
}

}  // namespace corvimo::bus

// Declared so that QMetaType::fromType and qDBusRegisterMetaType accept these structs.
Q_DECLARE_METATYPE(corvimo::bus::WireBound)
Q_DECLARE_METATYPE(corvimo::bus::WireChanged)

namespace corvimo::bus {
namespace {

void RegisterWireTypes() {
  // A function-local static runs the registration once, on first use. EncodeArray, EncodeChanged
  // and Changed call this before they name these types' metatypes.
  static const bool registered = [] {
    qDBusRegisterMetaType<WireBound>();
    qDBusRegisterMetaType<WireChanged>();
    return true;
  }();
  (void)registered;
}

// The source given to every error raised by encoding and decoding. Errors from RaiseFromErrorReply
// carry the member instead.
const QString kSource = QStringLiteral("Corvimo.Bus");

// Never returns, so Value, Struct and Tagged can end with it where a Variant would otherwise be
// returned.
[[noreturn]] void Malformed(long number, const QString& what) {
  Raise(number, kSource, QStringLiteral("Malformed value on the bus: %1").arg(what));
}

// Opens an array or struct of a received argument and closes it when it
// goes, also when decoding raises in between: QtDBus keeps the enclosing
// reader alive only through the nested one, and an unclosed nesting loses it.
class Nested {
 public:
  enum Kind { ArrayOf, StructOf };
  Nested(const QDBusArgument& arg, Kind kind) : arg_(arg), kind_(kind) {
    if (kind_ == ArrayOf) {
      arg_.beginArray();
    } else {
      arg_.beginStructure();
    }
  }
  ~Nested() {
    if (kind_ == ArrayOf) {
      arg_.endArray();
    } else {
      arg_.endStructure();
    }
  }
  // No copies, so a nesting cannot be closed twice.
  Nested(const Nested&) = delete;
  Nested& operator=(const Nested&) = delete;

 private:
  // Held by reference: a Nested must not outlive the argument it reads.
  const QDBusArgument& arg_;
  Kind kind_;
};

// Puts a struct built by hand inside a variant, so that it travels as v.
QDBusVariant Wrap(const QDBusArgument& arg) { return QDBusVariant(QVariant::fromValue(arg)); }

// Builds (yv): the tag byte, then the payload in a variant of its own. Empty, Null and Missing
// send y 0 as their payload; Single sends d.
QDBusVariant EncodeTagged(Tag tag, const QVariant& payload) {
  QDBusArgument arg;
  arg.beginStructure();
  arg << static_cast<uchar>(tag) << QDBusVariant(payload);
  arg.endStructure();
  return Wrap(arg);
}

// D-Bus strings are UTF-8 without NUL; a text with a NUL or a lone
// surrogate would be cut or changed on the way.
bool FitsDBusString(const QString& text) { return !text.contains(QChar(0)) && text.isValidUtf16(); }

// Text that passes goes as a plain s. Any other text goes as tag 4, with one ushort per QChar, so
// "a\0b" travels as aq [0x61, 0, 0x62] and comes back unchanged.
QDBusVariant EncodeString(const QString& text) {
  if (FitsDBusString(text)) return QDBusVariant(text);
  QDBusArgument units;
  // The element type is given up front, so even an empty text writes the signature aq that Tagged
  // checks for.
  units.beginArray(QMetaType::fromType<ushort>());
  for (const QChar c : text) units << static_cast<ushort>(c.unicode());
  units.endArray();
  return EncodeTagged(Tag::Utf16String, QVariant::fromValue(units));
}

QDBusVariant EncodeObject(const automation::ObjectRef& object, ObjectCodec& codec) {
  // A null reference never reaches the codec. Any reference with an empty owner travels as
  // Nothing, with the path "/", because the empty string is not a valid object path.
  const WireObject ref = object ? codec.Encode(object) : WireObject{};
  QDBusArgument arg;
  arg.beginStructure();
  arg << ref.owner << QDBusObjectPath(ref.IsNothing() ? QStringLiteral("/") : ref.path);
  arg.endStructure();
  return Wrap(arg);
}

QDBusVariant EncodeArray(const SafeArray& array, ObjectCodec& codec) {
  RegisterWireTypes();
  // Elements first: encoding an object may raise, and a half-written
  // argument would lose its enclosing writer.
  std::vector<QDBusVariant> elements;
  elements.reserve(array.Elements().size());
  for (const Variant& element : array.Elements()) elements.push_back(EncodeVariant(element, codec));
  QDBusArgument arg;
  arg.beginStructure();
  // Typed up front, so an array with no dimensions still writes the signature a(ii).
  arg.beginArray(QMetaType::fromType<WireBound>());
  for (int d = 1; d <= array.Dimensions(); ++d) {
    // The count is computed in 64 bits as UBound - LBound + 1. A 2-by-3 array with lower bounds 1
    // and 0 writes (1, 2) then (0, 3), one pair per dimension starting at 1.
    const qint64 count = qint64(array.UBound(d)) - array.LBound(d) + 1;
    arg << WireBound{array.LBound(d), static_cast<qint32>(count)};
  }
  arg.endArray();
  arg.beginArray(QMetaType::fromType<QDBusVariant>());
  for (const QDBusVariant& element : elements) arg << element;
  arg.endArray();
  arg.endStructure();
  return Wrap(arg);
}

}  // namespace

int KindToWire(CallKind kind) {
  switch (kind) {
    case CallKind::Method:
      return kWireMethod;
    case CallKind::PropertyGet:
      return kWirePropertyGet;
    case CallKind::PropertyLet:
      return kWirePropertyLet;
  }
  // Reached only for a value outside the three enumerators, which is sent as a method call.
  return kWireMethod;
}

// Only 1, 2 and 4 map to a kind. Any other number raises, and that includes kWireMethodOrGet, 3.
CallKind KindFromWire(int kind) {
  switch (kind) {
    case kWireMethod:
      return CallKind::Method;
    case kWirePropertyGet:
      return CallKind::PropertyGet;
    case kWirePropertyLet:
      return CallKind::PropertyLet;
    default:
      Raise(aerr::InvalidProcedureCall, kSource,
            QStringLiteral("Unknown call kind %1 (1 method, 2 property get, 4 property let)").arg(kind));
  }
}

QDBusVariant EncodeVariant(const Variant& value, ObjectCodec& codec) {
  switch (value.Type()) {
    case VarType::Empty:
      return EncodeTagged(Tag::Empty, QVariant::fromValue(uchar(0)));
    case VarType::Null:
      return EncodeTagged(Tag::Null, QVariant::fromValue(uchar(0)));
    case VarType::Missing:
      return EncodeTagged(Tag::Missing, QVariant::fromValue(uchar(0)));
    case VarType::Boolean:
      return QDBusVariant(value.ToBool());
    case VarType::Integer:
      // Integer goes as n and Long as i, so each keeps its width and comes back as the same kind.
      return QDBusVariant(QVariant::fromValue<short>(value.ToInteger()));
    case VarType::Long:
      return QDBusVariant(QVariant::fromValue<qint32>(value.ToLong()));
    case VarType::Single:
      // The float widens to double exactly. The tag is what lets Tagged narrow it back to a Single
      // instead of a Double.
      return EncodeTagged(Tag::Single, QVariant(static_cast<double>(value.ToSingle())));
    case VarType::Double:
      return QDBusVariant(value.ToDouble());
    case VarType::String:
      return EncodeString(value.ToString());
    case VarType::Object:
      return EncodeObject(value.ToObject(), codec);
    case VarType::Array:
      return EncodeArray(value.ToArray(), codec);
  }
  // A type outside the switch is sent as Empty.
  return EncodeTagged(Tag::Empty, QVariant::fromValue(uchar(0)));
}

// Every argument is encoded before the array is opened, for the same reason as in EncodeArray.
QVariant EncodeArguments(const automation::Args& args, ObjectCodec& codec) {
  std::vector<QDBusVariant> values;
  values.reserve(args.size());
  for (const Variant& v : args) values.push_back(EncodeVariant(v, codec));
  QDBusArgument arg;
  arg.beginArray(QMetaType::fromType<QDBusVariant>());
  for (const QDBusVariant& v : values) arg << v;
  arg.endArray();
  return QVariant::fromValue(arg);
}

// Compares only the positions both lists have, using Variant's operator==. Before (1, "a", 2) and
// after (1, "b") give the single entry (1, "b").
QVariant EncodeChanged(const automation::Args& before, const automation::Args& after, ObjectCodec& codec) {
  RegisterWireTypes();
  std::vector<WireChanged> changed;
  const std::size_t n = std::min(before.size(), after.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (before[i] == after[i]) continue;
    changed.push_back(WireChanged{static_cast<qint32>(i), EncodeVariant(after[i], codec)});
  }
  QDBusArgument arg;
  // Typed, so that no changes still write a(iv).
  arg.beginArray(QMetaType::fromType<WireChanged>());
  for (const WireChanged& c : changed) arg << c;
  arg.endArray();
  return QVariant::fromValue(arg);
}

// ---- decoding ----

void Decoder::Spend(qint64 elements) {
  // Adds to the total for the whole message and raises only once it passes 2^20 (1,048,576), so
  // reaching the limit exactly is allowed.
  spent_ += elements;
  if (spent_ > kMaxElements) {
    Raise(errc::OutOfMemory, kSource,
          QStringLiteral("More than %1 array elements in one message").arg(kMaxElements));
  }
}

Variant Decoder::Value(const QVariant& wire) { return Value(wire, 0); }

// depth is the number of arrays around this value; top-level values start at 0.
Variant Decoder::Value(const QVariant& wire, int depth) {
  switch (wire.metaType().id()) {
    case QMetaType::Bool:
      return Variant(wire.toBool());
    case QMetaType::UChar:
      // y becomes an Integer. q becomes a Long because 65535 does not fit a 16-bit Integer.
      return Variant(static_cast<std::int16_t>(wire.value<uchar>()));
    case QMetaType::Short:
      return Variant(static_cast<std::int16_t>(wire.value<short>()));
    case QMetaType::UShort:
      return Variant(static_cast<std::int32_t>(wire.value<ushort>()));
    case QMetaType::Int:
      return Variant(static_cast<std::int32_t>(wire.toInt()));
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
      // Wider integers are welcome from hosts that send them, as long as
      // the value fits a Long.
      bool ok = false;
      const qlonglong v = wire.toLongLong(&ok);
      // The extra test on the unsigned value refuses any t above INT32_MAX, whatever toLongLong
      // made of it. A value above INT32_MAX and INT32_MIN..INT32_MAX bounds the rest, so
      // 3000000000 as u raises Overflow.
      if (!ok || v < INT32_MIN || v > INT32_MAX ||
          (wire.metaType().id() == QMetaType::ULongLong && wire.toULongLong() > INT32_MAX)) {
        Raise(aerr::Overflow, kSource, QStringLiteral("An integer on the bus does not fit a Long"));
      }
      return Variant(static_cast<std::int32_t>(v));
    }
    case QMetaType::Double:
      return Variant(wire.toDouble());
    case QMetaType::QString:
      return Variant(wire.toString());
    default:
      break;
  }
  // A struct that QtDBus hands over undecoded arrives as a QDBusArgument, and Struct tells the
  // three kinds apart by signature.
  if (wire.metaType() == QMetaType::fromType<QDBusArgument>()) {
    return Struct(wire.value<QDBusArgument>(), depth);
  }
  Malformed(aerr::TypeMismatch,
            QStringLiteral("a value of D-Bus type %1 stands for no automation type")
                .arg(QString::fromLatin1(wire.metaType().name())));
}

Variant Decoder::Struct(const QDBusArgument& arg, int depth) {
  // currentSignature gives the whole struct's signature before the struct is opened, for example
  // (yv) for a tagged value.
  const QString signature = arg.currentSignature();
  if (signature == QLatin1String(kTaggedSignature)) return Tagged(arg);
  if (signature == QLatin1String(kObjectSignature)) return Object(arg);
  if (signature == QLatin1String(kArraySignature)) return Array(arg, depth);
  Malformed(aerr::TypeMismatch,
            QStringLiteral("a value of D-Bus type %1 stands for no automation type").arg(signature));
}

Variant Decoder::Tagged(const QDBusArgument& arg) {
  uchar tag = 0;
  QDBusVariant payload;
  {
    // The struct is closed before the payload is examined, so a raise below leaves no nesting
    // open.
    Nested fields(arg, Nested::StructOf);
    arg >> tag >> payload;
  }
  const QVariant& inner = payload.variant();
  switch (static_cast<Tag>(tag)) {
    case Tag::Empty:
      return Variant();
    case Tag::Null:
      return Variant::Null();
    case Tag::Missing:
      return Variant::Missing();
    case Tag::Single: {
      if (inner.metaType().id() != QMetaType::Double) Malformed(aerr::TypeMismatch, QStringLiteral("a Single without a d payload"));
      const double d = inner.toDouble();
      // A finite value beyond FLT_MAX raises, so 1e39 is refused. Infinities and NaN pass the cast
      // unchanged.
      if (std::isfinite(d) && std::fabs(d) > FLT_MAX) Raise(aerr::Overflow, kSource, QStringLiteral("A Single out of range"));
      return Variant(static_cast<float>(d));
    }
    case Tag::Utf16String: {
      // Checked before anything is read, so a payload of another type raises instead of being read
      // as ushorts.
      if (inner.metaType() != QMetaType::fromType<QDBusArgument>() ||
          inner.value<QDBusArgument>().currentSignature() != QLatin1String("aq")) {
        Malformed(aerr::TypeMismatch, QStringLiteral("a UTF-16 string without an aq payload"));
      }
      const QDBusArgument units = inner.value<QDBusArgument>();
      QString text;
      Nested all(units, Nested::ArrayOf);
      while (!units.atEnd()) {
        ushort u = 0;
        units >> u;
        text += QChar(u);
      }
      return Variant(text);
    }
  }
  // Reached for tag values above 4, for which the switch returns nothing.
  Malformed(aerr::TypeMismatch, QStringLiteral("unknown tag %1").arg(tag));
}

Variant Decoder::Object(const QDBusArgument& arg) {
  QString owner;
  QDBusObjectPath path;
  {
    Nested fields(arg, Nested::StructOf);
    arg >> owner >> path;
  }
  WireObject ref{owner, path.path()};
  // An empty owner is Nothing, which is taken only with the "/" that EncodeObject sends. Any other
  // reference goes to the codec, which may raise.
  if (ref.IsNothing()) {
    if (ref.path != QLatin1String("/")) Malformed(aerr::InvalidProcedureCall, QStringLiteral("an object reference without an owner"));
    return Variant(automation::ObjectRef());
  }
  return Variant(codec_.Decode(ref));
}

Variant Decoder::Array(const QDBusArgument& arg, int depth) {
  // This array is level depth + 1; the limit counts levels, so a 17th is
  // refused even when it is empty.
  if (depth + 1 > kMaxNesting) {
    Raise(errc::OutOfMemory, kSource, QStringLiteral("Arrays nested deeper than %1 levels").arg(kMaxNesting));
  }
  std::vector<WireBound> bounds;
  std::vector<Variant> elements;
  qint64 total = 0;
  {
    Nested fields(arg, Nested::StructOf);
    {
      Nested boundList(arg, Nested::ArrayOf);
      while (!arg.atEnd()) {
        // Checked before a third bound is read, so at most two are ever stored. Only one- and
        // two-dimensional SafeArrays are built below.
        if (bounds.size() == 2) Malformed(aerr::InvalidProcedureCall, QStringLiteral("an array of more than two dimensions"));
        WireBound b;
        arg >> b;
        bounds.push_back(b);
      }
    }
    // With no bounds there are no elements. Bounds (1, 3) and (0, 4) give a total of 12.
    total = bounds.empty() ? 0 : 1;
    for (const WireBound& b : bounds) {
      if (b.count < 0) Malformed(aerr::InvalidProcedureCall, QStringLiteral("a negative element count"));
      // Computed in 64 bits. The upper bound is lower + count - 1, and a count of 0 makes it lower
      // - 1, so both must fit. For example, lower 2147483647 with count 2 raises.
      if (qint64(b.lower) + b.count - 1 > INT32_MAX || qint64(b.lower) - 1 < INT32_MIN) {
        Raise(aerr::Overflow, kSource, QStringLiteral("Array bounds out of range"));
      }
      total *= b.count;
      // Checking after each multiplication keeps total below 2^20 × 2^31, so the qint64 cannot
      // overflow.
      if (total > kMaxElements) Spend(total);  // raises before anything is allocated
    }
    // The whole product is charged before any element is read. Nested arrays charge their own
    // counts on top of it.
    Spend(total);

    // The elements are read before the array is made, so a count that does
    // not match what the message holds allocates nothing.
    Nested elementList(arg, Nested::ArrayOf);
    while (!arg.atEnd()) {
      if (static_cast<qint64>(elements.size()) >= total) {
        Malformed(aerr::InvalidProcedureCall, QStringLiteral("more array elements than the bounds say"));
      }
      QDBusVariant element;
      arg >> element;
      // Elements decode at depth + 1, so an array inside this one is checked against kMaxNesting
      // one level deeper.
      elements.push_back(Value(element.variant(), depth + 1));
    }
  }
  // Runs after the Nested scopes have closed the struct.
  if (static_cast<qint64>(elements.size()) != total) {
    Malformed(aerr::InvalidProcedureCall, QStringLiteral("fewer array elements than the bounds say"));
  }

  // With no bounds the array stays default-constructed and holds nothing.
  SafeArray array;
  if (bounds.size() == 1) {
    // Bound (1, 3) becomes 1 to 3. A count of 0 gives an upper bound one below the lower.
    array = SafeArray::OneDim(bounds[0].lower, bounds[0].lower + bounds[0].count - 1);
  } else if (bounds.size() == 2) {
    array = SafeArray::TwoDim(bounds[0].lower, bounds[0].lower + bounds[0].count - 1, bounds[1].lower,
                              bounds[1].lower + bounds[1].count - 1);
  }
  // The elements arrive in storage order, with the first index running fastest, and are moved in
  // by flat position.
  for (std::size_t i = 0; i < elements.size(); ++i) array.Elements()[i] = std::move(elements[i]);
  return Variant(std::move(array));
}

// Only exactly av is accepted. Each argument costs one unit of the budget, and any arrays among
// them add their own elements.
automation::Args Decoder::Arguments(const QVariant& wire) {
  if (wire.metaType() != QMetaType::fromType<QDBusArgument>() ||
      wire.value<QDBusArgument>().currentSignature() != QLatin1String("av")) {
    Malformed(aerr::TypeMismatch, QStringLiteral("the arguments are not an array of variants"));
  }
  const QDBusArgument arg = wire.value<QDBusArgument>();
  automation::Args args;
  Nested all(arg, Nested::ArrayOf);
  while (!arg.atEnd()) {
    Spend(1);  // every argument counts, or a message of many small ones costs gigabytes
    QDBusVariant v;
    arg >> v;
    args.push_back(Value(v.variant(), 0));
  }
  return args;
}

// Each index must lie within 0..argumentCount-1 and appear at most once. With 2 arguments, (0, x)
// followed by (0, y) raises on the second entry, and (2, x) raises as not passed.
std::vector<std::pair<int, Variant>> Decoder::Changed(const QVariant& wire, std::size_t argumentCount) {
  RegisterWireTypes();
  if (wire.metaType() != QMetaType::fromType<QDBusArgument>() ||
      wire.value<QDBusArgument>().currentSignature() != QLatin1String("a(iv)")) {
    Malformed(aerr::TypeMismatch, QStringLiteral("the changed arguments are not a(iv)"));
  }
  const QDBusArgument arg = wire.value<QDBusArgument>();
  std::vector<std::pair<int, Variant>> changed;
  Nested all(arg, Nested::ArrayOf);
  std::vector<bool> seen(argumentCount, false);
  while (!arg.atEnd()) {
    Spend(1);
    WireChanged c;
    arg >> c;
    if (c.index < 0 || static_cast<std::size_t>(c.index) >= argumentCount) {
      Malformed(aerr::InvalidProcedureCall, QStringLiteral("a changed argument %1 that was not passed").arg(c.index));
    }
    // One new value per argument: a second would say two different things.
    if (seen[static_cast<std::size_t>(c.index)]) {
      Malformed(aerr::InvalidProcedureCall, QStringLiteral("argument %1 changed twice").arg(c.index));
    }
    seen[static_cast<std::size_t>(c.index)] = true;
    changed.emplace_back(c.index, Value(c.value.variant(), 0));
  }
  return changed;
}

// ---- errors ----

QDBusMessage AutomationErrorReply(const QDBusMessage& call, const AutomationError& error) {
  // No text of its own: QtDBus would put it before the arguments, and the
  // description is the first argument already.
  QDBusMessage reply = call.createErrorReply(QString::fromLatin1(kAutomationErrorName), QString());
  // The order is description, number as i, then source. RaiseFromErrorReply checks for exactly
  // this s, i, s layout.
  reply.setArguments({error.Description(), QVariant::fromValue<qint32>(static_cast<qint32>(error.Number())),
                      error.Source()});
  return reply;
}

void RaiseFromErrorReply(const QDBusMessage& reply, const QString& member) {
  const QString name = reply.errorName();
  const QVariantList args = reply.arguments();
  // A reply counts as an automation error only with this name and at least three arguments of
  // these types; any extra arguments are ignored.
  if (name == QLatin1String(kAutomationErrorName) && args.size() >= 3 &&
      args[0].metaType().id() == QMetaType::QString && args[1].metaType().id() == QMetaType::Int &&
      args[2].metaType().id() == QMetaType::QString) {
    // The wire holds (description, number, source); the constructor is given number, then source,
    // then description.
    throw AutomationError(args[1].toInt(), args[2].toString(), args[0].toString());
  }
  // Any other error keeps its name, followed by ": " and its message when there is one.
  const QString text = reply.errorMessage().isEmpty() ? name : name + QStringLiteral(": ") + reply.errorMessage();
  auto is = [&name](const char* n) { return name == QLatin1String(n); };
  // Each Raise throws, so the first matching test wins. A name that matches none of them falls
  // through to the general automation error at the end.
  if (is("org.freedesktop.DBus.Error.AccessDenied")) Raise(errc::PermissionDenied, member, text);
  if (is("org.freedesktop.DBus.Error.UnknownMethod") || is("org.freedesktop.DBus.Error.UnknownInterface")) {
    Raise(aerr::NoSuchMember, member, text);
  }
  if (is("org.freedesktop.DBus.Error.InvalidArgs")) Raise(aerr::InvalidProcedureCall, member, text);
  if (is("org.freedesktop.DBus.Error.ServiceUnknown") || is("org.freedesktop.DBus.Error.NameHasNoOwner") ||
      is("org.freedesktop.DBus.Error.UnknownObject") || is("org.freedesktop.DBus.Error.Disconnected") ||
      is("org.freedesktop.DBus.Error.NoReply")) {
    Raise(errc::ServerUnavailable, member, text);
  }
  // Covers every bus error whose name starts with Spawn, whatever follows, as a failure to start
  // the service.
  if (name.startsWith(QLatin1String("org.freedesktop.DBus.Error.Spawn"))) {
    Raise(aerr::CannotCreateObject, member, text);
  }
  Raise(errc::AutomationError, member, text);
}

}  // namespace corvimo::bus
