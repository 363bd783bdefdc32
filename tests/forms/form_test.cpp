/*
 * Tests how a dialog form behaves. They check the order of focus, mouse and click events, Enter
 * and Esc on default and cancel buttons, F1 help, activation, topmost windows, mouse pointers, the
 * errors raised by SetFocus and ShowModal, and modal showing. DialogTest builds two boxes and
 * OK/Cancel buttons, and its handlers write into form.log. That is the same list where TestForm
 * logs Load, Activate, QueryUnload and Unload, so one list shows how form and control events
 * interleave. Modal tests queue their actions with test::ModalAnswers before ShowModal, because
 * ShowModal does not return until the form is hidden or unloaded.
 */
#include <gtest/gtest-spi.h>

#include <QTest>
#include <QTimer>

#include "automation/error.h"
#include "forms_fixture.h"

namespace corvimo::forms::testing {
namespace {

// A dialog with an entry box and OK / Cancel, whose events are logged.
class DialogTest : public FormsTest {
 protected:
  // The base SetUp runs first, so the screen is at 15 twips per pixel before any control is
  // placed.
  void SetUp() override {
    FormsTest::SetUp();
    box = form.Add<TextBox>("txtValue", {120, 120, 2400, 285});
    second = form.Add<TextBox>("txtSecond", {120, 600, 2400, 285});
    ok = form.Add<CommandButton>("cmdOK", {2760, 1200, 1200, 360});
    cancel = form.Add<CommandButton>("cmdCancel", {4080, 1200, 1200, 360});
    // OK becomes the button that Enter presses and Cancel the one that Esc presses.
    ok->SetDefault(true);
    cancel->SetCancel(true);
    box->GotFocus = [this] { form.log << "box.GotFocus"; };
    box->LostFocus = [this] { form.log << "box.LostFocus"; };
    ok->MouseDown = [this](std::int16_t, std::int16_t, int, int) { form.log << "ok.MouseDown"; };
    ok->Click = [this] { form.log << "ok.Click"; };
    cancel->Click = [this] { form.log << "cancel.Click"; };
  }
  void ShowAndFocusBox() {
    ShowActive(form);
    box->SetFocus();
    // The log is cleared so each test sees only what happens after the box holds the focus, and
    // not Load, Activate or the first GotFocus.
    form.log.clear();
  }
  TestForm form;
  TextBox* box = nullptr;
  TextBox* second = nullptr;
  CommandButton* ok = nullptr;
  CommandButton* cancel = nullptr;
};

TEST_F(DialogTest, ClickingAButtonEndsTheBoxLostFocusBeforeTheClick) {
  ShowAndFocusBox();
  test::Click(ok);
  // The expected order is MouseDown first, then the box's LostFocus, then the Click.
  EXPECT_EQ(form.log, (QStringList{"ok.MouseDown", "box.LostFocus", "ok.Click"}));
}

TEST_F(DialogTest, EnterPressesTheDefaultButtonAfterTheBoxLostFocus) {
  ShowAndFocusBox();
  QTest::keyClick(box->Widget(), Qt::Key_Return);
  EXPECT_EQ(form.log, (QStringList{"box.LostFocus", "ok.Click"}));
}

TEST_F(DialogTest, AClickStillCountsOnceWhenLostFocusWaitsForEvents) {
  // This LostFocus processes events for 20 ms in the middle of the click, and the click must still
  // be logged exactly once.
  box->LostFocus = [this] {
    form.log << "box.LostFocus";
    WaitUntil([] { return false; }, 20);  // as a box that sends its value to the host does
  };
  ShowAndFocusBox();
  test::Click(ok);
  EXPECT_EQ(form.log, (QStringList{"ok.MouseDown", "box.LostFocus", "ok.Click"}));
}

TEST_F(DialogTest, EnterDoesNotPressADefaultButtonThatLostFocusDisabled) {
  // Disabling OK inside LostFocus means Enter must check the button again after LostFocus has run,
  // and then press nothing.
  box->LostFocus = [this] { ok->SetEnabled(false); };
  ShowAndFocusBox();
  QTest::keyClick(box->Widget(), Qt::Key_Return);
  EXPECT_TRUE(form.log.isEmpty()) << form.log.join(", ").toStdString();
}

TEST_F(DialogTest, EscPressesTheCancelButtonAndLeavesTheFocus) {
  ShowAndFocusBox();
  QTest::keyClick(box->Widget(), Qt::Key_Escape);
  EXPECT_EQ(form.log, (QStringList{"cancel.Click"}));
  // Esc clicks Cancel without taking the focus away, so no LostFocus is logged.
  EXPECT_TRUE(box->HasFocus());
}

TEST_F(DialogTest, EnterOnAFocusedButtonPressesThatButton) {
  ShowActive(form);
  cancel->SetFocus();
  form.log.clear();
  QTest::keyClick(cancel->Widget(), Qt::Key_Return);
  EXPECT_EQ(form.log, (QStringList{"cancel.Click"}));
}

TEST_F(DialogTest, NoDefaultButtonLeavesEnterToTheBox) {
  ok->SetDefault(false);
  std::int16_t seen = 0;
  // With no default button, Enter reaches the box's KeyPress as key 13 and clicks nothing.
  box->KeyPress = [&](std::int16_t& key) { seen = key; };
  ShowAndFocusBox();
  QTest::keyClick(box->Widget(), Qt::Key_Return);
  EXPECT_EQ(seen, 13);
  EXPECT_TRUE(form.log.isEmpty());
}

TEST_F(DialogTest, FocusMovesRaiseLostFocusThenGotFocusOnce) {
  second->GotFocus = [this] { form.log << "second.GotFocus"; };
  ShowAndFocusBox();
  QTest::keyClick(box->Widget(), Qt::Key_Tab);
  // A Tab gives exactly one LostFocus and one GotFocus, and ActiveControl follows the focus.
  EXPECT_EQ(form.log, (QStringList{"box.LostFocus", "second.GotFocus"}));
  EXPECT_TRUE(second->HasFocus());
  EXPECT_EQ(form.ActiveControl(), second);
}

TEST_F(DialogTest, AnotherWindowTakingTheFocusIsNoLostFocus) {
  ShowAndFocusBox();
  TestForm other("Other");
  ShowActive(other);
  form.Widget()->activateWindow();
  ASSERT_TRUE(test::WaitForActive(form));
  // Leaving for another window and coming back raises no focus events, and the box keeps the
  // focus.
  EXPECT_FALSE(form.log.contains("box.LostFocus")) << form.log.join(", ").toStdString();
  EXPECT_FALSE(form.log.contains("box.GotFocus")) << form.log.join(", ").toStdString();
  EXPECT_TRUE(box->HasFocus());
}

TEST_F(DialogTest, F1AsksForTheFormsHelpContext) {
  long asked = 0;
  // The handler receives the form and its context. It is cleared afterwards so a later test does
  // not call into this test's locals.
  SetHelpHandler([&](Form& f, long context) {
    EXPECT_EQ(&f, &form);
    asked = context;
  });
  form.SetHelpContextID(3007);
  ShowAndFocusBox();
  QTest::keyClick(box->Widget(), Qt::Key_F1);
  SetHelpHandler({});
  EXPECT_EQ(asked, 3007);
}

TEST_F(DialogTest, ActivatingAnotherFormDeactivatesThisOne) {
  ShowActive(form);
  TestForm other("Other");
  ShowActive(other);
  EXPECT_EQ(Screen::ActiveForm(), &other);
  // Load, Activate and box.GotFocus come from the first ShowActive. Deactivate is logged once the
  // other form becomes active.
  EXPECT_EQ(form.log, (QStringList{"Load", "Activate", "box.GotFocus", "Deactivate"}));
  other.Hide();
  form.Widget()->activateWindow();
  ASSERT_TRUE(test::WaitForActive(form));
  EXPECT_EQ(form.log.last(), "Activate");
}

TEST_F(DialogTest, TopmostAndPointerAreKeptWhileShown) {
  ShowActive(form);
  form.SetTopmost(true);
  EXPECT_TRUE(form.Visible()) << "changing the window's flags shows it again";
  EXPECT_TRUE(form.Widget()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  form.SetMousePointer(PointerShape::Hourglass);
  EXPECT_EQ(form.MousePointer(), PointerShape::Hourglass);
  // Hourglass is expected to map to Qt's wait cursor and Default to the arrow cursor.
  EXPECT_EQ(form.Widget()->cursor().shape(), Qt::WaitCursor);
  form.SetMousePointer(PointerShape::Default);
  EXPECT_EQ(form.Widget()->cursor().shape(), Qt::ArrowCursor);
}

// Showing, activating and keeping a window on top says nothing on the
// console: every headless run and benchmark shows windows offscreen, and a
// warning there that nobody can act on hides the ones that matter.
QStringList g_qtMessages;
// Records every message whatever its type, so any output at all fails the test below.
void RecordQtMessage(QtMsgType, const QMessageLogContext&, const QString& message) {
  g_qtMessages << message;
}

TEST_F(DialogTest, ShowingAndRaisingAWindowLeaveTheConsoleQuiet) {
  g_qtMessages.clear();
  const QtMessageHandler previous = qInstallMessageHandler(RecordQtMessage);
  ShowActive(form);
  form.SetTopmost(true);
  TestForm other("Other");
  ShowActive(other);
  form.Show();
  // The previous handler is put back before the check, so later output goes where it went before.
  qInstallMessageHandler(previous);
  EXPECT_TRUE(g_qtMessages.isEmpty()) << g_qtMessages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(DialogTest, SetFocusOnAHiddenControlRaises5WhileShown) {
  ShowActive(form);
  second->SetVisible(false);
  try {
    second->SetFocus();
    // Reaching this line means SetFocus raised nothing, which fails the test.
    FAIL() << "expected error 5";
  } catch (const automation::AutomationError& e) {
    EXPECT_EQ(e.Number(), 5);
  }
}

TEST_F(DialogTest, ModalShowReturnsWhenAButtonHidesOrUnloadsTheForm) {
  // Each case closes the dialog from a button click inside the modal wait. loadedAfter tells Hide
  // (the form stays loaded) from Unload (it does not).
  struct Case {
    const char* name;
    std::function<void(Form&)> close;
    bool loadedAfter;
  };
  const Case cases[] = {
      {"hide", [](Form& f) { f.Hide(); }, true},
      {"unload", [](Form& f) { f.Unload(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestForm dialog("Dialog");
    auto* button = dialog.Add<CommandButton>("cmdClose", {120, 120, 1200, 360});
    button->Click = [&] { c.close(dialog); };
    test::ModalAnswers answers;
    // The queued answer clicks the button while ShowModal waits. The test expects it to run
    // exactly once and leave no modal form behind.
    answers.Then([&](Form&) { test::Click(button); });
    dialog.ShowModal();
    EXPECT_EQ(answers.Answered(), 1);
    EXPECT_FALSE(dialog.Visible());
    EXPECT_EQ(dialog.IsLoaded(), c.loadedAfter);
    EXPECT_TRUE(ModalForms().empty());
  }
}

TEST_F(DialogTest, ModalShowRunsLoadActivateAndUnloadInOrder) {
  test::ModalAnswers answers;
  answers.Then([](Form& f) { f.Unload(); });
  form.ShowModal();
  // The whole modal life in order: Load, Activate and the first GotFocus, then QueryUnload and
  // Unload from the answer.
  EXPECT_EQ(form.log, (QStringList{"Load", "Activate", "box.GotFocus", "QueryUnload", "Unload"}));
}

TEST_F(DialogTest, ModalShowOfAModelessFormRaises400) {
  ShowActive(form);
  try {
    // The form is already shown modeless, so a modal show is expected to raise 400.
    form.ShowModal();
    FAIL() << "expected error 400";
  } catch (const automation::AutomationError& e) {
    EXPECT_EQ(e.Number(), 400);
  }
}

TEST_F(DialogTest, QueryUnloadCanKeepTheFormLoaded) {
  // Setting cancel in QueryUnload keeps the form loaded and still visible.
  form.onQueryUnload = [](bool& cancel) { cancel = true; };
  ShowActive(form);
  form.Unload();
  EXPECT_TRUE(form.IsLoaded());
  EXPECT_TRUE(form.Visible());
}

TEST_F(DialogTest, ModalFormReleasedWhileItWaitsEndsTheWait) {
  auto dialog = std::make_unique<TestForm>("Dialog");
  // The zero-delay timer fires inside the modal wait and destroys the form. ShowModal must still
  // return, and the test reads only the smart pointer afterwards.
  QTimer::singleShot(0, [&] { dialog.reset(); });
  test::ModalAnswers answers;
  answers.Then([](Form&) {});
  dialog->ShowModal();  // must return although the form is gone
  EXPECT_EQ(dialog, nullptr);
}

// A window written as windows are written on the toolkit.
class FormAsk : public Form {
 public:
  // The constructor builds the window. OnLoad puts "0" in the box, and the OK Click copies the
  // text into answer and hides the form, which ends a modal show.
  FormAsk() : Form("FormAsk") {
    SetBorderStyle(FormBorder::FixedDialog);
    SetControlBox(false);
    Move(0, 0, 4000, 2000);
    txtValue = Add<TextBox>("txtValue", {120, 120, 3600, 285});
    cmdOK = Add<CommandButton>("cmdOK", {2520, 600, 1200, 360});
    cmdOK->SetCaption("OK");
    cmdOK->SetDefault(true);
    cmdOK->Click = [this] {
      answer = txtValue->Text();
      Hide();
    };
  }
  QString answer;

 protected:
  void OnLoad() override { txtValue->SetText("0"); }

 private:
  TextBox* txtValue;
  CommandButton* cmdOK;
};

TEST_F(FormsTest, AnOperatorAnswersAModalWindowWithKeys) {
  FormAsk ask;
  test::ModalAnswers answers;
  answers.Then([](Form& f) {
    Control* box = f.FindControl("txtValue");
    box->SetFocus();
    test::PressKey(Qt::Key_End);
    test::Type(box, "42");
    test::PressKey(Qt::Key_Return);
  });
  ask.ShowModal();
  // OnLoad left "0", End moved the caret after it, "42" was typed there, and Return pressed the
  // default OK: "0" + "42" = "042".
  EXPECT_EQ(ask.answer, "042");
  EXPECT_FALSE(ask.Visible());
}

// A plain test without the FormsTest fixture. The answer does nothing, so the window stays open
// until the fallback of ModalAnswers closes it.
TEST(ModalAnswersTest, AWindowLeftOpenIsClosedByTheFallback) {
  TestForm dialog("Stubborn");
  {
    test::ModalAnswers answers(200);
    answers.Then([](Form&) {});  // answers nothing
    ::testing::TestPartResultArray failures;
    {
      ::testing::ScopedFakeTestPartResultReporter reporter(
          ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
      // Failures on this thread are collected into the array instead of failing this test. Exactly
      // one is expected, from the fallback.
      dialog.ShowModal();
    }
    EXPECT_EQ(failures.size(), 1);
  }
  EXPECT_FALSE(dialog.Visible());
}

}  // namespace
}  // namespace corvimo::forms::testing
