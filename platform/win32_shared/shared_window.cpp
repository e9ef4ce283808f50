// Classes, and windows as far as they are records and messages: what Win32 sends while a
// window is made, shown and destroyed, the one active window and its WM_ACTIVATE, the size
// and activation that go with minimising and restoring, and the default procedure. What the
// platform's window does meanwhile each layer gives (OpenNativeWindow and the routines beside
// it). A message taken from the queue is dispatched here too. And what no platform shows as
// Win32 does: the frame metrics, the stock icon and cursor.
#include "win32_shared.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// The one icon and the one cursor there are, whichever is asked for.
ResourceRecord stockIcon{32517};
ResourceRecord stockCursor{32512};

// Fixed frame metrics: a sizing border on every side and a caption bar on top.
constexpr int sizingBorder = 8;
constexpr int thinBorder = 3;
constexpr int captionHeight = 23;
constexpr int menuHeight = 20;

// What the fixed frame metrics add around a client area: an 8-pixel sizing border
// (WS_THICKFRAME), else a 3-pixel border with a caption, a 23-pixel caption bar, a 20-pixel
// menu bar. AdjustWindowRectEx adds them; CreateWindowExA takes them off the outer size.
void FrameInsets(DWORD style, BOOL menu, RECT &insets) {
    const int border = (style & WS_THICKFRAME)                ? sizingBorder
                       : ((style & WS_CAPTION) == WS_CAPTION) ? thinBorder
                                                              : 0;
    const int caption = (style & WS_CAPTION) == WS_CAPTION ? captionHeight : 0;
    insets.left = border;
    insets.right = border;
    insets.bottom = border;
    insets.top = border + caption + (menu ? menuHeight : 0);
}

} // namespace

HICON LoadIconA(HINSTANCE, const char *) {
    return &stockIcon;
}

HCURSOR LoadCursorA(HINSTANCE, const char *) {
    return &stockCursor;
}

BOOL AdjustWindowRectEx(RECT *rectangle, DWORD style, BOOL menu, DWORD) {
    if (!rectangle) return FALSE;
    RECT insets{};
    FrameInsets(style, menu, insets);
    rectangle->left -= insets.left;
    rectangle->top -= insets.top;
    rectangle->right += insets.right;
    rectangle->bottom += insets.bottom;
    return TRUE;
}

LRESULT SendToWindow(WindowRecord *window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!window || !window->windowClass || !window->windowClass->procedure) return 0;
    return window->windowClass->procedure(window, message, wParam, lParam);
}

LRESULT DispatchMessageA(const MSG *message) {
    if (!message) return 0;
    WindowRecord *w = LookUpWindow(message->hwnd);
    if (!w) return 0;
    return SendToWindow(w, message->message, message->wParam, message->lParam);
}

bool MakeActive(WindowRecord *window) {
    if (records.activeWindow == window) return false;
    if (records.activeWindow) MakeInactive(records.activeWindow);
    records.activeWindow = window;
    SendToWindow(window, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, window->minimised ? 1 : 0), 0);
    return true;
}

bool MakeInactive(WindowRecord *window) {
    if (records.activeWindow != window) return false;
    records.activeWindow = nullptr;
    SendToWindow(window, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, window->minimised ? 1 : 0), 0);
    return true;
}

void TellMinimised(WindowRecord *window) {
    SendToWindow(window, WM_SIZE, SIZE_MINIMIZED, 0);
    // NOTE: no other window of the program takes the activation, so the minimised one keeps
    // it and is told that it is now minimised: that word is what its procedure goes by.
    if (records.activeWindow && records.activeWindow != window) MakeInactive(records.activeWindow);
    records.activeWindow = window;
    SendToWindow(window, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 1), 0);
}

void TellRestored(WindowRecord *window) {
    SendToWindow(window, WM_SIZE, SIZE_RESTORED,
                 MAKELPARAM(static_cast<WORD>(window->clientWidth),
                            static_cast<WORD>(window->clientHeight)));
    if (records.activeWindow && records.activeWindow != window) MakeInactive(records.activeWindow);
    records.activeWindow = window;
    SendToWindow(window, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0);
}

namespace {

// The window's size and place, told once: as it is made for a popup, at its first showing
// for an overlapped window.
void TellSizeAndPlace(WindowRecord *w) {
    w->sizeSent = true;
    if (w->minimised) {
        SendToWindow(w, WM_SIZE, SIZE_MINIMIZED, 0);
    } else {
        SendToWindow(
            w, WM_SIZE, SIZE_RESTORED,
            MAKELPARAM(static_cast<WORD>(w->clientWidth), static_cast<WORD>(w->clientHeight)));
    }
    SendToWindow(w, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(w->x), static_cast<WORD>(w->y)));
}

} // namespace

void Fail(const char *call, const char *format, ...) {
    std::array<char, 256> text{};
    const int prefix = std::snprintf(text.data(), text.size(), "%s: ", call);
    if (prefix > 0 && static_cast<size_t>(prefix) < text.size()) {
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(text.data() + prefix, text.size() - static_cast<size_t>(prefix), format,
                       arguments);
        va_end(arguments);
    }
    ReportFailure(text.data());
}

ATOM RegisterClassA(const WNDCLASSA *windowClass) {
    if (!windowClass || !windowClass->lpszClassName || !windowClass->lpfnWndProc) {
        Fail("RegisterClassA", "no class name or procedure");
        return 0;
    }
    if (std::strlen(windowClass->lpszClassName) >= ClassRecord{}.name.size()) {
        Fail("RegisterClassA", "class name too long");
        return 0;
    }
    if (FindClass(windowClass->lpszClassName)) {
        Fail("RegisterClassA", "class %s is already registered", windowClass->lpszClassName);
        return 0;
    }
    ClassRecord *c = FreeRecord(records.classes);
    if (!c) {
        Fail("RegisterClassA", "class table full");
        return 0;
    }
    *c = ClassRecord{};
    c->used = true;
    std::strncpy(c->name.data(), windowClass->lpszClassName, c->name.size() - 1);
    c->procedure = windowClass->lpfnWndProc;
    return static_cast<ATOM>(0xC000 + (c - records.classes.data()));
}

BOOL UnregisterClassA(const char *className, HINSTANCE) {
    ClassRecord *c = FindClass(className);
    if (!c) {
        Fail("UnregisterClassA", "no class named %s", className ? className : "(null)");
        return FALSE;
    }
    for (const auto &w : records.windows) {
        if (w.used && w.windowClass == c) {
            Fail("UnregisterClassA", "a window of class %s still exists", className);
            return FALSE;
        }
    }
    *c = ClassRecord{};
    return TRUE;
}

HWND CreateWindowExA(DWORD, const char *className, const char *title, DWORD style, int x, int y,
                     int width, int height, HWND, HMENU menu, HINSTANCE, void *) {
    ClassRecord *windowClass = FindClass(className);
    if (!windowClass) {
        Fail("CreateWindowExA", "no class named %s", className ? className : "(null)");
        return nullptr;
    }
    WindowRecord *w = FreeRecord(records.windows);
    if (!w) {
        Fail("CreateWindowExA", "window table full");
        return nullptr;
    }
    *w = WindowRecord{};
    w->windowClass = windowClass;
    w->style = style;
    // The size given is the outer one; the same metrics that AdjustWindowRectEx adds come off
    // again, and the platform's window is the client area, placed where Win32 would place it.
    RECT insets{};
    FrameInsets(style, menu != nullptr, insets);
    w->x = x + insets.left;
    w->y = y + insets.top;
    w->clientWidth = width - insets.left - insets.right;
    w->clientHeight = height - insets.top - insets.bottom;
    if (w->clientWidth < 1 || w->clientHeight < 1) {
        Fail("CreateWindowExA", "no client area left in %d x %d", width, height);
        *w = WindowRecord{};
        return nullptr;
    }
    if (!OpenNativeWindow(w, title ? title : "")) {
        *w = WindowRecord{};
        return nullptr;
    }
    w->used = true;
    w->deviceContext.owner = w;

    // What Win32 sends during creation: the procedure sees the window before any context
    // exists, and may refuse it. A popup is told its size and place now, still without a
    // context; an overlapped window when it is first shown.
    if (!SendToWindow(w, WM_NCCREATE, 0, 0) || SendToWindow(w, WM_CREATE, 0, 0) == -1) {
        Fail("CreateWindowExA", "the window procedure refused creation");
        CloseNativeWindow(w);
        *w = WindowRecord{};
        return nullptr;
    }
    if (style & WS_POPUP) TellSizeAndPlace(w);
    if (style & WS_VISIBLE) ShowWindow(w, SW_SHOW);
    return w;
}

BOOL ShowWindow(HWND window, int command) {
    WindowRecord *w = LookUpWindow(window);
    if (!w) return FALSE;
    const BOOL wasShown = w->shown ? TRUE : FALSE;
    if (command == SW_HIDE) {
        ShowNativeWindow(w, false);
        w->shown = false;
        SendToWindow(w, WM_SHOWWINDOW, FALSE, 0);
        DeactivateWindow(w);
        return wasShown;
    }
    if (!ShowNativeWindow(w, true)) return wasShown;
    w->shown = true;
    SendToWindow(w, WM_SHOWWINDOW, TRUE, 0);
    // SW_SHOW activates; the first showing of an overlapped window then gives the procedure
    // the size and place, now that the caller has had the chance to make its context.
    ActivateWindow(w);
    if (!w->sizeSent) TellSizeAndPlace(w);
    return wasShown;
}

BOOL DestroyWindow(HWND window) {
    WindowRecord *w = LookUpWindow(window);
    if (!w) {
        Fail("DestroyWindow", "not a window");
        return FALSE;
    }
    // An active window is deactivated on its way out, before it hears of its destruction.
    DeactivateWindow(w);
    SendToWindow(w, WM_DESTROY, 0, 0);
    SendToWindow(w, WM_NCDESTROY, 0, 0);
    if (records.focusWindow == w) records.focusWindow = nullptr;
    DropMessagesFor(w);
    CloseNativeWindow(w);
    *w = WindowRecord{};
    return TRUE;
}

// Alt+F4 goes on to the window as SC_CLOSE, and SC_CLOSE as WM_CLOSE, which destroys it; the
// other system commands are the layer's to carry out.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRecord *w = LookUpWindow(window);
    switch (message) {
    case WM_NCCREATE: return TRUE;
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_F4 && (lParam & keyContextBit))
            SendToWindow(w, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendToWindow(w, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE:
            if (w) MinimiseWindow(w);
            break;
        case SC_MAXIMIZE:
            if (w) MaximiseWindow(w);
            break;
        case SC_RESTORE:
            if (w) RestoreWindow(w);
            break;
        case SC_SCREENSAVE:
        case SC_MONITORPOWER: AllowScreenSaver(); break;
        default: break;
        }
        return 0;
    default: return 0;
    }
}
