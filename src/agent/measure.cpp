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

using automation::ByRef;
using automation::ObjectRef;
using automation::Variant;

namespace {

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

}  // namespace corvimo::agent
