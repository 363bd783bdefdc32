#include "automation/error.h"
#include "forms_fixture.h"

#include <QTest>

namespace corvimo::forms::testing {
namespace {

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
  cmdButton.Wire([this](CommandButton& b, int i) { b.Click = [this, i] { clicks << QString::number(i); }; });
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
  EXPECT_EQ(form.FindControl("CMDBUTTON", 2), second);

  ShowActive(form);
  second->SetVisible(true);
  test::Click(second);
  test::Click(model);
  EXPECT_EQ(clicks, (QStringList{"2", "0"}));
}

TEST_F(ControlArrayTest, MissingAndTakenIndexesRaise) {
  auto error = [](auto&& call) -> long {
    try {
      call();
    } catch (const automation::AutomationError& e) {
      return e.Number();
    }
    return 0;
  };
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
  test::Click(extra);
  DoEvents();
  EXPECT_FALSE(cmdButton.Exists(1));
}

}  // namespace
}  // namespace corvimo::forms::testing
