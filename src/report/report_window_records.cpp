// What the report window keeps and hands on: the operator's layout defaults
// in the registry (read when the window opens, the heading choices written
// when the report is written), and the records appended to the feature
// command library's list on OK and Repeat.
#include "report/report_window.h"

#include "automation/dispatch.h"
#include "platform/reg_entry.h"
#include "platform/settings.h"
#include "report/feature_types.h"
#include "report/grid_values.h"
#include "report/report_strings.h"
#include "text/message_box.h"
#include "text/string_res.h"

namespace corvimo::report {
namespace {

using automation::Variant;
namespace keys = platform::settings;

QString Latin(const char* text) { return QString::fromLatin1(text); }

bool Checked(const forms::CheckBox* box) { return box->Value() == forms::kChecked; }

void SetChecked(forms::CheckBox* box, bool checked) {
  box->SetValue(checked ? forms::kChecked : forms::kUnchecked);
}

}  // namespace

QString FormInspectionRpt::HeadingsKey() const { return keys::HeadingsKey(userKey_); }

void FormInspectionRpt::LoadLayoutDefaults(automation::Collection& colSaveRows,
                                           automation::Collection& colSaveColumns) {
  userKey_ = automation::Get(hostContext_, QStringLiteral("UserKey")).ToString();
  // The keys must exist: a missing one raises, and the report ends as
  // cancelled.
  platform::RegEntry registry;
  registry.OpenKey(HeadingsKey());
  SetChecked(chkFeatureName, registry.GetBoolean(Latin(keys::kFeatureName)));
  SetChecked(chkFeatureType, registry.GetBoolean(Latin(keys::kFeatureType)));
  SetChecked(chkSeqNum, registry.GetBoolean(Latin(keys::kSeqNum)));
  SetChecked(chkIDData, registry.GetBoolean(Latin(keys::kIdData)));
  if (registry.GetBoolean(Latin(keys::kDisplayValues))) {
    SetChecked(chkShowValues, true);
    SetChecked(chkColHead, registry.GetBoolean(Latin(keys::kColumnTitles)));
    SetChecked(chkShowGraph, registry.GetBoolean(Latin(keys::kFeatureGraph)));
  } else {
    SetChecked(chkShowValues, false);
  }

  layout_ = std::make_unique<RptResults>();
  ColumnTags columns = {-1, -1, -1, -1, -1, -1};
  if (colSaveColumns.Count() > 0) {
    // The layout of the last report of this job, as it was shown.
    ApplySavedColumns(colSaveColumns, columns);
  } else {
    registry.OpenKey(keys::ColumnsKey(userKey_));
    const bool limits = LimitTolerancing();
    layout_->SetTolMode(limits ? 1 : 0);
    ApplyColumnList(registry.GetString(Latin(limits ? keys::kLimit : keys::kBilateral)), *layout_, columns);
  }
  SetColumnTags(columns);

  RowTags lines = {-1, -1, -1, -1};
  if (colSaveRows.Count() > 0) {
    ApplySavedRows(colSaveRows, *layout_, lines);
  } else {
    registry.OpenKey(keys::RowsKey(userKey_, RowDefaultsWord(featureType_)));
    const std::int16_t plane = automation::Get(coreData_, QStringLiteral("s1")).ToInteger();
    ApplyRowList(registry.GetString(Latin(keys::kRows)), plane, *layout_, lines);
  }
  for (int line = 0; line < static_cast<int>(lines.size()); ++line) {
    txtRowTitle[line]->SetTag(QString::number(lines[static_cast<std::size_t>(line)]));
  }
}

void FormInspectionRpt::OnShowValuesClick() {
  const bool values = Checked(chkShowValues);
  if (!values) {
    SetChecked(chkColHead, false);
    SetChecked(chkShowGraph, false);
  }
  chkColHead->SetEnabled(values);
  chkShowGraph->SetEnabled(values);
}

ReportHeadings FormInspectionRpt::Headings() const {
  ReportHeadings headings;
  headings.featureName = Checked(chkFeatureName);
  headings.featureType = Checked(chkFeatureType);
  headings.sequenceNumber = Checked(chkSeqNum);
  headings.columnTitles = Checked(chkColHead);
  headings.graph = Checked(chkShowGraph);
  headings.charClass = Checked(chkCharClass);
  return headings;
}

QString FormInspectionRpt::BuildReportFormat() const {
  return report::BuildReportFormat(Headings(), CurrentColumnTags(), *layout_);
}

void FormInspectionRpt::WriteReport() {
  {
    platform::RegEntry registry;
    registry.OpenKey(HeadingsKey());
    registry.SetBoolean(Latin(keys::kIdData), Checked(chkIDData));
    registry.SetBoolean(Latin(keys::kDisplayValues), Checked(chkShowValues));
    registry.SetBoolean(Latin(keys::kColumnTitles), Checked(chkColHead));
    registry.SetBoolean(Latin(keys::kFeatureGraph), Checked(chkShowGraph));
  }

  // A refused record is reported in a message box, and the host may end the
  // job (Terminate) while it is open: the window is unloaded then, with its
  // layout and the host's objects, and nothing more is written.
  // Corrections, row by row, nominal before plus before minus.
  for (int row = 0; row < kDataRows; ++row) {
    for (int column = kNominalColumn; column <= kMinusColumn; ++column) {
      if (workValues_[row][column] != originalValues_[row][column]) {
        if (!AppendRecord(ValueChangeRecord(row, column, workValues_[row][column]))) return;
      }
    }
  }
  const QString name = txtFeatureName->Text();
  if (!AppendRecord(FeatureNameRecord(name, cboCharClass->ListIndex()))) return;
  const QString identification = txtID->Text();
  if (Checked(chkIDData) && !identification.isEmpty()) {
    KeepRecentIdentification(identification);
    if (!AppendRecord(IdentificationRecord(identification))) return;
  }
  if (Checked(chkShowValues)) {
    if (nomTolLayout_) RestoreFormatLayout();
    if (!AppendRecord(ReportRecord(BuildReportFormat()))) return;
  }
  // The automatic label's number is used up only when the feature keeps
  // that label; without a program information file nothing is counted.
  if (name == DefaultFeatureLabel(featureType_, seqNumber_) && !infoFile_.trimmed().isEmpty()) {
    if (RecordSequenceNumber(infoFile_, featureType_, seqNumber_) == 0) {
      text::ShowMessage(text::GetResString(str::kSequenceNotSaved), text::mb::OkOnly,
                        text::GetResString(str::kMessageTitle));
    }
  }
}

bool FormInspectionRpt::AppendRecord(const QString& record) {
  const Variant appended = automation::Call(featureLibrary_, QStringLiteral("AppendRecord"),
                                            {Variant(static_cast<std::int16_t>(1)), Variant(record)});
  if (appended.ToLong() == 0) {
    text::ShowMessage(text::GetResString(str::kRecordNotAppended), text::mb::OkOnly,
                      text::GetResString(str::kMessageTitle));
  }
  return IsLoaded();
}

void FormInspectionRpt::KeepRecentIdentification(const QString& text) {
  QStringList recent;
  for (int i = 0; i < cboIDData->ListCount(); ++i) recent << cboIDData->List(i);
  const QStringList updated = RecentIdentifications(recent, text);
  if (updated != recent) {
    if (updated.size() <= recent.size()) cboIDData->RemoveItem(cboIDData->ListCount() - 1);
    cboIDData->AddItem(text, 0);
  }
  platform::RegEntry registry;
  const QString key = Latin(keys::kIsDataKey);
  if (registry.TestKey(key)) {
    registry.OpenKey(key);
  } else {
    registry.CreateKey(key);
  }
  for (int j = 0; j < updated.size(); ++j) {
    registry.DeleteValue(keys::MruValueName(j));
    registry.SetString(keys::MruValueName(j), updated[j]);
  }
}

}  // namespace corvimo::report
