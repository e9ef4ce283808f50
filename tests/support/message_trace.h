// The trace build of the shell: the program's own three sources, compiled with this header in
// front of them, so that the routines below stand in for the platform's. The class is
// registered with a procedure that records each message the shell acts on before handing it
// to WindowProc; the loop's WM_QUIT and its buffer swaps are seen on their way too. The calls
// that switch the display and give back the window and its context are recorded as well, in
// a file of their own, with what each returned. Where the records go is named by the
// environment (see message_trace.cpp); without it they are not kept.
#pragma once

#include "win32.h"

ATOM WINAPI TracedRegisterClassA(const WNDCLASSA *windowClass);
BOOL WINAPI TracedPeekMessageA(MSG *message, HWND window, UINT first, UINT last, UINT remove);
BOOL WINAPI TracedSwapBuffers(HDC deviceContext);
LONG WINAPI TracedChangeDisplaySettingsA(DEVMODEA *mode, DWORD flags);
int WINAPI TracedShowCursor(BOOL show);
BOOL WINAPI TracedWglMakeCurrent(HDC deviceContext, HGLRC renderContext);
BOOL WINAPI TracedWglDeleteContext(HGLRC renderContext);
int WINAPI TracedReleaseDC(HWND window, HDC deviceContext);
BOOL WINAPI TracedDestroyWindow(HWND window);
BOOL WINAPI TracedUnregisterClassA(const char *className, HINSTANCE instance);

// On Windows its layer routes some of these already (windows_layer.h): the traced ones call
// the layer's.
#undef RegisterClassA
#undef SwapBuffers
#undef ChangeDisplaySettingsA
#define RegisterClassA TracedRegisterClassA
#define PeekMessageA TracedPeekMessageA
#define SwapBuffers TracedSwapBuffers
#define ChangeDisplaySettingsA TracedChangeDisplaySettingsA
#define ShowCursor TracedShowCursor
#define wglMakeCurrent TracedWglMakeCurrent
#define wglDeleteContext TracedWglDeleteContext
#define ReleaseDC TracedReleaseDC
#define DestroyWindow TracedDestroyWindow
#define UnregisterClassA TracedUnregisterClassA
