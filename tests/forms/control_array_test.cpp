/*
 * Tests control arrays on a test form: Add puts an element at a given index, and LoadElement
 * copies the layout and properties of an existing element into a new index. The click wiring
 * passed to Wire also reaches elements loaded later. Missing and taken indexes raise automation
 * errors. An element can be unloaded from inside its own Click. Unloading a container also takes
 * every control it holds, and the arrays drop those elements.
 */
#include "automation/error.h"
#include "forms_fixture.h"
#include "support/automation_errors.h"

#include <QTest>

#include <algorithm>

namespace corvimo::forms::testing {
namespace {

// Each test gets a new form, an empty array named cmdButton, and a list in which the wired clicks
// record the index of the button that fired.
class ControlArrayTest : public FormsTest {
 protected:
  TestForm form;
  ControlArray<CommandButton> cmdButton{"cmdButton"};
  QStringList clicks;
};

TEST_F(ControlArrayTest, LoadedElementsCopyTheTemplateStartHiddenAndShareTheWiring) {
  auto* model = form.Add(cmdButton, 0, {4050, 1425, 1275, 345});
  model->SetCaption("OK");
  model->SetTag("1");
  model->SetFontBold(true);
  // Wire runs before index 2 exists, yet the test expects the loaded element to log its own index,
  // so the wiring must also apply to elements loaded afterwards.
  cmdButton.Wire([this](CommandButton& b, int i) { b.Click = [this, i] { clicks << QString::number(i); }; });
  // Index 1 is never loaded, so Count is 2 (elements 0 and 2) while UBound is 2 (the highest
  // index).
  auto* second = form.LoadElement(cmdButton, 2);
  EXPECT_EQ(second->Index(), 2);
  EXPECT_EQ(second->Name(), "cmdButton");
  EXPECT_EQ(second->Caption(), "OK");
  EXPECT_EQ(second->Tag(), "1");
  EXPECT_TRUE(second->FontBold());
  EXPECT_EQ(second->Width(), 1275);
  EXPECT_FALSE(second->Visible());
  EXPECT_EQ(cmdButton.Count(), 2);
  EXPECT_EQ(cmdButton.UBound(), 2);
  // The lookup uses an upper-case name and still finds the element, so FindControl matches names
  // without regard to case.
  EXPECT_EQ(form.FindControl("CMDBUTTON", 2), second);

  ShowActive(form);
  // Loaded elements start hidden, so this one has to be shown before it can be clicked.
  second->SetVisible(true);
  test::Click(second);
  test::Click(model);
  EXPECT_EQ(clicks, (QStringList{"2", "0"}));
}

TEST_F(ControlArrayTest, MissingAndTakenIndexesRaise) {
  const auto error = [](const std::function<void()>& call) { return corvimo::test::ErrorOf(call); };
  // The test expects 340 both when there is no element to copy from and when indexing an index
  // that is absent, and 360 when loading an index that is already taken.
  EXPECT_EQ(error([&] { form.LoadElement(cmdButton, 1); }), 340) << "nothing to copy";
  form.Add(cmdButton, 0);
  EXPECT_EQ(error([&] { cmdButton[1]; }), 340);
  EXPECT_EQ(error([&] { form.LoadElement(cmdButton, 0); }), 360);
  form.LoadElement(cmdButton, 1);
  form.UnloadElement(cmdButton, 1);
  EXPECT_FALSE(cmdButton.Exists(1));
  EXPECT_EQ(form.FindControl("cmdButton", 1), nullptr);
}

TEST_F(ControlArrayTest, AnElementUnloadedByItsOwnClickGoesSafely) {
  form.Add(cmdButton, 0, {120, 120, 1200, 360});
  auto* extra = form.LoadElement(cmdButton, 1);
  extra->SetVisible(true);
  extra->Click = [this] { form.UnloadElement(cmdButton, 1); };
  ShowActive(form);
  // The handler unloads the very button whose click is still being delivered; DoEvents lets any
  // deferred work run before the check.
  test::Click(extra);
  DoEvents();
  EXPECT_FALSE(cmdButton.Exists(1));
}

// A panel loaded at run time with controls of its own (a label array, a
// frame holding a box): unloading the panel unloads what it holds, and the
// arrays forget their elements that went with it.
TEST_F(ControlArrayTest, UnloadingAContainerUnloadsWhatItHolds) {
  ControlArray<PictureBox> picPanel{"picPanel"};
  ControlArray<Label> lblValue{"lblValue"};
  auto* first = form.Add(picPanel, 0, {120, 120, 2400, 1500});
  auto* second = form.LoadElement(picPanel, 1);
  second->Move(2700, 120, 2400, 1500);
  second->SetVisible(true);
  form.Add(lblValue, 0, {60, 60, 900, 255}, first);
  form.Add(lblValue, 1, {60, 60, 900, 255}, second);
  auto* inner = form.Add<Frame>("fraInner", {60, 400, 2000, 900}, second);
  auto* deep = form.Add<TextBox>("txtDeep", {60, 300, 1200, 285}, inner);
  auto* close = form.Add<CommandButton>("cmdClose", {1200, 60, 900, 300}, second);
  close->Click = [&] { form.UnloadElement(picPanel, 1); };
  // Unloading panel 1 should remove five controls: the panel, label 1, fraInner, txtDeep and
  // cmdClose.
  const std::size_t before = form.Controls().size();
  ShowActive(form);
  // The focus sits two levels inside the panel, so the unload also has to move the focus away from
  // a control that goes.
  deep->SetFocus();

  test::Click(close);  // the panel goes from the click of a button inside it
  DoEvents();
  EXPECT_FALSE(picPanel.Exists(1));
  EXPECT_FALSE(lblValue.Exists(1));
  EXPECT_TRUE(lblValue.Exists(0));
  EXPECT_EQ(form.FindControl("fraInner"), nullptr);
  EXPECT_EQ(form.FindControl("txtDeep"), nullptr);
  EXPECT_EQ(form.FindControl("cmdClose"), nullptr);
  EXPECT_EQ(form.Controls().size(), before - 5);
  const std::vector<Control*> left = form.Controls();
  if (Control* active = form.ActiveControl()) {
    EXPECT_NE(std::find(left.begin(), left.end(), active), left.end())
        << "the focus is on a control that is gone";
  }
  // No control that is left may still name the unloaded panel as its container.
  for (Control* control : left) EXPECT_NE(control->Container(), second);

  // The form goes on: a new panel and a new label, as the window loads them.
  auto* again = form.LoadElement(picPanel, 1);
  auto* label = form.LoadElement(lblValue, 1);
  label->SetContainer(again);
  first->SetBorderStyle(Border::None);
  EXPECT_EQ(label->Container(), again);
}

}  // namespace
}  // namespace corvimo::forms::testing
