// The main of every test program: windows need a QApplication, and the tests
// run on Qt's offscreen platform unless a display is asked for.
#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/test_environment.h"

int main(int argc, char** argv) {
  const corvimo::testing::TestEnvironment environment;  // a throw-away hive, no help viewer
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
