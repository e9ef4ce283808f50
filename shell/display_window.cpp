/*
 * Builds the program's single OpenGL window and takes it down again. Opening acquires things in a
 * fixed order (window class, display mode, window, device context, pixel format, render context),
 * and closing releases what depends on another before that other. The two halves share only the
 * global handles and the fullscreen flag, so a close can follow an opening that stopped partway.
 * The main loop draws through these globals and, on F1, closes, flips the flag and opens again.
 */
#include "shell.h"

#include "../render/render.h"

// Closing reads this to decide whether a display mode has to be given back, so it may be flipped
// only after CloseDisplayWindow has returned.
bool fullscreenMode = true;
HINSTANCE appInstance = nullptr;
HWND windowHandle = nullptr;
HDC deviceContext = nullptr;
HGLRC renderContext = nullptr;

namespace {

constexpr const char *className = "OpenGL";

// The fields from the colour depth on are filled by the first opening and kept after it.
bool pixelFormatFilled = false;

PIXELFORMATDESCRIPTOR InitialPixelFormatRequest() {
    PIXELFORMATDESCRIPTOR request{};
    request.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    request.nVersion = 1;
    request.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    request.iPixelType = PFD_TYPE_RGBA;
    return request;
}

// The channel sizes and shifts stay 0, so only the total colour depth is asked for. That total is
// narrowed to a BYTE: 32 stays 32, but 256 would become 0.
void FillPixelFormatRequest(int bits) {
    PIXELFORMATDESCRIPTOR &r = pixelFormatRequest;
    r.cColorBits = static_cast<BYTE>(bits);
    r.cRedBits = r.cRedShift = r.cGreenBits = r.cGreenShift = r.cBlueBits = r.cBlueShift = 0;
    r.cAlphaBits = r.cAlphaShift = 0;
    r.cAccumBits = r.cAccumRedBits = r.cAccumGreenBits = r.cAccumBlueBits = r.cAccumAlphaBits = 0;
    r.cDepthBits = 16;
    r.cStencilBits = 0;
    r.cAuxBuffers = 0;
    r.iLayerType = PFD_MAIN_PLANE;
    r.bReserved = 0;
    r.dwLayerMask = r.dwVisibleMask = r.dwDamageMask = 0;
}

// An opening failure from window creation on: clean up first, then say what failed.
bool FailOpening(const char *text) {
    // Gives back the desktop's mode and the pointer before the box waits for an answer.
    CloseDisplayWindow();
    MessageBoxA(nullptr, text, "ERROR", MB_OK | MB_ICONEXCLAMATION);
    return false;
}

// Only reports: the close carries on with its remaining steps afterwards.
void ShutdownError(const char *text) {
    MessageBoxA(nullptr, text, "SHUTDOWN ERROR", MB_OK | MB_ICONINFORMATION);
}

} // namespace

PIXELFORMATDESCRIPTOR pixelFormatRequest = InitialPixelFormatRequest();

bool OpenDisplayWindow(const char *title, int width, int height, int bits, bool fullscreen) {
    fullscreenMode = fullscreen;
    RECT rectangle{};
    rectangle.left = 0;
    rectangle.top = 0;
    rectangle.right = width;
    rectangle.bottom = height;

    appInstance = GetModuleHandleA(nullptr);

    WNDCLASSA windowClass{};
    // CS_OWNDC gives the window one device context for its whole life, so the pixel format and
    // render context set up below still apply at every buffer swap.
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = appInstance;
    windowClass.hIcon = LoadIconA(nullptr, IDI_WINLOGO);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = nullptr;
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = className;
    if (!RegisterClassA(&windowClass)) {
        MessageBoxA(nullptr, "Failed To Register The Window Class.", "ERROR",
                    MB_OK | MB_ICONEXCLAMATION);
        return false;
    }

    if (fullscreenMode) {
        DEVMODEA mode{};
        mode.dmSize = sizeof(DEVMODEA);
        mode.dmPelsWidth = static_cast<DWORD>(width);
        mode.dmPelsHeight = static_cast<DWORD>(height);
        mode.dmBitsPerPel = static_cast<DWORD>(bits);
        mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
        if (ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL) {
            if (MessageBoxA(nullptr,
                            "The Requested Fullscreen Mode Is Not Supported By\nYour Video Card. "
                            "Use Windowed Mode Instead?",
                            "Tovik GL", MB_YESNO | MB_ICONEXCLAMATION) == IDYES) {
                // From here the windowed branch is taken, and closing will not restore a mode that
                // was never switched.
                fullscreenMode = false;
            } else {
                MessageBoxA(nullptr, "Program Will Now Close.", "ERROR", MB_OK | MB_ICONSTOP);
                return false;
            }
        }
    }

    DWORD exStyle = 0;
    DWORD style = 0;
    if (fullscreenMode) {
        exStyle = WS_EX_APPWINDOW;
        style = WS_POPUP;
        // ShowCursor keeps a count, so this one decrement is matched by one increment in
        // CloseDisplayWindow.
        ShowCursor(FALSE);
    } else {
        exStyle = WS_EX_APPWINDOW | WS_EX_WINDOWEDGE;
        style = WS_OVERLAPPEDWINDOW;
    }
    // Turns the wanted client area into the outer window size. With a frame 8 wide on each side, 0
    // to 640 becomes -8 to 648, hence the width 656 passed below.
    AdjustWindowRectEx(&rectangle, style, FALSE, exStyle);

    // WindowProc already receives messages during this call, while windowHandle is still null.
    windowHandle =
        CreateWindowExA(exStyle, className, title, style | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0,
                        rectangle.right - rectangle.left, rectangle.bottom - rectangle.top, nullptr,
                        nullptr, appInstance, nullptr);
    if (!windowHandle) return FailOpening("Window Creation Error.");

    if (!pixelFormatFilled) {
        FillPixelFormatRequest(bits);
        pixelFormatFilled = true;
    }

    deviceContext = GetDC(windowHandle);
    if (!deviceContext) return FailOpening("Can't Create A GL Device Context.");
    const int format = ChoosePixelFormat(deviceContext, &pixelFormatRequest);
    if (format == 0) return FailOpening("Can't Find A Suitable PixelFormat.");
    // Windows lets a window's pixel format be set only once, and it must be set before the render
    // context is created.
    if (!SetPixelFormat(deviceContext, format, &pixelFormatRequest))
        return FailOpening("Can't Set The PixelFormat.");
    renderContext = wglCreateContext(deviceContext);
    if (!renderContext) return FailOpening("Can't Create A GL Rendering Context.");
    if (!wglMakeCurrent(deviceContext, renderContext))
        return FailOpening("Can't Activate The GL Rendering Context.");

    ShowWindow(windowHandle, SW_SHOW);
    SetForegroundWindow(windowHandle);
    SetFocus(windowHandle);
    // Needs the current context, and leaves the modelview matrix as the identity, which
    // SetupRenderState relies on when it places the light.
    ResizeView(width, height);
    if (!SetupRenderState()) return FailOpening("Initialization Failed.");
    return true;
}

void CloseDisplayWindow() {
    if (fullscreenMode) {
        ChangeDisplaySettingsA(nullptr, 0);
        ShowCursor(TRUE);
    }
    // Each handle is set to null once it has been released, so that nothing is ever
    // released twice, even by a close after a reopening that failed early.
    if (renderContext) {
        if (!wglMakeCurrent(nullptr, nullptr)) ShutdownError("Release Of DC And RC Failed.");
        if (!wglDeleteContext(renderContext)) ShutdownError("Release Rendering Context Failed.");
        renderContext = nullptr;
    }
    // ReleaseDC needs the window handle, so this comes before the window is destroyed.
    if (deviceContext) {
        if (!ReleaseDC(windowHandle, deviceContext))
            ShutdownError("Release Device Context Failed.");
        deviceContext = nullptr;
    }
    if (windowHandle) {
        if (!DestroyWindow(windowHandle)) ShutdownError("Could Not Release hWnd.");
        windowHandle = nullptr;
    }
    // A class can be unregistered only once its windows are gone, and must be, or registering the
    // same name at the next opening would fail.
    if (appInstance) {
        if (!UnregisterClassA(className, appInstance)) ShutdownError("Could Not Unregister Class.");
        appInstance = nullptr;
    }
}
