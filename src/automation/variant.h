#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

// The value type of every call that crosses the automation boundary. It keeps
// the automation types apart (a 16-bit Integer is not a 32-bit Long, a Boolean
// is 16 bits with True = -1) because the host and the agent rely on the exact
// type, and converts between them with automation's rules.
namespace corvimo::automation {

class Dispatch;
class SafeArray;

// Object references are shared handles, never raw pointers: a proxy for an
// object in another process can stand in the same place.
using ObjectRef = std::shared_ptr<Dispatch>;

enum class VarType : std::uint8_t {
  Empty,    // never assigned
  Null,     // no valid data
  Missing,  // an optional argument that was not given
  Boolean,
  Integer,  // 16-bit
  Long,     // 32-bit
  Single,
  Double,
  String,
  Object,
  Array,
};

inline constexpr std::int16_t kTrue = -1;
inline constexpr std::int16_t kFalse = 0;

class Variant {
 public:
  Variant() = default;
  static Variant Null();
  static Variant Missing();

  Variant(bool value);                 // Boolean
  Variant(std::int16_t value);         // Integer
  Variant(std::int32_t value);         // Long
  Variant(float value);                // Single
  Variant(double value);               // Double
  Variant(const QString& value);       // String
  Variant(const char* value);          // String (UTF-8)
  Variant(ObjectRef value);            // Object; a null handle is an empty reference
  Variant(SafeArray value);            // Array
  template <class T, std::enable_if_t<std::is_base_of_v<Dispatch, T>, int> = 0>
  Variant(std::shared_ptr<T> value) : Variant(ObjectRef(std::move(value))) {}

  // Built with an explicit type, for values whose C++ type would pick another
  // automation type (a Long from a 64-bit long, an Integer from an int).
  static Variant FromInteger(long value);  // raises overflow outside 16 bits
  static Variant FromLong(long long value);  // raises overflow outside 32 bits

  VarType Type() const { return type_; }
  bool IsEmpty() const { return type_ == VarType::Empty; }
  bool IsNull() const { return type_ == VarType::Null; }
  bool IsMissing() const { return type_ == VarType::Missing; }
  bool IsObject() const { return type_ == VarType::Object; }
  bool IsArray() const { return type_ == VarType::Array; }
  bool IsString() const { return type_ == VarType::String; }
  // Boolean, Integer, Long, Single or Double.
  bool IsNumber() const;

  // Conversions with automation's rules. Null raises 94 (except to an
  // object), a value of no convertible kind raises 13, a number out of the
  // target range raises 6; texts convert with the user's decimal separator.
  bool ToBool() const;
  std::int16_t ToInteger() const;  // rounds half to even
  std::int32_t ToLong() const;     // rounds half to even
  float ToSingle() const;
  double ToDouble() const;
  QString ToString() const;
  // The object handle; Empty reads as an empty reference, other kinds raise 13.
  ObjectRef ToObject() const;
  const SafeArray& ToArray() const;  // raises 13 when not an array
  SafeArray& MutableArray();         // the same, unshared for writing

  // The name of the held type, for logs and messages ("Integer", "Nothing").
  QString TypeName() const;

  // Same type and same value; arrays compare element by element, objects by
  // identity.
  friend bool operator==(const Variant& a, const Variant& b);

 private:
  VarType type_ = VarType::Empty;
  std::int32_t int_ = 0;  // Boolean, Integer, Long
  double real_ = 0;       // Single, Double
  QString text_;
  ObjectRef object_;
  std::shared_ptr<SafeArray> array_;
};

// An array of variants with one or two dimensions, each with its own lower
// bound, as automation passes arrays.
//
// Bounds may come from another process, so they are checked before anything
// is allocated: an upper bound below lower - 1 raises 9, and an array of more
// than kMaxElements elements (in all, or along one dimension) raises 7, as
// does an allocation that fails. No array the system uses comes near the cap
// (the largest are instruction lists of a few thousand commands); it only
// stops a bad bound from asking for gigabytes.
class SafeArray {
 public:
  static constexpr std::int64_t kMaxElements = std::int64_t{16} * 1024 * 1024;

  SafeArray() = default;
  // Elements lower..upper; upper = lower - 1 gives an empty array.
  static SafeArray OneDim(std::int32_t lower, std::int32_t upper);
  static SafeArray TwoDim(std::int32_t lower1, std::int32_t upper1, std::int32_t lower2,
                          std::int32_t upper2);

  int Dimensions() const { return static_cast<int>(bounds_.size()); }
  // Bounds of a dimension counted from 1; raise 9 for a dimension not there.
  std::int32_t LBound(int dimension = 1) const;
  std::int32_t UBound(int dimension = 1) const;
  std::size_t Size() const { return elements_.size(); }

  // Element access; an index outside the bounds raises 9.
  Variant& At(std::int32_t i);
  const Variant& At(std::int32_t i) const;
  Variant& At(std::int32_t i, std::int32_t j);
  const Variant& At(std::int32_t i, std::int32_t j) const;

  // Changes the upper bound of a one-dimensional array, keeping the elements
  // that remain in range. Raises like OneDim and then leaves the array as it
  // was.
  void RedimPreserve(std::int32_t upper);

  // Elements in storage order: the first index runs fastest.
  const std::vector<Variant>& Elements() const { return elements_; }
  std::vector<Variant>& Elements() { return elements_; }

  friend bool operator==(const SafeArray& a, const SafeArray& b);

 private:
  struct Bound {
    std::int32_t lower;
    std::int32_t count;
  };
  std::size_t Offset(std::int32_t i) const;
  std::size_t Offset(std::int32_t i, std::int32_t j) const;

  std::vector<Bound> bounds_;
  std::vector<Variant> elements_;
};

// A one-dimensional array from a list of values, lower bound 0.
SafeArray MakeArray(std::initializer_list<Variant> values);

// Text to number with the user's decimal separator: optional blanks and sign,
// digits, one separator, digits, an optional exponent. False when the text is
// not a number.
bool ParseNumber(const QString& text, double& value);

// Round half to even, as automation rounds to whole numbers.
double RoundHalfEven(double value);

}  // namespace corvimo::automation
