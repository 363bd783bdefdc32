#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstdlib>

#include "platform/help.h"

namespace corvimo::testing {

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
  // Help pages are written into the cache: this one.
  const QString cache = folder_.filePath(QStringLiteral("cache"));
  QDir().mkpath(cache);
  qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
  // No test opens a browser: the desktop's opener finds nothing to open
  // with, as on a machine without one. A test that looks at what help opens
  // puts an opener of its own in its place (support/help_opener.h).
  platform::SetHelpOpenerForTesting([](const QUrl&) { return false; });
}

}  // namespace corvimo::testing
