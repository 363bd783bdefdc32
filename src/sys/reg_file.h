#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The registry hive's file format: the text format of Windows registry
// exports ("Windows Registry Editor Version 5.00", also the older
// "REGEDIT4"), as plain data with no file access, so it can be parsed,
// changed and written back on its own.
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Tarnwick\Common]
//   "InstallDirectory"="C:\\Program Files\\Tarnwick"
//   @="the key's default value"
//   "Flags"=dword:00000001
//
// String values ("name"="data", with \\ and \" escapes) are what the system
// reads and writes. Values of any other type (dword:, hex:, hex(n):, with
// continuation lines ending in "\") and comment lines are kept as they stand
// and written back unchanged. Key and value names compare without regard to
// letter case and keep the case they were written with; values keep their
// order. As when a file is imported, a key listed twice is one key, a value
// given twice keeps its last data at its first place, "[-key]" removes a key
// with its sub-keys and "name"=- removes a value.
namespace corvimo::sys {

struct RegFileEntry {
  enum class Kind {
    String,    // "name"="data"
    Other,     // a value of another type, kept as its lines
    Verbatim,  // a comment or a line we do not understand, kept as it is
  };
  Kind kind = Kind::Verbatim;
  QString name;       // String, Other: the value name; "" is the default value "@"
  QString text;       // String: the data. Other: the data part after "=", continuation lines joined
  QStringList lines;  // Other, Verbatim: the lines as they stood

  bool IsValue() const { return kind != Kind::Verbatim; }
};

struct RegFileKey {
  QString path;  // the full key path as written, e.g. "HKEY_LOCAL_MACHINE\SOFTWARE\Tarnwick"
  std::vector<RegFileEntry> entries;
};

class RegFile {
 public:
  static constexpr char kHeader[] = "Windows Registry Editor Version 5.00";
  static constexpr char kRegedit4Header[] = "REGEDIT4";

  // Parses UTF-8 (with or without a byte-order mark) or UTF-16 with a
  // byte-order mark. Empty input (or only blank lines) is an empty registry.
  // False, with a reason in *error, when the first line is no registry
  // header: such a file is not ours to rewrite.
  static bool Parse(const QByteArray& bytes, RegFile& out, QString* error = nullptr);

  // The file as UTF-8 text with CR LF line ends.
  QByteArray Serialize() const;

  // Key paths: components separated by "\"; empty components are ignored, so
  // "A\B\", "A\\B" and "A\B" name the same key.
  static QString NormalizedPath(const QString& path);

  // A key exists when the file lists it or one of its sub-keys.
  bool KeyExists(const QString& path) const;
  // Adds a key that does not exist (its parents count as existing through
  // it). False when a component cannot be stored in the file: longer than
  // 255 characters, or holding a line break or a NUL.
  bool AddKey(const QString& path);
  static bool IsStorableKeyComponent(const QString& name);

  // The value, or nullptr when the key or the value is missing.
  const RegFileEntry* FindValue(const QString& keyPath, const QString& name) const;
  // Sets a string value of an existing key, in place when the value exists.
  // Data with line breaks or NULs is stored in the hex(1) form, which keeps it
  // exactly. False when the key is missing or the name holds a line break or
  // a NUL.
  bool SetString(const QString& keyPath, const QString& name, const QString& data);
  // Removes a value; false when it was not there.
  bool DeleteValue(const QString& keyPath, const QString& name);
  // The values of a key in file order (no comments).
  std::vector<const RegFileEntry*> Values(const QString& keyPath) const;

  // The data of a value as bytes, as the registry's ANSI functions return
  // them with UTF-8 as the ANSI code page: a string's UTF-8 text (no NUL);
  // dword: its four bytes, least significant first; hex: and hex(n): their
  // bytes, where the string types hex(1), hex(2), hex(7) of a version 5 file
  // are UTF-16 and come back as UTF-8. nullopt for data that does not parse.
  std::optional<QByteArray> AnsiData(const RegFileEntry& value) const;

  const std::vector<RegFileKey>& Keys() const { return keys_; }
  bool IsRegedit4() const { return header_ == QLatin1String(kRegedit4Header); }

 private:
  RegFileKey* FindKeyBlock(const QString& normalized);
  const RegFileKey* FindKeyBlock(const QString& normalized) const;
  RegFileKey& KeyBlockFor(const QString& path);  // finds or adds the block
  void RemoveKeyTree(const QString& path);

  QString header_ = QString::fromLatin1(kHeader);
  QStringList preamble_;  // lines between the header and the first key
  std::vector<RegFileKey> keys_;
};

}  // namespace corvimo::sys
