// The display guardian. Windows gives the desktop its display mode back when a program that
// changed it ends, however it ends; X11 does not. So at each switch away from the desktop's
// mode the platform layer starts this helper, which waits beside the program and, if the
// program ends while its mode is still on the screen (killed, crashed, or any other way that
// skips its own clean-up), puts the desktop's mode back through XRandR. It ends as soon as
// the program gives the mode back itself, or when its own X connection breaks: with the
// server gone there is no mode left to put right. guardian.h describes the pipes, and the
// exit statuses that say which of these ways it ended.
#include "guardian.h"
#include "x11_modes.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <poll.h>
#include <unistd.h>

namespace {

const char *displayName = "";

// Reads exactly 'size' bytes; false at end of file or on an error.
bool ReadAll(int fd, void *buffer, size_t size) {
    char *at = static_cast<char *>(buffer);
    while (size > 0) {
        const ssize_t n = read(fd, at, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The server is gone, and with it every mode there was to give back.
int OnConnectionLost(Display *) {
    _exit(guardianServerGoneExit);
}

// True if the screen still shows what the program made of it: its mode on the CRTC, or the
// desktop's mode on a screen not yet its desktop size (a give-back cut short). A mode that
// someone else has chosen since is left alone.
bool StillSwitched(const ScreenMode &now, const GuardianOrder &order) {
    if (now.mode == order.switched.mode) return true;
    return now.mode == order.desktop.mode && (now.screenWidth != order.desktop.screenWidth ||
                                              now.screenHeight != order.desktop.screenHeight);
}

// The program has ended without a word: the desktop's mode back if the screen still shows
// the program's; the guardian's exit status.
int GiveModeBack(Display *display, const GuardianOrder &order) {
    ScreenMode now;
    if (!ReadCrtcMode(display, order.switched.crtc, now) || !StillSwitched(now, order))
        return guardianNothingLeftExit;
    const char *failed = nullptr;
    if (SetScreenMode(display, order.desktop, failed) && ScreenShows(display, order.desktop))
        return guardianGaveBackExit;
    std::fprintf(stderr, "%s: cannot give %s its %d x %d mode back (%s failed)\n", guardianFileName,
                 displayName, order.desktop.width, order.desktop.height,
                 failed ? failed : "the mode did not take");
    return guardianFailedExit;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <order fd> <reply fd> <display>\n", guardianFileName);
        return guardianUsageExit;
    }
    const int orderFd = std::atoi(argv[1]);
    int replyFd = std::atoi(argv[2]);
    displayName = argv[3];

    // Out of the program's session and process group, so that the signals a terminal sends
    // to its job (Ctrl-C, Ctrl-\, a hangup, job control) reach the program alone; the
    // guardian ignores them besides. The program started it with every signal blocked, so
    // none came between the fork and here.
    setsid();
    for (int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE})
        std::signal(signal, SIG_IGN);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);

    XSetIOErrorHandler(OnConnectionLost);
    Display *display = XOpenDisplay(displayName);
    if (!display || !HasScreenModes(display)) {
        std::fprintf(stderr, "%s: cannot open %s with XRandR 1.3\n", guardianFileName, displayName);
        return guardianFailedExit;
    }
    char tag = 0;
    GuardianOrder order;
    // The program ended before it said what to watch: it switched nothing.
    if (!ReadAll(orderFd, &tag, 1) || tag != watchTag || !ReadAll(orderFd, &order, sizeof order))
        return guardianNothingLeftExit;
    while (write(replyFd, &readyTag, 1) < 0 && errno == EINTR) {
    }
    close(replyFd);
    replyFd = -1;

    pollfd watched[2] = {{orderFd, POLLIN, 0}, {ConnectionNumber(display), POLLIN, 0}};
    for (;;) {
        if (poll(watched, 2, -1) < 0) {
            if (errno == EINTR) continue;
            // The program may still be showing its mode, so it is not taken away here.
            std::fprintf(stderr, "%s: poll failed: %s\n", guardianFileName, std::strerror(errno));
            return guardianFailedExit;
        }
        // Anything from the server is read, and a broken connection ends here.
        if (watched[1].revents) {
            XEvent event;
            while (XPending(display) > 0)
                XNextEvent(display, &event);
        }
        if (!watched[0].revents) continue;
        // End of file: the program has ended, and did not say it gave the mode back.
        GuardianOrder next;
        if (!ReadAll(orderFd, &tag, 1)) return GiveModeBack(display, order);
        if (tag == doneTag) return guardianToldExit;
        if (tag != watchTag || !ReadAll(orderFd, &next, sizeof next))
            return GiveModeBack(display, order);
        order = next;
    }
}
