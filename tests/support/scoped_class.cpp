/*
 * Swaps process-wide class registrations, or the class resolver, for one scope and puts the old
 * state back when the guard ends. Each guard reads the current factory or resolver before changing
 * anything. The destructor hands that saved state back through the same helper, so a class that
 * had no factory before the guard is unregistered again rather than left registered.
 */
#include "support/scoped_class.h"

#include <utility>

#include "host/core_data.h"
#include "host/feature_library.h"
#include "host/host_classes.h"

namespace corvimo::test {
namespace {

// A present factory registers under progId. nullopt unregisters, which is how a class that was
// absent before the scope becomes absent again after it.
void Put(const QString& progId, std::optional<automation::ClassFactory> factory) {
  if (factory) {
    automation::RegisterClass(progId, std::move(*factory));
  } else {
    automation::UnregisterClass(progId);
  }
}

}  // namespace

ScopedClass::ScopedClass(QString progId, std::optional<automation::ClassFactory> factory)
    : ScopedClass(std::move(progId)) {
  Set(std::move(factory));
}

// previous_ is read in the initializer, before any Set can run, so it always holds the state from
// before the scope.
ScopedClass::ScopedClass(QString progId)
    : progId_(std::move(progId)), previous_(automation::RegisteredFactory(progId_)) {}

ScopedClass::~ScopedClass() { Put(progId_, std::move(previous_)); }

void ScopedClass::Set(std::optional<automation::ClassFactory> factory) { Put(progId_, std::move(factory)); }

// Both members save the old factories before RegisterHostClasses overwrites them. Members are
// destroyed in reverse order, so library_ is restored first, then coreData_.
ScopedHostClasses::ScopedHostClasses()
    : coreData_(QString::fromLatin1(host::kCoreDataProgId)),
      library_(QString::fromLatin1(host::kFeatureLibraryProgId)) {
  host::RegisterHostClasses();
}

ScopedClassResolver::ScopedClassResolver(Resolver resolver) : ScopedClassResolver() {
  automation::SetClassResolver(std::move(resolver));
}

ScopedClassResolver::ScopedClassResolver() : previous_(automation::CurrentClassResolver()) {}

ScopedClassResolver::~ScopedClassResolver() { automation::SetClassResolver(std::move(previous_)); }

}  // namespace corvimo::test
