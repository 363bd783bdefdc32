#pragma once

#include <QString>
#include <QTemporaryDir>

// What every test program runs in, whoever starts it (ctest, a developer, a
// test that starts its own program as a second process): settings of its own
// that no test can take from, or leave in, the developer's account.
//
//   - CORVIMO_REGISTRY names "registry.reg" in a fresh temporary folder (the
//     hive starts missing, an empty registry), and XDG_CONFIG_HOME a
//     "config" folder beside it, so even a test that unsets CORVIMO_REGISTRY
//     never reaches ~/.config/corvimo/registry.reg.
//   - The help-viewer variables are unset: no test starts the developer's
//     viewer, and a test that needs one sets it (ScopedEnvironmentVariable).
//     The desktop's opener of help pages opens nothing (support/help_opener.h
//     records what help hands it), and XDG_CACHE_HOME, where the pages are
//     written, is a "cache" folder beside the hive.
//
// The test main makes one before anything else and keeps it to the end; the
// folder is removed then.
namespace corvimo::testing {

class TestEnvironment {
 public:
  TestEnvironment();
  TestEnvironment(const TestEnvironment&) = delete;
  TestEnvironment& operator=(const TestEnvironment&) = delete;

  // The temporary folder that holds the hive and the config folder.
  QString Folder() const { return folder_.path(); }

 private:
  QTemporaryDir folder_;
};

}  // namespace corvimo::testing
