// Modal message boxes as dialogs in the page, with the box's own caption, text and buttons.
#include "web_platform.h"

#include <emscripten/emscripten.h>

// The index of the button pressed; the program waits for it.
EM_ASYNC_JS(int, WebMessageBox, (const char *text, const char *caption, int yesNo), {
    const buttons = yesNo ? [ "Yes", "No" ] : ["OK"];
    return await WebPage.messageBox(UTF8ToString(text), UTF8ToString(caption), buttons);
});

extern "C" {

int MessageBoxA(HWND, const char *text, const char *caption, UINT style) {
    const bool yesNo = (style & 0x0F) == MB_YESNO;
    const int pressed = WebMessageBox(text ? text : "", caption ? caption : "", yesNo ? 1 : 0);
    if (!yesNo) return IDOK;
    return pressed == 0 ? IDYES : IDNO;
}

} // extern "C"
