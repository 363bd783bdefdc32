#pragma once

#include "support/scoped_environment.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <optional>

#include "host/installation.h"

// A host installation for one test: laid out in a temporary folder, with
// CORVIMO_REGISTRY pointing at its hive while the object lives (the previous
// value comes back afterwards), so RegEntry, the settings locations and the
// string resources read this installation.
//
//   test::HostInstallation install;
//   host::SimulatedHost host(&install.Get());
namespace corvimo::test {

class HostInstallation {
 public:
  explicit HostInstallation(const host::InstallationOptions& options = {});
  ~HostInstallation();
  HostInstallation(const HostInstallation&) = delete;
  HostInstallation& operator=(const HostInstallation&) = delete;

  // False when the layout failed; the test has then failed with the reason.
  bool Ok() const { return installation_.has_value(); }
  const host::Installation& Get() const { return *installation_; }
  const host::Installation* operator->() const { return &*installation_; }
  const QString& Error() const { return error_; }

 private:
  ScopedEnvironmentVariable registryVariable_;  // back as it was when the installation goes
  QTemporaryDir folder_;
  std::optional<host::Installation> installation_;
  QString error_;
};

}  // namespace corvimo::test
