#pragma once

#include "automation/variant.h"

#include <QString>

#include <cstdint>
#include <functional>

// The one way to the registry: an object that holds at most one open key
// below the settings root HKEY_LOCAL_MACHINE\SOFTWARE\Tarnwick. Callers make
// one per use, open a key, read or write a few values and drop the object,
// which closes the key. The registry itself is the hive file of sys/registry.h.
namespace corvimo::platform {

// Error numbers and sources that RegEntry raises (AutomationError).
namespace regerr {
inline constexpr long CreateFailed = 5000;  // source "RegEntry.CreateInternal"
inline constexpr long OpenFailed = 5001;    // source "RegEntry.OpenInternal"
inline constexpr long SetFailed = 5002;     // source "RegEntry.SetValue"
}  // namespace regerr

// String numbers of the error descriptions; each takes the key or value name
// as its one argument (placeholder %0%).
namespace regmsg {
inline constexpr std::int32_t CannotOpenKey = 110001;    // a key (or the last component)
inline constexpr std::int32_t CannotCreateKey = 110002;  // an earlier component of a path
inline constexpr std::int32_t CannotSetValue = 110003;   // a value name
}  // namespace regmsg

// Builds the description of a registry error from its string number and its
// one argument. The string resources live in a layer above this one, so that
// layer installs its FormatResString here at start-up; until then (and after
// SetRegistryMessageSource({})) a plain English text naming the string number
// is used.
using RegistryMessageSource = std::function<QString(std::int32_t stringNumber, const QString& argument)>;
void SetRegistryMessageSource(RegistryMessageSource source);
// The description for a string number and argument, from the installed source
// or the English fallback.
QString RegistryMessage(std::int32_t stringNumber, const QString& argument);

class RegEntry {
 public:
  RegEntry();
  ~RegEntry();  // closes the current key
  RegEntry(const RegEntry&) = delete;
  RegEntry& operator=(const RegEntry&) = delete;

  // The path below HKEY_LOCAL_MACHINE that every key name is relative to:
  // always "SOFTWARE\Tarnwick".
  QString DefaultRoot() const;

  // Closes the current key, then opens DefaultRoot & "\" & sKey, with sKey
  // trimmed of spaces and trailing "\". A missing key, or one that can be read
  // but not written, raises 5001 (source "RegEntry.OpenInternal", string
  // 110001 with the full path) and leaves no key open.
  void OpenKey(const QString& sKey);

  // Closes the current key, then opens or creates every component of
  // DefaultRoot & "\" & sKey (untrimmed) and makes the last one current.
  // Raises 5000 (source "RegEntry.CreateInternal"): string 110001 naming the
  // last component, or 110002 naming an earlier one that failed.
  void CreateKey(const QString& sKey);

  // True when DefaultRoot & "\" & sKey (untrimmed) can be opened for reading
  // and writing. Never raises; the current key is not touched.
  bool TestKey(const QString& sKey) const;

  // The data of value sName of the current key as text; empty when no key is
  // open, the value is missing, or its data takes more than 255 bytes.
  // sName "" is the key's default value.
  QString GetString(const QString& sName) const;

  // Writes sValue as a string value; an empty sValue deletes the value
  // instead. Nothing happens when no key is open. A failed write raises 5002
  // (source "RegEntry.SetValue", string 110003 with sName).
  void SetString(const QString& sName, const QString& sValue);

  // False for "", "0", "no" and "false" (any letter case); true for any other
  // text, and false when no key is open.
  bool GetBoolean(const QString& sName) const;
  // Writes "true" or "false" through SetString.
  void SetBoolean(const QString& sName, bool bValue);

  // Deletes the value from the current key; the outcome is not reported.
  void DeleteValue(const QString& sName);

  // Fills vResults with a two-dimensional array, rows 0..count-1 by columns
  // 0..1 (vResults.ToArray().At(row, 0) the value's name, At(row, 1) its data),
  // in the registry's order, and returns the row count. No key open, or no
  // values: 0 and an empty table (rows 0..-1). The listing stops at the first
  // name or data that does not fit 254 bytes.
  std::int16_t QueryValues(automation::Variant& vResults) const;

  // True while a key is open.
  bool IsOpen() const { return !current_.isEmpty(); }

 private:
  void CloseKey();

  // Full path of the open key below the predefined root, empty when none.
  QString current_;
};

}  // namespace corvimo::platform
