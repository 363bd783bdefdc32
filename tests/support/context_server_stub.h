#pragma once

#include <QString>
#include <QStringList>

#include "support/scoped_class.h"

// The host's context server ("Halvory.Application") as the windows' screen
// scaling asks it on wide screens: GetContext(name) gives an object for the
// contexts the stub is told it has, and Nothing for every other name. It is
// registered while the stub lives; the class that was there comes back after.
namespace corvimo::test {

class ContextServerStub {
 public:
  explicit ContextServerStub(QStringList contexts = {});

 private:
  ScopedClass server_;
};

}  // namespace corvimo::test
