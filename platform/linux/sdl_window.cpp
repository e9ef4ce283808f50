// Windows as SDL windows (win32_shared/ keeps their records and sends their messages), their
// activation, their minimised and maximised states, and the screen saver. Each window record
// owns one SDL window, which is created hidden and made again when its pixel format is set,
// before it is first shown.
#include "sdl_platform.h"

#include <cstring>

SDL_Window *CreateNativeWindow(const WindowRecord &window) {
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL;
    flags |= (window.style & WS_POPUP) ? SDL_WINDOW_BORDERLESS : 0;
    flags |= (window.style & WS_THICKFRAME) ? SDL_WINDOW_RESIZABLE : 0;
    int x = window.x, y = window.y, width = window.clientWidth, height = window.clientHeight;
    ScreenFromWin32(x, y);
    EmulatedCover(window, x, y, width, height);
    SDL_Window *native =
        SDL_CreateWindow(SdlPartOf(&window).title.data(), x, y, width, height, flags);
    if (!native) SDL_SetError("CreateWindowExA: SDL_CreateWindow failed: %s", SDL_GetError());
    return native;
}

void ReportFailure(const char *text) {
    SDL_SetError("%s", text);
}

bool OpenNativeWindow(WindowRecord *window, const char *title) {
    SdlWindowPart &part = SdlPartOf(window);
    part = SdlWindowPart{};
    std::strncpy(part.title.data(), title, part.title.size() - 1);
    part.window = CreateNativeWindow(*window);
    if (!part.window) {
        part = SdlWindowPart{};
        return false;
    }
    return true;
}

void CloseNativeWindow(WindowRecord *window) {
    SDL_DestroyWindow(SdlPartOf(window).window);
    SdlPartOf(window) = SdlWindowPart{};
}

bool ShowNativeWindow(WindowRecord *window, bool shown) {
    if (!shown) {
        SDL_HideWindow(SdlPartOf(window).window);
        return true;
    }
    // The program is on its way out (sdl_msgbox.cpp): the window it opens meanwhile stays
    // hidden until it is closed.
    if (layer.ending) return false;
    CoverScreen(window);
    SDL_ShowWindow(SdlPartOf(window).window);
    // NOTE: SDL gives a window it made its cursor, hidden or not, only when the pointer enters
    // it: a window that appears under a pointer standing still had the pointer shown over the
    // fullscreen picture. Set again now, it is on every window of SDL's, this one among them.
    // KWin must be made to give the window the pointer as well, once it has a frame.
    SDL_SetCursor(nullptr);
    SdlPartOf(window).firstFrameDue = true;
    return true;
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

void MaximiseWindow(WindowRecord *window) {
    SDL_MaximizeWindow(SdlPartOf(window).window);
}

void AllowScreenSaver() {
    layer.screenSaverAllowed = true;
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
