#pragma once

#include <QString>
#include <QStringList>
#include <array>

#include "report/rpt_results.h"

// The texts the report window hands the host: the report format, which tells
// the host what the printed report contains, and the records appended to the
// feature command library's list (posted to the host after the measuring
// commands):
//
//   DV row,column,value   a corrected nominal or tolerance
//   SF name,class         the feature's name and characteristic class
//   ID text               the identification text
//   RP format             write the report
namespace corvimo::report {

// What the report's headings include; each flag adds its character to the
// report format.
struct ReportHeadings {
  bool featureName = false;     // "%"
  bool featureType = false;     // "?"
  bool sequenceNumber = false;  // "#"
  bool columnTitles = true;     // "&" when false: no column titles
  bool graph = false;           // "!"
  bool charClass = false;       // "^"
};

// The six title positions of the grid: the column shown in each, -1 for none.
using ColumnTags = std::array<int, 6>;

// The report format text: the heading flags, the mnemonics of the columns in
// title positions 0 to 5 (empty positions left out, "B" as often as it
// stands), ":", and the selected rows in report order separated by ","; the
// position row "PS" is written "TP". So "%?#!ANPMDO:X,Y,DI,TP".
QString BuildReportFormat(const ReportHeadings& headings, const ColumnTags& columns,
                          const RptResults& layout);

// A number as the host's records carry it: at most 15 significant digits,
// "." as the decimal point whatever the locale, no zero before the point
// below 1 and an exponent for very small or large values: 0.05 gives ".05",
// -0.5 "-.5", 10.5 "10.5", 0.00001 "1E-05".
QString RecordValueText(double value);

QString ValueChangeRecord(int row, int column, double value);
QString FeatureNameRecord(const QString& name, int charClass);
QString IdentificationRecord(const QString& text);
QString ReportRecord(const QString& format);

// The recent identification texts, newest first, after `text` was used: a
// text already in the list stays where it is; a new one goes first, and when
// more than 20 were listed the oldest is dropped to make room.
QStringList RecentIdentifications(QStringList recent, const QString& text);

}  // namespace corvimo::report
