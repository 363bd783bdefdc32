#include "bus/bus_names.h"

#include <QStringList>

namespace corvimo::bus {
namespace {

constexpr int kMaxBusNameLength = 255;

void AppendEscaped(QString& out, char16_t c) {
  // A ProgID is plain ASCII in practice; a wider character is written by
  // its UTF-8 bytes so the name stays within the bus's alphabet.
  const QByteArray bytes = QString(QChar(c)).toUtf8();
  for (const char b : bytes) {
    out += QLatin1Char('_');
    out += QString::number(static_cast<unsigned char>(b), 16).rightJustified(2, QLatin1Char('0'));
  }
}

}  // namespace

QString BusNameForProgId(const QString& progId) {
  const QString lowered = progId.trimmed().toLower();
  if (lowered.isEmpty()) return {};
  QString name = QStringLiteral("org.corvimo.progid");
  for (const QString& element : lowered.split(QLatin1Char('.'))) {
    name += QLatin1Char('.');
    if (element.isEmpty()) {
      name += QLatin1Char('_');  // a bus name has no empty elements
      continue;
    }
    for (int i = 0; i < element.size(); ++i) {
      const char16_t c = element.at(i).unicode();
      const bool letter = c >= u'a' && c <= u'z';
      const bool digit = c >= u'0' && c <= u'9';
      if (letter || (digit && i > 0) || c == u'-') {
        name += QChar(c);
      } else {
        AppendEscaped(name, c);
      }
    }
  }
  return name.size() > kMaxBusNameLength ? QString() : name;
}

}  // namespace corvimo::bus
