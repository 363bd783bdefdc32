#include "touch/form_keyboard.h"

#include "automation/variant.h"
#include "platform/text_fit.h"
#include "platform/window_utils.h"
#include "text/string_res.h"
#include "touch/screen_res.h"

#include <algorithm>
#include <array>

namespace corvimo::touch {
namespace {

using automation::RoundHalfEven;
using automation::Variant;

constexpr std::int32_t kCaptionWindow = 110039;
constexpr std::int32_t kCaptionShift = 110040;
constexpr std::int32_t kCaptionDelete = 110041;
constexpr std::int32_t kCaptionEnter = 110036;
constexpr std::int32_t kCaptionCancel = 110005;
constexpr std::int32_t kCaptionSpace = 110034;

const QString kShift = QStringLiteral("SHIFT");
const QString kSpace = QStringLiteral("SPACE");
const QString kDelete = QStringLiteral("DELETE");
const QString kEnter = QStringLiteral("ENTER");
const QString kCancel = QStringLiteral("CANCEL");

constexpr int kKeysPerRow1 = 13;
constexpr int kCharacterKeys = 46;
constexpr double kKeyFontSize = 9.75;
constexpr double kPromptFontSize = 9.75;

// Shown on a Shift key too narrow for its caption (the left one, between
// the row's start and "Z").
const QString kShiftSymbol = QStringLiteral("\u21E7");

// The character keys, row by row. A two-character key types its first
// character, or its second with Shift.
const std::array<QStringList, 4>& CharacterRows() {
  static const std::array<QStringList, 4> rows = {
      QStringList{"1!", "2@", "3#", "4$", "5%", "6^", "7&", "8*", "9(", "0)", "-_", "=+", "\\|"},
      QStringList{"Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", "[{", "]}"},
      QStringList{"A", "S", "D", "F", "G", "H", "J", "K", "L", ";:", "'\""},
      QStringList{"Z", "X", "C", "V", "B", "N", "M", ",<", ".>", "/?"},
  };
  return rows;
}

// The caption of a character key: the shifted character above the plain one.
// "&" would mark an access key, so it is written twice to show once.
QString KeyCaption(const QString& tag) {
  auto shown = [](QChar c) { return c == QLatin1Char('&') ? QStringLiteral("&&") : QString(c); };
  if (tag.size() == 1) return shown(tag.at(0));
  return shown(tag.at(1)) + QStringLiteral("\r\n") + shown(tag.at(0));
}

// A length in twips that falls on whole pixels.
int WholePixels(double twips, int twipsPerPixel) {
  return static_cast<int>(RoundHalfEven(RoundHalfEven(twips / twipsPerPixel) * twipsPerPixel));
}

int Round(double twips) { return static_cast<int>(RoundHalfEven(twips)); }

}  // namespace

FormKeyboard::FormKeyboard() : Form(QStringLiteral("FormKeyboard")) {
  SetBorderStyle(forms::FormBorder::FixedDialog);
  SetControlBox(false);
  SetShowInTaskbar(false);
  SetCaption(QStringLiteral("[User Input]"));
  Move(0, 0, 10410, 4140);

  lblPrompt = Add<forms::Label>(QStringLiteral("lblPrompt"), {180, 150, 1000, 195});
  lblPrompt->SetAutoSize(true);
  lblPrompt->SetFontName(QStringLiteral("MS Sans Serif"));
  lblPrompt->SetFontSize(kPromptFontSize);

  txtValue = Add<forms::TextBox>(QStringLiteral("txtValue"), {180, 510, 9990, 360});
  txtValue->SetFontName(QStringLiteral("MS Sans Serif"));
  txtValue->SetFontSize(9.75);
  txtValue->SetLabels({lblPrompt});

  forms::CommandButton* first = Add<forms::CommandButton>(cmdKey, 0, {180, 1230, 570, 480});
  first->SetFontName(QStringLiteral("MS Sans Serif"));
  first->SetFontSize(kKeyFontSize);
  cmdKey.Wire(
      [this](forms::CommandButton& key, int index) { key.Click = [this, index] { OnKeyClick(index); }; });
}

FormKeyboard::~FormKeyboard() = default;

QString FormKeyboard::InputString(const QString& prompt, const QString& defaultText) {
  prompt_ = prompt;
  default_ = defaultText;
  // Each request starts from its own default: a request that ends without
  // Enter (the agent unloads the keyboard) must not return an earlier answer.
  result_ = defaultText;
  cancelled_ = false;
  ShowModal();
  return cancelled_ ? default_ : result_;
}

forms::CommandButton* FormKeyboard::Key(const QString& tag) const {
  for (forms::CommandButton* key : cmdKey.Elements()) {
    if (key->Tag() == tag) return key;
  }
  return nullptr;
}

void FormKeyboard::OnLoad() {
  platform::ApplyGuiFont(*this);
  LayOut();
}

void FormKeyboard::OnActivate() { ReturnToText(); }

void FormKeyboard::OnQueryUnload(bool& cancel, forms::UnloadMode mode) {
  // No close box: the keyboard ends with Enter or Cancel.
  if (mode == forms::UnloadMode::ControlMenu) cancel = true;
}

void FormKeyboard::LayOut() {
  ScreenRes scaling;
  scaling.Initialize(forms::Screen::Width(), forms::Screen::TwipsPerPixelX());
  const int w = scaling.CmdButtonWidth();
  const int h = scaling.CmdButtonHeight();
  const int p = forms::Screen::TwipsPerPixelX();

  keyWidth_ = WholePixels(w * 7.0 / 10.0, p);
  keyHeight_ = WholePixels(h * 9.0 / 10.0, p);
  rowPitch_ = WholePixels(h, p);
  shift_ = false;
  keyCount_ = 0;

  keysTop_ = txtValue->Top() + txtValue->Height() + 360;
  rowLeft_[0] = 180;
  rowLeft_[1] = Round(rowLeft_[0] + w / 4.0);
  rowLeft_[2] = Round(rowLeft_[1] + w / 8.0);
  rowLeft_[3] = Round(rowLeft_[2] + w / 4.0);
  rowLeft_[4] = rowLeft_[3];

  lblPrompt->SetLeft(rowLeft_[0]);
  txtValue->SetLeft(rowLeft_[0]);
  txtValue->SetWidth(kKeysPerRow1 * keyWidth_);
  ShowPrompt();
  txtValue->SetText(default_);

  SetCaption(text::GetResString(kCaptionWindow));

  const auto& rows = CharacterRows();
  for (int r = 0; r < 4; ++r) {
    const int top = keysTop_ + r * h;
    for (int c = 0; c < rows[r].size(); ++c) {
      const QString& tag = rows[r][c];
      AddKey(tag, KeyCaption(tag), rowLeft_[r] + c * keyWidth_, top, keyWidth_);
    }
  }

  const int rightEnd = rowLeft_[0] + kKeysPerRow1 * keyWidth_;
  const QString shiftCaption = text::GetResString(kCaptionShift);
  const int row4Top = keysTop_ + 3 * h;
  shiftKeys_[0] = keyCount_;
  AddKey(kShift, shiftCaption, rowLeft_[0], row4Top, rowLeft_[3] - rowLeft_[0]);
  shiftKeys_[1] = keyCount_;
  const int rightShiftLeft = rowLeft_[3] + 10 * keyWidth_;
  AddKey(kShift, shiftCaption, rightShiftLeft, row4Top, rightEnd - rightShiftLeft);

  const int row5Top = keysTop_ + 4 * h;
  AddKey(kCancel, text::GetResString(kCaptionCancel), rowLeft_[4], row5Top, 2 * keyWidth_)->SetCancel(true);
  AddKey(kSpace, QStringLiteral(" "), rowLeft_[4] + 2 * keyWidth_, row5Top, 6 * keyWidth_);
  AddKey(kDelete, text::GetResString(kCaptionDelete), rowLeft_[4] + 8 * keyWidth_, row5Top, 2 * keyWidth_);
  const int enterLeft = rowLeft_[2] + 11 * keyWidth_;
  AddKey(kEnter, text::GetResString(kCaptionEnter), enterLeft, keysTop_ + 2 * h, rightEnd - enterLeft)
      ->SetDefault(true);
  FitCaptions();
  ShowShift();

  const int innerWidth = 2 * rowLeft_[0] + kKeysPerRow1 * keyWidth_;
  const int innerHeight = keysTop_ + 5 * rowPitch_;
  const int width = innerWidth + NonClientWidth();
  const int height = innerHeight + NonClientHeight();
  Move(Round((forms::Screen::Width() - width) / 2.0), Round((forms::Screen::Height() - height) / 2.0), width,
       height);

  txtValue->SetSelStart(static_cast<int>(txtValue->Text().size()));
}

forms::CommandButton* FormKeyboard::AddKey(const QString& tag, const QString& caption, int left, int top,
                                           int width) {
  // A keyboard loaded a second time finds its keys from the first load.
  forms::CommandButton* key = cmdKey.Exists(keyCount_) ? cmdKey[keyCount_] : LoadElement(cmdKey, keyCount_);
  key->Move(left, top, width, keyHeight_);
  key->SetCaption(caption);
  key->SetTag(tag);
  key->SetVisible(true);
  ++keyCount_;
  return key;
}

void FormKeyboard::OnKeyClick(int index) {
  const QString tag = cmdKey[index]->Tag();
  if (tag == kShift) {
    shift_ = !shift_;
    ShowShift();
  } else if (tag == kSpace) {
    Type(QLatin1Char(' '));
  } else if (tag == kDelete) {
    const QString text = txtValue->Text();
    if (!text.isEmpty()) txtValue->SetText(text.left(text.size() - 1));
  } else if (tag == kEnter) {
    result_ = txtValue->Text();
    cancelled_ = false;
    Unload();
    return;
  } else if (tag == kCancel) {
    result_.clear();
    cancelled_ = true;
    Unload();
    return;
  } else if (!shift_) {
    Type(tag.at(0).toLower());
  } else if (tag.size() == 1) {
    Type(tag.at(0).toUpper());
  } else {
    Type(tag.at(1));
  }
  ReturnToText();
}

void FormKeyboard::ShowPrompt() {
  // The prompt takes the size of its text; one wider than the text box is
  // shown smaller, at the box's width, rather than running off the window.
  lblPrompt->SetFontSize(kPromptFontSize);
  lblPrompt->SetAutoSize(true);
  lblPrompt->SetCaption(prompt_);
  if (lblPrompt->Width() <= txtValue->Width()) return;
  lblPrompt->SetAutoSize(false);
  lblPrompt->SetWidth(txtValue->Width());
  platform::ShrinkFontToFit(*lblPrompt, prompt_, kPromptFontSize, true);
}

void FormKeyboard::FitCaptions() {
  const double floor = std::min(kKeyFontSize, platform::MinimumFontSize());
  // The character keys share one size: the largest at which every caption,
  // two lines on most keys, fits its key.
  double size = kKeyFontSize;
  for (int i = 0; i < kCharacterKeys; ++i) {
    forms::CommandButton* key = cmdKey[i];
    key->SetFontSize(kKeyFontSize);
    size = platform::FittingFontSize(key->Widget()->font(), key->Caption(), platform::CaptionRoom(*key), size,
                                     floor);
  }
  for (int i = 0; i < kCharacterKeys; ++i) cmdKey[i]->SetFontSize(size);

  // The control keys each on their own; a Shift key is measured bold, as it
  // shows while Shift is on.
  for (int i = kCharacterKeys; i < keyCount_; ++i) {
    forms::CommandButton* key = cmdKey[i];
    key->SetFontSize(kKeyFontSize);
    key->SetToolTipText(QString());
    QFont font = key->Widget()->font();
    if (key->Tag() == kShift) font.setBold(true);
    const QSize room = platform::CaptionRoom(*key);
    const double fitting = platform::FittingFontSize(font, key->Caption(), room, kKeyFontSize, floor);
    key->SetFontSize(fitting);
    font.setPointSizeF(fitting);
    if (key->Tag() == kShift && !platform::CaptionFits(font, key->Caption(), room)) {
      key->SetToolTipText(key->Caption());
      key->SetCaption(kShiftSymbol);
      key->SetFontSize(kKeyFontSize);
    }
    // The space bar shows no caption; its tool tip says what it is, and is
    // what assistive technology reads.
    if (key->Tag() == kSpace) key->SetToolTipText(text::GetResString(kCaptionSpace));
  }
}

void FormKeyboard::ShowShift() {
  for (int i : shiftKeys_) cmdKey[i]->SetFontBold(shift_);
}

void FormKeyboard::Type(QChar character) { txtValue->SetText(txtValue->Text() + character); }

void FormKeyboard::ReturnToText() {
  txtValue->SetSelStart(static_cast<int>(txtValue->Text().size()));
  if (Visible() && txtValue->Visible() && txtValue->Enabled()) txtValue->SetFocus();
}

const automation::MemberTable<FormKeyboard>& FormKeyboard::Members() {
  using automation::ArgAt;
  using automation::Args;
  static const automation::MemberTable<FormKeyboard> table = [] {
    automation::MemberTable<FormKeyboard> t;
    t.Method("InputString", [](FormKeyboard& k, Args& a) {
      return Variant(k.InputString(ArgAt(a, 0).ToString(), ArgAt(a, 1).ToString()));
    });
    t.Let("Language", [](FormKeyboard& k, Args& a) {
      k.SetLanguage(ArgAt(a, 0).ToLong());
      return Variant();
    });
    return t;
  }();
  return table;
}

}  // namespace corvimo::touch
