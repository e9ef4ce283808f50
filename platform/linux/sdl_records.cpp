// The layer's state and the look-ups in its tables. A handle is the address of its record;
// one that is stale (released) or foreign (never handed out) finds nothing.
#include "sdl_platform.h"

#include <cstring>

LayerState layer;

WindowRecord *LookUpWindow(HWND window) {
    for (auto &w : layer.windows) {
        if (&w == window && w.used) return &w;
    }
    return nullptr;
}

WindowRecord *WindowFromSdlId(Uint32 id) {
    for (auto &w : layer.windows) {
        if (w.used && w.window && SDL_GetWindowID(w.window) == id) return &w;
    }
    return nullptr;
}

WindowRecord *WindowOfDeviceContext(HDC deviceContext) {
    if (!deviceContext) return nullptr;
    WindowRecord *w = LookUpWindow(deviceContext->owner);
    return (w && &w->deviceContext == deviceContext) ? w : nullptr;
}

ClassRecord *FindClass(const char *name) {
    if (!name) return nullptr;
    for (auto &c : layer.classes) {
        if (c.used && std::strncmp(c.name.data(), name, c.name.size()) == 0) return &c;
    }
    return nullptr;
}

RenderContextRecord *LookUpRenderContext(HGLRC renderContext) {
    for (auto &rc : layer.renderContexts) {
        if (&rc == renderContext && rc.used) return &rc;
    }
    return nullptr;
}
