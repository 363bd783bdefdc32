/*
 * Wraps the registry calls of sys/registry.h in RegEntry, which keeps the full path of at most one
 * open key as text and passes that path to every value call. OpenKey, CreateKey and TestKey each
 * build their path from the local-machine root, DefaultRoot() and the caller's name. OpenKey and
 * CreateKey clear the current key first and raise an automation error when they fail; TestKey only
 * probes. The value methods return empty text or do nothing until a key is open. Error
 * descriptions come from an installable message source, with an English fallback built here.
 */
#include "platform/reg_entry.h"

#include "automation/error.h"
#include "sys/registry.h"

#include <QByteArray>

#include <limits>
#include <vector>

namespace corvimo::platform {
namespace {

namespace reg = corvimo::sys::registry;
using automation::Raise;
using automation::SafeArray;
using automation::Variant;

// Name and data buffers of the registry calls hold 255 bytes; a name needs
// room for its terminating NUL as well.
constexpr qsizetype kBufferBytes = 255;

// Source strings handed to Raise, one for each step that can fail.
const char kSourceOpen[] = "RegEntry.OpenInternal";
const char kSourceCreate[] = "RegEntry.CreateInternal";
const char kSourceSet[] = "RegEntry.SetValue";

// A function-local static, so the source exists on first use whatever the order of static
// initialisation; SetRegistryMessageSource assigns into it in place.
RegistryMessageSource& MessageSource() {
  static RegistryMessageSource source;
  return source;
}

// Used only while no source is installed. Example: CannotSetValue with "Mode" gives Cannot write
// the registry value "Mode". (string 110003).
QString FallbackMessage(std::int32_t stringNumber, const QString& argument) {
  QString text;
  switch (stringNumber) {
    case regmsg::CannotOpenKey:
      text = QStringLiteral("Cannot open the registry key \"%1\".");
      break;
    case regmsg::CannotCreateKey:
      text = QStringLiteral("Cannot create the registry key \"%1\".");
      break;
    case regmsg::CannotSetValue:
      text = QStringLiteral("Cannot write the registry value \"%1\".");
      break;
    default:
      text = QStringLiteral("Registry error \"%1\".");
      break;
  }
  return text.arg(argument) + QStringLiteral(" (string %1)").arg(stringNumber);
}

// Trims spaces only, as the system's text functions do (tabs stay).
QString TrimSpaces(const QString& text) {
  qsizetype b = 0;
  qsizetype e = text.size();
  while (b < e && text[b] == QLatin1Char(' ')) ++b;
  while (e > b && text[e - 1] == QLatin1Char(' ')) --e;
  return text.mid(b, e - b);
}

QString RootKey() { return QString::fromLatin1(reg::kLocalMachine); }

// Opens path below parent without raising; the handle or "" when it fails.
QString TryOpen(const QString& parent, const QString& path) {
  QString key;
  // Any status other than Ok gives empty text, which every caller tests with isEmpty to tell
  // failure.
  return reg::OpenKey(parent, path, key) == reg::Status::Ok ? key : QString();
}

QString OpenInternal(const QString& root, const QString& path) {
  const QString key = TryOpen(root, path);
  // The message names the whole path, including DefaultRoot, not only the caller's part.
  if (key.isEmpty()) Raise(regerr::OpenFailed, QString::fromLatin1(kSourceOpen), RegistryMessage(regmsg::CannotOpenKey, path));
  return key;
}

// Opens name below parent, or creates it; "" when both fail.
QString OpenOrCreate(const QString& parent, const QString& name) {
  QString key = TryOpen(parent, name);
  // Opening is tried first so an existing key is reused; CreateKey runs only when that fails, and
  // a failed create clears whatever it wrote into key.
  if (key.isEmpty() && reg::CreateKey(parent, name, key) != reg::Status::Ok) key.clear();
  return key;
}

// Works down the path one component at a time, so the error names the
// component that failed. An empty component (a doubled or trailing "\")
// opens its parent again.
QString CreateInternal(const QString& parent, const QString& path) {
  // Example: for "X\A\B", the first pass opens or creates X, the next opens or creates A below it,
  // and "B" has no backslash, so it becomes the returned key. A failure there reports
  // CannotOpenKey, and a failure at X or A reports CannotCreateKey.
  const qsizetype p = path.indexOf(QLatin1Char('\\'));
  if (p < 0) {
    const QString key = OpenOrCreate(parent, path);
    if (key.isEmpty()) Raise(regerr::CreateFailed, QString::fromLatin1(kSourceCreate), RegistryMessage(regmsg::CannotOpenKey, path));
    return key;
  }
  const QString head = path.left(p);
  const QString headKey = OpenOrCreate(parent, head);
  if (headKey.isEmpty()) Raise(regerr::CreateFailed, QString::fromLatin1(kSourceCreate), RegistryMessage(regmsg::CannotCreateKey, head));
  // Each recursion takes one component, so the depth equals the number of components in the path.
  return CreateInternal(headKey, path.mid(p + 1));
}

}  // namespace

// Passing an empty function restores the English fallback.
void SetRegistryMessageSource(RegistryMessageSource source) { MessageSource() = std::move(source); }

QString RegistryMessage(std::int32_t stringNumber, const QString& argument) {
  // An empty std::function tests false, which selects the fallback.
  if (const RegistryMessageSource& source = MessageSource()) return source(stringNumber, argument);
  return FallbackMessage(stringNumber, argument);
}

RegEntry::RegEntry() = default;

RegEntry::~RegEntry() { CloseKey(); }

QString RegEntry::DefaultRoot() const { return QStringLiteral("SOFTWARE\\Tarnwick"); }

// current_ is the object's only state, so closing only forgets the path.
void RegEntry::CloseKey() { current_.clear(); }

void RegEntry::OpenKey(const QString& sKey) {
  // Closed first, so a failed open leaves no key from an earlier call behind.
  CloseKey();
  QString name = TrimSpaces(sKey);
  while (name.endsWith(QLatin1Char('\\'))) name.chop(1);
  current_ = OpenInternal(RootKey(), DefaultRoot() + QLatin1Char('\\') + name);
}

void RegEntry::CreateKey(const QString& sKey) {
  CloseKey();
  // sKey is not trimmed here, so any spaces become part of the component names that CreateInternal
  // works through.
  current_ = CreateInternal(RootKey(), DefaultRoot() + QLatin1Char('\\') + sKey);
}

bool RegEntry::TestKey(const QString& sKey) const {
  // The probe's path is never stored in current_.
  return !TryOpen(RootKey(), DefaultRoot() + QLatin1Char('\\') + sKey).isEmpty();
}

QString RegEntry::GetString(const QString& sName) const {
  if (!IsOpen()) return {};
  QByteArray data;
  if (reg::QueryValue(current_, sName, data) != reg::Status::Ok) return {};
  // Data of 256 bytes or more reads as empty text, not as a cut string.
  if (data.size() > kBufferBytes) return {};
  // Only one terminating NUL is dropped; the remaining bytes are read as UTF-8.
  if (data.endsWith('\0')) data.chop(1);
  return QString::fromUtf8(data);
}

void RegEntry::SetString(const QString& sName, const QString& sValue) {
  if (!IsOpen()) return;
  // An empty value is stored as the value's absence.
  if (sValue.isEmpty()) {
    DeleteValue(sName);
    return;
  }
  if (reg::SetStringValue(current_, sName, sValue) != reg::Status::Ok) {
    Raise(regerr::SetFailed, QString::fromLatin1(kSourceSet), RegistryMessage(regmsg::CannotSetValue, sName));
  }
}

bool RegEntry::GetBoolean(const QString& sName) const {
  const QString s = GetString(sName);
  // Only the exact text "0" is tested here, so " 0", "2" or "yes" give true; "No" and "FALSE"
  // match after upper-casing and give false.
  if (s.isEmpty() || s == QLatin1String("0")) return false;
  const QString upper = s.toUpper();
  return upper != QLatin1String("NO") && upper != QLatin1String("FALSE");
}

void RegEntry::SetBoolean(const QString& sName, bool bValue) {
  // Written in lower case; GetBoolean reads either case back.
  SetString(sName, bValue ? QStringLiteral("true") : QStringLiteral("false"));
}

void RegEntry::DeleteValue(const QString& sName) {
  if (!IsOpen()) return;
  // The status is ignored, so deleting a missing value is silent.
  reg::DeleteValue(current_, sName);
}

std::int16_t RegEntry::QueryValues(Variant& vResults) const {
  // Set to an empty table first, so every early return leaves rows 0..-1 by columns 0..1 behind.
  vResults = Variant(SafeArray::TwoDim(0, -1, 0, 1));
  if (!IsOpen()) return 0;
  std::vector<reg::NamedValue> values;
  if (reg::EnumValues(current_, values) != reg::Status::Ok) return 0;

  std::vector<std::pair<QString, QString>> rows;
  for (reg::NamedValue& value : values) {
    // The listing ends at the first name or data that does not fit.
    if (value.name.toUtf8().size() >= kBufferBytes || value.data.size() > kBufferBytes) break;
    while (value.data.endsWith('\0')) value.data.chop(1);
    rows.emplace_back(value.name, QString::fromUtf8(value.data));
  }
  // The count is 16 bits: a key with more values than that cannot be listed.
  if (rows.size() > static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max())) return 0;

  const auto count = static_cast<std::int32_t>(rows.size());
  // Example: two rows give bounds 0..1 by 0..1, with the name in column 0 and the data in column 1
  // of each row.
  SafeArray table = SafeArray::TwoDim(0, count - 1, 0, 1);
  for (std::int32_t i = 0; i < count; ++i) {
    table.At(i, 0) = Variant(rows[static_cast<std::size_t>(i)].first);
    table.At(i, 1) = Variant(rows[static_cast<std::size_t>(i)].second);
  }
  vResults = Variant(std::move(table));
  return static_cast<std::int16_t>(count);
}

}  // namespace corvimo::platform
