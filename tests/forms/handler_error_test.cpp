/*
 * Tests what happens when an event handler throws. The error goes to the handler-error reporter as
 * "Form.Control" or "Form.Event" with a description, and the window keeps answering. Automation
 * errors, standard exceptions and other thrown values are each described differently.
 * CollectedErrors swaps in a reporter that records into a list and puts the old one back on
 * destruction. The tests also check the default reporter, which writes a Qt warning, and the test
 * main's reporter, which fails the running test. A HandlerErrorCapture takes the errors of
 * handlers that its own code sets off and hands back the first.
 */
#include "automation/error.h"
#include "forms/handler_errors.h"
#include "forms_fixture.h"

#include <QTest>
#include <QtGlobal>

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>

#include <stdexcept>

namespace corvimo::forms::testing {
namespace {

// Collects what reaches the reporter while it lives, then puts back the
// reporter it replaced (the test main's).
class CollectedErrors {
 public:
  // SetHandlerErrorReporter returns the reporter it replaces, which is kept and put back by the
  // destructor. Copying is deleted so only one object puts it back.
  CollectedErrors()
      : previous_(SetHandlerErrorReporter([this](const QString& where, const std::exception_ptr& error) {
          // Each entry reads "where | description", for example "FormFailing.cmdNext | Error 91
          // (FormFailing): Object variable not set".
          list << where + " | " + DescribeHandlerError(error);
        })) {}
  ~CollectedErrors() { SetHandlerErrorReporter(previous_); }
  CollectedErrors(const CollectedErrors&) = delete;
  CollectedErrors& operator=(const CollectedErrors&) = delete;

  QStringList list;

 private:
  HandlerErrorReporter previous_;
};

// A form whose Load can fail.
class FailingLoadForm : public TestForm {
 public:
  FailingLoadForm() : TestForm("FormFailing") {}
  bool failLoad = false;

 protected:
  void OnLoad() override {
    TestForm::OnLoad();
    // The raise comes after the base OnLoad, so "Load" is still logged before the failure.
    if (failLoad) automation::Raise(5000, "Corvimo.Measure", "settings unreadable");
  }
};

class HandlerErrorTest : public FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    box = form.Add<TextBox>("txtValue", {120, 120, 2400, 285});
    button = form.Add<CommandButton>("cmdNext", {120, 600, 1200, 360});
    timer = form.Add<Timer>("tmrStart");
  }
  FailingLoadForm form;
  TextBox* box = nullptr;
  CommandButton* button = nullptr;
  Timer* timer = nullptr;
};

TEST_F(HandlerErrorTest, AnErrorRaisedInAHandlerReachesTheReporterAndTheWindowGoesOn) {
  struct Case {
    const char* name;
    std::function<void()> arm;
    std::function<void()> trigger;
    QString expected;
  };
  // The cases cover each kind of thrown value: an automation error is described as "Error N
  // (source): text", a standard exception by its message, and anything else as an error of unknown
  // type.
  const Case cases[] = {
      {"automation error in a click",
       [this] { button->Click = [] { automation::Raise(91, "FormFailing", "Object variable not set"); }; },
       [this] { test::Click(button); },
       "FormFailing.cmdNext | Error 91 (FormFailing): Object variable not set"},
      {"standard exception in a key press",
       [this] { box->KeyPress = [](std::int16_t&) { throw std::runtime_error("bad key"); }; },
       [this] { test::Type(box, "7"); }, "FormFailing.txtValue | bad key"},
      {"anything else in a timer tick",
       [this] {
         timer->SetInterval(1);
         timer->Tick = [this] {
           // Disabling the timer before throwing limits it to one tick and lets the trigger's wait
           // end.
           timer->SetEnabled(false);
           throw 42;
         };
       },
       [this] { WaitUntil([this] { return !timer->Enabled(); }, 2000); },
       "FormFailing.tmrStart | an error of unknown type"},
      {"change raised by code in another handler",
       [this] {
         box->Change = [] { automation::Raise(13, "txtValue", "Type mismatch"); };
         // The Change error is raised inside SetText, called by this click. The click must carry
         // on, which the check after the loop confirms.
         button->Click = [this] {
           box->SetText("abc");
           form.log << "click went on";
         };
       },
       [this] { test::Click(button); }, "FormFailing.txtValue | Error 13 (txtValue): Type mismatch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The collector lives for a single case, so each case sees only its own error.
    CollectedErrors errors;
    c.arm();
    ShowActive(form);
    c.trigger();
    EXPECT_EQ(errors.list, QStringList{c.expected});
    EXPECT_TRUE(form.Visible());
    // The window still answers the operator.
    bool clicked = false;
    // A fresh Click replaces whatever the case set up, to show the button still works after the
    // error.
    button->Click = [&] { clicked = true; };
    test::Click(button);
    EXPECT_TRUE(clicked);
    // Hiding the form lets the next case's ShowActive show it again.
    form.Hide();
  }
  EXPECT_TRUE(form.log.contains("click went on")) << "the handler that set the text goes on";
}

TEST_F(HandlerErrorTest, AnErrorInAFormEventIsReportedWithTheEvent) {
  CollectedErrors errors;
  form.failLoad = true;
  form.Show();
  EXPECT_EQ(errors.list, QStringList{"FormFailing.Load | Error 5000 (Corvimo.Measure): settings unreadable"});
  EXPECT_TRUE(form.Visible()) << "the form shows as a form whose Load failed does";
}

TEST_F(HandlerErrorTest, TheDefaultReporterWritesTheErrorToTheLog) {
  // Static because the message handler is a captureless lambda and cannot capture a local.
  static QStringList logged;
  logged.clear();
  button->Click = [] { throw std::logic_error("out of order"); };
  ShowActive(form);
  // An empty reporter is expected to bring back the default, which writes a single warning with
  // the location and the message.
  const HandlerErrorReporter previous = SetHandlerErrorReporter({});
  const QtMessageHandler previousLog =
      qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtWarningMsg) logged << message;
      });
  test::Click(button);
  qInstallMessageHandler(previousLog);
  SetHandlerErrorReporter(previous);
  ASSERT_EQ(logged.size(), 1) << logged.join("\n").toStdString();
  EXPECT_TRUE(logged[0].contains("FormFailing.cmdNext")) << logged[0].toStdString();
  EXPECT_TRUE(logged[0].contains("out of order")) << logged[0].toStdString();
}

// The test main installs a reporter that fails the running test, so an error
// in a handler can never pass unseen.
TEST_F(HandlerErrorTest, TheTestMainFailsATestWhoseHandlerRaised) {
  button->Click = [] { automation::Raise(5, "cmdNext", "Invalid procedure call"); };
  ShowActive(form);
  ::testing::TestPartResultArray failures;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    test::Click(button);
  }
  // The test expects one failure, nonfatal, naming both the error text and the location.
  ASSERT_EQ(failures.size(), 1);
  EXPECT_TRUE(failures.GetTestPartResult(0).nonfatally_failed());
  EXPECT_THAT(failures.GetTestPartResult(0).message(), ::testing::HasSubstr("Invalid procedure call"));
  EXPECT_THAT(failures.GetTestPartResult(0).message(), ::testing::HasSubstr("FormFailing.cmdNext"));
}

// A capture takes the errors of the handlers that the code inside it sets
// off itself (the form's Load, a Change that SetText raises) and hands the
// first back to that code; a handler run by an event processed in a wait
// begun meanwhile still goes to the reporter.
TEST_F(HandlerErrorTest, ACaptureTakesTheErrorsOfTheHandlersItsCodeSetsOff) {
  CollectedErrors errors;
  form.failLoad = true;
  box->Change = [] { automation::Raise(13, "txtValue", "Type mismatch"); };
  timer->Tick = [this] {
    timer->SetEnabled(false);
    automation::Raise(6, "tmrStart", "Overflow");
  };
  std::exception_ptr first;
  {
    // Inside the capture, the Load error and the Change error go to the capture, and the first
    // one, Load's 5000, is kept. The timer's error comes from an event processed during WaitUntil,
    // so it still reaches the reporter.
    HandlerErrorCapture capture;
    form.Load();
    box->SetText("abc");
    timer->SetInterval(1);
    timer->SetEnabled(true);
    WaitUntil([this] { return !timer->Enabled(); }, 2000);
    first = capture.FirstError();
    EXPECT_THROW(capture.RethrowFirst(), automation::AutomationError);
  }
  EXPECT_EQ(DescribeHandlerError(first), "Error 5000 (Corvimo.Measure): settings unreadable");
  EXPECT_EQ(errors.list, QStringList{"FormFailing.tmrStart | Error 6 (tmrStart): Overflow"});
  // Past the capture, the reporter has them all again.
  box->SetText("def");
  // Once the capture has ended, the Change error from SetText is reported, making two entries.
  EXPECT_EQ(errors.list.size(), 2);
  HandlerErrorCapture none;
  // A capture that took no error rethrows nothing.
  EXPECT_NO_THROW(none.RethrowFirst());
}

}  // namespace
}  // namespace corvimo::forms::testing
