#include "wizard/form_bolt_hole.h"

#include <QScopeGuard>

#include <algorithm>
#include <map>
#include <vector>

#include "automation/error.h"
#include "forms/handler_errors.h"
#include "platform/help.h"
#include "platform/text_fit.h"
#include "platform/text_utils.h"
#include "platform/window_utils.h"
#include "text/message_box.h"
#include "text/string_res.h"
#include "touch/screen_res.h"
#include "wizard/caption_fitting.h"
#include "wizard/entry_rules.h"

namespace corvimo::wizard {
namespace {

using automation::ByRef;
using automation::Variant;

// The page panels' place once the window has loaded.
constexpr int kPageLeft = 1890;
constexpr int kPageTop = 120;
// Gap between the bottom buttons and below them.
constexpr int kButtonGap = 120;

// What each step shows: its page panel and help topic.
struct StepPage {
  std::int16_t step;
  std::int16_t page;
  std::int32_t helpContext;
};
constexpr StepPage kStepPages[] = {
    {1, 0, 3007}, {2, 1, 3009}, {3, 2, 3002}, {4, 3, 3001},
    {5, 4, 3003}, {7, 5, 3008}, {8, 6, 3006}, {9, 7, 3004},
};

// String numbers.
constexpr std::int32_t kWindowCaption = 119001;
constexpr std::int32_t kCaptionBack = 110009;
constexpr std::int32_t kCaptionNext = 110010;
constexpr std::int32_t kCaptionMeasure = 110011;
constexpr std::int32_t kCaptionCancel = 110005;
constexpr std::int32_t kCaptionHelp = 110008;
constexpr std::int32_t kCharClassLabel = 110156;
constexpr std::int32_t kCharClassFirst = 110157;  // to 110161
constexpr std::int32_t kNoHelpFile = 119042;
constexpr std::int32_t kHelpNotOpened = 119053;

QString Res(std::int32_t n) { return text::GetResString(n); }

}  // namespace

FormBoltHole::~FormBoltHole() = default;

// --- Calls on the agent ---------------------------------------------------

automation::ObjectRef FormBoltHole::Agent() const {
  automation::ObjectRef agent = agent_.lock();
  if (agent == nullptr) {
    automation::Raise(automation::errc::ObjectNotSet, Name(), QStringLiteral("The wizard has no agent"));
  }
  return agent;
}

automation::ObjectRef FormBoltHole::Library() const { return AgentGet("Kestor").ToObject(); }

Variant FormBoltHole::AgentGet(const char* member) const {
  return automation::Get(Agent(), QString::fromLatin1(member));
}

void FormBoltHole::AgentLet(const char* member, const Variant& value) const {
  automation::Let(Agent(), QString::fromLatin1(member), value);
}

// --- Set-up ---------------------------------------------------------------

bool FormBoltHole::Initialize(const automation::ObjectRef& agent, std::int32_t lLanguageID, bool& bLarge,
                              bool& /*bTouch*/) {
  // Whether a touch keypad opens is the agent's decision (its TouchKeyPad),
  // so the touch flag is not the window's business; the wizard is drawn large
  // only for a large-format host.
  agent_ = agent;
  scaling_ = std::make_unique<touch::ScreenRes>();
  scaling_->Initialize(forms::Screen::Width(), forms::Screen::TwipsPerPixelX());
  scaling_->SetTouchScreen(bLarge);

  currentPage_ = 0;
  helpAvailable_ = false;
  helpContext_ = 3;
  pendingCaptions_.fill(true);
  modifiedFlags_.fill(0);

  if (platform::FindHelpFile(lLanguageID, QStringLiteral("QV"))) helpAvailable_ = true;

  // Loads the window (hidden); the first tick, once the agent's Initialize
  // has returned to the host, starts the step machine. A load that fails (a
  // host value that can't be read, a first parameter the library refuses,
  // also inside the Change handling the defaults set off) fails the agent's
  // Initialize: a window with design captions and values the agent never
  // got is no wizard.
  {
    forms::HandlerErrorCapture loadErrors;
    Load();
    loadErrors.RethrowFirst();
  }
  Timer1->SetInterval(1);
  Timer1->SetEnabled(true);
  return true;
}

void FormBoltHole::OnLoad() {
  forms::Screen::SetMousePointer(forms::PointerShape::Hourglass);
  if (scaling_ == nullptr) {
    // Shown without Initialize: desktop sizes.
    scaling_ = std::make_unique<touch::ScreenRes>();
    scaling_->Initialize(forms::Screen::Width(), forms::Screen::TwipsPerPixelX());
    scaling_->SetTouchScreen(false);
  }
  platform::ApplyGuiFont(*this);
  scaling_->SetAllLabels(*this);
  scaling_->SetAllCommands(*this);
  for (forms::TextBox* box : txtParam.Elements()) FitTextBox(*box, scaling_->LabelFontSize());
  for (forms::TextBox* box : txtData.Elements()) FitTextBox(*box, scaling_->LabelFontSize());
  LayOutButtons();
  PaintPictures();

  LoadDefaults();

  for (forms::PictureBox* page : picAgent.Elements()) {
    page->Move(kPageLeft, kPageTop);
    page->SetVisible(false);
  }

  SetCaption(text::FormatResString(kWindowCaption, Res(AgentGet("Title").ToLong())));
  FitButtonCaptions();

  const std::int16_t charClass = AgentGet("CharClass").ToInteger();
  for (int i = 0; i < 2; ++i) {
    lblCharClass[i]->SetCaption(Res(kCharClassLabel));
    forms::ComboBox* list = cboCharClass[i];
    list->Clear();
    for (int entry = 0; entry < 5; ++entry) list->AddItem(Res(kCharClassFirst + entry), entry);
    // A class the list does not have (a library's default outside 0 to 4)
    // leaves the list without a choice rather than failing the window.
    if (charClass >= 0 && charClass < list->ListCount()) list->SetListIndex(charClass);
  }

  forms::Screen::SetMousePointer(forms::PointerShape::Default);
}

void FormBoltHole::LayOutButtons() {
  // From the right end of the separator leftwards, all at the top of Help,
  // whatever size the scaling gave the buttons.
  const int top = cmdHelp->Top();
  cmdHelp->Move(Line1[0]->X2() - cmdHelp->Width(), top);
  cmdCancel->Move(cmdHelp->Left() - kButtonGap - cmdCancel->Width(), top);
  cmdNext->Move(cmdCancel->Left() - kButtonGap - cmdNext->Width(), top);
  cmdBack->Move(cmdNext->Left() - kButtonGap - cmdBack->Width(), top);

  SetHeight(top + cmdHelp->Height() + kButtonGap + (Height() - ScaleHeight()));
  platform::CenterForm(*this);
}

void FormBoltHole::FitButtonCaptions() {
  // Each caption in the largest font that fits, down to the smallest size;
  // Next is measured with both captions it shows. A caption that needs more
  // even then (a long translation on the small touch buttons of a 640-pixel
  // screen) widens the four buttons alike, and the row is laid again from
  // the right, as the message box widens its buttons.
  const double largest = scaling_->CmdButtonFontSize();
  forms::CommandButton* const row[] = {cmdBack, cmdNext, cmdCancel, cmdHelp};
  const std::pair<forms::CommandButton*, std::int32_t> captions[] = {{cmdBack, kCaptionBack},
                                                                     {cmdNext, kCaptionMeasure},
                                                                     {cmdCancel, kCaptionCancel},
                                                                     {cmdHelp, kCaptionHelp},
                                                                     {cmdNext, kCaptionNext}};
  const auto fitRow = [&] {
    double size = largest;
    int width = cmdHelp->Width();
    for (const auto& [button, n] : captions) {
      button->SetCaption(Res(n));
      FitCaption(*button, largest);
      size = std::min(size, button->FontSize());
      width = std::max(width, platform::WidthToShowCaption(*button));
    }
    return std::make_pair(size, width);
  };
  auto [size, width] = fitRow();
  if (width > cmdHelp->Width()) {
    for (forms::CommandButton* button : row) button->SetWidth(width);
    LayOutButtons();
    size = fitRow().first;
  }
  // One size for the row, the smallest any of its captions needs, so Next
  // can change its caption on the last page without refitting.
  for (forms::CommandButton* button : row) button->SetFontSize(size);
}

void FormBoltHole::OnTimer() {
  Timer1->SetEnabled(false);
  // The whole job runs inside this call, and the agent may release this
  // window from within it: nothing here touches the window afterwards. The
  // local reference keeps the agent alive while it runs.
  const automation::ObjectRef agent = agent_.lock();
  if (agent == nullptr) return;
  automation::Call(agent, QStringLiteral("MainThread"));
}

// --- Pages ----------------------------------------------------------------

QString FormBoltHole::ActivePlane() const { return AgentGet("ActivePlane").ToString().toUpper(); }

int FormBoltHole::PlaneIndex() const {
  const QString plane = ActivePlane();
  if (plane == QLatin1String("YZ")) return 1;
  if (plane == QLatin1String("ZX")) return 2;
  return 0;
}

void FormBoltHole::HidePage(int page) {
  if (page == 7) {
    cmdNext->SetCaption(Res(kCaptionNext));
  }
  picAgent[page]->SetVisible(false);
}

void FormBoltHole::ShowValue(int dataBox, const char* member) {
  // The agent keeps its value with all its digits; the box shows it at the
  // host's resolution (the page load stores nothing back).
  txtData[dataBox]->SetText(platform::FormatDecimals(AgentGet(member).ToDouble(), decimals_));
}

void FormBoltHole::ShowCount(int paramBox, const Variant& held) {
  // The count the pattern is measured with: the host's library may have
  // chosen another one than the operator entered when it built the last
  // list, and says so through the count it takes by reference.
  txtParam[paramBox]->SetText(QString::number(held.ToInteger()));
}

void FormBoltHole::ShowTolerances(const char* key, int plusBox, int minusBox) {
  Variant plus(0.0);
  Variant minus(0.0);
  automation::Call(Library(), QStringLiteral("GetBPTolerances"),
                   {Variant(QString::fromLatin1(key)), ByRef(plus), ByRef(minus)});
  txtData[plusBox]->SetText(platform::FormatDecimals(plus.ToDouble(), decimals_));
  if (minusBox >= 0) txtData[minusBox]->SetText(platform::FormatDecimals(minus.ToDouble(), decimals_));
}

void FormBoltHole::ShowPlusTolerance(const char* key, int plusBox) { ShowTolerances(key, plusBox, -1); }

void FormBoltHole::PageLoad(std::int16_t& iStep) {
  // The values a page shows reach the agent and its library through the
  // boxes' Change handling; a store that fails there fails the page as its
  // own code would, and the step machine reports it and ends the job rather
  // than letting the operator go on with values the agent never got.
  forms::HandlerErrorCapture handlerErrors;
  SetMousePointer(forms::PointerShape::Hourglass);
  {
    Variant step(iStep);
    automation::Call(Agent(), QStringLiteral("AddHistory"), {ByRef(step)});
  }
  HidePage(currentPage_);
  // The plus-to-minus copy follows what the operator enters on this page.
  modifiedFlags_.fill(0);
  showingAgentValues_ = true;
  const auto shown = qScopeGuard([this] { showingAgentValues_ = false; });

  forms::Control* focus = nullptr;
  const StepPage* entry = nullptr;
  for (const StepPage& candidate : kStepPages) {
    if (candidate.step == iStep) entry = &candidate;
  }
  if (entry != nullptr) {
    currentPage_ = entry->page;
    helpContext_ = entry->helpContext;
  }

  // Read for the pages that depend on them; the plane is chosen on step 2.
  const bool planePage = iStep == 4 || iStep == 5 || iStep == 9;
  const QString plane = planePage ? ActivePlane() : QString();
  switch (entry != nullptr ? iStep : 0) {
    case 1:
      if (AgentGet("DCCAvailable").ToBool()) {
        optMode[1]->SetEnabled(true);
      } else {
        optMode[1]->SetEnabled(false);
        optMode[0]->SetValue(true);
      }
      focus = optMode[1]->Value() ? optMode[1] : optMode[0];
      break;
    case 2: {
      // One read of the agent's plane serves both.
      forms::OptionButton* plane = optPlane[PlaneIndex()];
      plane->SetValue(true);
      focus = plane;
      break;
    }
    case 3:
      // The clear-direction options name the plane's normal axis.
      pendingCaptions_[2] = true;
      ShowCount(0, AgentGet("PointsNeeded"));
      ShowCount(1, AgentGet("Circles"));
      focus = txtParam[0];
      break;
    case 4:
      for (int i = 0; i <= 3; ++i) platform::EnableControl(txtData[i], true);
      if (!AgentGet("AutoMode").ToBool()) {
        // The operator probes by hand at the height he chooses: the nominal
        // along the plane's normal is not asked for.
        if (plane == QLatin1String("XY")) platform::EnableControl(txtData[3], false);
        if (plane == QLatin1String("YZ")) platform::EnableControl(txtData[1], false);
        if (plane == QLatin1String("ZX")) platform::EnableControl(txtData[2], false);
      }
      ShowValue(0, "Diameter2");
      ShowValue(1, "X");
      ShowValue(2, "Y");
      ShowValue(3, "Z");
      focus = txtData[0];
      break;
    case 5: {
      lblRow[8]->SetCaption(plane.left(1));
      lblRow[7]->SetCaption(plane.right(1));
      chkIncludeValues[0]->SetValue(AgentGet("ReportCircles").ToBool() ? forms::kChecked : forms::kUnchecked);
      for (int i = 4; i <= 16; ++i) platform::EnableControl(txtData[i], true);
      ShowValue(4, "Diameter");
      ShowTolerances("D", 5, 6);
      const char* first = plane == QLatin1String("YZ") ? "Y" : plane == QLatin1String("ZX") ? "Z" : "X";
      const char* second = plane == QLatin1String("YZ") ? "Z" : plane == QLatin1String("ZX") ? "X" : "Y";
      ShowTolerances(first, 7, 8);
      ShowTolerances(second, 9, 10);
      ShowTolerances("R", 11, 12);
      ShowTolerances("A", 13, 14);
      ShowPlusTolerance("P", 15);
      ShowPlusTolerance("F", 16);
      focus = txtData[4];
      break;
    }
    case 7:
      // Its labels name the plane's axes.
      pendingCaptions_[5] = true;
      ShowCount(4, AgentGet("PointsNeeded"));
      ShowCount(5, automation::Get(Library(), QStringLiteral("RP1stAxisCount")));
      ShowCount(6, automation::Get(Library(), QStringLiteral("RP2ndAxisCount")));
      focus = txtParam[4];
      break;
    case 8:
      focus = optOrder[0];
      break;
    case 9:
      chkIncludeValues[1]->SetValue(AgentGet("ReportCircles").ToBool() ? forms::kChecked : forms::kUnchecked);
      cmdNext->SetCaption(Res(kCaptionMeasure));
      for (int i = 17; i <= 30; ++i) platform::EnableControl(txtData[i], true);
      // The tolerances along the plane's normal do not apply to holes in it.
      if (plane == QLatin1String("XY")) {
        platform::EnableControl(txtData[27], false);
        platform::EnableControl(txtData[28], false);
      } else if (plane == QLatin1String("YZ")) {
        platform::EnableControl(txtData[21], false);
        platform::EnableControl(txtData[22], false);
      } else if (plane == QLatin1String("ZX")) {
        platform::EnableControl(txtData[24], false);
        platform::EnableControl(txtData[25], false);
      }
      ShowValue(17, "Diameter");
      ShowTolerances("D", 18, 19);
      ShowValue(20, "X");
      ShowTolerances("X", 21, 22);
      ShowValue(23, "Y");
      ShowTolerances("Y", 24, 25);
      ShowValue(26, "Z");
      ShowTolerances("Z", 27, 28);
      ShowPlusTolerance("P", 29);
      ShowPlusTolerance("F", 30);
      focus = txtData[17];
      break;
    default:
      break;
  }

  showingAgentValues_ = false;
  LoadPageCaptions(currentPage_);
  SetHelpContextID(helpContext_);
  picAgent[currentPage_]->SetVisible(true);
  picAgent[currentPage_]->ZOrder(0);
  UpdateButtons(currentPage_);

  if (focus == nullptr) {
    // Only the steps of the page table show a page; the step machine reports
    // this to the operator and ends the job.
    SetMousePointer(forms::PointerShape::Default);
    automation::Raise(automation::errc::InvalidProcedureCall, Name(),
                      QStringLiteral("The wizard has no page for step %1").arg(iStep));
  }
  focus->SetFocus();
  SetMousePointer(forms::PointerShape::Default);
  handlerErrors.RethrowFirst();
}

void FormBoltHole::LoadPageCaptions(int page) {
  if (!pendingCaptions_.at(static_cast<std::size_t>(page))) return;
  const auto set = [](forms::Label* label, std::int32_t n) { label->SetCaption(Res(n)); };
  switch (page) {
    case 0:
      set(lblHeading[0], 119008);
      fraMode[0]->SetCaption(Res(119009));
      fraMode[1]->SetCaption(Res(119010));
      optMode[0]->SetCaption(Res(119011));
      optMode[1]->SetCaption(Res(119012));
      optType[0]->SetCaption(Res(119013));
      optType[1]->SetCaption(Res(119014));
      set(Label2[0], 119015);
      set(Label2[1], 119016);
      set(Label2[3], 119017);
      set(Label2[2], 119018);
      break;
    case 1:
      set(lblHeading[1], 119019);
      break;
    case 2: {
      set(lblHeading[2], 119020);
      set(lblParam[0], 119021);
      set(lblParam[1], 119022);
      set(lblParam[2], 119023);
      set(lblParam[3], 119024);
      set(lblParam[9], 119048);
      set(lblClearDir[0], 119052);
      const QString axis = AgentGet("ClearDirection").ToString();
      optClearDir[0]->SetCaption(QStringLiteral("+") + axis);
      optClearDir[1]->SetCaption(QStringLiteral("-") + axis);
      break;
    }
    case 3:
      set(lblHeading[3], 119025);
      set(lblCol[0], 119026);
      break;
    case 4:
      set(lblHeading[4], 119027);
      set(lblCol[1], 119026);
      set(lblCol[2], 119028);
      set(lblCol[3], 119029);
      chkIncludeValues[0]->SetCaption(Res(119051));
      break;
    case 5: {
      const QString plane = ActivePlane();
      const Variant first(plane.left(1));
      const Variant second(plane.right(1));
      set(lblHeading[5], 119030);
      set(lblParam[4], 119021);
      lblParam[5]->SetCaption(text::FormatResString(119031, first));
      lblParam[6]->SetCaption(text::FormatResString(119032, second));
      lblParam[7]->SetCaption(text::FormatResString(119033, first));
      lblParam[8]->SetCaption(text::FormatResString(119034, second));
      set(lblParam[10], 119048);
      set(lblClearDir[1], 119052);
      const QString axis = AgentGet("ClearDirection").ToString();
      optClearDir[2]->SetCaption(QStringLiteral("+") + axis);
      optClearDir[3]->SetCaption(QStringLiteral("-") + axis);
      break;
    }
    case 6:
      set(lblHeading[6], 119035);
      optOrder[0]->SetCaption(Res(119037));
      optOrder[1]->SetCaption(Res(119036));
      optOrder[2]->SetCaption(Res(119038));
      optOrder[3]->SetCaption(Res(119039));
      break;
    case 7:
      set(lblHeading[7], 119040);
      set(lblCol[4], 119026);
      set(lblCol[5], 119028);
      set(lblCol[6], 119029);
      chkIncludeValues[1]->SetCaption(Res(119051));
      break;
    default:
      return;
  }
  FitPageCaptions(page);
  pendingCaptions_.at(static_cast<std::size_t>(page)) = false;
}

void FormBoltHole::FitPageCaptions(int page) {
  forms::PictureBox* panel = picAgent[page];
  // The controls of one array on a page (the parameter labels, the
  // descriptions, the order options) read as one column: they all take the
  // smallest size any of them needs, which fits the others as well.
  std::map<QString, double> smallest;
  std::vector<forms::Control*> fitted;
  for (forms::Control* control : Controls()) {
    bool onPage = false;
    for (forms::Control* c = control->Container(); c != nullptr; c = c->Container()) onPage |= c == panel;
    if (!onPage || !control->HasFont() || control->Kind() == forms::ControlKind::TextBox) continue;
    FitCaption(*control, scaling_->LabelFontSize());
    fitted.push_back(control);
    const auto [it, inserted] = smallest.emplace(control->Name(), control->FontSize());
    if (!inserted) it->second = std::min(it->second, control->FontSize());
  }
  for (forms::Control* control : fitted) {
    if (control->Index() >= 0) control->SetFontSize(smallest.at(control->Name()));
  }
}

// --- Buttons and the window's other members -------------------------------

void FormBoltHole::OnNext() {
  // The pointer comes back when the next page has loaded, or when the step
  // machine refuses to go on.
  SetMousePointer(forms::PointerShape::Hourglass);
  AgentLet("Advance", Variant(true));
}

void FormBoltHole::OnBack() { AgentLet("Back", Variant(true)); }

void FormBoltHole::OnCancel() { AgentLet("Cancel", Variant(true)); }

void FormBoltHole::OnHelp() {
  if (!helpAvailable_) {
    text::ShowMessage(Res(kNoHelpFile), text::mb::Critical, QString());
    return;
  }
  // A help file with nothing on this machine to show it is no help either.
  if (platform::ShowHelpTopic(Widget(), helpContext_) == 0) {
    text::ShowMessage(text::FormatResString(kHelpNotOpened, Variant(platform::CurrentHelpFilePath())),
                      text::mb::Critical, QString());
  }
}

void FormBoltHole::DisableAll(bool bDisable) {
  // Help stays available while the measurement runs.
  cmdNext->SetEnabled(!bDisable);
  cmdBack->SetEnabled(!bDisable);
  cmdCancel->SetEnabled(!bDisable);
}

void FormBoltHole::PostEnable() { SetEnabled(true); }

void FormBoltHole::PostDisable() { SetEnabled(false); }

void FormBoltHole::ShowSelf() { Show(); }

}  // namespace corvimo::wizard
