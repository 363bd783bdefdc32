#pragma once

#include "automation/collection.h"
#include "report/report_records.h"
#include "report/rpt_results.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

// Where the grid's layout comes from when the report window opens: the
// operator's stored defaults (comma-separated lists in the registry), or the
// layout the agent kept from the last report of the job (two collections).
// Every piece of a list must name a row or column: one that names none (a
// typing error in the registry, an empty piece between two commas) raises 9,
// and the report window then ends as cancelled, as with any error.
namespace corvimo::report {

// The rows shown on the four grid lines when the window opens: the row
// index, -1 for none.
using RowTags = std::array<int, 4>;

// The pieces of a comma-separated list, each trimmed of blanks; an empty
// text has no pieces.
QStringList SplitList(const QString& list);

// A row entry of the stored defaults: "1", "2" and "3" stand for the first,
// second and third axis of the working plane (the core data's s1: 2 XY,
// 3 YZ, 4 ZX); any other entry is a mnemonic and stays as it is. An axis
// entry with another plane gives empty text, which names no row.
QString ResolveAxisEntry(const QString& entry, std::int16_t plane);

// A stored column list ("A,N,P,M,D,O"): the j-th mnemonic goes into title
// position j and its column is marked selected. More than six raise 9.
void ApplyColumnList(const QString& list, RptResults& layout, ColumnTags& columns);

// A stored row list ("1,2,DI,PS"): the j-th row is selected and moved to
// order j; the first four are shown on the grid's lines.
void ApplyRowList(const QString& list, std::int16_t plane, RptResults& layout, RowTags& lines);

// The layout kept by the agent: six column positions ("-1" for an empty
// one) and the selected rows in report order.
void ApplySavedColumns(const automation::Collection& saved, ColumnTags& columns);
void ApplySavedRows(const automation::Collection& saved, RptResults& layout, RowTags& lines);
// The selected rows in report order. A row chosen on a line below an empty
// one stands behind an unselected row, so the whole order is walked and the
// unselected rows are skipped; the first RowsSelected orders may hold an
// unselected row and miss a selected one.
std::vector<std::int16_t> SelectedRowsInOrder(const RptResults& layout);
void SaveLayout(const ColumnTags& columns, const RptResults& layout, automation::Collection& savedRows,
                automation::Collection& savedColumns);

}  // namespace corvimo::report
