/*
 * Checks which events the choice controls raise when their value changes by code and by the
 * operator, and in what order. The controls covered are option buttons, check boxes, drop-down
 * lists and combos, tab strips and scroll bars. The fixture's handlers append to clicks, and each
 * test compares that list with the expected sequence. The tests also check the errors raised for
 * out-of-range values and that the wheel only changes the focused control.
 */
#include "automation/error.h"
#include "forms_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QWheelEvent>

namespace corvimo::forms::testing {
namespace {

// A fresh form and an empty clicks list for each test; the handlers capture this or capture by
// reference.
class ChoiceTest : public FormsTest {
 protected:
  TestForm form;
  QStringList clicks;
};

TEST_F(ChoiceTest, OptionClickRunsWhenAButtonBecomesSelectedByCodeOrClick) {
  ControlArray<OptionButton> optMode("optMode");
  auto* frame = form.Add<Frame>("fraMode", {120, 120, 3000, 1500});
  form.Add(optMode, 0, {120, 300, 2000, 300}, frame);
  form.Add(optMode, 1, {120, 700, 2000, 300}, frame);
  auto* elsewhere = form.Add<OptionButton>("optOther", {3300, 300, 2000, 300});
  // Wire gives each array element its own handler, so the index of the button that fires is
  // recorded.
  optMode.Wire([this](OptionButton& b, int i) { b.Click = [this, i] { clicks << QString::number(i); }; });
  elsewhere->Click = [this] { clicks << "other"; };

  // Setting the value before the form is shown raises no Click, which is why the expected list
  // starts with "1".
  optMode[0]->SetValue(true);  // design: no event
  EXPECT_TRUE(clicks.isEmpty());
  ShowActive(form);
  optMode[1]->SetValue(true);
  optMode[1]->SetValue(true);  // already selected: nothing
  EXPECT_FALSE(optMode[0]->Value()) << "buttons of one frame are one group";
  elsewhere->SetValue(true);
  EXPECT_TRUE(optMode[1]->Value()) << "a button outside the frame is another group";
  test::Click(optMode[0]);
  // Trace: selecting 1 gives "1", selecting it again gives nothing, the button outside the frame
  // gives "other", and the mouse click on 0 gives "0"; clearing 0 afterwards then leaves no button
  // of the group selected.
  EXPECT_EQ(clicks, (QStringList{"1", "other", "0"}));
  optMode[0]->SetValue(false);
  EXPECT_FALSE(optMode[0]->Value());
  EXPECT_FALSE(optMode[1]->Value());
}

TEST_F(ChoiceTest, CheckClickRunsWhenTheValueChanges) {
  auto* check = form.Add<CheckBox>("chkShow", {120, 120, 3000, 300});
  check->Click = [&] { clicks << QString::number(check->Value()); };
  ShowActive(form);
  check->SetValue(kChecked);
  check->SetValue(kChecked);
  check->SetValue(kUnchecked);
  test::Click(check);
  check->SetValue(kGrayed);
  test::Click(check);  // the operator turns grayed into a plain state
  // Trace: checked gives "1", checked again gives nothing, unchecked gives "0", the click turns it
  // back on for "1", and grayed gives "2"; the click after grayed must land on a state other than
  // 2.
  EXPECT_EQ(clicks.mid(0, 4), (QStringList{"1", "0", "1", "2"}));
  ASSERT_EQ(clicks.size(), 5);
  EXPECT_NE(clicks[4], "2");
  EXPECT_THROW(check->SetValue(3), automation::AutomationError);
}

TEST_F(ChoiceTest, DropDownListStartsWithNoChoiceAndClicksOnChoices) {
  auto* list = form.Add<ComboBox>("cboCharClass", {120, 120, 3000, 315});
  list->SetStyle(ComboStyle::DropDownList);
  list->Click = [&] { clicks << QString::number(list->ListIndex()); };
  ShowActive(form);
  for (const char* entry : {"A", "B", "C"}) list->AddItem(entry);
  // Entries added after the form is shown still leave a drop-down list with no choice and empty
  // text.
  EXPECT_EQ(list->ListIndex(), -1);
  EXPECT_EQ(list->Text(), "");
  list->SetListIndex(2);
  list->SetListIndex(2);
  EXPECT_EQ(list->Text(), "C");
  list->SetText("A");
  list->SetFocus();
  QTest::keyClick(list->Widget(), Qt::Key_Down);  // the operator moves to the next entry
  // Trace: index 2 gives "2", the repeat gives nothing, the text "A" selects entry 0 for "0", and
  // Down moves to 1 for "1"; "Z" is no entry and 3 is one past the last, so both of those throw.
  EXPECT_EQ(clicks, (QStringList{"2", "0", "1"}));
  EXPECT_THROW(list->SetText("Z"), automation::AutomationError);
  EXPECT_THROW(list->SetListIndex(3), automation::AutomationError);
  list->RemoveItem(1);
  // Entry 1 is the one chosen by the key press, so removing it clears the choice, and the count
  // drops from 3 to 2.
  EXPECT_EQ(list->ListIndex(), -1) << "removing the chosen entry leaves none chosen";
  EXPECT_EQ(list->ListCount(), 2);
}

TEST_F(ChoiceTest, DropDownComboChangesOnEditsAndClicksOnChoices) {
  auto* combo = form.Add<ComboBox>("cboIDData", {120, 120, 3000, 315});
  QStringList changes;
  combo->Change = [&] { changes << combo->Text(); };
  combo->Click = [&] { clicks << combo->Text(); };
  ShowActive(form);
  combo->SetText("typed before");
  combo->AddItem("first");
  combo->AddItem("second");
  EXPECT_EQ(combo->Text(), "typed before") << "adding entries keeps the text";
  EXPECT_EQ(combo->ListIndex(), -1);
  // Choosing an entry raises Click but not Change, while the earlier SetText and the typed "!"
  // raise Change only; the expected lists show both.
  combo->SetListIndex(1);
  EXPECT_EQ(combo->Text(), "second");
  combo->SetFocus();
  QTest::keyClicks(combo->Widget(), "!");
  EXPECT_EQ(changes, (QStringList{"typed before", "second!"}));
  EXPECT_EQ(clicks, (QStringList{"second"}));
}

TEST_F(ChoiceTest, ClickingAComboGivesItTheFocusAfterMouseDown) {
  auto* box = form.Add<TextBox>("txtFirst", {120, 120, 2000, 285});
  auto* combo = form.Add<ComboBox>("cboIDData", {120, 600, 3000, 315});
  box->LostFocus = [&] { clicks << "box.LostFocus"; };
  combo->MouseDown = [&](std::int16_t, std::int16_t, int, int) { clicks << "combo.MouseDown"; };
  combo->GotFocus = [&] { clicks << "combo.GotFocus"; };
  ShowActive(form);
  box->SetFocus();
  auto* edit = static_cast<QComboBox*>(combo->Widget())->lineEdit();
  // The click goes to the combo's inner edit box, and MouseDown must come before the focus leaves
  // the text box.
  QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, edit->rect().center());
  EXPECT_EQ(clicks, (QStringList{"combo.MouseDown", "box.LostFocus", "combo.GotFocus"}));
}

TEST_F(ChoiceTest, TabStripAsksBeforeTheChoiceChangesAndMayRefuse) {
  auto* tabs = form.Add<TabStrip>("tabReport", {90, 90, 5000, 3000});
  tabs->AddTab("Format", "Format", "Report Format");
  tabs->AddTab("NomTol", "NomTol");
  bool refuse = false;
  // BeforeClick still sees the old index; setting cancel keeps the selection where it is and
  // suppresses Click.
  tabs->BeforeClick = [&](bool& cancel) {
    clicks << QStringLiteral("before %1").arg(tabs->SelectedIndex());
    cancel = refuse;
  };
  tabs->Click = [&] { clicks << QStringLiteral("click %1").arg(tabs->SelectedIndex()); };
  ShowActive(form);
  EXPECT_EQ(tabs->SelectedIndex(), 0);
  tabs->SetSelectedIndex(1);
  refuse = true;
  tabs->SetSelectedIndex(0);
  EXPECT_EQ(tabs->SelectedIndex(), 1);
  refuse = false;
  tabs->Widget()->setFocus();
  QTabBar* bar = tabs->Widget()->findChild<QTabBar*>();
  ASSERT_NE(bar, nullptr);
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(0).center());
  // Trace: SetSelectedIndex(1) gives "before 0" and "click 1"; the refused change to 0 gives only
  // "before 1" and leaves 1 selected; the mouse click on tab 0 gives "before 1" and "click 0".
  EXPECT_EQ(clicks, (QStringList{"before 0", "click 1", "before 1", "before 1", "click 0"}));
  EXPECT_EQ(tabs->TabKey(1), "NomTol");
  EXPECT_EQ(tabs->TabToolTip(0), "Report Format");
  EXPECT_EQ(tabs->IndexOfKey("NomTol"), 1);
}

TEST_F(ChoiceTest, ScrollBarChangesOnValuesAndScrollsWhileDragged) {
  auto* bar = form.Add<VScrollBar>("vsResults", {5000, 0, 255, 1800});
  QStringList events;
  bar->Change = [&] { events << QStringLiteral("change %1").arg(bar->Value()); };
  bar->Scroll = [&] { events << QStringLiteral("scroll %1").arg(bar->Value()); };
  bar->SetMax(10);
  bar->SetLargeChange(4);
  ShowActive(form);
  bar->SetValue(3);
  bar->SetValue(3);
  // A maximum of 2 below the value 3 pulls the value down to 2, raising "change 2"; LargeChange
  // stays at 4 even though it now exceeds the maximum.
  bar->SetMax(2);  // the value has to come down
  EXPECT_EQ(bar->LargeChange(), 4);
  EXPECT_THROW(bar->SetValue(5), automation::AutomationError);
  bar->SetFocus();
  // Up moves 2 to 1; dragging the slider to 0 raises Scroll, and releasing it raises Change with
  // the same value.
  QTest::keyClick(bar->Widget(), Qt::Key_Up);
  auto* qbar = static_cast<QScrollBar*>(bar->Widget());
  qbar->setSliderDown(true);
  qbar->setValue(0);
  qbar->setSliderDown(false);
  EXPECT_EQ(events, (QStringList{"change 3", "change 2", "change 1", "scroll 0", "change 0"}));
}

// The wheel turned over a list, a scroll bar or a tab strip that the operator
// is not working in (scrolling the window past it) changes nothing.
TEST_F(ChoiceTest, TheWheelChangesOnlyTheFocusedControl) {
  auto* box = form.Add<TextBox>("txtFirst", {120, 120, 2000, 285});
  auto* list = form.Add<ComboBox>("cboCharClass", {120, 600, 3000, 315});
  list->SetStyle(ComboStyle::DropDownList);
  for (const char* entry : {"A", "B", "C"}) list->AddItem(entry);
  auto* bar = form.Add<VScrollBar>("vsResults", {5000, 0, 255, 1800});
  bar->SetMax(10);
  auto* tabs = form.Add<TabStrip>("tabReport", {120, 1200, 4000, 2000});
  tabs->AddTab("Format");
  tabs->AddTab("NomTol");
  tabs->AddTab("Graph");
  list->Click = [&] { clicks << "list"; };
  bar->Change = [&] { clicks << "bar"; };
  tabs->Click = [&] { clicks << "tabs"; };

  struct Case {
    const char* name;
    Control* control;
    QWidget* target;
    std::function<int()> value;
  };
  const Case cases[] = {
      {"drop-down list", list, list->Widget(), [list] { return list->ListIndex(); }},
      {"scroll bar", bar, bar->Widget(), [bar] { return bar->Value(); }},
      {"tab strip", tabs, tabs->Widget()->findChild<QTabBar*>(), [tabs] { return tabs->SelectedIndex(); }},
  };
  ShowActive(form);
  // The controls start mid-range (entry 1 of 0..2, value 5 of 0..10, tab 1 of 0..2), so one notch
  // can move each of them in either direction.
  list->SetListIndex(1);
  bar->SetValue(5);
  tabs->SetSelectedIndex(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.target, nullptr);
    // One notch is a wheel delta of -120, sent straight to the target at its centre, so where the
    // mouse pointer is plays no part.
    const auto turn = [&c](int notches) {
      const QPointF at = QRectF(c.target->rect()).center();
      QWheelEvent wheel(at, c.target->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(c.target, &wheel);
    };
    // With the text box focused, a notch must leave both the value and clicks unchanged; only
    // after the control itself takes the focus must the same notch change its value.
    box->SetFocus();
    clicks.clear();
    const int before = c.value();
    turn(1);
    EXPECT_EQ(c.value(), before);
    EXPECT_TRUE(clicks.isEmpty()) << clicks.join(", ").toStdString();
    c.control->SetFocus();
    turn(1);
    EXPECT_NE(c.value(), before) << "the focused control takes the wheel";
  }
}

}  // namespace
}  // namespace corvimo::forms::testing
