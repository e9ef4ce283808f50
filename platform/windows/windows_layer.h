// The Windows layer: the real <windows.h> under the shell, with the few calls an emulated
// display mode needs routed through the layer at compile time (MinGW's imports are dllimport
// pointers, which the linker's --wrap never sees). Every other routine of win32.h is Windows's
// own, untouched. Routine by routine, what the layer does of the calls it routes:
//   ChangeDisplaySettingsA  with a mode: the choice of display_choice.h, from the modes that
//                        EnumDisplaySettingsA lists and the primary monitor's size
//                        (GetMonitorInfoA): a listed mode is switched to by Windows, and
//                        what Windows answers is the answer; one the monitor holds is
//                        emulated, DISP_CHANGE_SUCCESSFUL with nothing switched; for a
//                        monitor smaller than the mode, DISP_CHANGE_BADMODE. NULL after an
//                        emulation gives DISP_CHANGE_SUCCESSFUL, nothing to give back; else
//                        it is Windows's own. The flags go to Windows as they are.
//   RegisterClassA       Windows's, with the class's procedure called through the layer's,
//                        which stands between the program and its emulated window's messages
//                        (below); one class at a time.
//   CreateWindowExA      Windows's; a WS_POPUP made while a mode is emulated covers the
//                        primary monitor, whatever place and size it is given, and is the
//                        emulated window: its procedure is told WM_SIZE with the mode's size,
//                        and its pointer messages' points (WM_LBUTTONDOWN, WM_LBUTTONUP,
//                        WM_MOUSEMOVE) are the picture's: a press on the bars around the
//                        picture never reaches the program, nor its drag and release, nor a
//                        move there with no button held; a drag begun on the picture goes on
//                        at its nearest edge.
//   SwapBuffers          Windows's; for the emulated window, the bars around its picture are
//                        painted black first, and after it the viewport is mapped again if
//                        the window's size has changed.
//   glViewport           (the renderer's MappedViewport, render/gl_mapping.h) the driver's
//                        own, but with the emulated window's context current: the viewport is
//                        mapped onto the picture's place on the monitor, in its pixels, and
//                        lines are drawn as thick as one of the mode's pixels.
// ShowCursor stays the shell's: the cursor is hidden over the emulated window as over a
// switched display.
//
// The layer's files: display_choice.cpp (the choice, pure), windows_display.cpp (the mode
// change), windows_scale.cpp (the emulated window, its messages and its picture at the
// monitor's pixels, with platform/picture/ as the Linux layer has it).
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

// The routed calls, each with the routed routine's arguments and result.
LONG WINAPI RoutedChangeDisplaySettingsA(DEVMODEA *mode, DWORD flags);
ATOM WINAPI RoutedRegisterClassA(const WNDCLASSA *windowClass);
HWND WINAPI RoutedCreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x,
                                  int y, int width, int height, HWND parent, HMENU menu,
                                  HINSTANCE instance, LPVOID parameter);
BOOL WINAPI RoutedSwapBuffers(HDC deviceContext);

// windows_display.cpp, for windows_scale.cpp: whether a mode is emulated now, and its size.
bool ModeEmulated();
int EmulatedWidth();
int EmulatedHeight();
// The primary monitor's rectangle on the desktop.
RECT PrimaryMonitor();

// The shell's calls of the routed routines are the layer's; the layer's own files call
// Windows's (they define RAINFIELD_WINDOWS_LAYER before including this).
#ifndef RAINFIELD_WINDOWS_LAYER
#define ChangeDisplaySettingsA RoutedChangeDisplaySettingsA
#define RegisterClassA RoutedRegisterClassA
#define CreateWindowExA RoutedCreateWindowExA
#define SwapBuffers RoutedSwapBuffers
#endif
