// The trace build of the shell: the program's own three sources, compiled with this header in
// front of them, so that these three routines stand in for the platform's. The class is
// registered with a procedure that records each message the shell acts on before handing it
// to WindowProc; the loop's WM_QUIT and its buffer swaps are seen on their way too. Where the
// records go is named by the environment (see message_trace.cpp); without it they are not kept.
#pragma once

#include "win32.h"

ATOM WINAPI TracedRegisterClassA(const WNDCLASSA *windowClass);
BOOL WINAPI TracedPeekMessageA(MSG *message, HWND window, UINT first, UINT last, UINT remove);
BOOL WINAPI TracedSwapBuffers(HDC deviceContext);

#define RegisterClassA TracedRegisterClassA
#define PeekMessageA TracedPeekMessageA
#define SwapBuffers TracedSwapBuffers
