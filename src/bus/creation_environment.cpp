#include "bus/creation_environment.h"

#include <QProcessEnvironment>

namespace corvimo::bus {

const QStringList& DisplayVariables() {
  static const QStringList variables = {
      QStringLiteral("DISPLAY"),         QStringLiteral("XAUTHORITY"),
      QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("XDG_RUNTIME_DIR"),
      QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("LANG"),
      QStringLiteral("LANGUAGE"),        QStringLiteral("LC_ALL"),
      QStringLiteral("LC_CTYPE"),        QStringLiteral("LC_NUMERIC"),
      QStringLiteral("LC_TIME"),         QStringLiteral("LC_COLLATE"),
      QStringLiteral("LC_MONETARY"),     QStringLiteral("LC_MESSAGES"),
      QStringLiteral("LC_PAPER"),        QStringLiteral("LC_NAME"),
      QStringLiteral("LC_ADDRESS"),      QStringLiteral("LC_TELEPHONE"),
      QStringLiteral("LC_MEASUREMENT"),  QStringLiteral("LC_IDENTIFICATION"),
  };
  return variables;
}

CreationEnvironment DisplayEnvironment() {
  const QProcessEnvironment own = QProcessEnvironment::systemEnvironment();
  CreationEnvironment environment;
  for (const QString& name : DisplayVariables()) {
    if (own.contains(name)) environment.insert(name, own.value(name));
  }
  return environment;
}

}  // namespace corvimo::bus
