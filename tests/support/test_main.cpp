// The main of every test program: windows need a QApplication, and the tests
// run on Qt's offscreen platform unless a display is asked for. An error that
// an event handler raises fails the running test: the toolkit catches it
// where the handler runs, so it would otherwise pass unseen.
#include "forms/handler_errors.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/test_environment.h"
#include "sys/runtime_folder.h"

int main(int argc, char** argv) {
  corvimo::sys::UsePrivateRuntimeFolder();
  const corvimo::test::TestEnvironment environment;  // a throw-away hive, no help viewer
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  corvimo::forms::SetHandlerErrorReporter([](const QString& where, const std::exception_ptr& error) {
    ADD_FAILURE() << "An event handler raised an error (" << where.toStdString()
                  << "): " << corvimo::forms::DescribeHandlerError(error).toStdString();
  });
  return RUN_ALL_TESTS();
}
