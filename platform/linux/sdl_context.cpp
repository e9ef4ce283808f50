// Device contexts, pixel formats and the OpenGL context. Every window has its own device
// context (as with CS_OWNDC). The pixel formats are a fixed list of minimum requirements;
// setting one sets SDL's GL attributes and makes the window's SDL window again, because on
// X11 the visual is chosen when the window is created.
#include "sdl_platform.h"

namespace {

struct PixelFormat {
    int colorBits, redBits, greenBits, blueBits, alphaBits, depthBits;
    bool doubleBuffer;
};

// In the order ChoosePixelFormat prefers them: the least that satisfies the request.
constexpr std::array<PixelFormat, 5> pixelFormats = {{
    {16, 5, 6, 5, 0, 16, true},
    {24, 8, 8, 8, 0, 24, true},
    {32, 8, 8, 8, 8, 24, true},
    {16, 5, 6, 5, 0, 16, false},
    {24, 8, 8, 8, 0, 24, false},
}};

} // namespace

HDC GetDC(HWND window) {
    WindowRecord *w = LookUpWindow(window);
    if (!w) {
        SDL_SetError("GetDC: not a window");
        return nullptr;
    }
    return &w->deviceContext;
}

int ReleaseDC(HWND window, HDC deviceContext) {
    WindowRecord *w = LookUpWindow(window);
    if (!w || &w->deviceContext != deviceContext) {
        SDL_SetError("ReleaseDC: not that window's device context");
        return 0;
    }
    return 1;
}

int ChoosePixelFormat(HDC deviceContext, const PIXELFORMATDESCRIPTOR *request) {
    if (!WindowOfDeviceContext(deviceContext) || !request) {
        SDL_SetError("ChoosePixelFormat: no device context or request");
        return 0;
    }
    if (!(request->dwFlags & PFD_SUPPORT_OPENGL) || request->iPixelType != PFD_TYPE_RGBA) {
        SDL_SetError("ChoosePixelFormat: only RGBA OpenGL formats are offered");
        return 0;
    }
    const bool doubleBuffer = (request->dwFlags & PFD_DOUBLEBUFFER) != 0;
    for (size_t i = 0; i < pixelFormats.size(); ++i) {
        const PixelFormat &f = pixelFormats[i];
        if (f.doubleBuffer == doubleBuffer && f.colorBits >= request->cColorBits &&
            f.depthBits >= request->cDepthBits)
            return static_cast<int>(i + 1);
    }
    SDL_SetError("ChoosePixelFormat: no format has %d colour and %d depth bits",
                 request->cColorBits, request->cDepthBits);
    return 0;
}

BOOL SetPixelFormat(HDC deviceContext, int format, const PIXELFORMATDESCRIPTOR *) {
    WindowRecord *w = WindowOfDeviceContext(deviceContext);
    if (!w || format < 1 || format > static_cast<int>(pixelFormats.size())) {
        SDL_SetError("SetPixelFormat: no such device context or format");
        return FALSE;
    }
    if (w->pixelFormat != 0) {
        SDL_SetError("SetPixelFormat: the window has a pixel format already");
        return FALSE;
    }
    const PixelFormat &f = pixelFormats[static_cast<size_t>(format - 1)];
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, f.redBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, f.greenBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, f.blueBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, f.alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, f.depthBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, f.doubleBuffer ? 1 : 0);
    // NOTE: the window has not been shown yet, so making it again is not seen; the old one
    // stays if the new one cannot be made.
    SDL_Window *native = CreateNativeWindow(*w);
    if (!native) {
        SDL_SetError("SetPixelFormat: %s", SDL_GetError());
        return FALSE;
    }
    SDL_DestroyWindow(SdlPartOf(w).window);
    SdlPartOf(w).window = native;
    w->pixelFormat = format;
    return TRUE;
}

HGLRC wglCreateContext(HDC deviceContext) {
    WindowRecord *w = WindowOfDeviceContext(deviceContext);
    if (!w || w->pixelFormat == 0) {
        SDL_SetError("wglCreateContext: the device context has no pixel format");
        return nullptr;
    }
    RenderContextRecord *rc = FreeRecord(layer.renderContexts);
    if (!rc) {
        SDL_SetError("wglCreateContext: context table full");
        return nullptr;
    }
    // SDL makes a new context current at once; WGL does not, so the old one is put back.
    SDL_Window *previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
    SDL_GLContext context = SDL_GL_CreateContext(SdlPartOf(w).window);
    if (!context) {
        SDL_SetError("wglCreateContext: SDL_GL_CreateContext failed: %s", SDL_GetError());
        return nullptr;
    }
    SDL_GL_MakeCurrent(previousContext ? previousWindow : nullptr, previousContext);
    rc->used = true;
    rc->context = context;
    return rc;
}

BOOL wglMakeCurrent(HDC deviceContext, HGLRC renderContext) {
    if (!renderContext) {
        if (SDL_GL_MakeCurrent(nullptr, nullptr) != 0) {
            SDL_SetError("wglMakeCurrent: SDL_GL_MakeCurrent failed: %s", SDL_GetError());
            return FALSE;
        }
        return TRUE;
    }
    WindowRecord *w = WindowOfDeviceContext(deviceContext);
    RenderContextRecord *rc = LookUpRenderContext(renderContext);
    if (!w || !rc || w->pixelFormat == 0) {
        SDL_SetError("wglMakeCurrent: no such device context or rendering context");
        return FALSE;
    }
    if (SDL_GL_MakeCurrent(SdlPartOf(w).window, rc->context) != 0) {
        SDL_SetError("wglMakeCurrent: SDL_GL_MakeCurrent failed: %s", SDL_GetError());
        return FALSE;
    }
    // NOTE: no swap interval is set, as Win32 sets none: the buffer swap paces the loop as
    // the driver does by default, which on a desktop GPU is the display's refresh. The swing
    // and the ripples advance once per frame, so unpaced they would race past on a fast GPU.
    return TRUE;
}

BOOL wglDeleteContext(HGLRC renderContext) {
    RenderContextRecord *rc = LookUpRenderContext(renderContext);
    if (!rc) {
        SDL_SetError("wglDeleteContext: not a rendering context");
        return FALSE;
    }
    if (SDL_GL_GetCurrentContext() == rc->context) SDL_GL_MakeCurrent(nullptr, nullptr);
    SDL_GL_DeleteContext(rc->context);
    *rc = RenderContextRecord{};
    return TRUE;
}

BOOL SwapBuffers(HDC deviceContext) {
    WindowRecord *w = WindowOfDeviceContext(deviceContext);
    if (!w) {
        SDL_SetError("SwapBuffers: not a device context");
        return FALSE;
    }
    if (!HideFrameOfOldSize(w) && SdlPartOf(w).scaled && !w->minimised) ShowScaledPicture(w);
    SDL_GL_SwapWindow(SdlPartOf(w).window);
    if (SdlPartOf(w).firstFrameDue) {
        SdlPartOf(w).firstFrameDue = false;
        GivePointerToNewWindow();
    }
    if (SdlPartOf(w).scaled) RemapScaledViewport(w);
    return TRUE;
}
