// The report window as assistive technology reads it: on both tabs and in
// every language each control the operator sees has its role, a name taken
// from what the operator sees and its state. A value box of the grid is
// named by the row title and the column title it stands under, and the
// names follow the titles when the grid scrolls or changes its layout.
#include "report/report_window.h"

#include "report_fixture.h"
#include "support/accessible_tree.h"
#include "support/case_names.h"
#include "support/modal_answers.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

namespace corvimo::report::testing {
namespace {

using corvimo::test::AccessibleNode;
using corvimo::test::ExpectWellDescribed;
using corvimo::test::NodeOf;

struct Language {
  const char* name;
  std::int32_t id;
};
void PrintTo(const Language& language, std::ostream* os) { *os << language.name; }
const Language kLanguages[] = {{"English", 1033}, {"German", 1031}, {"PIG", -1}};

AccessibleNode Node(forms::Form& form, const char* name, int index = -1) {
  forms::Control* control = form.FindControl(QString::fromLatin1(name), index);
  EXPECT_NE(control, nullptr) << name;
  return NodeOf(form, control);
}

// A caption as the operator sees it on a check box.
QString CheckCaption(forms::Form& form, const char* name) {
  return qobject_cast<QAbstractButton*>(ReportWindowTest::Check(form, name)->Widget())->text().remove(u'&');
}

// The grid's value boxes are named "<row title> <column title>", the row
// title without its colon.
void ExpectGridNamedByTitles(forms::Form& form) {
  const QStringList rows = ReportWindowTest::RowTitles(form);
  const QStringList columns = ReportWindowTest::ColumnTitles(form);
  for (int line = 0; line < 4; ++line) {
    QString row = rows[line];
    if (row.endsWith(u':')) row.chop(1);
    for (int p = 0; p < 6; ++p) {
      EXPECT_EQ(NodeOf(form, ReportWindowTest::DataBox(form, line, p)).name, row + u' ' + columns[p])
          << "line " << line << ", position " << p;
    }
  }
}

class ReportLanguageTest : public ReportWindowTest, public ::testing::WithParamInterface<Language> {};

TEST_P(ReportLanguageTest, BothTabsInEveryLanguageDescribeEachControl) {
  const Language& language = GetParam();
  host::SimulatedHostOptions options;
  options.context.language = language.id;
  MeasureOn({}, options);
  ASSERT_FALSE(HasFatalFailure());
  RunReport([&](FormInspectionRpt& report) {
    {
      SCOPED_TRACE("Format");
      ExpectWellDescribed(report);
      ExpectGridNamedByTitles(report);
      EXPECT_EQ(Node(report, "txtFeatureName").name, CheckCaption(report, "chkFeatureName"));
      EXPECT_EQ(Node(report, "cboCharClass").name, CheckCaption(report, "chkCharClass"));
      EXPECT_EQ(Node(report, "cboIDData").name, CheckCaption(report, "chkIDData"));
      EXPECT_EQ(Node(report, "txtID").name, CheckCaption(report, "chkIDData"));
      EXPECT_EQ(Node(report, "picGraphic").name, CheckCaption(report, "chkShowGraph"));
      EXPECT_EQ(Node(report, "lblSeqNum").description, CheckCaption(report, "chkSeqNum"));
      EXPECT_EQ(Node(report, "lblFeatureType").description, CheckCaption(report, "chkFeatureType"));
    }
    dynamic_cast<forms::TabStrip*>(report.FindControl("tabReport"))->SetSelectedIndex(1);
    {
      SCOPED_TRACE("NomTol");
      ExpectWellDescribed(report);
      ExpectGridNamedByTitles(report);
    }
    test::Click(Button(report, "cmdCancel"));
  });
}

INSTANTIATE_TEST_SUITE_P(Languages, ReportLanguageTest, ::testing::ValuesIn(kLanguages), test::NamedByName());

TEST_F(ReportWindowTest, EnglishNamesReadAsTheOperatorSeesThem) {
  MeasureOn();
  ASSERT_FALSE(HasFatalFailure());
  RunReport([&](FormInspectionRpt& report) {
    struct Case {
      const char* control;
      int index;
      QAccessible::Role role;
      const char* name;
    };
    const Case cases[] = {
        {"txtFeatureName", -1, QAccessible::EditableText, "Feature Name"},
        {"txtID", -1, QAccessible::EditableText, "Identification"},
        {"cboCharClass", -1, QAccessible::ComboBox, "Characteristic Class"},
        {"picGraphic", -1, QAccessible::Graphic, "Feature Graph"},
        {"txtRowTitle", 0, QAccessible::EditableText, "X"},
        {"txtColTitle", 1, QAccessible::EditableText, "Nominal"},
        {"txtData", 1, QAccessible::EditableText, "X Nominal"},
        {"txtData", 15, QAccessible::EditableText, "DI -Tol"},
        {"cmdRemeasure", -1, QAccessible::PushButton, "Remeasure"},
        {"cmdOK", -1, QAccessible::PushButton, "OK"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.control << "(" << c.index << ")");
      const AccessibleNode node = Node(report, c.control, c.index);
      EXPECT_EQ(node.role, c.role) << corvimo::test::RoleName(node.role).toStdString();
      EXPECT_EQ(node.name, QString::fromUtf8(c.name));
    }
    EXPECT_EQ(Node(report, "lblSeqNum").name, QStringLiteral("1"));
    EXPECT_EQ(Node(report, "lblSeqNum").description, QStringLiteral("Sequence Number"));
    // A list's value is the entry it shows; the name stays its label's.
    QAccessibleInterface* list =
        QAccessible::queryAccessibleInterface(Combo(report, "cboCharClass")->Widget());
    EXPECT_EQ(list->text(QAccessible::Value), Str(110159));
    // A measured value can't be changed: its box reads read-only.
    EXPECT_TRUE(NodeOf(report, DataBox(report, 0, 0)).state.readOnly);
    EXPECT_FALSE(NodeOf(report, DataBox(report, 0, 1)).state.readOnly);
    test::Click(Button(report, "cmdCancel"));
  });
}

TEST_F(ReportWindowTest, GridNamesFollowTheTitlesWhenTheGridScrolls) {
  MeasureOn();
  ASSERT_FALSE(HasFatalFailure());
  RunReport([&](FormInspectionRpt& report) {
    EXPECT_EQ(NodeOf(report, DataBox(report, 0, 1)).name, QStringLiteral("X Nominal"));
    auto* bar = dynamic_cast<forms::VScrollBar*>(report.FindControl("vsResults"));
    ASSERT_NE(bar, nullptr);
    ASSERT_GT(bar->Max(), 0);
    bar->SetValue(1);
    EXPECT_EQ(RowTitles(report).first(), QStringLiteral("Y:"));
    EXPECT_EQ(NodeOf(report, DataBox(report, 0, 1)).name, QStringLiteral("Y Nominal"));
    ExpectGridNamedByTitles(report);
    test::Click(Button(report, "cmdCancel"));
  });
}

}  // namespace
}  // namespace corvimo::report::testing
