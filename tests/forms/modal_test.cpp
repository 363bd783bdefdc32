#include "forms_fixture.h"

#include <QTest>
#include <QTimer>

#include <memory>

namespace corvimo::forms::testing {
namespace {

class ModalTest : public FormsTest {};

// The desktop minimizes a modal window (the operator shows the desktop, or
// the window manager iconifies it): the wait goes on, and SetFocus brings
// the window back so that its button can end the wait.
TEST_F(ModalTest, AMinimizedModalWindowStaysModalUntilCodeEndsIt) {
  TestForm dialog("Dialog");
  auto* ok = dialog.Add<CommandButton>("cmdOK", {120, 120, 1200, 360});
  bool okClicked = false;
  ok->Click = [&] {
    okClicked = true;
    dialog.Hide();
  };
  bool minimizedInWait = false;
  bool broughtBack = false;
  QObject lifetime;  // ends the timer below with the test, should the wait end early
  test::ModalAnswers answers;
  answers.Then([&](Form& f) {
    f.Widget()->showMinimized();
    QTimer::singleShot(50, &lifetime, [&] {
      minimizedInWait = dialog.Widget()->isMinimized() && dialog.IsShownModal();
      dialog.SetFocus();
      broughtBack = test::WaitForActive(dialog) && !dialog.Widget()->isMinimized();
      test::Click(ok);
    });
  });
  dialog.ShowModal();
  EXPECT_TRUE(okClicked) << "the wait ended before the operator pressed OK";
  EXPECT_TRUE(minimizedInWait);
  EXPECT_TRUE(broughtBack);
  EXPECT_FALSE(dialog.Visible());
  EXPECT_TRUE(ModalForms().empty());
}

TEST_F(ModalTest, SetFocusBringsAShownWindowForwardAndLeavesAHiddenOneHidden) {
  TestForm form("Main");
  ShowActive(form);
  TestForm other("Other");
  ShowActive(other);
  form.SetFocus();
  EXPECT_TRUE(test::WaitForActive(form));
  EXPECT_EQ(Screen::ActiveForm(), &form);
  other.Hide();
  other.SetFocus();
  EXPECT_FALSE(other.Visible()) << "SetFocus brings a window forward, it does not show a hidden one";
}

// The agent's step machine runs inside the wizard's timer tick and waits
// there, processing events; the host can end the agent meanwhile, which
// unloads and releases the wizard while the tick is still on the stack. The
// same can happen inside a button's click or a key's handler. Run under
// AddressSanitizer, a widget deleted too early shows here.
TEST_F(ModalTest, AFormReleasedWhileOneOfItsHandlersWaitsGoesSafely) {
  enum class Start { TimerTick, ButtonClick, KeyPress };
  struct Case {
    const char* name;
    Start start;
    bool unloadFirst;
  };
  const Case cases[] = {
      {"timer tick, unloaded then released", Start::TimerTick, true},
      {"timer tick, released", Start::TimerTick, false},
      {"button click, unloaded then released", Start::ButtonClick, true},
      {"key press, released", Start::KeyPress, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto form = std::make_unique<TestForm>();
    bool waitEnded = false;
    auto waitForTheEnd = [&] {
      QTimer::singleShot(0, [&] {
        if (c.unloadFirst) form->Unload();
        form.reset();
      });
      waitEnded = WaitUntil([&] { return form == nullptr; }, 5000);
    };
    auto* timer = form->Add<Timer>("tmrStart");
    auto* button = form->Add<CommandButton>("cmdNext", {120, 120, 1200, 360});
    auto* box = form->Add<TextBox>("txtValue", {120, 600, 1200, 285});
    switch (c.start) {
      case Start::TimerTick:
        timer->SetInterval(1);
        timer->Tick = [&, timer] {
          timer->SetEnabled(false);
          waitForTheEnd();
        };
        form->Load();
        break;
      case Start::ButtonClick:
        button->Click = waitForTheEnd;
        ShowActive(*form);
        test::Click(button);
        break;
      case Start::KeyPress:
        box->KeyPress = [&](std::int16_t&) { waitForTheEnd(); };
        ShowActive(*form);
        test::Type(box, "1");
        break;
    }
    EXPECT_TRUE(WaitUntil([&] { return waitEnded; }, 5000));
    DoEvents();
    DoEvents();
  }
}

}  // namespace
}  // namespace corvimo::forms::testing
