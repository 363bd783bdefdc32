/*
 * Maps each of the two ProgIDs to a factory lambda that returns a new shared instance of its class
 * on every call.
 */
#include "host/host_classes.h"

#include "automation/class_registry.h"
#include "host/core_data.h"
#include "host/feature_library.h"

namespace corvimo::host {

void RegisterHostClasses() {
  automation::RegisterClass(QString::fromLatin1(kCoreDataProgId),
                            [] { return std::make_shared<DravelCoreData>(); });
  automation::RegisterClass(QString::fromLatin1(kFeatureLibraryProgId),
                            [] { return std::make_shared<KestorLibrary>(); });
}

}  // namespace corvimo::host
