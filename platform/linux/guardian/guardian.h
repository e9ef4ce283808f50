// What the platform layer and the display guardian say to each other. The guardian is a
// small program of its own, installed with rainfield, started at each switch away from the
// desktop's mode and given two pipes:
//   its order pipe, whose write end only the program holds: a watch message, then either the
//     done message or, when the program ends however it ends, end of file;
//   its reply pipe, on which it writes the ready byte once it holds its own X connection and
//     its first order, and which it then closes.
// It is run as: rainfield-guardian <order fd> <reply fd> <display name>
// Its exit status says which way it ended (the guardian*Exit numbers below): the program need
// not look, but whoever reaps it can tell who gave the display back.
#pragma once

#include "screen_mode.h"

inline constexpr const char *guardianFileName = "rainfield-guardian";

// A watch message: this tag, then the bytes of a GuardianOrder, written at once (far less
// than PIPE_BUF, so never split). A later watch message replaces the order.
inline constexpr char watchTag = 'w';
// The program has given the desktop its mode back itself: nothing is left to watch.
inline constexpr char doneTag = 'd';
// On the reply pipe: the guardian is watching.
inline constexpr char readyTag = 'r';

// How the guardian ended, as its exit status.
// Told by the done message that the program gave the mode back itself.
inline constexpr int guardianToldExit = 0;
// It could not do its work (it names the call that failed on standard error): the X server
// could not be opened, poll failed, or the mode could not be given back.
inline constexpr int guardianFailedExit = 1;
// Not started as the program starts it.
inline constexpr int guardianUsageExit = 2;
// The program ended without a word while its mode was on the screen; the guardian gave the
// desktop's mode back.
inline constexpr int guardianGaveBackExit = 3;
// The program ended without a word, and there was nothing to give back: no order had come, or
// the screen no longer showed the program's mode.
inline constexpr int guardianNothingLeftExit = 4;
// Its X connection broke: with the server gone there is no mode left to put right.
inline constexpr int guardianServerGoneExit = 5;

struct GuardianOrder {
    ScreenMode desktop;  // what to give back
    ScreenMode switched; // what the program put on the screen
};
