// The picture of an emulated display mode (sdl_display.cpp). A window covering an output whose
// mode was only emulated is told it has the mode's size, and its drawable is the output's. The
// program's frame is drawn at the output's own pixels, as the page draws at the device's: the
// viewport the program sets, in its window's pixels, is set on the drawable mapped onto the
// largest rectangle of the window's shape that the output holds, in its middle (FitPicture);
// lines are drawn as thick as one of the window's pixels; glReadPixels reads the window's
// pixels, each the output's pixel under its centre. The program's clear covers the whole
// drawable, and at each buffer swap the layer paints what lies outside the picture black.
//
// The program's viewport and read-backs reach the layer through the renderer's mapped GL calls
// (render/gl_mapping.h), whose mappings the layer sets once a window is scaled; the layer's own
// calls go to the driver. Where no scaled window's context is current, both are the driver's
// own, untouched: a window at its own size, or a real switch of mode, gives the driver exactly
// the program's calls. The fit and the mappings of points and rectangles are the Windows
// layer's too (platform/picture/).
//
// NOTE: the drawing at the output's pixels, not a copy of a small frame zoomed up: the picture
// is as sharp as the output, and there is nothing to copy at the swap. On a software renderer
// the program's clear and its drawing then cost with the output's size (docs/linux.md gives the
// figures). A scaled window gets no WM_SIZE when its drawable changes size (the window manager
// may make it another size once shown), and the program sets its viewport only then, so the
// layer maps it again itself at the swap.
#include "sdl_platform.h"

#include "gl_mapping.h"
#include "picture_fit.h"

#include <GL/gl.h>

namespace {

// The window whose context is current, if it is scaled; null for any other.
WindowRecord *ScaledWindowCurrent() {
    SDL_Window *current = SDL_GL_GetCurrentWindow();
    if (!current || !SDL_GL_GetCurrentContext()) return nullptr;
    for (WindowRecord &w : records.windows) {
        if (w.used && SdlPartOf(&w).window == current && SdlPartOf(&w).scaled) return &w;
    }
    return nullptr;
}

// Sets the program's viewport (the whole window until it has set one) on the drawable, and the
// width of its lines; its context is current.
void MapViewport(WindowRecord *window) {
    SdlWindowPart &part = SdlPartOf(window);
    int outputWidth = 0, outputHeight = 0;
    SDL_GL_GetDrawableSize(part.window, &outputWidth, &outputHeight);
    const PictureFit asked = part.viewportSet
                                 ? part.viewport
                                 : PictureFit{0, 0, window->clientWidth, window->clientHeight};
    part.mappedWidth = outputWidth;
    part.mappedHeight = outputHeight;
    if (outputWidth < 1 || outputHeight < 1 || window->clientWidth < 1 ||
        window->clientHeight < 1) {
        glViewport(asked.x, asked.y, asked.width, asked.height);
        return;
    }
    const PictureFit v = RectangleOnOutput(asked, window->clientWidth, window->clientHeight,
                                           outputWidth, outputHeight);
    glViewport(v.x, v.y, v.width, v.height);
    // NOTE: the program never sets the line width, so the layer may: its drops and its
    // wireframe's edges keep the thickness of one of its pixels. Aliased wide lines are drawn
    // the rounded width thick, across their minor axis.
    glLineWidth(
        LineWidthOnOutput(window->clientWidth, window->clientHeight, outputWidth, outputHeight));
}

// Whether SDL holds a change of the window's size that the program has not been told of: the
// frame it has drawn is for the size before. A scaled window's program is told of none; its
// viewport was mapped for the size before.
bool ResizeWaiting(const WindowRecord *window) {
    const SdlWindowPart &part = SdlPartOf(window);
    const Uint32 id = SDL_GetWindowID(part.window);
    std::array<SDL_Event, 32> events{};
    const int count = SDL_PeepEvents(events.data(), static_cast<int>(events.size()), SDL_PEEKEVENT,
                                     SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    int width = part.scaled ? part.mappedWidth : window->clientWidth;
    int height = part.scaled ? part.mappedHeight : window->clientHeight;
    bool changed = false;
    for (int i = 0; i < count; ++i) {
        const SDL_WindowEvent &e = events[static_cast<size_t>(i)].window;
        if (e.windowID != id || e.event != SDL_WINDOWEVENT_SIZE_CHANGED) continue;
        changed = e.data1 != width || e.data2 != height;
    }
    return changed;
}

// One row of the drawable, for glReadPixels of a scaled window.
constexpr int widestOutput = 16384;
std::array<unsigned char, 4 * widestOutput> outputRow{};

// The renderer's mapped viewport and read-back (render/gl_mapping.h), below.
void LayerViewport(GLint x, GLint y, GLsizei width, GLsizei height);
void LayerReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                     GLvoid *pixels);

} // namespace

void MapScaledViewport(WindowRecord *window) {
    // From the first scaled window on, the program's viewport and read-backs come here.
    viewportMapping = LayerViewport;
    readPixelsMapping = LayerReadPixels;
    if (ScaledWindowCurrent() == window) MapViewport(window);
}

bool HideFrameOfOldSize(WindowRecord *window) {
    if (window->minimised || SDL_GL_GetCurrentWindow() != SdlPartOf(window).window ||
        !SDL_GL_GetCurrentContext())
        return false;
    // NOTE: the driver may have drawn the frame into a buffer of either size (Mesa's software
    // drawables take the window's size at the first call after a swap), and shows its buffer at
    // the window's corner. A frame not swapped would leave a buffer of the old size for the
    // next, so the frame is swapped, black: the buffer takes the new size at this swap.
    SDL_PumpEvents();
    if (!ResizeWaiting(window)) return false;
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DITHER);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glPopAttrib();
    return true;
}

void ShowScaledPicture(WindowRecord *window) {
    if (ScaledWindowCurrent() != window) return;
    int outputWidth = 0, outputHeight = 0;
    SDL_GL_GetDrawableSize(SdlPartOf(window).window, &outputWidth, &outputHeight);
    if (outputWidth < 1 || outputHeight < 1) return;
    PaintBars(window->clientWidth, window->clientHeight, outputWidth, outputHeight);
}

void RemapScaledViewport(WindowRecord *window) {
    if (ScaledWindowCurrent() != window) return;
    const SdlWindowPart &part = SdlPartOf(window);
    int outputWidth = 0, outputHeight = 0;
    SDL_GL_GetDrawableSize(part.window, &outputWidth, &outputHeight);
    if (outputWidth != part.mappedWidth || outputHeight != part.mappedHeight) MapViewport(window);
}

namespace {

void LayerViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    WindowRecord *w = ScaledWindowCurrent();
    if (!w) {
        glViewport(x, y, width, height);
        return;
    }
    SdlWindowPart &part = SdlPartOf(w);
    part.viewport = {x, y, width, height};
    part.viewportSet = true;
    MapViewport(w);
}

void LayerReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                     GLvoid *pixels) {
    WindowRecord *w = ScaledWindowCurrent();
    int outputWidth = 0, outputHeight = 0;
    if (w) SDL_GL_GetDrawableSize(SdlPartOf(w).window, &outputWidth, &outputHeight);
    if (!w || format != GL_RGBA || type != GL_UNSIGNED_BYTE || !pixels || outputWidth < 1 ||
        outputWidth > widestOutput || outputHeight < 1) {
        glReadPixels(x, y, width, height, format, type, pixels);
        return;
    }
    // The window's pixels: each the output's pixel under its centre, black off the drawable.
    const PictureFit fit = FitPicture(w->clientWidth, w->clientHeight, outputWidth, outputHeight);
    auto *out = static_cast<unsigned char *>(pixels);
    for (int row = 0; row < height; ++row) {
        const int from = fit.y + PixelUnder(y + row, w->clientHeight, fit.height);
        const bool rowInside = from >= 0 && from < outputHeight;
        if (rowInside) glReadPixels(0, from, outputWidth, 1, format, type, outputRow.data());
        for (int column = 0; column < width; ++column) {
            const int at = fit.x + PixelUnder(x + column, w->clientWidth, fit.width);
            const bool inside = rowInside && at >= 0 && at < outputWidth;
            for (int c = 0; c < 4; ++c)
                *out++ = inside ? outputRow[static_cast<size_t>(4 * at + c)] : 0;
        }
    }
}

} // namespace
