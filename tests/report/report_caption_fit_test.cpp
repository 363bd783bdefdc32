// Every caption of the report window shows whole in English, German and the
// pseudo-language PIG, on 640-, 800- and 1024-pixel screens, on desktop and
// on touch and large-format hosts: on both tabs, with the same measure the
// caption-fit test of the agent's other windows uses (support/caption_fit.h).
// In the same conditions the bottom buttons share one font size.
#include "report/report_window.h"

#include "report_fixture.h"
#include "support/caption_fit.h"
#include "support/case_names.h"
#include "support/modal_answers.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace corvimo::report::testing {
namespace {

// A title box shows its text whole when no word is broken over two lines
// and all its lines show without scrolling.
QStringList TitlesThatDoNotFit(forms::Form& form) {
  QStringList misfits;
  for (const char* name : {"txtRowTitle", "txtColTitle"}) {
    for (int i = 0; form.FindControl(name, i) != nullptr; ++i) {
      auto* edit = qobject_cast<QPlainTextEdit*>(form.FindControl(name, i)->Widget());
      if (edit == nullptr || !edit->isVisible()) continue;
      const QString text = edit->toPlainText();
      const int words = static_cast<int>(text.split(QLatin1Char(' '), Qt::SkipEmptyParts).size());
      const int lines = edit->document()->firstBlock().layout()->lineCount();
      if (lines > std::max(1, words) || edit->verticalScrollBar()->maximum() > 0) {
        misfits << QStringLiteral("%1(%2) \"%3\" takes %4 lines at %5 pt")
                       .arg(QLatin1String(name))
                       .arg(i)
                       .arg(text)
                       .arg(lines)
                       .arg(edit->font().pointSizeF());
      }
    }
  }
  return misfits;
}

// The buttons of the bottom row read as one row: one font size for all.
QStringList ButtonFontsThatDiffer(forms::Form& form) {
  QStringList sizes;
  for (const char* name : {"cmdRepeat", "cmdRemeasure", "cmdOK", "cmdCancel", "cmdHelp"}) {
    const QString size = QString::number(form.FindControl(name)->FontSize());
    if (!sizes.contains(size)) sizes << size;
  }
  if (sizes.size() == 1) return {};
  return {QStringLiteral("the buttons use %1 font sizes: %2").arg(sizes.size()).arg(sizes.join(QStringLiteral(", ")))};
}

// One language, screen and mode for the report window, shown by its name.
struct FitCase {
  test::FitConditions conditions;
};
void PrintTo(const FitCase& c, std::ostream* os) { *os << c.conditions.Describe().toStdString(); }

// The conditions, in the order the support library goes through them.
std::vector<FitCase> EveryFitCondition() {
  std::vector<FitCase> conditions;
  test::ForEveryFitCondition([&](const test::FitConditions& c) { conditions.push_back({c}); });
  // Going through them set the screen of each; the test sets its own.
  forms::Screen::ResetForTesting();
  return conditions;
}

class ReportCaptionFitTest : public ReportWindowTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(ReportCaptionFitTest, EveryCaptionFitsInEveryLanguageScreenAndMode) {
  const test::FitConditions& c = GetParam().conditions;
  forms::Screen::SetForTesting(c.screenWidth, c.screenHeight, 15);
  QStringList misfits;
  host::SimulatedHostOptions options;
  options.context.language = c.languageId;
  options.context.touchScreen = c.touch;
  options.context.largeFormat = c.touch;
  MeasureOn({}, options);
  ASSERT_FALSE(HasFatalFailure());
  const auto check = [&](const forms::Form& form, const QString& state) {
    auto& shown = const_cast<forms::Form&>(form);
    for (const QString& misfit : test::CaptionsThatDoNotFit(form) + TitlesThatDoNotFit(shown) +
                                     ButtonFontsThatDiffer(shown)) {
      misfits << c.Describe() + QStringLiteral(", ") + state + QStringLiteral(": ") + misfit;
    }
  };
  RunReport([&](FormInspectionRpt& report) {
    check(report, QStringLiteral("Format"));
    dynamic_cast<forms::TabStrip*>(report.FindControl("tabReport"))->SetSelectedIndex(1);
    check(report, QStringLiteral("NomTol"));
    test::Click(Button(report, "cmdCancel"));
  });
  EXPECT_TRUE(misfits.isEmpty()) << misfits.size() << " captions do not fit:\n"
                                 << misfits.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Conditions, ReportCaptionFitTest, ::testing::ValuesIn(EveryFitCondition()),
                         [](const ::testing::TestParamInfo<FitCase>& info) {
                           return test::CaseName(info.param.conditions.Describe().toStdString());
                         });

}  // namespace
}  // namespace corvimo::report::testing
