/*
 * Builds the text records the report sends: the format line from the chosen headings, columns and
 * rows, and the DV, SF, ID and RP records. It also keeps the list of recent identifications.
 * Values are written in a locale-independent 15-digit form with the leading zero dropped.
 */
#include "report/report_records.h"

#include <charconv>
#include <cmath>
#include <iterator>

namespace corvimo::report {
namespace {

constexpr int kRecentLimit = 20;

}  // namespace

QString BuildReportFormat(const ReportHeadings& headings, const ColumnTags& columns,
                          const RptResults& layout) {
  QString format;
  if (headings.featureName) format += QLatin1Char('%');
  if (headings.featureType) format += QLatin1Char('?');
  if (headings.sequenceNumber) format += QLatin1Char('#');
  // Column titles are flagged by absence: "&" is written only when titles are turned off.
  if (!headings.columnTitles) format += QLatin1Char('&');
  if (headings.graph) format += QLatin1Char('!');
  if (headings.charClass) format += QLatin1Char('^');
  // A title position tagged -1 adds nothing to the format.
  for (int column : columns) {
    if (column >= 0) format += layout.GetColMnemonic(column);
  }
  format += QLatin1Char(':');
  QStringList rows;
  for (int order = 0; order < RptResults::kRowCount; ++order) {
    const int row = layout.RowOrderToIndex(order);
    if (!layout.GetRowSelected(row)) continue;
    const QString mnemonic = layout.GetRowMnemonic(row);
    // A PS row is written as TP in the format line.
    rows << (mnemonic == QLatin1String("PS") ? QStringLiteral("TP") : mnemonic);
  }
  // Name and graph flags with columns A and N and rows DI and PS give "%!AN:DI,TP".
  return format + rows.join(QLatin1Char(','));
}

QString RecordValueText(double value) {
  // The general form of 15 significant digits, as printf's %.15G writes it,
  // but independent of the process locale (Qt sets LC_NUMERIC from the
  // environment, which would give a decimal comma).
  char buffer[64];
  const auto result =
      std::to_chars(std::begin(buffer), std::end(buffer), value, std::chars_format::general, 15);
  QString text = QString::fromLatin1(buffer, static_cast<qsizetype>(result.ptr - buffer)).toUpper();
  // 0.5 becomes ".5" and -0.25 becomes "-.25"; exponent forms such as "1E-05" keep their digits,
  // and toUpper makes the exponent letter upper-case.
  if (text.startsWith(QLatin1String("0."))) {
    text.remove(0, 1);
  } else if (text.startsWith(QLatin1String("-0."))) {
    text.remove(1, 1);
  }
  return text;
}

QString ValueChangeRecord(int row, int column, double value) {
  return QStringLiteral("DV %1,%2,%3").arg(row).arg(column).arg(RecordValueText(value));
}

QString FeatureNameRecord(const QString& name, int charClass) {
  return QStringLiteral("SF ") + name + QLatin1Char(',') + QString::number(charClass);
}

QString IdentificationRecord(const QString& text) { return QStringLiteral("ID ") + text; }

QString ReportRecord(const QString& format) { return QStringLiteral("RP ") + format; }

QStringList RecentIdentifications(QStringList recent, const QString& text) {
  // A text already in the list leaves both the list and its order unchanged.
  if (recent.contains(text)) return recent;
  // The last entry is dropped only when more than 20 are held, so after the prepend the list holds
  // at most 21 entries.
  if (recent.size() > kRecentLimit) recent.removeLast();
  recent.prepend(text);
  return recent;
}

}  // namespace corvimo::report
