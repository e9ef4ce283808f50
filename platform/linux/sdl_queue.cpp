// Messages stamped with SDL's time and pointer on their way into the shared queue
// (platform/win32_shared/shared_queue.cpp), which posts them and takes them out again. SDL's
// events reach it through sdl_message.cpp.
#include "sdl_platform.h"

MSG MakeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG m = UnstampedMessage(window, message, wParam, lParam);
    m.time = SDL_GetTicks();
    // The pointer as SDL last saw it, on the X screen; asking the X server instead
    // would cost a round trip for every message.
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    if (WindowRecord *w = LookUpWindow(window); w && SdlPartOf(w).window) {
        int left = 0, top = 0;
        SDL_GetWindowPosition(SdlPartOf(w).window, &left, &top);
        x += left;
        y += top;
    }
    // In Win32's terms, from the primary output's top-left corner.
    m.pt.x = x - layer.display.originX;
    m.pt.y = y - layer.display.originY;
    return m;
}
