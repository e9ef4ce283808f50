// The layer's side of the display guardian (guardian.h has what the two say to each other).
#pragma once

#include "guardian.h"

// Starts a guardian unless one is watching already, and gives it the order; false, with
// SDL's error set, if none could be started or it did not say it was watching.
bool WatchSwitch(const GuardianOrder &order, const char *displayName);
// Tells the guardian that the program has given the mode back itself, and reaps it.
void DismissGuardian();
// At the program's end, when the mode could not be given back: closes the guardian's pipe
// without a word, as a killed program's end does, and the guardian tries once more.
void LeaveToGuardian();
