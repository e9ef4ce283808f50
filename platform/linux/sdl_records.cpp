// The layer's state and the look-ups in its own tables. A handle is the address of its record;
// one that is stale (released) or foreign (never handed out) finds nothing.
#include "sdl_platform.h"

LayerState layer;

SdlWindowPart &SdlPartOf(const WindowRecord *window) {
    return layer.sdlWindows[WindowIndex(window)];
}

WindowRecord *WindowFromSdlId(Uint32 id) {
    for (auto &w : records.windows) {
        SDL_Window *native = SdlPartOf(&w).window;
        if (w.used && native && SDL_GetWindowID(native) == id) return &w;
    }
    return nullptr;
}

RenderContextRecord *LookUpRenderContext(HGLRC renderContext) {
    for (auto &rc : layer.renderContexts) {
        if (&rc == renderContext && rc.used) return &rc;
    }
    return nullptr;
}
