// Feeds arbitrary bytes to the registry hive reader. Whatever parses must
// write back into a file that parses to the same text again, and a string
// set into it must read back.
// links: corvimo_sys
#include "sys/reg_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using corvimo::sys::RegFile;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  RegFile hive;
  if (!RegFile::Parse(bytes, hive)) return 0;

  for (const auto& key : hive.Keys()) {
    if (!hive.KeyExists(key.path)) std::abort();
    for (const auto* value : hive.Values(key.path)) (void)hive.AnsiData(*value);
  }

  const QByteArray once = hive.Serialize();
  RegFile again;
  if (!RegFile::Parse(once, again)) std::abort();
  if (again.Serialize() != once) std::abort();

  // A write into the first key reads back exactly, also with a line break.
  if (!hive.Keys().empty()) {
    const QString path = hive.Keys().front().path;
    const QString text = QString::fromUtf8(bytes.left(40));
    if (hive.SetString(path, QStringLiteral("Fuzz\"Name\\"), text)) {
      RegFile written;
      if (!RegFile::Parse(hive.Serialize(), written)) std::abort();
      const auto* value = written.FindValue(path, QStringLiteral("fuzz\"name\\"));
      if (value == nullptr) std::abort();
      const auto ansi = written.AnsiData(*value);
      if (!ansi || QString::fromUtf8(*ansi) != QString::fromUtf8(text.toUtf8())) std::abort();
    }
  }
  return 0;
}
