/*
 * Turns stored default lists and the agent's saved collections into selections and orders on an
 * RptResults layout. It also fills the tags for the six title positions and the four opening grid
 * lines. SaveLayout turns a layout back into the two collections. Column positions are
 * bounds-checked here and raise 9 under the window's source name. Rows beyond the fourth line are
 * selected and ordered but not tagged.
 */
#include "report/report_layout_lists.h"

#include "automation/error.h"
#include "automation/variant.h"

namespace corvimo::report {
namespace {

using automation::Variant;

constexpr char kSource[] = "FormInspectionRpt.LoadLayoutDefaults";

// The axes of the working planes, in the order "1", "2", "3".
struct PlaneAxes {
  std::int16_t plane;
  const char* axes[3];
};
// Plane 2 maps "1", "2", "3" to X, Y, Z; plane 3 rotates them to Y, Z, X and plane 4 to Z, X, Y,
// so entry "1" under plane 3 becomes "Y".
constexpr PlaneAxes kPlaneAxes[] = {{2, {"X", "Y", "Z"}}, {3, {"Y", "Z", "X"}}, {4, {"Z", "X", "Y"}}};

void CheckPosition(std::size_t position, std::size_t count) {
  // Raised before any write, so a seventh column never writes past the six title positions.
  if (position >= count) automation::Raise(automation::errc::SubscriptOutOfRange, kSource);
}

}  // namespace

QStringList SplitList(const QString& list) {
  // Splitting empty text would give one empty piece, which names no column or row and would raise;
  // an empty list instead applies nothing.
  if (list.isEmpty()) return {};
  QStringList pieces = list.split(QLatin1Char(','));
  for (QString& piece : pieces) piece = piece.trimmed();
  return pieces;
}

QString ResolveAxisEntry(const QString& entry, std::int16_t plane) {
  const int axis = entry == QLatin1String("1")   ? 0
                   : entry == QLatin1String("2") ? 1
                   : entry == QLatin1String("3") ? 2
                                                 : -1;
  if (axis < 0) return entry;
  for (const PlaneAxes& p : kPlaneAxes) {
    if (p.plane == plane) return QString::fromLatin1(p.axes[axis]);
  }
  return {};
}

void ApplyColumnList(const QString& list, RptResults& layout, ColumnTags& columns) {
  const QStringList pieces = SplitList(list);
  for (std::size_t j = 0; j < static_cast<std::size_t>(pieces.size()); ++j) {
    CheckPosition(j, columns.size());
    const std::int16_t column = layout.ColMnemonicToIndex(pieces[static_cast<qsizetype>(j)]);
    columns[j] = column;
    layout.SetColSelected(column, true);  // raises 9 for a piece that names no column
  }
}

void ApplyRowList(const QString& list, std::int16_t plane, RptResults& layout, RowTags& lines) {
  const QStringList pieces = SplitList(list);
  for (int j = 0; j < pieces.size(); ++j) {
    const std::int16_t row = layout.RowMnemonicToIndex(ResolveAxisEntry(pieces[j], plane));
    // Pieces after the fourth are still selected and ordered; only the first four are placed on
    // the grid's lines.
    if (j < static_cast<int>(lines.size())) lines[static_cast<std::size_t>(j)] = row;
    layout.SetRowSelected(row, true);
    layout.SetRowOrder(row, j);  // raises 9 for a piece that names no row, or a 21st row
  }
}

void ApplySavedColumns(const automation::Collection& saved, ColumnTags& columns) {
  for (long i = 1; i <= saved.Count(); ++i) {
    CheckPosition(static_cast<std::size_t>(i - 1), columns.size());
    // The collection is 1-based and the tags are 0-based, so item i fills position i - 1.
    columns[static_cast<std::size_t>(i - 1)] = saved.Item(Variant(static_cast<std::int32_t>(i))).ToInteger();
  }
}

void ApplySavedRows(const automation::Collection& saved, RptResults& layout, RowTags& lines) {
  for (long i = 0; i < saved.Count(); ++i) {
    const std::int16_t row = saved.Item(Variant(static_cast<std::int32_t>(i + 1))).ToInteger();
    layout.SetRowSelected(row, true);
    layout.SetRowOrder(row, static_cast<int>(i));
    if (i < static_cast<long>(lines.size())) lines[static_cast<std::size_t>(i)] = row;
  }
}

std::vector<std::int16_t> SelectedRowsInOrder(const RptResults& layout) {
  std::vector<std::int16_t> rows;
  // Walks every order up to kRowCount instead of stopping at the selected count, for the reason
  // given in the header.
  for (int order = 0; order < RptResults::kRowCount; ++order) {
    const std::int16_t row = layout.RowOrderToIndex(order);
    if (layout.GetRowSelected(row)) rows.push_back(row);
  }
  return rows;
}

void SaveLayout(const ColumnTags& columns, const RptResults& layout, automation::Collection& savedRows,
                automation::Collection& savedColumns) {
  // Clearing first keeps repeated saves from appending to the previous layout.
  savedRows.Clear();
  savedColumns.Clear();
  // Columns are saved as decimal text, -1 included, and rows as numbers; ApplySavedColumns reads
  // the columns back through ToInteger.
  for (int column : columns) savedColumns.Add(Variant(QString::number(column)));
  for (std::int16_t row : SelectedRowsInOrder(layout)) savedRows.Add(Variant(row));
}

}  // namespace corvimo::report
