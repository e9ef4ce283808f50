// The process entry: the page's listeners are set up, WinMain runs, and the page then says
// that the program has ended, with its code. Starting again is a reload of the page, a fresh
// instance of the module; WinMain is never called twice.
#include "web_platform.h"

#include <emscripten/emscripten.h>

EM_JS(void, WebStart, (), { WebPage.start(); });
EM_JS(void, WebEnded, (int code), { WebPage.ended(code); });

int main() {
    NamePageEvents();
    WebStart();
    char noCommandLine[] = "";
    const int exitCode = WinMain(GetModuleHandleA(nullptr), nullptr, noCommandLine, SW_SHOW);
    // What the program left behind, as the desktop layer's shut-down takes it away.
    for (auto &w : records.windows) {
        if (w.used) DestroyWindow(&w);
    }
    ReleaseDisplayMode();
    WebEnded(exitCode);
    return exitCode;
}
