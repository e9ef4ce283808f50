// What a nested Wayland compositor's session for the tests is made of, whichever compositor
// runs it (support/weston.h, support/kwin.h): a private Xvfb that stands for the machine's
// screen, mouse and keyboard, the compositor's output as a window on it, and the Xwayland the
// compositor starts. Keys sent with XTest to the outer Xvfb reach the program through the
// compositor and Xwayland as a keyboard's would, and the outer Xvfb's screen is what the user
// sees.
#pragma once

#include "xserver.h"

#include <functional>
#include <string>
#include <sys/types.h>

struct _XDisplay;

struct NestedSession {
    XServer outer;                // the screen the compositor's output is a window on
    pid_t pid = -1;               // the compositor, leader of its own process group
    std::string runtimeDirectory; // its private XDG_RUNTIME_DIR (mode 0700), removed at the end
    std::string xDisplay;         // ":N": Xwayland's display
    _XDisplay *screen = nullptr;  // the test's connection to the outer Xvfb
    unsigned long output = 0;     // the compositor's output window there
};

// Starts the outer Xvfb, with a screen of the given size, and makes the runtime directory
// (/tmp/rainfield-NAME-XXXXXX); false, and the reason, if it could not. What was started
// before a failure is ended with StopNestedSession.
bool StartOuterScreen(NestedSession &session, const std::string &name, int width, int height,
                      std::string &reason);
// Waits until xDisplayNamed gives Xwayland's display (a non-empty name) or the compositor
// ends; false, and the reason, if it ended (its log says why) or never named one.
bool WaitForXwayland(NestedSession &session, const std::string &compositor, const std::string &log,
                     const std::function<std::string()> &xDisplayNamed, std::string &reason);
// Opens the test's connection to the outer Xvfb, waits for the compositor's output window
// there and gives it the keyboard; false, and the reason, if no output window was shown.
bool TakeOutput(NestedSession &session, const std::string &compositor, std::string &reason);
// Ends the compositor and all its process group, and the outer Xvfb, and removes the runtime
// directory.
void StopNestedSession(NestedSession &session);
// Presses and releases the key on the machine's keyboard (held keyHoldSeconds): into the
// compositor's output, where it gives it to the window it has made active. And presses or
// releases it alone.
void PressSessionKey(NestedSession &session, const char *keyName);
void HoldSessionKey(NestedSession &session, const char *keyName, bool down);
// Waits until the compositor has made the window (on Xwayland's display) the one with the
// keyboard.
bool WaitForSessionFocus(_XDisplay *xwayland, unsigned long window, double seconds);
