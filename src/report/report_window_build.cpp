// The report window's controls and their look: made in their designed
// places and wired to their handlers when the window is made; on load scaled
// for the screen, captioned in the host's language, fitted to their captions
// and laid out.
#include "report/report_window.h"

#include "platform/help.h"
#include "platform/text_fit.h"
#include "platform/window_utils.h"
#include "report/caption_fit.h"
#include "report/report_graphics_library.h"
#include "report/report_strings.h"
#include "text/message_box.h"
#include "text/string_res.h"
#include "touch/screen_res.h"

#include <QAbstractScrollArea>
#include <QFontMetrics>

#include <algorithm>

namespace corvimo::report {
namespace {

using automation::Variant;
using forms::PointerShape;

constexpr std::int32_t kHelpTopic = 12000;
// The wizard's messages for help that is not there or does not open.
constexpr std::int32_t kNoHelpFile = 119042;
constexpr std::int32_t kHelpNotOpened = 119053;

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
    const QString file = platform::CurrentHelpFilePath();
    text::ShowMessage(file.isEmpty() ? text::GetResString(kNoHelpFile)
                                     : text::FormatResString(kHelpNotOpened, Variant(file)),
                      text::mb::Critical, text::GetResString(str::kMessageTitle));
  });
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
  double buttonFont = 0;
  for (forms::Control* control : Controls()) {
    if (auto* button = dynamic_cast<forms::CommandButton*>(control)) {
      if (!platform::ShrinkFontToFit(*button, button->Caption(), button->FontSize())) {
        // Not even the smallest font fits: the button grows to its caption,
        // with a pixel to spare on each side.
        button->SetWidth(platform::WidthToShowCaption(*button, 2));
      }
      buttonFont = buttonFont == 0 ? button->FontSize() : std::min(buttonFont, button->FontSize());
    } else if (auto* check = dynamic_cast<forms::CheckBox*>(control)) {
      platform::ShrinkFontToFit(*check, check->Caption(), check->FontSize());
    }
  }
  // The buttons make one row: all of them in the font of the one that had
  // to shrink most, which every caption fits.
  for (forms::Control* control : Controls()) {
    if (auto* button = dynamic_cast<forms::CommandButton*>(control)) button->SetFontSize(buttonFont);
  }
  // The heading wraps; it shrinks only when its lines don't fit the height.
  const QSize room = platform::CaptionRoom(*lblHeading);
  const QString heading = lblHeading->Caption();
  const auto fits = [&](const QFont& font) {
    const QRect wrapped(0, 0, room.width(), 10000);
    return QFontMetrics(font).boundingRect(wrapped, Qt::TextWordWrap, heading).height() <= room.height();
  };
  if (!fits(lblHeading->Widget()->font())) {
    platform::ShrinkFontToFit(*lblHeading, lblHeading->FontSize(), fits);
  }
}

void FormInspectionRpt::SetTitle(forms::TextBox* title, const QString& text) {
  title->SetText(text);
  // A long column name (a translation, a large format) is shown smaller.
  if (scaling_) FitTitleText(*title, text, scaling_->LabelFontSize());
}

}  // namespace corvimo::report
