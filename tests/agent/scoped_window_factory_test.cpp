#include "support/scoped_window_factory.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace corvimo::agent {
namespace {

// Windows that only count how often they are asked for.
WindowFactory Counting(int& wizards, int& reports) {
  return {[&wizards] {
            ++wizards;
            return std::unique_ptr<WizardWindow>();
          },
          [&reports] {
            ++reports;
            return std::unique_ptr<ReportWindow>();
          }};
}

// Nested factories come back in turn, also when a test ends its scope by
// throwing half-way, so no test leaves its windows to the tests after it.
TEST(ScopedWindowFactory, PutsBackTheWindowsThatWereThereAlsoWhenTheScopeThrows) {
  int outerWizards = 0, outerReports = 0, innerWizards = 0, innerReports = 0;
  const test::ScopedWindowFactory outer(Counting(outerWizards, outerReports));
  const auto throwHalfWay = [&] {
    const test::ScopedWindowFactory inner(Counting(innerWizards, innerReports));
    CurrentWindowFactory().wizard();
    CurrentWindowFactory().report();
    throw std::runtime_error("a test that fails half-way");
  };
  EXPECT_THROW(throwHalfWay(), std::runtime_error);
  CurrentWindowFactory().wizard();
  CurrentWindowFactory().report();
  EXPECT_EQ(innerWizards, 1);
  EXPECT_EQ(innerReports, 1);
  EXPECT_EQ(outerWizards, 1);
  EXPECT_EQ(outerReports, 1);
}

}  // namespace
}  // namespace corvimo::agent
