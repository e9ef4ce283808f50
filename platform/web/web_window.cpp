// Window classes and windows (canvases in the page), their activation and the default window
// procedure.
#include "web_platform.h"

#include <cstdio>
#include <cstring>
#include <emscripten/emscripten.h>

namespace {

InstanceRecord theInstance;

void Fail(const char *call, const char *why) {
    std::fprintf(stderr, "%s: %s\n", call, why);
}

// A record unused again, its canvas number with it.
void ClearWindow(WindowRecord *window) {
    *window = WindowRecord{};
    CanvasOf(window) = 0;
}

} // namespace

EM_JS(void, WebMakeCanvas, (int number, int width, int height, const char *title),
      { WebPage.makeCanvas(number, width, height, UTF8ToString(title)); });
EM_JS(void, WebShowCanvas, (int number, int shown), { WebPage.showCanvas(number, shown); });
EM_JS(void, WebRemoveCanvas, (int number), { WebPage.removeCanvas(number); });
EM_JS(void, WebMinimised, (int minimised), { WebPage.stats.minimised = !!minimised; });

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

extern "C" {

HINSTANCE GetModuleHandleA(const char *) {
    return &theInstance;
}

ATOM RegisterClassA(const WNDCLASSA *windowClass) {
    if (!windowClass || !windowClass->lpszClassName || !windowClass->lpfnWndProc) {
        Fail("RegisterClassA", "no class name or procedure");
        return 0;
    }
    if (std::strlen(windowClass->lpszClassName) >= ClassRecord{}.name.size()) {
        Fail("RegisterClassA", "class name too long");
        return 0;
    }
    if (FindClass(windowClass->lpszClassName)) {
        Fail("RegisterClassA", "class already registered");
        return 0;
    }
    ClassRecord *c = FreeRecord(records.classes);
    if (!c) {
        Fail("RegisterClassA", "class table full");
        return 0;
    }
    *c = ClassRecord{};
    c->used = true;
    std::strncpy(c->name.data(), windowClass->lpszClassName, c->name.size() - 1);
    c->procedure = windowClass->lpfnWndProc;
    return static_cast<ATOM>(0xC000 + (c - records.classes.data()));
}

BOOL UnregisterClassA(const char *className, HINSTANCE) {
    ClassRecord *c = FindClass(className);
    if (!c) {
        Fail("UnregisterClassA", "no class of that name");
        return FALSE;
    }
    for (const auto &w : records.windows) {
        if (w.used && w.windowClass == c) {
            Fail("UnregisterClassA", "a window of the class still exists");
            return FALSE;
        }
    }
    *c = ClassRecord{};
    return TRUE;
}

HWND CreateWindowExA(DWORD, const char *className, const char *title, DWORD style, int x, int y,
                     int width, int height, HWND, HMENU menu, HINSTANCE, void *) {
    ClassRecord *windowClass = FindClass(className);
    if (!windowClass) {
        Fail("CreateWindowExA", "no class of that name");
        return nullptr;
    }
    WindowRecord *w = FreeRecord(records.windows);
    if (!w) {
        Fail("CreateWindowExA", "window table full");
        return nullptr;
    }
    ClearWindow(w);
    w->windowClass = windowClass;
    w->style = style;
    RECT insets{};
    FrameInsets(style, menu != nullptr, insets);
    w->x = x + insets.left;
    w->y = y + insets.top;
    w->clientWidth = width - insets.left - insets.right;
    w->clientHeight = height - insets.top - insets.bottom;
    if (w->clientWidth < 1 || w->clientHeight < 1) {
        Fail("CreateWindowExA", "no client area left");
        ClearWindow(w);
        return nullptr;
    }
    CanvasOf(w) = ++layer.canvasesMade;
    w->used = true;
    w->deviceContext.owner = w;
    WebMakeCanvas(CanvasOf(w), w->clientWidth, w->clientHeight, title ? title : "");
    // A window made while the page is hidden starts minimised, as the page cannot show it.
    w->minimised = layer.pageHidden;
    if (!SendToWindow(w, WM_NCCREATE, 0, 0) || SendToWindow(w, WM_CREATE, 0, 0) == -1) {
        Fail("CreateWindowExA", "the window procedure refused creation");
        WebRemoveCanvas(CanvasOf(w));
        ClearWindow(w);
        return nullptr;
    }
    if (style & WS_VISIBLE) ShowWindow(w, SW_SHOW);
    return w;
}

BOOL ShowWindow(HWND window, int command) {
    WindowRecord *w = LookUpWindow(window);
    if (!w) return FALSE;
    const BOOL wasShown = w->shown ? TRUE : FALSE;
    if (command == SW_HIDE) {
        WebShowCanvas(CanvasOf(w), 0);
        w->shown = false;
        SendToWindow(w, WM_SHOWWINDOW, FALSE, 0);
        MakeInactive(w);
        return wasShown;
    }
    WebShowCanvas(CanvasOf(w), 1);
    FitBuffer(w);
    w->shown = true;
    SendToWindow(w, WM_SHOWWINDOW, TRUE, 0);
    MakeActive(w);
    if (!w->sizeSent) {
        w->sizeSent = true;
        if (w->minimised) {
            SendToWindow(w, WM_SIZE, SIZE_MINIMIZED, 0);
        } else {
            SendToWindow(
                w, WM_SIZE, SIZE_RESTORED,
                MAKELPARAM(static_cast<WORD>(w->clientWidth), static_cast<WORD>(w->clientHeight)));
        }
        SendToWindow(w, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(w->x), static_cast<WORD>(w->y)));
    }
    return wasShown;
}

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

BOOL DestroyWindow(HWND window) {
    WindowRecord *w = LookUpWindow(window);
    if (!w) {
        Fail("DestroyWindow", "not a window");
        return FALSE;
    }
    MakeInactive(w);
    SendToWindow(w, WM_DESTROY, 0, 0);
    SendToWindow(w, WM_NCDESTROY, 0, 0);
    if (records.focusWindow == w) records.focusWindow = nullptr;
    DropMessagesFor(w);
    WebRemoveCanvas(CanvasOf(w));
    ClearWindow(w);
    return TRUE;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowAction action = WindowAction::none;
    const LRESULT answer = DefaultProcedure(window, message, wParam, lParam, action);
    WindowRecord *w = LookUpWindow(window);
    switch (action) {
    case WindowAction::destroy: DestroyWindow(window); break;
    case WindowAction::minimise:
        if (w) MinimiseWindow(w);
        break;
    case WindowAction::restore:
        if (w) RestoreWindow(w);
        break;
    // The page has no maximised state and no screen saver to hold off.
    case WindowAction::maximise:
    case WindowAction::allowScreenSaver:
    case WindowAction::none: break;
    }
    return answer;
}

} // extern "C"
