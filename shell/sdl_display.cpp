// The display-mode change and the cursor. A mode that was accepted is kept pending and put on
// the screen as exclusive fullscreen when a popup window is shown; restoring leaves fullscreen,
// which gives the display its desktop mode back.
#include "sdl_platform.h"

namespace {
bool modePending = false;
SDL_DisplayMode pendingMode{};
// Win32's display counter: the cursor shows while it is 0 or more.
int cursorCounter = 0;
} // namespace

LONG ChangeDisplaySettingsA(DEVMODEA *mode, DWORD) {
    if (!mode) {
        modePending = false;
        for (auto &w : windowTable) {
            if (w.used && (SDL_GetWindowFlags(w.window) & SDL_WINDOW_FULLSCREEN))
                SDL_SetWindowFullscreen(w.window, 0);
        }
        return DISP_CHANGE_SUCCESSFUL;
    }
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) {
        SDL_SetError("ChangeDisplaySettingsA: SDL_GetDesktopDisplayMode failed: %s",
                     SDL_GetError());
        return DISP_CHANGE_FAILED;
    }
    const int width =
        (mode->dmFields & DM_PELSWIDTH) ? static_cast<int>(mode->dmPelsWidth) : desktop.w;
    const int height =
        (mode->dmFields & DM_PELSHEIGHT) ? static_cast<int>(mode->dmPelsHeight) : desktop.h;
    const int bits = (mode->dmFields & DM_BITSPERPEL) ? static_cast<int>(mode->dmBitsPerPel) : 0;
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode candidate{};
        if (SDL_GetDisplayMode(0, i, &candidate) != 0) continue;
        if (candidate.w == width && candidate.h == height &&
            static_cast<int>(SDL_BITSPERPIXEL(candidate.format)) >= bits) {
            pendingMode = candidate;
            modePending = true;
            return DISP_CHANGE_SUCCESSFUL;
        }
    }
    SDL_SetError("ChangeDisplaySettingsA: the display has no %d x %d mode of %d bits", width,
                 height, bits);
    return DISP_CHANGE_BADMODE;
}

void ApplyDisplayMode(WindowRecord *window) {
    if (!modePending || !(window->style & WS_POPUP)) return;
    if (SDL_SetWindowDisplayMode(window->window, &pendingMode) != 0 ||
        SDL_SetWindowFullscreen(window->window, SDL_WINDOW_FULLSCREEN) != 0) {
        SDL_SetError("ShowWindow: SDL_SetWindowFullscreen failed: %s", SDL_GetError());
    }
}

int ShowCursor(BOOL show) {
    cursorCounter += show ? 1 : -1;
    SDL_ShowCursor(cursorCounter >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return cursorCounter;
}
