// Messages stamped with the page's clock on their way into the shared queue
// (platform/win32_shared/shared_queue.cpp), which posts them and takes them out again.
#include "web_platform.h"

#include <emscripten/emscripten.h>

MSG MakeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG m = UnstampedMessage(window, message, wParam, lParam);
    m.time = static_cast<DWORD>(emscripten_get_now());
    // The page tells no pointer's place with a key: it stays 0, 0.
    return m;
}
