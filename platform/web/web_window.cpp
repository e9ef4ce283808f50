// Windows as canvases in the page (win32_shared/ keeps their records and sends their
// messages), their activation and their minimised state.
#include "web_platform.h"

#include <cstdio>
#include <emscripten/emscripten.h>

EM_JS(void, WebMakeCanvas, (int number, int width, int height, const char *title),
      { WebPage.makeCanvas(number, width, height, UTF8ToString(title)); });
EM_JS(void, WebShowCanvas, (int number, int shown), { WebPage.showCanvas(number, shown); });
EM_JS(void, WebRemoveCanvas, (int number), { WebPage.removeCanvas(number); });
EM_JS(void, WebMinimised, (int minimised), { WebPage.stats.minimised = !!minimised; });

void ReportFailure(const char *text) {
    std::fprintf(stderr, "%s\n", text);
}

bool OpenNativeWindow(WindowRecord *window, const char *title) {
    CanvasOf(window) = ++layer.canvasesMade;
    WebMakeCanvas(CanvasOf(window), window->clientWidth, window->clientHeight, title);
    // A window made while the page is hidden starts minimised, as the page cannot show it.
    window->minimised = layer.pageHidden;
    return true;
}

void CloseNativeWindow(WindowRecord *window) {
    WebRemoveCanvas(CanvasOf(window));
    CanvasOf(window) = 0;
}

bool ShowNativeWindow(WindowRecord *window, bool shown) {
    WebShowCanvas(CanvasOf(window), shown ? 1 : 0);
    if (shown) FitBuffer(window);
    return true;
}

// The page has nothing to do besides the shared activation.
bool ActivateWindow(WindowRecord *window) {
    return MakeActive(window);
}

void DeactivateWindow(WindowRecord *window) {
    MakeInactive(window);
}

void MinimiseWindow(WindowRecord *window) {
    if (window->minimised) return;
    window->minimised = true;
    WebMinimised(1);
    TellMinimised(window);
}

void RestoreWindow(WindowRecord *window) {
    if (!window->minimised) return;
    window->minimised = false;
    WebMinimised(0);
    TellRestored(window);
}

// The page has no maximised state and no screen saver to hold off.
void MaximiseWindow(WindowRecord *) {}

void AllowScreenSaver() {}

BOOL SetForegroundWindow(HWND window) {
    WindowRecord *w = LookUpWindow(window);
    if (!w) return FALSE;
    MakeActive(w);
    return TRUE;
}

HWND SetFocus(HWND window) {
    WindowRecord *previous = LookUpWindow(records.focusWindow);
    WindowRecord *w = LookUpWindow(window);
    if (!w) return nullptr;
    records.focusWindow = w;
    SendToWindow(w, WM_SETFOCUS, 0, 0);
    return previous;
}
