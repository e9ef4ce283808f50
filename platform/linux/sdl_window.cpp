// Window classes and windows over SDL windows, their activation, the default window procedure
// and the screen saver. Each window record owns one SDL window, which is created hidden and
// made again when its pixel format is set, before it is first shown.
#include "sdl_platform.h"

#include <cstring>

namespace {

// A record unused again, its SDL part with it.
void ClearWindow(WindowRecord *window) {
    *window = WindowRecord{};
    SdlPartOf(window) = SdlWindowPart{};
}

} // namespace

SDL_Window *CreateNativeWindow(const WindowRecord &window) {
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL;
    flags |= (window.style & WS_POPUP) ? SDL_WINDOW_BORDERLESS : 0;
    flags |= (window.style & WS_THICKFRAME) ? SDL_WINDOW_RESIZABLE : 0;
    int x = window.x, y = window.y, width = window.clientWidth, height = window.clientHeight;
    EmulatedCover(window, x, y, width, height);
    SDL_Window *native =
        SDL_CreateWindow(SdlPartOf(&window).title.data(), x, y, width, height, flags);
    if (!native) SDL_SetError("CreateWindowExA: SDL_CreateWindow failed: %s", SDL_GetError());
    return native;
}

ATOM RegisterClassA(const WNDCLASSA *windowClass) {
    if (!windowClass || !windowClass->lpszClassName || !windowClass->lpfnWndProc) {
        SDL_SetError("RegisterClassA: no class name or procedure");
        return 0;
    }
    if (std::strlen(windowClass->lpszClassName) >= ClassRecord{}.name.size()) {
        SDL_SetError("RegisterClassA: class name too long");
        return 0;
    }
    if (FindClass(windowClass->lpszClassName)) {
        SDL_SetError("RegisterClassA: class %s is already registered", windowClass->lpszClassName);
        return 0;
    }
    ClassRecord *c = FreeRecord(records.classes);
    if (!c) {
        SDL_SetError("RegisterClassA: class table full");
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
        SDL_SetError("UnregisterClassA: no class named %s", className ? className : "(null)");
        return FALSE;
    }
    for (const auto &w : records.windows) {
        if (w.used && w.windowClass == c) {
            SDL_SetError("UnregisterClassA: a window of class %s still exists", className);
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
        SDL_SetError("CreateWindowExA: no class named %s", className ? className : "(null)");
        return nullptr;
    }
    WindowRecord *w = FreeRecord(records.windows);
    if (!w) {
        SDL_SetError("CreateWindowExA: window table full");
        return nullptr;
    }
    ClearWindow(w);
    w->windowClass = windowClass;
    w->style = style;
    std::strncpy(SdlPartOf(w).title.data(), title ? title : "", SdlPartOf(w).title.size() - 1);
    // The size given is the outer one; the same metrics that AdjustWindowRectEx adds come off
    // again, and the SDL window is the client area, placed where Win32 would place it.
    RECT insets{};
    FrameInsets(style, menu != nullptr, insets);
    w->x = x + insets.left;
    w->y = y + insets.top;
    w->clientWidth = width - insets.left - insets.right;
    w->clientHeight = height - insets.top - insets.bottom;
    if (w->clientWidth < 1 || w->clientHeight < 1) {
        SDL_SetError("CreateWindowExA: no client area left in %d x %d", width, height);
        ClearWindow(w);
        return nullptr;
    }
    SdlPartOf(w).window = CreateNativeWindow(*w);
    if (!SdlPartOf(w).window) {
        ClearWindow(w);
        return nullptr;
    }
    w->used = true;
    w->deviceContext.owner = w;

    // What Win32 sends during creation: the procedure sees the window before any context
    // exists, and may refuse it. The size and place come when it is first shown.
    if (!SendToWindow(w, WM_NCCREATE, 0, 0) || SendToWindow(w, WM_CREATE, 0, 0) == -1) {
        SDL_SetError("CreateWindowExA: the window procedure refused creation");
        SDL_DestroyWindow(SdlPartOf(w).window);
        ClearWindow(w);
        return nullptr;
    }
    if (style & WS_VISIBLE) ShowWindow(w, SW_SHOW);
    return w;
}

BOOL ShowWindow(HWND window, int command) {
    WindowRecord *w = LookUpWindow(window);
    if (!w) return FALSE;
    const BOOL wasShown = w->shown ? TRUE : FALSE;
    if (command == SW_HIDE) {
        SDL_HideWindow(SdlPartOf(w).window);
        w->shown = false;
        SendToWindow(w, WM_SHOWWINDOW, FALSE, 0);
        DeactivateWindow(w);
        return wasShown;
    }
    // The program is on its way out (sdl_msgbox.cpp): the window it opens meanwhile stays
    // hidden until it is closed.
    if (layer.ending) return wasShown;
    CoverScreen(w);
    SDL_ShowWindow(SdlPartOf(w).window);
    w->shown = true;
    SendToWindow(w, WM_SHOWWINDOW, TRUE, 0);
    // SW_SHOW activates; the first showing then gives the procedure the size and place, now
    // that the caller has had the chance to make its context.
    ActivateWindow(w);
    if (!w->sizeSent) {
        w->sizeSent = true;
        SendToWindow(
            w, WM_SIZE, SIZE_RESTORED,
            MAKELPARAM(static_cast<WORD>(w->clientWidth), static_cast<WORD>(w->clientHeight)));
        SendToWindow(w, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(w->x), static_cast<WORD>(w->y)));
    }
    return wasShown;
}

bool ActivateWindow(WindowRecord *window) {
    // The one active before is deactivated here first, so that the screen saver is let go
    // with it, as every deactivation lets it go.
    if (records.activeWindow && records.activeWindow != window)
        DeactivateWindow(records.activeWindow);
    if (!MakeActive(window)) return false;
    AskAboutScreenSaver(window);
    return true;
}

void DeactivateWindow(WindowRecord *window) {
    // The screen saver is held off only while the window is in front.
    if (MakeInactive(window)) SDL_EnableScreenSaver();
}

void MinimiseWindow(WindowRecord *window) {
    if (window->minimised) return;
    window->minimised = true;
    // NOTE: not by SDL's window flags: read late, they may already tell of a restore that
    // followed, and minimising again then would leave the window minimised for good.
    if (!SdlPartOf(window).madeByDesktop) SDL_MinimizeWindow(SdlPartOf(window).window);
    TellMinimised(window);
    // Minimised, it is no longer in front: the screen saver may start.
    SDL_EnableScreenSaver();
}

void RestoreWindow(WindowRecord *window) {
    if (!window->minimised) {
        SDL_RestoreWindow(SdlPartOf(window).window); // from maximised
        return;
    }
    window->minimised = false;
    if (!SdlPartOf(window).madeByDesktop) SDL_RestoreWindow(SdlPartOf(window).window);
    TellRestored(window);
    AskAboutScreenSaver(window);
}

BOOL SetForegroundWindow(HWND window) {
    WindowRecord *w = LookUpWindow(window);
    if (!w) return FALSE;
    SDL_RaiseWindow(SdlPartOf(w).window);
    // Brought to the front, the window is asked about the screen saver again even when it
    // was active already.
    if (!ActivateWindow(w)) AskAboutScreenSaver(w);
    return TRUE;
}

HWND SetFocus(HWND window) {
    WindowRecord *previous = LookUpWindow(records.focusWindow);
    WindowRecord *w = LookUpWindow(window);
    if (!w) return nullptr;
    // NOTE: with no window manager nothing else gives a new window the keyboard.
    SDL_SetWindowInputFocus(SdlPartOf(w).window);
    records.focusWindow = w;
    SendToWindow(w, WM_SETFOCUS, 0, 0);
    return previous;
}

BOOL DestroyWindow(HWND window) {
    WindowRecord *w = LookUpWindow(window);
    if (!w) {
        SDL_SetError("DestroyWindow: not a window");
        return FALSE;
    }
    // An active window is deactivated on its way out, before it hears of its destruction.
    DeactivateWindow(w);
    SendToWindow(w, WM_DESTROY, 0, 0);
    SendToWindow(w, WM_NCDESTROY, 0, 0);
    if (records.focusWindow == w) records.focusWindow = nullptr;
    DropMessagesFor(w);
    SDL_DestroyWindow(SdlPartOf(w).window);
    ClearWindow(w);
    return TRUE;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowAction action = WindowAction::none;
    const LRESULT answer = DefaultProcedure(window, message, wParam, lParam, action);
    WindowRecord *w = LookUpWindow(window);
    switch (action) {
    case WindowAction::destroy: DestroyWindow(window); break;
    case WindowAction::minimise:
        if (w) MinimiseWindow(w);
        break;
    case WindowAction::maximise:
        if (w) SDL_MaximizeWindow(SdlPartOf(w).window);
        break;
    case WindowAction::restore:
        if (w) RestoreWindow(w);
        break;
    case WindowAction::allowScreenSaver: layer.screenSaverAllowed = true; break;
    case WindowAction::none: break;
    }
    return answer;
}

void AskAboutScreenSaver(WindowRecord *window) {
    // HACK: X11 gives no notice before the screen saver starts, so the window is asked once
    // when it comes to the front, and the answer holds until it loses the front again.
    layer.screenSaverAllowed = false;
    SendToWindow(window, WM_SYSCOMMAND, SC_SCREENSAVE, 0);
    SendToWindow(window, WM_SYSCOMMAND, SC_MONITORPOWER, 2);
    if (layer.screenSaverAllowed) {
        SDL_EnableScreenSaver();
    } else {
        SDL_DisableScreenSaver();
    }
}
