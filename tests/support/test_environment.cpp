#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstdlib>

namespace corvimo::test {

TestEnvironment::TestEnvironment() : folder_(QDir::tempPath() + QStringLiteral("/corvimo-test-XXXXXX")) {
  if (!folder_.isValid()) {
    // Without a folder of its own a test could reach the developer's real
    // settings; better not to run at all.
    std::fprintf(stderr, "no temporary folder for the test settings: %s\n",
                 qPrintable(folder_.errorString()));
    std::exit(1);
  }
  const QString config = folder_.filePath(QStringLiteral("config"));
  QDir().mkpath(config);
  qputenv("CORVIMO_REGISTRY", QFile::encodeName(folder_.filePath(QStringLiteral("registry.reg"))));
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
  for (const char* viewer : {"CORVIMO_CHM_VIEWER", "CORVIMO_HLP_VIEWER", "CORVIMO_HELP_VIEWER"}) {
    qunsetenv(viewer);
  }
}

}  // namespace corvimo::test
