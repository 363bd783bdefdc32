/*
 * Parses a report format text into a ReportFormat and maps row mnemonics to value-table rows.
 * ParseReportFormat reads up to the first colon: any leading run of flag characters sets the
 * heading switches, and each later character must be a column letter. The part after the colon is
 * a comma-separated list of row mnemonics, each checked with DataRowOfMnemonic. For
 * "%?#!ANPMDO:X,Y,DI,TP" it sets name, type, number and graph, keeps columns A N P M D O, and
 * yields dataRows 2, 3, 5, 9.
 */
#include "host/report_format.h"

namespace corvimo::host {

// Matching is exact and case-sensitive, so "x" or " X" gives -1. Callers trim first.
int DataRowOfMnemonic(const QString& mnemonic) {
  struct Entry {
    const char* mnemonic;
    int row;
  };
  // Several mnemonics share a row: "A" and "A'" give 1, "AN" and "AN'" give 7, "PS" and "TP" give
  // 9.
  static const Entry kRows[] = {{"R", 0},  {"A", 1},   {"A'", 1},  {"X", 2},   {"Y", 3},   {"Z", 4},
                                {"DI", 5}, {"RD", 6},  {"AN", 7},  {"AN'", 7}, {"DS", 8},  {"PS", 9},
                                {"TP", 9}, {"PE", 10}, {"PA", 11}, {"RO", 12}, {"FM", 13}, {"I", 14},
                                {"J", 15}, {"K", 16},  {"MR", 17}};
  for (const Entry& e : kRows) {
    if (mnemonic == QLatin1String(e.mnemonic)) return e.row;
  }
  return -1;
}

std::optional<ReportFormat> ParseReportFormat(const QString& text, QString* error) {
  auto fail = [&](const QString& message) -> std::optional<ReportFormat> {
    if (error != nullptr) *error = message;
    return std::nullopt;
  };
  // Only the first colon splits the text. Any later colon becomes part of a row mnemonic and fails
  // the lookup.
  const qsizetype colon = text.indexOf(QLatin1Char(':'));
  if (colon < 0) return fail(QStringLiteral("the report format \"%1\" has no colon").arg(text));

  ReportFormat format;
  format.text = text;
  qsizetype i = 0;
  // Flags are read only until the first character that is not a flag. A flag written after a
  // column letter is therefore checked as a column letter and rejected.
  for (; i < colon; ++i) {
    const QChar c = text[i];
    if (c == QLatin1Char('%'))
      format.featureName = true;
    else if (c == QLatin1Char('?'))
      format.featureType = true;
    else if (c == QLatin1Char('#'))
      format.sequenceNumber = true;
    else if (c == QLatin1Char('&'))
      format.columnTitles = false;
    else if (c == QLatin1Char('!'))
      format.graph = true;
    else if (c == QLatin1Char('^'))
      format.charClass = true;
    else
      break;
  }
  static const QString kColumns = QStringLiteral("ANPMDOB");
  // Columns keep their written order, and repeats are kept, so "AA" gives two A columns.
  for (; i < colon; ++i) {
    if (!kColumns.contains(text[i])) {
      return fail(QStringLiteral("the report format \"%1\" has \"%2\" where a column letter belongs")
                      .arg(text, text[i]));
    }
    format.columns << QString(text[i]);
  }
  const QString rows = text.mid(colon + 1).trimmed();
  // Nothing after the colon leaves rows and dataRows empty. An empty piece, as in "X,,Y", looks up
  // "" and fails.
  if (!rows.isEmpty()) {
    for (const QString& piece : rows.split(QLatin1Char(','))) {
      const QString mnemonic = piece.trimmed();
      const int row = DataRowOfMnemonic(mnemonic);
      if (row < 0) return fail(QStringLiteral("the report format names no row \"%1\"").arg(mnemonic));
      // rows and dataRows are pushed together, so entry i of each describes the same row.
      format.rows << mnemonic;
      format.dataRows.push_back(row);
    }
  }
  return format;
}

}  // namespace corvimo::host
