#pragma once

#include "automation/dispatch.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QString>
#include <QVariant>

// How automation values travel in D-Bus messages. Every Variant is one D-Bus
// variant; the kinds D-Bus has a type for travel as that type, the others as
// a tagged struct:
//
//   Boolean b, Integer n, Long i, Double d, String s
//   Empty, Null, Missing, Single    (yv): tag 0, 1, 2, 3; the Single's value
//                                   as the payload d, the others' payload
//                                   ignored (y 0 is sent)
//   String D-Bus cannot carry       (yv): tag 4, payload aq (UTF-16 units),
//   (a NUL or a lone surrogate)     so no character is lost
//   Object                          (so): the owner's unique bus name and the
//                                   object path; Nothing is ("", "/")
//   Array                           (a(ii)av): (lower bound, count) per
//                                   dimension, the elements in storage
//                                   order (the first index runs fastest)
//
// Decoding also takes y and n as Integer, q, u, x and t as Long when they fit.
// Anything else, a malformed tagged value or array, too deep a nesting or
// too many elements raises an automation error: the caller gets it as the
// answer and nothing is called.
namespace corvimo::bus {

// An object reference as it travels.
struct WireObject {
  QString owner;  // unique bus name; empty for Nothing
  QString path;

  bool IsNothing() const { return owner.isEmpty(); }
};

// Turns object references into wire references and back, on behalf of one
// peer: the bridge exports an object handed to that peer and makes proxies
// for the peer's objects.
class ObjectCodec {
 public:
  virtual ~ObjectCodec() = default;
  virtual WireObject Encode(const automation::ObjectRef& object) = 0;
  // Raises an automation error for a reference the peer may not hand over.
  virtual automation::ObjectRef Decode(const WireObject& ref) = 0;
};

enum class Tag : uchar { Empty = 0, Null = 1, Missing = 2, Single = 3, Utf16String = 4 };

// Limits that keep a hostile or broken peer from exhausting the stack or
// memory: arrays nested in arrays (levels, the outermost array is level 1),
// and the values of one message together: the elements of all its arrays,
// its top-level arguments and its changed entries.
inline constexpr int kMaxNesting = 16;
inline constexpr qint64 kMaxElements = 1 << 20;

// The signatures of the structs above and of the calls that carry them.
inline constexpr const char* kObjectSignature = "(so)";
inline constexpr const char* kTaggedSignature = "(yv)";
inline constexpr const char* kArraySignature = "(a(ii)av)";
inline constexpr const char* kInvokeSignature = "siav";
inline constexpr const char* kInvokeReplySignature = "va(iv)";

// The call kinds on the wire.
inline constexpr int kWireMethod = 1;
inline constexpr int kWirePropertyGet = 2;
inline constexpr int kWirePropertyLet = 4;
// Method or property get, whichever the member has (the method when both).
inline constexpr int kWireMethodOrGet = 3;
int KindToWire(automation::CallKind kind);
// Raises 5 for a number that names no kind.
automation::CallKind KindFromWire(int kind);

// One value as a D-Bus variant.
QDBusVariant EncodeVariant(const automation::Variant& value, ObjectCodec& codec);
// The arguments of a call, "av".
QVariant EncodeArguments(const automation::Args& args, ObjectCodec& codec);
// The by-reference results of a call, "a(iv)": each argument whose value the
// member changed, with its index. Arguments past the end of `after` (a member
// may shrink the list) are not reported.
QVariant EncodeChanged(const automation::Args& before, const automation::Args& after, ObjectCodec& codec);

// Decoding keeps a budget across one message, so that many small arrays
// cannot add up to more than one large one may.
class Decoder {
 public:
  explicit Decoder(ObjectCodec& codec) : codec_(codec) {}

  // The value inside a D-Bus variant, as QtDBus hands it over.
  automation::Variant Value(const QVariant& wire);
  // "av".
  automation::Args Arguments(const QVariant& wire);
  // "a(iv)", checked against the number of arguments the call passed.
  std::vector<std::pair<int, automation::Variant>> Changed(const QVariant& wire, std::size_t argumentCount);

 private:
  automation::Variant Value(const QVariant& wire, int depth);
  automation::Variant Struct(const QDBusArgument& arg, int depth);
  automation::Variant Tagged(const QDBusArgument& arg);
  automation::Variant Array(const QDBusArgument& arg, int depth);
  automation::Variant Object(const QDBusArgument& arg);
  void Spend(qint64 elements);

  ObjectCodec& codec_;
  qint64 spent_ = 0;
};

// An error reply that carries an automation error: the error name
// kAutomationErrorName and the arguments (description, number, source).
QDBusMessage AutomationErrorReply(const QDBusMessage& call, const automation::AutomationError& error);
// Raises the automation error an error reply stands for. Replies of the bus
// itself map to automation numbers: access denied 70, unknown member 438,
// invalid arguments 5, a peer that is gone 462, a failed start 429, anything
// else 440.
[[noreturn]] void RaiseFromErrorReply(const QDBusMessage& reply, const QString& member);

}  // namespace corvimo::bus
