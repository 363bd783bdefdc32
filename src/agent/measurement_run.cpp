// Step 6: the wizard's choices go to the feature command library, the
// library builds the measuring commands, the agent posts them one by one and
// checks the host's status after each; a bolt circle then shows its report,
// whose records are posted next; the host gets the whole instruction list.
#include "agent/measure.h"

#include "agent/report_format.h"
#include "automation/error.h"
#include "forms/released_now.h"
#include "text/message_box.h"
#include "text/string_res.h"

namespace corvimo::agent {

using automation::ByRef;
using automation::ObjectRef;
using automation::Variant;

namespace {

constexpr std::int32_t kListRefused = 119045;
constexpr std::int32_t kCommandFailed = 119049;

// A record of the library's list: element 0 its flags, element 1 its text.
// Bit 0 marks a command to post, bit 2 one that is only listed.
struct Record {
  std::int32_t flags = 0;
  QString text;
  bool Postable() const { return (flags & 1) != 0 && (flags & 4) == 0; }
};

// The library's next record; false at the end of the list.
bool NextRecord(const ObjectRef& library, Record& record) {
  Variant data;
  if (!automation::Call(library, QStringLiteral("GetNextRecord"), {ByRef(data)}).ToBool()) return false;
  const automation::SafeArray& array = data.ToArray();
  const std::int32_t lower = array.LBound();
  record.flags = array.At(lower).ToLong();
  record.text = array.At(lower + 1).ToString();
  return true;
}

// Releases the report window's slot when Invoke returns, also by an error.
class ReportSlot {
 public:
  ReportSlot(ReportWindow*& slot, ReportWindow* window) : slot_(slot) { slot_ = window; }
  ~ReportSlot() { slot_ = nullptr; }
  ReportSlot(const ReportSlot&) = delete;
  ReportSlot& operator=(const ReportSlot&) = delete;

 private:
  ReportWindow*& slot_;
};

}  // namespace

bool Measure::RunMeasurement() {
  okToBack_ = true;
  Wizard().DisableAll(true);

  const ObjectRef library = Library();
  automation::Let(library, QStringLiteral("ActivePlane"), Variant(activePlane_));
  automation::Let(library, QStringLiteral("ProbeCompType"), Variant(probeCompType_));
  Variant x(x_);
  Variant y(y_);
  Variant z(z_);
  automation::Call(library, QStringLiteral("SetFirstPosition"), {ByRef(x), ByRef(y), ByRef(z)});
  x_ = x.ToDouble();
  y_ = y.ToDouble();
  z_ = z.ToDouble();
  automation::Let(library, QStringLiteral("AutoMode"), Variant(AutoMode()));

  const QString userKey = automation::Get(hostContext_, QStringLiteral("UserKey")).ToString();
  const QString format = MakeReportFormat(userKey, reportCircles_, activePlane_);
  if (reportCircles_) {
    automation::Let(library, QStringLiteral("LinearResolution"),
                    automation::Get(Dravel(), QStringLiteral("S6A"), {Variant(std::int16_t{1})}));
  }
  automation::Let(library, QStringLiteral("BPFormat"), Variant(format));

  QString name;
  automation::Let(library, QStringLiteral("FeatureNamePrefix"), Variant(MakeFeatureNamePrefix()));

  Variant points(pointsNeeded_);
  const std::int16_t built = automation::Call(library, QStringLiteral("MakeCommandList"), {ByRef(points)}).ToInteger();
  pointsNeeded_ = points.ToInteger();
  if (built == 1) {
    ShowAgentMessage(text::GetResString(kListRefused), text::mb::Critical + text::mb::OkCancel, nullptr);
    if (!terminated_) cancel_ = true;
    return false;
  }

  // The measuring commands. The agent reads each command's status itself.
  automation::Call(library, QStringLiteral("ResetCommandList"));
  Record record;
  while (!terminated_ && NextRecord(library, record)) {
    if (!record.Postable()) continue;
    InternalSendCommand(Variant(record.text), Variant(false));
    // A Cancel that aborted the command ends the run; the next post would
    // clear the flag and measure on as if nobody had asked.
    if (terminated_ || cancel_) return false;
    const std::int32_t status = automation::Get(Dravel(), QStringLiteral("S0")).ToLong();
    if (status != 0) {
      const QString title = Wizard().Caption();
      const std::int16_t answer = ShowAgentMessage(text::FormatResString(kCommandFailed, Variant(status)),
                                                   text::mb::Question + text::mb::YesNo, &title);
      if (terminated_) return false;
      if (answer == text::mbresult::No) {
        // Back to the tolerance page, which adds itself to the history again.
        if (!stepHistory_.empty()) stepHistory_.pop_back();
        currentStep_ = patternKind_ == kRectangularPattern ? 9 : 5;
        Wizard().DisableAll(false);
      } else {
        cancel_ = true;
      }
      return false;
    }
  }
  if (cancel_ || terminated_) return false;

  std::int16_t result = report_result::Ok;
  // The report shows the pattern circle's diameter where a hole's would be,
  // and the list is finished with it, whatever the report's button. The
  // hole diameter the operator entered comes back when the wizard starts
  // over (Repeat, Remeasure), since the next measurement starts from the
  // library's values.
  Variant holeDiameter;
  auto restoreHoleDiameter = [&library, &holeDiameter] {
    automation::Let(library, QStringLiteral("Diameter"), holeDiameter);
  };
  if (patternKind_ == kBoltCircle) {
    Wizard().Hide();
    holeDiameter = automation::Get(library, QStringLiteral("Diameter"));
    automation::Let(library, QStringLiteral("Diameter"), automation::Get(library, QStringLiteral("Diameter2")));

    std::unique_ptr<ReportWindow> report = CurrentWindowFactory().report();
    {
      ReportSlot slot(reportForm_, report.get());
      std::int16_t mode = 0;
      bool touch = touch_;
      bool large = large_;
      result = report->Invoke(mode, Self(), name, touch, large, *savedRows_, *savedColumns_);
    }
    report.reset();
    // The report window's show has returned; its widgets go now, not when
    // the job ends (the operator may repeat the measurement all shift long).
    forms::DeleteReleasedNow();
    if (terminated_) return false;
    if (result == report_result::Remeasure) {
      restoreHoleDiameter();
      return RestartAtStepOne();
    }
    if (result == report_result::Cancel) {
      cancel_ = true;
      return false;
    }

    // The report records the window appended behind the records read so far;
    // the host reports their failures itself.
    while (!terminated_ && NextRecord(library, record)) {
      if (!record.Postable()) continue;
      InternalSendCommand(Variant(record.text));
      if (terminated_ || cancel_) return false;
    }
    if (terminated_) return false;
  } else {
    name = automation::Get(library, QStringLiteral("FeatureNamePrefix")).ToString();
  }

  automation::Call(library, QStringLiteral("FinishCommandList"));
  PostInstructions(BuildInstructionArray(name));

  if (patternKind_ == kRectangularPattern || result != report_result::Repeat) return true;
  if (terminated_) return false;
  restoreHoleDiameter();
  return RestartAtStepOne();
}

bool Measure::RestartAtStepOne() {
  Wizard().DisableAll(false);
  Wizard().Show();
  currentStep_ = 1;
  return false;
}

Variant Measure::BuildInstructionArray(const QString& featureName) {
  // Two walks of the finished list: one to size the array, one to fill it.
  const ObjectRef library = Library();
  Record record;
  std::int32_t count = 0;
  automation::Call(library, QStringLiteral("ResetCommandList"));
  while (NextRecord(library, record)) {
    if (record.Postable()) ++count;
  }

  automation::SafeArray instructions = automation::SafeArray::OneDim(0, count + 1);
  instructions.At(0) = Variant(QStringLiteral("3"));
  instructions.At(1) = Variant(featureName + QStringLiteral("Measure"));
  std::int32_t next = 2;
  automation::Call(library, QStringLiteral("ResetCommandList"));
  while (next <= count + 1 && NextRecord(library, record)) {
    if (record.Postable()) instructions.At(next++) = Variant(record.text);
  }
  return Variant(std::move(instructions));
}

}  // namespace corvimo::agent
