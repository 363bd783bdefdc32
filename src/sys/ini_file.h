#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// INI files with the semantics of the private-profile functions the host's
// program information file was written for:
//
//   [Section]
//   Key=Value
//
// Section and key names compare without regard to letter case and are
// trimmed of blanks; a value is trimmed of blanks and of one pair of
// surrounding quotes ("..." or '...') when read. The first matching section
// and the first matching key in it count. Lines beginning with ";" are
// comments. An empty key (after trimming) is a key like any other, the line
// "=Value", so what is written under it reads back under it. The file
// belongs to the host: a write changes exactly one line
// (or adds one, or a section header and one), and every other byte of the
// file stays as it was. Texts are UTF-8; a line that is no valid UTF-8 is
// read byte for byte (Latin-1).
namespace corvimo::sys {

// An INI file's content, read and changed without touching a file.
class IniText {
 public:
  IniText() = default;
  explicit IniText(QByteArray bytes) : bytes_(std::move(bytes)) {}

  // The value of key in section; nullopt when the section or key is missing.
  std::optional<QString> Value(const QString& section, const QString& key) const;

  // Sets key=value in section: the key's line is rewritten in place (up to
  // its "=" it stays as it was), a missing key is added after the section's
  // last entry, a missing section is added at the end. False, changing
  // nothing, when the names or the value cannot be written so they read back:
  // an empty section, a section with "]", a key with "=" or beginning with
  // "[" or ";", or a line break or NUL anywhere.
  bool Set(const QString& section, const QString& key, const QString& value);

  static bool CanWrite(const QString& section, const QString& key, const QString& value);

  const QByteArray& Bytes() const { return bytes_; }

 private:
  QByteArray bytes_;
};

// The value from the file (file-system path); nullopt when the file, the
// section or the key is missing or the file cannot be read.
std::optional<QString> ReadProfileString(const QString& path, const QString& section, const QString& key);

// Writes key=value under the write lock (sys/locked_file.h), creating the
// file and the section when missing. False when it could not be written: a
// folder that does not exist, no permission, a read-only file, names that
// cannot be written (IniText::Set).
bool WriteProfileString(const QString& path, const QString& section, const QString& key,
                        const QString& value);

}  // namespace corvimo::sys
