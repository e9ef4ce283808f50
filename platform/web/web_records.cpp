// The layer's state, and the look-ups in its own tables: a window's canvas, a rendering
// context.
#include "web_platform.h"

LayerState layer;

int &CanvasOf(const WindowRecord *window) {
    return layer.canvases[WindowIndex(window)];
}

RenderContextRecord *LookUpRenderContext(HGLRC renderContext) {
    for (auto &rc : layer.renderContexts) {
        if (&rc == renderContext && rc.used) return &rc;
    }
    return nullptr;
}
