#pragma once

#include <QString>
#include <QStringList>

// The host's context server ("Halvory.Application") as the windows' screen
// scaling asks it on wide screens: GetContext(name) gives an object for the
// contexts the stub is told it has, and Nothing for every other name. It is
// registered while the stub lives.
namespace corvimo::test {

class ContextServerStub {
 public:
  explicit ContextServerStub(QStringList contexts = {});
  ~ContextServerStub();
  ContextServerStub(const ContextServerStub&) = delete;
  ContextServerStub& operator=(const ContextServerStub&) = delete;
};

}  // namespace corvimo::test
