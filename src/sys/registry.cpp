/*
 * Implements the registry calls over the one hive file, reading it afresh on every call. Reads go
 * through Load, which parses a private copy; writes go through Modify, which passes the parsed
 * current file to a change lambda inside RewriteFileLocked and serializes it only when the change
 * asks. Key handles are plain paths built by Join. IsPredefined lets HKEY_LOCAL_MACHINE and its
 * SOFTWARE key count as existing even when the file does not list them. Writers check HiveWritable
 * before taking the lock, so a read-only hive answers AccessDenied.
 */
#include "sys/registry.h"

#include <QDir>
#include <QFileInfo>
#include <cstdlib>

#include "sys/locked_file.h"
#include "sys/paths.h"
#include "sys/reg_file.h"

namespace corvimo::sys::registry {
namespace {

QString Join(const QString& parent, const QString& subKey) {
  // An empty subKey returns parent unchanged, which is how OpenKey(parent, "") reopens parent; no
  // normalizing happens here, so Join("A\\", "B") keeps the doubled separator for NormalizedPath
  // to drop later.
  if (subKey.isEmpty()) return parent;
  return parent + QLatin1Char('\\') + subKey;
}

// Keys that exist on every system, whatever the hive holds.
bool IsPredefined(const QString& path) {
  const QString n = RegFile::NormalizedPath(path);
  const QString root = QString::fromLatin1(kLocalMachine).toCaseFolded();
  return n == root || n == root + QStringLiteral("\\software");
}

// The hive as it is now; a missing file is an empty registry.
Status Load(RegFile& hive, bool* exists = nullptr) {
  QByteArray bytes;
  const ReadStatus read = ReadWholeFile(HivePath(), bytes);
  // Only a successful read counts as existing; a failed read reports false as well as BadHive.
  if (exists != nullptr) *exists = read == ReadStatus::Ok;
  if (read == ReadStatus::Missing) {
    hive = RegFile();
    // A default RegFile starts with the version 5 header, so a hive created from a missing file is
    // written in that form.
    return Status::Ok;
  }
  if (read == ReadStatus::Failed) return Status::BadHive;
  return RegFile::Parse(bytes, hive) ? Status::Ok : Status::BadHive;
}

// Runs a change of the hive under the write lock. The change answers the
// status of the call, and whether the hive must be written.
template <class Change>
Status Modify(Change change) {
  const QString path = HivePath();
  // The first write creates the hive's folder (the per-user default's
  // folder usually does not exist yet).
  const QString folder = QFileInfo(path).absolutePath();
  if (!QFileInfo::exists(folder) && !QDir().mkpath(folder)) return Status::WriteFailed;
  Status status = Status::Ok;
  const RewriteStatus rewrite =
      RewriteFileLocked(path, [&](const std::optional<QByteArray>& current) -> std::optional<QByteArray> {
        RegFile hive;
        // An absent file arrives as an empty optional and leaves hive as an empty registry.
        if (current && !RegFile::Parse(*current, hive)) {
          status = Status::BadHive;  // never overwrite a file we cannot read
          return std::nullopt;
        }
        bool write = false;
        status = change(hive, write);
        // A failed change or one that left write false makes the callback answer nullopt rather
        // than serialized bytes.
        if (status != Status::Ok || !write) return std::nullopt;
        return hive.Serialize();
      });
  // status is set by the callback; a failed rewrite while it still says Ok means the file step
  // failed, not the change, so that becomes WriteFailed, while an error from the change itself is
  // returned as it is.
  if (rewrite == RewriteStatus::Failed && status == Status::Ok) return Status::WriteFailed;
  return status;
}

bool HiveWritable() {
  const QString path = HivePath();
  // A hive that does not exist yet counts as writable because the first write creates it.
  return !QFileInfo::exists(path) || CanReplaceFile(path);
}

bool StorableSubKey(const QString& subKey) {
  // Empty parts are skipped as NormalizedPath skips them, so "A\\\\B\\" checks only "A" and "B".
  for (const QString& part : subKey.split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
    if (!RegFile::IsStorableKeyComponent(part)) return false;
  }
  return true;
}

}  // namespace

QString DefaultHivePath() {
  QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored like an unset one.
  if (base.isEmpty() || QDir::isRelativePath(base)) base = QDir::homePath() + QStringLiteral("/.config");
  return base + QStringLiteral("/corvimo/registry.reg");
}

QString HivePath() {
  const QString path = qEnvironmentVariable("CORVIMO_REGISTRY");
  return IsBlankPath(path) ? DefaultHivePath() : path;
}

Status OpenKey(const QString& parent, const QString& subKey, QString& key) {
  key.clear();
  const QString path = Join(parent, subKey);
  RegFile hive;
  const Status loaded = Load(hive);
  if (loaded != Status::Ok) return loaded;
  // Predefined keys open even with an empty or missing hive.
  if (!IsPredefined(path) && !hive.KeyExists(path)) return Status::NotFound;
  // Keys are opened for reading and writing: a key we cannot write counts as
  // missing to callers.
  if (!HiveWritable()) return Status::AccessDenied;
  key = path;
  return Status::Ok;
}

Status CreateKey(const QString& parent, const QString& subKey, QString& key) {
  key.clear();
  const QString path = Join(parent, subKey);
  // Any failure of OpenKey, including AccessDenied, falls through to the create path.
  if (OpenKey(parent, subKey, key) == Status::Ok) return Status::Ok;
  if (!StorableSubKey(subKey)) return Status::InvalidName;
  const Status status = Modify([&](RegFile& hive, bool& write) {
    // Checked again under the lock: another process may have created the key after OpenKey read
    // the hive, and then nothing is written.
    if (IsPredefined(path) || hive.KeyExists(path)) return Status::Ok;
    // Only one level is created: the parent must already exist, so "A\\B" under a missing "A"
    // gives NotFound.
    if (!IsPredefined(parent) && !hive.KeyExists(parent)) return Status::NotFound;
    if (!hive.AddKey(path)) return Status::InvalidName;
    write = true;
    return Status::Ok;
  });
  if (status == Status::Ok) key = path;
  return status;
}

Status QueryValue(const QString& key, const QString& name, QByteArray& data) {
  data.clear();
  RegFile hive;
  const Status loaded = Load(hive);
  if (loaded != Status::Ok) return loaded;
  const RegFileEntry* value = hive.FindValue(key, name);
  if (value == nullptr) return Status::NotFound;
  const std::optional<QByteArray> bytes = hive.AnsiData(*value);
  // The value is there but its data does not parse.
  if (!bytes) return Status::BadHive;
  data = *bytes;
  return Status::Ok;
}

Status SetStringValue(const QString& key, const QString& name, const QString& data) {
  // The same name rule SetString applies, checked before taking the lock.
  if (name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char('\r')) || name.contains(QChar(0))) {
    return Status::InvalidName;
  }
  if (!HiveWritable()) return Status::AccessDenied;
  return Modify([&](RegFile& hive, bool& write) {
    if (!IsPredefined(key) && !hive.KeyExists(key)) return Status::NotFound;
    // A predefined key absent from the file is added first so that SetString finds an existing
    // key.
    if (IsPredefined(key) && !hive.KeyExists(key) && !hive.AddKey(key)) return Status::InvalidName;
    if (!hive.SetString(key, name, data)) return Status::InvalidName;
    write = true;
    return Status::Ok;
  });
}

Status DeleteValue(const QString& key, const QString& name) {
  if (!HiveWritable()) return Status::AccessDenied;
  return Modify([&](RegFile& hive, bool& write) {
    // No predefined check here: a missing key and a missing value both give NotFound.
    if (!hive.DeleteValue(key, name)) return Status::NotFound;
    write = true;
    return Status::Ok;
  });
}

Status EnumValues(const QString& key, std::vector<NamedValue>& values) {
  values.clear();
  RegFile hive;
  const Status loaded = Load(hive);
  if (loaded != Status::Ok) return loaded;
  if (!IsPredefined(key) && !hive.KeyExists(key)) return Status::NotFound;
  for (const RegFileEntry* entry : hive.Values(key)) {
    // Data that does not parse is listed as empty bytes instead of failing the whole listing.
    values.push_back(NamedValue{entry->name, hive.AnsiData(*entry).value_or(QByteArray())});
  }
  return Status::Ok;
}

}  // namespace corvimo::sys::registry
