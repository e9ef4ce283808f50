// A Wayland session for the tests, as a Wayland desktop runs an X11 program: Debian's weston
// on its X11 backend, nested in a private Xvfb that stands for the machine's screen and
// keyboard, and Xwayland, which weston starts for the first X11 client. Keys sent with XTest
// to the outer Xvfb reach the program through weston and Xwayland as a keyboard's would, and
// the outer Xvfb's screen is what the user sees. (Weston's headless backend has no input
// devices at all.)
#pragma once

#include "picture.h"
#include "xserver.h"

#include <string>
#include <sys/types.h>

struct _XDisplay;

struct WestonSession {
    XServer outer;                // the screen weston's output is a window on
    pid_t pid = -1;               // weston
    std::string runtimeDirectory; // its private XDG_RUNTIME_DIR (mode 0700), removed at the end
    std::string log;              // its log, in that directory
    std::string xDisplay;         // ":N": Xwayland's display, as weston's log names it
    _XDisplay *screen = nullptr;  // the test's connection to the outer Xvfb
    unsigned long output = 0;     // weston's output window there
};

// Starts the outer Xvfb and weston in it, its output (and so Xwayland's screen) of the given
// size filling that Xvfb's screen, and waits until weston says where Xwayland listens; a
// session with an empty xDisplay, and the reason, if it could not.
WestonSession StartWeston(std::string &reason, int width = 1024, int height = 768);
// Ends weston and the outer Xvfb, and removes the runtime directory.
void StopWeston(WestonSession &session);
// Presses and releases the key on the machine's keyboard (held keyHoldSeconds): into weston's
// output, where weston gives it to the window it has made active. And presses or releases it
// alone.
void PressSessionKey(WestonSession &session, const char *keyName);
void HoldSessionKey(WestonSession &session, const char *keyName, bool down);
// Waits until weston has made the window (on Xwayland's display) the one with the keyboard.
bool WaitForSessionFocus(_XDisplay *xwayland, unsigned long window, double seconds);
// What the user sees of the window (on Xwayland's display): its area of the outer screen.
Picture SeenPicture(WestonSession &session, _XDisplay *xwayland, unsigned long window);
