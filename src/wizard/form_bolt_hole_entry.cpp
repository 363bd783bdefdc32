// The entry side of the wizard: what the operator may type into the boxes,
// how each accepted change reaches the agent at once, how values are shown,
// the defaults the window starts with, the options, lists and check boxes,
// and when Next may be pressed.
#include "wizard/form_bolt_hole.h"

#include "automation/error.h"
#include "platform/numeric_key_filter.h"
#include "platform/text_utils.h"
#include "platform/window_utils.h"
#include "text/string_res.h"
#include "wizard/entry_rules.h"

#include <QScopeGuard>

#include <optional>

namespace corvimo::wizard {
namespace {

using automation::ByRef;

constexpr std::int32_t kCountNotHeld = 119054;
using automation::Variant;

// Parameter boxes formatted when they lose the focus: the angles, the
// spacings and the altitudes (the counts keep what was typed).
bool IsFormattedParameter(int index) {
  return index == 2 || index == 3 || index == 7 || index == 8 || index == 9 || index == 10;
}

// The plus-tolerance boxes whose minus box, at the next index, takes their
// value when they are left after a change.
bool HasMinusBox(int index) {
  switch (index) {
    case 5:
    case 7:
    case 9:
    case 11:
    case 13:  // the circles of a bolt circle
    case 18:
    case 21:
    case 24:
    case 27:  // the circles of a rectangular pattern
      return true;
    default:
      return false;
  }
}

// Text to a number with the user's locale; nothing for a text that is not a
// number or does not fit the type (a lone "-", a count of 40000).
std::optional<double> ToDouble(const QString& text) {
  try {
    return Variant(text).ToDouble();
  } catch (const automation::AutomationError&) {
    return std::nullopt;
  }
}

std::optional<std::int16_t> ToInteger(const QString& text) {
  try {
    return Variant(text).ToInteger();
  } catch (const automation::AutomationError&) {
    return std::nullopt;
  }
}

bool IsToleranceTag(const QString& upper) {
  static const QStringList kTags = {
      QStringLiteral("DIAMETER+TOL"), QStringLiteral("DIAMETER-TOL"), QStringLiteral("A+TOL"),
      QStringLiteral("A-TOL"),        QStringLiteral("TP+TOL"),       QStringLiteral("X+TOL"),
      QStringLiteral("X-TOL"),        QStringLiteral("Y+TOL"),        QStringLiteral("Y-TOL"),
      QStringLiteral("Z+TOL"),        QStringLiteral("Z-TOL"),        QStringLiteral("1+TOL"),
      QStringLiteral("1-TOL"),        QStringLiteral("2+TOL"),        QStringLiteral("2-TOL"),
      QStringLiteral("R+TOL"),        QStringLiteral("R-TOL"),        QStringLiteral("FM+TOL"),
  };
  return kTags.contains(upper);
}

}  // namespace

void FormBoltHole::WireEvents() {
  txtParam.Wire([this](forms::TextBox& box, int i) {
    // Of the parameters only the two spacings of a rectangular pattern may be
    // negative.
    const bool negatives = i == 7 || i == 8;
    box.KeyPress = [&box, negatives](std::int16_t& key) {
      platform::NumericKeyFilter(key, box, negatives, true);
    };
    box.GotFocus = [&box] { platform::SelectText(box, true); };
    box.MouseDown = [this, &box, i](std::int16_t, std::int16_t, int, int) {
      OnTouchEntry(box, lblParam[i]->Caption());
    };
    box.Change = [this, i] { OnParamChange(i); };
    box.LostFocus = [this, i] { OnParamLostFocus(i); };
  });
  txtData.Wire([this](forms::TextBox& box, int i) {
    // Every nominal and tolerance may be negative but the two diameters a
    // pattern is laid out with.
    const bool negatives = i != 0 && i != 4;
    box.KeyPress = [&box, negatives](std::int16_t& key) {
      platform::NumericKeyFilter(key, box, negatives, true);
    };
    box.GotFocus = [&box] { platform::SelectText(box, true); };
    box.MouseDown = [this, &box, i](std::int16_t, std::int16_t, int, int) { OnTouchEntry(box, QString(), i); };
    box.Change = [this, i] { OnDataChange(i); };
    box.LostFocus = [this, i] { OnDataLostFocus(i); };
  });

  optMode.Wire([this](forms::OptionButton& option, int i) {
    option.Click = [this, i] {
      AgentLet("Mode", Variant(static_cast<std::int16_t>(i)));
      // The altitude is asked for only when the machine measures on its own.
      const bool automatic = AgentGet("AutoMode").ToBool();
      for (int row : {9, 10}) {
        lblParam[row]->SetVisible(automatic);
        txtParam[row]->SetVisible(automatic);
      }
    };
  });
  optType.Wire([this](forms::OptionButton& option, int i) {
    option.Click = [this, i] {
      Variant type(static_cast<std::int16_t>(i));
      automation::Call(Agent(), QStringLiteral("SetProbeCompType"), {ByRef(type)});
    };
  });
  optPlane.Wire([this](forms::OptionButton& option, int i) {
    option.Click = [this, i] {
      Variant plane(static_cast<std::int16_t>(i));
      automation::Call(Agent(), QStringLiteral("SetActivePlane"), {ByRef(plane)});
    };
  });
  optOrder.Wire([this](forms::OptionButton& option, int i) {
    option.Click = [this, i] {
      automation::Call(Agent(), QStringLiteral("SetOrder"), {Variant(static_cast<std::int16_t>(i))});
    };
  });
  optClearDir.Wire([this](forms::OptionButton& option, int i) {
    // The "+" options are 0 and 2, the "-" options 1 and 3.
    option.Click = [this, i] {
      StoreField(QStringLiteral("ClearDir"), i % 2 == 0 ? QStringLiteral("1") : QStringLiteral("-1"));
    };
  });
  cboCharClass.Wire([this](forms::ComboBox& list, int) {
    list.Click = [this, &list] {
      AgentLet("CharClass", Variant(static_cast<std::int16_t>(list.ListIndex())));
    };
  });
  chkIncludeValues.Wire([this](forms::CheckBox& check, int) {
    check.Click = [this, &check] { AgentLet("ReportCircles", Variant(check.Value() == forms::kChecked)); };
  });

  cmdNext->Click = [this] { OnNext(); };
  cmdBack->Click = [this] { OnBack(); };
  cmdCancel->Click = [this] { OnCancel(); };
  cmdHelp->Click = [this] { OnHelp(); };
  Timer1->Tick = [this] { OnTimer(); };
}

QString FormBoltHole::Formatted(const QString& text) const { return FormatText(text, decimals_); }

void FormBoltHole::OnTouchEntry(forms::TextBox& box, const QString& prompt, int dataBox) {
  // The agent opens its numeric keypad only on a touch-screen host and for a
  // box that is not locked; the number typed there comes back into the box's
  // text, and from there through the change handling into the agent.
  touchEntryBox_ = dataBox;
  touchEntryText_ = box.Text();
  const auto done = qScopeGuard([this] { touchEntryBox_ = -1; });
  Variant sPrompt(prompt);
  Variant ctrl(box.Object());
  automation::Call(Agent(), QStringLiteral("TouchKeyPad"), {ByRef(sPrompt), ByRef(ctrl)});
  if (dataBox >= 0 && box.Text() != touchEntryText_ && IsKeypadEcho(dataBox)) {
    // The keypad handed back the value the box showed (Cancel, or Enter
    // without typing), as a plain number: the box shows it as before.
    showingAgentValues_ = true;
    const auto shown = qScopeGuard([this] { showingAgentValues_ = false; });
    box.SetText(touchEntryText_);
  }
}

bool FormBoltHole::IsKeypadEcho(int dataBox) const {
  // The keypad returns the number without the box's format ("0.03" for
  // "0.0300"); formatted again it is the text the box showed.
  return dataBox >= 0 && dataBox == touchEntryBox_ && Formatted(txtData[dataBox]->Text()) == touchEntryText_;
}

void FormBoltHole::OnParamChange(int index) {
  forms::TextBox* box = txtParam[index];
  // A page load shows the counts the agent holds; nothing to store back.
  if (!box->Text().isEmpty() && !showingAgentValues_) StoreField(box->Tag(), box->Text());
  UpdateButtons(currentPage_);
}

void FormBoltHole::OnParamLostFocus(int index) {
  forms::TextBox* box = txtParam[index];
  platform::SelectText(*box, false);
  if (IsFormattedParameter(index)) box->SetText(Formatted(box->Text()));
  UpdateButtons(currentPage_);
}

void FormBoltHole::OnDataChange(int index) {
  forms::TextBox* box = txtData[index];
  // A page load shows the agent's own values: stored back they would only
  // lose the digits the box does not show (a host's inch tolerance of
  // 0.003937 would go back as 0.0039), and the plus-to-minus copy would
  // make a host's asymmetric tolerance symmetric although nobody entered
  // it. The same for the value the keypad hands back unchanged.
  if (showingAgentValues_ || IsKeypadEcho(index)) {
    UpdateButtons(currentPage_);
    return;
  }
  if (!box->Text().isEmpty()) {
    StoreField(box->Tag(), box->Text());
    modifiedFlags_.at(static_cast<std::size_t>(index)) = 1;
  }
  UpdateButtons(currentPage_);
}

void FormBoltHole::OnDataLostFocus(int index) {
  forms::TextBox* box = txtData[index];
  platform::SelectText(*box, false);
  // A box left empty means 0, which is then stored.
  box->SetText(box->Text().isEmpty() ? platform::FormatDecimals(0, decimals_) : Formatted(box->Text()));
  CopyPlusToMinus(index);
  UpdateButtons(currentPage_);
}

void FormBoltHole::CopyPlusToMinus(int plusBox) {
  // A tolerance becomes symmetric when its plus side is entered; the
  // operator may then change the minus side on its own. A plus side only
  // passed through keeps the minus side the host gave.
  if (!HasMinusBox(plusBox) || modifiedFlags_.at(static_cast<std::size_t>(plusBox)) != 1) return;
  forms::TextBox* plus = txtData[plusBox];
  forms::TextBox* minus = txtData[plusBox + 1];
  StoreField(minus->Tag(), plus->Text());
  minus->SetText(plus->Text());
  modifiedFlags_.at(static_cast<std::size_t>(plusBox)) = 0;
}

void FormBoltHole::StoreField(const QString& tag, const QString& text) {
  const QString upper = tag.toUpper();
  const auto storeDouble = [&](const char* member) {
    if (const auto value = ToDouble(text)) AgentLet(member, Variant(*value));
  };
  const auto storeInteger = [&](const char* member) {
    if (const auto value = ToInteger(text)) AgentLet(member, Variant(*value));
  };
  const auto storeAxisCount = [&](std::int16_t axis) {
    if (const auto value = ToInteger(text))
      automation::Call(Agent(), QStringLiteral("AxisCount"), {Variant(axis), Variant(*value)});
  };

  if (upper == QLatin1String("POINTSNEEDED")) {
    storeInteger("PointsNeeded");
  } else if (upper == QLatin1String("BCCIRCLECOUNT")) {
    storeInteger("Circles");
  } else if (upper == QLatin1String("OFFSET")) {
    storeDouble("Offset");
  } else if (upper == QLatin1String("OFFSET2")) {
    storeDouble("Offset2");
  } else if (upper == QLatin1String("DIAMETER")) {
    storeDouble("Diameter");
  } else if (upper == QLatin1String("DIAMETER2")) {
    storeDouble("Diameter2");
  } else if (upper == QLatin1String("X") || upper == QLatin1String("Y") || upper == QLatin1String("Z")) {
    storeDouble(upper == QLatin1String("X") ? "X" : upper == QLatin1String("Y") ? "Y" : "Z");
  } else if (IsToleranceTag(upper)) {
    // The agent's key is the Tag as written on the box.
    if (const auto value = ToDouble(text))
      automation::Call(Agent(), QStringLiteral("SetTolerance"), {Variant(tag), Variant(*value)});
  } else if (upper == QLatin1String("RP1STAXISCOUNT")) {
    storeAxisCount(1);
  } else if (upper == QLatin1String("RP2NDAXISCOUNT")) {
    storeAxisCount(2);
  } else if (upper == QLatin1String("ALTITUDE")) {
    storeDouble("Altitude");
  } else if (upper == QLatin1String("CLEARDIR")) {
    AgentLet("ClearDirection", Variant(text));
  }
}

void FormBoltHole::UpdateButtons(int page) {
  SetMousePointer(forms::PointerShape::Hourglass);
  const auto clearDirectionNegative = [this] {
    return automation::Get(Library(), QStringLiteral("ClearDirection")).ToDouble() < 0;
  };
  // A count box is read by its leading number, so "3.7" counts as 3.7 and
  // "3x" as 3, whatever the locale.
  const auto count = [this](int box) { return platform::LeadingNumber(txtParam[box]->Text()); };
  // A count the agent could not take (one beyond the 16-bit range) leaves
  // the agent with the count before it; Next waits until the box shows the
  // count the agent holds, so the pattern measured is the one on the page.
  // Nothing else on the page says why Next stays disabled then, so the box
  // and Next tell it in their tips.
  QString notHeld;
  const auto holds = [this, &notHeld](int box, const Variant& held) {
    const QString text = txtParam[box]->Text();
    const std::optional<std::int16_t> shown = ToInteger(text);
    const std::int16_t heldCount = held.ToInteger();
    const bool same = shown.has_value() && *shown == heldCount;
    const QString tip =
        same || text.isEmpty() ? QString() : text::FormatResString(kCountNotHeld, Variant(heldCount));
    txtParam[box]->SetToolTipText(tip);
    if (notHeld.isEmpty()) notHeld = tip;
    return same;
  };

  bool next = true;
  switch (page) {
    case 2: {
      optClearDir[clearDirectionNegative() ? 1 : 0]->SetValue(true);
      // Each box is asked, so each tip is current.
      const bool pointsHeld = holds(0, AgentGet("PointsNeeded"));
      const bool circlesHeld = holds(1, AgentGet("Circles"));
      next = count(0) >= 3 && count(1) >= 3 && pointsHeld && circlesHeld;
      break;
    }
    case 3:
      next = AgentGet("Diameter2").ToDouble() > 0;
      break;
    case 4:
    case 7:
      next = AgentGet("Diameter").ToDouble() > 0;
      break;
    case 5: {
      optClearDir[clearDirectionNegative() ? 3 : 2]->SetValue(true);
      const bool pointsHeld = holds(4, AgentGet("PointsNeeded"));
      const bool firstAxisHeld = holds(5, automation::Get(Library(), QStringLiteral("RP1stAxisCount")));
      const bool secondAxisHeld = holds(6, automation::Get(Library(), QStringLiteral("RP2ndAxisCount")));
      next = count(4) >= 3 && count(5) >= 1 && count(6) >= 1 && pointsHeld && firstAxisHeld && secondAxisHeld;
      break;
    }
    default:
      break;
  }
  cmdNext->SetEnabled(next);
  cmdNext->SetToolTipText(notHeld);
  cmdBack->SetEnabled(AgentGet("OkToBack").ToBool());
  if (next) cmdNext->SetDefault(true);
  SetMousePointer(forms::PointerShape::Default);
}

void FormBoltHole::LoadDefaults() {
  // A stored mode other than automatic starts in manual mode.
  const std::int16_t mode = AgentGet("Mode").ToInteger();
  optMode[mode == 1 ? 1 : 0]->SetValue(true);
  optType[0]->SetValue(true);
  optPlane[0]->SetValue(true);
  optOrder[0]->SetValue(true);

  decimals_ = AgentGet("Resolution").ToInteger();
  if (decimals_ < 0) decimals_ = 0;
  displayFormat_ = platform::DecimalsFormat(decimals_);

  // Through the change handling these give the agent its first pattern
  // parameters.
  const QString zero = platform::FormatDecimals(0, decimals_);
  const QString altitude = platform::FormatDecimals(AgentGet("Altitude").ToDouble(), decimals_);
  const QString texts[] = {QStringLiteral("3"),
                           QStringLiteral("3"),
                           zero,
                           zero,
                           QStringLiteral("3"),
                           QStringLiteral("1"),
                           QStringLiteral("1"),
                           zero,
                           zero,
                           altitude,
                           altitude};
  for (int i = 0; i <= 10; ++i) txtParam[i]->SetText(texts[i]);
  for (forms::TextBox* box : txtData.Elements()) box->SetText(zero);
}

}  // namespace corvimo::wizard
