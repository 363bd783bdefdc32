/*
 * Reads string tables, text files of "number = text" lines with # comments, blank lines and the
 * escapes \n, \t and \\, into a map from number to text, rejecting the whole file on the first bad
 * line. A process-wide registry keeps the parsed tables under integer handles: LoadStringLibrary
 * reads and parses a file and answers a new handle, LoadLibraryString copies one string cut to a
 * caller's buffer size, and FreeStringLibrary drops a table. Handle 0 stands for failure.
 */
#include "sys/string_table.h"

#include <QFile>
#include <QStringDecoder>
#include <QtGlobal>
#include <algorithm>
#include <limits>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "sys/paths.h"

namespace corvimo::sys {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Always answers false so callers can report and give up in one step; error may be null.
bool Fail(StringTable::ParseError* error, int line, const QString& message) {
  if (error != nullptr) *error = {line, message};
  return false;
}

// Resolves the escapes of one text; false (with `message`) on a bad escape.
bool Unescape(const QString& raw, QString& text, QString& message) {
  text.clear();
  text.reserve(raw.size());
  for (qsizetype i = 0; i < raw.size(); ++i) {
    const QChar c = raw.at(i);
    if (c != u'\\') {
      text.append(c);
      continue;
    }
    // A backslash as the last character has nothing to escape.
    if (i + 1 == raw.size()) {
      message = QStringLiteral("a backslash ends the line (write \\\\ for a backslash)");
      return false;
    }
    const QChar next = raw.at(++i);
    if (next == u'n') {
      text.append(u'\n');
    } else if (next == u't') {
      text.append(u'\t');
    } else if (next == u'\\') {
      text.append(u'\\');
    } else {
      message = QStringLiteral("unknown escape \\%1 (only \\n, \\t and \\\\ exist)").arg(next);
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<StringTable> StringTable::Parse(QByteArrayView bytes, ParseError* error) {
  if (static_cast<std::size_t>(bytes.size()) > kMaxStringTableBytes) {
    Fail(error, 0, QStringLiteral("the file is larger than %1 bytes").arg(kMaxStringTableBytes));
    return std::nullopt;
  }
  if (bytes.startsWith(QByteArrayView("\xEF\xBB\xBF"))) bytes = bytes.sliced(3);

  // Nothing is skipped or replaced silently: a byte-order mark inside the text
  // stays a character, and bytes that are not UTF-8 reject the file.
  QStringDecoder decoder(QStringDecoder::Utf8,
                         QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  StringTable table;
  int lineNumber = 0;
  qsizetype start = 0;
  // The test uses <= so the text after the last newline is handled as a final line: for "1=a\n" (4
  // bytes) the second pass reads an empty line at offset 4, then start becomes 5 and the loop
  // ends.
  while (start <= bytes.size()) {
    ++lineNumber;
    qsizetype end = bytes.indexOf('\n', start);
    if (end < 0) end = bytes.size();
    QByteArrayView line = bytes.sliced(start, end - start);
    start = end + 1;
    if (line.endsWith('\r')) line.chop(1);

    qsizetype pos = 0;
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
    // A '#' starts a comment only as the first non-blank character.
    if (pos == line.size() || line[pos] == '#') continue;

    if (line[pos] < '0' || line[pos] > '9') {
      Fail(error, lineNumber, QStringLiteral("a line must begin with a string number"));
      return std::nullopt;
    }
    std::int64_t number = 0;
    while (pos < line.size() && line[pos] >= '0' && line[pos] <= '9') {
      number = number * 10 + (line[pos] - '0');
      // Checking after each digit keeps the 64-bit value from overflowing: it is at most
      // 2147483647 before the next multiply, so "2147483648" fails on its last digit.
      if (number > std::numeric_limits<std::int32_t>::max()) {
        Fail(error, lineNumber, QStringLiteral("the string number is larger than 2147483647"));
        return std::nullopt;
      }
      ++pos;
    }
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
    if (pos == line.size() || line[pos] != '=') {
      Fail(error, lineNumber, QStringLiteral("'=' must follow the string number"));
      return std::nullopt;
    }
    ++pos;

    // Everything after '=' is the text, blanks included: "5 = hi " gives " hi ".
    const QString raw = decoder.decode(line.sliced(pos));
    if (decoder.hasError()) {
      Fail(error, lineNumber, QStringLiteral("the text is not valid UTF-8"));
      return std::nullopt;
    }
    QString text;
    QString message;
    if (!Unescape(raw, text, message)) {
      Fail(error, lineNumber, message);
      return std::nullopt;
    }
    const auto key = static_cast<std::int32_t>(number);
    // emplace keeps the first entry on a clash, but the duplicate rejects the file anyway.
    if (!table.entries_.emplace(key, std::move(text)).second) {
      Fail(error, lineNumber, QStringLiteral("string %1 appears a second time").arg(key));
      return std::nullopt;
    }
  }
  return table;
}

std::optional<StringTable> StringTable::ReadFile(const QString& fileSystemPath, ParseError* error) {
  QFile file(fileSystemPath);
  if (!file.open(QIODevice::ReadOnly)) {
    Fail(error, 0, file.errorString());
    return std::nullopt;
  }
  // Read one byte past the limit so that an oversized file is told apart from
  // one that is exactly at it.
  const QByteArray bytes = file.read(static_cast<qint64>(kMaxStringTableBytes) + 1);
  if (file.error() != QFileDevice::NoError) {
    Fail(error, 0, file.errorString());
    return std::nullopt;
  }
  // Up to one byte over the limit reaches Parse, whose size check then rejects it.
  return Parse(bytes, error);
}

// The pointer stays valid while the table lives; LoadLibraryString holds a shared_ptr for that.
const QString* StringTable::Find(std::int32_t number) const {
  const auto it = entries_.find(number);
  return it == entries_.end() ? nullptr : &it->second;
}

namespace {

// Loaded libraries by handle. The string resource code runs on one thread, but
// the table is process-wide, so it is guarded all the same.
struct LibraryRegistry {
  std::mutex mutex;
  // Shared ownership lets a caller go on reading a table after the lock is released, even when
  // another thread frees its handle meanwhile.
  std::unordered_map<StringLibraryHandle, std::shared_ptr<const StringTable>> loaded;
  // Starts at 1 and only grows, so 0 never names a table and a freed handle is not handed out
  // again.
  StringLibraryHandle nextHandle = 1;
};

LibraryRegistry& Registry() {
  static LibraryRegistry registry;
  return registry;
}

}  // namespace

StringLibraryHandle LoadStringLibrary(const QString& systemPath) {
  const QString path = ToNativePath(systemPath);
  // A missing file answers 0 without a warning; a file that fails to read or parse is reported.
  if (path.isEmpty() || !QFile::exists(path)) return 0;
  StringTable::ParseError error;
  std::optional<StringTable> table = StringTable::ReadFile(path, &error);
  if (!table) {
    qWarning("string table %s not loaded: line %d: %s", qUtf8Printable(path), error.line,
             qUtf8Printable(error.message));
    return 0;
  }
  auto& registry = Registry();
  const std::lock_guard lock(registry.mutex);
  const StringLibraryHandle handle = registry.nextHandle++;
  registry.loaded.emplace(handle, std::make_shared<const StringTable>(std::move(*table)));
  return handle;
}

// bufferSize counts one unit for a terminating NUL, so at most bufferSize - 1 UTF-16 units are
// copied and their count is returned: "hello" with bufferSize 4 gives "hel" and 3.
int LoadLibraryString(StringLibraryHandle library, std::int32_t number, QString& text, int bufferSize) {
  text.clear();
  if (bufferSize < 2) return 0;
  std::shared_ptr<const StringTable> table;
  {
    auto& registry = Registry();
    const std::lock_guard lock(registry.mutex);
    const auto it = registry.loaded.find(library);
    if (it == registry.loaded.end()) return 0;
    // The table is taken out under the lock and read after it is released.
    table = it->second;
  }
  const QString* found = table->Find(number);
  if (found == nullptr) return 0;
  qsizetype count = std::min<qsizetype>(found->size(), bufferSize - 1);
  // A cut must not leave half of a surrogate pair: "a" followed by an emoji (3 units) with
  // bufferSize 3 would end on the high surrogate, so count drops from 2 to 1 and only "a" is
  // copied.
  if (count < found->size() && count > 0 && found->at(count - 1).isHighSurrogate()) --count;
  text = found->left(count);
  return static_cast<int>(count);
}

bool FreeStringLibrary(StringLibraryHandle library) {
  auto& registry = Registry();
  const std::lock_guard lock(registry.mutex);
  // True only when the handle named a loaded table.
  return registry.loaded.erase(library) > 0;
}

int LoadedStringLibraryCount() {
  auto& registry = Registry();
  const std::lock_guard lock(registry.mutex);
  return static_cast<int>(registry.loaded.size());
}

}  // namespace corvimo::sys
