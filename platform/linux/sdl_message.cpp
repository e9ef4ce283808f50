// SDL's events as window messages. Input (keys, the left button and drags with it, the
// close box, a request to end) is queued;
// as in Win32, the window's changes of state (size, activation, the window manager's
// minimise and restore) are sent to its procedure while the queue is read.
#include "sdl_platform.h"

volatile std::sig_atomic_t hangupPending = 0;

namespace {

// The window a key or window event belongs to; keys with no window id go to the first one.
WindowRecord *EventWindow(Uint32 windowId) {
    if (WindowRecord *w = WindowFromSdlId(windowId)) return w;
    if (windowId != 0) return nullptr;
    for (auto &w : records.windows) {
        if (w.used) return &w;
    }
    return nullptr;
}

LPARAM SizeParameter(int width, int height) {
    return MAKELPARAM(static_cast<WORD>(width), static_cast<WORD>(height));
}

// A pointer message's point, from a window's SDL window to its client area as lParam packs
// it; false for a message the program is not told of. A scaled window's points are its
// picture's: a press on the bars around the picture is not the program's, nor are its drags
// and its release; a drag begun on the picture goes on at its nearest edge when it leaves it.
bool PointParameter(WindowRecord *w, UINT message, int x, int y, LPARAM &lParam) {
    SdlWindowPart &part = SdlPartOf(w);
    if (part.scaled) {
        int outputWidth = 0, outputHeight = 0;
        SDL_GetWindowSize(part.window, &outputWidth, &outputHeight);
        if (message == WM_LBUTTONDOWN)
            part.pressOnBars =
                !OnPicture(x, y, w->clientWidth, w->clientHeight, outputWidth, outputHeight);
        if (part.pressOnBars) {
            if (message == WM_LBUTTONUP) part.pressOnBars = false;
            return false;
        }
        PointInPicture(x, y, w->clientWidth, w->clientHeight, outputWidth, outputHeight, x, y);
    }
    lParam = MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
    return true;
}

// The left button, and a finger: SDL gives a touch as the mouse's left button too (its
// events' `which` is SDL_TOUCH_MOUSEID), as Windows promotes touch to mouse messages, so the
// finger's own events are left alone, or a tap would come twice. Other buttons give nothing.
int TranslateMouseButton(const SDL_MouseButtonEvent &button) {
    WindowRecord *w = EventWindow(button.windowID);
    if (!w || button.button != SDL_BUTTON_LEFT) return 0;
    const bool down = button.type == SDL_MOUSEBUTTONDOWN;
    const UINT message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    LPARAM point = 0;
    if (!PointParameter(w, message, button.x, button.y, point)) return 0;
    return Post(w, message, down ? MK_LBUTTON : 0, point);
}

// Moves with the left button (or a finger) down: the drags, the only moves the program acts
// on. Windows gives the others too; here they stay away, so that a pointer that only passes
// over the window changes no message the program is given.
int TranslateMouseMotion(const SDL_MouseMotionEvent &motion) {
    WindowRecord *w = EventWindow(motion.windowID);
    if (!w || (motion.state & SDL_BUTTON_LMASK) == 0) return 0;
    LPARAM point = 0;
    if (!PointParameter(w, WM_MOUSEMOVE, motion.x, motion.y, point)) return 0;
    return Post(w, WM_MOUSEMOVE, MK_LBUTTON, point);
}

int TranslateKey(const SDL_KeyboardEvent &key) {
    WindowRecord *w = EventWindow(key.windowID);
    const WPARAM vk = VirtualKeyFromSdl(key.keysym.sym);
    if (!w || vk == 0) return 0;
    const bool up = key.type == SDL_KEYUP;
    const auto scancode = static_cast<size_t>(key.keysym.scancode);
    if (scancode < layer.keysGiven.size()) {
        // HACK: SDL's X11 backend sends a key-down for every key held while the focus comes
        // in (its keyboard-state reconciliation). For a key whose press was given already,
        // that one is not a press; for any other it is, as the key may have gone down just
        // before SDL read the keyboard.
        bool &given = layer.keysGiven[scancode];
        if (!up && !key.repeat && given) return 0;
        given = !up;
    }
    const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    // Alt combinations and F10 are system keys, and so is every key of a minimised window.
    const bool system = alt || vk == VK_F10 || w->minimised;
    LPARAM lParam = 1 | (static_cast<LPARAM>(key.keysym.scancode & 0xFF) << 16);
    if (alt) lParam |= keyContextBit;
    if (up || key.repeat) lParam |= keyPreviousStateBit;
    if (up) lParam |= keyTransitionBit;
    const UINT message =
        up ? (system ? WM_SYSKEYUP : WM_KEYUP) : (system ? WM_SYSKEYDOWN : WM_KEYDOWN);
    return Post(w, message, vk, lParam);
}

int TranslateWindowEvent(const SDL_WindowEvent &event) {
    WindowRecord *w = WindowFromSdlId(event.windowID);
    if (!w) return 0;
    switch (event.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // A scaled window keeps the emulated mode's size, whatever the output or the window
        // manager makes of it: the picture follows at the next swap.
        if (w->minimised || SdlPartOf(w).scaled) return 0;
        w->clientWidth = event.data1;
        w->clientHeight = event.data2;
        SendToWindow(w, WM_SIZE, SIZE_RESTORED, SizeParameter(event.data1, event.data2));
        return 1;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_RESTORED: {
        // The window manager minimised or restored it: the procedure hears it as the system
        // command, and the default procedure tells of it (MinimiseWindow, RestoreWindow).
        const bool minimise = event.event == SDL_WINDOWEVENT_MINIMIZED;
        if (w->minimised == minimise) return 0;
        SdlPartOf(w).madeByDesktop = true;
        SendToWindow(w, WM_SYSCOMMAND, minimise ? SC_MINIMIZE : SC_RESTORE, 0);
        SdlPartOf(w).madeByDesktop = false;
        return 1;
    }
    case SDL_WINDOWEVENT_FOCUS_GAINED: {
        // A key released while no window of SDL's had the focus gives no event at all; SDL's
        // key state, brought up to date by now, tells which of the keys given are still held.
        int count = 0;
        const Uint8 *state = SDL_GetKeyboardState(&count);
        for (int i = 0; i < count && i < static_cast<int>(layer.keysGiven.size()); ++i)
            layer.keysGiven[static_cast<size_t>(i)] &= state[i] != 0;
        if (w->minimised) return 0;
        return ActivateWindow(w) ? 1 : 0;
    }
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // A minimised window has lost the focus to its minimising and stays the active one.
        if (w->minimised) return 0;
        DeactivateWindow(w);
        return 1;
    case SDL_WINDOWEVENT_CLOSE:
        // The close box is the system menu's Close, as in Win32.
        return Post(w, WM_SYSCOMMAND, SC_CLOSE, 0);
    default: return 0;
    }
}

// SIGINT, SIGTERM and a hangup: the window is asked to close with WM_CLOSE, as Windows' own
// polite request to end a program does, so the program ends through its normal close.
int TranslateQuitRequest() {
    for (auto &w : records.windows) {
        if (w.used) return Post(&w, WM_CLOSE, 0, 0);
    }
    PostQuitMessage(0);
    return 0;
}

} // namespace

int TranslateSdlEvent(const SDL_Event &event) {
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: return TranslateKey(event.key);
    case SDL_WINDOWEVENT: return TranslateWindowEvent(event.window);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return TranslateMouseButton(event.button);
    case SDL_MOUSEMOTION: return TranslateMouseMotion(event.motion);
    case SDL_QUIT: return TranslateQuitRequest();
    default: return 0;
    }
}

BOOL PeekMessageA(MSG *message, HWND, UINT, UINT, UINT remove) {
    if (!message) return FALSE;
    if (hangupPending) {
        hangupPending = 0;
        TranslateQuitRequest();
    }
    // NOTE: SDL_PollEvent stops at SDL's poll sentinel even with events still queued behind
    // it, which would let WM_QUIT or an empty answer overtake them; so the queue is pumped
    // once and read to its end.
    if (!MessageWaiting()) SDL_PumpEvents();
    SDL_Event event;
    while (!MessageWaiting() &&
           SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        TranslateSdlEvent(event);
    }
    return TakeMessage(*message, (remove & PM_REMOVE) != 0) ? TRUE : FALSE;
}

bool ShiftHeld() {
    return (SDL_GetModState() & KMOD_SHIFT) != 0;
}
