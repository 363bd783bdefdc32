/*
 * Reads the heading flags and the bilateral columns from their own registry keys, then, only when
 * circles are reported, the circle rows, and joins the three parts. Each registry entry is opened
 * in its own scope, so it is released before the next key is opened.
 */
#include "agent/report_format.h"

#include "platform/reg_entry.h"
#include "platform/settings.h"
#include "platform/text_utils.h"

namespace corvimo::agent {

namespace {

QString WithoutCommasAndBlanks(const QString& text) {
  return platform::ReplaceAll(platform::ReplaceAll(text, QStringLiteral(","), {}), QStringLiteral(" "), {});
}

}  // namespace

QString MakeReportFormat(const QString& userKey, bool reportCircles, const QString& activePlane) {
  namespace s = platform::settings;
  const QString defaultsKey = userKey + QLatin1String(s::kInspectionDefaults);

  QString flags;
  {
    platform::RegEntry headings;
    headings.OpenKey(defaultsKey + QLatin1String(s::kHeadings));
    if (!headings.GetBoolean(QLatin1String(s::kColumnTitles))) flags += QLatin1Char('&');
    if (headings.GetBoolean(QLatin1String(s::kFeatureName))) flags += QLatin1Char('%');
    if (headings.GetBoolean(QLatin1String(s::kFeatureType))) flags += QLatin1Char('?');
    if (headings.GetBoolean(QLatin1String(s::kSeqNum))) flags += QLatin1Char('#');
    if (headings.GetBoolean(QLatin1String(s::kFeatureGraph))) flags += QLatin1Char('!');
  }

  QString columns;
  {
    platform::RegEntry columnsKey;
    columnsKey.OpenKey(defaultsKey + QLatin1String(s::kColumns));
    columns = WithoutCommasAndBlanks(columnsKey.GetString(QLatin1String(s::kBilateral)));
  }

  if (!reportCircles) return {};

  platform::RegEntry rowsKey;
  rowsKey.OpenKey(defaultsKey + QLatin1Char('\\') + QLatin1String(s::kCircleTypeWord));
  QString rows = rowsKey.GetString(QLatin1String(s::kRows));
  // Digits are replaced before "PS" and blanks last. For example, with activePlane "XY", the rows
  // "DI, 1, 2, PS" become "DI,X,Y,TP".
  rows = platform::ReplaceAll(rows, QStringLiteral("1"), activePlane.left(1));
  rows = platform::ReplaceAll(rows, QStringLiteral("2"), activePlane.right(1));
  rows = platform::ReplaceAll(rows, QStringLiteral("PS"), QStringLiteral("TP"));
  rows = platform::ReplaceAll(rows, QStringLiteral(" "), {});
  return flags + columns + QLatin1Char(':') + rows;
}

}  // namespace corvimo::agent
