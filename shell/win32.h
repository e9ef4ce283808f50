// The windowing platform the shell is written against: the few Win32 (USER, GDI) and WGL
// types, constants and routines it calls, under their Win32 names. The shell includes nothing
// else of the platform, and this is the one place that chooses it: on Windows the real
// <windows.h>; elsewhere the subset below, implemented by the platform's layer in its folder
// under platform/.
#pragma once

#if defined(_WIN32)

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// GET_X_LPARAM and GET_Y_LPARAM, for the pointer's messages.
#include <windowsx.h>
// The Windows layer (platform/windows/): the few calls an emulated display mode needs, routed
// through it; it says which, routine by routine.
#include "windows_layer.h"

#else

// The subset: the declarations every platform but Windows implements, and no more. Each
// platform's layer says at the top of its own main header which parts of each routine it
// honours and which it ignores (Linux: platform/linux/sdl_platform.h; the web:
// platform/web/web_platform.h).

#include <cstdint>

// Calling conventions: the platform's own routines and window procedures have one on 32-bit
// Windows; here there is only one convention.
#define WINAPI
#define CALLBACK

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using UINT = unsigned int;
using ATOM = WORD;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

inline constexpr BOOL FALSE = 0;
inline constexpr BOOL TRUE = 1;

// Handles are pointers to records that only the platform layer knows.
struct InstanceRecord;
struct WindowRecord;
struct DeviceContextRecord;
struct RenderContextRecord;
struct ResourceRecord;
using HINSTANCE = InstanceRecord *;
using HWND = WindowRecord *;
using HDC = DeviceContextRecord *;
using HGLRC = RenderContextRecord *;
using HICON = ResourceRecord *;
using HCURSOR = ResourceRecord *;
using HBRUSH = ResourceRecord *;
using HMENU = ResourceRecord *;

using WNDPROC = LRESULT(CALLBACK *)(HWND, UINT, WPARAM, LPARAM);

constexpr WORD LOWORD(std::uintptr_t v) {
    return static_cast<WORD>(v & 0xFFFF);
}
constexpr WORD HIWORD(std::uintptr_t v) {
    return static_cast<WORD>((v >> 16) & 0xFFFF);
}
// The client coordinates a pointer message packs into lParam, each a signed 16 bits.
constexpr int GET_X_LPARAM(LPARAM v) {
    return static_cast<std::int16_t>(LOWORD(static_cast<std::uintptr_t>(v)));
}
constexpr int GET_Y_LPARAM(LPARAM v) {
    return static_cast<std::int16_t>(HIWORD(static_cast<std::uintptr_t>(v)));
}
constexpr LPARAM MAKELPARAM(WORD low, WORD high) {
    return static_cast<LPARAM>(static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16));
}
constexpr WPARAM MAKEWPARAM(WORD low, WORD high) {
    return static_cast<WPARAM>(static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16));
}

// The records are plain, as Win32's are: whoever fills one value-initialises it first.
struct RECT {
    LONG left, top, right, bottom;
};

struct POINT {
    LONG x, y;
};

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

struct WNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    const char *lpszMenuName;
    const char *lpszClassName;
};

struct PIXELFORMATDESCRIPTOR {
    WORD nSize;
    WORD nVersion;
    DWORD dwFlags;
    BYTE iPixelType;
    BYTE cColorBits;
    BYTE cRedBits, cRedShift, cGreenBits, cGreenShift, cBlueBits, cBlueShift, cAlphaBits,
        cAlphaShift;
    BYTE cAccumBits, cAccumRedBits, cAccumGreenBits, cAccumBlueBits, cAccumAlphaBits;
    BYTE cDepthBits;
    BYTE cStencilBits;
    BYTE cAuxBuffers;
    BYTE iLayerType;
    BYTE bReserved;
    DWORD dwLayerMask, dwVisibleMask, dwDamageMask;
};
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40);

struct DEVMODEA {
    char dmDeviceName[32];
    WORD dmSpecVersion, dmDriverVersion, dmSize, dmDriverExtra;
    DWORD dmFields;
    POINT dmPosition; // shares its place with the printer fields
    DWORD dmDisplayOrientation, dmDisplayFixedOutput;
    short dmColor, dmDuplex, dmYResolution, dmTTOption, dmCollate;
    char dmFormName[32];
    WORD dmLogPixels;
    DWORD dmBitsPerPel, dmPelsWidth, dmPelsHeight, dmDisplayFlags, dmDisplayFrequency;
    DWORD dmICMMethod, dmICMIntent, dmMediaType, dmDitherType, dmReserved1, dmReserved2;
};
static_assert(sizeof(DEVMODEA) == 148);
using DEVMODE = DEVMODEA;

// Messages.
inline constexpr UINT WM_NULL = 0x0000, WM_CREATE = 0x0001, WM_DESTROY = 0x0002, WM_MOVE = 0x0003,
                      WM_SIZE = 0x0005, WM_ACTIVATE = 0x0006, WM_SETFOCUS = 0x0007,
                      WM_KILLFOCUS = 0x0008, WM_CLOSE = 0x0010, WM_QUIT = 0x0012,
                      WM_SHOWWINDOW = 0x0018, WM_NCCREATE = 0x0081, WM_NCDESTROY = 0x0082,
                      WM_KEYDOWN = 0x0100, WM_KEYUP = 0x0101, WM_CHAR = 0x0102,
                      WM_SYSKEYDOWN = 0x0104, WM_SYSKEYUP = 0x0105, WM_SYSCHAR = 0x0106,
                      WM_SYSCOMMAND = 0x0112, WM_MOUSEMOVE = 0x0200, WM_LBUTTONDOWN = 0x0201,
                      WM_LBUTTONUP = 0x0202;
// The pointer messages' wParam: the left button is down.
inline constexpr WPARAM MK_LBUTTON = 0x0001;
inline constexpr WPARAM SC_SIZE = 0xF000, SC_MOVE = 0xF010, SC_MINIMIZE = 0xF020,
                        SC_MAXIMIZE = 0xF030, SC_CLOSE = 0xF060, SC_RESTORE = 0xF120,
                        SC_SCREENSAVE = 0xF140, SC_MONITORPOWER = 0xF170;
inline constexpr WORD WA_INACTIVE = 0, WA_ACTIVE = 1;
inline constexpr WPARAM SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2;
inline constexpr UINT PM_NOREMOVE = 0, PM_REMOVE = 1;

// Virtual-key codes.
inline constexpr WPARAM VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10,
                        VK_CONTROL = 0x11, VK_MENU = 0x12, VK_PAUSE = 0x13, VK_CAPITAL = 0x14,
                        VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22,
                        VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26,
                        VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_SNAPSHOT = 0x2C, VK_INSERT = 0x2D,
                        VK_DELETE = 0x2E, VK_LWIN = 0x5B, VK_RWIN = 0x5C, VK_APPS = 0x5D,
                        VK_NUMPAD0 = 0x60, VK_MULTIPLY = 0x6A, VK_ADD = 0x6B, VK_SUBTRACT = 0x6D,
                        VK_DECIMAL = 0x6E, VK_DIVIDE = 0x6F, VK_F1 = 0x70, VK_F2 = 0x71,
                        VK_F3 = 0x72, VK_F4 = 0x73, VK_F5 = 0x74, VK_F6 = 0x75, VK_F7 = 0x76,
                        VK_F8 = 0x77, VK_F9 = 0x78, VK_F10 = 0x79, VK_F11 = 0x7A, VK_F12 = 0x7B,
                        VK_NUMLOCK = 0x90, VK_SCROLL = 0x91, VK_OEM_1 = 0xBA, VK_OEM_PLUS = 0xBB,
                        VK_OEM_COMMA = 0xBC, VK_OEM_MINUS = 0xBD, VK_OEM_PERIOD = 0xBE,
                        VK_OEM_2 = 0xBF, VK_OEM_3 = 0xC0, VK_OEM_4 = 0xDB, VK_OEM_5 = 0xDC,
                        VK_OEM_6 = 0xDD, VK_OEM_7 = 0xDE;

// Window and class styles.
inline constexpr DWORD WS_OVERLAPPED = 0x00000000, WS_POPUP = 0x80000000, WS_VISIBLE = 0x10000000,
                       WS_CLIPSIBLINGS = 0x04000000, WS_CLIPCHILDREN = 0x02000000,
                       WS_CAPTION = 0x00C00000, WS_SYSMENU = 0x00080000, WS_THICKFRAME = 0x00040000,
                       WS_MINIMIZEBOX = 0x00020000, WS_MAXIMIZEBOX = 0x00010000,
                       WS_OVERLAPPEDWINDOW = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU |
                                             WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
inline constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100, WS_EX_APPWINDOW = 0x00040000;
inline constexpr UINT CS_VREDRAW = 0x0001, CS_HREDRAW = 0x0002, CS_OWNDC = 0x0020;
inline constexpr int SW_HIDE = 0, SW_SHOW = 5;

// Icons and cursors, by their stock numbers.
inline const char *MAKEINTRESOURCEA(WORD id) {
    return reinterpret_cast<const char *>(static_cast<std::uintptr_t>(id));
}
inline const char *const IDI_WINLOGO = MAKEINTRESOURCEA(32517);
inline const char *const IDC_ARROW = MAKEINTRESOURCEA(32512);

// Message boxes.
inline constexpr UINT MB_OK = 0x0000, MB_YESNO = 0x0004, MB_ICONSTOP = 0x0010,
                      MB_ICONQUESTION = 0x0020, MB_ICONEXCLAMATION = 0x0030,
                      MB_ICONINFORMATION = 0x0040;
inline constexpr int IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7;

// Pixel formats and display modes.
inline constexpr DWORD PFD_DOUBLEBUFFER = 0x0001, PFD_DRAW_TO_WINDOW = 0x0004,
                       PFD_SUPPORT_OPENGL = 0x0020;
inline constexpr BYTE PFD_TYPE_RGBA = 0, PFD_MAIN_PLANE = 0;
inline constexpr DWORD DM_BITSPERPEL = 0x00040000, DM_PELSWIDTH = 0x00080000,
                       DM_PELSHEIGHT = 0x00100000;
inline constexpr DWORD CDS_FULLSCREEN = 0x00000004;
inline constexpr LONG DISP_CHANGE_SUCCESSFUL = 0, DISP_CHANGE_FAILED = -1, DISP_CHANGE_BADMODE = -2;

// The routines have C linkage, as the platform's own do.
extern "C" {

// The program's entry, called by the platform once it is up; returns the exit code.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, char *commandLine, int showCommand);

// Instance: the handle of the running program, for its class and windows.
HINSTANCE GetModuleHandleA(const char *moduleName);

// Classes: registered before any window of them is made; 0 / FALSE on failure.
ATOM RegisterClassA(const WNDCLASSA *windowClass);
BOOL UnregisterClassA(const char *className, HINSTANCE instance);
HICON LoadIconA(HINSTANCE instance, const char *name);
HCURSOR LoadCursorA(HINSTANCE instance, const char *name);

// Windows: the outer rectangle for a client one; creation (which calls the procedure before
// it returns), showing, focus and destruction.
BOOL AdjustWindowRectEx(RECT *rectangle, DWORD style, BOOL menu, DWORD exStyle);
HWND CreateWindowExA(DWORD exStyle, const char *className, const char *title, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     void *parameter);
BOOL ShowWindow(HWND window, int command);
BOOL SetForegroundWindow(HWND window);
HWND SetFocus(HWND window);
BOOL DestroyWindow(HWND window);

// Messages: taken without waiting, posted, translated, delivered, default handling.
BOOL PeekMessageA(MSG *message, HWND window, UINT first, UINT last, UINT remove);
void PostQuitMessage(int exitCode);
BOOL TranslateMessage(const MSG *message);
LRESULT DispatchMessageA(const MSG *message);
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Message boxes: modal; IDOK, IDYES or IDNO.
int MessageBoxA(HWND owner, const char *text, const char *caption, UINT style);

// Display mode and cursor.
LONG ChangeDisplaySettingsA(DEVMODEA *mode, DWORD flags);
int ShowCursor(BOOL show);

// Drawing surface and OpenGL context.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC deviceContext);
int ChoosePixelFormat(HDC deviceContext, const PIXELFORMATDESCRIPTOR *request);
BOOL SetPixelFormat(HDC deviceContext, int format, const PIXELFORMATDESCRIPTOR *request);
HGLRC wglCreateContext(HDC deviceContext);
BOOL wglMakeCurrent(HDC deviceContext, HGLRC renderContext);
BOOL wglDeleteContext(HGLRC renderContext);
BOOL SwapBuffers(HDC deviceContext);

} // extern "C"

#endif // _WIN32
