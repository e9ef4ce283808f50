#include "kwin.h"

#include "command.h"
#include "desktop.h"
#include "poll.h"
#include "spawn.h"

#include <X11/Xlib.h>

#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The program's path as the shell finds it on PATH; empty if it is not there.
std::string SearchPath(const std::string &name) {
    const char *path = std::getenv("PATH");
    std::string directories = path ? path : "/usr/bin:/bin";
    for (size_t start = 0; start <= directories.size();) {
        const size_t end = std::min(directories.find(':', start), directories.size());
        const std::string candidate = directories.substr(start, end - start) + "/" + name;
        if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

} // namespace

KWinSession StartKWin(std::string &reason, int width, int height) {
    KWinSession session;
    const std::string kwin = SearchPath("kwin_wayland");
    if (kwin.empty()) {
        reason = "no kwin_wayland (kwin-wayland)";
        return session;
    }
    if (!StartOuterScreen(session, "kwin", width, height, reason)) {
        StopKWin(session);
        return session;
    }
    const std::string runtime = session.runtimeDirectory;
    // NOTE: Debian's kwin_wayland carries a file capability (cap_sys_resource, for its
    // scheduling); where a process may not gain it (a container's bounding set), exec refuses
    // the program outright. A copy has no capability, and runs as KWin runs without one.
    const std::string program = runtime + "/kwin_wayland";
    std::error_code copied;
    std::filesystem::copy_file(kwin, program, copied);
    // KWin starts the program it is given once Xwayland is up, with DISPLAY naming it. NOTE:
    // in a session of its own, out of KWin's process group: it ends at once, and leaves
    // nothing behind.
    const std::string told = runtime + "/display", teller = runtime + "/tell-display";
    std::ofstream(teller) << "#!/bin/sh\necho \"$DISPLAY\" > " << told << ".new\nmv " << told
                          << ".new " << told << "\n";
    chmod(teller.c_str(), 0700);
    if (copied) {
        reason = "kwin_wayland could not be copied: " + copied.message();
        StopKWin(session);
        return session;
    }
    const std::string outerDisplay = session.outer.display;
    const std::string log = runtime + "/kwin.log";
    // Its own session bus, which ends with it, as a desktop session has one.
    session.pid = SpawnQuietly({"dbus-run-session", "--", program, "--x11-display", outerDisplay,
                                "--xwayland", "--socket", "wayland-rainfield", "--width",
                                std::to_string(width), "--height", std::to_string(height),
                                "--no-lockscreen", "--no-global-shortcuts", teller},
                               [&] {
                                   setpgid(0, 0);
                                   const int out = open(log.c_str(), O_WRONLY | O_CREAT, 0600);
                                   dup2(out, 2);
                                   setenv("DISPLAY", outerDisplay.c_str(), 1);
                                   setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
                                   setenv("HOME", runtime.c_str(), 1);
                                   unsetenv("WAYLAND_DISPLAY");
                                   unsetenv("WAYLAND_SOCKET");
                                   unsetenv("DBUS_SESSION_BUS_ADDRESS");
                               });
    if (session.pid < 0) {
        reason = "dbus-run-session could not be run";
        StopKWin(session);
        return session;
    }
    if (!WaitForXwayland(
            session, "KWin", log,
            [&] {
                const std::string text = FileText(told);
                return text.size() > 1 && text[0] == ':' ? text.substr(0, text.find('\n'))
                                                         : std::string{};
            },
            reason) ||
        !TakeOutput(session, "KWin", reason))
        StopKWin(session);
    return session;
}

void StopKWin(KWinSession &session) {
    // The bus, KWin, Xwayland and the program KWin started are all in its process group.
    StopNestedSession(session);
}

void MouseTo(KWinSession &session, int x, int y) {
    XTestFakeMotionEvent(session.screen, -1, x, y, 0);
    XSync(session.screen, False);
}

void ClickMouse(KWinSession &session) {
    XTestFakeButtonEvent(session.screen, 1, True, 0);
    XSync(session.screen, False);
    Pause(0.1);
    XTestFakeButtonEvent(session.screen, 1, False, 0);
    XSync(session.screen, False);
}

bool CursorSeenBlank(KWinSession &session) {
    XFixesCursorImage *cursor = XFixesGetCursorImage(session.screen);
    if (!cursor) return false;
    bool blank = true;
    for (unsigned i = 0; i < unsigned(cursor->width) * cursor->height; ++i)
        blank &= (cursor->pixels[i] >> 24) == 0;
    XFree(cursor);
    return blank;
}
