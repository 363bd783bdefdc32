/*
 * Converts values between the automation types and checks array bounds, raising errors numbered as
 * in error.h with "Variant" as their source. Variant holds one value tagged with a VarType; each
 * To* method switches on that tag, and text goes through ParseNumber and FormatReal so it follows
 * the user's decimal separator both ways. Whole-number targets round half to even and are then
 * range-checked. SafeArray keeps one Bound per dimension over a flat element vector, and every
 * size is checked in 64 bits against kMaxElements before any allocation. A Variant holding an
 * array shares it with its copies until MutableArray unshares it.
 */
#include "automation/variant.h"

#include "automation/dispatch.h"
#include "automation/error.h"
#include "sys/locale.h"

#include <cfenv>
#include <cmath>
#include <limits>
#include <new>

namespace corvimo::automation {
namespace {

constexpr const char* kSource = "Variant";

[[noreturn]] void RaiseHere(long number) { Raise(number, QString::fromLatin1(kSource)); }

// Returns the value unchanged when it lies in low..high. NaN fails every comparison, so it is
// tested first and raises 6 like any value out of range.
double CheckedRange(double value, double low, double high) {
  if (std::isnan(value) || value < low || value > high) RaiseHere(errc::Overflow);
  return value;
}

// Writes a real the way automation does: up to `digits` significant digits,
// no grouping, the user's decimal separator, exponent as E+nn.
QString FormatReal(double value, int digits) {
  // Minus zero also compares equal to 0, so it prints as "0" here.
  if (value == 0) return QStringLiteral("0");
  // 'g' picks fixed or exponent form and drops trailing zeros. For example, 1e20 with 15 digits
  // comes out as "1e+20" and becomes "1E+20" below.
  QString text = QString::number(value, 'g', digits);
  const qsizetype e = text.indexOf(QLatin1Char('e'));
  if (e >= 0) {
    QString mantissa = text.left(e);
    QString exponent = text.mid(e + 1);  // "+20" or "-05"
    text = mantissa + QLatin1Char('E') + exponent;
  }
  // The separator is swapped in last, so the only dot it replaces is the decimal point that
  // QString::number wrote.
  const QChar separator = sys::DecimalSeparator();
  if (separator != QLatin1Char('.')) text.replace(QLatin1Char('.'), separator);
  return text;
}

}  // namespace

double RoundHalfEven(double value) {
  // nearbyint rounds with the current mode, which is to-nearest-even unless a
  // caller changed it; make that explicit.
  const int previous = std::fegetround();
  std::fesetround(FE_TONEAREST);
  const double rounded = std::nearbyint(value);
  // The caller's rounding mode is put back so the change does not carry over into other
  // floating-point code on this thread.
  std::fesetround(previous);
  return rounded;
}

bool ParseNumber(const QString& input, double& value) {
  const QString text = input.trimmed();
  const QChar separator = sys::DecimalSeparator();
  QString normalized;
  normalized.reserve(text.size());
  qsizetype i = 0;
  const qsizetype n = text.size();
  if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) normalized += text[i++];
  int digits = 0;
  // isDigit also accepts the digits of other scripts; the < 128 test keeps them out of the
  // normalized text.
  while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
    normalized += text[i++];
    ++digits;
  }
  if (i < n && text[i] == separator) {
    normalized += QLatin1Char('.');
    ++i;
    while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
      normalized += text[i++];
      ++digits;
    }
  }
  // Digits on both sides of the separator count together, so "5", ".5" and "5." pass, while a lone
  // sign or a lone separator returns false.
  if (digits == 0) return false;
  if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
    normalized += QLatin1Char('e');
    ++i;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) normalized += text[i++];
    int exponentDigits = 0;
    while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
      normalized += text[i++];
      ++exponentDigits;
    }
    // An exponent mark needs digits after it, so "1e" and "1e+" are not numbers.
    if (exponentDigits == 0) return false;
  }
  if (i != n) return false;
  bool ok = false;
  const double parsed = normalized.toDouble(&ok);
  // A value too large for a double, such as "1e400", is rejected rather than read as infinity.
  if (!ok || !std::isfinite(parsed)) return false;
  // value is written only on success; when the function returns false, the caller's variable keeps
  // what it held.
  value = parsed;
  return true;
}

Variant Variant::Null() {
  Variant v;
  v.type_ = VarType::Null;
  return v;
}

Variant Variant::Missing() {
  Variant v;
  v.type_ = VarType::Missing;
  return v;
}

// A Boolean is stored as kTrue (-1) or kFalse (0), so True read as a number gives -1.
Variant::Variant(bool value) : type_(VarType::Boolean), int_(value ? kTrue : kFalse) {}
Variant::Variant(std::int16_t value) : type_(VarType::Integer), int_(value) {}
Variant::Variant(std::int32_t value) : type_(VarType::Long), int_(value) {}
Variant::Variant(float value) : type_(VarType::Single), real_(value) {}
Variant::Variant(double value) : type_(VarType::Double), real_(value) {}
Variant::Variant(const QString& value) : type_(VarType::String), text_(value) {}
Variant::Variant(const char* value) : type_(VarType::String), text_(QString::fromUtf8(value)) {}
Variant::Variant(ObjectRef value) : type_(VarType::Object), object_(std::move(value)) {}
Variant::Variant(SafeArray value)
    : type_(VarType::Array), array_(std::make_shared<SafeArray>(std::move(value))) {}

// The range test runs on the wider argument before the narrowing cast. For example, 40000 raises 6
// instead of wrapping to a negative Integer.
Variant Variant::FromInteger(long value) {
  if (value < std::numeric_limits<std::int16_t>::min() || value > std::numeric_limits<std::int16_t>::max())
    RaiseHere(errc::Overflow);
  return Variant(static_cast<std::int16_t>(value));
}

Variant Variant::FromLong(long long value) {
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
    RaiseHere(errc::Overflow);
  return Variant(static_cast<std::int32_t>(value));
}

bool Variant::IsNumber() const {
  switch (type_) {
    case VarType::Boolean:
    case VarType::Integer:
    case VarType::Long:
    case VarType::Single:
    case VarType::Double: return true;
    default: return false;
  }
}

// Empty reads as 0, Boolean True as -1, and a String goes through ParseNumber. Missing, Object and
// Array fall to the default and raise 13.
double Variant::ToDouble() const {
  switch (type_) {
    case VarType::Empty: return 0;
    case VarType::Null: RaiseHere(errc::InvalidUseOfNull);
    case VarType::Boolean:
    case VarType::Integer:
    case VarType::Long: return int_;
    case VarType::Single:
    case VarType::Double: return real_;
    case VarType::String: {
      double value = 0;
      if (!ParseNumber(text_, value)) RaiseHere(errc::TypeMismatch);
      return value;
    }
    default: RaiseHere(errc::TypeMismatch);
  }
}

// The range test sees the double, so a Double of 1e39 raises 6 instead of becoming infinity.
// Values inside the range can still lose precision in the cast.
float Variant::ToSingle() const {
  const double value = ToDouble();
  CheckedRange(value, -std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
  return static_cast<float>(value);
}

std::int16_t Variant::ToInteger() const {
  if (type_ == VarType::Integer || type_ == VarType::Boolean) return static_cast<std::int16_t>(int_);
  const double value = CheckedRange(RoundHalfEven(ToDouble()), std::numeric_limits<std::int16_t>::min(),
                                    std::numeric_limits<std::int16_t>::max());
  return static_cast<std::int16_t>(value);
}

// Long also takes the direct path here. A Single or Double of 2147483647.5 rounds to 2147483648
// and raises 6.
std::int32_t Variant::ToLong() const {
  if (type_ == VarType::Integer || type_ == VarType::Boolean || type_ == VarType::Long) return int_;
  const double value = CheckedRange(RoundHalfEven(ToDouble()), std::numeric_limits<std::int32_t>::min(),
                                    std::numeric_limits<std::int32_t>::max());
  return static_cast<std::int32_t>(value);
}

// Text is trimmed, then matched against True and False in any case, then read as a number. For
// example, " false " gives false, "0,0" with a comma separator gives false, and "yes" raises 13.
bool Variant::ToBool() const {
  switch (type_) {
    case VarType::Empty: return false;
    case VarType::Null: RaiseHere(errc::InvalidUseOfNull);
    case VarType::Boolean:
    case VarType::Integer:
    case VarType::Long: return int_ != 0;
    case VarType::Single:
    case VarType::Double: return real_ != 0;
    case VarType::String: {
      const QString text = text_.trimmed();
      if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
      if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
      double value = 0;
      if (!ParseNumber(text, value)) RaiseHere(errc::TypeMismatch);
      return value != 0;
    }
    default: RaiseHere(errc::TypeMismatch);
  }
}

// Single keeps 7 significant digits and Double 15. So a Single 0.1, held here as the double
// 0.100000001490116..., prints as "0.1". Missing, Object and Array raise 13.
QString Variant::ToString() const {
  switch (type_) {
    case VarType::Empty: return {};
    case VarType::Null: RaiseHere(errc::InvalidUseOfNull);
    case VarType::Boolean: return int_ ? QStringLiteral("True") : QStringLiteral("False");
    case VarType::Integer:
    case VarType::Long: return QString::number(int_);
    case VarType::Single: return FormatReal(real_, 7);
    case VarType::Double: return FormatReal(real_, 15);
    case VarType::String: return text_;
    default: RaiseHere(errc::TypeMismatch);
  }
}

// An Object returns its handle even when that handle is empty, and Empty also reads as an empty
// reference. Every other type, Null included, raises 13.
ObjectRef Variant::ToObject() const {
  if (type_ == VarType::Object) return object_;
  if (type_ == VarType::Empty) return nullptr;
  RaiseHere(errc::TypeMismatch);
}

const SafeArray& Variant::ToArray() const {
  if (type_ != VarType::Array) RaiseHere(errc::TypeMismatch);
  return *array_;
}

// Only the first write through a shared variant pays for the copy. Later writes find a use count
// of 1 and reuse the same storage.
SafeArray& Variant::MutableArray() {
  if (type_ != VarType::Array) RaiseHere(errc::TypeMismatch);
  // Arrays have value semantics: a copy of the variant shares the elements
  // until one side writes.
  if (array_.use_count() > 1) array_ = std::make_shared<SafeArray>(*array_);
  return *array_;
}

QString Variant::TypeName() const {
  switch (type_) {
    case VarType::Empty: return QStringLiteral("Empty");
    case VarType::Null: return QStringLiteral("Null");
    // Missing reports itself as Error, and an Object with an empty handle reports itself as
    // Nothing.
    case VarType::Missing: return QStringLiteral("Error");
    case VarType::Boolean: return QStringLiteral("Boolean");
    case VarType::Integer: return QStringLiteral("Integer");
    case VarType::Long: return QStringLiteral("Long");
    case VarType::Single: return QStringLiteral("Single");
    case VarType::Double: return QStringLiteral("Double");
    case VarType::String: return QStringLiteral("String");
    case VarType::Object: return object_ ? QStringLiteral("Object") : QStringLiteral("Nothing");
    case VarType::Array: return QStringLiteral("Variant()");
  }
  return {};
}

bool operator==(const Variant& a, const Variant& b) {
  // Types must match exactly, so Integer 1 and Long 1 are unequal, and so are the String "1" and
  // Long 1. Reals compare with ==, so a NaN never equals itself.
  if (a.type_ != b.type_) return false;
  switch (a.type_) {
    case VarType::Empty:
    case VarType::Null:
    case VarType::Missing: return true;
    case VarType::Boolean:
    case VarType::Integer:
    case VarType::Long: return a.int_ == b.int_;
    case VarType::Single:
    case VarType::Double: return a.real_ == b.real_;
    case VarType::String: return a.text_ == b.text_;
    case VarType::Object: return a.object_ == b.object_;
    case VarType::Array: return *a.array_ == *b.array_;
  }
  return false;
}

// --- SafeArray ---------------------------------------------------------------

namespace {

// The element count of lower..upper, worked out in 64 bits so that no pair of
// 32-bit bounds can overflow it; raises when the bounds make no array.
std::int64_t ElementCount(std::int32_t lower, std::int32_t upper) {
  // For example, lower 1 and upper 0 give 0, an empty array. Lower 5 and upper 3 give -1 and raise
  // 9. Lower INT32_MIN and upper INT32_MAX give 2^32 and raise 7.
  const std::int64_t count = std::int64_t{upper} - lower + 1;
  if (count < 0) RaiseHere(errc::SubscriptOutOfRange);
  if (count > SafeArray::kMaxElements) RaiseHere(errc::OutOfMemory);
  return count;
}

void ResizeElements(std::vector<Variant>& elements, std::int64_t count) {
  // A failed allocation becomes error 7, so callers see an AutomationError rather than
  // std::bad_alloc.
  try {
    elements.resize(static_cast<std::size_t>(count));
  } catch (const std::bad_alloc&) {
    RaiseHere(errc::OutOfMemory);
  }
}

}  // namespace

SafeArray SafeArray::OneDim(std::int32_t lower, std::int32_t upper) {
  const std::int64_t count = ElementCount(lower, upper);
  SafeArray array;
  // The cast cannot overflow: ElementCount has already capped count at kMaxElements.
  array.bounds_.push_back({lower, static_cast<std::int32_t>(count)});
  ResizeElements(array.elements_, count);
  return array;
}

SafeArray SafeArray::TwoDim(std::int32_t lower1, std::int32_t upper1, std::int32_t lower2,
                            std::int32_t upper2) {
  const std::int64_t count1 = ElementCount(lower1, upper1);
  const std::int64_t count2 = ElementCount(lower2, upper2);
  // Each count is at most the cap (2^24), so the product fits 64 bits.
  if (count1 * count2 > kMaxElements) RaiseHere(errc::OutOfMemory);
  SafeArray array;
  array.bounds_.push_back({lower1, static_cast<std::int32_t>(count1)});
  array.bounds_.push_back({lower2, static_cast<std::int32_t>(count2)});
  ResizeElements(array.elements_, count1 * count2);
  return array;
}

std::int32_t SafeArray::LBound(int dimension) const {
  if (dimension < 1 || dimension > Dimensions()) RaiseHere(errc::SubscriptOutOfRange);
  return bounds_[static_cast<std::size_t>(dimension - 1)].lower;
}

std::int32_t SafeArray::UBound(int dimension) const {
  if (dimension < 1 || dimension > Dimensions()) RaiseHere(errc::SubscriptOutOfRange);
  const Bound& b = bounds_[static_cast<std::size_t>(dimension - 1)];
  // lower + count can pass the 32-bit range when the upper bound is the
  // largest Long; the upper bound itself always fits.
  return static_cast<std::int32_t>(std::int64_t{b.lower} + b.count - 1);
}

// A two-dimensional or dimensionless array raises 9 here, and so does any index outside
// lower..lower+count-1. The difference is taken in 64 bits, so an index far from the lower bound
// cannot wrap.
std::size_t SafeArray::Offset(std::int32_t i) const {
  if (Dimensions() != 1) RaiseHere(errc::SubscriptOutOfRange);
  const Bound& b = bounds_[0];
  const long long k = static_cast<long long>(i) - b.lower;
  if (k < 0 || k >= b.count) RaiseHere(errc::SubscriptOutOfRange);
  return static_cast<std::size_t>(k);
}

std::size_t SafeArray::Offset(std::int32_t i, std::int32_t j) const {
  if (Dimensions() != 2) RaiseHere(errc::SubscriptOutOfRange);
  const long long k1 = static_cast<long long>(i) - bounds_[0].lower;
  const long long k2 = static_cast<long long>(j) - bounds_[1].lower;
  if (k1 < 0 || k1 >= bounds_[0].count || k2 < 0 || k2 >= bounds_[1].count)
    RaiseHere(errc::SubscriptOutOfRange);
  // The first index runs fastest. For example, with bounds 0..2 by 0..1, element (1, 1) sits at 1
  // + 1 * 3 = 4.
  return static_cast<std::size_t>(k1 + k2 * bounds_[0].count);
}

Variant& SafeArray::At(std::int32_t i) { return elements_[Offset(i)]; }
const Variant& SafeArray::At(std::int32_t i) const { return elements_[Offset(i)]; }
Variant& SafeArray::At(std::int32_t i, std::int32_t j) { return elements_[Offset(i, j)]; }
const Variant& SafeArray::At(std::int32_t i, std::int32_t j) const { return elements_[Offset(i, j)]; }

// The new count is checked before anything changes, and the stored count is updated only after the
// resize succeeds. Shrinking drops elements from the end; growing appends Empty values.
void SafeArray::RedimPreserve(std::int32_t upper) {
  if (Dimensions() != 1) RaiseHere(errc::SubscriptOutOfRange);
  const std::int64_t count = ElementCount(bounds_[0].lower, upper);
  ResizeElements(elements_, count);
  bounds_[0].count = static_cast<std::int32_t>(count);
}

// Arrays are equal only with the same number of dimensions and the same lower bound and count in
// each. So 0..2 and 1..3 holding the same values are unequal.
bool operator==(const SafeArray& a, const SafeArray& b) {
  if (a.bounds_.size() != b.bounds_.size()) return false;
  for (std::size_t d = 0; d < a.bounds_.size(); ++d) {
    if (a.bounds_[d].lower != b.bounds_[d].lower || a.bounds_[d].count != b.bounds_[d].count) return false;
  }
  return a.elements_ == b.elements_;
}

SafeArray MakeArray(std::initializer_list<Variant> values) {
  // An empty list gives OneDim(0, -1), which is an empty array.
  SafeArray array = SafeArray::OneDim(0, static_cast<std::int32_t>(values.size()) - 1);
  std::size_t k = 0;
  for (const Variant& v : values) array.Elements()[k++] = v;
  return array;
}

}  // namespace corvimo::automation
