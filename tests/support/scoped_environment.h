#pragma once

#include <QByteArray>
#include <optional>

// One environment variable changed for the length of a scope: set to a value
// or unset, and afterwards exactly as it was before (set, set to empty text,
// or unset), so a test leaves nothing behind for the tests after it.
//
//   test::ScopedEnvironmentVariable viewer("CORVIMO_CHM_VIEWER", "chm-viewer");
//   test::ScopedEnvironmentVariable none("CORVIMO_HELP_VIEWER", std::nullopt);
namespace corvimo::test {

class ScopedEnvironmentVariable {
 public:
  // nullopt unsets the variable.
  ScopedEnvironmentVariable(const char* name, const std::optional<QByteArray>& value);
  // Leaves the variable as it is for now; Set changes it later.
  explicit ScopedEnvironmentVariable(const char* name);
  ~ScopedEnvironmentVariable();
  ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
  ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

  // Changes the value again within the scope; the old one still comes back.
  void Set(const std::optional<QByteArray>& value);

 private:
  QByteArray name_;
  std::optional<QByteArray> previous_;
};

}  // namespace corvimo::test
