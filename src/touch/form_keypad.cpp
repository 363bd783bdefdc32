/*
 * Collects a number on a touch screen through a modal keypad and turns it into a value for the
 * caller. Each Get method tells Request whether the period and sign keys are enabled. Request then
 * loads the form, whose OnLoad lays the keys out from the screen's button size and fetches
 * localized captions, and shows the prompt and value before running modally. The key handlers edit
 * the text in value_ and redraw it through ShowValue; Enter and Cancel leave the final text in
 * value_ and unload. That text is converted to a double or a 32-bit integer, with 0 for anything
 * that does not parse or fit.
 */
#include "touch/form_keypad.h"

#include "platform/text_fit.h"
#include "platform/window_utils.h"
#include "sys/locale.h"
#include "text/string_res.h"
#include "touch/screen_res.h"

#include <cmath>
#include <limits>

namespace corvimo::touch {
namespace {

using automation::Variant;

// String numbers of the captions, all in block 110000, so one library per language holds them;
// Enter and Cancel use the same numbers as the on-screen keyboard.
constexpr std::int32_t kCaptionWindow = 110035;
constexpr std::int32_t kCaptionEnter = 110036;
constexpr std::int32_t kCaptionClear = 110037;
constexpr std::int32_t kCaptionDelete = 110038;
constexpr std::int32_t kCaptionCancel = 110005;

// Indexed by digit, so cmdDigit[d] is the control named kDigitNames[d] and types d.
const char* const kDigitNames[10] = {"cmdZero", "cmdOne", "cmdTwo",   "cmdThree", "cmdFour",
                                     "cmdFive", "cmdSix", "cmdSeven", "cmdEight", "cmdNine"};

// Design font sizes of the prompt and the number; a long text is shown
// smaller than these, never cut.
constexpr double kPromptFontSize = 12;
constexpr double kNumberFontSize = 20.25;

// Halves a length in twips, rounding half to even: 1001 gives 500 and 1003 gives 502.
int Half(int twips) { return static_cast<int>(automation::RoundHalfEven(twips / 2.0)); }

// A missing or Empty default gives "", so the keypad starts blank and Cancel answers "0".
QString DefaultText(const Variant& vDefault) {
  if (vDefault.IsMissing() || vDefault.IsEmpty()) return {};
  return vDefault.ToString();
}

}  // namespace

// Text that does not parse and text that parses to an infinity or NaN both give 0, so callers
// never get a non-finite value.
double KeypadTextToDouble(const QString& text) {
  double value = 0;
  if (!automation::ParseNumber(text, value) || !std::isfinite(value)) return 0;
  return value;
}

// Rounding comes before the range check: "2.5" gives 2, "3.5" gives 4, and "3000000000", beyond
// the 32-bit range, gives 0.
std::int32_t KeypadTextToLong(const QString& text) {
  const double rounded = automation::RoundHalfEven(KeypadTextToDouble(text));
  if (rounded < std::numeric_limits<std::int32_t>::min() ||
      rounded > std::numeric_limits<std::int32_t>::max()) {
    return 0;
  }
  return static_cast<std::int32_t>(rounded);
}

FormKeypad::FormKeypad() : Form(QStringLiteral("FormKeypad")) {
  SetBorderStyle(forms::FormBorder::FixedDialog);
  SetControlBox(false);
  SetShowInTaskbar(false);
  SetCaption(QStringLiteral("[Numeric Keypad]"));
  // A design size only; LayOut measures the border from it and then sets the real size and
  // position.
  Move(0, 0, 5700, 6000);

  lblPrompt = Add<forms::Label>(QStringLiteral("lblPrompt"), {120, 60, 5385, 525});
  lblPrompt->SetFontName(QStringLiteral("MS Sans Serif"));
  lblPrompt->SetFontSize(kPromptFontSize);
  lblPrompt->SetFontBold(true);

  picNumber = Add<forms::PictureBox>(QStringLiteral("picNumber"), {120, 660, 5355, 525});
  // A child of picNumber, so its position is relative to the panel rather than the form.
  lblNumber = Add<forms::Label>(QStringLiteral("lblNumber"), {60, 0, 5235, 435}, picNumber);
  lblNumber->SetAlignment(forms::TextAlign::Right);
  lblNumber->SetFontName(QStringLiteral("Courier New"));
  lblNumber->SetFontSize(kNumberFontSize);
  lblNumber->SetFontBold(true);
  // A design placeholder: LayOut clears it and Request's ShowValue puts the real value in.
  lblNumber->SetCaption(QStringLiteral("0.0"));
  // The number is read with what it is the number of; the panel around it,
  // which has the focus when the keypad opens, is named by the prompt.
  lblNumber->SetDescriptionLabel(lblPrompt);
  picNumber->SetLabels({lblPrompt});

  auto addKey = [this](const char* name, const QString& caption) {
    forms::CommandButton* key = Add<forms::CommandButton>(QString::fromLatin1(name));
    key->SetCaption(caption);
    return key;
  };
  for (int d = 0; d <= 9; ++d) {
    cmdDigit[d] = addKey(kDigitNames[d], QString::number(d));
    cmdDigit[d]->Click = [this, d] { PressDigit(d); };
  }
  cmdPeriod = addKey("cmdPeriod", QStringLiteral("."));
  cmdPeriod->Click = [this] { PressPeriod(); };
  cmdSign = addKey("cmdSign", QStringLiteral("+/-"));
  cmdSign->Click = [this] { PressSign(); };
  cmdClear = addKey("cmdClear", QStringLiteral("Clr"));
  cmdClear->Click = [this] { PressClear(); };
  cmdDel = addKey("cmdDel", QStringLiteral("Del"));
  cmdDel->Click = [this] { PressDelete(); };
  cmdEnter = addKey("cmdEnter", QStringLiteral("<"));
  cmdEnter->Click = [this] { PressEnter(); };
  // The bracketed and English captions are replaced by localized texts in LayOut.
  cmdCancel = addKey("cmdCancel", QStringLiteral("[Cancel]"));
  cmdCancel->SetCancel(true);
  cmdCancel->Click = [this] { PressCancel(); };
}

FormKeypad::~FormKeypad() = default;

double FormKeypad::GetDouble(const QString& prompt, const Variant& vDefault) {
  return KeypadTextToDouble(Request(prompt, vDefault, false, false));
}

double FormKeypad::GetUnsignedDouble(const QString& prompt, const Variant& vDefault) {
  return KeypadTextToDouble(Request(prompt, vDefault, false, true));
}

std::int32_t FormKeypad::GetLong(const QString& prompt, const Variant& vDefault) {
  return KeypadTextToLong(Request(prompt, vDefault, true, false));
}

std::int32_t FormKeypad::GetUnsignedLong(const QString& prompt, const Variant& vDefault) {
  return KeypadTextToLong(Request(prompt, vDefault, true, true));
}

// Load must come before ShowPrompt and ShowValue, because OnLoad runs LayOut, which sets the
// widths they fit their text to and clears the number.
QString FormKeypad::Request(const QString& prompt, const Variant& vDefault, bool noPeriod, bool noSign) {
  value_ = DefaultText(vDefault);
  // Kept apart from value_, which the keys edit, so that Cancel can give the default back.
  savedDefault_ = value_;
  noPeriod_ = noPeriod;
  noSign_ = noSign;
  Load();
  ShowPrompt(prompt);
  cmdPeriod->SetEnabled(!noPeriod_);
  cmdSign->SetEnabled(!noSign_);
  ShowValue();
  ShowModal();
  return value_;
}

void FormKeypad::OnLoad() {
  platform::ApplyGuiFont(*this);
  LayOut();
}

void FormKeypad::OnQueryUnload(bool& cancel, forms::UnloadMode mode) {
  // No close box: the keypad ends with Enter or Cancel, which set the value.
  if (mode == forms::UnloadMode::ControlMenu) cancel = true;
}

void FormKeypad::LayOut() {
  // The non-client size is taken before Move changes the outer size, then added back so that the
  // client area just holds the keys.
  const int borderWidth = Width() - ScaleWidth();
  const int borderHeight = Height() - ScaleHeight();

  ScreenRes scaling;
  scaling.Initialize(forms::Screen::Width(), forms::Screen::TwipsPerPixelX());
  const int w = scaling.CmdButtonWidth();
  const int h = scaling.CmdButtonHeight();

  SetCaption(text::GetResString(kCaptionWindow));
  cmdEnter->SetCaption(text::GetResString(kCaptionEnter));
  cmdClear->SetCaption(text::GetResString(kCaptionClear));
  cmdDel->SetCaption(text::GetResString(kCaptionDelete));
  cmdCancel->SetCaption(text::GetResString(kCaptionCancel));
  cmdPeriod->SetCaption(QString(sys::DecimalSeparator()));

  // Keys of w by h with 120-twip margins and gaps: with w = 1000 the columns start at 120, 1240,
  // 2360 and 3480.
  const int column[4] = {120, w + 240, 2 * w + 360, 3 * w + 480};
  const int row[4] = {1380, h + 1500, 2 * h + 1620, 3 * h + 1740};
  forms::CommandButton* const grid[4][4] = {
      {cmdDigit[7], cmdDigit[8], cmdDigit[9], cmdClear},
      {cmdDigit[4], cmdDigit[5], cmdDigit[6], cmdDel},
      {cmdDigit[1], cmdDigit[2], cmdDigit[3], cmdEnter},
      {cmdDigit[0], cmdPeriod, cmdSign, nullptr},
  };
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      forms::CommandButton* key = grid[r][c];
      if (key == nullptr) continue;
      key->SetFontSize(scaling.CmdButtonFontSize());
      key->Move(column[c], row[r], w, h);
    }
  }
  // Enter reaches down through the last row.
  cmdEnter->SetHeight(2 * h + 135);
  cmdCancel->SetFontSize(scaling.CmdButtonFontSize());
  // Placed 240 twips below the last row (row[3] + h + 240); its left is set only after the form
  // has its final width, so that it can be centred.
  cmdCancel->Move(0, 4 * h + 1980, 3 * w, h);

  // Spans from the first column's left edge at 120 to the last column's right edge at 4 * w + 480.
  lblPrompt->SetWidth(4 * w + 360);
  picNumber->SetWidth(4 * w + 360);
  lblNumber->Move(60, 0, 4 * w + 160, lblNumber->Height());

  // Four keys plus five 120-twip margins and gaps, then the border measured above.
  const int width = 4 * w + 600 + borderWidth;
  const int height = cmdCancel->Top() + cmdCancel->Height() + 120 + borderHeight;
  Move(Half(forms::Screen::Width() - width), Half(forms::Screen::Height() - height), width, height);
  cmdCancel->SetLeft(Half(Width() - cmdCancel->Width()));

  // Left blank here; Request shows the value once layout is done.
  lblNumber->SetCaption(QString());

  // A caption too long for its key (a translation on the small keys of a
  // 640-pixel screen) is shown smaller.
  for (forms::Control* control : Controls()) {
    if (auto* key = dynamic_cast<forms::CommandButton*>(control)) {
      platform::ShrinkFontToFit(*key, key->Caption(), scaling.CmdButtonFontSize());
    }
  }
}

void FormKeypad::ShowPrompt(const QString& prompt) {
  // A prompt wider than the keypad is shown smaller; one that does not fit
  // even then breaks into two lines.
  lblPrompt->SetWordWrap(false);
  lblPrompt->SetCaption(prompt);
  if (!platform::ShrinkFontToFit(*lblPrompt, prompt, kPromptFontSize)) lblPrompt->SetWordWrap(true);
}

void FormKeypad::ShowValue() {
  // In secure mode only the length shows: one asterisk per character.
  const QString shown = secure_ ? QString(value_.size(), QLatin1Char('*')) : value_;
  lblNumber->SetCaption(shown);
  // A long number is shown smaller rather than losing its first digits.
  platform::ShrinkFontToFit(*lblNumber, shown, kNumberFontSize, true);
}

void FormKeypad::PressDigit(int digit) {
  value_ += QString::number(digit);
  // A lone leading zero is not kept: pressing 0 first shows nothing.
  if (value_ == QLatin1String("0")) value_.clear();
  ShowValue();
}

void FormKeypad::PressPeriod() {
  const QChar separator = sys::DecimalSeparator();
  // The locale's separator, the same one LayOut put on cmdPeriod; a second separator beeps and is
  // ignored.
  if (value_.contains(separator)) {
    forms::Beep();
    return;
  }
  value_ += separator;
  ShowValue();
}

void FormKeypad::PressSign() {
  // The sign always stands in front. A default may carry a minus elsewhere, in
  // its exponent ("1E-05"); that one is not the sign.
  if (value_.startsWith(QLatin1Char('-'))) {
    value_.remove(0, 1);
  } else {
    value_.prepend(QLatin1Char('-'));
  }
  ShowValue();
}

void FormKeypad::PressDelete() {
  // Chopping happens only when there is text, so Delete on a blank value just redraws it.
  if (!value_.isEmpty()) value_.chop(1);
  ShowValue();
}

void FormKeypad::PressClear() {
  value_.clear();
  ShowValue();
}

void FormKeypad::PressEnter() {
  // Enter on a blank value answers "0" and shows it before the window closes.
  if (value_.isEmpty()) value_ = QStringLiteral("0");
  ShowValue();
  Unload();
}

void FormKeypad::PressCancel() {
  // Cancel drops whatever was typed and answers the saved default, or "0" when there was none.
  if (savedDefault_.isEmpty()) savedDefault_ = QStringLiteral("0");
  value_ = savedDefault_;
  Unload();
}

const automation::MemberTable<FormKeypad>& FormKeypad::Members() {
  using automation::ArgAt;
  using automation::Args;
  // Built once, on the first call, and shared by every keypad.
  static const automation::MemberTable<FormKeypad> table = [] {
    automation::MemberTable<FormKeypad> t;
    t.Method("GetDouble", [](FormKeypad& k, Args& a) {
      return Variant(k.GetDouble(ArgAt(a, 0).ToString(), ArgAt(a, 1)));
    });
    t.Method("GetUnsignedDouble", [](FormKeypad& k, Args& a) {
      return Variant(k.GetUnsignedDouble(ArgAt(a, 0).ToString(), ArgAt(a, 1)));
    });
    t.Method("GetLong",
             [](FormKeypad& k, Args& a) { return Variant(k.GetLong(ArgAt(a, 0).ToString(), ArgAt(a, 1))); });
    t.Method("GetUnsignedLong", [](FormKeypad& k, Args& a) {
      return Variant(k.GetUnsignedLong(ArgAt(a, 0).ToString(), ArgAt(a, 1)));
    });
    // Secure changes only how the number is shown, not the text that is returned.
    t.Get("Secure", [](FormKeypad& k, Args&) { return Variant(k.Secure()); });
    t.Let("Secure", [](FormKeypad& k, Args& a) {
      k.SetSecure(ArgAt(a, 0).ToBool());
      return Variant();
    });
    return t;
  }();
  return table;
}

}  // namespace corvimo::touch
