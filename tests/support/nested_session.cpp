#include "nested_session.h"

#include "command.h"
#include "desktop.h"
#include "poll.h"

#include <X11/Xlib.h>

#include <X11/extensions/XTest.h>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr double startPatience = 30.0;

// The compositor's output window: the one top-level window shown on the outer screen.
Window OutputWindow(Display *screen) {
    Window root = 0, parent = 0, *children = nullptr, found = 0;
    unsigned count = 0;
    if (!XQueryTree(screen, DefaultRootWindow(screen), &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(screen, children[i], &attributes) &&
            attributes.map_state == IsViewable)
            found = children[i];
    }
    if (children) XFree(children);
    return found;
}

int IgnoreErrors(Display *, XErrorEvent *) {
    return 0;
}

} // namespace

bool StartOuterScreen(NestedSession &session, const std::string &name, int width, int height,
                      std::string &reason) {
    session.outer = StartXvfb(std::to_string(width) + "x" + std::to_string(height) + "x24");
    if (session.outer.display.empty()) {
        reason = "the outer Xvfb could not start";
        return false;
    }
    std::string pattern = "/tmp/rainfield-" + name + "-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        reason = "no runtime directory";
        return false;
    }
    // mkdtemp makes it 0700, as the XDG base directory rules ask of a runtime directory.
    chmod(pattern.c_str(), 0700);
    session.runtimeDirectory = pattern;
    return true;
}

bool WaitForXwayland(NestedSession &session, const std::string &compositor, const std::string &log,
                     const std::function<std::string()> &xDisplayNamed, std::string &reason) {
    bool ended = false;
    PollUntil(startPatience, [&] {
        ended = waitpid(session.pid, nullptr, WNOHANG) == session.pid;
        return ended || !(session.xDisplay = xDisplayNamed()).empty();
    });
    if (ended) session.pid = -1;
    if (!session.xDisplay.empty()) return true;
    reason = ended ? compositor + " ended at start: " + FileText(log)
                   : compositor + " named no Xwayland display in " + std::to_string(startPatience) +
                         " s";
    return false;
}

bool TakeOutput(NestedSession &session, const std::string &compositor, std::string &reason) {
    XSetErrorHandler(IgnoreErrors);
    session.screen = XOpenDisplay(session.outer.display.c_str());
    if (session.screen) {
        PollUntil(startPatience,
                  [&] { return (session.output = OutputWindow(session.screen)) != 0; });
    }
    if (!session.output) {
        reason = compositor + " showed no output window";
        return false;
    }
    // No window manager runs on the outer screen: the keyboard is given to the output window
    // once, here. NOTE: weston reads the keys held when its window gains the focus as held
    // already, so a press that came with the focus would never be a press to the program.
    XSetInputFocus(session.screen, session.output, RevertToPointerRoot, CurrentTime);
    XSync(session.screen, False);
    return true;
}

void StopNestedSession(NestedSession &session) {
    if (session.screen) XCloseDisplay(session.screen);
    session.screen = nullptr;
    session.output = 0;
    if (session.pid > 0) {
        // The compositor ends Xwayland and its own clients with it; its process group is asked
        // too, and what of it is left once it has ended is killed.
        kill(-session.pid, SIGTERM);
        if (!PollUntil(10, [&] { return waitpid(session.pid, nullptr, WNOHANG) == session.pid; })) {
            kill(-session.pid, SIGKILL);
            waitpid(session.pid, nullptr, 0);
        }
        kill(-session.pid, SIGKILL);
        session.pid = -1;
    }
    session.xDisplay.clear();
    StopXServer(session.outer);
    if (!session.runtimeDirectory.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(session.runtimeDirectory, ignored);
        session.runtimeDirectory.clear();
    }
}

void HoldSessionKey(NestedSession &session, const char *keyName, bool down) {
    Display *screen = session.screen;
    const KeyCode code = XKeysymToKeycode(screen, XStringToKeysym(keyName));
    XTestFakeKeyEvent(screen, code, down ? True : False, 0);
    XSync(screen, False);
}

void PressSessionKey(NestedSession &session, const char *keyName) {
    HoldSessionKey(session, keyName, true);
    Pause(keyHoldSeconds);
    HoldSessionKey(session, keyName, false);
}

bool WaitForSessionFocus(Display *xwayland, Window window, double seconds) {
    return PollUntil(seconds, [&] {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(xwayland, &focus, &revert);
        return focus == window;
    });
}
