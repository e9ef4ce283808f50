/*
 * Runs weston nested in a private X screen and reads back what that screen shows of a window.
 * StartWeston brings up the outer screen, forks weston onto it, then polls weston's log until
 * ListeningDisplay finds Xwayland's display there, and takes weston's output window last. A step
 * that fails goes through StopWeston before the session is returned. SeenPicture needs a started
 * session, as it works from the output window and the outer screen's connection kept in it.
 */
#include "weston.h"

#include "command.h"
#include "desktop.h"
#include "poll.h"
#include "spawn.h"

#include <X11/Xlib.h>

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <algorithm>
#include <cstdlib>
#include <unistd.h>

namespace {

// The display weston's log names for Xwayland ("xserver listening on display :N"), or empty.
std::string ListeningDisplay(const std::string &log) {
    const std::string said = "xserver listening on display ";
    const size_t at = FileText(log).find(said);
    if (at == std::string::npos) return {};
    std::string display;
    for (const char c : FileText(log).substr(at + said.size())) {
        // For ":1" and a line end this gathers ":1" and stops at the line end.
        if (c != ':' && (c < '0' || c > '9')) break;
        display += c;
    }
    // A lone colon, as from a line only half written, counts as no display yet.
    return display.size() > 1 ? display : std::string{};
}

// The size of the screen now.
void ScreenExtent(Display *screen, int &width, int &height) {
    Window root = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    // Asks the server each time, since Xlib's DisplayWidth and DisplayHeight hold what the
    // connection was last told.
    XGetGeometry(screen, DefaultRootWindow(screen), &root, &x, &y, &w, &h, &border, &depth);
    width = static_cast<int>(w);
    height = static_cast<int>(h);
}

} // namespace

WestonSession StartWeston(std::string &reason, int width, int height) {
    WestonSession session;
    if (!StartOuterScreen(session, "weston", width, height, reason)) {
        StopWeston(session);
        return session;
    }
    session.log = session.runtimeDirectory + "/weston.log";
    const std::string outerDisplay = session.outer.display;
    const std::string runtime = session.runtimeDirectory;
    session.pid = SpawnQuietly({"weston", "--backend=x11-backend.so", "--use-pixman", "--xwayland",
                                "--idle-time=0", "--width=" + std::to_string(width),
                                "--height=" + std::to_string(height), "--socket=wayland-rainfield",
                                "--log=" + session.log},
                               [&] {
                                   // This runs in the forked child, so the changed environment is
                                   // weston's alone and the test keeps its own.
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
    // The log is read anew at each poll, and the output is looked for only once Xwayland listens.
    if (!WaitForXwayland(
            session, "weston", session.log, [&] { return ListeningDisplay(session.log); },
            reason) ||
        !TakeOutput(session, "weston", reason))
        StopWeston(session);
    return session;
}

void StopWeston(WestonSession &session) {
    StopNestedSession(session);
}

Picture SeenPicture(WestonSession &session, Display *xwayland, Window window) {
    // Xwayland's screen is weston's one output, which is weston's window on the outer screen.
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(xwayland, window, &attributes)) return {};
    int x = 0, y = 0, outputX = 0, outputY = 0;
    Window child = 0;
    // The window's place in the output plus the output's place on the outer screen gives its place
    // there.
    XTranslateCoordinates(xwayland, window, DefaultRootWindow(xwayland), 0, 0, &x, &y, &child);
    XTranslateCoordinates(session.screen, session.output, DefaultRootWindow(session.screen), 0, 0,
                          &outputX, &outputY, &child);
    // Clipped to the outer screen, as weston's output may reach past it.
    int screenWidth = 0, screenHeight = 0;
    ScreenExtent(session.screen, screenWidth, screenHeight);
    // A window 800 wide at 300 on a screen 1024 wide gives left 300 and right 1024, so 724
    // columns. XGetImage fails with BadMatch for an area reaching past the root window.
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
        // Rows run from the top, and the mask drops the bits above the low 24, so they cannot make
        // equal colours differ.
        for (int column = 0; column < picture.width; ++column)
            picture.pixels[static_cast<size_t>(row) * picture.width + column] =
                static_cast<unsigned>(XGetPixel(image, column, row) & 0xFFFFFF);
    }
    XDestroyImage(image);
    return picture;
}
