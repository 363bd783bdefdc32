/*
 * Turns one automation value into text by switching on its type; arrays go through ArrayText,
 * which calls VariantText again for each element.
 */
#include "host/variant_text.h"

#include <QStringList>

namespace corvimo::host {

using automation::SafeArray;
using automation::Variant;
using automation::VarType;

namespace {

// Nested arrays come out as nested parentheses, and an empty array as "()".
QString ArrayText(const SafeArray& array) {
  QStringList parts;
  parts.reserve(static_cast<qsizetype>(array.Size()));
  for (const Variant& element : array.Elements()) parts << VariantText(element);
  return QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

}  // namespace

QString VariantText(const Variant& value) {
  switch (value.Type()) {
    case VarType::Empty:
      return QStringLiteral("Empty");
    case VarType::Null:
      return QStringLiteral("Null");
    case VarType::Missing:
      return QStringLiteral("Missing");
    case VarType::Boolean:
      return value.ToBool() ? QStringLiteral("True") : QStringLiteral("False");
    case VarType::Integer:
    case VarType::Long:
      return QString::number(value.ToLong());
    case VarType::Single:
      // Singles keep 7 significant digits and Doubles 15, so one third prints as "0.3333333" and
      // "0.333333333333333".
      return QString::number(static_cast<double>(value.ToSingle()), 'g', 7);
    case VarType::Double:
      return QString::number(value.ToDouble(), 'g', 15);
    case VarType::String: {
      QString text = value.ToString();
      // An inner quote is doubled, so a"b prints as "a""b" and the text stays readable inside its
      // quotes.
      text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
      return QLatin1Char('"') + text + QLatin1Char('"');
    }
    case VarType::Object:
      return value.ToObject() ? QStringLiteral("Object") : QStringLiteral("Nothing");
    case VarType::Array:
      return ArrayText(value.ToArray());
  }
  // A type the switch does not name yields an empty string.
  return {};
}

}  // namespace corvimo::host
