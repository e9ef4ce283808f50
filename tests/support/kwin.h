// A KDE Plasma desktop's compositor for the tests, as a KDE Wayland session runs an X11
// program: Debian's KWin (kwin_wayland) nested on a private Xvfb that stands for the machine's
// screen, mouse and keyboard, and the Xwayland it starts. The pointer moved and the keys
// pressed with XTest on the outer Xvfb reach KWin as a mouse's and a keyboard's would, and the
// cursor KWin shows is the outer screen's, as XFixes reads it there: what the user sees.
#pragma once

#include "nested_session.h"

// A nested session (support/nested_session.h) whose process group is KWin's private session
// bus, with KWin in it; its keys are pressed with PressSessionKey.
struct KWinSession : NestedSession {};

// Starts the outer Xvfb and KWin in it, its output (and so Xwayland's screen) of the given
// size filling that Xvfb's screen, and waits until Xwayland is up; a session with an empty
// xDisplay, and the reason, if it could not.
KWinSession StartKWin(std::string &reason, int width = 1024, int height = 768);
// Ends KWin, its bus, Xwayland and the outer Xvfb, and removes the runtime directory.
void StopKWin(KWinSession &session);
// Moves the machine's mouse to a point of the screen, and clicks its left button there.
void MouseTo(KWinSession &session, int x, int y);
void ClickMouse(KWinSession &session);
// Whether the cursor the user sees now is blank (hidden).
bool CursorSeenBlank(KWinSession &session);
