// The test framework before Xlib, whose macros (None, Bool) clash with its names.
#include "desktop.h"
#include "spawn.h"
#include "wait.h"

#include <X11/Xlib.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// SDL writes titles as UTF-8, which XFetchName does not hand out, so the bytes are read
// as they stand.
std::string Title(Display *display, Window window) {
    // The bytes are copied out before Xlib's buffer is freed. A window that has no name, or that
    // has gone by now, gives an empty title.
    XTextProperty property{};
    std::string title;
    if (XGetWMName(display, window, &property) && property.value) {
        title.assign(reinterpret_cast<const char *>(property.value), property.nitems);
        XFree(property.value);
    }
    return title;
}

// Searches the tree below the root: a window manager puts each top-level window inside a
// frame of its own.
Window FindBelow(Display *display, Window parentWindow, const std::string &title, int depth) {
    Window root = 0, parent = 0;
    Window *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    // 0 is no window's id, so it can stand for "not found" here and in the callers. A parent that
    // has gone since it was listed ends up here too.
    if (!XQueryTree(display, parentWindow, &root, &parent, &children, &count)) return 0;
    // Xlib lists children from the bottom of the stack to the top, so of two siblings with the
    // same title the lower one is found.
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        // A child may be destroyed between the listing and this call, which then fails and leaves
        // the attributes unset, so its result is tested first. A window that is not viewable is
        // passed over with everything inside it.
        if (!XGetWindowAttributes(display, children[i], &attributes) ||
            attributes.map_state != IsViewable)
            continue;
        if (Title(display, children[i]) == title) {
            found = children[i];
        } else if (depth > 0) {
            // Only a child whose own title differs is searched further, each level with one less
            // to spend. At depth 0 the children are still compared, but nothing below them.
            found = FindBelow(display, children[i], title, depth - 1);
        }
    }
    if (children) XFree(children);
    return found;
}

Window FindWindow(Display *display, const std::string &title) {
    // Depth 2 reaches three levels: the root's children (2), their children (1) and those below
    // them (0). This leaves room for a client window inside a frame, even with one more window
    // between the two.
    return FindBelow(display, DefaultRootWindow(display), title, 2);
}

// The titles of the windows shown now, for a failure that says what there was instead.
void ShownTitles(Display *display, Window parentWindow, int depth, std::string &titles) {
    Window root = 0, parent = 0;
    Window *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, parentWindow, &root, &parent, &children, &count)) return;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) ||
            attributes.map_state != IsViewable)
            continue;
        // Windows without a title are left out of the list but still searched below, since a frame
        // may have no title while the window in it has one.
        if (const std::string title = Title(display, children[i]); !title.empty()) {
            // The text so far tells whether a comma is due: the first title gives "A" in quotes,
            // the second adds a comma, a space and "B" in quotes.
            titles += titles.empty() ? "\"" : ", \"";
            titles += title + "\"";
        }
        if (depth > 0) ShownTitles(display, children[i], depth - 1, titles);
    }
    if (children) XFree(children);
}

// Xlib's default handler ends the process on a protocol error, and a window under test can go at
// any moment. With this one the failed call just reports failure through its return value, which
// the functions here test where the window may be gone.
int IgnoreErrors(Display *, XErrorEvent *) {
    return 0;
}

} // namespace

void Pause(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

Display *ConnectDesktop() {
    // The handler belongs to the whole process, not to one connection, so it is set before the
    // first request can fail.
    XSetErrorHandler(IgnoreErrors);
    return XOpenDisplay(nullptr);
}

void DisconnectDesktop(Display *display) {
    XCloseDisplay(display);
}

Window WaitForWindow(Display *display, const std::string &title, double seconds) {
    Window found = 0;
    // The condition stores each search's result in found, so after a success it holds the window
    // that ended the wait, and after a timeout it holds 0.
    const auto shown = WaitFor("a window titled \"" + title + "\"", seconds,
                               [&] { return (found = FindWindow(display, title)) != 0; });
    if (!shown) {
        std::string titles;
        // The same depth as FindWindow's search, so the list names windows from the levels where
        // the title was looked for.
        ShownTitles(display, DefaultRootWindow(display), 2, titles);
        ADD_FAILURE() << shown.message() << "; shown: " << (titles.empty() ? "nothing" : titles);
    }
    return found;
}

::testing::AssertionResult WaitUntilGone(Display *display, Window window, double seconds) {
    return WaitFor("the window to go", seconds, [&] {
        XWindowAttributes attributes;
        // Gone means destroyed or merely no longer shown. The order matters: the attributes are
        // read only if the call filled them in.
        return !XGetWindowAttributes(display, window, &attributes) ||
               attributes.map_state != IsViewable;
    });
}

int OurWindows(Display *display) {
    Window root = 0, parent = 0;
    Window *children = nullptr;
    unsigned count = 0;
    // -1 keeps a failed query apart from a true count of 0.
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return -1;
    int ours = 0;
    for (unsigned i = 0; i < count; ++i) {
        const std::string title = Title(display, children[i]);
        // Each comparison adds 1 or 0. The map state is not asked for, and only the root's direct
        // children are looked at, not what lies inside them.
        ours += title == "Purlen 1.2" || title == "Drissa v1.1";
    }
    if (children) XFree(children);
    return ours;
}

bool WindowExists(Display *display, const std::string &title) {
    // FindWindow passes over windows that are not viewable, so a minimised or hidden one counts as
    // absent here.
    return FindWindow(display, title) != 0;
}

void HoldKey(Display *display, Window window, const char *keyName, bool down) {
    // NOTE: with no window manager nothing moves the focus, so the test gives it before a
    // press. A release goes wherever the focus is: the key may have closed the window.
    if (down) {
        // The server refuses the focus to a window that is not viewable. IgnoreErrors swallows
        // that error, so the wait below is what brings it to light. If the window later closes,
        // the focus falls back to the pointer's root rather than to nothing.
        XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
        XSync(display, False);
        // A fake key event names no window and goes to whichever has the focus, so the press must
        // wait until the server confirms it.
        const auto focused = WaitFor("the window to take the keyboard focus", patience, [&] {
            Window focus = 0;
            int revert = 0;
            XGetInputFocus(display, &focus, &revert);
            return focus == window;
        });
        // The failure is recorded but does not stop the function: the key is still sent, so a
        // later release has its press.
        if (!focused) ADD_FAILURE() << focused.message() << " (for " << keyName << ")";
    }
    const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(keyName));
    // XTest takes the keyboard's key codes, so the name is first turned into a keysym and then
    // into a code of this display's layout. The last argument is a delay in milliseconds, here
    // none.
    XTestFakeKeyEvent(display, code, down ? True : False, 0);
    XSync(display, False);
}

void PressKey(Display *display, Window window, const char *keyName) {
    // A press and release within one frame would go unseen (keyHoldSeconds).
    HoldKey(display, window, keyName, true);
    // HoldKey ends with XSync, so the press has reached the server before this sleep begins. Left
    // in Xlib's buffer, it would arrive together with the release.
    Pause(keyHoldSeconds);
    HoldKey(display, window, keyName, false);
}

namespace {
// A signal handler may safely write only a few kinds of object, and this is one. Volatile makes
// the loop in StartRain read it afresh each time round.
volatile std::sig_atomic_t rainStopping = 0;
void OnStopRain(int) {
    rainStopping = 1;
}
} // namespace

pid_t StartRain(Display *display, Window window) {
    // The focus is given here, once: the taps only press and release.
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    // This also empties the output buffer before the fork, so the child's copy of the connection
    // holds no unsent requests.
    XSync(display, False);
    const pid_t pid = fork();
    // The parent leaves here with the child's id, or with -1 if the fork failed, which StopRain
    // accepts and ignores.
    if (pid != 0) return pid;
    // The child talks to the server on a connection of its own and never returns into the
    // test framework.
    struct sigaction stop {};
    stop.sa_handler = OnStopRain;
    sigaction(SIGTERM, &stop, nullptr);
    // Two processes writing to one X connection would mix up its requests and replies, so the
    // inherited display is left untouched in the child.
    Display *own = XOpenDisplay(nullptr);
    // _exit skips the exit handlers and the flushing of output buffers, which are copies of the
    // parent's and would otherwise run or print twice.
    if (!own) _exit(1);
    const KeyCode f2 = XKeysymToKeycode(own, XStringToKeysym("F2"));
    // The flag is looked at only between taps, so a stop always finds F2 released. A round takes
    // 0.1 + 0.05 = 0.15 s and the time of two syncs, hence a little under seven taps a second.
    while (!rainStopping) {
        XTestFakeKeyEvent(own, f2, True, 0);
        XSync(own, False);
        Pause(rainTapDownSeconds);
        XTestFakeKeyEvent(own, f2, False, 0);
        XSync(own, False);
        Pause(rainTapUpSeconds);
    }
    XCloseDisplay(own);
    _exit(0);
}

void StopRain(pid_t &rain) {
    // This guard matters: kill with 0 would signal the test's whole process group, and with -1
    // every process it may signal.
    if (rain <= 0) return;
    kill(rain, SIGTERM);
    // Waiting reaps the child and makes sure that no tap arrives after the return. It can last as
    // long as the tap in progress.
    waitpid(rain, nullptr, 0);
    // Clearing the caller's variable makes a second call harmless, as the id may by then belong to
    // another process.
    rain = -1;
}

void WindowGeometry(Display *display, Window window, int &x, int &y, int &width, int &height) {
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    Window child = 0;
    // The attributes give a position relative to the parent, which may be a frame. Translating the
    // window's own origin gives the place on the screen: at 1, 20 inside a frame whose origin is
    // at 100, 50, it stands at 101, 70.
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    width = attributes.width;
    height = attributes.height;
}

::testing::AssertionResult IsSized(Display *display, Window window, int width, int height) {
    int x = 0, y = 0, w = 0, h = 0;
    WindowGeometry(display, window, x, y, w, h);
    if (w == width && h == height) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "the window is " << w << " x " << h << ", not " << width << " x " << height;
}

::testing::AssertionResult IsAtCorner(Display *display, Window window) {
    int x = 0, y = 0, w = 0, h = 0;
    WindowGeometry(display, window, x, y, w, h);
    if (x == 0 && y == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the window stands at " << x << ", " << y;
}

Window SwitchWithF1(Display *display, Window window) {
    PressKey(display, window, "F1");
    // One wait follows the other, so the whole switch may take up to twice patience. If the old
    // window stays, the second wait is skipped and 0 returned at once.
    const auto gone = WaitUntilGone(display, window, patience);
    if (!gone) {
        ADD_FAILURE() << gone.message() << " after F1";
        return 0;
    }
    return WaitForWindow(display, "Drissa v1.1", patience);
}

void ScreenSize(Display *display, int &width, int &height) {
    Window root = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    // The root window is measured by a request to the server each time, so a change of mode shows
    // in the next call.
    XGetGeometry(display, DefaultRootWindow(display), &root, &x, &y, &w, &h, &border, &depth);
    width = static_cast<int>(w);
    height = static_cast<int>(h);
}

Picture Capture(Display *display, Window window, int firstRow, int rows) {
    // Read from the screen, clipped to it: a window that reaches past the screen's edge
    // cannot be read whole from the window itself.
    int x = 0, y = 0, width = 0, height = 0;
    WindowGeometry(display, window, x, y, width, height);
    // A negative count means the whole window, and firstRow is then ignored. Otherwise the rows
    // are cut at the window's lower edge: 100 rows from row 400 of a window 480 high give min(100,
    // 80) = 80.
    if (rows >= 0) {
        y += firstRow;
        height = std::min(rows, height - firstRow);
    }
    // The screen's size now: Xlib's DisplayWidth is the size when the connection was made,
    // before any change of the layout.
    int screenWidth = 0, screenHeight = 0;
    ScreenSize(display, screenWidth, screenHeight);
    // A window 640 wide at x = -10 on a screen 800 wide gives left 0 and right 630, so the picture
    // is 630 wide and its first column is the window's column 10. A window wholly off the screen
    // gives an empty picture.
    const int left = std::max(x, 0), top = std::max(y, 0);
    const int right = std::min(x + width, screenWidth), bottom = std::min(y + height, screenHeight);
    if (right <= left || bottom <= top) return {};
    Picture picture;
    picture.width = right - left;
    picture.height = bottom - top;
    // The root is read, so anything lying over the window is in the picture too.
    XImage *image = XGetImage(display, DefaultRootWindow(display), left, top,
                              static_cast<unsigned>(picture.width),
                              static_cast<unsigned>(picture.height), AllPlanes, ZPixmap);
    if (!image) return {};
    picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
    for (int row = 0; row < picture.height; ++row) {
        for (int column = 0; column < picture.width; ++column) {
            const unsigned long p = XGetPixel(image, column, row);
            // Dividing by the mask scales a channel to 0..255 whatever its place and width. With a
            // red mask of 0xff0000, 0x800000 gives 128; with 0xf800, a full 0xf800 gives 255.
            const unsigned r = (p & image->red_mask) * 255 / image->red_mask;
            const unsigned g = (p & image->green_mask) * 255 / image->green_mask;
            const unsigned b = (p & image->blue_mask) * 255 / image->blue_mask;
            picture.pixels[static_cast<size_t>(row) * picture.width + column] =
                (r << 16) | (g << 8) | b;
        }
    }
    XDestroyImage(image);
    return picture;
}

::testing::AssertionResult CursorBecomes(Display *display, Window window, bool hidden) {
    int x = 0, y = 0, width = 0, height = 0;
    WindowGeometry(display, window, x, y, width, height);
    // With no source window the pointer moves unconditionally, to a point counted from the root's
    // corner: the middle of the window.
    XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, x + width / 2,
                 y + height / 2);
    XSync(display, False);
    // The cursor follows the pointer and the window's own setting a moment later.
    return WaitFor(hidden ? "a blank cursor over the window" : "a visible cursor over the window",
                   patience, [&] {
                       XFixesCursorImage *cursor = XFixesGetCursorImage(display);
                       if (!cursor) return false;
                       bool blank = true;
                       // The cast keeps the product unsigned, as the two 16-bit sizes would
                       // otherwise be multiplied as int. Each pixel has its alpha in bits 24 to
                       // 31, so a cursor is blank when all of them are fully transparent, whatever
                       // their colour.
                       for (unsigned i = 0; i < unsigned(cursor->width) * cursor->height; ++i)
                           blank &= (cursor->pixels[i] >> 24) == 0;
                       XFree(cursor);
                       return blank == hidden;
                   });
}

bool HoldPointer(Display *display) {
    // Both modes are asynchronous, so the server goes on handling pointer and keyboard events
    // during the grab. Nothing here releases it: it lasts until the test ungrabs the pointer or
    // closes the connection.
    const int grabbed = XGrabPointer(display, DefaultRootWindow(display), False,
                                     PointerMotionMask | EnterWindowMask | LeaveWindowMask,
                                     GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    XSync(display, False);
    return grabbed == GrabSuccess;
}

pid_t StartWindowManager(Display *display) {
    const pid_t pid = SpawnQuietly({"openbox", "--sm-disable"});
    if (pid < 0) return -1;
    // A window manager has the screen once it owns the screen's WM_S0 selection, redirects
    // the mapping of the root's children, and has put up its EWMH check window (openbox does
    // that last of the three, when it is ready to manage).
    const Atom managerSelection = XInternAtom(display, "WM_S0", False);
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const Window root = DefaultRootWindow(display);
    bool ended = false;
    const auto owned = WaitFor("openbox to manage the screen", patience, [&] {
        // WNOHANG makes this a look, not a wait. If the process has ended it is reaped here, and
        // returning true stops the wait early instead of letting it run out; ended then tells this
        // case from success.
        ended = waitpid(pid, nullptr, WNOHANG) == pid;
        if (ended) return true;
        XWindowAttributes attributes{};
        // all_event_masks joins the masks of every client on the root, so it shows the redirect
        // that another program has selected.
        if (XGetSelectionOwner(display, managerSelection) == None ||
            !XGetWindowAttributes(display, root, &attributes) ||
            !(attributes.all_event_masks & SubstructureRedirectMask))
            return false;
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char *value = nullptr;
        // A property that does not exist still returns Success, with no items, so the count must
        // be tested as well.
        const bool checked = XGetWindowProperty(display, root, check, 0, 1, False, XA_WINDOW, &type,
                                                &format, &items, &after, &value) == Success &&
                             items == 1;
        if (value) XFree(value);
        return checked;
    });
    if (ended || !owned) {
        // Only a process not yet reaped is killed: after the waitpid above has collected it, its
        // id could already be another's.
        if (!ended) kill(pid, SIGKILL), waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

void StopWindowManager(pid_t &pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status = 0;
    // The wait returns once the manager has ended, so its hold on the screen is gone before a test
    // starts another.
    waitpid(pid, &status, 0);
    pid = -1;
}

void Minimise(Display *display, Window window) {
    // This only sends a request to the window manager, so the window may still be shown on return.
    // MinimiseAndRestore waits for the result.
    XIconifyWindow(display, window, DefaultScreen(display));
    XSync(display, False);
}

// A client message about the window, of the given type, carrying one value and the time.
void SendClientMessage(Display *display, Window target, Window window, const char *type, long value,
                       long mask) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, type, False);
    // Format 32 means the data are read as the longs of data.l, whatever the size of a long on
    // this machine.
    event.xclient.format = 32;
    event.xclient.data.l[0] = value;
    event.xclient.data.l[1] = CurrentTime;
    // The mask decides who receives it: with NoEventMask the client that created the target
    // window, otherwise the clients that selected one of those events on it.
    XSendEvent(display, target, False, mask, &event);
    XSync(display, False);
}

void Restore(Display *display, Window window) {
    // As a taskbar does: the window manager is asked to make the window active again.
    SendClientMessage(display, DefaultRootWindow(display), window, "_NET_ACTIVE_WINDOW", 2,
                      SubstructureRedirectMask | SubstructureNotifyMask);
    // Under a window manager this becomes a map request, which is also how a client asks for its
    // iconified window to be shown again.
    XMapRaised(display, window);
    XSync(display, False);
}

bool IsMinimised(Display *display, Window window) {
    XWindowAttributes attributes;
    // A window that no longer exists is not minimised: the failed call gives false before the
    // attributes are read.
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state != IsViewable;
}

::testing::AssertionResult MinimiseAndRestore(Display *display, Window window) {
    Minimise(display, window);
    // The window must be seen minimised before Restore is sent. Otherwise the last wait could
    // succeed at once, on a window that had not yet gone down.
    if (auto minimised =
            WaitFor("the window minimised", patience, [&] { return IsMinimised(display, window); });
        !minimised)
        return minimised;
    Restore(display, window);
    return WaitFor("the window restored", patience, [&] { return !IsMinimised(display, window); });
}

void CloseBox(Display *display, Window window) {
    // The message goes to the window itself, not to the root, so the program receives it and
    // decides what to do, such as asking a question first.
    SendClientMessage(display, window, window, "WM_PROTOCOLS",
                      static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False)),
                      NoEventMask);
}

std::string WindowClass(Display *display, Window window) {
    XClassHint hint{};
    std::string name;
    // Xlib allocates both strings, so both are freed although only the class is kept, after it has
    // been copied.
    if (XGetClassHint(display, window, &hint)) {
        if (hint.res_class) name = hint.res_class;
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    return name;
}

::testing::AssertionResult AnswerQuestion(Display *display, const std::string &caption,
                                          const char *key) {
    const Window box = WaitForWindow(display, caption, patience);
    // WaitForWindow has already recorded a failure with the titles shown. Returning here keeps the
    // key from being sent to window 0.
    if (box == 0) return ::testing::AssertionFailure() << "no question \"" << caption << "\"";
    PressKey(display, box, key);
    return WaitUntilGone(display, box, patience);
}

Picture DrawnPicture(Display *display, Window window) {
    Picture p;
    const auto drawn = WaitFor("a drawn frame (over 5,000 lit pixels)", patience, [&] {
        // Each try replaces p, so after a timeout the caller still gets the last picture taken,
        // drawn or not.
        p = Capture(display, window);
        return LitPixels(p) > 5000;
    });
    if (!drawn) ADD_FAILURE() << drawn.message();
    return p;
}

Window WaitForDrawnWindow(Display *display, const std::string &title) {
    const Window window = WaitForWindow(display, title, patience);
    // DrawnPicture returns a picture even when its wait failed, so the pixels are counted again
    // against the same limit: exactly 5,000 is too few in both places.
    if (window == 0 || LitPixels(DrawnPicture(display, window)) <= 5000) return 0;
    return window;
}

::testing::AssertionResult ScreenBecomes(Display *display, int width, int height, double seconds) {
    int w = 0, h = 0;
    auto shown = WaitFor("the screen at " + std::to_string(width) + " x " + std::to_string(height),
                         seconds, [&] {
                             ScreenSize(display, w, h);
                             return w == width && h == height;
                         });
    // w and h keep the size from the last try, so the message tells where the screen stayed.
    if (!shown) shown << " (it is " << w << " x " << h << ")";
    return shown;
}

void PointerTo(Display *display, Window window, int x, int y) {
    int left = 0, top = 0, width = 0, height = 0;
    WindowGeometry(display, window, left, top, width, height);
    // The server wants screen coordinates: the point 20, 30 of a window at 100, 50 becomes 120,
    // 80.
    XTestFakeMotionEvent(display, DefaultScreen(display), left + x, top + y, 0);
    XSync(display, False);
}

void HoldButton(Display *display, bool down) {
    // The event carries no position and lands wherever the pointer is, so PointerTo comes first.
    XTestFakeButtonEvent(display, 1, down ? True : False, 0);
    XSync(display, False);
}

::testing::AssertionResult ClickSplashesThere(Display *display, Window window, int x, int y,
                                              double scale) {
    // The steps of shading in a square around the point, and around eight others 40 pixels
    // from it: the splash must show at the point first, before its ripples (or a splash made
    // elsewhere) reach any of the others, and centred on it.
    constexpr int half = 16;
    constexpr double rise = 2000.0;
    struct Place {
        int x, y;
        double calm;
    };
    // The click's own place is entry 0, which the test of first below relies on.
    std::vector<Place> places = {{x, y, 0.0}};
    for (int k = 0; k < 8; ++k) {
        // The eight stand 45 degrees apart on a circle: k = 0 gives 40, 0, and k = 1 gives 28, 28,
        // since 40 x cos 45° = 28.28 is rounded.
        places.push_back({x + static_cast<int>(std::lround(40.0 * std::cos(k * M_PI / 4))),
                          y + static_cast<int>(std::lround(40.0 * std::sin(k * M_PI / 4))), 0.0});
    }
    double centreX = 0.0, centreY = 0.0;
    // The calm values come from a picture taken before the pointer moves or the button goes down,
    // and each place is later compared with its own, so shading already there does not count as a
    // splash.
    const Picture before = Capture(display, window);
    for (Place &place : places)
        place.calm = StepsAround(before, place.x, place.y, half, centreX, centreY);
    PointerTo(display, window, x, y);
    HoldButton(display, true);
    Pause(0.1);
    HoldButton(display, false);
    size_t first = 0;
    const auto shown = WaitFor("a splash near the click", patience, [&] {
        const Picture p = Capture(display, window);
        // The click's place is tested first, so if it and a neighbour have both risen in the same
        // picture, the click wins.
        for (size_t i = 0; i < places.size(); ++i) {
            if (StepsAround(p, places[i].x, places[i].y, half, centreX, centreY) >
                places[i].calm + rise) {
                first = i;
                // Each call overwrites the centre, so it is measured once more around the click
                // itself, whichever place ended the search.
                StepsAround(p, x, y, half, centreX, centreY);
                return true;
            }
        }
        return false;
    });
    if (!shown) return shown;
    if (first != 0) {
        return ::testing::AssertionFailure()
               << "the splash showed first near " << places[first].x << "," << places[first].y
               << ", not at the click's " << x << "," << y;
    }
    // The offset is a straight distance in the window's pixels: 3 across and 4 down make 5, which
    // still passes at scale 1, while scale 2 allows 10.
    if (std::hypot(centreX - x, centreY - y) > 5.0 * scale) {
        return ::testing::AssertionFailure() << "the splash of the click at " << x << "," << y
                                             << " is centred at " << centreX << "," << centreY;
    }
    return ::testing::AssertionSuccess();
}
