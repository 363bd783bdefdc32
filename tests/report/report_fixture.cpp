/*
 * Sets up the report window tests: SetUp fixes the screen, the user locale and the beep count, and
 * installs a window factory whose wizard is idle. StartHost builds an installation, a simulated
 * host and an initialized Measure agent, then caches the agent's library and core-data objects;
 * MeasureBoltCircle, RunReport and PostRecords all drive those objects. RunReport queues modal
 * answers, invokes the report window and afterwards drains the library's record list. TearDown
 * terminates the agent and releases what StartHost made before restoring the global settings.
 * Static helpers find report controls by name and add a test failure when no control of the
 * expected type is found.
 */
#include "report_fixture.h"

#include "agent/idle_wizard.h"
#include "automation/class_registry.h"
#include "forms/beep.h"
#include "host/command_executor.h"
#include "support/bolt_circle.h"
#include "support/modal_answers.h"
#include "support/modal_fallback.h"
#include "support/scripted_machine.h"
#include "sys/locale.h"
#include "text/message_box.h"
#include "text/string_res.h"

#include <QAbstractScrollArea>
#include <QTest>

namespace corvimo::report::testing {
namespace {

using automation::ByRef;
using automation::Call;
using automation::Get;
using automation::Let;
using automation::Variant;

// Milliseconds each queued modal answer is given; the report window's own fallback in RunReport
// gets 5000 more, so 25000.
constexpr int kReportFallbackMs = 20000;

}  // namespace

void ReportWindowTest::SetUp() {
  // Screen and locale are process-wide, so each test pins them here and TearDown resets both.
  forms::Screen::SetForTesting(1024, 768, 15);
  sys::SetUserLocaleForTesting(1033, QLatin1Char('.'));
  // The beep count is global; resetting it lets a test count only the beeps its own typing caused.
  forms::ResetBeepCount();
  agent::WindowFactory factory;
  factory.wizard = [] { return std::make_unique<agent::IdleWizard>(); };
  // The scoped factory is built in place and lives until TearDown resets the optional.
  windows_.emplace(factory);
}

void ReportWindowTest::TearDown() {
  // Terminate is called only if StartHost got as far as setting the agent; a test that failed
  // earlier leaves agentRef_ empty.
  if (agentRef_) Call(agentRef_, QStringLiteral("Terminate"));
  // Objects obtained from the agent go first, then the agent, and the host before the
  // installation, since the host was built with a pointer into the installation.
  library_.reset();
  coreData_.reset();
  agentRef_.reset();
  agent_.reset();
  host_.reset();
  install_.reset();
  windows_.reset();
  text::SetMessageBoxTouch(false);
  text::ResetStringResForTesting();
  sys::SetUserLocaleForTesting(0, QChar());
  forms::Screen::ResetForTesting();
  // Lets queued events run before the next test starts.
  forms::DoEvents();
}

void ReportWindowTest::StartHost(const host::InstallationOptions& installation,
                                 host::SimulatedHostOptions options) {
  install_ = std::make_unique<test::HostInstallation>(installation);
  // A failed ASSERT only returns from this helper; callers check HasFatalFailure afterwards, as
  // MeasureOn does.
  ASSERT_TRUE(install_->Ok()) << install_->Error().toStdString();
  // The context points at the installation; the test's settings decide the
  // rest.
  options.context.programInformationFile = install_->Get().programInformationFile;
  options.context.userKey = install_->Get().userKey;
  host_ = std::make_unique<host::SimulatedHost>(&install_->Get(), options);
  agent_ = std::make_shared<agent::Measure>();
  // The same agent is held twice: as an automation reference for calls by name, and typed, for the
  // arguments RunReport passes to Invoke.
  agentRef_ = agent_;
  host_->Context()->SetAgent(agentRef_);
  // If Initialize returns false, setup stops with a fatal failure before library_ and coreData_
  // are fetched, so both stay empty.
  ASSERT_TRUE(
      Call(agentRef_, QStringLiteral("Initialize"), {Variant(host_->ContextObject()), Variant("CIRCLE")})
          .ToBool());
  library_ = Get(agentRef_, QStringLiteral("Kestor")).ToObject();
  coreData_ = Get(agentRef_, QStringLiteral("Dravel")).ToObject();
}

void ReportWindowTest::MeasureBoltCircle() {
  // Each command the library builds is posted through the agent, and S0 must read 0 afterwards.
  // The ASSERT leaves only the lambda, hence the fatal-failure check after the call.
  test::MeasureBoltCircle(library_, coreData_, [this](const QString& command) {
    Call(agentRef_, QStringLiteral("InternalSendCommand"), {Variant(command), Variant(false)});
    ASSERT_EQ(Get(coreData_, QStringLiteral("S0")).ToLong(), 0) << command.toStdString();
  });
  if (::testing::Test::HasFatalFailure()) return;
  // The report shows the pattern circle's diameter where a hole's would be.
  Let(library_, QStringLiteral("Diameter"), Get(library_, QStringLiteral("Diameter2")));
}

void ReportWindowTest::SetTolerancing(bool limits, bool mmc) {
  // Both flags are stored in the block as 1 or 0.
  host_->Store()->Modify([&](host::CoreDataBlock& block) {
    block.limitTolerancing = limits ? 1 : 0;
    block.mmcTolerancing = mmc ? 1 : 0;
  });
  host_->Cmm()->PresetCurrentFeature();
}

void ReportWindowTest::RefuseCommands(const QStringList& refused) {
  // Replaces the context's executor until another SetExecutor call; the scripted machine runs
  // against the same host.
  host_->Context()->SetExecutor(std::make_shared<test::ScriptedMachine>(*host_, test::Refuse(refused)));
}

void ReportWindowTest::MeasureOn(const host::InstallationOptions& installation,
                                 host::SimulatedHostOptions options) {
  StartHost(installation, std::move(options));
  // Without this check, MeasureBoltCircle would call into an empty library_ after a failed start.
  if (::testing::Test::HasFatalFailure()) return;
  MeasureBoltCircle();
}

ReportRun ReportWindowTest::RunReport(const std::function<void(FormInspectionRpt&)>& operate,
                                      std::vector<std::function<void(forms::Form&)>> more,
                                      std::vector<std::function<void(forms::Form&)>> before) {
  ReportRun run;
  auto window = std::make_unique<FormInspectionRpt>();
  // Answers are used in the order queued: the `before` answers, then the report's own, then the
  // `more` answers.
  test::ModalAnswers answers(kReportFallbackMs);
  FormInspectionRpt* report = window.get();
  for (auto& answer : before) answers.Then(std::move(answer));
  // If another window comes first, operate is skipped rather than run on the wrong form. Capturing
  // operate by reference is valid because Invoke returns before RunReport does.
  answers.Then([&operate, report](forms::Form& form) {
    EXPECT_EQ(&form, report) << "the first modal window is not the report";
    if (&form == report) operate(*report);
  });
  for (auto& answer : more) answers.Then(std::move(answer));
  // The report window's own fallback: its answer may have shown further
  // windows, whose fallbacks cover only themselves.
  test::ModalFallback fallback(kReportFallbackMs + 5000);

  std::int16_t mode = 0;
  bool touch = agent_->Touch();
  bool large = agent_->Large();
  run.result = window->Invoke(mode, agentRef_, run.featureName, touch, large, *agent_->SavedRows(),
                              *agent_->SavedColumns());
  // An answer left over means a window the test expected never appeared.
  EXPECT_EQ(answers.Pending(), 0) << "answers left unused";
  // The window is destroyed before its records are read from the library.
  window.reset();

  Variant record;
  // GetNextRecord fills record through the reference and returns false once the list is empty.
  // Each record is an array whose element 1 is its text, for example "DV 2,1,10.5".
  while (Call(library_, QStringLiteral("GetNextRecord"), {ByRef(record)}).ToBool()) {
    run.records << record.ToArray().At(1).ToString();
  }
  return run;
}

void ReportWindowTest::PostRecords(const QStringList& records) {
  for (const QString& record : records) {
    // This call passes only the command, unlike MeasureBoltCircle. EXPECT rather than ASSERT keeps
    // posting the rest after one record fails.
    Call(agentRef_, QStringLiteral("InternalSendCommand"), {Variant(record)});
    EXPECT_EQ(Get(coreData_, QStringLiteral("S0")).ToLong(), 0) << record.toStdString();
  }
}

double ReportWindowTest::HostValue(int row, int column) const { return host_->Store()->Value(row, column); }

void ReportWindowTest::SetHostValue(int row, int column, double value) {
  host_->Store()->SetValue(row, column, value);
}

// Take HostCommandCount() before an action and pass it here to get only that action's commands. A
// `from` at or past the end gives an empty list.
QStringList ReportWindowTest::HostCommands(std::size_t from) const {
  QStringList texts;
  const auto& commands = host_->Context()->Commands();
  for (std::size_t i = from; i < commands.size(); ++i) texts << commands[i].text;
  return texts;
}

std::size_t ReportWindowTest::HostCommandCount() const { return host_->Context()->Commands().size(); }

forms::TextBox* ReportWindowTest::Box(forms::Form& form, const char* name, int index) {
  // dynamic_cast yields nullptr both when no control has the name and when it has another type.
  // The failure message names the control and its index, and callers receive nullptr.
  auto* box = dynamic_cast<forms::TextBox*>(form.FindControl(QString::fromLatin1(name), index));
  EXPECT_NE(box, nullptr) << name << "(" << index << ")";
  return box;
}

forms::CheckBox* ReportWindowTest::Check(forms::Form& form, const char* name) {
  auto* box = dynamic_cast<forms::CheckBox*>(form.FindControl(QString::fromLatin1(name)));
  EXPECT_NE(box, nullptr) << name;
  return box;
}

forms::CommandButton* ReportWindowTest::Button(forms::Form& form, const char* name) {
  auto* button = dynamic_cast<forms::CommandButton*>(form.FindControl(QString::fromLatin1(name)));
  EXPECT_NE(button, nullptr) << name;
  return button;
}

forms::ComboBox* ReportWindowTest::Combo(forms::Form& form, const char* name) {
  auto* combo = dynamic_cast<forms::ComboBox*>(form.FindControl(QString::fromLatin1(name)));
  EXPECT_NE(combo, nullptr) << name;
  return combo;
}

forms::Label* ReportWindowTest::Caption(forms::Form& form, const char* name) {
  auto* label = dynamic_cast<forms::Label*>(form.FindControl(QString::fromLatin1(name)));
  EXPECT_NE(label, nullptr) << name;
  return label;
}

forms::PictureBox* ReportWindowTest::Picture(forms::Form& form, const char* name, int index) {
  auto* picture = dynamic_cast<forms::PictureBox*>(form.FindControl(QString::fromLatin1(name), index));
  EXPECT_NE(picture, nullptr) << name;
  return picture;
}

QStringList ReportWindowTest::RowTitles(forms::Form& form) {
  QStringList titles;
  // The grid shows four lines, so indices 0 to 3 of the txtRowTitle array.
  for (int line = 0; line < 4; ++line) titles << Box(form, "txtRowTitle", line)->Text();
  return titles;
}

QStringList ReportWindowTest::ColumnTitles(forms::Form& form) {
  QStringList titles;
  // One title per grid position, indices 0 to 5.
  for (int p = 0; p < 6; ++p) titles << Box(form, "txtColTitle", p)->Text();
  return titles;
}

QString ReportWindowTest::Str(std::int32_t n) { return text::GetResString(n); }

void ClickText(forms::Control* box) {
  ASSERT_NE(box, nullptr);
  QWidget* target = box->Widget();
  // For a multi-line box the click goes to the viewport, at the centre of the target's rect.
  if (auto* area = qobject_cast<QAbstractScrollArea*>(target)) target = area->viewport();
  QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->rect().center());
}

}  // namespace corvimo::report::testing
