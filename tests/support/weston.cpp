#include "weston.h"

#include "command.h"
#include "desktop.h"
#include "poll.h"
#include "spawn.h"

#include <X11/Xlib.h>

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr double startPatience = 30.0;

// The display weston's log names for Xwayland ("xserver listening on display :N"), or empty.
std::string ListeningDisplay(const std::string &log) {
    const std::string said = "xserver listening on display ";
    const size_t at = FileText(log).find(said);
    if (at == std::string::npos) return {};
    std::string display;
    for (const char c : FileText(log).substr(at + said.size())) {
        if (c != ':' && (c < '0' || c > '9')) break;
        display += c;
    }
    return display.size() > 1 ? display : std::string{};
}

// Weston's output window: the one top-level window shown on the outer screen.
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

// The size of the screen now.
void ScreenExtent(Display *screen, int &width, int &height) {
    Window root = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    XGetGeometry(screen, DefaultRootWindow(screen), &root, &x, &y, &w, &h, &border, &depth);
    width = static_cast<int>(w);
    height = static_cast<int>(h);
}

int IgnoreErrors(Display *, XErrorEvent *) {
    return 0;
}

} // namespace

WestonSession StartWeston(std::string &reason, int width, int height) {
    WestonSession session;
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    session.outer = StartXvfb(size + "x24");
    if (session.outer.display.empty()) {
        reason = "the outer Xvfb could not start";
        return session;
    }
    char directory[] = "/tmp/rainfield-weston-XXXXXX";
    if (!mkdtemp(directory)) {
        reason = "no runtime directory";
        StopWeston(session);
        return session;
    }
    // mkdtemp makes it 0700, as the XDG base directory rules ask of a runtime directory.
    chmod(directory, 0700);
    session.runtimeDirectory = directory;
    session.log = session.runtimeDirectory + "/weston.log";
    const std::string outerDisplay = session.outer.display;
    const std::string runtime = session.runtimeDirectory;
    session.pid = SpawnQuietly({"weston", "--backend=x11-backend.so", "--use-pixman", "--xwayland",
                                "--idle-time=0", "--width=" + std::to_string(width),
                                "--height=" + std::to_string(height), "--socket=wayland-rainfield",
                                "--log=" + session.log},
                               [&] {
                                   setpgid(0, 0);
                                   setenv("DISPLAY", outerDisplay.c_str(), 1);
                                   setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
                                   unsetenv("WAYLAND_DISPLAY");
                                   unsetenv("WAYLAND_SOCKET");
                               });
    if (session.pid < 0) {
        reason = "weston could not be run";
        StopWeston(session);
        return session;
    }
    bool ended = false;
    PollUntil(startPatience, [&] {
        ended = waitpid(session.pid, nullptr, WNOHANG) == session.pid;
        return ended || !(session.xDisplay = ListeningDisplay(session.log)).empty();
    });
    if (ended) session.pid = -1;
    if (session.xDisplay.empty()) {
        reason =
            ended ? "weston ended at start: " + FileText(session.log)
                  : "weston named no Xwayland display in " + std::to_string(startPatience) + " s";
        StopWeston(session);
        return session;
    }
    XSetErrorHandler(IgnoreErrors);
    session.screen = XOpenDisplay(outerDisplay.c_str());
    if (session.screen) {
        PollUntil(startPatience,
                  [&] { return (session.output = OutputWindow(session.screen)) != 0; });
    }
    if (!session.output) {
        reason = "weston showed no output window";
        StopWeston(session);
        return session;
    }
    // No window manager runs on the outer screen: the keyboard is given to weston's window
    // once, here. NOTE: weston reads the keys held when its window gains the focus as held
    // already, so a press that came with the focus would never be a press to the program.
    XSetInputFocus(session.screen, session.output, RevertToPointerRoot, CurrentTime);
    XSync(session.screen, False);
    return session;
}

void StopWeston(WestonSession &session) {
    if (session.screen) XCloseDisplay(session.screen);
    session.screen = nullptr;
    session.output = 0;
    if (session.pid > 0) {
        // Weston ends Xwayland and its own clients with it; its process group is asked too.
        kill(-session.pid, SIGTERM);
        if (!PollUntil(10, [&] { return waitpid(session.pid, nullptr, WNOHANG) == session.pid; })) {
            kill(-session.pid, SIGKILL);
            waitpid(session.pid, nullptr, 0);
        }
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

void HoldSessionKey(WestonSession &session, const char *keyName, bool down) {
    Display *screen = session.screen;
    const KeyCode code = XKeysymToKeycode(screen, XStringToKeysym(keyName));
    XTestFakeKeyEvent(screen, code, down ? True : False, 0);
    XSync(screen, False);
}

void PressSessionKey(WestonSession &session, const char *keyName) {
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

Picture SeenPicture(WestonSession &session, Display *xwayland, Window window) {
    // Xwayland's screen is weston's one output, which is weston's window on the outer screen.
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(xwayland, window, &attributes)) return {};
    int x = 0, y = 0, outputX = 0, outputY = 0;
    Window child = 0;
    XTranslateCoordinates(xwayland, window, DefaultRootWindow(xwayland), 0, 0, &x, &y, &child);
    XTranslateCoordinates(session.screen, session.output, DefaultRootWindow(session.screen), 0, 0,
                          &outputX, &outputY, &child);
    // Clipped to the outer screen, as weston's output may reach past it.
    int screenWidth = 0, screenHeight = 0;
    ScreenExtent(session.screen, screenWidth, screenHeight);
    const int left = std::max(outputX + x, 0), top = std::max(outputY + y, 0);
    const int right = std::min(outputX + x + attributes.width, screenWidth);
    const int bottom = std::min(outputY + y + attributes.height, screenHeight);
    if (right <= left || bottom <= top) return {};
    Picture picture;
    picture.width = right - left;
    picture.height = bottom - top;
    XImage *image = XGetImage(session.screen, DefaultRootWindow(session.screen), left, top,
                              static_cast<unsigned>(picture.width),
                              static_cast<unsigned>(picture.height), AllPlanes, ZPixmap);
    if (!image) return {};
    picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
    for (int row = 0; row < picture.height; ++row) {
        for (int column = 0; column < picture.width; ++column)
            picture.pixels[static_cast<size_t>(row) * picture.width + column] =
                static_cast<unsigned>(XGetPixel(image, column, row) & 0xFFFFFF);
    }
    XDestroyImage(image);
    return picture;
}
