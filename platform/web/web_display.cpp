// The display mode as the browser's fullscreen, and the cursor's display counter.
#include "web_platform.h"

#include <emscripten/emscripten.h>

// Both wait for the browser's answer, the program with them.
EM_ASYNC_JS(int, WebEnterFullscreen, (), { return await WebPage.enterFullscreen(); });
EM_ASYNC_JS(void, WebLeaveFullscreen, (), { await WebPage.leaveFullscreen(); });
EM_JS(void, WebShowPointer, (int shown), { WebPage.showPointer(shown); });

void ReleaseDisplayMode() {
    if (!layer.fullscreen) return;
    layer.fullscreen = false;
    WebLeaveFullscreen();
}

extern "C" {

LONG ChangeDisplaySettingsA(DEVMODEA *mode, DWORD) {
    if (!mode) {
        ReleaseDisplayMode();
        return DISP_CHANGE_SUCCESSFUL;
    }
    // NOTE: the page cannot set the screen's mode; fullscreen shows the buffer scaled, with its
    // shape kept, whatever mode is asked for. The browser may refuse it (no user gesture, or
    // not allowed in this frame), as a display may lack the mode.
    if (layer.fullscreen) return DISP_CHANGE_SUCCESSFUL;
    if (!WebEnterFullscreen()) return DISP_CHANGE_FAILED;
    layer.fullscreen = true;
    return DISP_CHANGE_SUCCESSFUL;
}

int ShowCursor(BOOL show) {
    layer.cursorCounter += show ? 1 : -1;
    WebShowPointer(layer.cursorCounter >= 0 ? 1 : 0);
    return layer.cursorCounter;
}

} // extern "C"
