// The picture of an emulated display mode (sdl_display.cpp). A window covering an output whose
// mode was only emulated is told it has the mode's size, and its drawable is the output's. The
// program's frame is drawn at the output's own pixels, as the page draws at the device's: the
// viewport the program sets, in its window's pixels, is set on the drawable mapped onto the
// largest rectangle of the window's shape that the output holds, in its middle (FitPicture);
// lines are drawn as thick as one of the window's pixels; glReadPixels reads the window's
// pixels, each the output's pixel under its centre. The program's clear covers the whole
// drawable, and at each buffer swap the layer paints what lies outside the picture black.
//
// The program's glViewport and glReadPixels reach the layer through the linker: every program
// that links the layer is linked with --wrap for both (CMakeLists.txt), so their calls come
// here, and the layer's own go to the driver as __real_*. Where no scaled window's context is
// current, both are the driver's own, untouched: a window at its own size, or a real switch of
// mode, gives the driver exactly the program's calls.
//
// NOTE: the drawing at the output's pixels, not a copy of a small frame zoomed up: the picture
// is as sharp as the output, and there is nothing to copy at the swap. On a software renderer
// the program's clear and its drawing then cost with the output's size (docs/linux.md gives the
// figures). A scaled window gets no WM_SIZE when its drawable changes size (the window manager
// may make it another size once shown), and the program sets its viewport only then, so the
// layer maps it again itself at the swap.
#include "sdl_platform.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>

extern "C" {
void __real_glViewport(GLint x, GLint y, GLsizei width, GLsizei height);
void __real_glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                         GLenum type, GLvoid *pixels);
void __wrap_glViewport(GLint x, GLint y, GLsizei width, GLsizei height);
void __wrap_glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                         GLenum type, GLvoid *pixels);
}

PictureFit FitPicture(int width, int height, int outputWidth, int outputHeight) {
    PictureFit fit;
    if (width < 1 || height < 1) return fit;
    // The larger scale that keeps the whole picture on the output: by its width or its height.
    if (static_cast<long>(outputWidth) * height <= static_cast<long>(outputHeight) * width) {
        fit.width = outputWidth;
        fit.height =
            static_cast<int>((static_cast<long>(height) * outputWidth + width / 2) / width);
    } else {
        fit.height = outputHeight;
        fit.width =
            static_cast<int>((static_cast<long>(width) * outputHeight + height / 2) / height);
    }
    fit.x = (outputWidth - fit.width) / 2;
    fit.y = (outputHeight - fit.height) / 2;
    return fit;
}

namespace {

// A coordinate of the window on the output: 'size' window pixels span 'to' output pixels.
int OnOutput(long v, int size, int to) {
    return static_cast<int>(std::lround(static_cast<double>(v) * to / size));
}

// The output's pixel under the centre of a window's pixel, or the window's pixel under the
// centre of an output's: 'size' pixels of the one span 'to' of the other.
int Under(int v, int size, int to) {
    return static_cast<int>(std::floor((static_cast<double>(v) + 0.5) * to / size));
}

// The window's pixel that the output's pixel v belongs to, where 'size' window pixels span
// 'to' output pixels and each of the window's spans the output's from OnOutput of its edge to
// OnOutput of the next: the same pixels a viewport is rasterised onto.
int Spanning(int v, int size, int to) {
    if (v < 0) return -1;
    return static_cast<int>(((2 * static_cast<long>(v) + 1) * size - 1) /
                            (2 * static_cast<long>(to)));
}

} // namespace

PictureFit RectangleOnOutput(const PictureFit &rectangle, int width, int height, int outputWidth,
                             int outputHeight) {
    const PictureFit fit = FitPicture(width, height, outputWidth, outputHeight);
    if (fit.width < 1 || fit.height < 1) return rectangle;
    const int left = fit.x + OnOutput(rectangle.x, width, fit.width);
    const int bottom = fit.y + OnOutput(rectangle.y, height, fit.height);
    return {
        left, bottom,
        fit.x + OnOutput(static_cast<long>(rectangle.x) + rectangle.width, width, fit.width) - left,
        fit.y + OnOutput(static_cast<long>(rectangle.y) + rectangle.height, height, fit.height) -
            bottom};
}

void PointInPicture(int outputX, int outputY, int width, int height, int outputWidth,
                    int outputHeight, int &x, int &y) {
    const PictureFit fit = FitPicture(width, height, outputWidth, outputHeight);
    if (fit.width < 1 || fit.height < 1) {
        x = outputX;
        y = outputY;
        return;
    }
    // Counted from the bottom, as the viewport is, so that the pixel is the one drawn there.
    const int fromBottom = outputHeight - 1 - outputY - fit.y;
    x = std::clamp(Spanning(outputX - fit.x, width, fit.width), 0, width - 1);
    y = height - 1 - std::clamp(Spanning(fromBottom, height, fit.height), 0, height - 1);
}

float LineWidthOnOutput(int width, int height, int outputWidth, int outputHeight) {
    const PictureFit fit = FitPicture(width, height, outputWidth, outputHeight);
    if (fit.width < 1 || fit.height < 1) return 1.0f;
    return 0.5f * (static_cast<float>(fit.width) / static_cast<float>(width) +
                   static_cast<float>(fit.height) / static_cast<float>(height));
}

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
        __real_glViewport(asked.x, asked.y, asked.width, asked.height);
        return;
    }
    const PictureFit v = RectangleOnOutput(asked, window->clientWidth, window->clientHeight,
                                           outputWidth, outputHeight);
    __real_glViewport(v.x, v.y, v.width, v.height);
    // NOTE: the program never sets the line width, so the layer may: its drops and its
    // wireframe's edges keep the thickness of one of its pixels. Aliased wide lines are drawn
    // the rounded width thick, across their minor axis.
    glLineWidth(
        LineWidthOnOutput(window->clientWidth, window->clientHeight, outputWidth, outputHeight));
}

// Paints black what lies outside the picture: the bars beside it or above and below it.
void PaintBars(const PictureFit &fit, int outputWidth, int outputHeight) {
    const struct {
        int x, y, width, height;
    } bars[] = {{0, 0, fit.x, outputHeight},
                {fit.x + fit.width, 0, outputWidth - fit.x - fit.width, outputHeight},
                {0, 0, outputWidth, fit.y},
                {0, fit.y + fit.height, outputWidth, outputHeight - fit.y - fit.height}};
    bool any = false;
    for (const auto &bar : bars)
        any |= bar.width > 0 && bar.height > 0;
    if (!any) return;
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT);
    glDisable(GL_DITHER);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    for (const auto &bar : bars) {
        if (bar.width < 1 || bar.height < 1) continue;
        glScissor(bar.x, bar.y, bar.width, bar.height);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glPopAttrib();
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

} // namespace

void MapScaledViewport(WindowRecord *window) {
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
    PaintBars(FitPicture(window->clientWidth, window->clientHeight, outputWidth, outputHeight),
              outputWidth, outputHeight);
}

void RemapScaledViewport(WindowRecord *window) {
    if (ScaledWindowCurrent() != window) return;
    const SdlWindowPart &part = SdlPartOf(window);
    int outputWidth = 0, outputHeight = 0;
    SDL_GL_GetDrawableSize(part.window, &outputWidth, &outputHeight);
    if (outputWidth != part.mappedWidth || outputHeight != part.mappedHeight) MapViewport(window);
}

void __wrap_glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    WindowRecord *w = ScaledWindowCurrent();
    if (!w) {
        __real_glViewport(x, y, width, height);
        return;
    }
    SdlWindowPart &part = SdlPartOf(w);
    part.viewport = {x, y, width, height};
    part.viewportSet = true;
    MapViewport(w);
}

void __wrap_glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                         GLenum type, GLvoid *pixels) {
    WindowRecord *w = ScaledWindowCurrent();
    int outputWidth = 0, outputHeight = 0;
    if (w) SDL_GL_GetDrawableSize(SdlPartOf(w).window, &outputWidth, &outputHeight);
    if (!w || format != GL_RGBA || type != GL_UNSIGNED_BYTE || !pixels || outputWidth < 1 ||
        outputWidth > widestOutput || outputHeight < 1) {
        __real_glReadPixels(x, y, width, height, format, type, pixels);
        return;
    }
    // The window's pixels: each the output's pixel under its centre, black off the drawable.
    const PictureFit fit = FitPicture(w->clientWidth, w->clientHeight, outputWidth, outputHeight);
    auto *out = static_cast<unsigned char *>(pixels);
    for (int row = 0; row < height; ++row) {
        const int from = fit.y + Under(y + row, w->clientHeight, fit.height);
        const bool rowInside = from >= 0 && from < outputHeight;
        if (rowInside) __real_glReadPixels(0, from, outputWidth, 1, format, type, outputRow.data());
        for (int column = 0; column < width; ++column) {
            const int at = fit.x + Under(x + column, w->clientWidth, fit.width);
            const bool inside = rowInside && at >= 0 && at < outputWidth;
            for (int c = 0; c < 4; ++c)
                *out++ = inside ? outputRow[static_cast<size_t>(4 * at + c)] : 0;
        }
    }
}
