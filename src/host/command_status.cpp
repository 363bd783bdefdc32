#include "host/command_executor.h"

namespace corvimo::host {

QString StatusWord(int status) {
  // The words the host's operator reads beside a failed command; the table
  // of COMMANDS.md says what each status covers.
  switch (status) {
    case 0:
      return QStringLiteral("done");
    case 1:
      return QStringLiteral("unknown command");
    case 2:
      return QStringLiteral("bad fields");
    case 3:
      return QStringLiteral("out of sequence");
    case 4:
      return QStringLiteral("no material");
    case 5:
      return QStringLiteral("collision");
    case 6:
      return QStringLiteral("no circle");
    case kMachineFaultStatus:
      return QStringLiteral("machine fault");
    default:
      return QStringLiteral("status %1").arg(status);
  }
}

}  // namespace corvimo::host
