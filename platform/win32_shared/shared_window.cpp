// What windows do that only moves messages: sending to a window's procedure, the one active
// window and its WM_ACTIVATE, the size and activation that go with minimising and restoring,
// and the part of the default procedure that passes one message on as another. And what no
// platform shows as Win32 does: the frame metrics, the stock icon and cursor.
#include "win32_shared.h"

namespace {

// The one icon and the one cursor there are, whichever is asked for.
ResourceRecord stockIcon{32517};
ResourceRecord stockCursor{32512};

// Fixed frame metrics: a sizing border on every side and a caption bar on top.
constexpr int sizingBorder = 8;
constexpr int thinBorder = 3;
constexpr int captionHeight = 23;
constexpr int menuHeight = 20;

} // namespace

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

LRESULT DefaultProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                         WindowAction &action) {
    action = WindowAction::none;
    WindowRecord *w = LookUpWindow(window);
    switch (message) {
    case WM_NCCREATE: return TRUE;
    case WM_CLOSE: action = WindowAction::destroy; return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_F4 && (lParam & keyContextBit))
            SendToWindow(w, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendToWindow(w, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: action = WindowAction::minimise; break;
        case SC_MAXIMIZE: action = WindowAction::maximise; break;
        case SC_RESTORE: action = WindowAction::restore; break;
        case SC_SCREENSAVE:
        case SC_MONITORPOWER: action = WindowAction::allowScreenSaver; break;
        default: break;
        }
        return 0;
    default: return 0;
    }
}
