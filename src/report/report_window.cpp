/*
 * Runs the report window from Invoke to unload, and handles its tabs, buttons, feature name and
 * identification, plus thin wrappers over the host's data members. Invoke resets the window's
 * state and binds the agent's objects. It then loads the window (OnLoad, then LoadWindow), fills
 * it through FillWindow and shows it modally. The buttons set resultCode_ and hide or unload the
 * window, which returns control to Invoke; Invoke then writes the report on OK and Repeat, and
 * saves the layout on Repeat and Remeasure. Errors in event handlers pass through Guard to
 * EndWithError, which sets failed_ and cancelPressed_ and restores the host's values, so Ending()
 * lets work that waited for the host stop.
 */
#include "report/report_window.h"

#include <QDebug>

#include "automation/error.h"
#include "platform/reg_entry.h"
#include "platform/settings.h"
#include "platform/window_utils.h"
#include "report/feature_name.h"
#include "report/feature_types.h"
#include "report/grid_values.h"
#include "report/report_graphics_library.h"
#include "report/report_strings.h"
#include "text/message_box.h"
#include "text/string_res.h"
#include "touch/screen_res.h"

namespace corvimo::report {
namespace {

using automation::Get;
using automation::Variant;
using forms::PointerShape;

// The limit applies both to the typed identification box (set on first activation) and to each
// recent entry loaded from the registry.
constexpr int kIdTextLimit = 75;

// Row, column and slot numbers go to the host's indexed members as 16-bit integer Variants.
Variant Integer(int value) { return Variant(static_cast<std::int16_t>(value)); }

}  // namespace

FormInspectionRpt::~FormInspectionRpt() {
  // A window dropped while still loaded ends as cancelled.
  if (IsLoaded()) {
    // 2 is the Cancel result Invoke would otherwise have returned.
    resultCode_ = 2;
    Unload();
  }
}

// ---------------------------------------------------------------------------
// Invoke and the window's life.

std::int16_t FormInspectionRpt::Invoke(std::int16_t& iMode, const automation::ObjectRef& objNewAgent,
                                       QString& sFeatureName, bool& bTouchScreen, bool& bLargeFont,
                                       automation::Collection& colSaveRows,
                                       automation::Collection& colSaveColumns,
                                       const automation::Variant& /*vRptCmd*/) {
  // Every flag is reset so a second Invoke on the same window starts like the first; starting at 2
  // means any path that never sets a result ends as Cancel.
  resultCode_ = 2;
  touchEntry_ = bTouchScreen;
  largeFont_ = bLargeFont;
  activated_ = false;
  titlesLocked_ = false;
  tabChangePending_ = true;
  cancelPressed_ = false;
  failed_ = false;
  try {
    agent_ = objNewAgent;
    // Kestor becomes the feature library, Dravel the core data (the value table and status) and
    // Context the host context; every later host call goes through these three.
    featureLibrary_ = Get(agent_, QStringLiteral("Kestor")).ToObject();
    coreData_ = Get(agent_, QStringLiteral("Dravel")).ToObject();
    hostContext_ = Get(agent_, QStringLiteral("Context")).ToObject();
    reportMode_ = iMode;
    FeatureTypeNameList names;
    LoadFeatureTypeNames(names);

    // Load raises OnLoad, which runs LoadWindow under Guard; an error there sets failed_, so
    // filling and showing are skipped.
    Load();
    if (!failed_) {
      // The name limit depends on the host's version string, so it must be set before FillWindow
      // writes the default name.
      nameLimit_ = FeatureNameLimit(Get(hostContext_, QStringLiteral("HostDravelVersion")).ToString());
      txtFeatureName->SetMaxLength(nameLimit_);

      forms::Screen::SetMousePointer(PointerShape::Hourglass);
      infoFile_ = Get(hostContext_, QStringLiteral("ProgramInformationFile")).ToString();
      // A missing information file is only reported; NameCheck then accepts any allowed name
      // without looking it up.
      if (infoFile_.trimmed().isEmpty()) {
        text::ShowMessage(text::GetResString(str::kNoInfoFile), text::mb::Information,
                          text::GetResString(str::kMessageTitle));
      }
      FillWindow(colSaveRows, colSaveColumns);
      // ShowModal returns once a button hides or unloads the window.
      if (!failed_) ShowModal();
    }
    forms::Screen::SetMousePointer(PointerShape::Hourglass);
    // A failure overrides whatever button ended the window.
    if (failed_) resultCode_ = 2;
    if (resultCode_ == 1 || resultCode_ == 4) {
      // The name is read now because Unload at the end releases the window.
      sFeatureName = txtFeatureName->Text();
      WriteReport();
    }
    // Writing the report may have waited for the operator or the host, and
    // a host that ended the job meanwhile has unloaded the window.
    if ((resultCode_ == 4 || resultCode_ == 5) && IsLoaded()) {
      // The layout is saved for Repeat and Remeasure only, not for OK.
      SaveLayout(CurrentColumnTags(), *layout_, colSaveRows, colSaveColumns);
    }
  } catch (const std::exception& e) {
    qWarning().noquote() << "Inspection report ended by an error:" << e.what();
    resultCode_ = 2;
    // The error path mirrors EndWithError: Cancel with the host's values put back.
    RestoreHostValues();
  }
  forms::Screen::SetMousePointer(PointerShape::Default);
  // Unload runs OnUnload, which releases the layout, graphics and every host reference.
  Unload();
  return resultCode_;
}

void FormInspectionRpt::OnLoad() {
  Guard([this] { LoadWindow(); });
}

void FormInspectionRpt::OnActivate() {
  // Activate can fire each time the window regains focus; only the first activation sets the
  // window up, and none does after a Cancel.
  if (activated_ || cancelPressed_) return;
  Guard([this] {
    // tabChangePending_ is still true from Invoke, so ShowTab(0) does not return early; it is
    // cleared right after.
    ShowTab(0);
    activated_ = true;
    tabChangePending_ = false;
    txtID->SetMaxLength(kIdTextLimit);
    txtFeatureName->SetFocus();
    forms::Screen::SetMousePointer(PointerShape::Default);
  });
}

void FormInspectionRpt::OnUnload(bool& /*cancel*/) {
  // Once coreData_ is released, a later RestoreHostValues returns without touching the host.
  layout_.reset();
  graphics_.reset();
  agent_.reset();
  featureLibrary_.reset();
  coreData_.reset();
  hostContext_.reset();
}

void FormInspectionRpt::FillWindow(automation::Collection& colSaveRows,
                                   automation::Collection& colSaveColumns) {
  featureType_ = Get(coreData_, QStringLiteral("S4")).ToInteger();
  // A zero or negative feature type is taken as type 1.
  if (featureType_ <= 0) featureType_ = 1;
  // S6A slots 0, 1 and 2 give the last feature number and the linear and angular decimals; the
  // shown sequence is the last feature plus one, so 7 shows 8.
  const std::int16_t lastFeature = Get(coreData_, QStringLiteral("S6A"), {Integer(0)}).ToInteger();
  linearDecimals_ = Get(coreData_, QStringLiteral("S6A"), {Integer(1)}).ToInteger();
  angularDecimals_ = Get(coreData_, QStringLiteral("S6A"), {Integer(2)}).ToInteger();
  dataAddress_ = Get(coreData_, QStringLiteral("DataAddress")).ToLong();
  try {
    graphics_ = std::make_unique<ReportGraphicsLibrary>(platform::GetBinDirectory());
  } catch (const automation::AutomationError&) {
    // Without the graphics library, graphics_ stays null and the graph steps are skipped.
    graphics_.reset();  // no install folder: no graph, the report works on
  }
  if (graphics_ && !graphics_->Loaded()) qInfo().noquote() << "Report graph preview:" << graphics_->Error();

  topOrder_ = 0;
  // The default name is built from the feature type and the next sequence number, which is read
  // from the information file.
  seqNumber_ = NextSequenceNumber(infoFile_, featureType_);
  defaultName_ = DefaultFeatureLabel(featureType_, seqNumber_);
  LoadLayoutDefaults(colSaveRows, colSaveColumns);
  LoadValues();
  LoadNominals();
  // Loading values and nominals waits for the host, which may have ended the report meanwhile.
  if (Ending()) return;
  UpdateScrollRange();
  RefreshGrid();
  if (Ending()) return;
  cmdRepeat->SetVisible(true);
  cmdRemeasure->SetVisible(true);
  txtFeatureName->SetText(defaultName_);
  lblFeatureType->SetCaption(FeatureTypeName(featureType_));
  lblSeqNum->SetCaption(QString::number(lastFeature + 1));
  LoadRecentIdentifications();
}

void FormInspectionRpt::LoadRecentIdentifications() {
  platform::RegEntry registry;
  const QString key = QString::fromLatin1(platform::settings::kIsDataKey);
  // Without the registry key the identification list stays empty.
  if (!registry.TestKey(key)) return;
  registry.OpenKey(key);
  Variant values;
  const std::int16_t count = registry.QueryValues(values);
  // For each stored value the text is taken from column 1 of the returned array and cut to the
  // identification limit.
  for (int i = 0; i < count; ++i) cboIDData->AddItem(values.ToArray().At(i, 1).ToString().left(kIdTextLimit));
}

void FormInspectionRpt::Guard(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    EndWithError(QString::fromLocal8Bit(e.what()));
  }
}

void FormInspectionRpt::EndWithError(const QString& what) {
  // Any error ends the report as cancelled, with the host's values as they
  // were; the agent then cancels the job.
  qWarning().noquote() << "Inspection report ended by an error:" << what;
  failed_ = true;
  cancelPressed_ = true;
  resultCode_ = 2;
  RestoreHostValues();
  // Before ShowModal there is nothing to unload here; failed_ makes Invoke skip ShowModal and
  // unload the window itself.
  if (IsShownModal()) Unload();
}

// ---------------------------------------------------------------------------
// Tabs and buttons.

void FormInspectionRpt::OnTabBeforeClick(bool& cancel) {
  // One change at a time: showing a tab waits for the host, and a second
  // click meanwhile would leave the grid between two layouts.
  if (tabChangePending_ || !activated_) {
    // Cancelling the click keeps the current tab selected.
    cancel = true;
    return;
  }
  tabChangePending_ = true;
  // Only the old panel is hidden here; OnTabClick shows the new one.
  picAgent[currentTab_]->SetVisible(false);
}

void FormInspectionRpt::OnTabClick() {
  ShowTab(tabReport->SelectedIndex());
  tabChangePending_ = false;
}

void FormInspectionRpt::ShowTab(int tab) {
  // ShowTab acts only while a change is pending; OnTabClick and OnActivate clear the flag after
  // calling it.
  if (!tabChangePending_) return;
  forms::TextBox* focus = nullptr;
  if (tab == 0) {
    titlesLocked_ = false;
    // On the Format tab the titles are editable and show the up-arrow pointer; on NomTol they are
    // locked with a plain arrow.
    for (forms::TextBox* title : txtRowTitle.Elements()) title->SetMousePointer(PointerShape::UpArrow);
    for (forms::TextBox* title : txtColTitle.Elements()) title->SetMousePointer(PointerShape::UpArrow);
    // The row, column and value panels are moved into the shown tab's panel so both tabs share one
    // grid.
    for (forms::PictureBox* panel : {picRows, picCols, picData}) panel->SetContainer(picAgent[0]);
    // The format layout is restored only when the NomTol layout has actually replaced it.
    if (activated_ && nomTolLayout_) RestoreFormatLayout();
    focus = txtFeatureName;
  } else {
    titlesLocked_ = true;
    for (forms::TextBox* title : txtRowTitle.Elements()) title->SetMousePointer(PointerShape::Arrow);
    for (forms::TextBox* title : txtColTitle.Elements()) title->SetMousePointer(PointerShape::Arrow);
    for (forms::PictureBox* panel : {picRows, picCols, picData}) panel->SetContainer(picAgent[1]);
    EnterNomTolLayout();
    focus = txtData[0];
  }
  // Entering the NomTol layout may wait for the host, so the report may be ending by now.
  if (Ending()) return;
  picAgent[tab]->SetVisible(true);
  currentTab_ = static_cast<std::int16_t>(tab);
  if (Visible()) focus->SetFocus();
}

void FormInspectionRpt::OnOkOrRepeat(std::int16_t result) {
  if (!NameCheck()) {
    // The name is on the Format tab; from NomTol the operator is taken there.
    if (currentTab_ != 0) tabReport->SetSelectedIndex(0);
    if (txtFeatureName->Visible() && picAgent[0]->Visible()) txtFeatureName->SetFocus();
    return;
  }
  resultCode_ = result;
  // Hiding returns ShowModal to Invoke with this result.
  Hide();
}

void FormInspectionRpt::OnRemeasure() {
  // With Remeasure, Invoke writes no report but saves the layout.
  resultCode_ = 5;
  Hide();
}

void FormInspectionRpt::OnCancel() {
  forms::Screen::SetMousePointer(PointerShape::Hourglass);
  resultCode_ = 2;
  // cancelPressed_ makes Ending() true and stops later activation work while the values are
  // restored.
  cancelPressed_ = true;
  RestoreHostValues();
  forms::Screen::SetMousePointer(PointerShape::Default);
  Unload();
}

void FormInspectionRpt::RestoreHostValues() {
  // Nothing is restored before LoadValues has read the originals, or after OnUnload has dropped
  // the core data.
  if (!valuesLoaded_ || !coreData_) return;
  // Every cell is written back, each on its own: one that fails must not
  // keep the others from being restored.
  for (int row = 0; row < kDataRows; ++row) {
    for (int column = 0; column < kValueColumns; ++column) {
      try {
        // originalValues_ holds each cell as read at load, before any correction.
        SetHostValue(row, column, originalValues_[row][column]);
      } catch (const std::exception&) {
      }
    }
  }
}

bool FormInspectionRpt::NameCheck() {
  const QString name = txtFeatureName->Text().trimmed();
  const QString title = text::GetResString(str::kMessageTitle);
  if (!IsAllowedFeatureName(name, defaultName_)) {
    text::ShowMessage(text::GetResString(str::kNameNotAllowed), text::mb::Information, title);
    return false;
  }
  // Without a program information file there is nothing to look up or keep.
  if (infoFile_.trimmed().isEmpty()) return true;
  const QString section = QString::fromLatin1(platform::settings::kSupportFunctionsSection);
  const QString key = QStringLiteral("Measure") + name;
  // A name is marked in the support-functions section under "Measure" plus the name; for "BC1" the
  // key is MeasureBC1, and "1" means the name was used before.
  if (platform::ReadIniString(infoFile_, section, key).trimmed() == QLatin1String("1")) {
    if (text::ShowMessage(text::FormatResString(str::kNameUsedBefore, Variant(name)), text::mb::YesNo,
                          title) == text::mbresult::No) {
      return false;
    }
  }
  // The mark is written for every accepted name, including a reuse the operator confirmed.
  platform::WriteIniString(infoFile_, section, key, QStringLiteral("1"));
  return true;
}

// ---------------------------------------------------------------------------
// The feature name and the identification.

void FormInspectionRpt::OnFeatureNameKeyPress(std::int16_t& keyAscii) {
  // FeatureNameKey returns 0 for a refused key, which also drops the key from the box.
  keyAscii = FeatureNameKey(keyAscii);
  if (keyAscii == 0) forms::Beep();
}

void FormInspectionRpt::OnFeatureNameChange() {
  // Text that did not come through the keys (pasted, from the touch
  // keyboard) keeps to the same rule.
  bool refused = false;
  const QString text = txtFeatureName->Text();
  const QString name = FilterFeatureName(text, nameLimit_, &refused);
  // Setting the filtered text raises Change again; that second pass finds the text unchanged and
  // returns, which ends the recursion.
  if (name == text) return;
  if (refused) forms::Beep();
  txtFeatureName->SetText(name);
  // The caret goes to the end of the filtered name.
  txtFeatureName->SetSelStart(static_cast<int>(name.size()));
}

void FormInspectionRpt::OnIdDataClick() {
  const bool checked = chkIDData->Value() == forms::kChecked;
  // The check box enables or disables both the list and the typed box over it.
  cboIDData->SetEnabled(checked);
  txtID->SetEnabled(checked);
}

void FormInspectionRpt::OnIdChange() {
  // Typing an identification checks the box, and clearing the text unchecks it.
  chkIDData->SetValue(txtID->Text().isEmpty() ? forms::kUnchecked : forms::kChecked);
}

void FormInspectionRpt::OpenTouchKeyboard(forms::TextBox* box, const QString& prompt) {
  // The agent is given the prompt and the box's object so the touch keyboard can write into that
  // box.
  automation::Call(agent_, QStringLiteral("TouchKeyboard"), {Variant(prompt), Variant(box->Object())});
}

// ---------------------------------------------------------------------------
// Host calls.

std::int16_t FormInspectionRpt::SendCommand(const QString& command) {
  automation::Call(agent_, QStringLiteral("InternalSendCommand"), {Variant(command), Variant(true)});
  // After the call the host's status is read from S0.
  return Get(coreData_, QStringLiteral("S0")).ToInteger();
}

double FormInspectionRpt::HostValue(int row, int column) const {
  // The host's value table is the "s" member, indexed by row and column.
  return Get(coreData_, QStringLiteral("s"), {Integer(row), Integer(column)}).ToDouble();
}

void FormInspectionRpt::SetHostValue(int row, int column, double value) {
  automation::Let(coreData_, QStringLiteral("s"), Variant(value), {Integer(row), Integer(column)});
}

bool FormInspectionRpt::LimitTolerancing() const {
  return Get(coreData_, QStringLiteral("LimitTolerancing")).ToBool();
}

bool FormInspectionRpt::MmcTolerancing() const {
  return Get(coreData_, QStringLiteral("MMCTolerancing")).ToBool();
}

}  // namespace corvimo::report
