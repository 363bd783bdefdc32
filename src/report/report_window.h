#pragma once

#include "automation/collection.h"
#include "automation/dispatch.h"
#include "automation/variant.h"
#include "forms/forms.h"
#include "report/report_layout_lists.h"
#include "report/report_records.h"
#include "report/rpt_results.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace corvimo::touch {
class ScreenRes;
}

// The inspection report window of a bolt circle. When the measurement run has
// measured the pattern and the host has computed the feature, the agent opens
// the window through Invoke. The operator names the feature, chooses what the
// report contains (headings, identification, characteristic class, the rows
// and columns of the result grid, the graph) and corrects nominals and
// tolerances: every correction goes into the host's value table and the host
// re-evaluates the row, so the deviations and out-of-tolerance marks shown are
// always the host's own. OK and Repeat append the report records to the
// feature command library's list, which the agent posts afterwards.
//
// The window reaches the agent only by member name (Kestor, Dravel, Context,
// InternalSendCommand, TouchKeyboard) and the host's objects through the
// agent. Its work is split over four sources: this file's .cpp (Invoke,
// loading, tabs, buttons, the feature name and the identification),
// _grid.cpp (the value grid and corrections), _layout.cpp (the title lists
// and the NomTol layout) and _records.cpp (stored defaults, records).
namespace corvimo::report {

class ReportGraphicsLibrary;

class FormInspectionRpt : public forms::Form {
 public:
  FormInspectionRpt();
  ~FormInspectionRpt() override;

  // Shows the window modally and returns how the operator ended it:
  // 1 OK, 2 Cancel, 4 Repeat, 5 Remeasure. Any error on the way ends the
  // report as 2 with the host's values restored. iMode is 0 (a measured
  // feature); sFeatureName receives the feature's name on OK and Repeat;
  // colSaveRows and colSaveColumns keep the grid's layout from one report of
  // the job to the next (read when not empty, rewritten on Repeat and
  // Remeasure). vRptCmd is not used.
  std::int16_t Invoke(std::int16_t& iMode, const automation::ObjectRef& objNewAgent, QString& sFeatureName,
                      bool& bTouchScreen, bool& bLargeFont, automation::Collection& colSaveRows,
                      automation::Collection& colSaveColumns,
                      const automation::Variant& vRptCmd = automation::Variant::Missing());

 protected:
  void OnLoad() override;
  void OnActivate() override;
  void OnUnload(bool& cancel) override;

 private:
  // --- Design (report_window.cpp) -------------------------------------
  void LoadWindow();
  void BuildFormatPanel(forms::PictureBox* panel);
  void BuildGrid(forms::PictureBox* panel);
  void BuildButtons();
  void WireEvents();
  void LayOut();
  void ApplyCaptions();
  void FitCaptions();
  void SetTitle(forms::TextBox* title, const QString& text);

  // --- Invoke and the window's life -----------------------------------------
  void FillWindow(automation::Collection& colSaveRows, automation::Collection& colSaveColumns);
  void LoadRecentIdentifications();
  // Runs an event handler; an error in it ends the report as cancelled.
  void Guard(const std::function<void()>& handler);
  void EndWithError(const QString& what);
  template <class F>
  auto Guarded(F handler) {
    return [this, handler](auto&&... args) { Guard([&] { handler(args...); }); };
  }
  // True once the report is ending (Cancel, an error, the window unloaded):
  // work that waited for the host stops there.
  bool Ending() const { return cancelPressed_ || failed_ || !IsLoaded(); }

  // --- Tabs and buttons -------------------------------------------------------
  void OnTabBeforeClick(bool& cancel);
  void OnTabClick();
  void ShowTab(int tab);
  void OnOkOrRepeat(std::int16_t result);
  void OnRemeasure();
  void OnCancel();
  void RestoreHostValues();
  bool NameCheck();

  // --- Feature name and identification --------------------------------------
  void OnFeatureNameKeyPress(std::int16_t& keyAscii);
  void OnFeatureNameChange();
  void OnIdChange();
  void OnIdDataClick();
  void OpenTouchKeyboard(forms::TextBox* box, const QString& prompt);

  // --- Host calls -----------------------------------------------------------
  // Sends one command through the agent and answers the host's status (0
  // when the command succeeded).
  std::int16_t SendCommand(const QString& command);
  double HostValue(int row, int column) const;
  void SetHostValue(int row, int column, double value);
  bool LimitTolerancing() const;
  bool MmcTolerancing() const;

  // --- Result grid (report_window_grid.cpp) -----------------------------
  void LoadValues();
  void LoadNominals();
  void SetNominal(int row, double value);
  void RefreshGrid(bool scrollOnly = false);
  void ShowLine(int line);
  void SetBox(forms::TextBox* box, const QString& text, bool editable);
  QString FormatValue(double value, int dataRow) const;
  int ColumnShownAt(int position) const;
  void OnDataLostFocus(int index);
  bool CommitValue(int dataRow, int column, const QString& text);
  void ReEvaluatePosition(bool tellOperator);
  void OnDataKeyDown(int index, std::int16_t& keyCode);
  void OnDataKeyPress(int index, std::int16_t& keyAscii);
  void OnDataKeyUp(int index, std::int16_t keyCode);
  void OnDataMouseDown(int index);
  void ScrollTo(int topOrder, int refocus);
  void OnScroll();
  void UpdateScrollRange();
  // Shown and enabled in a shown window: SetFocus would not raise.
  bool CanTakeFocus(const forms::Control* control) const;
  // Clears the preview and draws the graph afresh (a full refresh, the
  // graph's check box); DrawGraph only draws, for the box's own Paint.
  void PaintGraph();
  void DrawGraph();
  void TellHostRefused(const QList<int>& rows);

  // --- Layout editing (report_window_layout.cpp) ------------------------
  void OnRowTitleGotFocus(int line);
  void FillRowList();
  void OnRowListClick();
  void OnColTitleGotFocus(int position);
  void FillColumnList();
  void OnColumnListClick();
  void OnFeatureNameCheckGotFocus();
  void EnterNomTolLayout();
  void RestoreFormatLayout();
  void SetColumnTags(const ColumnTags& tags);
  ColumnTags CurrentColumnTags() const;
  void ShowColumnTitles();
  int RowTag(int line) const;

  // --- Records and defaults (report_window_records.cpp) -----------------
  void LoadLayoutDefaults(automation::Collection& colSaveRows, automation::Collection& colSaveColumns);
  void OnShowValuesClick();
  ReportHeadings Headings() const;
  QString BuildReportFormat() const;
  void WriteReport();
  // Appends a record and tells the operator when the library refuses it.
  // False when the window was unloaded meanwhile (the host ended the job
  // while the message was open): the report is not to be written further.
  bool AppendRecord(const QString& record);
  void KeepRecentIdentification(const QString& text);
  QString HeadingsKey() const;

  // --- Controls -----------------------------------------------------------------
  forms::TabStrip* tabReport;
  forms::ControlArray<forms::PictureBox> picAgent{QStringLiteral("picAgent")};
  forms::CheckBox* chkFeatureName;
  forms::TextBox* txtFeatureName;
  forms::CheckBox* chkSeqNum;
  forms::Label* lblSeqNum;
  forms::CheckBox* chkFeatureType;
  forms::Label* lblFeatureType;
  forms::CheckBox* chkCharClass;
  forms::ComboBox* cboCharClass;
  forms::CheckBox* chkIDData;
  forms::ComboBox* cboIDData;
  forms::TextBox* txtID;
  forms::CheckBox* chkShowValues;
  forms::CheckBox* chkColHead;
  forms::CheckBox* chkShowGraph;
  forms::PictureBox* picGraphic;
  forms::Label* lblHeading;
  forms::PictureBox* picRows;
  forms::PictureBox* picCols;
  forms::PictureBox* picData;
  forms::ControlArray<forms::TextBox> txtRowTitle{QStringLiteral("txtRowTitle")};
  forms::ComboBox* cboRowTitle;
  forms::ControlArray<forms::TextBox> txtColTitle{QStringLiteral("txtColTitle")};
  forms::ComboBox* cboColTitle;
  forms::ControlArray<forms::TextBox> txtData{QStringLiteral("txtData")};
  forms::VScrollBar* vsResults;
  forms::CommandButton* cmdRepeat;
  forms::CommandButton* cmdRemeasure;
  forms::CommandButton* cmdOK;
  forms::CommandButton* cmdCancel;
  forms::CommandButton* cmdHelp;

  // --- State ------------------------------------------------------------------
  std::int16_t resultCode_ = 2;
  std::int16_t reportMode_ = 0;
  automation::ObjectRef agent_;
  automation::ObjectRef featureLibrary_;
  automation::ObjectRef coreData_;
  automation::ObjectRef hostContext_;
  QString infoFile_;
  QString userKey_;
  std::int16_t featureType_ = 1;
  std::int16_t seqNumber_ = 1;
  QString defaultName_;
  int nameLimit_ = 10;
  std::int16_t linearDecimals_ = 4;
  std::int16_t angularDecimals_ = 2;
  QString emptyTitleText_;
  std::unique_ptr<RptResults> layout_;
  double workValues_[18][6] = {};
  double originalValues_[18][6] = {};
  bool valuesLoaded_ = false;
  bool touchEntry_ = false;
  bool largeFont_ = false;
  bool activated_ = false;
  bool cancelPressed_ = false;
  bool failed_ = false;
  bool tabChangePending_ = true;
  std::int16_t currentTab_ = 0;
  bool titlesLocked_ = false;
  std::int32_t dataAddress_ = 0;
  std::unique_ptr<ReportGraphicsLibrary> graphics_;
  std::unique_ptr<touch::ScreenRes> scaling_;

  // Grid.
  std::int16_t topOrder_ = 0;

  // Layout editing.
  std::int16_t editLine_ = 0;
  std::int16_t editColumn_ = 0;
  bool fillingRowList_ = false;
  bool fillingColumnList_ = false;
  bool advanceFromRow_ = false;
  bool advanceFromColumn_ = false;
  bool nomTolLayout_ = false;
  ColumnTags savedColumnTags_ = {-1, -1, -1, -1, -1, -1};
  std::vector<std::int16_t> savedRowOrder_;
};

}  // namespace corvimo::report
