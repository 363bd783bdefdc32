#include "text/frm_message_box.h"

#include "automation/variant.h"
#include "platform/text_fit.h"
#include "platform/window_utils.h"
#include "text/message_box.h"
#include "text/string_res.h"
#include "touch/screen_res.h"

#include <algorithm>

namespace corvimo::text {
namespace {

// String numbers of the button captions.
constexpr std::int32_t kCaptionOk = 110004;
constexpr std::int32_t kCaptionCancel = 110005;
constexpr std::int32_t kCaptionYes = 110006;
constexpr std::int32_t kCaptionNo = 110007;
constexpr std::int32_t kCaptionAbort = 110090;
constexpr std::int32_t kCaptionRetry = 110091;
constexpr std::int32_t kCaptionIgnore = 110092;

// The icon square as designed, in twips, and the picture drawn into it.
constexpr int kIconTwips = 510;
constexpr int kIconPixels = 32;

// Lengths of the layout are whole twips; halves round as the rest of the
// system rounds.
int Half(int twips) { return static_cast<int>(automation::RoundHalfEven(twips / 2.0)); }

MessageIcon IconOf(std::int16_t options) {
  switch (options & 240) {
    case mb::Critical:
      return MessageIcon::Critical;
    case mb::Question:
      return MessageIcon::Question;
    case mb::Exclamation:
      return MessageIcon::Exclamation;
    case mb::Information:
      return MessageIcon::Information;
    default:
      return MessageIcon::None;
  }
}

}  // namespace

FrmMessageBox::FrmMessageBox() : Form(QStringLiteral("frmMessageBox")) {
  SetBorderStyle(forms::FormBorder::FixedDialog);
  SetControlBox(false);
  SetShowInTaskbar(false);
  SetCaption(QStringLiteral("Message Box"));
  Move(0, 0, 5430, 1830);
  // A message is read out as it appears, as the alert it is.
  SetAlert(true);

  Timer1 = Add<forms::Timer>(QStringLiteral("Timer1"));
  Timer1->SetInterval(250);
  Timer1->SetEnabled(true);
  // Keeps the rest of the agent alive under the modal box: the host's calls and
  // the other windows' timers run between ticks.
  Timer1->Tick = [] { forms::DoEvents(); };

  picIcon = Add<forms::PictureBox>(QStringLiteral("picIcon"), {180, 360, kIconTwips, kIconTwips});
  picIcon->SetBorderStyle(forms::Border::None);

  forms::CommandButton* tmpl = Add<forms::CommandButton>(cmdButton, 0, {4050, 1425, 1275, 345});
  tmpl->SetCaption(QStringLiteral("OK"));
  tmpl->SetVisible(false);
  tmpl->SetDefault(true);
  cmdButton.Wire([this](forms::CommandButton& button, int index) {
    button.Click = [this, index] { OnButtonClick(index); };
  });

  imlIcons = Add<forms::ImageList>(QStringLiteral("imlIcons"));
  for (MessageIcon icon :
       {MessageIcon::Critical, MessageIcon::Exclamation, MessageIcon::Information, MessageIcon::Question}) {
    imlIcons->Add(MessageIconKey(icon), PaintMessageIcon(icon, kIconPixels));
  }

  lblMsg = Add<forms::Label>(QStringLiteral("lblMsg"), {1020, 120, 4245, 1095});
  lblMsg->SetWordWrap(true);
}

FrmMessageBox::~FrmMessageBox() = default;

std::int16_t FrmMessageBox::Initialize(const QString& sText, std::int16_t iOptions, const QString& sTitle,
                                       bool bTouch) {
  scaling_ = std::make_unique<touch::ScreenRes>();
  scaling_->Initialize(forms::Screen::Width(), forms::Screen::TwipsPerPixelX());
  scaling_->SetTouchScreen(true);

  touchMode_ = bTouch;
  buttonCount_ = 0;
  hasIcon_ = false;

  SetCaption(sTitle);
  Load();

  AddButtons(iOptions);
  SetDefaultButton(iOptions);
  SetIcon(iOptions);
  SizeToText(sText);
  PlaceButtons();
  CenterOnScreen();

  lblMsg->SetCaption(sText);

  // Topmost from the start: switching a shown window to topmost re-creates it
  // on some window systems, which takes its activation away.
  SetTopmost(true);
  ShowModal();
  return returnCode_;
}

void FrmMessageBox::OnLoad() { platform::ApplyGuiFont(*this); }

void FrmMessageBox::OnActivate() {
  if (cmdButton.Exists(defaultButton_)) {
    forms::CommandButton* button = cmdButton[defaultButton_];
    button->SetDefault(true);
    if (button->CanBePressed()) button->SetFocus();
  }
  SetTopmost(true);
}

void FrmMessageBox::OnQueryUnload(bool& cancel, forms::UnloadMode mode) {
  // Without a close box the operator answers with a button; a close request
  // from the window system must not end the box without a code.
  if (mode == forms::UnloadMode::ControlMenu) cancel = true;
}

void FrmMessageBox::AddButtons(std::int16_t options) {
  switch (options & 15) {
    case mb::OkOnly:
      AddButton(GetResString(kCaptionOk), mbresult::Ok);
      break;
    case mb::OkCancel:
      AddButton(GetResString(kCaptionOk), mbresult::Ok);
      AddButton(GetResString(kCaptionCancel), mbresult::Cancel);
      break;
    case mb::AbortRetryIgnore:
      AddButton(GetResString(kCaptionAbort), mbresult::Abort);
      AddButton(GetResString(kCaptionRetry), mbresult::Retry);
      AddButton(GetResString(kCaptionIgnore), mbresult::Ignore);
      break;
    case mb::YesNoCancel:
      AddButton(GetResString(kCaptionYes), mbresult::Yes);
      AddButton(GetResString(kCaptionNo), mbresult::No);
      AddButton(GetResString(kCaptionCancel), mbresult::Cancel);
      break;
    case mb::YesNo:
      AddButton(GetResString(kCaptionYes), mbresult::Yes);
      AddButton(GetResString(kCaptionNo), mbresult::No);
      break;
    case mb::RetryCancel:
      AddButton(GetResString(kCaptionRetry), mbresult::Retry);
      AddButton(GetResString(kCaptionCancel), mbresult::Cancel);
      break;
    default:
      // Groups 6 to 15 name no buttons. A box without a button could never
      // be closed, so it gets OK.
      AddButton(GetResString(kCaptionOk), mbresult::Ok);
      break;
  }
  if (touchMode_) {
    for (forms::CommandButton* button : cmdButton.Elements()) {
      button->SetWidth(scaling_->CmdButtonWidth());
      button->SetHeight(scaling_->CmdButtonHeight());
      button->SetFontSize(scaling_->CmdButtonFontSize());
    }
  }
  WidenButtonsForCaptions();
}

void FrmMessageBox::WidenButtonsForCaptions() {
  // A caption wider than its button (a long translation on the small touch
  // buttons of a 640-pixel screen) widens all the buttons alike, the template
  // too, so the row stays even and the box is sized for it.
  int width = cmdButton[0]->Width();
  for (int i = 1; i <= buttonCount_; ++i) {
    const int shown = platform::WidthToShowCaption(*cmdButton[i]);
    if (shown > cmdButton[i]->Width()) width = std::max(width, shown);
  }
  if (width == cmdButton[0]->Width()) return;
  for (forms::CommandButton* button : cmdButton.Elements()) button->SetWidth(width);
}

void FrmMessageBox::AddButton(const QString& caption, std::int16_t code) {
  ++buttonCount_;
  forms::CommandButton* button = LoadElement(cmdButton, buttonCount_);
  button->SetVisible(true);
  button->SetCaption(caption);
  button->SetTag(QString::number(code));
  if (code == mbresult::Cancel) button->SetCancel(true);
}

void FrmMessageBox::SetDefaultButton(std::int16_t options) {
  defaultButton_ = 1;
  if ((options & 768) == mb::DefaultButton2 && buttonCount_ > 1) defaultButton_ = 2;
  if ((options & 768) == mb::DefaultButton3 && buttonCount_ > 2) defaultButton_ = 3;
}

void FrmMessageBox::SetIcon(std::int16_t options) {
  icon_ = IconOf(options);
  if (icon_ == MessageIcon::None) {
    picIcon->SetVisible(false);
    return;
  }
  imlIcons->Draw(MessageIconKey(icon_), *picIcon, 0, 0);
  hasIcon_ = true;
}

void FrmMessageBox::SizeToText(const QString& text) {
  const int tppX = forms::Screen::TwipsPerPixelX();
  const int maxWidth = forms::Screen::Width() - 3000;
  const int top = lblMsg->Top();
  const int minWidth = std::max(buttonCount_ * (cmdButton[0]->Width() + 150) + 150, 3700);

  if (touchMode_) {
    SetFontSize(scaling_->LabelFontSize());
    lblMsg->SetFontSize(scaling_->LabelFontSize());
  } else {
    SetFontSize(lblMsg->FontSize());
  }

  int textWidth = TextWidth(text) + 4 * tppX;
  const int left = hasIcon_ ? picIcon->Left() + picIcon->Width() + 150 : 150;
  if (textWidth + left + 150 < minWidth) textWidth = minWidth - 300;
  const int chrome = Height() - ScaleHeight() + top;

  int labelWidth = textWidth;
  if (maxWidth < left + textWidth + 150) labelWidth = maxWidth - left - 150;

  const int labelHeight = WrappedTextHeight(text, labelWidth) + chrome;
  int buttonZone = cmdButton[0]->Height() + 300;
  if (labelHeight + buttonZone < 1080) buttonZone = 1080;

  Move(Left(), Top(), (left - 150) + labelWidth + 300, labelHeight + buttonZone);
  lblMsg->Move(left, top, labelWidth, labelHeight);
  if (hasIcon_) picIcon->SetTop(std::max(Half(labelHeight - picIcon->Height()) - top, top));
}

void FrmMessageBox::PlaceButtons() {
  if (buttonCount_ < 1) return;
  forms::CommandButton* first = cmdButton[1];
  const int step = first->Width() + 150;
  const int x = Width() - first->Width() - 150;
  const int y = Height() - first->Height() - 450;
  first->Move(x, y);
  for (int i = 1; i <= buttonCount_; ++i) cmdButton[i]->Move(x - (buttonCount_ - i) * step, y);
}

void FrmMessageBox::CenterOnScreen() {
  Move(Half(forms::Screen::Width() - Width()), Half(forms::Screen::Height() - Height()));
}

void FrmMessageBox::OnButtonClick(int index) {
  returnCode_ = static_cast<std::int16_t>(cmdButton[index]->Tag().toShort());
  Unload();
}

}  // namespace corvimo::text
