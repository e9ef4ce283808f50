// A Wayland session for the tests, as a Wayland desktop runs an X11 program: Debian's weston
// on its X11 backend, nested in a private Xvfb that stands for the machine's screen and
// keyboard, and Xwayland, which weston starts for the first X11 client. Keys sent with XTest
// to the outer Xvfb reach the program through weston and Xwayland as a keyboard's would, and
// the outer Xvfb's screen is what the user sees. (Weston's headless backend has no input
// devices at all.)
#pragma once

#include "nested_session.h"
#include "picture.h"

#include <string>

struct _XDisplay;

// Its keys and its focus are a nested session's (support/nested_session.h).
struct WestonSession : NestedSession {
    std::string log; // weston's log, in the runtime directory; it names Xwayland's display
};

// Starts the outer Xvfb and weston in it, its output (and so Xwayland's screen) of the given
// size filling that Xvfb's screen, and waits until weston says where Xwayland listens; a
// session with an empty xDisplay, and the reason, if it could not.
WestonSession StartWeston(std::string &reason, int width = 1024, int height = 768);
// Ends weston and the outer Xvfb, and removes the runtime directory.
void StopWeston(WestonSession &session);
// What the user sees of the window (on Xwayland's display): its area of the outer screen.
Picture SeenPicture(WestonSession &session, _XDisplay *xwayland, unsigned long window);
