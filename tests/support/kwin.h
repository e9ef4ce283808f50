// A KDE Plasma desktop's compositor for the tests, as a KDE Wayland session runs an X11
// program: Debian's KWin (kwin_wayland) nested on a private Xvfb that stands for the machine's
// screen, mouse and keyboard, and the Xwayland it starts. The pointer moved and the keys
// pressed with XTest on the outer Xvfb reach KWin as a mouse's and a keyboard's would, and the
// cursor KWin shows is the outer screen's, as XFixes reads it there: what the user sees.
#pragma once

#include "xserver.h"

#include <string>
#include <sys/types.h>

struct _XDisplay;

struct KWinSession {
    XServer outer;                // the screen KWin's output is a window on
    pid_t pid = -1;               // KWin, with its private session bus
    std::string runtimeDirectory; // its private XDG_RUNTIME_DIR (mode 0700), removed at the end
    std::string xDisplay;         // ":N": Xwayland's display
    _XDisplay *screen = nullptr;  // the test's connection to the outer Xvfb
    unsigned long output = 0;     // KWin's output window there
};

// Starts the outer Xvfb and KWin in it, its output (and so Xwayland's screen) of the given
// size filling that Xvfb's screen, and waits until Xwayland is up; a session with an empty
// xDisplay, and the reason, if it could not.
KWinSession StartKWin(std::string &reason, int width = 1024, int height = 768);
// Ends KWin, its bus, Xwayland and the outer Xvfb, and removes the runtime directory.
void StopKWin(KWinSession &session);
// Presses and releases the key on the machine's keyboard, held keyHoldSeconds.
void PressKWinKey(KWinSession &session, const char *keyName);
// Moves the machine's mouse to a point of the screen, and clicks its left button there.
void MouseTo(KWinSession &session, int x, int y);
void ClickMouse(KWinSession &session);
// Whether the cursor the user sees now is blank (hidden).
bool CursorSeenBlank(KWinSession &session);
