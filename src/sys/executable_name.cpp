#include "sys/executable_name.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace corvimo::sys {

QString ExecutableName() {
  QString path;
  if (QCoreApplication::instance() != nullptr) path = QCoreApplication::applicationFilePath();
  // Without an application object Qt cannot name the program; the kernel can.
  if (path.isEmpty()) path = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
  // Only the last extension goes: "Agent.exe" gives "Agent", "corvimo.agent.bin"
  // gives "corvimo.agent".
  return QFileInfo(path).completeBaseName();
}

}  // namespace corvimo::sys
