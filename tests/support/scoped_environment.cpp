/*
 * Saves one environment variable's value, or the fact that it was unset, at construction and
 * restores it in the destructor. Set does the restoring, so a saved nullopt unsets the variable
 * and a saved value, even an empty one, is written back.
 */
#include "support/scoped_environment.h"

#include <QtGlobal>

namespace corvimo::test {

ScopedEnvironmentVariable::ScopedEnvironmentVariable(const char* name, const std::optional<QByteArray>& value)
    : name_(name) {
  if (qEnvironmentVariableIsSet(name)) previous_ = qgetenv(name);
  Set(value);
}

ScopedEnvironmentVariable::ScopedEnvironmentVariable(const char* name) : name_(name) {
  if (qEnvironmentVariableIsSet(name)) previous_ = qgetenv(name);
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable() { Set(previous_); }

void ScopedEnvironmentVariable::Set(const std::optional<QByteArray>& value) {
  if (value) {
    qputenv(name_.constData(), *value);
  } else {
    qunsetenv(name_.constData());
  }
}

}  // namespace corvimo::test
