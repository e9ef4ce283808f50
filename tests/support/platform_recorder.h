// The platform's routines as the shell calls them, wrapped at link time: the test programs
// that include this are linked with --wrap for each routine named in tests/CMakeLists.txt.
// Each call is recorded, with what the shell handed over, and passed on to the real layer
// underneath, unless a test has asked for it to fail. Message boxes are recorded and
// answered here instead of being shown, and PeekMessageA hands out injected messages before
// the real ones.
#pragma once

#include "win32.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

// Every wrapped call by name, in order; the release calls and the cursor are named by their
// arguments ("wglMakeCurrent(NULL)", "ShowCursor(TRUE)").
extern std::vector<std::string> calls;
extern std::string failing;     // the call to make fail, as named in calls
extern int failingOccurrence;   // which call of that name fails: 1 for the first
extern std::deque<int> answers; // for the yes/no boxes, in order; IDNO when none is left
struct Box {
    std::string text, caption;
    UINT style = 0;
};
extern std::vector<Box> boxes;   // every message box asked for
extern std::deque<MSG> injected; // handed out by PeekMessageA before anything real
// With keepFrames set, each frame's picture as it was about to be shown: the back buffer's
// RGBA over the viewport, read as SwapBuffers is called.
extern bool keepFrames;
extern std::vector<std::vector<unsigned char>> framesShown;
// When 0 or more, the generator is seeded with it again once SetupRenderState has seeded it
// from the clock: runs opened in different seconds then see the same rain.
extern int rainSeed;

// What the shell handed the platform, as it handed it: the last of each.
extern WNDCLASSA classGiven;
extern std::string classNameGiven;
struct WindowGiven {
    DWORD exStyle = 0, style = 0;
    std::string className, title;
    int x = 0, y = 0, width = 0, height = 0;
    HWND parent = nullptr;
    HMENU menu = nullptr;
    HINSTANCE instance = nullptr;
    void *parameter = nullptr;
};
extern WindowGiven windowGiven;
extern DEVMODEA modeGiven;
extern DWORD modeFlagsGiven;
extern PIXELFORMATDESCRIPTOR formatRequested, formatSet;

// Whether exactly one message box was asked for, and with this text, caption and style.
::testing::AssertionResult OneBox(const std::string &text, const std::string &caption, UINT style);
// Clears what was recorded and asked for.
void ResetRecording();
// Where the first call of this name stands in calls; calls.size() if there is none.
size_t IndexOf(const std::string &name);
// How many calls of this name there were.
long CountOf(const std::string &name);

// Injected messages: a key-down, and a turn on which PeekMessageA finds nothing (an idle
// turn), whatever the real queue holds.
MSG KeyDown(WPARAM key);
MSG IdleTurn();

// The real routines underneath, for a test that needs them unrecorded.
extern "C" {
BOOL __real_UnregisterClassA(const char *, HINSTANCE);
HINSTANCE __real_GetModuleHandleA(const char *);
BOOL __real_AdjustWindowRectEx(RECT *, DWORD, BOOL, DWORD);
}
