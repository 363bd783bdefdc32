#pragma once

#include "agent/agent_windows.h"
#include "automation/collection.h"
#include "automation/dispatch.h"
#include "automation/variant.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace corvimo::forms {
class Form;
}  // namespace corvimo::forms

namespace corvimo::touch {
class FormKeypad;
class FormKeyboard;
}  // namespace corvimo::touch

// The measuring agent. A host creates it by its ProgID, hands it its context
// and a command string ("CIRCLE" or "RECTANGLE") through Initialize, and from
// then on the agent runs the job by itself: the wizard window's first timer
// tick calls MainThread, which walks the wizard's pages, measures the pattern
// through the host's feature command library and context, shows the report of
// a bolt circle and tells the host AgentComplete at the end.
//
// Everything runs on the one GUI thread. The waits (for the operator, for a
// posted command, for a modal window) process events, so the host's calls
// (CommandComplete, Terminate, ShowSelf, Cancel = True) and the wizard's
// buttons run nested inside them and only set flags that the waiting code
// reads when it wakes. The waits block until an event arrives; none polls.
//
// Once the host has called Terminate the agent makes no further call on its
// host: every post is skipped, every wait ends, and the step machine returns
// without a message and without AgentComplete.
//
// The automation interface _Measure has 65 members, declared in interface
// order with dispatch ids 0 to 64 (measure_interface.cpp).
namespace corvimo::agent {

inline constexpr const char* kMeasureProgId = "Corvimo.Measure";

// Registers the in-process factory for "Corvimo.Measure".
void RegisterMeasureClass();

// Pattern kinds the host's feature command library knows.
inline constexpr std::int16_t kBoltCircle = 14;
inline constexpr std::int16_t kRectangularPattern = 15;

// The error number and source the agent reports its own failures with.
inline constexpr long kAgentErrorNumber = 5000;
inline constexpr const char* kAgentErrorSource = "Corvimo.Measure";

class Measure : public automation::DispatchObject<Measure> {
 public:
  static const automation::MemberTable<Measure>& Members();

  Measure();
  ~Measure() override;
  Measure(const Measure&) = delete;
  Measure& operator=(const Measure&) = delete;

  // --- The host's members -------------------------------------------------
  bool Initialize(const automation::ObjectRef& obj, const QString& sCmd);
  void Terminate();
  void ShowSelf();
  void PostEnable();
  void PostDisable();
  // Any identifier, of any type: it is not looked at.
  void CommandComplete(const automation::Variant& lID);

  // --- Host objects -------------------------------------------------------
  const automation::ObjectRef& Context() const { return hostContext_; }
  // The feature command library and the core data, created on first use.
  automation::ObjectRef Kestor();
  automation::ObjectRef Dravel();
  bool DCCAvailable();

  // --- Step machine (step_machine.cpp) -------------------------------------
  void MainThread();
  void AddHistory(std::int16_t iValue);

  // --- Command posting (command_posting.cpp) --------------------------------
  // Posts one command and waits for its completion; vError Missing lets the
  // host report a failed command itself, False leaves that to the agent.
  void InternalSendCommand(const automation::Variant& v,
                           const automation::Variant& vError = automation::Variant::Missing());

  // The other messages to the host; each does nothing once the agent is
  // terminated or has no context. Not on the automation interface.
  void ReportCompletion(bool bCancelledOrFailed);
  void PostInstructions(const automation::Variant& instructions);
  void AbortCommand(std::int32_t id);
  // Returns the host's identifier of the command, 0 when nothing was posted.
  std::int32_t PostCommand(const automation::Variant& command, bool& notify);
  void PostPriorityCommand(const automation::Variant& command);

  // --- Fields and properties ------------------------------------------------
  bool CancelFlag() const { return cancel_; }
  void SetCancelFlag(bool value) { cancel_ = value; }
  bool BackFlag() const { return back_; }
  void SetBackFlag(bool value) { back_ = value; }
  bool AdvanceFlag() const { return advance_; }
  void SetAdvanceFlag(bool value) { advance_ = value; }
  std::int16_t Mode() const { return mode_; }
  void SetMode(std::int16_t mode) { mode_ = mode; }
  bool AutoMode() const { return mode_ == 1; }
  bool FeatureInternal() const;
  const QString& ActivePlane() const { return activePlane_; }
  void SetActivePlane(std::int16_t iValue);
  void AxisCount(std::int16_t iAxis, std::int16_t iValue);
  void SetOrder(std::int16_t iIndex);
  std::int16_t PointsNeeded() const { return pointsNeeded_; }
  void SetPointsNeeded(std::int16_t value) { pointsNeeded_ = value; }
  // Held in the library in millimetres, given in the host's unit.
  double Altitude();
  void SetAltitude(double value);
  double X() const { return x_; }
  double Y() const { return y_; }
  double Z() const { return z_; }
  void SetX(double value) { x_ = value; }
  void SetY(double value) { y_ = value; }
  void SetZ(double value) { z_ = value; }
  bool OkToBack() const { return okToBack_; }
  const QString& ProbeCompType() const { return probeCompType_; }
  void SetProbeCompType(std::int16_t iValue);
  std::int16_t Resolution();
  std::int32_t Title() const { return title_; }
  void SetTolerance(const QString& sKey, double dValue);
  bool ReportCircles() const { return reportCircles_; }
  void SetReportCircles(bool value) { reportCircles_ = value; }
  // The axis normal to the working plane; "" before a plane is chosen.
  QString ClearDirection() const;
  void SetClearDirection(const QString& sDirection);
  bool Touch() const { return touch_; }
  bool Large() const { return large_; }
  void TouchKeyPad(const QString& sPrompt, const automation::ObjectRef& ctrl);
  void TouchKeyboard(const QString& sPrompt, const automation::ObjectRef& ctrl);

  // --- Inspection defaults (job_defaults.cpp) ---------------------------------
  void LoadInspectionDefaults();
  void SaveInspectionDefaults();
  QString MakeFeatureNamePrefix();

  // --- State a test reads ----------------------------------------------------
  std::int16_t PatternKind() const { return patternKind_; }
  std::int16_t CurrentStep() const { return currentStep_; }
  const std::vector<std::int16_t>& StepHistory() const { return stepHistory_; }
  bool Terminated() const { return terminated_; }
  bool CommandPending() const { return commandPending_; }
  std::int32_t CommandId() const { return commandId_; }
  bool HasWizard() const { return wizardForm_ != nullptr; }
  const std::shared_ptr<automation::Collection>& SavedRows() const { return savedRows_; }
  const std::shared_ptr<automation::Collection>& SavedColumns() const { return savedColumns_; }

 private:
  // Reports an error to the host as event 9; ignores every error of its own.
  void PostError(long number, const QString& source, const QString& description);
  // Unloads and drops the wizard window, drops the host objects.
  void ReleaseAll();
  // The modal windows of the job open now, the innermost last: every window
  // shown modally since MainThread began, whoever of the agent's windows
  // showed it (a message box of the wizard or the report window, the
  // keyboard the report window opened, the report itself).
  std::vector<forms::Form*> ModalWindowsOfTheJob() const;
  // Ends every modal window of the job, the innermost first (Terminate).
  void CloseModalWindows();
  // The wizard window; raises 91 when it is gone (after Terminate).
  WizardWindow& Wizard();
  // The agent as an automation reference, for the windows it hands itself to.
  automation::ObjectRef Self();
  // The library reference, raising 91 when there is none.
  const automation::ObjectRef& Library() const;

  // Step machine.
  bool RunStep();
  bool PageStep(std::int16_t nextStep);
  bool ToleranceStep();
  void WaitForOperator();
  std::int16_t PopHistory();
  void ClearHistory();
  // Nothing when the probe query did not give the probe's size: the host
  // terminated the agent, or the operator pressed a button meanwhile.
  std::optional<bool> CheckClearance();
  std::optional<double> ReadProbeSize();
  void CopyHostFeature();
  void ReportStepError(long number, const QString& description);
  std::int16_t ShowAgentMessage(const QString& text, std::int16_t options, const QString* title);


  // Measurement run (measurement_run.cpp).
  bool RunMeasurement();
  bool RestartAtStepOne();
  automation::Variant BuildInstructionArray(const QString& featureName);

  std::int16_t currentStep_ = 0;
  std::int16_t mode_ = 0;
  QString probeCompType_;
  QString activePlane_;
  std::int16_t patternKind_ = 0;
  std::int16_t pointsNeeded_ = 0;
  double x_ = 0;
  double y_ = 0;
  double z_ = 0;
  std::int32_t title_ = 0;
  bool reportCircles_ = false;
  bool okToBack_ = false;
  bool advance_ = false;
  bool back_ = false;
  bool cancel_ = false;
  bool commandPending_ = false;
  bool terminated_ = false;
  std::int32_t commandId_ = 0;
  bool touch_ = false;
  bool large_ = false;
  std::vector<std::int16_t> stepHistory_;
  std::shared_ptr<automation::Collection> savedRows_;
  std::shared_ptr<automation::Collection> savedColumns_;

  automation::ObjectRef hostContext_;
  automation::ObjectRef coreData_;
  automation::ObjectRef featureLibrary_;

  std::unique_ptr<WizardWindow> wizardForm_;
  // A wizard released while MainThread runs (the host terminated the agent
  // in one of its waits): MainThread runs inside the wizard's own timer tick,
  // and the wizard's handlers may be further up the stack, so the window is
  // unloaded at once but deleted only when MainThread has returned.
  std::unique_ptr<WizardWindow> retiredWizard_;
  int mainThreadDepth_ = 0;

  // The modal windows open now, so that ShowSelf can bring them forward and
  // Terminate can close them.
  std::shared_ptr<touch::FormKeypad> keypadForm_;
  std::shared_ptr<touch::FormKeyboard> keyboardForm_;
  ReportWindow* reportForm_ = nullptr;
  int messageDepth_ = 0;
  // The modal windows that were open when MainThread began: the host's, not
  // the job's.
  std::vector<forms::Form*> modalBeforeTheJob_;
};

}  // namespace corvimo::agent
