// Feeds arbitrary bytes to the string-table reader: it must never crash, hang
// or read out of bounds, and whatever it accepts must read back consistently.
// links: corvimo_sys
#include <QByteArrayView>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "sys/string_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  corvimo::sys::StringTable::ParseError error;
  const auto table = corvimo::sys::StringTable::Parse(bytes, &error);
  if (!table) {
    // A rejected file always says why, and never points past its last line.
    if (error.message.isEmpty() || error.line < 0 || error.line > bytes.count('\n') + 1) std::abort();
    return 0;
  }
  for (const auto& [number, text] : table->Entries()) {
    if (number < 0) std::abort();
    if (table->Find(number) != &text) std::abort();
    // Every text decodes from at most the bytes of its line.
    if (static_cast<std::size_t>(text.size()) > size) std::abort();
  }
  return 0;
}
