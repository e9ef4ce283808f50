// What the platform layer and the display guardian say to each other. The guardian is a
// small program of its own, installed with rainfield, started at each switch away from the
// desktop's mode and given two pipes:
//   its order pipe, whose write end only the program holds: a watch message, then either the
//     done message or, when the program ends however it ends, end of file;
//   its reply pipe, on which it writes the ready byte once it holds its own X connection and
//     its first order, and which it then closes.
// It is run as: rainfield-guardian <order fd> <reply fd> <display name>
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

struct GuardianOrder {
    ScreenMode desktop;  // what to give back
    ScreenMode switched; // what the program put on the screen
};
