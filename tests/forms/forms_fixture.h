#pragma once

#include "forms/forms.h"
#include "support/modal_answers.h"
#include "support/printers.h"

#include <QStringList>

#include <gtest/gtest.h>

// A form that tests fill with controls and whose form events are logged.
namespace corvimo::forms::testing {

class TestForm : public Form {
 public:
  explicit TestForm(const QString& name = QStringLiteral("TestForm")) : Form(name) {
    SetBorderStyle(FormBorder::FixedDialog);
    Move(0, 0, 6000, 4500);
  }
  using Form::Add;

  QStringList log;
  std::function<void()> onLoad;
  std::function<void()> onActivate;
  std::function<void(bool&)> onQueryUnload;

 protected:
  void OnLoad() override {
    log << QStringLiteral("Load");
    if (onLoad) onLoad();
  }
  void OnActivate() override {
    log << QStringLiteral("Activate");
    if (onActivate) onActivate();
  }
  void OnDeactivate() override { log << QStringLiteral("Deactivate"); }
  void OnQueryUnload(bool& cancel, UnloadMode) override {
    log << QStringLiteral("QueryUnload");
    if (onQueryUnload) onQueryUnload(cancel);
  }
  void OnUnload(bool&) override { log << QStringLiteral("Unload"); }
};

// Resets the screen and the beep count around each test.
class FormsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Screen::SetForTesting(800, 600, 15);
    ResetBeepCount();
  }
  void TearDown() override {
    Screen::ResetForTesting();
    DoEvents();
  }
  // Shows the form modeless and waits until its window is active.
  static void ShowActive(Form& form) {
    form.Show();
    ASSERT_TRUE(test::WaitForActive(form));
  }
};

}  // namespace corvimo::forms::testing
