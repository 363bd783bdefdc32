#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The report format text the agent sends with "FM 0," and "RP ": heading
// flags, column mnemonics, a colon, then row mnemonics separated by commas,
// as "%?#!ANPMDO:X,Y,DI,TP".
namespace corvimo::host {

struct ReportFormat {
  bool featureName = false;     // "%"
  bool featureType = false;     // "?"
  bool sequenceNumber = false;  // "#"
  bool columnTitles = true;     // "&" turns them off
  bool graph = false;           // "!"
  bool charClass = false;       // "^"
  QStringList columns;          // "A", "N", "P", "M", "D", "O", "B" in report order
  QStringList rows;             // row mnemonics as written ("TP" for the position row)
  std::vector<int> dataRows;    // the value-table row of each entry of rows
  QString text;                 // the text as received
};

// The value-table row of a report row mnemonic ("TP" and "PS" both give 9);
// -1 for a word that names no row.
int DataRowOfMnemonic(const QString& mnemonic);

// Parses a format text; std::nullopt with a message for a text that does not
// follow the form (no colon, an unknown column letter or row mnemonic).
std::optional<ReportFormat> ParseReportFormat(const QString& text, QString* error = nullptr);

}  // namespace corvimo::host
