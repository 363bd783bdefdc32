#pragma once

#include "agent/agent_windows.h"
#include "agent/measure.h"
#include "automation/dispatch.h"
#include "forms/forms.h"
#include "host/installation.h"
#include "host/simulated_host.h"
#include "report/report_window.h"
#include "support/context_server_stub.h"
#include "support/host_installation.h"
#include "support/printers.h"
#include "support/scoped_window_factory.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The report window's tests run it as the agent does: a real Measure,
// initialized by a simulated host, measures the host's bolt circle (the
// feature command library builds the commands, each one posted through the
// agent's InternalSendCommand), and then the test opens the report window on
// that agent and works it as an operator would.
//
// The agent's wizard stays idle here, so its step machine never starts and
// the test is the one that opens the report.
namespace corvimo::report::testing {

struct ReportRun {
  std::int16_t result = 0;
  QString featureName;
  // The records the window appended to the library's list, in order.
  QStringList records;
};

class ReportWindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Lays out an installation, wires a simulated host to it and initializes
  // a real agent on the host's context.
  void StartHost(const host::InstallationOptions& installation = {}, host::SimulatedHostOptions options = {});
  // Measures the pattern on the machine through the agent, as the
  // measurement run does, and leaves the library as the run leaves it for
  // the report.
  void MeasureBoltCircle();
  // The host's tolerancing of the current feature; the host lays out the
  // feature's nominals and tolerances again for it. Before measuring.
  void SetTolerancing(bool limits, bool mmc);
  // From now on the machine refuses the commands of this text (status 2),
  // as a host that cannot evaluate them; it runs every other command.
  void RefuseCommands(const QStringList& refused);
  // StartHost and MeasureBoltCircle in one.
  void MeasureOn(const host::InstallationOptions& installation = {}, host::SimulatedHostOptions options = {});

  // Opens a report window on the agent and runs `operate` on it once it is
  // shown; `more` answers the modal windows that appear after it (message
  // boxes, keypad, keyboard), in order, and `before` those that appear
  // before it. A window still open after the fallback time is closed and the
  // test fails.
  ReportRun RunReport(const std::function<void(FormInspectionRpt&)>& operate,
                      std::vector<std::function<void(forms::Form&)>> more = {},
                      std::vector<std::function<void(forms::Form&)>> before = {});

  // Posts the appended records through the agent, as the run does after OK.
  void PostRecords(const QStringList& records);

  // The host's side.
  double HostValue(int row, int column) const;
  void SetHostValue(int row, int column, double value);
  // The commands posted to the host from the index on.
  QStringList HostCommands(std::size_t from = 0) const;
  std::size_t HostCommandCount() const;
  QString InfoFile() const { return install_->Get().programInformationFile; }

  const automation::ObjectRef& Agent() const { return agentRef_; }
  agent::Measure& Measure() const { return *agent_; }
  host::SimulatedHost& Host() const { return *host_; }
  const host::Installation& Installation() const { return install_->Get(); }

  // Controls of a report window by name.
 public:
  static forms::TextBox* Box(forms::Form& form, const char* name, int index = -1);
  static forms::TextBox* DataBox(forms::Form& form, int line, int position) {
    return Box(form, "txtData", line * 6 + position);
  }
  static forms::CheckBox* Check(forms::Form& form, const char* name);
  static forms::CommandButton* Button(forms::Form& form, const char* name);
  static forms::ComboBox* Combo(forms::Form& form, const char* name);
  static forms::Label* Caption(forms::Form& form, const char* name);
  static forms::PictureBox* Picture(forms::Form& form, const char* name, int index = -1);
  // The four row titles and the six column titles as shown.
  static QStringList RowTitles(forms::Form& form);
  static QStringList ColumnTitles(forms::Form& form);

  // The text of a string in the current language.
  static QString Str(std::int32_t n);

 protected:
  test::ContextServerStub contextServer_;
  std::optional<test::ScopedWindowFactory> windows_;  // from SetUp to TearDown
  std::unique_ptr<test::HostInstallation> install_;
  std::unique_ptr<host::SimulatedHost> host_;
  std::shared_ptr<agent::Measure> agent_;
  automation::ObjectRef agentRef_;
  automation::ObjectRef library_;
  automation::ObjectRef coreData_;
};

// A click into a text box where the operator clicks: on its text area (a
// multi-line box is a scroll area, and the click lands on its viewport).
void ClickText(forms::Control* box);

}  // namespace corvimo::report::testing
