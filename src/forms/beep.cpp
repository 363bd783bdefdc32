/*
 * Counts each beep for tests and sounds it only when an application object exists.
 */
#include "forms/beep.h"

#include <QApplication>

namespace corvimo::forms {
namespace {
int g_beeps = 0;
}  // namespace

void Beep() {
  ++g_beeps;
  if (QApplication::instance() != nullptr) QApplication::beep();
}

int BeepCount() { return g_beeps; }
void ResetBeepCount() { g_beeps = 0; }

}  // namespace corvimo::forms
