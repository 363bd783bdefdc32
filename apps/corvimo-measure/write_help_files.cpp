// Build tool: writes the agent's help files (ENUQV.chm, DEUQV.chm: HTML, one
// section per help topic) into the folder given, for the package. A host
// installation writes the same files into its Bin folder.
#include "host/installation.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: corvimo-help-files <folder>\n");
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  if (!folder.mkpath(QStringLiteral("."))) return 1;
  for (const QString& language : {QStringLiteral("ENU"), QStringLiteral("DEU")}) {
    QFile file(folder.filePath(language + QStringLiteral("QV.chm")));
    if (!file.open(QIODevice::WriteOnly) || file.write(corvimo::host::HelpFileHtml(language).toUtf8()) < 0) {
      std::fprintf(stderr, "corvimo-help-files: cannot write %s\n", qPrintable(file.fileName()));
      return 1;
    }
  }
  return 0;
}
