// Messages stamped with the page's clock on their way into the shared queue
// (platform/win32_shared/shared_queue.cpp), which posts them and takes them out again.
#include "web_platform.h"

#include <emscripten/emscripten.h>

MSG MakeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG m{};
    m.hwnd = window;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = static_cast<DWORD>(emscripten_get_now());
    m.pt.x = 0;
    m.pt.y = 0;
    return m;
}
