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
