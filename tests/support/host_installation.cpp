/*
 * Lays out a host installation in a fresh temporary folder and points CORVIMO_REGISTRY at its
 * registry file, failing the test with the reason if either step fails.
 */
#include "support/host_installation.h"

#include <gtest/gtest.h>

namespace corvimo::test {

// This member is declared first, so it is destroyed last: the variable is restored after the
// folder is gone.
HostInstallation::HostInstallation(const host::InstallationOptions& options) : registryVariable_("CORVIMO_REGISTRY") {
  if (!folder_.isValid()) {
    error_ = QStringLiteral("No temporary folder: ") + folder_.errorString();
  } else {
    installation_ = host::LayOutInstallation(folder_.path(), options, &error_);
  }
  // On failure the variable keeps its old value and Get must not be called.
  if (!installation_) {
    ADD_FAILURE() << "Host installation not laid out: " << error_.toStdString();
    return;
  }
  registryVariable_.Set(installation_->registryFile.toLocal8Bit());
}

HostInstallation::~HostInstallation() = default;

}  // namespace corvimo::test
