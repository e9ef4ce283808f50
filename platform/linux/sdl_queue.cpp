// The message queue: posted messages in the order they were posted, then WM_QUIT once it was
// asked for and nothing else is waiting. SDL's events reach it through sdl_message.cpp.
#include "sdl_platform.h"

MSG MakeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG m{};
    m.hwnd = window;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = SDL_GetTicks();
    // The pointer as SDL last saw it, in screen coordinates; asking the X server instead
    // would cost a round trip for every message.
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    if (WindowRecord *w = LookUpWindow(window); w && w->window) {
        int left = 0, top = 0;
        SDL_GetWindowPosition(w->window, &left, &top);
        x += left;
        y += top;
    }
    m.pt.x = x;
    m.pt.y = y;
    return m;
}

int Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (layer.queueCount == queueCapacity) return 0;
    layer.queue[static_cast<size_t>((layer.queueHead + layer.queueCount) % queueCapacity)] =
        MakeMessage(window, message, wParam, lParam);
    ++layer.queueCount;
    return 1;
}

void DropMessagesFor(WindowRecord *window) {
    int kept = 0;
    for (int i = 0; i < layer.queueCount; ++i) {
        const MSG m = layer.queue[static_cast<size_t>((layer.queueHead + i) % queueCapacity)];
        if (m.hwnd != window)
            layer.queue[static_cast<size_t>((layer.queueHead + kept++) % queueCapacity)] = m;
    }
    layer.queueCount = kept;
}

bool MessageWaiting() {
    return layer.queueCount > 0;
}

bool TakeMessage(MSG &message, bool remove) {
    if (layer.queueCount > 0) {
        message = layer.queue[static_cast<size_t>(layer.queueHead)];
        if (remove) {
            layer.queueHead = (layer.queueHead + 1) % queueCapacity;
            --layer.queueCount;
        }
        return true;
    }
    if (layer.quitPosted) {
        message = MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(layer.quitCode), 0);
        if (remove) layer.quitPosted = false;
        return true;
    }
    return false;
}

void PostQuitMessage(int exitCode) {
    layer.quitPosted = true;
    layer.quitCode = exitCode;
}
