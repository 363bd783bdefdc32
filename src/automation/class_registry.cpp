/*
 * Keeps one process-wide table of factories keyed by the normalised ProgID, plus an optional
 * resolver. CreateObject tries the table first and asks the resolver only for names the table
 * lacks.
 */
#include "automation/class_registry.h"

#include "automation/error.h"

#include <QHash>

namespace corvimo::automation {
namespace {

struct Registry {
  QHash<QString, ClassFactory> factories;
  std::function<ObjectRef(const QString&)> resolver;
};

Registry& TheRegistry() {
  // A function-local static is built on first use, so registrations made during start-up need no
  // fixed initialisation order.
  static Registry registry;
  return registry;
}

// A ProgID registered with surrounding blanks or in a different case finds the same entry.
QString KeyOf(const QString& progId) { return progId.trimmed().toLower(); }

}  // namespace

void RegisterClass(const QString& progId, ClassFactory factory) {
  TheRegistry().factories.insert(KeyOf(progId), std::move(factory));
}

void UnregisterClass(const QString& progId) { TheRegistry().factories.remove(KeyOf(progId)); }

bool IsClassRegistered(const QString& progId) { return TheRegistry().factories.contains(KeyOf(progId)); }

std::optional<ClassFactory> RegisteredFactory(const QString& progId) {
  const Registry& registry = TheRegistry();
  const auto it = registry.factories.constFind(KeyOf(progId));
  if (it == registry.factories.constEnd()) return std::nullopt;
  return *it;
}

void SetClassResolver(std::function<ObjectRef(const QString&)> resolver) {
  TheRegistry().resolver = std::move(resolver);
}

std::function<ObjectRef(const QString&)> CurrentClassResolver() { return TheRegistry().resolver; }

ObjectRef CreateObject(const QString& progId) {
  Registry& registry = TheRegistry();
  ObjectRef object;
  const auto it = registry.factories.constFind(KeyOf(progId));
  if (it != registry.factories.constEnd()) {
    object = (*it)();
  } else if (registry.resolver) {
    // The resolver gets the ProgID as the caller wrote it, not the trimmed, lower-cased key.
    object = registry.resolver(progId);
  }
  if (!object) Raise(errc::CannotCreateObject, progId);
  return object;
}

}  // namespace corvimo::automation
