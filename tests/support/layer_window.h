// For the tests of the layer itself: a window of a class whose procedure records every message
// it is given before passing it to the default, opened and shown on the layer's display, and
// the means to read what the layer queues for it.
#pragma once

#include "sdl_platform.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <vector>

struct Seen {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// What the recording procedure was given, in order.
inline std::vector<Seen> seen;

inline LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    seen.push_back({message, wParam, lParam});
    return DefWindowProcA(window, message, wParam, lParam);
}

inline WNDCLASSA RecordingClass(const char *name) {
    WNDCLASSA c{};
    c.style = CS_OWNDC;
    c.lpfnWndProc = RecordingProc;
    c.lpszClassName = name;
    return c;
}

// Every message waiting now, taken from the queue without dispatching.
inline std::vector<MSG> Drain() {
    std::vector<MSG> messages;
    MSG m{};
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
        messages.push_back(m);
    return messages;
}

// Hands an SDL event watch to a lambda.
template <typename Watch> int CallWatch(void *watch, SDL_Event *event) {
    (*static_cast<Watch *>(watch))(event);
    return 0;
}

// Starts the layer afresh and shows a 512 x 384 window of the recording class; null, with a
// failure, if it cannot. It returns once the server's answers to the mapping (configure,
// expose) have come and been read, the expose last, and nothing has been recorded since.
inline HWND OpenRecordedWindow() {
    ResetLayer();
    const WNDCLASSA c = RecordingClass("Recorded");
    if (!RegisterClassA(&c)) {
        ADD_FAILURE() << "RegisterClassA: " << SDL_GetError();
        return nullptr;
    }
    const HWND window = CreateWindowExA(0, "Recorded", "recorded", WS_OVERLAPPEDWINDOW, 0, 0, 528,
                                        423, nullptr, nullptr, nullptr, nullptr);
    if (!window) {
        ADD_FAILURE() << "CreateWindowExA: " << SDL_GetError();
        return nullptr;
    }
    bool exposed = false;
    const Uint32 id = SDL_GetWindowID(SdlPartOf(window).window);
    auto watch = [&](SDL_Event *event) {
        exposed |= event->type == SDL_WINDOWEVENT && event->window.windowID == id &&
                   event->window.event == SDL_WINDOWEVENT_EXPOSED;
    };
    SDL_AddEventWatch(CallWatch<decltype(watch)>, &watch);
    ShowWindow(window, SW_SHOW);
    const auto shown = WaitFor("the new window to be exposed", patience, [&] {
        Drain();
        return exposed;
    });
    SDL_DelEventWatch(CallWatch<decltype(watch)>, &watch);
    if (!shown) ADD_FAILURE() << shown.message();
    Drain();
    seen.clear();
    return window;
}
