// Layout editing in the report window's grid. On the Format tab a click on a
// row or column title opens a list of what may stand there; the choice
// changes the layout model and the grid. The NomTol tab shows a fixed entry
// layout (nominal, plus, minus, and the rows the position needs), and the
// Format layout comes back when the operator returns or the report is
// written.
#include "report/report_window.h"

#include "automation/dispatch.h"
#include "report/grid_values.h"

namespace corvimo::report {

int FormInspectionRpt::RowTag(int line) const { return txtRowTitle[line]->Tag().toInt(); }

ColumnTags FormInspectionRpt::CurrentColumnTags() const {
  ColumnTags tags{};
  for (int p = 0; p < static_cast<int>(tags.size()); ++p)
    tags[static_cast<std::size_t>(p)] = ColumnShownAt(p);
  return tags;
}

void FormInspectionRpt::SetColumnTags(const ColumnTags& tags) {
  for (int p = 0; p < static_cast<int>(tags.size()); ++p) {
    txtColTitle[p]->SetTag(QString::number(tags[static_cast<std::size_t>(p)]));
  }
  ShowColumnTitles();
}

void FormInspectionRpt::ShowColumnTitles() {
  for (forms::TextBox* title : txtColTitle.Elements()) {
    const int column = title->Tag().toInt();
    SetTitle(title, column == -1 ? emptyTitleText_ : layout_->GetColName(column));
  }
}

// --- Rows --------------------------------------------------------------------

void FormInspectionRpt::OnRowTitleGotFocus(int line) {
  if (titlesLocked_) return;
  editLine_ = static_cast<std::int16_t>(line);
  forms::TextBox* title = txtRowTitle[line];
  cboRowTitle->Move(title->Left() - 15, title->Top() - 30);
  FillRowList();
  cboRowTitle->SetVisible(true);
  cboRowTitle->ZOrder(0);
  cboRowTitle->SetFocus();
}

void FormInspectionRpt::FillRowList() {
  // The rows not yet shown, and the row of the edited line; a row can't
  // stand on two lines.
  fillingRowList_ = true;
  const QString shown = txtRowTitle[editLine_]->Text();
  cboRowTitle->Clear();
  for (int row = 0; row < RptResults::kRowCount; ++row) {
    const QString mnemonic = layout_->GetRowMnemonic(row);
    if (!layout_->GetRowSelected(row) || mnemonic + QLatin1Char(':') == shown) cboRowTitle->AddItem(mnemonic);
  }
  cboRowTitle->AddItem(emptyTitleText_);
  for (int i = 0; i < cboRowTitle->ListCount(); ++i) {
    if (cboRowTitle->List(i) + QLatin1Char(':') == shown) {
      cboRowTitle->SetListIndex(i);
      break;
    }
  }
  fillingRowList_ = false;
}

void FormInspectionRpt::OnRowListClick() {
  if (fillingRowList_ || cancelPressed_) return;
  const QString chosen = cboRowTitle->Text();
  const int chosenRow = chosen == emptyTitleText_ ? -1 : layout_->RowMnemonicToIndex(chosen);
  const int oldRow = RowTag(editLine_);
  if (oldRow != -1) {
    layout_->SetRowSelected(oldRow, false);
    layout_->SetRowOrder(oldRow, layout_->RowsSelected());
  }
  if (chosenRow != -1) {
    layout_->SetRowSelected(chosenRow, true);
    layout_->SetRowOrder(chosenRow, topOrder_ + editLine_);
  } else if (oldRow != -1) {
    layout_->SetRowOrder(oldRow, RptResults::kRowCount - 1);
  }
  txtRowTitle[editLine_]->SetTag(QString::number(chosenRow));
  UpdateScrollRange();
  RefreshGrid();
  if (Ending()) return;
  picRows->SetFocus();
}

// --- Columns -----------------------------------------------------------------

void FormInspectionRpt::OnColTitleGotFocus(int position) {
  if (titlesLocked_) return;
  editColumn_ = static_cast<std::int16_t>(position);
  cboColTitle->Move(txtColTitle[position]->Left(), cboColTitle->Top());
  FillColumnList();
  cboColTitle->SetVisible(true);
  cboColTitle->ZOrder(0);
  cboColTitle->SetFocus();
}

void FormInspectionRpt::FillColumnList() {
  // Under limit tolerancing a report has neither nominal nor deviation.
  const bool limits = LimitTolerancing();
  const QString shown = txtColTitle[editColumn_]->Text();
  fillingColumnList_ = true;
  cboColTitle->Clear();
  for (int column = 0; column < RptResults::kColCount; ++column) {
    if (limits && (column == kNominalColumn || column == kDeviationColumn)) continue;
    const QString name = layout_->GetColName(column);
    if (!layout_->GetColSelected(column) || name == shown) cboColTitle->AddItem(name);
  }
  cboColTitle->AddItem(emptyTitleText_);
  for (int i = 0; i < cboColTitle->ListCount(); ++i) {
    if (cboColTitle->List(i) == shown) {
      cboColTitle->SetListIndex(i);
      break;
    }
  }
  fillingColumnList_ = false;
}

void FormInspectionRpt::OnColumnListClick() {
  if (fillingColumnList_ || cancelPressed_) return;
  const QString chosen = cboColTitle->Text();
  forms::TextBox* title = txtColTitle[editColumn_];
  SetTitle(title, chosen);
  const int chosenColumn = chosen == emptyTitleText_ ? -1 : layout_->ColNameToIndex(chosen);
  const int oldColumn = title->Tag().toInt();
  if (oldColumn != -1) layout_->SetColSelected(oldColumn, false);
  if (chosenColumn != -1) layout_->SetColSelected(chosenColumn, true);
  title->SetTag(QString::number(chosenColumn));
  RefreshGrid();
  if (Ending()) return;
  picCols->SetFocus();
}

void FormInspectionRpt::OnFeatureNameCheckGotFocus() {
  // Tab out of a title list lands here; it goes on to the next title, or
  // from a row's list to the first value of that row.
  if (advanceFromColumn_) {
    advanceFromColumn_ = false;
    if (editColumn_ > 4) {
      txtRowTitle[0]->SetFocus();
    } else {
      txtColTitle[editColumn_ + 1]->SetFocus();
    }
  }
  if (advanceFromRow_) {
    advanceFromRow_ = false;
    txtData[editLine_ * 6]->SetFocus();
  }
}

// --- The NomTol layout -------------------------------------------------------

void FormInspectionRpt::EnterNomTolLayout() {
  savedColumnTags_ = CurrentColumnTags();
  savedRowOrder_ = SelectedRowsInOrder(*layout_);

  SetColumnTags({kNominalColumn, kPlusColumn, kMinusColumn, RptResults::kBlankColumn,
                 RptResults::kBlankColumn, RptResults::kBlankColumn});
  // The position's tolerance needs the rows it is made of: the plane's two
  // axes and, under MMC tolerancing, the diameter. Each missing one goes
  // first.
  const int position = layout_->RowMnemonicToIndex(QStringLiteral("PS"));
  if (layout_->GetRowSelected(position)) {
    const QString plane = automation::Get(featureLibrary_, QStringLiteral("ActivePlane")).ToString();
    QStringList needed;
    if (!plane.isEmpty()) needed << plane.right(1) << plane.left(1);
    if (MmcTolerancing()) needed << QStringLiteral("DI");
    for (const QString& mnemonic : needed) {
      const int row = layout_->RowMnemonicToIndex(mnemonic);
      if (row < 0 || layout_->GetRowSelected(row)) continue;
      layout_->SetRowSelected(row, true);
      layout_->SetRowOrder(row, 0);
    }
  }
  nomTolLayout_ = true;
  UpdateScrollRange();
  RefreshGrid();
}

void FormInspectionRpt::RestoreFormatLayout() {
  SetColumnTags(savedColumnTags_);
  // Every row, not just the first orders: a selected row may stand behind
  // unselected ones, and one left selected would stay in the report.
  for (int row = 0; row < RptResults::kRowCount; ++row) layout_->SetRowSelected(row, false);
  for (auto row = savedRowOrder_.rbegin(); row != savedRowOrder_.rend(); ++row) {
    layout_->SetRowSelected(*row, true);
    layout_->SetRowOrder(*row, 0);
  }
  savedRowOrder_.clear();
  nomTolLayout_ = false;
  UpdateScrollRange();
  RefreshGrid();
}

}  // namespace corvimo::report
