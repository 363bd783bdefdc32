// The wizard as assistive technology reads it: on every page and in every
// language each control the operator sees has its role, a name taken from
// what the operator sees (a box from its label, a grid box from its row and
// column titles, a page from its heading) and its state; the focus that a
// screen reader follows goes through a page in the order of its layout.
#include "wizard_fixture.h"

#include "support/accessible_tree.h"

#include <QLabel>

namespace corvimo::wizard::test {
namespace {

using corvimo::test::AccessibleNode;
using corvimo::test::ExpectWellDescribed;
using corvimo::test::NodeOf;

// The pictures that only decorate: the strip on the left, and the planes
// under the plane options (the options say which plane is which).
const QStringList kDecorative = {QStringLiteral("picType"), QStringLiteral("Image1(1)")};

// Every step of both pattern kinds, in the order the step machine shows them.
const std::int16_t kAllSteps[] = {1, 2, 3, 4, 5, 7, 8, 9};
// The page panel of each of those steps.
const int kPageOfStep[] = {0, 1, 2, 3, 4, 5, 6, 7};

struct Language {
  const char* name;
  std::int32_t id;
};
const Language kLanguages[] = {{"English", 1033}, {"German", 1031}, {"PIG", -1}};

class WizardAccessibilityTest : public WizardTest {
 protected:
  void OpenIn(std::int32_t language) {
    text::SetResLanguage(language);
    Open(false, language);
  }
  // What a label shows on the screen.
  QString Shown(const char* label, int index) const {
    return qobject_cast<QLabel*>(Find(label, index)->Widget())->text();
  }
  AccessibleNode Node(const char* name, int index = -1) const { return NodeOf(*form_, Find(name, index)); }
};

TEST_F(WizardAccessibilityTest, EveryPageInEveryLanguageDescribesEachControl) {
  for (const Language& language : kLanguages) {
    SCOPED_TRACE(language.name);
    agent_ = RecordingAgent::Create();
    OpenIn(language.id);
    for (std::size_t i = 0; i < std::size(kAllSteps); ++i) {
      SCOPED_TRACE(::testing::Message() << "step " << kAllSteps[i]);
      Load(kAllSteps[i]);
      ExpectWellDescribed(*form_, kDecorative);

      // The page reads as a panel named by its heading, which is how a
      // screen reader announces the page the focus has come into.
      const int page = kPageOfStep[i];
      const AccessibleNode panel = Node("picAgent", page);
      EXPECT_EQ(panel.role, QAccessible::Pane);
      EXPECT_EQ(panel.name, Shown("lblHeading", page));
    }
    form_.reset();
  }
}

// The names come from the labels as the operator sees them, in the window's
// language: a parameter box from the label beside it, a grid box from its
// row title and column title, a list from its label, the options of page 0
// are described by the explanation beside them.
TEST_F(WizardAccessibilityTest, BoxesAreNamedByTheLabelsBesideThemInEveryLanguage) {
  for (const Language& language : kLanguages) {
    SCOPED_TRACE(language.name);
    agent_ = RecordingAgent::Create();
    OpenIn(language.id);
    const auto joined = [this](int row, int column) {
      return Shown("lblRow", row) + u' ' + Shown("lblCol", column);
    };

    Load(1);
    EXPECT_EQ(Node("optMode", 0).description, Shown("Label2", 0));
    EXPECT_EQ(Node("optType", 1).description, Shown("Label2", 2));
    Load(3);
    for (int i : {0, 1, 2, 3}) EXPECT_EQ(Node("txtParam", i).name, Shown("lblParam", i)) << "txtParam " << i;
    EXPECT_EQ(Node("optClearDir", 1).description, Shown("lblClearDir", 0));
    Load(4);
    EXPECT_EQ(Node("txtData", 0).name, joined(0, 0));
    EXPECT_EQ(Node("txtData", 3).name, joined(3, 0));
    Load(5);
    EXPECT_EQ(Node("txtData", 4).name, joined(9, 1));
    EXPECT_EQ(Node("txtData", 8).name, joined(8, 3));
    EXPECT_EQ(Node("txtData", 16).name, joined(15, 2));
    EXPECT_EQ(Node("cboCharClass", 1).name, Shown("lblCharClass", 1));
    Load(7);
    for (int i : {4, 5, 8}) EXPECT_EQ(Node("txtParam", i).name, Shown("lblParam", i)) << "txtParam " << i;
    Load(9);
    EXPECT_EQ(Node("txtData", 22).name, joined(5, 6));
    EXPECT_EQ(Node("cboCharClass", 0).name, Shown("lblCharClass", 0));
    form_.reset();
  }
}

// What an English-speaking operator hears, word for word.
TEST_F(WizardAccessibilityTest, EnglishNamesReadAsTheOperatorSeesThem) {
  struct Case {
    std::int16_t step;
    const char* control;
    int index;
    QAccessible::Role role;
    const char* name;
  };
  const Case cases[] = {
      {1, "fraMode", 0, QAccessible::Grouping, "Mode"},
      {1, "optMode", 0, QAccessible::RadioButton, "Manual Mode"},
      {1, "cmdBack", -1, QAccessible::PushButton, "< Back"},
      {1, "cmdNext", -1, QAccessible::PushButton, "Next >"},
      {2, "optPlane", 1, QAccessible::RadioButton, "YZ"},
      {3, "txtParam", 0, QAccessible::EditableText, "Points per circle"},
      {3, "optClearDir", 0, QAccessible::RadioButton, "+Z"},
      {4, "txtData", 1, QAccessible::EditableText, "X Nominal"},
      {5, "txtData", 4, QAccessible::EditableText, "DI Nominal"},
      {5, "txtData", 7, QAccessible::EditableText, "X + Tol"},
      {5, "txtData", 10, QAccessible::EditableText, "Y - Tol"},
      {5, "cboCharClass", 1, QAccessible::ComboBox, "Characteristic Class"},
      {5, "chkIncludeValues", 0, QAccessible::CheckBox, "Include values in the report"},
      {8, "optOrder", 3, QAccessible::RadioButton, "Square by column"},
      {8, "picPattern", 1, QAccessible::Graphic, "Diagonal by column"},
      {9, "txtData", 26, QAccessible::EditableText, "Z Nominal"},
      {9, "cmdNext", -1, QAccessible::PushButton, "Measure"},
  };
  OpenIn(1033);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.control << "(" << c.index << ") on step " << c.step);
    if (agent_->history.empty() || agent_->history.back() != c.step) Load(c.step);
    const AccessibleNode node = Node(c.control, c.index);
    EXPECT_EQ(node.role, c.role) << corvimo::test::RoleName(node.role).toStdString();
    EXPECT_EQ(node.name, QString::fromUtf8(c.name));
  }
  // A list reads the entry it shows as its value.
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(Find("cboCharClass", 0)->Widget());
  EXPECT_EQ(list->text(QAccessible::Value), Find<forms::ComboBox>("cboCharClass", 0)->Text());
}

TEST_F(WizardAccessibilityTest, StatesFollowTheControls) {
  agent_->SetPlane(QStringLiteral("XY"));
  OpenIn(1033);
  Load(1);
  EXPECT_TRUE(Node("cmdBack").state.disabled) << "Back on the first page";
  EXPECT_TRUE(Node("optMode", 0).state.checked);
  EXPECT_FALSE(Node("optMode", 1).state.checked);
  EXPECT_TRUE(Node("cmdNext").state.defaultButton);
  // A page not shown is not read; its controls are there, but not showing.
  EXPECT_TRUE(Node("txtParam", 0).state.invisible);
  EXPECT_TRUE(Node("picAgent", 2).state.invisible);

  Load(9);
  // In the XY plane the Z tolerances do not apply to the holes.
  EXPECT_TRUE(Node("txtData", 27).state.disabled);
  EXPECT_FALSE(Node("txtData", 26).state.disabled);
  EXPECT_FALSE(Node("txtData", 26).state.readOnly);
  EXPECT_FALSE(Node("cmdBack").state.disabled);
  EXPECT_TRUE(Node("txtParam", 0).state.invisible) << "page 2 is hidden again";
}

// A screen reader reads where the focus is: the page's focus control first,
// then Tab takes it through the page in the order of the layout and on to
// the buttons. Coming onto a page, the focus is inside the panel named by
// the page's heading, so the heading is read as the page changes.
TEST_F(WizardAccessibilityTest, FocusGoesThroughThePageInLayoutOrder) {
  OpenIn(1033);
  Load(1);
  Load(2);
  Load(3);
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form_->Widget());
  const auto focused = [window] {
    QAccessibleInterface* focus = window->focusChild();
    return focus != nullptr ? focus->text(QAccessible::Name) : QStringLiteral("(nothing)");
  };

  QAccessibleInterface* focus = window->focusChild();
  ASSERT_NE(focus, nullptr);
  QString heading;
  for (QAccessibleInterface* up = focus->parent(); up != nullptr && up != window; up = up->parent()) {
    if (up->role() == QAccessible::Pane) heading = up->text(QAccessible::Name);
  }
  EXPECT_EQ(heading, QStringLiteral("Enter the parameters for measuring the bolt circle."));

  QStringList order{focused()};
  for (int i = 0; i < 9; ++i) {
    corvimo::test::PressKey(Qt::Key_Tab);
    order << focused();
  }
  const QStringList expected = {QStringLiteral("Points per circle"),
                                QStringLiteral("Circles in the pattern"),
                                QStringLiteral("Polar angle of first circle"),
                                QString::fromUtf8("Angle between circles (0: evenly over 360°)"),
                                QStringLiteral("+Z"),
                                QStringLiteral("< Back"),
                                QStringLiteral("Next >"),
                                QStringLiteral("Cancel"),
                                QStringLiteral("Help"),
                                QStringLiteral("Points per circle")};
  EXPECT_EQ(order, expected);
}

}  // namespace
}  // namespace corvimo::wizard::test
