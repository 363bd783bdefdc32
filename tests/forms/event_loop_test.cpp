#include "forms_fixture.h"

#include <QGuiApplication>
#include <QTimer>

#include <memory>

namespace corvimo::forms::testing {
namespace {

class EventLoopTest : public FormsTest {};

TEST_F(EventLoopTest, WaitingForAFlagBlocksInsteadOfSpinning) {
  bool flag = false;
  QTimer::singleShot(150, [&] { flag = true; });
  int turns = 0;
  while (!flag) {
    WaitForEvent();
    ++turns;
  }
  // A spinning wait turns thousands of times in 150 ms; a blocking one wakes
  // only for the events that arrive.
  EXPECT_LT(turns, 20);
}

TEST_F(EventLoopTest, WaitUntilGivesUpAfterItsTimeout) {
  EXPECT_FALSE(WaitUntil([] { return false; }, 50));
  bool flag = false;
  QTimer::singleShot(10, [&] { flag = true; });
  EXPECT_TRUE(WaitUntil([&] { return flag; }, 5000));
}

TEST_F(EventLoopTest, DoEventsRunsWhatIsPending) {
  bool ran = false;
  QTimer::singleShot(0, [&] { ran = true; });
  DoEvents();
  EXPECT_TRUE(ran);
}

TEST_F(EventLoopTest, TimerTicksWhileLoadedNeverInsideItselfAndStopsOnUnload) {
  TestForm form;
  auto* timer = form.Add<Timer>("Timer1");
  timer->SetInterval(5);
  int ticks = 0;
  int depth = 0;
  int deepest = 0;
  timer->Tick = [&] {
    ++ticks;
    deepest = std::max(deepest, ++depth);
    if (ticks == 1) WaitUntil([] { return false; }, 40);  // the handler waits, processing events
    --depth;
  };
  // A timer of the same interval that runs: once it has ticked a few times,
  // the form's timer has had the time to tick too, however slow the machine.
  const auto severalIntervals = [] {
    int passed = 0;
    QTimer reference;
    reference.setInterval(5);
    QObject::connect(&reference, &QTimer::timeout, [&passed] { ++passed; });
    reference.start();
    EXPECT_TRUE(WaitUntil([&passed] { return passed >= 3; }, 5000));
  };
  timer->SetEnabled(true);
  severalIntervals();
  EXPECT_EQ(ticks, 0) << "a timer of a form that is not loaded does not tick";
  form.Load();
  EXPECT_TRUE(WaitUntil([&] { return ticks >= 3; }, 5000));
  EXPECT_EQ(deepest, 1);
  form.Unload();
  const int atUnload = ticks;
  severalIntervals();
  EXPECT_EQ(ticks, atUnload);
}

TEST_F(EventLoopTest, AFormReleasedByItsOwnTimerGoesSafely) {
  auto form = std::make_unique<TestForm>();
  auto* timer = form->Add<Timer>("Timer1");
  timer->SetInterval(1);
  timer->Tick = [&] { form.reset(); };
  form->Load();
  EXPECT_TRUE(WaitUntil([&] { return form == nullptr; }, 5000));
  DoEvents();
}

TEST_F(EventLoopTest, BeepsAreCounted) {
  Beep();
  Beep();
  EXPECT_EQ(BeepCount(), 2);
  ResetBeepCount();
  EXPECT_EQ(BeepCount(), 0);
}

TEST_F(EventLoopTest, ScreenPointerIsSettableAndReadable) {
  Screen::SetMousePointer(PointerShape::Hourglass);
  EXPECT_EQ(Screen::MousePointer(), PointerShape::Hourglass);
  Screen::SetMousePointer(PointerShape::ArrowHourglass);
  EXPECT_EQ(Screen::MousePointer(), PointerShape::ArrowHourglass);
  Screen::SetMousePointer(PointerShape::Default);
  EXPECT_EQ(Screen::MousePointer(), PointerShape::Default);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace corvimo::forms::testing
