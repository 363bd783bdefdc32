// The entry point of the host's class library (bus/class_library.h).
#include "bus/class_library.h"
#include "host/core_data.h"
#include "host/feature_library.h"

#include <QString>

extern "C" __attribute__((visibility("default"))) int corvimo_create_object(
    const char* progId, std::shared_ptr<corvimo::automation::Dispatch>* object) {
  // Returns 1 with a new object in `*object` when the ProgID names one of the two classes below,
  // else 0; null arguments give 0 and write nothing.
  if (progId == nullptr || object == nullptr) return 0;
  // Surrounding spaces are dropped and the comparisons ignore case, so a padded or differently
  // cased ProgID still matches.
  const QString name = QString::fromUtf8(progId).trimmed();
  if (name.compare(QLatin1String(corvimo::host::kCoreDataProgId), Qt::CaseInsensitive) == 0) {
    *object = std::make_shared<corvimo::host::DravelCoreData>();
    return 1;
  }
  if (name.compare(QLatin1String(corvimo::host::kFeatureLibraryProgId), Qt::CaseInsensitive) == 0) {
    *object = std::make_shared<corvimo::host::KestorLibrary>();
    return 1;
  }
  return 0;
}
