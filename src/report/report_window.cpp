#include "report/report_window.h"

#include <QAbstractScrollArea>
#include <QDebug>

#include "automation/error.h"
#include "platform/help.h"
#include "platform/reg_entry.h"
#include "platform/settings.h"
#include "platform/text_fit.h"
#include "platform/window_utils.h"
#include "report/caption_fit.h"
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

constexpr std::int32_t kHelpTopic = 12000;
// The wizard's messages for help that is not there or does not open.
constexpr std::int32_t kNoHelpFile = 119042;
constexpr std::int32_t kHelpNotOpened = 119053;
constexpr int kIdTextLimit = 75;

// The tab strip and the panels laid over its area, as designed (twips).
constexpr forms::Bounds kTabStrip = {90, 90, 9105, 6915};
constexpr int kPanelLeft = 210;
constexpr int kPanelTop = 630;
constexpr int kPanelWidth = 8865;
constexpr int kPanelHeight = 6255;
constexpr int kGap = 120;

// How far a wide button font widens Remeasure, whose caption is the longest.
constexpr double kRemeasureWideFont = 10;
constexpr int kRemeasureWidening = 500;

Variant Integer(int value) { return Variant(static_cast<std::int16_t>(value)); }

}  // namespace

FormInspectionRpt::FormInspectionRpt() : Form(QStringLiteral("FormInspectionRpt")) {
  SetBorderStyle(forms::FormBorder::FixedDialog);
  SetControlBox(false);
  SetShowInTaskbar(false);
  SetCaption(QStringLiteral("[Inspection Report]"));
  Move(0, 0, 9480, 7980);

  tabReport = Add<forms::TabStrip>(QStringLiteral("tabReport"), kTabStrip);
  tabReport->AddTab(QStringLiteral("[Format]"), QStringLiteral("Format"), QStringLiteral("Report Format"));
  tabReport->AddTab(QStringLiteral("[NomTol]"), QStringLiteral("NomTol"),
                    QStringLiteral("Nominals and Tolerences"));
  for (int i = 0; i < 2; ++i) {
    forms::PictureBox* panel =
        Add<forms::PictureBox>(picAgent, i, {kPanelLeft, kPanelTop, kPanelWidth, kPanelHeight});
    panel->SetBorderStyle(forms::Border::None);
    panel->SetVisible(false);
  }
  BuildFormatPanel(picAgent[0]);
  lblHeading = Add<forms::Label>(QStringLiteral("lblHeading"), {0, 1380, kPanelWidth, 600}, picAgent[1]);
  lblHeading->SetWordWrap(true);
  lblHeading->SetCaption(QStringLiteral("[Check and correct the nominals and tolerances]"));
  BuildGrid(picAgent[0]);
  BuildButtons();
  WireEvents();
}

FormInspectionRpt::~FormInspectionRpt() {
  // A window dropped while still loaded ends as cancelled.
  if (IsLoaded()) {
    resultCode_ = 2;
    Unload();
  }
}

void FormInspectionRpt::BuildFormatPanel(forms::PictureBox* panel) {
  // The heading fields: a check box that puts the field into the report,
  // and the field beside it.
  constexpr int kCheckWidth = 3000;
  constexpr int kFieldLeft = 3060;
  constexpr int kFieldWidth = 2820;
  auto check = [&](const char* name, int top, const char* caption, bool checked) {
    auto* box = Add<forms::CheckBox>(QString::fromLatin1(name), {0, top, kCheckWidth, 315}, panel);
    box->SetCaption(QString::fromLatin1(caption));
    box->SetValue(checked ? forms::kChecked : forms::kUnchecked);
    return box;
  };
  chkFeatureName = check("chkFeatureName", 0, "[Feature Name]", true);
  txtFeatureName =
      Add<forms::TextBox>(QStringLiteral("txtFeatureName"), {kFieldLeft, 0, kFieldWidth, 315}, panel);
  chkSeqNum = check("chkSeqNum", 390, "[Sequence Number]", true);
  lblSeqNum = Add<forms::Label>(QStringLiteral("lblSeqNum"), {kFieldLeft, 390, kFieldWidth, 315}, panel);
  chkFeatureType = check("chkFeatureType", 780, "[Feature Type]", true);
  lblFeatureType =
      Add<forms::Label>(QStringLiteral("lblFeatureType"), {kFieldLeft, 780, kFieldWidth, 315}, panel);
  chkCharClass = check("chkCharClass", 1170, "[Characteristic Class]", false);
  cboCharClass =
      Add<forms::ComboBox>(QStringLiteral("cboCharClass"), {kFieldLeft, 1170, kFieldWidth, 315}, panel);
  cboCharClass->SetStyle(forms::ComboStyle::DropDownList);
  chkIDData = check("chkIDData", 1560, "[Identification]", true);
  cboIDData = Add<forms::ComboBox>(QStringLiteral("cboIDData"),
                                   {kFieldLeft, 1560, kPanelWidth - kFieldLeft, 315}, panel);
  cboIDData->SetStyle(forms::ComboStyle::DropDownCombo);
  // The identification is typed into a borderless box lying over the combo's
  // edit part; the load lays it in (the drop button stays visible).
  txtID = Add<forms::TextBox>(QStringLiteral("txtID"),
                              {kFieldLeft + 30, 1590, kPanelWidth - kFieldLeft - 360, 255}, panel);
  txtID->SetBorderStyle(forms::Border::None);
  // Each field is read as the check box that puts it into the report.
  txtFeatureName->SetLabels({chkFeatureName});
  lblSeqNum->SetDescriptionLabel(chkSeqNum);
  lblFeatureType->SetDescriptionLabel(chkFeatureType);
  cboCharClass->SetLabels({chkCharClass});
  cboIDData->SetLabels({chkIDData});
  txtID->SetLabels({chkIDData});

  // The graph preview and what the printed report shows besides the
  // headings.
  picGraphic = Add<forms::PictureBox>(QStringLiteral("picGraphic"), {0, 4440, 5250, 1800}, panel);
  picGraphic->SetBorderStyle(forms::Border::None);
  picGraphic->SetEnabled(false);
  chkShowValues = check("chkShowValues", 4440, "[Report Values]", true);
  chkShowValues->Move(5400, 4440, kPanelWidth - 5400, 315);
  chkColHead = check("chkColHead", 4830, "[Column Titles]", true);
  chkColHead->Move(5640, 4830, kPanelWidth - 5640, 315);
  chkShowGraph = check("chkShowGraph", 5220, "[Feature Graph]", true);
  chkShowGraph->Move(5640, 5220, kPanelWidth - 5640, 315);
  picGraphic->SetLabels({chkShowGraph});
}

void FormInspectionRpt::BuildGrid(forms::PictureBox* panel) {
  // Row titles down the left, column titles across the top, 4 x 6 value
  // boxes and the scroll bar; the three panels move together between the
  // two tabs.
  constexpr int kRowTitleWidth = 900;
  constexpr int kBoxWidth = 1200;
  constexpr int kBoxHeight = 450;
  constexpr int kColTitleHeight = 540;
  constexpr int kGridTop = 2040;
  picCols = Add<forms::PictureBox>(QStringLiteral("picCols"),
                                   {kRowTitleWidth, kGridTop, 6 * kBoxWidth, kColTitleHeight}, panel);
  picRows = Add<forms::PictureBox>(QStringLiteral("picRows"),
                                   {0, kGridTop + kColTitleHeight, kRowTitleWidth, 4 * kBoxHeight}, panel);
  picData = Add<forms::PictureBox>(
      QStringLiteral("picData"),
      {kRowTitleWidth, kGridTop + kColTitleHeight, 6 * kBoxWidth + 255, 4 * kBoxHeight}, panel);
  for (forms::PictureBox* box : {picCols, picRows, picData}) box->SetBorderStyle(forms::Border::None);

  auto title = [&](forms::ControlArray<forms::TextBox>& array, int index, forms::Bounds bounds,
                   forms::PictureBox* container) {
    forms::TextBox* box = Add<forms::TextBox>(array, index, bounds, container);
    box->SetLocked(true);
    box->SetMultiLine(true);
    box->SetBorderStyle(forms::Border::None);
    box->SetBackColor(forms::kSysColorButtonFace);
    box->SetTag(QStringLiteral("-1"));
    // A title is read as the title it shows.
    box->SetLabels({box});
    // A title is a caption: it never scrolls.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(box->Widget())) {
      area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    return box;
  };
  for (int line = 0; line < 4; ++line)
    title(txtRowTitle, line, {0, line * kBoxHeight, kRowTitleWidth, kBoxHeight}, picRows);
  cboRowTitle = Add<forms::ComboBox>(QStringLiteral("cboRowTitle"), {0, 0, kRowTitleWidth, 315}, picRows);
  cboRowTitle->SetStyle(forms::ComboStyle::DropDownList);
  cboRowTitle->SetVisible(false);
  for (int p = 0; p < 6; ++p) title(txtColTitle, p, {p * kBoxWidth, 0, kBoxWidth, kColTitleHeight}, picCols);
  cboColTitle = Add<forms::ComboBox>(QStringLiteral("cboColTitle"), {0, 0, kBoxWidth, 315}, picCols);
  cboColTitle->SetStyle(forms::ComboStyle::DropDownList);
  cboColTitle->SetVisible(false);
  for (int line = 0; line < 4; ++line) {
    for (int p = 0; p < 6; ++p) {
      forms::TextBox* box = Add<forms::TextBox>(
          txtData, line * 6 + p, {p * kBoxWidth, line * kBoxHeight, kBoxWidth, kBoxHeight}, picData);
      box->SetText(QStringLiteral("0.0000"));
      box->SetAlignment(forms::TextAlign::Right);
      // Read as the row and the column it stands in: "X Nominal".
      box->SetLabels({txtRowTitle[line], txtColTitle[p]});
    }
  }
  vsResults =
      Add<forms::VScrollBar>(QStringLiteral("vsResults"), {6 * kBoxWidth, 0, 255, 4 * kBoxHeight}, picData);
  vsResults->SetMin(0);
  vsResults->SetMax(0);
  vsResults->SetSmallChange(1);
  vsResults->SetLargeChange(4);
}

void FormInspectionRpt::BuildButtons() {
  const int top = kTabStrip.top + kTabStrip.height + kGap;
  cmdRepeat = Add<forms::CommandButton>(QStringLiteral("cmdRepeat"), {kTabStrip.left, top, 1200, 360});
  cmdRepeat->SetCaption(QStringLiteral("[&Repeat]"));
  cmdRemeasure = Add<forms::CommandButton>(QStringLiteral("cmdRemeasure"), {1410, top, 1200, 360});
  cmdRemeasure->SetCaption(QStringLiteral("[Re&measure]"));
  cmdOK = Add<forms::CommandButton>(QStringLiteral("cmdOK"), {5475, top, 1200, 360});
  cmdOK->SetCaption(QStringLiteral("[OK]"));
  cmdOK->SetDefault(true);
  cmdCancel = Add<forms::CommandButton>(QStringLiteral("cmdCancel"), {6795, top, 1200, 360});
  cmdCancel->SetCaption(QStringLiteral("[Cancel]"));
  cmdCancel->SetCancel(true);
  cmdHelp = Add<forms::CommandButton>(QStringLiteral("cmdHelp"), {8115, top, 1200, 360});
  cmdHelp->SetCaption(QStringLiteral("[&Help]"));
}

void FormInspectionRpt::WireEvents() {
  tabReport->BeforeClick = Guarded([this](bool& cancel) { OnTabBeforeClick(cancel); });
  tabReport->Click = Guarded([this] { OnTabClick(); });

  txtFeatureName->KeyPress = Guarded([this](std::int16_t& key) { OnFeatureNameKeyPress(key); });
  txtFeatureName->Change = Guarded([this] { OnFeatureNameChange(); });
  txtFeatureName->GotFocus = Guarded([this] { platform::SelectText(*txtFeatureName, true); });
  txtFeatureName->LostFocus = Guarded([this] { platform::SelectText(*txtFeatureName, false); });
  txtFeatureName->MouseDown = Guarded([this](std::int16_t, std::int16_t, int, int) {
    if (touchEntry_) OpenTouchKeyboard(txtFeatureName, chkFeatureName->Caption());
  });
  chkFeatureName->GotFocus = Guarded([this] { OnFeatureNameCheckGotFocus(); });

  chkIDData->Click = Guarded([this] { OnIdDataClick(); });
  txtID->Change = Guarded([this] { OnIdChange(); });
  txtID->MouseDown = Guarded(
      [this](std::int16_t, std::int16_t, int, int) { OpenTouchKeyboard(txtID, chkIDData->Caption()); });
  cboIDData->Click = Guarded([this] { txtID->SetText(cboIDData->Text()); });
  cboIDData->Change = Guarded([this] { txtID->SetText(cboIDData->Text()); });

  chkShowValues->Click = Guarded([this] { OnShowValuesClick(); });
  chkShowGraph->Click = Guarded([this] { PaintGraph(); });
  picGraphic->Paint = Guarded([this] { DrawGraph(); });

  txtRowTitle.Wire([this](forms::TextBox& box, int line) {
    box.GotFocus = Guarded([this, line] { OnRowTitleGotFocus(line); });
  });
  txtColTitle.Wire([this](forms::TextBox& box, int position) {
    box.GotFocus = Guarded([this, position] { OnColTitleGotFocus(position); });
  });
  cboRowTitle->Click = Guarded([this] { OnRowListClick(); });
  cboRowTitle->GotFocus = Guarded([this] { advanceFromColumn_ = false; });
  cboRowTitle->LostFocus = Guarded([this] {
    cboRowTitle->SetVisible(false);
    advanceFromRow_ = !cancelPressed_;
  });
  cboColTitle->Click = Guarded([this] { OnColumnListClick(); });
  cboColTitle->GotFocus = Guarded([this] { advanceFromRow_ = false; });
  cboColTitle->LostFocus = Guarded([this] {
    cboColTitle->SetVisible(false);
    advanceFromColumn_ = !cancelPressed_;
  });

  txtData.Wire([this](forms::TextBox& box, int index) {
    box.GotFocus = Guarded([this, index] { platform::SelectText(*txtData[index], true); });
    box.LostFocus = Guarded([this, index] { OnDataLostFocus(index); });
    box.KeyDown = Guarded([this, index](std::int16_t& key, std::int16_t) { OnDataKeyDown(index, key); });
    box.KeyPress = Guarded([this, index](std::int16_t& key) { OnDataKeyPress(index, key); });
    box.KeyUp = Guarded([this, index](std::int16_t& key, std::int16_t) { OnDataKeyUp(index, key); });
    box.MouseDown = Guarded([this, index](std::int16_t, std::int16_t, int, int) { OnDataMouseDown(index); });
  });
  vsResults->Change = Guarded([this] { OnScroll(); });
  vsResults->Scroll = Guarded([this] { OnScroll(); });

  cmdOK->Click = Guarded([this] { OnOkOrRepeat(1); });
  cmdRepeat->Click = Guarded([this] { OnOkOrRepeat(4); });
  cmdRemeasure->Click = Guarded([this] { OnRemeasure(); });
  // A press on Cancel drops the edit in progress before the value box's
  // lost focus would send it to the host.
  cmdCancel->MouseDown = [this](std::int16_t, std::int16_t, int, int) { cancelPressed_ = true; };
  // Let go beside the button, the press was no Cancel: the operator goes on.
  // (After a Cancel the window is unloaded by the time the button comes up.)
  cmdCancel->MouseUp = [this](std::int16_t, std::int16_t, int, int) {
    if (IsLoaded() && !failed_) cancelPressed_ = false;
  };
  cmdCancel->Click = Guarded([this] { OnCancel(); });
  // Help that nothing could open is said so, as the wizard says it.
  cmdHelp->Click = Guarded([this] {
    if (platform::ShowHelpTopic(Widget(), kHelpTopic) != 0) return;
    const QString file = platform::CurrentHelpFile();
    text::ShowMessage(file.isEmpty() ? text::GetResString(kNoHelpFile)
                                     : text::FormatResString(kHelpNotOpened, Variant(file)),
                      text::mb::Critical, text::GetResString(str::kMessageTitle));
  });
}

// ---------------------------------------------------------------------------
// Invoke and the window's life.

std::int16_t FormInspectionRpt::Invoke(std::int16_t& iMode, const automation::ObjectRef& objNewAgent,
                                       QString& sFeatureName, bool& bTouchScreen, bool& bLargeFont,
                                       automation::Collection& colSaveRows,
                                       automation::Collection& colSaveColumns,
                                       const automation::Variant& /*vRptCmd*/) {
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
    featureLibrary_ = Get(agent_, QStringLiteral("Kestor")).ToObject();
    coreData_ = Get(agent_, QStringLiteral("Dravel")).ToObject();
    hostContext_ = Get(agent_, QStringLiteral("Context")).ToObject();
    reportMode_ = iMode;
    FeatureTypeNameList names;
    LoadFeatureTypeNames(names);

    Load();
    if (!failed_) {
      nameLimit_ = FeatureNameLimit(Get(hostContext_, QStringLiteral("HostDravelVersion")).ToString());
      txtFeatureName->SetMaxLength(nameLimit_);

      forms::Screen::SetMousePointer(PointerShape::Hourglass);
      infoFile_ = Get(hostContext_, QStringLiteral("ProgramInformationFile")).ToString();
      if (infoFile_.trimmed().isEmpty()) {
        text::ShowMessage(text::GetResString(str::kNoInfoFile), text::mb::Information,
                          text::GetResString(str::kMessageTitle));
      }
      FillWindow(colSaveRows, colSaveColumns);
      if (!failed_) ShowModal();
    }
    forms::Screen::SetMousePointer(PointerShape::Hourglass);
    if (failed_) resultCode_ = 2;
    if (resultCode_ == 1 || resultCode_ == 4) {
      sFeatureName = txtFeatureName->Text();
      WriteReport();
    }
    // Writing the report may have waited for the operator or the host, and
    // a host that ended the job meanwhile has unloaded the window.
    if ((resultCode_ == 4 || resultCode_ == 5) && IsLoaded()) {
      SaveLayout(CurrentColumnTags(), *layout_, colSaveRows, colSaveColumns);
    }
  } catch (const std::exception& e) {
    qWarning().noquote() << "Inspection report ended by an error:" << e.what();
    resultCode_ = 2;
    RestoreHostValues();
  }
  forms::Screen::SetMousePointer(PointerShape::Default);
  Unload();
  return resultCode_;
}

void FormInspectionRpt::OnLoad() {
  Guard([this] { LoadWindow(); });
}

void FormInspectionRpt::LoadWindow() {
  forms::Screen::SetMousePointer(PointerShape::Hourglass);
  platform::ApplyGuiFont(*this);
  scaling_ = std::make_unique<touch::ScreenRes>();
  scaling_->Initialize(forms::Screen::Width(), forms::Screen::TwipsPerPixelX());
  scaling_->SetTouchScreen(largeFont_);
  scaling_->SetAllLabels(*this);
  scaling_->SetAllCommands(*this);
  scaling_->SetLabel(*tabReport);
  if (cmdRemeasure->FontSize() > kRemeasureWideFont) {
    cmdRemeasure->SetWidth(cmdRemeasure->Width() + kRemeasureWidening);
  }
  // The captions first: a button whose caption can't fit even in the
  // smallest font is widened, and the button row is laid out after that.
  ApplyCaptions();
  FitCaptions();
  LayOut();
  emptyTitleText_ = text::GetResString(str::kEmptyTitle);
  cboCharClass->Clear();
  for (std::int32_t n = str::kFirstCharClass; n <= str::kLastCharClass; ++n) {
    cboCharClass->AddItem(text::GetResString(n));
  }
  cboCharClass->SetListIndex(2);
  OnIdDataClick();
  SetHelpContextID(kHelpTopic);
  nomTolLayout_ = false;
  forms::Screen::SetMousePointer(PointerShape::Default);
}

void FormInspectionRpt::LayOut() {
  txtID->Move(cboIDData->Left() + 30, cboIDData->Top() + 30, txtID->Width(), cboIDData->Height() - 60);
  txtID->ZOrder(0);

  // Buttons: Help at the tab strip's right edge, Cancel and OK to its left;
  // Repeat and Remeasure from the left edge.
  const int top = tabReport->Top() + tabReport->Height() + kGap;
  cmdHelp->Move(tabReport->Left() + tabReport->Width() - cmdHelp->Width(), top);
  cmdCancel->Move(cmdHelp->Left() - kGap - cmdCancel->Width(), top);
  cmdOK->Move(cmdCancel->Left() - kGap - cmdOK->Width(), top);
  cmdRepeat->Move(cmdRepeat->Left(), top);
  cmdRemeasure->Move(cmdRepeat->Left() + cmdRepeat->Width() + kGap, top);

  SetWidth(2 * tabReport->Left() + tabReport->Width() + NonClientWidth());
  SetHeight(cmdHelp->Top() + cmdHelp->Height() + kGap + NonClientHeight());
  platform::CenterForm(*this);

  for (forms::PictureBox* panel : picAgent.Elements()) {
    panel->Move(kPanelLeft, kPanelTop);
    panel->SetVisible(false);
  }
}

void FormInspectionRpt::ApplyCaptions() {
  using text::GetResString;
  SetCaption(GetResString(str::kWindowCaption));
  tabReport->SetTabCaption(0, GetResString(str::kFormatTab));
  tabReport->SetTabCaption(1, GetResString(str::kNomTolTab));
  chkFeatureName->SetCaption(GetResString(str::kFeatureName));
  chkFeatureType->SetCaption(GetResString(str::kFeatureType));
  chkSeqNum->SetCaption(GetResString(str::kSequenceNumber));
  chkCharClass->SetCaption(GetResString(str::kCharClass));
  chkIDData->SetCaption(GetResString(str::kIdentification));
  chkColHead->SetCaption(GetResString(str::kColumnTitles));
  chkShowValues->SetCaption(GetResString(str::kReportValues));
  chkShowGraph->SetCaption(GetResString(str::kFeatureGraph));
  lblHeading->SetCaption(GetResString(str::kNomTolHeading));
  cmdRepeat->SetCaption(GetResString(str::kRepeat));
  cmdRemeasure->SetCaption(GetResString(str::kRemeasure));
  cmdOK->SetCaption(GetResString(str::kOk));
  cmdCancel->SetCaption(GetResString(str::kCancel));
  cmdHelp->SetCaption(GetResString(str::kHelp));
}

void FormInspectionRpt::FitCaptions() {
  // A caption longer than its control (a translation, a large format on a
  // small screen) is shown in a smaller font, never cut and never moved.
  for (forms::Control* control : Controls()) {
    if (auto* button = dynamic_cast<forms::CommandButton*>(control)) {
      if (!platform::ShrinkFontToFit(*button, button->Caption(), button->FontSize())) {
        // Not even the smallest font fits: the button grows to its caption.
        const int missing = platform::CaptionSize(button->Widget()->font(), button->Caption()).width() -
                            platform::CaptionRoom(*button).width();
        button->SetWidth(button->Width() + forms::PixelsToTwipsX(missing + 2));
      }
    } else if (auto* check = dynamic_cast<forms::CheckBox*>(control)) {
      FitCheckBoxCaption(*check, check->FontSize());
    }
  }
  // The heading wraps; it shrinks only when its lines don't fit the height.
  const QSize room = platform::CaptionRoom(*lblHeading);
  const QFont font = lblHeading->Widget()->font();
  const QFontMetrics metrics(font);
  if (metrics.boundingRect(QRect(0, 0, room.width(), 10000), Qt::TextWordWrap, lblHeading->Caption())
          .height() > room.height()) {
    for (double size = lblHeading->FontSize() - 0.25; size >= platform::MinimumFontSize(); size -= 0.25) {
      QFont smaller = font;
      smaller.setPointSizeF(size);
      lblHeading->SetFontSize(size);
      if (QFontMetrics(smaller)
              .boundingRect(QRect(0, 0, room.width(), 10000), Qt::TextWordWrap, lblHeading->Caption())
              .height() <= room.height()) {
        break;
      }
    }
  }
}

void FormInspectionRpt::SetTitle(forms::TextBox* title, const QString& text) {
  title->SetText(text);
  // A long column name (a translation, a large format) is shown smaller.
  if (scaling_) FitTitleText(*title, text, scaling_->LabelFontSize());
}

void FormInspectionRpt::OnActivate() {
  if (activated_ || cancelPressed_) return;
  Guard([this] {
    ShowTab(0);
    activated_ = true;
    tabChangePending_ = false;
    txtID->SetMaxLength(kIdTextLimit);
    txtFeatureName->SetFocus();
    forms::Screen::SetMousePointer(PointerShape::Default);
  });
}

void FormInspectionRpt::OnUnload(bool& /*cancel*/) {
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
  if (featureType_ <= 0) featureType_ = 1;
  const std::int16_t lastFeature = Get(coreData_, QStringLiteral("S6A"), {Integer(0)}).ToInteger();
  linearDecimals_ = Get(coreData_, QStringLiteral("S6A"), {Integer(1)}).ToInteger();
  angularDecimals_ = Get(coreData_, QStringLiteral("S6A"), {Integer(2)}).ToInteger();
  dataAddress_ = Get(coreData_, QStringLiteral("DataAddress")).ToLong();
  try {
    graphics_ = std::make_unique<ReportGraphicsLibrary>(platform::GetBinDirectory());
  } catch (const automation::AutomationError&) {
    graphics_.reset();  // no install folder: no graph, the report works on
  }
  if (graphics_ && !graphics_->Loaded()) qInfo().noquote() << "Report graph preview:" << graphics_->Error();

  topOrder_ = 0;
  seqNumber_ = NextSequenceNumber(infoFile_, featureType_);
  defaultName_ = DefaultFeatureLabel(featureType_, seqNumber_);
  LoadLayoutDefaults(colSaveRows, colSaveColumns);
  LoadValues();
  LoadNominals();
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
  if (!registry.TestKey(key)) return;
  registry.OpenKey(key);
  Variant values;
  const std::int16_t count = registry.QueryValues(values);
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
  if (IsShownModal()) Unload();
}

// ---------------------------------------------------------------------------
// Tabs and buttons.

void FormInspectionRpt::OnTabBeforeClick(bool& cancel) {
  // One change at a time: showing a tab waits for the host, and a second
  // click meanwhile would leave the grid between two layouts.
  if (tabChangePending_ || !activated_) {
    cancel = true;
    return;
  }
  tabChangePending_ = true;
  picAgent[currentTab_]->SetVisible(false);
}

void FormInspectionRpt::OnTabClick() {
  ShowTab(tabReport->SelectedIndex());
  tabChangePending_ = false;
}

void FormInspectionRpt::ShowTab(int tab) {
  if (!tabChangePending_) return;
  forms::TextBox* focus = nullptr;
  if (tab == 0) {
    titlesLocked_ = false;
    for (forms::TextBox* title : txtRowTitle.Elements()) title->SetMousePointer(PointerShape::UpArrow);
    for (forms::TextBox* title : txtColTitle.Elements()) title->SetMousePointer(PointerShape::UpArrow);
    for (forms::PictureBox* panel : {picRows, picCols, picData}) panel->SetContainer(picAgent[0]);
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
  Hide();
}

void FormInspectionRpt::OnRemeasure() {
  resultCode_ = 5;
  Hide();
}

void FormInspectionRpt::OnCancel() {
  forms::Screen::SetMousePointer(PointerShape::Hourglass);
  resultCode_ = 2;
  cancelPressed_ = true;
  RestoreHostValues();
  forms::Screen::SetMousePointer(PointerShape::Default);
  Unload();
}

void FormInspectionRpt::RestoreHostValues() {
  if (!valuesLoaded_ || !coreData_) return;
  // Every cell is written back, each on its own: one that fails must not
  // keep the others from being restored.
  for (int row = 0; row < kDataRows; ++row) {
    for (int column = 0; column < kValueColumns; ++column) {
      try {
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
  if (platform::ReadIniString(infoFile_, section, key).trimmed() == QLatin1String("1")) {
    if (text::ShowMessage(text::FormatResString(str::kNameUsedBefore, Variant(name)), text::mb::YesNo,
                          title) == text::mbresult::No) {
      return false;
    }
  }
  platform::WriteIniString(infoFile_, section, key, QStringLiteral("1"));
  return true;
}

// ---------------------------------------------------------------------------
// The feature name and the identification.

void FormInspectionRpt::OnFeatureNameKeyPress(std::int16_t& keyAscii) {
  keyAscii = FeatureNameKey(keyAscii);
  if (keyAscii == 0) forms::Beep();
}

void FormInspectionRpt::OnFeatureNameChange() {
  // Text that did not come through the keys (pasted, from the touch
  // keyboard) keeps to the same rule.
  bool refused = false;
  const QString text = txtFeatureName->Text();
  const QString name = FilterFeatureName(text, nameLimit_, &refused);
  if (name == text) return;
  if (refused) forms::Beep();
  txtFeatureName->SetText(name);
  txtFeatureName->SetSelStart(static_cast<int>(name.size()));
}

void FormInspectionRpt::OnIdDataClick() {
  const bool checked = chkIDData->Value() == forms::kChecked;
  cboIDData->SetEnabled(checked);
  txtID->SetEnabled(checked);
}

void FormInspectionRpt::OnIdChange() {
  chkIDData->SetValue(txtID->Text().isEmpty() ? forms::kUnchecked : forms::kChecked);
}

void FormInspectionRpt::OpenTouchKeyboard(forms::TextBox* box, const QString& prompt) {
  automation::Call(agent_, QStringLiteral("TouchKeyboard"), {Variant(prompt), Variant(box->Object())});
}

// ---------------------------------------------------------------------------
// Host calls.

std::int16_t FormInspectionRpt::SendCommand(const QString& command) {
  automation::Call(agent_, QStringLiteral("InternalSendCommand"), {Variant(command), Variant(true)});
  return Get(coreData_, QStringLiteral("S0")).ToInteger();
}

double FormInspectionRpt::HostValue(int row, int column) const {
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
