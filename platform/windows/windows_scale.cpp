// The emulated display mode's window (windows_layer.h): a popup over the primary monitor whose
// program is told it has the mode's size. The program's frame is drawn at the monitor's own
// pixels, as the Linux layer draws it (sdl_scale.cpp) with the same fit and mappings
// (platform/picture/): the viewport the program sets, in its window's pixels, is set mapped
// onto the largest rectangle of the mode's shape that the monitor holds, in its middle; lines
// are drawn as thick as one of the mode's pixels; at each buffer swap the layer paints what
// lies outside the picture black. The program's points come back as the picture's.
//
// NOTE: the class's procedure is the layer's, which hands every message on to the program's;
// for any window but the emulated one it changes nothing. Where no emulated window's context
// is current, the viewport is the driver's own: a window at its own size, or a real switch of
// mode, gives the driver exactly the program's calls.
#define RAINFIELD_WINDOWS_LAYER
#include "windows_layer.h"

#include "gl_mapping.h"
#include "picture_fit.h"

#include <GL/gl.h>
// GET_X_LPARAM and GET_Y_LPARAM.
#include <windowsx.h>

namespace {

// The program's window procedure, which the layer's calls.
WNDPROC programProcedure = nullptr;

// The emulated window, its size as the program knows it, the viewport it last set (in those
// pixels), and the client size the viewport was last mapped for.
struct ScaledWindow {
    HWND window = nullptr;
    int width = 0, height = 0;
    PictureFit viewport;
    bool viewportSet = false;
    int mappedWidth = 0, mappedHeight = 0;
};
ScaledWindow scaled;
// A popup over an emulated mode is being made: its first message names it.
bool makingScaled = false;

// The emulated window's client size: the monitor's pixels it is drawn at.
void OutputSize(int &width, int &height) {
    RECT client{};
    GetClientRect(scaled.window, &client);
    width = client.right - client.left;
    height = client.bottom - client.top;
}

// Whether the emulated window's context is current.
bool ScaledCurrent() {
    const HDC current = wglGetCurrentDC();
    return scaled.window && current && wglGetCurrentContext() &&
           WindowFromDC(current) == scaled.window;
}

// Sets the program's viewport (the whole window until it has set one) on the monitor's
// pixels, and the width of its lines; the window's context is current.
void MapViewport() {
    int outputWidth = 0, outputHeight = 0;
    OutputSize(outputWidth, outputHeight);
    const PictureFit asked =
        scaled.viewportSet ? scaled.viewport : PictureFit{0, 0, scaled.width, scaled.height};
    scaled.mappedWidth = outputWidth;
    scaled.mappedHeight = outputHeight;
    if (outputWidth < 1 || outputHeight < 1) {
        glViewport(asked.x, asked.y, asked.width, asked.height);
        return;
    }
    const PictureFit v =
        RectangleOnOutput(asked, scaled.width, scaled.height, outputWidth, outputHeight);
    glViewport(v.x, v.y, v.width, v.height);
    // NOTE: the program never sets the line width, so the layer may: its drops and its
    // wireframe's edges keep the thickness of one of its pixels.
    glLineWidth(LineWidthOnOutput(scaled.width, scaled.height, outputWidth, outputHeight));
}

// The renderer's viewport (render/gl_mapping.h).
void LayerViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    if (!ScaledCurrent()) {
        glViewport(x, y, width, height);
        return;
    }
    scaled.viewport = {x, y, width, height};
    scaled.viewportSet = true;
    MapViewport();
}

// A press on the bars around the picture: it, its moves and its release are not the program's.
bool pressOnBars = false;

// A pointer message's point, from the monitor's pixels to the picture's; false for a message
// the program is not told of: a press on the bars, and what follows it until its release.
bool PointToPicture(UINT message, WPARAM wParam, LPARAM &lParam) {
    int outputWidth = 0, outputHeight = 0;
    OutputSize(outputWidth, outputHeight);
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    if (message == WM_LBUTTONDOWN)
        pressOnBars = !OnPicture(x, y, scaled.width, scaled.height, outputWidth, outputHeight);
    const bool ofThePress = message != WM_MOUSEMOVE || (wParam & MK_LBUTTON) != 0;
    if (pressOnBars && ofThePress) {
        if (message == WM_LBUTTONUP) pressOnBars = false;
        return false;
    }
    // A move with no button held, on the bars, tells the program nothing either.
    if (!ofThePress && !OnPicture(x, y, scaled.width, scaled.height, outputWidth, outputHeight))
        return false;
    int pictureX = 0, pictureY = 0;
    PointInPicture(x, y, scaled.width, scaled.height, outputWidth, outputHeight, pictureX,
                   pictureY);
    lParam = MAKELPARAM(static_cast<WORD>(pictureX), static_cast<WORD>(pictureY));
    return true;
}

LRESULT CALLBACK LayerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (makingScaled && !scaled.window) scaled.window = window;
    if (window != scaled.window || !programProcedure)
        return CallWindowProcA(programProcedure, window, message, wParam, lParam);
    switch (message) {
    case WM_SIZE:
        // The program's window keeps the mode's size, whatever the monitor's.
        if (wParam != SIZE_MINIMIZED)
            lParam = MAKELPARAM(static_cast<WORD>(scaled.width), static_cast<WORD>(scaled.height));
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE:
        if (!PointToPicture(message, wParam, lParam)) return 0;
        break;
    case WM_NCDESTROY: {
        const LRESULT result = CallWindowProcA(programProcedure, window, message, wParam, lParam);
        scaled = {};
        return result;
    }
    default: break;
    }
    return CallWindowProcA(programProcedure, window, message, wParam, lParam);
}

} // namespace

ATOM WINAPI RoutedRegisterClassA(const WNDCLASSA *windowClass) {
    if (!windowClass) return RegisterClassA(windowClass);
    // From the first class on, the program's viewport comes to the layer.
    viewportMapping = LayerViewport;
    WNDCLASSA own = *windowClass;
    programProcedure = windowClass->lpfnWndProc;
    own.lpfnWndProc = LayerWindowProc;
    return RegisterClassA(&own);
}

HWND WINAPI RoutedCreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x,
                                  int y, int width, int height, HWND parent, HMENU menu,
                                  HINSTANCE instance, LPVOID parameter) {
    if (!ModeEmulated() || (style & WS_POPUP) == 0 || scaled.window)
        return CreateWindowExA(exStyle, className, title, style, x, y, width, height, parent, menu,
                               instance, parameter);
    const RECT monitor = PrimaryMonitor();
    scaled = {};
    scaled.width = EmulatedWidth();
    scaled.height = EmulatedHeight();
    makingScaled = true;
    const HWND window = CreateWindowExA(exStyle, className, title, style, monitor.left, monitor.top,
                                        monitor.right - monitor.left, monitor.bottom - monitor.top,
                                        parent, menu, instance, parameter);
    makingScaled = false;
    if (!window) scaled = {};
    return window;
}

BOOL WINAPI RoutedSwapBuffers(HDC deviceContext) {
    const bool ours = scaled.window && WindowFromDC(deviceContext) == scaled.window &&
                      ScaledCurrent() && !IsIconic(scaled.window);
    int outputWidth = 0, outputHeight = 0;
    if (ours) {
        OutputSize(outputWidth, outputHeight);
        PaintBars(scaled.width, scaled.height, outputWidth, outputHeight);
    }
    const BOOL swapped = SwapBuffers(deviceContext);
    // A window made another size once shown (by the window manager, under Wine) gets no
    // WM_SIZE the program hears of, so the layer maps its viewport again itself.
    if (ours && (outputWidth != scaled.mappedWidth || outputHeight != scaled.mappedHeight))
        MapViewport();
    return swapped;
}
