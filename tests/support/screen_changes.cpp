/*
 * Counts RandR screen-change events on one X connection and switches the screen's size through the
 * same extension. Watching selects the events and empties the queue, and each later count empties
 * it again, so a change is counted once and waiting events of other kinds are discarded too.
 */
#include "screen_changes.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace {

// Reads every event waiting, after a round trip; how many told of a change of the mode.
int TakeChanges(Display *display) {
    int eventBase = 0, errorBase = 0;
    if (!XRRQueryExtension(display, &eventBase, &errorBase)) return 0;
    XSync(display, False);
    int changes = 0;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        changes += event.type == eventBase + RRScreenChangeNotify;
    }
    return changes;
}

} // namespace

void WatchScreenChanges(Display *display) {
    XRRSelectInput(display, DefaultRootWindow(display), RRScreenChangeNotifyMask);
    TakeChanges(display);
}

int ScreenChangesSince(Display *display) {
    return TakeChanges(display);
}

bool SetScreenSize(Display *display, int width, int height) {
    const Window root = DefaultRootWindow(display);
    XRRScreenConfiguration *config = XRRGetScreenInfo(display, root);
    if (!config) return false;
    int count = 0;
    const XRRScreenSize *sizes = XRRConfigSizes(config, &count);
    Rotation rotation = RR_Rotate_0;
    XRRConfigCurrentConfiguration(config, &rotation);
    // Stays a failure when no listed size matches, so the function then returns false without
    // having asked the server for anything.
    Status status = BadValue;
    for (int i = 0; i < count; ++i) {
        if (sizes[i].width == width && sizes[i].height == height)
            status = XRRSetScreenConfig(display, config, root, i, rotation, CurrentTime);
    }
    // The sizes array belongs to config, so it is freed only after the loop.
    XRRFreeScreenConfigInfo(config);
    return status == Success;
}
