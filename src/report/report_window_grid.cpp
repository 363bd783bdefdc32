// The result grid of the report window: four lines over the selected rows in
// report order, six title positions across, the host's values in the boxes.
// A corrected nominal or tolerance goes into the host's value table at once
// and the host re-evaluates the row ("DT n"); the window then shows the
// host's own deviation and out-of-tolerance value.
#include "report/report_window.h"

#include "automation/variant.h"
#include "platform/numeric_key_filter.h"
#include "platform/window_utils.h"
#include "report/grid_values.h"
#include "report/report_graphics_library.h"
#include "report/report_strings.h"
#include "text/message_box.h"
#include "text/string_res.h"
#include "touch/form_keypad.h"

#include <QWidget>

#include <algorithm>
#include <initializer_list>

namespace corvimo::report {
namespace {

using automation::ByRef;
using automation::Call;
using automation::Get;
using automation::Variant;

constexpr int kLines = 4;
constexpr int kPositions = 6;

bool OneOf(int value, std::initializer_list<int> values) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

}  // namespace

void FormInspectionRpt::LoadValues() {
  for (int row = 0; row < kDataRows; ++row) {
    for (int column = 0; column < kValueColumns; ++column) {
      const double value = HostValue(row, column);
      workValues_[row][column] = value;
      originalValues_[row][column] = value;
    }
  }
  valuesLoaded_ = true;
}

void FormInspectionRpt::SetNominal(int row, double value) {
  workValues_[row][kNominalColumn] = value;
  SetHostValue(row, kNominalColumn, value);
}

void FormInspectionRpt::LoadNominals() {
  // In automatic mode the library knows the nominals the operator gave the
  // wizard; they take the place of whatever the host had. (The values the
  // host gave stay in OriginalValues: these count as corrections.)
  const int t = featureType_;
  const automation::ObjectRef& library = featureLibrary_;
  if (Get(library, QStringLiteral("AutoMode")).ToBool() &&
      !Get(library, QStringLiteral("TeachMode")).ToBool()) {
    const bool stepCylinder = Get(library, QStringLiteral("TypeIsStepCylinder")).ToBool();
    Variant x(0.0), y(0.0), z(0.0);
    bool position = true;
    if (stepCylinder) {
      Call(library, t == 12 ? QStringLiteral("GetFirstPosition") : QStringLiteral("GetThirdPosition"),
           {ByRef(x), ByRef(y), ByRef(z)});
    } else if (OneOf(t, {1, 3, 4, 5, 6, 7, 8, 9, 16, 17, 18})) {
      Call(library, QStringLiteral("GetFirstPosition"), {ByRef(x), ByRef(y), ByRef(z)});
    } else {
      position = false;
    }
    if (position) {
      SetNominal(2, x.ToDouble());
      SetNominal(3, y.ToDouble());
      SetNominal(4, z.ToDouble());
    }
    if (OneOf(t, {2, 3, 10, 11, 12, 13, 14, 15})) {
      Variant i(0.0), j(0.0), k(0.0);
      Call(library, QStringLiteral("GetDirectionVector"), {ByRef(i), ByRef(j), ByRef(k)});
      const double sign = stepCylinder && t == 12 ? -1.0 : 1.0;
      SetNominal(14, sign * i.ToDouble());
      SetNominal(15, sign * j.ToDouble());
      SetNominal(16, sign * k.ToDouble());
    }
    if ((t >= 4 && t <= 12) || (t >= 20 && t <= 28)) {
      const double diameter =
          Get(library, stepCylinder && t == 10 ? QStringLiteral("Diameter2") : QStringLiteral("Diameter"))
              .ToDouble();
      SetNominal(5, diameter);
      SetNominal(6, diameter / 2);
    }
    if (OneOf(t, {16, 17, 18})) {
      const double diameter2 = Get(library, QStringLiteral("Diameter2")).ToDouble();
      SetNominal(5, 2 * diameter2);
      SetNominal(6, diameter2);
      SetNominal(7, Get(library, QStringLiteral("Offset")).ToDouble());
      SetNominal(17, Get(library, QStringLiteral("Diameter")).ToDouble());
    }
    if (OneOf(t, {13, 14, 15})) SetNominal(7, Get(library, QStringLiteral("Offset")).ToDouble());
  }

  // Every row is asked for, also those that don't apply to the feature: a
  // host may refuse those, so a refusal here is no news for the operator.
  // The row shows the values the host gave.
  for (int row = 0; row < kDataRows; ++row) {
    const std::int16_t status = SendCommand(QStringLiteral("DT %1").arg(row));
    if (Ending()) return;
    if (status == 0) {
      workValues_[row][kDeviationColumn] = HostValue(row, kDeviationColumn);
      workValues_[row][kOutOfTolColumn] = HostValue(row, kOutOfTolColumn);
    }
  }
}

QString FormInspectionRpt::FormatValue(double value, int dataRow) const {
  return FormatGridValue(value, IsAngularDataRow(dataRow) ? angularDecimals_ : linearDecimals_);
}

int FormInspectionRpt::ColumnShownAt(int position) const { return txtColTitle[position]->Tag().toInt(); }

void FormInspectionRpt::RefreshGrid(bool scrollOnly) {
  if (!scrollOnly) {
    SendCommand(QStringLiteral("FM 0,") + BuildReportFormat());
    if (Ending()) return;
  }
  for (int line = 0; line < kLines; ++line) ShowLine(line);
  if (!scrollOnly) PaintGraph();
}

void FormInspectionRpt::SetBox(forms::TextBox* box, const QString& text, bool editable) {
  box->SetText(text);
  box->SetLocked(!editable);
  box->SetBackColor(editable ? forms::kSysColorWindow : forms::kSysColor3DLight);
  // A box the operator is in keeps its text selected, as on getting there.
  if (box->HasFocus()) platform::SelectText(*box, true);
}

void FormInspectionRpt::ShowLine(int line) {
  const int row = layout_->RowOrderToIndex(topOrder_ + line);
  const int da = layout_->GetDAIndex(row);
  forms::TextBox* title = txtRowTitle[line];
  if (da == -1 || !layout_->GetRowSelected(row)) {
    SetTitle(title, emptyTitleText_ + QLatin1Char(':'));
    title->SetTag(QStringLiteral("-1"));
    for (int p = 0; p < kPositions; ++p) SetBox(txtData[line * kPositions + p], QString(), false);
    return;
  }
  const QString mnemonic = layout_->GetRowMnemonic(row);
  SetTitle(title, mnemonic + QLatin1Char(':'));
  title->SetTag(QString::number(row));
  const bool outOfTolerance = workValues_[da][kOutOfTolColumn] != 0;
  const bool oneSided = IsOneSidedRow(mnemonic);
  for (int p = 0; p < kPositions; ++p) {
    forms::TextBox* box = txtData[line * kPositions + p];
    box->SetForeColor(outOfTolerance ? forms::kColorRed : forms::kColorBlack);
    const int c = ColumnShownAt(p);
    switch (c) {
      case kActualColumn:
        SetBox(box, oneSided ? QString() : FormatValue(workValues_[da][c], da), false);
        break;
      case kNominalColumn:
      case kMinusColumn:
        if (oneSided) {
          SetBox(box, QString(), false);
        } else {
          SetBox(box, FormatValue(workValues_[da][c], da), true);
        }
        break;
      case kPlusColumn:
        SetBox(box, FormatValue(workValues_[da][c], da), true);
        break;
      case kDeviationColumn:
      case kOutOfTolColumn:
        SetBox(box, FormatValue(workValues_[da][c], da), false);
        break;
      default:  // an empty position or the blank column
        SetBox(box, QString(), false);
        break;
    }
  }
}

void FormInspectionRpt::OnDataLostFocus(int index) {
  if (cancelPressed_) return;
  const int line = index / kPositions;
  const int da = layout_->GetDAIndex(layout_->RowOrderToIndex(topOrder_ + line));
  if (da < 0) return;
  forms::TextBox* box = txtData[index];
  // The column is found by the name its title shows.
  const int c = layout_->ColNameToIndex(txtColTitle[index % kPositions]->Text());
  const bool changed = !box->Locked() && c >= kNominalColumn && c <= kMinusColumn &&
                       box->Text() != FormatValue(workValues_[da][c], da);
  bool accepted = false;
  if (changed) {
    accepted = CommitValue(da, c, box->Text());
    if (Ending()) return;
  }
  if (AffectsPosition(da)) ReEvaluatePosition(accepted);
}

bool FormInspectionRpt::CommitValue(int da, int c, const QString& text) {
  const double value = ParseGridNumber(text);
  // A bilateral tolerance is symmetric: the plus tolerance sets the minus one.
  const bool symmetric = c == kPlusColumn && !LimitTolerancing();
  const double oldValue = workValues_[da][c];
  const double oldMinus = workValues_[da][kMinusColumn];
  SetHostValue(da, c, value);
  if (symmetric) SetHostValue(da, kMinusColumn, value);
  const std::int16_t status = SendCommand(QStringLiteral("DT %1").arg(da));
  if (Ending()) return false;
  if (status == 0) {
    workValues_[da][c] = value;
    if (symmetric) workValues_[da][kMinusColumn] = value;
    workValues_[da][kDeviationColumn] = HostValue(da, kDeviationColumn);
    workValues_[da][kOutOfTolColumn] = HostValue(da, kOutOfTolColumn);
    RefreshGrid();
    return true;
  }
  // The host refused to evaluate the correction: its table goes back to the
  // values the grid keeps, so the two never disagree, and the operator is
  // told that the correction was not taken.
  SetHostValue(da, c, oldValue);
  if (symmetric) SetHostValue(da, kMinusColumn, oldMinus);
  RefreshGrid(true);
  TellHostRefused({da});
  return false;
}

void FormInspectionRpt::ReEvaluatePosition(bool tellOperator) {
  const std::int16_t status = SendCommand(QStringLiteral("DT %1").arg(kPositionDataRow));
  if (Ending()) return;
  if (status != 0) {
    if (tellOperator) TellHostRefused({kPositionDataRow});
    return;
  }
  for (int column : {kPlusColumn, kDeviationColumn, kOutOfTolColumn}) {
    workValues_[kPositionDataRow][column] = HostValue(kPositionDataRow, column);
  }
  RefreshGrid();
}

void FormInspectionRpt::TellHostRefused(const QList<int>& dataRows) {
  QStringList names;
  for (int da : dataRows) {
    for (int row = 0; row < RptResults::kRowCount; ++row) {
      if (layout_->GetDAIndex(row) == da) {
        names << layout_->GetRowMnemonic(row);
        break;
      }
    }
  }
  text::ShowMessage(
      text::FormatResString(str::kHostRefusedEvaluation, Variant(names.join(QStringLiteral(", ")))),
      text::mb::Exclamation, text::GetResString(str::kMessageTitle));
}

void FormInspectionRpt::OnDataKeyDown(int /*index*/, std::int16_t& keyCode) {
  // The arrows and the page keys move through the grid (KeyUp), not the
  // caret.
  if (OneOf(keyCode, {forms::vk::Up, forms::vk::Down, forms::vk::PageUp, forms::vk::PageDown})) keyCode = 0;
}

void FormInspectionRpt::OnDataKeyPress(int index, std::int16_t& keyAscii) {
  if (OneOf(keyAscii, {33, 34, 38, 40})) {
    keyAscii = 0;
    return;
  }
  platform::NumericKeyFilter(keyAscii, *txtData[index], true, true);
}

void FormInspectionRpt::OnDataKeyUp(int index, std::int16_t keyCode) {
  const int line = index / kPositions;
  const int selected = layout_->RowsSelected();
  switch (keyCode) {
    case forms::vk::Up:
      if (line > 0) {
        txtData[index - kPositions]->SetFocus();
      } else {
        // Focusing the scroll bar commits the box's value before the grid
        // moves.
        vsResults->SetFocus();
        forms::DoEvents();
        if (Ending()) return;
        ScrollTo(topOrder_ > 0 ? topOrder_ - 1 : topOrder_, index);
      }
      break;
    case forms::vk::Down:
      if (line < kLines - 1) {
        txtData[index + kPositions]->SetFocus();
      } else {
        vsResults->SetFocus();
        forms::DoEvents();
        if (Ending()) return;
        ScrollTo(topOrder_ < selected - 3 ? topOrder_ + 1 : topOrder_, index);
      }
      break;
    case forms::vk::PageUp:
      ScrollTo(std::max(0, topOrder_ - 4), index);
      break;
    case forms::vk::PageDown: {
      const int next = topOrder_ < selected - 3 ? topOrder_ + 4 : selected - 3;
      ScrollTo(std::clamp(next, vsResults->Min(), vsResults->Max()), index);
      break;
    }
    default:
      break;
  }
}

void FormInspectionRpt::ScrollTo(int topOrder, int refocus) {
  if (topOrder != topOrder_) {
    // TopOrder follows the scroll bar: its Change first commits the value
    // being edited to the row it was typed in, then moves TopOrder and
    // redraws the grid. Moved here first, the edit would land in the row
    // that scrolls into its line.
    vsResults->SetValue(topOrder);
    if (Ending()) return;
  }
  // The operator goes on from the same place of the grid, now over the
  // next rows.
  if (CanTakeFocus(txtData[refocus])) txtData[refocus]->SetFocus();
}

void FormInspectionRpt::OnScroll() {
  if (cancelPressed_) return;
  // The range also shrinks while a tab change has the grid's panel hidden;
  // only a scroll bar the operator can reach takes the focus.
  if (CanTakeFocus(vsResults)) {
    // A value box being edited commits before the grid moves under it.
    vsResults->SetFocus();
    forms::DoEvents();
    if (Ending()) return;
  }
  topOrder_ = static_cast<std::int16_t>(vsResults->Value());
  RefreshGrid(true);
}

void FormInspectionRpt::UpdateScrollRange() {
  const int selected = layout_->RowsSelected();
  vsResults->SetMax(selected > 2 ? selected - 3 : 0);
  topOrder_ = static_cast<std::int16_t>(vsResults->Value());
}

void FormInspectionRpt::OnDataMouseDown(int index) {
  forms::TextBox* box = txtData[index];
  if (!touchEntry_ || box->Locked()) return;
  const QString prompt = txtRowTitle[index / kPositions]->Text() + QStringLiteral(" - ") +
                         txtColTitle[index % kPositions]->Text();
  auto keypad = std::make_shared<touch::FormKeypad>();
  const double value = keypad->GetDouble(prompt, Variant(box->Text()));
  keypad.reset();
  if (Ending()) return;
  // The number goes into the box as the grid shows it: a keypad closed with
  // Cancel, or with Enter on the shown value, hands back the value the box
  // showed, and the box then counts as unchanged, so neither a nominal with
  // more digits than shown nor the minus side of a bilateral tolerance is
  // overwritten by a value nobody entered.
  const int da = layout_->GetDAIndex(layout_->RowOrderToIndex(topOrder_ + index / kPositions));
  box->SetText(FormatValue(value, da));
  OnDataLostFocus(index);
}

bool FormInspectionRpt::CanTakeFocus(const forms::Control* control) const {
  return Visible() && control->Widget() != nullptr && control->Widget()->isVisible() &&
         control->Widget()->isEnabled();
}

void FormInspectionRpt::PaintGraph() {
  picGraphic->Cls();
  DrawGraph();
}

void FormInspectionRpt::DrawGraph() {
  // Only draws: the box erases itself before its Paint, and a Cls here
  // would ask for the next paint while this one runs, without end.
  if (graphics_ && graphics_->Loaded()) graphics_->Paint(picGraphic->hDC(), dataAddress_);
}

}  // namespace corvimo::report
