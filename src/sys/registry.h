#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

// The registry: one hive file in the .reg text format (sys/reg_file.h) that
// holds the tree under HKEY_LOCAL_MACHINE. Its path is the environment
// variable CORVIMO_REGISTRY, or $XDG_CONFIG_HOME/corvimo/registry.reg
// (~/.config/corvimo/registry.reg when XDG_CONFIG_HOME is unset). A missing
// hive is an empty registry; the first write creates it and its folder.
//
// The functions mirror the registry functions the system was written
// against. A key handle is the key's full path, such as
// "HKEY_LOCAL_MACHINE\SOFTWARE\Tarnwick\Common". Every call reads the hive
// anew, so a process sees what another one wrote; every write locks, re-reads,
// applies and replaces the file (sys/locked_file.h).
namespace corvimo::sys::registry {

inline constexpr char kLocalMachine[] = "HKEY_LOCAL_MACHINE";

enum class Status {
  Ok,
  NotFound,      // the key or value is not there
  AccessDenied,  // the key is there but the hive cannot be written
  InvalidName,   // a name the hive file cannot hold (line break, NUL, too long)
  BadHive,       // the hive file is no registry file, or cannot be read
  WriteFailed,   // the hive could not be written
};

// The hive file's path (file-system form).
QString HivePath();
// The per-user default path, used when CORVIMO_REGISTRY is unset, empty or
// blank.
QString DefaultHivePath();

// Opens subKey below parent (a handle or kLocalMachine) for reading and
// writing: Ok with its handle in key, NotFound when it does not exist,
// AccessDenied when it exists but the hive is read-only to us. An empty
// subKey opens parent again. HKEY_LOCAL_MACHINE and its SOFTWARE key always
// exist.
Status OpenKey(const QString& parent, const QString& subKey, QString& key);

// Opens subKey below parent, creating it when missing.
Status CreateKey(const QString& parent, const QString& subKey, QString& key);

// The data of a value as the ANSI functions give it (RegFile::AnsiData).
// name "" is the default value.
Status QueryValue(const QString& key, const QString& name, QByteArray& data);

// Writes a string value.
Status SetStringValue(const QString& key, const QString& name, const QString& data);

// Deletes a value.
Status DeleteValue(const QString& key, const QString& name);

struct NamedValue {
  QString name;
  QByteArray data;  // as QueryValue gives it
};
// The key's values in file order. A value whose data does not parse is
// listed with empty data.
Status EnumValues(const QString& key, std::vector<NamedValue>& values);

}  // namespace corvimo::sys::registry
