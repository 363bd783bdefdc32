#include "agent/measure.h"

#include "agent/command_parser.h"
#include "automation/class_registry.h"
#include "automation/error.h"
#include "forms/form.h"
#include "forms/screen.h"
#include "platform/text_utils.h"
#include "text/frm_message_box.h"
#include "text/message_box.h"
#include "text/string_res.h"
#include "touch/form_keyboard.h"
#include "touch/form_keypad.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <utility>

namespace corvimo::agent {

using automation::ArgAt;
using automation::ArgRef;
using automation::Args;
using automation::ByRef;
using automation::ObjectRef;
using automation::Variant;

namespace {

constexpr double kMillimetresPerInch = 25.4;

// String numbers this file shows.
constexpr std::int32_t kTitleBoltCircle = 119002;
constexpr std::int32_t kTitleRectangle = 119003;
constexpr std::int32_t kLibraryNotReady = 119043;
constexpr std::int32_t kCoreDataNotReady = 119044;
constexpr std::int32_t kWizardNotReady = 119046;

QString AgentSource() { return QString::fromLatin1(kAgentErrorSource); }

}  // namespace

void RegisterMeasureClass() {
  automation::RegisterClass(QString::fromLatin1(kMeasureProgId), [] { return std::make_shared<Measure>(); });
}

Measure::Measure() = default;

Measure::~Measure() {
  // A host that drops the agent without Terminate still gets its windows
  // closed; nothing is said to the host any more.
  terminated_ = true;
  try {
    ReleaseAll();
  } catch (...) {
  }
}

ObjectRef Measure::Self() { return shared_from_this(); }

// ---------------------------------------------------------------------------
// Start and end

bool Measure::Initialize(const ObjectRef& obj, const QString& sCmd) {
  try {
    forms::Screen::SetMousePointer(forms::PointerShape::ArrowHourglass);
    hostContext_ = obj;
    const ObjectRef context = hostContext_;

    touch_ = platform::ToBoolean(automation::Call(context, QStringLiteral("SessionProperty"),
                                                  {QStringLiteral("TOUCHSCREEN")}));
    large_ = platform::ToBoolean(automation::Call(context, QStringLiteral("SessionProperty"),
                                                  {QStringLiteral("LARGEFORMAT")}));
    if (touch_ || large_) text::SetMessageBoxTouch(true);

    // The parser's verdict is not examined: a string it rejects still names
    // the pattern with the arguments read before the fault.
    CommandParser parser;
    parser.Parse(sCmd);
    const QString patternWord = parser.Argument(Variant(std::int32_t{1}));

    savedRows_ = std::make_shared<automation::Collection>();
    savedColumns_ = std::make_shared<automation::Collection>();
    mode_ = 0;
    probeCompType_ = QStringLiteral("off");
    activePlane_.clear();
    reportCircles_ = false;
    patternKind_ = -1;
    pointsNeeded_ = -1;
    okToBack_ = false;

    if (patternWord.toUpper() == QLatin1String("RECTANGLE")) {
      patternKind_ = kRectangularPattern;
      title_ = kTitleRectangle;
    } else {
      patternKind_ = kBoltCircle;
      title_ = kTitleBoltCircle;
    }

    LoadInspectionDefaults();

    text::InitStringRes();
    text::SetResLanguage(automation::Get(context, QStringLiteral("Language")).ToLong());

    const ObjectRef library = Kestor();
    automation::Call(library, QStringLiteral("Initialize"));
    Variant kind(patternKind_);
    automation::Call(library, QStringLiteral("NewFeature"), {ByRef(kind)});

    const ObjectRef coreData = Dravel();
    automation::Let(library, QStringLiteral("InchMode"), automation::Get(coreData, QStringLiteral("Inches")));
    automation::Let(library, QStringLiteral("Altitude"), automation::Get(coreData, QStringLiteral("Altitude")));

    const std::int32_t language = automation::Get(context, QStringLiteral("Language")).ToLong();
    wizardForm_ = CurrentWindowFactory().wizard();
    bool large = large_;
    bool touch = touch_;
    const bool ready = wizardForm_->Initialize(Self(), language, large, touch);
    large_ = large;
    touch_ = touch;
    if (!ready) {
      PostError(kAgentErrorNumber, AgentSource(), text::GetResString(kWizardNotReady));
      wizardForm_.reset();
      forms::Screen::SetMousePointer(forms::PointerShape::Default);
      return false;
    }

    forms::Screen::SetMousePointer(forms::PointerShape::Default);
    return true;
  } catch (const automation::AutomationError& e) {
    PostError(e.Number(), AgentSource() + QStringLiteral(" (") + e.Source() + QLatin1Char(')'), e.Description());
  } catch (const std::exception& e) {
    PostError(automation::errc::InvalidProcedureCall, AgentSource(), QString::fromLocal8Bit(e.what()));
  }
  try {
    ReleaseAll();
  } catch (...) {
  }
  forms::Screen::SetMousePointer(forms::PointerShape::Default);
  return false;
}

void Measure::Terminate() {
  terminated_ = true;
  // A modal window of the agent would hold the host's call stack until the
  // operator closed it: a terminated agent has nobody to answer to, so every
  // modal window of the job closes at once and the wait it belongs to ends.
  CloseModalWindows();
  ReleaseAll();
}

std::vector<forms::Form*> Measure::ModalWindowsOfTheJob() const {
  std::vector<forms::Form*> windows;
  if (mainThreadDepth_ == 0) return windows;
  for (forms::Form* form : forms::ModalForms()) {
    if (std::find(modalBeforeTheJob_.begin(), modalBeforeTheJob_.end(), form) == modalBeforeTheJob_.end()) {
      windows.push_back(form);
    }
  }
  return windows;
}

namespace {

// The answer of an operator who declines, for a message box that closes
// because the job ended: Cancel where the box has it, else No, else Abort,
// else its first button. The code that asked then goes no further (a name
// used before is not taken, nothing is written).
std::int16_t DecliningAnswer(const text::FrmMessageBox& box) {
  std::vector<std::int16_t> codes;
  for (int i = 1; i <= box.ButtonCount(); ++i) codes.push_back(box.Button(i)->Tag().toShort());
  for (const std::int16_t declining : {text::mbresult::Cancel, text::mbresult::No, text::mbresult::Abort}) {
    if (std::find(codes.begin(), codes.end(), declining) != codes.end()) return declining;
  }
  return codes.empty() ? text::mbresult::Cancel : codes.front();
}

bool IsModal(forms::Form* form) {
  const std::vector<forms::Form*> open = forms::ModalForms();
  return std::find(open.begin(), open.end(), form) != open.end();
}

}  // namespace

void Measure::CloseModalWindows() {
  // The innermost first: each wait ends before the one it was opened from,
  // and a message box answers before the window that asked looks at it.
  // Each window is looked up again before it is closed, since closing one
  // may release another.
  const std::vector<forms::Form*> open = ModalWindowsOfTheJob();
  for (auto it = open.rbegin(); it != open.rend(); ++it) {
    forms::Form* form = *it;
    if (!IsModal(form)) continue;
    if (auto* box = dynamic_cast<text::FrmMessageBox*>(form)) box->SetReturnCode(DecliningAnswer(*box));
    form->Unload();
    // A window that refuses to unload still ends its modal wait.
    if (IsModal(form) && form->Visible()) form->Hide();
  }
  // The windows the agent opened itself, also where they are no forms of
  // the toolkit (a test's scripted report window).
  if (keypadForm_) keypadForm_->Unload();
  if (keyboardForm_) keyboardForm_->Unload();
  if (reportForm_ != nullptr) reportForm_->Unload();
  if (messageDepth_ > 0) {
    if (text::FrmMessageBox* box = text::CurrentMessageBox()) box->Unload();
  }
}

void Measure::ReleaseAll() {
  if (std::unique_ptr<WizardWindow> wizard = std::move(wizardForm_)) {
    try {
      wizard->Unload();
    } catch (...) {
    }
    if (mainThreadDepth_ > 0) {
      retiredWizard_ = std::move(wizard);
    } else {
      wizard.reset();
    }
  }
  // Take the references out of the fields before they go, so a destructor
  // that calls back finds them empty.
  ObjectRef coreData = std::move(coreData_);
  ObjectRef library = std::move(featureLibrary_);
  ObjectRef context = std::move(hostContext_);
  coreData.reset();
  library.reset();
  context.reset();
}

void Measure::PostError(long number, const QString& source, const QString& description) {
  try {
    automation::SafeArray data = automation::SafeArray::OneDim(0, 3);
    data.At(0) = Variant(static_cast<std::int32_t>(number));
    data.At(1) = Variant(source);
    data.At(2) = Variant(description);
    Variant array(std::move(data));
    const ObjectRef context = hostContext_;
    automation::Call(context, QStringLiteral("MonitorEventPost"), {Variant(std::int16_t{9}), ByRef(array)});
  } catch (...) {
  }
}

// ---------------------------------------------------------------------------
// Host calls while the job runs

void Measure::ShowSelf() {
  try {
    // The window the operator has to answer first is the innermost modal
    // one (the keyboard the report window opened, a message box): raising
    // a window below it would hide it behind a window that takes no input.
    const std::vector<forms::Form*> modal = ModalWindowsOfTheJob();
    if (!modal.empty()) {
      modal.back()->SetFocus();
    } else if (reportForm_ != nullptr) {
      reportForm_->SetFocus();
    } else if (keypadForm_) {
      keypadForm_->SetFocus();
    } else if (keyboardForm_) {
      keyboardForm_->SetFocus();
    } else if (wizardForm_) {
      wizardForm_->ShowSelf();
    }
  } catch (...) {
  }
}

void Measure::PostEnable() {
  if (wizardForm_) wizardForm_->PostEnable();
}

void Measure::PostDisable() {
  if (wizardForm_) wizardForm_->PostDisable();
}

void Measure::CommandComplete(const Variant& /*lID*/) {
  // Any completion ends the wait in progress: a host has one command of the
  // agent's running at a time.
  commandPending_ = false;
}

// ---------------------------------------------------------------------------
// Host objects

ObjectRef Measure::Kestor() {
  // A terminated agent makes no call on its host, so it creates nothing: a
  // caller gets an empty reference and its call fails on it.
  if (terminated_) return {};
  if (!featureLibrary_) {
    featureLibrary_ = automation::CreateObject(QStringLiteral("KestorLibrary.KestorLibrary"));
    const ObjectRef library = featureLibrary_;
    if (!automation::Call(library, QStringLiteral("Initialize")).ToBool()) {
      PostError(kAgentErrorNumber, AgentSource(), text::GetResString(kLibraryNotReady));
      return {};
    }
  }
  return featureLibrary_;
}

ObjectRef Measure::Dravel() {
  if (terminated_) return {};
  if (!coreData_) {
    const ObjectRef context = hostContext_;
    const Variant process = automation::Get(context, QStringLiteral("CommonDataProcess"));
    const Variant handle = automation::Get(context, QStringLiteral("CommonDataHandle"));
    ObjectRef created = automation::CreateObject(QStringLiteral("DravelCoreData.DravelCoreData"));
    if (!automation::Call(created, QStringLiteral("Initialize"), {process, handle}).ToBool()) {
      PostError(kAgentErrorNumber, AgentSource(), text::GetResString(kCoreDataNotReady));
      return {};
    }
    coreData_ = std::move(created);
  }
  return coreData_;
}

const ObjectRef& Measure::Library() const {
  if (!featureLibrary_) automation::Raise(automation::errc::ObjectNotSet, AgentSource());
  return featureLibrary_;
}

bool Measure::DCCAvailable() {
  const ObjectRef context = hostContext_;
  const Variant answer = automation::Call(context, QStringLiteral("MachineProperty"), {QStringLiteral("DCCAvailable")});
  return answer.IsNull() ? false : answer.ToBool();
}

WizardWindow& Measure::Wizard() {
  if (!wizardForm_) automation::Raise(automation::errc::ObjectNotSet, AgentSource());
  return *wizardForm_;
}

// ---------------------------------------------------------------------------
// Properties

bool Measure::FeatureInternal() const { return probeCompType_.toUpper() == QLatin1String("INT"); }

void Measure::SetActivePlane(std::int16_t iValue) {
  switch (iValue) {
    case 1:
      activePlane_ = QStringLiteral("YZ");
      break;
    case 2:
      activePlane_ = QStringLiteral("ZX");
      break;
    default:
      activePlane_ = QStringLiteral("XY");
      break;
  }
}

void Measure::AxisCount(std::int16_t iAxis, std::int16_t iValue) {
  if (iAxis == 1) {
    automation::Let(Library(), QStringLiteral("RP1stAxisCount"), Variant(iValue));
  } else if (iAxis == 2) {
    automation::Let(Library(), QStringLiteral("RP2ndAxisCount"), Variant(iValue));
  }
}

void Measure::SetOrder(std::int16_t iIndex) {
  static constexpr std::array<std::int16_t, 4> kOrders = {1, 2, -1, -2};
  if (iIndex < 0 || iIndex >= static_cast<std::int16_t>(kOrders.size())) return;
  automation::Let(Library(), QStringLiteral("RPOrder"), Variant(kOrders[static_cast<std::size_t>(iIndex)]));
}

double Measure::Altitude() {
  const ObjectRef library = Library();
  const double stored = automation::Get(library, QStringLiteral("Altitude")).ToDouble();
  const bool inches = automation::Get(library, QStringLiteral("InchMode")).ToBool();
  return inches ? stored / kMillimetresPerInch : stored;
}

void Measure::SetAltitude(double value) {
  const ObjectRef library = Library();
  const bool inches = automation::Get(library, QStringLiteral("InchMode")).ToBool();
  automation::Let(library, QStringLiteral("Altitude"), Variant(inches ? value * kMillimetresPerInch : value));
}

void Measure::SetProbeCompType(std::int16_t iValue) {
  static const std::array<const char*, 2> kTypes = {"int", "ext"};
  if (iValue < 0 || iValue >= static_cast<std::int16_t>(kTypes.size())) {
    automation::Raise(automation::errc::SubscriptOutOfRange, AgentSource());
  }
  probeCompType_ = QString::fromLatin1(kTypes[static_cast<std::size_t>(iValue)]);
}

std::int16_t Measure::Resolution() {
  return automation::Get(Dravel(), QStringLiteral("S6A"), {Variant(std::int16_t{1})}).ToInteger();
}

void Measure::SetTolerance(const QString& sKey, double dValue) {
  struct Entry {
    const char* key;
    char axis;  // '1' and '2' stand for the first and last letter of the plane
    bool plus;
  };
  static constexpr std::array<Entry, 16> kTable = {{
      {"DIAMETER+TOL", 'D', true}, {"DIAMETER-TOL", 'D', false}, {"X+TOL", 'X', true},
      {"X-TOL", 'X', false},       {"Y+TOL", 'Y', true},          {"Y-TOL", 'Y', false},
      {"Z+TOL", 'Z', true},        {"Z-TOL", 'Z', false},         {"A+TOL", 'A', true},
      {"A-TOL", 'A', false},       {"1+TOL", '1', true},          {"1-TOL", '1', false},
      {"2+TOL", '2', true},        {"2-TOL", '2', false},         {"R+TOL", 'R', true},
      {"R-TOL", 'R', false},
  }};
  const QString key = sKey.toUpper();
  const ObjectRef library = Library();

  QString axis;
  bool found = false;
  bool replacesPlus = true;
  for (const Entry& entry : kTable) {
    if (key == QLatin1String(entry.key)) {
      found = true;
      replacesPlus = entry.plus;
      if (entry.axis == '1') {
        axis = activePlane_.left(1);
      } else if (entry.axis == '2') {
        axis = activePlane_.right(1);
      } else {
        axis = QChar::fromLatin1(entry.axis);
      }
      break;
    }
  }
  if (!found && (key == QLatin1String("TP+TOL") || key == QLatin1String("FM+TOL"))) {
    found = true;
    axis = key.startsWith(QLatin1String("TP")) ? QStringLiteral("P") : QStringLiteral("F");
  }

  Variant plus(0.0);
  Variant minus(0.0);
  if (found) {
    automation::Call(library, QStringLiteral("GetBPTolerances"), {Variant(axis), ByRef(plus), ByRef(minus)});
    (replacesPlus ? plus : minus) = Variant(dValue);
  } else {
    axis.clear();
  }
  automation::Call(library, QStringLiteral("SetBPTolerances"), {Variant(axis), plus, minus});
}

QString Measure::ClearDirection() const {
  if (activePlane_ == QLatin1String("XY")) return QStringLiteral("Z");
  if (activePlane_ == QLatin1String("YZ")) return QStringLiteral("X");
  if (activePlane_ == QLatin1String("ZX")) return QStringLiteral("Y");
  return {};
}

void Measure::SetClearDirection(const QString& sDirection) {
  automation::Let(Library(), QStringLiteral("ClearDirection"), Variant(Variant(sDirection).ToInteger()));
}

// ---------------------------------------------------------------------------
// Touch entry

void Measure::TouchKeyPad(const QString& sPrompt, const ObjectRef& ctrl) {
  if (!touch_) return;
  try {
    if (automation::Get(ctrl, QStringLiteral("Locked")).ToBool()) return;
    const Variant current = automation::Get(ctrl, QStringLiteral("Text"));
    auto keypad = std::make_shared<touch::FormKeypad>();
    keypadForm_ = keypad;
    const double value = keypad->GetDouble(sPrompt, current);
    keypadForm_.reset();
    // A keypad closed by Terminate answers for nobody.
    if (terminated_) return;
    automation::Let(ctrl, QStringLiteral("Text"), Variant(value));
  } catch (...) {
    // The box may be gone (the wizard was released while the keypad was
    // open); a keypad request never fails its caller.
  }
  keypadForm_.reset();
}

void Measure::TouchKeyboard(const QString& sPrompt, const ObjectRef& ctrl) {
  if (!touch_) return;
  try {
    if (automation::Get(ctrl, QStringLiteral("Locked")).ToBool()) return;
    const QString current = automation::Get(ctrl, QStringLiteral("Text")).ToString();
    auto keyboard = std::make_shared<touch::FormKeyboard>();
    keyboardForm_ = keyboard;
    const QString value = keyboard->InputString(sPrompt, current);
    keyboardForm_.reset();
    if (terminated_) return;
    automation::Let(ctrl, QStringLiteral("Text"), Variant(value));
  } catch (...) {
  }
  keyboardForm_.reset();
}

// ---------------------------------------------------------------------------
// The automation interface, in interface order: ids 0 to 64.

const automation::MemberTable<Measure>& Measure::Members() {
  static const automation::MemberTable<Measure> table = [] {
    using M = Measure;
    automation::MemberTable<M> t;
    auto flag = [](bool value) { return Variant(value); };
    t.Method("ShowSelf", [](M& m, Args&) {
      m.ShowSelf();
      return Variant();
    });
    t.Method("Initialize", [](M& m, Args& a) {
      return Variant(m.Initialize(ArgAt(a, 0).ToObject(), ArgAt(a, 1).ToString()));
    });
    t.Method("Terminate", [](M& m, Args&) {
      m.Terminate();
      return Variant();
    });
    t.Method("PostEnable", [](M& m, Args&) {
      m.PostEnable();
      return Variant();
    });
    t.Method("PostDisable", [](M& m, Args&) {
      m.PostDisable();
      return Variant();
    });
    t.Method("CommandComplete", [](M& m, Args& a) {
      // The identifier is not looked at, so it is not converted either: a
      // host that passes Null or text still ends the wait.
      m.CommandComplete(ArgAt(a, 0));
      return Variant();
    });
    t.Get("Name", [](M&, Args&) { return Variant(QStringLiteral("Corvimo")); });
    t.Method("InternalSendCommand", [](M& m, Args& a) {
      m.InternalSendCommand(ArgAt(a, 0), ArgAt(a, 1));
      return Variant();
    });
    t.Get("Context", [](M& m, Args&) { return Variant(m.Context()); });
    t.Get("Kestor", [](M& m, Args&) { return Variant(m.Kestor()); });
    t.Get("Dravel", [](M& m, Args&) { return Variant(m.Dravel()); });
    t.Get("DCCAvailable", [flag](M& m, Args&) { return flag(m.DCCAvailable()); });
    t.Method("AddHistory", [](M& m, Args& a) {
      m.AddHistory(ArgAt(a, 0).ToInteger());
      return Variant();
    });
    t.Method("MainThread", [](M& m, Args&) {
      m.MainThread();
      return Variant();
    });
    t.Get("Cancel", [flag](M& m, Args&) { return flag(m.CancelFlag()); });
    t.Let("Cancel", [](M& m, Args& a) {
      m.SetCancelFlag(ArgAt(a, 0).ToBool());
      return Variant();
    });
    t.Get("Back", [flag](M& m, Args&) { return flag(m.BackFlag()); });
    t.Let("Back", [](M& m, Args& a) {
      m.SetBackFlag(ArgAt(a, 0).ToBool());
      return Variant();
    });
    t.Get("Advance", [flag](M& m, Args&) { return flag(m.AdvanceFlag()); });
    t.Let("Advance", [](M& m, Args& a) {
      m.SetAdvanceFlag(ArgAt(a, 0).ToBool());
      return Variant();
    });
    t.Get("Mode", [](M& m, Args&) { return Variant(m.Mode()); });
    t.Let("Mode", [](M& m, Args& a) {
      m.SetMode(ArgAt(a, 0).ToInteger());
      return Variant();
    });
    t.Get("AutoMode", [flag](M& m, Args&) { return flag(m.AutoMode()); });
    t.Get("FeatureInternal", [flag](M& m, Args&) { return flag(m.FeatureInternal()); });
    t.Get("ActivePlane", [](M& m, Args&) { return Variant(m.ActivePlane()); });
    t.Method("SetActivePlane", [](M& m, Args& a) {
      m.SetActivePlane(ArgAt(a, 0).ToInteger());
      return Variant();
    });
    t.Method("AxisCount", [](M& m, Args& a) {
      m.AxisCount(ArgAt(a, 0).ToInteger(), ArgAt(a, 1).ToInteger());
      return Variant();
    });
    t.Method("SetOrder", [](M& m, Args& a) {
      m.SetOrder(ArgAt(a, 0).ToInteger());
      return Variant();
    });
    t.Get("PointsNeeded", [](M& m, Args&) { return Variant(m.PointsNeeded()); });
    t.Let("PointsNeeded", [](M& m, Args& a) {
      m.SetPointsNeeded(ArgAt(a, 0).ToInteger());
      return Variant();
    });
    // Values the feature command library keeps for the agent.
    auto libraryInteger = [&t](const char* member, const char* property) {
      const QString name = QString::fromLatin1(property);
      t.Get(member, [name](M& m, Args&) { return Variant(automation::Get(m.Library(), name).ToInteger()); });
      t.Let(member, [name](M& m, Args& a) {
        automation::Let(m.Library(), name, Variant(ArgAt(a, 0).ToInteger()));
        return Variant();
      });
    };
    auto libraryDouble = [&t](const char* member, const char* property) {
      const QString name = QString::fromLatin1(property);
      t.Get(member, [name](M& m, Args&) { return Variant(automation::Get(m.Library(), name).ToDouble()); });
      t.Let(member, [name](M& m, Args& a) {
        automation::Let(m.Library(), name, Variant(ArgAt(a, 0).ToDouble()));
        return Variant();
      });
    };
    libraryInteger("Circles", "BCCircleCount");
    libraryDouble("Offset", "Offset");
    libraryDouble("Offset2", "Offset2");
    t.Get("Altitude", [](M& m, Args&) { return Variant(m.Altitude()); });
    t.Let("Altitude", [](M& m, Args& a) {
      m.SetAltitude(ArgAt(a, 0).ToDouble());
      return Variant();
    });
    libraryDouble("Diameter", "Diameter");
    libraryDouble("Diameter2", "Diameter2");
    t.Get("X", [](M& m, Args&) { return Variant(m.X()); });
    t.Let("X", [](M& m, Args& a) {
      m.SetX(ArgAt(a, 0).ToDouble());
      return Variant();
    });
    t.Get("Y", [](M& m, Args&) { return Variant(m.Y()); });
    t.Let("Y", [](M& m, Args& a) {
      m.SetY(ArgAt(a, 0).ToDouble());
      return Variant();
    });
    t.Get("Z", [](M& m, Args&) { return Variant(m.Z()); });
    t.Let("Z", [](M& m, Args& a) {
      m.SetZ(ArgAt(a, 0).ToDouble());
      return Variant();
    });
    t.Get("OkToBack", [flag](M& m, Args&) { return flag(m.OkToBack()); });
    t.Get("ProbeCompType", [](M& m, Args&) { return Variant(m.ProbeCompType()); });
    t.Get("Resolution", [](M& m, Args&) { return Variant(m.Resolution()); });
    t.Method("SetProbeCompType", [](M& m, Args& a) {
      m.SetProbeCompType(ArgAt(a, 0).ToInteger());
      return Variant();
    });
    t.Get("Title", [](M& m, Args&) { return Variant(m.Title()); });
    t.Method("SetTolerance", [](M& m, Args& a) {
      m.SetTolerance(ArgAt(a, 0).ToString(), ArgAt(a, 1).ToDouble());
      return Variant();
    });
    t.Get("ReportCircles", [flag](M& m, Args&) { return flag(m.ReportCircles()); });
    t.Let("ReportCircles", [](M& m, Args& a) {
      m.SetReportCircles(ArgAt(a, 0).ToBool());
      return Variant();
    });
    t.Get("ClearDirection", [](M& m, Args&) { return Variant(m.ClearDirection()); });
    t.Let("ClearDirection", [](M& m, Args& a) {
      m.SetClearDirection(ArgAt(a, 0).ToString());
      return Variant();
    });
    t.Get("Touch", [flag](M& m, Args&) { return flag(m.Touch()); });
    t.Get("Large", [flag](M& m, Args&) { return flag(m.Large()); });
    t.Method("TouchKeyPad", [](M& m, Args& a) {
      m.TouchKeyPad(ArgAt(a, 0).ToString(), ArgAt(a, 1).ToObject());
      return Variant();
    });
    t.Method("TouchKeyboard", [](M& m, Args& a) {
      m.TouchKeyboard(ArgAt(a, 0).ToString(), ArgAt(a, 1).ToObject());
      return Variant();
    });
    t.Get("AutoFeatureMode", [flag](M&, Args&) { return flag(false); });
    libraryInteger("CharClass", "BPCharClass");
    return t;
  }();
  return table;
}

}  // namespace corvimo::agent
