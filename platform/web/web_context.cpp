// Device contexts, the one pixel format, WebGL contexts with their GL subset states, and the
// buffer swap, which hands the frame to the browser and waits for the next one.
#include "gl11.h"
#include "web_platform.h"

#include <array>
#include <cstdio>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

namespace {

constexpr int onlyFormat = 1;

// The browser gave a lost context back (the page let it, web_context.js): the GL subset makes what
// it had there again.
EM_BOOL ContextRestored(int, const void *, void *userData) {
    const auto *rc = static_cast<const RenderContextRecord *>(userData);
    if (rc->used) RestoreGlState(rc->glState);
    return EM_FALSE;
}

} // namespace

// NOTE: a context only deleted stays alive until the page collects it, and a browser keeps
// only a few: each is lost on purpose, so that 200 switches leave one.
EM_JS(void, WebLoseContext, (int handle), { WebPage.loseContext(handle); });
EM_ASYNC_JS(void, WebNextFrame,
            (int frames, int normals, int quads, int lines, int wireframe, int ons, int offs),
            { await WebPage.nextFrame(frames, normals, quads, lines, wireframe, ons, offs); });
// The canvas's buffer made the size the page wants for it; its size, or 0 for no canvas.
EM_JS(int, WebFitCanvas, (int number, int *size), {
    const fitted = WebPage.fitCanvas(number);
    if (!fitted) return 0;
    HEAP32[(size >> 2) + 0] = fitted[0];
    HEAP32[(size >> 2) + 1] = fitted[1];
    return 1;
});

void FitBuffer(WindowRecord *window) {
    std::array<int, 2> size{};
    if (!window || !WebFitCanvas(CanvasOf(window), size.data())) return;
    const RenderContextRecord *rc = layer.currentContext;
    if (rc && rc->window == window)
        SetGlBuffer(rc->glState, window->clientWidth, window->clientHeight, size[0], size[1]);
}

extern "C" {

HDC GetDC(HWND window) {
    WindowRecord *w = LookUpWindow(window);
    if (!w) {
        Fail("GetDC", "not a window");
        return nullptr;
    }
    return &w->deviceContext;
}

int ReleaseDC(HWND window, HDC deviceContext) {
    WindowRecord *w = WindowOfDeviceContext(deviceContext);
    return (w && w == LookUpWindow(window)) ? 1 : 0;
}

int ChoosePixelFormat(HDC deviceContext, const PIXELFORMATDESCRIPTOR *request) {
    if (!WindowOfDeviceContext(deviceContext) || !request) {
        Fail("ChoosePixelFormat", "no device context or no request");
        return 0;
    }
    if (request->iPixelType != PFD_TYPE_RGBA || request->cColorBits > 32 ||
        request->cDepthBits > 24) {
        Fail("ChoosePixelFormat", "no format meets the request");
        return 0;
    }
    return onlyFormat;
}

BOOL SetPixelFormat(HDC deviceContext, int format, const PIXELFORMATDESCRIPTOR *) {
    WindowRecord *w = WindowOfDeviceContext(deviceContext);
    if (!w || format != onlyFormat || w->pixelFormat != 0) {
        Fail("SetPixelFormat", "no window, no such format, or a format set already");
        return FALSE;
    }
    w->pixelFormat = format;
    return TRUE;
}

HGLRC wglCreateContext(HDC deviceContext) {
    WindowRecord *w = WindowOfDeviceContext(deviceContext);
    if (!w || w->pixelFormat == 0) {
        Fail("wglCreateContext", "no window, or no pixel format set");
        return nullptr;
    }
    RenderContextRecord *rc = nullptr;
    for (auto &r : layer.renderContexts) {
        if (!r.used) {
            rc = &r;
            break;
        }
    }
    if (!rc) {
        Fail("wglCreateContext", "context table full");
        return nullptr;
    }
    EmscriptenWebGLContextAttributes attributes{};
    emscripten_webgl_init_context_attributes(&attributes);
    // NOTE: no alpha, or the clear colour's alpha of 0.5 shows the page through the canvas;
    // no antialiasing, as the desktop's contexts have none.
    attributes.alpha = EM_FALSE;
    attributes.antialias = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_FALSE;
    attributes.preserveDrawingBuffer = EM_FALSE;
    attributes.majorVersion = 1;
    attributes.minorVersion = 0;
    char target[32] = {};
    std::snprintf(target, sizeof target, "#window-%d", CanvasOf(w));
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE webgl =
        emscripten_webgl_create_context(target, &attributes);
    if (webgl <= 0) {
        Fail("wglCreateContext", "emscripten_webgl_create_context failed: no WebGL");
        return nullptr;
    }
    *rc = RenderContextRecord{};
    rc->used = true;
    rc->webgl = static_cast<int>(webgl);
    rc->window = w;
    // NOTE: emscripten_webgl_destroy_context takes the handler away with the context.
    if (emscripten_set_webglcontextrestored_callback(target, rc, EM_FALSE, ContextRestored) !=
        EMSCRIPTEN_RESULT_SUCCESS)
        std::fprintf(stderr, "wglCreateContext: emscripten_set_webglcontextrestored_callback "
                             "failed: a lost context would not come back\n");
    return rc;
}

BOOL wglMakeCurrent(HDC deviceContext, HGLRC renderContext) {
    if (!deviceContext && !renderContext) {
        MakeGlStateCurrent(-1);
        emscripten_webgl_make_context_current(0);
        layer.currentContext = nullptr;
        return TRUE;
    }
    WindowRecord *w = WindowOfDeviceContext(deviceContext);
    RenderContextRecord *rc = LookUpRenderContext(renderContext);
    if (!w || !rc || rc->window != w) {
        Fail("wglMakeCurrent", "no such device context or context, or not of one window");
        return FALSE;
    }
    MakeGlStateCurrent(-1);
    if (emscripten_webgl_make_context_current(rc->webgl) != EMSCRIPTEN_RESULT_SUCCESS) {
        Fail("wglMakeCurrent", "emscripten_webgl_make_context_current failed");
        return FALSE;
    }
    if (rc->glState < 0) rc->glState = CreateGlState();
    if (rc->glState < 0) {
        Fail("wglMakeCurrent", "GL state table full");
        return FALSE;
    }
    MakeGlStateCurrent(rc->glState);
    layer.currentContext = rc;
    FitBuffer(w);
    return TRUE;
}

BOOL wglDeleteContext(HGLRC renderContext) {
    RenderContextRecord *rc = LookUpRenderContext(renderContext);
    if (!rc) {
        Fail("wglDeleteContext", "not a context");
        return FALSE;
    }
    if (layer.currentContext == rc) {
        MakeGlStateCurrent(-1);
        layer.currentContext = nullptr;
    }
    DeleteGlState(rc->glState);
    WebLoseContext(rc->webgl);
    emscripten_webgl_destroy_context(rc->webgl);
    *rc = RenderContextRecord{};
    return TRUE;
}

BOOL SwapBuffers(HDC deviceContext) {
    WindowRecord *w = WindowOfDeviceContext(deviceContext);
    if (!w) {
        Fail("SwapBuffers", "not a device context");
        return FALSE;
    }
    FlushGl();
    // The browser shows what was drawn once the program gives it the turn.
    const GlFrameCounts c = GlCounts();
    WebNextFrame(static_cast<int>(c.frames), static_cast<int>(c.normals), static_cast<int>(c.quads),
                 static_cast<int>(c.lines), c.wireframe ? 1 : 0, static_cast<int>(c.blendOns),
                 static_cast<int>(c.blendOffs));
    // Between frames, the buffer follows the picture's size on the screen.
    FitBuffer(w);
    return TRUE;
}

} // extern "C"
