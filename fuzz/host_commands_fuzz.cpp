// links: corvimo_host
// Feeds arbitrary text to the simulated host: as a part file, then line by
// line as commands. Nothing may crash, hang or leave S0 different from the
// status Execute returned.
#include "host/core_data_store.h"
#include "host/part.h"
#include "host/virtual_cmm.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static int argc = 1;
  static char name[] = "host_commands_fuzz";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);

  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const corvimo::host::PartReadResult read = corvimo::host::ParsePart(text);
  if (read.part.has_value() == !read.error.isEmpty()) std::abort();

  auto store = corvimo::host::CoreDataStore::Create();
  corvimo::host::VirtualCmm cmm(store, read.part.value_or(corvimo::host::Part::DefaultBoltCircle()));
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    const auto status = cmm.Execute(line);
    if (store->Status() != static_cast<std::int16_t>(status)) std::abort();
  }
  return 0;
}
