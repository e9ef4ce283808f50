// The application shell: the display window with its OpenGL context, the window procedure
// that feeds keys, the pointer and the minimised state to the main loop, and the main loop itself.
#pragma once

#include "win32.h"

#include <array>

extern std::array<bool, 256> keyDown; // held keys, by virtual-key code
extern bool windowActive;             // not minimised; focus elsewhere leaves it true
extern bool fullscreenMode;

// The pointer as the window procedure last heard of it (the left button, a pen or a finger),
// for the splashes the main loop makes before each frame along the way it went.
struct PointerPoint {
    int x = 0, y = 0; // in the client area, y down
};
// The points of a drag kept between two frames besides the latest; past them, the latest
// replaces the one before, so a frame's way ends in a straight line to where it is.
inline constexpr int pointerWayPoints = 7;
struct PointerInput {
    bool waiting = false;      // pressed or dragged to (x, y) since the loop last looked
    int x = 0, y = 0;          // the latest point, in the client area, y down
    int row = -1, column = -1; // the point splashed last, -1 where no trail goes on from it
    int passed = 0;            // the points of the way to (x, y) in 'way', oldest first
    std::array<PointerPoint, pointerWayPoints> way{};
};
extern PointerInput pointerInput;

extern HINSTANCE appInstance;
extern HWND windowHandle;
extern HDC deviceContext;
extern HGLRC renderContext;
extern PIXELFORMATDESCRIPTOR pixelFormatRequest;

inline constexpr int displayWidth = 512;
inline constexpr int displayHeight = 384;
inline constexpr int displayBits = 16;

// The display window's procedure, called from message dispatch and from window calls.
LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Called at start and by F1: class, display mode, window, pixel format, context, render state.
[[nodiscard]] bool OpenDisplayWindow(const char *title, int width, int height, int bits,
                                     bool fullscreen);
// Called at the end and by F1: gives the display mode back and releases all of the above.
void CloseDisplayWindow();
