#pragma once

// The system beep that tells the operator a key was refused. Tests count the
// beeps instead of listening for them.
namespace corvimo::forms {

void Beep();
int BeepCount();
void ResetBeepCount();

}  // namespace corvimo::forms
