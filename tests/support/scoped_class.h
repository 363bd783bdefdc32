#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "automation/class_registry.h"

// The automation class registry is one table for the whole process, so a test
// that registers, replaces or takes out a class leaves it changed for every
// test after it unless it puts back what was there. These guards do, also when
// the test fails half-way or throws.
//
//   test::ScopedClass library(kFeatureLibraryProgId, [recorder] { return recorder; });
//   test::ScopedClass gone(kContextServerProgId, std::nullopt);
namespace corvimo::test {

class ScopedClass {
 public:
  // Registers the factory under progId for the scope; nullopt takes the
  // class out for the scope.
  ScopedClass(QString progId, std::optional<automation::ClassFactory> factory);
  // Remembers the class as it is and changes nothing yet; Set changes it.
  explicit ScopedClass(QString progId);
  ~ScopedClass();
  ScopedClass(const ScopedClass&) = delete;
  ScopedClass& operator=(const ScopedClass&) = delete;

  // Changes the class again within the scope; the first one still comes back.
  void Set(std::optional<automation::ClassFactory> factory);

 private:
  QString progId_;
  std::optional<automation::ClassFactory> previous_;
};

// The simulated host's own classes (core data, feature command library)
// registered for the scope, as the host registers them; whatever was
// registered under their ProgIDs before comes back after.
class ScopedHostClasses {
 public:
  ScopedHostClasses();

 private:
  ScopedClass coreData_;
  ScopedClass library_;
};

// The resolver consulted for classes with no factory, likewise.
class ScopedClassResolver {
 public:
  using Resolver = std::function<automation::ObjectRef(const QString& progId)>;
  explicit ScopedClassResolver(Resolver resolver);
  // Remembers the resolver as it is, for code under test that sets its own.
  ScopedClassResolver();
  ~ScopedClassResolver();
  ScopedClassResolver(const ScopedClassResolver&) = delete;
  ScopedClassResolver& operator=(const ScopedClassResolver&) = delete;

 private:
  Resolver previous_;
};

}  // namespace corvimo::test
