// The agent program's exit watchdog ends a hung process whatever its
// standard error does.
#include <QProcess>

#include <gtest/gtest.h>

TEST(ExitWatchdog, EndsTheProcessThoughStandardErrorIsAFullPipe) {
  QProcess child;
  child.start(QStringLiteral(CORVIMO_EXIT_WATCHDOG_CHILD), {});
  // The watchdog fires after 10 ms; the bound only keeps a hang from
  // holding the test forever.
  ASSERT_TRUE(child.waitForFinished(30000)) << "the watchdog did not end a process whose standard error is full";
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(child.exitCode(), 70);
}
