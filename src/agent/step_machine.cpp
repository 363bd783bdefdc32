// The step machine behind MainThread: the wizard's pages one after the other,
// the measurement run as step 6, and the end of the job.
#include "agent/measure.h"

#include "automation/error.h"
#include "forms/event_loop.h"
#include "forms/form.h"
#include "text/message_box.h"
#include "text/string_res.h"

#include <exception>
#include <optional>

namespace corvimo::agent {

using automation::ObjectRef;
using automation::Variant;

namespace {

constexpr std::int32_t kStepFailed = 119047;
constexpr std::int32_t kNoClearance = 119050;
constexpr double kMillimetresPerInch = 25.4;

// Counts a MainThread on the stack for as long as it runs.
class DepthGuard {
 public:
  explicit DepthGuard(int& depth) : depth_(depth) { ++depth_; }
  ~DepthGuard() { --depth_; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

 private:
  int& depth_;
};

}  // namespace

void Measure::MainThread() {
  // The host may drop its last reference in a nested Terminate; the job's
  // frames below still use this object until they return.
  const ObjectRef keepAlive = Self();
  {
    DepthGuard depth(mainThreadDepth_);
    modalBeforeTheJob_ = forms::ModalForms();
    try {
      currentStep_ = 1;
      CopyHostFeature();
      Wizard().Show();
      for (;;) {
        const bool finished = RunStep();
        if (terminated_) break;
        if (cancel_) {
          ReportCompletion(true);
          break;
        }
        if (finished) {
          SaveInspectionDefaults();
          ReportCompletion(false);
          break;
        }
      }
    } catch (const automation::AutomationError& e) {
      ReportStepError(e.Number(), e.Description());
    } catch (const std::exception& e) {
      ReportStepError(automation::errc::InvalidProcedureCall, QString::fromLocal8Bit(e.what()));
    }
  }
  // The wizard's frames above MainThread (its handlers that ran nested in a
  // wait) have all returned now; only its timer tick, which touches nothing
  // after MainThread, is left.
  if (mainThreadDepth_ == 0) retiredWizard_.reset();
}

void Measure::AddHistory(std::int16_t iValue) { stepHistory_.push_back(iValue); }

bool Measure::RunStep() {
  switch (currentStep_) {
    case 1:
      ClearHistory();
      return PageStep(2);
    case 2:
      return PageStep(patternKind_ == kRectangularPattern ? 7 : 3);
    case 3:
      return PageStep(4);
    case 4:
      return PageStep(5);
    case 5:
    case 9:
      return ToleranceStep();
    case 6:
      return RunMeasurement();
    case 7:
      return PageStep(8);
    case 8:
      return PageStep(9);
    default:
      // A step the machine does not know would leave it spinning on nothing.
      automation::Raise(automation::errc::InvalidProcedureCall, QString::fromLatin1(kAgentErrorSource));
  }
}

bool Measure::PageStep(std::int16_t nextStep) {
  const bool firstPage = currentStep_ == 1;
  okToBack_ = !firstPage;
  Wizard().PageLoad(currentStep_);
  WaitForOperator();
  if (terminated_) return false;
  if (firstPage) {
    // The first page has nothing to go back to.
    if (advance_) currentStep_ = nextStep;
    return false;
  }
  if (back_) currentStep_ = PopHistory();
  if (advance_) currentStep_ = nextStep;
  return false;
}

bool Measure::ToleranceStep() {
  okToBack_ = true;
  Wizard().PageLoad(currentStep_);
  WaitForOperator();
  for (;;) {
    if (terminated_) return false;
    if (back_) {
      currentStep_ = PopHistory();
      return false;
    }
    if (cancel_) return false;

    const std::optional<bool> clear = CheckClearance();
    if (terminated_) return false;
    // A button pressed while the host answered the probe query ended that
    // wait: Back and Cancel are honoured above, and a second Next asks the
    // host again, since only an answered query gives the probe's size.
    if (!clear.has_value()) continue;
    if (!*clear && AutoMode()) {
      const QString title = Wizard().Caption();
      ShowAgentMessage(text::GetResString(kNoClearance), text::mb::Information + text::mb::OkOnly, &title);
      // A Cancel of the host that came while the message was up ends the
      // job: the wait for the operator below would clear it.
      if (terminated_ || cancel_) return false;
      // Next set the hourglass; the operator stays on this page.
      Wizard().SetMousePointer(forms::PointerShape::Default);
      WaitForOperator();
      continue;
    }
    currentStep_ = 6;
    return false;
  }
}

void Measure::WaitForOperator() {
  advance_ = false;
  back_ = false;
  cancel_ = false;
  forms::WaitUntil([this] { return terminated_ || advance_ || back_ || cancel_; });
}

std::int16_t Measure::PopHistory() {
  // The page shown now is last; the one before it is where Back goes, and it
  // adds itself again when it loads.
  if (stepHistory_.size() < 2) {
    automation::Raise(automation::errc::SubscriptOutOfRange, QString::fromLatin1(kAgentErrorSource));
  }
  stepHistory_.pop_back();
  const std::int16_t previous = stepHistory_.back();
  stepHistory_.pop_back();
  return previous;
}

void Measure::ClearHistory() { stepHistory_.clear(); }

std::optional<double> Measure::ReadProbeSize() {
  InternalSendCommand(Variant(QStringLiteral("PR")));
  // A navigation flag set during the wait aborted the query (or came with
  // its answer): S7 may still hold an earlier answer, or none, and a probe
  // size read from it could let a hole pass that the probe does not clear.
  if (terminated_ || advance_ || back_ || cancel_) return std::nullopt;
  return automation::Get(Dravel(), QStringLiteral("S7")).ToDouble();
}

std::optional<bool> Measure::CheckClearance() {
  const std::optional<double> probeSize = ReadProbeSize();
  if (!probeSize.has_value()) return std::nullopt;
  const double probe = *probeSize;
  const double clearance = automation::Get(Dravel(), QStringLiteral("Clearance")).ToDouble();
  const ObjectRef library = Library();
  automation::Let(library, QStringLiteral("Clearance"), Variant(clearance));
  const bool inches = automation::Get(library, QStringLiteral("InchMode")).ToBool();
  if (!FeatureInternal()) return true;
  const double clearanceInUnit = inches ? clearance / kMillimetresPerInch : clearance;
  return automation::Get(library, QStringLiteral("Diameter")).ToDouble() > 2 * clearanceInUnit + probe;
}

void Measure::CopyHostFeature() {
  const ObjectRef coreData = Dravel();
  auto value = [&coreData](std::int16_t item, std::int16_t column) {
    return automation::Get(coreData, QStringLiteral("s"), {Variant(item), Variant(column)}).ToDouble();
  };

  // s1 codes the plane as 2 XY, 3 YZ, 4 ZX.
  SetActivePlane(Variant(automation::Get(coreData, QStringLiteral("s1")).ToDouble() - 2).ToInteger());

  const ObjectRef library = Library();
  automation::Let(library, QStringLiteral("Diameter2"), Variant(value(0, 1) * 2));
  automation::Let(library, QStringLiteral("Diameter"), Variant(value(5, 1)));
  x_ = value(2, 1);
  y_ = value(3, 1);
  z_ = value(4, 1);

  struct Row {
    const char* key;
    std::int16_t item;
    bool withMinus;
  };
  static constexpr Row kRows[] = {{"X", 2, true}, {"Y", 3, true}, {"Z", 4, true},   {"R", 0, true},
                                  {"A", 1, true}, {"P", 9, false}, {"F", 13, false}, {"D", 5, true}};
  bool first = true;
  for (const Row& row : kRows) {
    const ObjectRef target = first ? Kestor() : Library();
    first = false;
    const Variant plus(value(row.item, 2));
    const Variant minus(row.withMinus ? value(row.item, 3) : 0.0);
    automation::Call(target, QStringLiteral("SetBPTolerances"), {Variant(QString::fromLatin1(row.key)), plus, minus});
  }

  automation::Let(library, QStringLiteral("Altitude"), automation::Get(coreData, QStringLiteral("Altitude")));
  automation::Let(library, QStringLiteral("LinearResolution"),
                  automation::Get(coreData, QStringLiteral("S6A"), {Variant(std::int16_t{1})}));
}

void Measure::ReportStepError(long number, const QString& description) {
  // An error after Terminate comes from the objects Terminate released; the
  // host has ended the job and hears nothing more.
  if (terminated_) return;
  try {
    const QString what = QStringLiteral("%1: \"%2\"").arg(number).arg(description);
    ShowAgentMessage(text::FormatResString(kStepFailed, Variant(what), Variant(QString::number(currentStep_))),
                     text::mb::Critical + text::mb::OkOnly, nullptr);
  } catch (...) {
    // The operator could not be told; the host still must be, or it waits
    // for the agent's end for ever.
  }
  try {
    ReportCompletion(true);
  } catch (...) {
    // Nothing is left to tell anyone.
  }
}

std::int16_t Measure::ShowAgentMessage(const QString& message, std::int16_t options, const QString* title) {
  ++messageDepth_;
  struct Leave {
    int& depth;
    ~Leave() { --depth; }
  } leave{messageDepth_};
  if (title == nullptr) return text::ShowMessage(message, options);
  return text::ShowMessage(message, options, *title);
}

}  // namespace corvimo::agent
