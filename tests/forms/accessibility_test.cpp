// What the toolkit tells assistive technology about a window and its
// controls: the roles Qt can't know (a dialog or an alert, a panel or a
// picture, a separator, a list named by its label), names taken from
// captions without their access-key marks or from the labels a window gives
// a control, and names that follow those labels as long as both exist.
#include "forms_fixture.h"
#include "support/accessible_tree.h"

#include <QAccessible>

namespace corvimo::forms::testing {
namespace {

using corvimo::test::NodeOf;

class AccessibilityTest : public FormsTest {};

TEST_F(AccessibilityTest, RolesOfWindowsAndOfWhatQtCannotTell) {
  TestForm form;
  auto* picture = form.Add<PictureBox>(QStringLiteral("picShown"), {0, 0, 600, 600});
  auto* panel = form.Add<PictureBox>(QStringLiteral("picPanel"), {0, 720, 3000, 1200});
  auto* heading = form.Add<Label>(QStringLiteral("lblHeading"), {0, 0, 3000, 285}, panel);
  heading->SetCaption(QStringLiteral("Enter the values"));
  auto* layout = form.Add<PictureBox>(QStringLiteral("picLayout"), {3000, 720, 2000, 1200});
  form.Add<TextBox>(QStringLiteral("txtValue"), {0, 0, 1200, 285}, layout);
  auto* line = form.Add<Line>(QStringLiteral("Line1"));
  line->SetEnds(0, 2000, 5000, 2000);
  auto* list = form.Add<ComboBox>(QStringLiteral("cboClass"), {0, 2200, 2000, 315});
  list->SetStyle(ComboStyle::DropDownList);
  ShowActive(form);

  struct Case {
    const Control* control;
    QAccessible::Role role;
  };
  const Case cases[] = {
      {picture, QAccessible::Graphic}, {layout, QAccessible::Client},      {line, QAccessible::Separator},
      {list, QAccessible::ComboBox},   {heading, QAccessible::StaticText},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NodeOf(form, c.control).role, c.role) << corvimo::test::ControlName(c.control).toStdString();
  }
  // A panel becomes a pane once its heading names it.
  EXPECT_EQ(NodeOf(form, panel).role, QAccessible::Client);
  panel->SetLabels({heading});
  EXPECT_EQ(NodeOf(form, panel).role, QAccessible::Pane);
  EXPECT_EQ(NodeOf(form, panel).name, QStringLiteral("Enter the values"));

  form.SetCaption(QStringLiteral("Values"));
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form.Widget());
  EXPECT_EQ(window->role(), QAccessible::Dialog);
  EXPECT_EQ(window->text(QAccessible::Name), QStringLiteral("Values"));
  form.SetAlert(true);
  EXPECT_EQ(window->role(), QAccessible::AlertMessage);
  form.Unload();
}

TEST_F(AccessibilityTest, NamesAreTheCaptionsAsShown) {
  TestForm form;
  auto* option = form.Add<OptionButton>(QStringLiteral("optMode"), {0, 0, 2400, 300});
  auto* check = form.Add<CheckBox>(QStringLiteral("chkValues"), {0, 360, 2400, 300});
  auto* frame = form.Add<Frame>(QStringLiteral("fraMode"), {2500, 0, 2400, 900});
  auto* button = form.Add<CommandButton>(QStringLiteral("cmdKey"), {0, 720, 600, 600});
  auto* symbol = form.Add<CommandButton>(QStringLiteral("cmdShift"), {720, 720, 600, 600});
  ShowActive(form);

  struct Case {
    Control* control;
    std::function<void()> set;
    QString name;
  };
  const Case cases[] = {
      {option, [&] { option->SetCaption(QStringLiteral("&Manual Mode")); }, QStringLiteral("Manual Mode")},
      {check, [&] { check->SetCaption(QStringLiteral("Values && &Tolerances")); },
       QStringLiteral("Values & Tolerances")},
      {frame, [&] { frame->SetCaption(QStringLiteral("&Mode")); }, QStringLiteral("Mode")},
      // Two lines, the shifted character over the plain one.
      {button, [&] { button->SetCaption(QStringLiteral("&&\r\n7")); }, QStringLiteral("& 7")},
      {button, [&] { button->SetCaption(QStringLiteral("< &Back")); }, QStringLiteral("< Back")},
      // A symbol in place of a caption too long for the key, which the tool
      // tip keeps.
      {symbol,
       [&] {
         symbol->SetToolTipText(QStringLiteral("Shift"));
         symbol->SetCaption(QString(QChar(0x21E7)));
       },
       QStringLiteral("Shift")},
  };
  for (const Case& c : cases) {
    c.set();
    EXPECT_EQ(NodeOf(form, c.control).name, c.name) << corvimo::test::ControlName(c.control).toStdString();
  }
  form.Unload();
}

TEST_F(AccessibilityTest, LabelsNameBoxesListsAndPicturesAndTheNamesFollowThem) {
  TestForm form;
  ControlArray<Label> lblRow{QStringLiteral("lblRow")};
  auto* row = form.Add(lblRow, 0, {0, 0, 600, 285});
  row->SetCaption(QStringLiteral("X:"));
  auto* column = form.Add<Label>(QStringLiteral("lblCol"), {720, 0, 1200, 285});
  column->SetCaption(QStringLiteral("&Nominal"));
  auto* box = form.Add<TextBox>(QStringLiteral("txtData"), {720, 360, 1200, 285});
  box->SetLabels({row, column});
  auto* title = form.Add<TextBox>(QStringLiteral("txtTitle"), {0, 720, 1200, 285});
  title->SetLocked(true);
  title->SetText(QStringLiteral("DI:"));
  title->SetLabels({title});
  auto* check = form.Add<CheckBox>(QStringLiteral("chkClass"), {0, 1080, 1800, 300});
  check->SetCaption(QStringLiteral("&Class"));
  auto* list = form.Add<ComboBox>(QStringLiteral("cboClass"), {1900, 1080, 1800, 315});
  list->SetStyle(ComboStyle::DropDownCombo);
  list->AddItem(QStringLiteral("Major"));
  list->SetListIndex(0);
  list->SetLabels({check});
  auto* explanation = form.Add<Label>(QStringLiteral("lblWhy"), {0, 1440, 3000, 285});
  explanation->SetCaption(QStringLiteral("The machine measures."));
  auto* option = form.Add<OptionButton>(QStringLiteral("optAuto"), {0, 1800, 2000, 300});
  option->SetCaption(QStringLiteral("&Automatic"));
  option->SetDescriptionLabel(explanation);
  ShowActive(form);

  EXPECT_EQ(NodeOf(form, box).name, QStringLiteral("X Nominal")) << "the colon is punctuation";
  EXPECT_EQ(NodeOf(form, title).name, QStringLiteral("DI"));
  EXPECT_EQ(NodeOf(form, list).name, QStringLiteral("Class"));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(list->Widget())->text(QAccessible::Value), "Major");
  EXPECT_EQ(NodeOf(form, option).name, QStringLiteral("Automatic"));
  EXPECT_EQ(NodeOf(form, option).description, QStringLiteral("The machine measures."));
  // The edit box of a combo is the list's own text.
  QAccessibleInterface* edit = QAccessible::queryAccessibleInterface(list->Widget())->child(1);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text(QAccessible::Name), QStringLiteral("Class"));

  // The names follow what the labels show.
  row->SetCaption(QStringLiteral("Y:"));
  column->SetCaption(QStringLiteral("+ Tol"));
  title->SetText(QStringLiteral("PS:"));
  check->SetCaption(QStringLiteral("C&haracteristic Class"));
  explanation->SetCaption(QStringLiteral("The operator measures."));
  EXPECT_EQ(NodeOf(form, box).name, QStringLiteral("Y + Tol"));
  EXPECT_EQ(NodeOf(form, title).name, QStringLiteral("PS"));
  EXPECT_EQ(NodeOf(form, list).name, QStringLiteral("Characteristic Class"));
  EXPECT_EQ(NodeOf(form, option).description, QStringLiteral("The operator measures."));

  // A label that goes leaves the box named by the one that stays.
  form.UnloadElement(lblRow, 0);
  EXPECT_EQ(NodeOf(form, box).name, QStringLiteral("+ Tol"));
  column->SetCaption(QStringLiteral("- Tol"));
  EXPECT_EQ(NodeOf(form, box).name, QStringLiteral("- Tol"));
  form.Unload();
}

// A keyboard, and so a screen reader, reaches a list with Tab like any
// other control, whether it is a drop-down list or a combo with an edit box.
TEST_F(AccessibilityTest, TabReachesListsOfBothStyles) {
  TestForm form;
  auto* first = form.Add<TextBox>(QStringLiteral("txtFirst"), {0, 0, 1200, 285});
  auto* list = form.Add<ComboBox>(QStringLiteral("cboList"), {0, 360, 1800, 315});
  list->SetStyle(ComboStyle::DropDownList);
  list->AddItem(QStringLiteral("Major"));
  auto* combo = form.Add<ComboBox>(QStringLiteral("cboCombo"), {0, 720, 1800, 315});
  combo->AddItem(QStringLiteral("Minor"));
  auto* last = form.Add<TextBox>(QStringLiteral("txtLast"), {0, 1080, 1200, 285});
  ShowActive(form);
  first->SetFocus();
  QStringList order;
  for (int i = 0; i < 3; ++i) {
    test::PressKey(Qt::Key_Tab);
    order << (form.ActiveControl() != nullptr ? form.ActiveControl()->Name() : QStringLiteral("(none)"));
  }
  EXPECT_EQ(order, (QStringList{"cboList", "cboCombo", "txtLast"}));
  EXPECT_TRUE(NodeOf(form, list).state.focusable);
  EXPECT_TRUE(NodeOf(form, combo).state.focusable);
  EXPECT_EQ(last, form.ActiveControl());
  form.Unload();
}

// Controls unloaded in any order, labels first or last, leave nothing that
// points at them (the sanitized build sees a use after free).
TEST_F(AccessibilityTest, LabelsAndTheControlsTheyNameGoInAnyOrder) {
  for (const bool labelFirst : {true, false}) {
    TestForm form;
    ControlArray<Label> labels{QStringLiteral("lblName")};
    ControlArray<TextBox> boxes{QStringLiteral("txtName")};
    Label* label = form.Add(labels, 0, {0, 0, 1200, 285});
    label->SetCaption(QStringLiteral("Name"));
    TextBox* box = form.Add(boxes, 0, {1300, 0, 1200, 285});
    box->SetLabels({label});
    box->SetDescriptionLabel(label);
    if (labelFirst) {
      form.UnloadElement(labels, 0);
      EXPECT_EQ(box->Widget()->accessibleName(), QString());
      EXPECT_EQ(box->Widget()->accessibleDescription(), QString());
      form.UnloadElement(boxes, 0);
    } else {
      form.UnloadElement(boxes, 0);
      label->SetCaption(QStringLiteral("Other"));
      form.UnloadElement(labels, 0);
    }
  }
}

}  // namespace
}  // namespace corvimo::forms::testing
