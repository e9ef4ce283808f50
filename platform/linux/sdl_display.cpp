// The display-mode change and the cursor.
//
// The mode is changed through XRandR on an X connection of the layer's own, before
// ChangeDisplaySettingsA returns, and reported as done only once the screen shows it. SDL is
// kept out of it: it knows only the modes it saw at start, and its exclusive fullscreen would
// change the mode a second time and undo it whenever the window is minimised or loses the
// focus, where Win32 keeps the mode until the program gives it back. A popup window shown
// while a mode is set only covers the screen, as XRandR reports it, and asks the window
// manager to keep it there.
//
// Where the display has no mode of the size asked for and no way to make one (Xwayland, which
// offers only the sizes it scales itself; Xvfb; a monitor whose modes start above it), the mode
// is emulated: the screen keeps its own, and a popup shown meanwhile covers the primary output
// while the program is told it has the size it asked for; its frames are drawn at the output's
// pixels (sdl_scale.cpp). Nothing is switched, so nothing needs giving back.
//
// NOTE: X11 cannot change the depth of a running screen, so a mode of the size asked for is
// taken whenever the screen's depth has at least the bits asked for.
//
// Nor does X11 give the desktop its mode back when a program ends, so every switch away from
// the desktop's mode is watched by the display guardian (x11_guardian.cpp).
#include "sdl_platform.h"
#include "x11_guardian.h"
#include "x11_modes.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <cstring>
#include <string_view>

namespace {

// The display-mode service's part of the layer's service.
DisplayModeState &service = layer.display;

bool OpenModeDisplay() {
    if (service.connection) return true;
    service.connection = XOpenDisplay(nullptr);
    if (!service.connection) {
        SDL_SetError("ChangeDisplaySettingsA: XOpenDisplay failed");
        return false;
    }
    if (!HasScreenModes(service.connection)) {
        XCloseDisplay(service.connection);
        service.connection = nullptr;
        SDL_SetError("ChangeDisplaySettingsA: the X server has no XRandR 1.3");
        return false;
    }
    return true;
}

// Puts 'target' on the screen and checks that it is there; false, with SDL's error set, if
// the server refused it or shows something else.
bool Show(const ScreenMode &target, const char *what) {
    const char *failed = nullptr;
    if (!SetScreenMode(service.connection, target, failed)) {
        SDL_SetError("ChangeDisplaySettingsA: %s failed %s", failed, what);
        return false;
    }
    if (!ScreenShows(service.connection, target)) {
        SDL_SetError("ChangeDisplaySettingsA: the screen does not show the %d x %d mode set %s",
                     target.width, target.height, what);
        return false;
    }
    return true;
}

LONG GiveModeBack() {
    service.modeSet = false;
    service.emulated = false;
    if (!service.switched) return DISP_CHANGE_SUCCESSFUL;
    // A mode that cannot be given back now stays watched: the guardian tries again when the
    // program ends.
    if (!Show(service.desktop, "giving the desktop's mode back")) return DISP_CHANGE_FAILED;
    service.switched = false;
    DismissGuardian();
    return DISP_CHANGE_SUCCESSFUL;
}

LONG SetMode(const DEVMODEA &mode) {
    if (!OpenModeDisplay()) return DISP_CHANGE_FAILED;
    ScreenMode now;
    if (!ReadScreenMode(service.connection, now)) {
        SDL_SetError("ChangeDisplaySettingsA: XRandR shows no lit CRTC");
        return DISP_CHANGE_FAILED;
    }
    const int width =
        (mode.dmFields & DM_PELSWIDTH) ? static_cast<int>(mode.dmPelsWidth) : now.width;
    const int height =
        (mode.dmFields & DM_PELSHEIGHT) ? static_cast<int>(mode.dmPelsHeight) : now.height;
    const int bits = (mode.dmFields & DM_BITSPERPEL) ? static_cast<int>(mode.dmBitsPerPel) : 0;
    const int depth = DefaultDepth(service.connection, DefaultScreen(service.connection));
    if (bits > depth) {
        SDL_SetError("ChangeDisplaySettingsA: the screen has %d bits, and X11 cannot change that",
                     depth);
        return DISP_CHANGE_BADMODE;
    }
    service.emulated = false;
    if (now.width == width && now.height == height) {
        service.modeSet = true;
        service.shown = now;
        return DISP_CHANGE_SUCCESSFUL;
    }
    ScreenMode target;
    if (!FindScreenMode(service.connection, now, width, height, target)) {
        if (width > now.width || height > now.height) {
            SDL_SetError("ChangeDisplaySettingsA: the display has no %d x %d mode, and its %d x %d "
                         "output cannot hold one",
                         width, height, now.width, now.height);
            return DISP_CHANGE_BADMODE;
        }
        service.modeSet = true;
        service.shown = now;
        service.emulated = true;
        service.emulatedWidth = width;
        service.emulatedHeight = height;
        return DISP_CHANGE_SUCCESSFUL;
    }
    if (!service.desktopKnown) {
        service.desktop = now;
        service.desktopKnown = true;
    }
    // The guardian watches before the screen changes, so no moment is left unwatched.
    if (!WatchSwitch({service.desktop, target}, XDisplayString(service.connection)))
        return DISP_CHANGE_FAILED;
    if (!Show(target, "switching")) {
        // What the screen showed before this call is put back, and watched as before; the
        // error said is the switch's.
        const char *failed = nullptr;
        if (!ScreenShows(service.connection, now)) SetScreenMode(service.connection, now, failed);
        if (service.switched) {
            WatchSwitch({service.desktop, now}, XDisplayString(service.connection));
        } else {
            DismissGuardian();
        }
        return DISP_CHANGE_FAILED;
    }
    service.switched = true;
    service.modeSet = true;
    service.shown = target;
    return DISP_CHANGE_SUCCESSFUL;
}

// Sets the window manager's fullscreen state on a window not yet mapped, as the window
// manager reads it when the window is mapped.
void AskForFullscreenState(SDL_Window *window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    const Atom wmState = XInternAtom(service.connection, "_NET_WM_STATE", False);
    const Atom fullscreen = XInternAtom(service.connection, "_NET_WM_STATE_FULLSCREEN", False);
    XChangeProperty(service.connection, info.info.x11.window, wmState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&fullscreen), 1);
    // On the server before SDL's connection maps the window.
    XSync(service.connection, False);
}

} // namespace

LONG ChangeDisplaySettingsA(DEVMODEA *mode, DWORD) {
    // NOTE: every change is temporary, as CDS_FULLSCREEN asks; there is no registry to store
    // a lasting one in.
    if (mode && layer.ending) {
        // The program is on its way out (sdl_msgbox.cpp): the screen keeps the desktop's mode.
        SDL_SetError("ChangeDisplaySettingsA: the program is ending");
        return DISP_CHANGE_FAILED;
    }
    return mode ? SetMode(*mode) : GiveModeBack();
}

void EmulatedCover(const WindowRecord &window, int &x, int &y, int &width, int &height) {
    if (!service.emulated || !(window.style & WS_POPUP)) return;
    x = service.shown.x;
    y = service.shown.y;
    width = service.shown.width;
    height = service.shown.height;
}

void CoverScreen(WindowRecord *window) {
    if (!service.modeSet || !service.connection || !(window->style & WS_POPUP)) return;
    SDL_Window *native = SdlPartOf(window).window;
    SDL_SetWindowPosition(native, service.shown.x, service.shown.y);
    SDL_SetWindowSize(native, service.shown.width, service.shown.height);
    AskForFullscreenState(native);
    if (service.emulated) {
        // The program's window has the mode's size, whatever the output's is, as it would
        // after a real switch.
        SdlPartOf(window).scaled = true;
        window->clientWidth = service.emulatedWidth;
        window->clientHeight = service.emulatedHeight;
        MapScaledViewport(window);
    }
}

void ScreenFromWin32(int &x, int &y) {
    // NOTE: read again for each window, as outputs come and go; where XRandR cannot tell, the
    // X screen's corner stands in for the primary output's.
    ScreenMode now;
    const char *error = SDL_GetError();
    std::array<char, 256> kept{};
    SDL_strlcpy(kept.data(), error, kept.size());
    if (OpenModeDisplay() && ReadScreenMode(service.connection, now)) {
        service.originX = now.x;
        service.originY = now.y;
    }
    SDL_SetError("%s", kept.data());
    x += service.originX;
    y += service.originY;
}

void ReleaseDisplayMode() {
    if (GiveModeBack() != DISP_CHANGE_SUCCESSFUL) LeaveToGuardian();
    if (service.connection) XCloseDisplay(service.connection);
    service.connection = nullptr;
    service.desktopKnown = false;
    service.switched = false;
}

namespace {

// Errors on the service's connection while a window manager's window is read (it may be gone
// with the window manager that made it) are ignored, where Xlib's default handler would end
// the program; errors on any other connection go to the handler that was there before.
XErrorHandler otherHandler = nullptr;

int IgnoreServiceError(Display *display, XErrorEvent *event) {
    if (display == service.connection) return 0;
    return otherHandler ? otherHandler(display, event) : 0;
}

// A window property of 32-bit items (format 32) or bytes (8): how many items it gave, 0 for
// none or for a window that is gone; at most 'room' of them copied into 'items'.
unsigned long ReadProperty(Window window, const char *name, Atom type, int format, void *items,
                           unsigned long room) {
    Display *connection = service.connection;
    XSync(connection, False);
    otherHandler = XSetErrorHandler(IgnoreServiceError);
    Atom given = None;
    int givenFormat = 0;
    unsigned long count = 0, after = 0;
    unsigned char *value = nullptr;
    // The length asked for is counted in 32-bit units, whatever the format.
    const long units = static_cast<long>(format == 32 ? room : (room + 3) / 4);
    const bool read =
        XGetWindowProperty(connection, window, XInternAtom(connection, name, False), 0, units,
                           False, type, &given, &givenFormat, &count, &after, &value) == Success;
    XSync(connection, False);
    XSetErrorHandler(otherHandler);
    if (!read || !value || given != type || givenFormat != format) count = 0;
    count = count < room ? count : room;
    // NOTE: Xlib gives items of format 32 as longs, whatever their width on the wire.
    if (count > 0) std::memcpy(items, value, count * (format == 32 ? sizeof(long) : 1));
    if (value) XFree(value);
    return count;
}

// Whether the window manager that runs is KWin, by the name on its EWMH check window.
bool UnderKWin() {
    const Window root = DefaultRootWindow(service.connection);
    Window check = None;
    if (ReadProperty(root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 32, &check, 1) != 1) return false;
    std::array<char, 16> name{};
    const Atom utf8 = XInternAtom(service.connection, "UTF8_STRING", False);
    const unsigned long length = ReadProperty(check, "_NET_WM_NAME", utf8, 8, name.data(), 8);
    return std::string_view(name.data(), length) == "KWin";
}

} // namespace

void GivePointerToNewWindow() {
    // NOTE: KWin gives a window that appears under a pointer standing still no pointer until
    // the mouse moves, nor so its cursor: over a new window the pointer shows KWin's own
    // arrow, though the window's cursor is hidden. It hands the pointer on when its windows'
    // order changes, once the new window has a frame on the screen; so a window of the
    // layer's, one pixel at the bottom of the desktop and taking no keys, is put up and taken
    // down again once KWin has it.
    if (!OpenModeDisplay() || !UnderKWin()) return;
    Display *connection = service.connection;
    XSetWindowAttributes attributes{};
    attributes.event_mask = StructureNotifyMask;
    const Window stand =
        XCreateWindow(connection, DefaultRootWindow(connection), 0, 0, 1, 1, 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWEventMask, &attributes);
    XWMHints hints{};
    hints.flags = InputHint;
    hints.input = False;
    XSetWMHints(connection, stand, &hints);
    const Atom desktop = XInternAtom(connection, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
    XChangeProperty(connection, stand, XInternAtom(connection, "_NET_WM_WINDOW_TYPE", False),
                    XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char *>(&desktop),
                    1);
    XMapWindow(connection, stand);
    XSync(connection, False);
    // KWin maps it once it manages it; half a second at most.
    XEvent event;
    const Uint64 until = SDL_GetTicks64() + 500;
    while (!XCheckTypedWindowEvent(connection, stand, MapNotify, &event) &&
           SDL_GetTicks64() < until)
        SDL_Delay(1);
    XDestroyWindow(connection, stand);
    XSync(connection, False);
}

int ShowCursor(BOOL show) {
    service.cursorCounter += show ? 1 : -1;
    SDL_ShowCursor(service.cursorCounter >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return service.cursorCounter;
}
