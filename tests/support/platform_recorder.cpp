/*
 * Puts a recording layer between the shell and the platform by link-time wrapping: a call to a
 * routine enters its __wrap_ version, which notes it in calls, and the __real_ name reaches the
 * routine underneath. Wrappers that ask Fails can be told to report a failure, while the others
 * only record and pass on. A test sets failing, answers, injected, keepFrames or rainSeed before
 * driving the shell, then reads calls, boxes and the copies of what was handed over. All of this
 * is global state shared by the tests of a program, so ResetRecording has to run between them.
 */
#include "support/platform_recorder.h"

#include "render.h"
#include "shell.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>

std::vector<std::string> calls;
// While this is empty it matches no call name, so nothing fails.
std::string failing;
int failingOccurrence = 1;
std::deque<int> answers;
std::vector<Box> boxes;
std::deque<MSG> injected;
bool keepFrames = false;
std::vector<std::vector<unsigned char>> framesShown;
int rainSeed = -1;
WNDCLASSA classGiven{};
std::string classNameGiven;
WindowGiven windowGiven;
DEVMODEA modeGiven{};
DWORD modeFlagsGiven = 0;
PIXELFORMATDESCRIPTOR formatRequested{}, formatSet{};

namespace {

// An injected WM_NULL with this wParam stands for an idle turn.
constexpr WPARAM idleTurn = 0x1D1E;

// Records the call first and counts afterwards, so the count includes the call being made and
// occurrences start at 1. With failing "GetDC" and failingOccurrence 2, the first GetDC counts 1
// and passes, the second counts 2 and fails, and the third counts 3 and passes again: one call
// fails, not all from there on.
bool Fails(const std::string &name) {
    calls.push_back(name);
    if (name != failing) return false;
    return CountOf(name) == failingOccurrence;
}

} // namespace

// Puts every global above back to its initial value, requests as well as records. A new global
// needs a line here too, or one test's setting leaks into the next.
void ResetRecording() {
    calls.clear();
    failing.clear();
    failingOccurrence = 1;
    answers.clear();
    boxes.clear();
    injected.clear();
    keepFrames = false;
    framesShown.clear();
    rainSeed = -1;
    classGiven = {};
    classNameGiven.clear();
    windowGiven = {};
    modeGiven = {};
    modeFlagsGiven = 0;
    formatRequested = {};
    formatSet = {};
}

::testing::AssertionResult OneBox(const std::string &text, const std::string &caption, UINT style) {
    // Checked before boxes[0] is read, since the list may be empty.
    if (boxes.size() != 1)
        return ::testing::AssertionFailure() << boxes.size() << " message boxes, not one";
    const Box &box = boxes[0];
    if (box.text == text && box.caption == caption && box.style == style)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the box said \"" << box.text << "\" under \""
                                         << box.caption << "\" with style " << box.style;
}

// std::find gives end() for a name that was not called, which makes the result calls.size(). When
// comparing the order of two calls, check that both were made, because a missing one sorts after
// everything.
size_t IndexOf(const std::string &name) {
    return static_cast<size_t>(std::find(calls.begin(), calls.end(), name) - calls.begin());
}

// Matches whole names, so "wglMakeCurrent" does not count "wglMakeCurrent(NULL)".
long CountOf(const std::string &name) {
    return std::count(calls.begin(), calls.end(), name);
}

MSG KeyDown(WPARAM key) {
    MSG m{};
    m.message = WM_KEYDOWN;
    m.wParam = key;
    // The low 16 bits of a key message's lParam are the repeat count: one press, with the
    // previous-state bit clear.
    m.lParam = 1;
    return m;
}

// The message is never delivered: __wrap_PeekMessageA recognises the pair of WM_NULL and idleTurn,
// drops it and reports an empty queue.
MSG IdleTurn() {
    MSG m{};
    m.message = WM_NULL;
    m.wParam = idleTurn;
    return m;
}

extern "C" {
ATOM __real_RegisterClassA(const WNDCLASSA *);
BOOL __real_UnregisterClassA(const char *, HINSTANCE);
LONG __real_ChangeDisplaySettingsA(DEVMODEA *, DWORD);
HWND __real_CreateWindowExA(DWORD, const char *, const char *, DWORD, int, int, int, int, HWND,
                            HMENU, HINSTANCE, void *);
HDC __real_GetDC(HWND);
int __real_ReleaseDC(HWND, HDC);
int __real_ChoosePixelFormat(HDC, const PIXELFORMATDESCRIPTOR *);
BOOL __real_SetPixelFormat(HDC, int, const PIXELFORMATDESCRIPTOR *);
HGLRC __real_wglCreateContext(HDC);
BOOL __real_wglMakeCurrent(HDC, HGLRC);
BOOL __real_wglDeleteContext(HGLRC);
BOOL __real_DestroyWindow(HWND);
int __real_ShowCursor(BOOL);
BOOL __real_PeekMessageA(MSG *, HWND, UINT, UINT, UINT);
// The shell's own C++ functions are wrapped by their mangled symbols: this one is
// SetupRenderState() and the next ResizeView(int, int). Changing a name or parameter type changes
// the symbol, and the declaration, the wrapper and the linker option must then follow.
bool __real__Z16SetupRenderStatev();
void __real__Z10ResizeViewii(int, int);
HINSTANCE __real_GetModuleHandleA(const char *);
BOOL __real_AdjustWindowRectEx(RECT *, DWORD, BOOL, DWORD);
BOOL __real_ShowWindow(HWND, int);
BOOL __real_SetForegroundWindow(HWND);
HWND __real_SetFocus(HWND);
BOOL __real_SwapBuffers(HDC);
void __real_glEnable(GLenum);
void __real_glDisable(GLenum);
void __real_glPolygonMode(GLenum, GLenum);

// The main loop's own GL commands, as calls; the renderer touches neither blending nor the
// polygon mode while no drop is in the air.
void __wrap_glEnable(GLenum cap) {
    if (cap == GL_BLEND) calls.push_back("glEnable(GL_BLEND)");
    __real_glEnable(cap);
}
void __wrap_glDisable(GLenum cap) {
    if (cap == GL_BLEND) calls.push_back("glDisable(GL_BLEND)");
    __real_glDisable(cap);
}
void __wrap_glPolygonMode(GLenum face, GLenum mode) {
    // Any mode other than GL_LINE is recorded as GL_FILL.
    calls.push_back(mode == GL_LINE ? "glPolygonMode(GL_LINE)" : "glPolygonMode(GL_FILL)");
    __real_glPolygonMode(face, mode);
}

ATOM __wrap_RegisterClassA(const WNDCLASSA *c) {
    classGiven = *c;
    // The struct copy holds only the pointer to the name, so the text is copied separately to
    // outlast the caller's buffer.
    classNameGiven = c->lpszClassName ? c->lpszClassName : "";
    return Fails("RegisterClassA") ? 0 : __real_RegisterClassA(c);
}
// The release calls really release, then report the failure: the clean-up must go on.
BOOL __wrap_UnregisterClassA(const char *name, HINSTANCE instance) {
    const bool fail = Fails("UnregisterClassA");
    const BOOL done = __real_UnregisterClassA(name, instance);
    return fail ? FALSE : done;
}
LONG __wrap_ChangeDisplaySettingsA(DEVMODEA *mode, DWORD flags) {
    // A null mode asks for the desktop's mode back. It leaves modeGiven and modeFlagsGiven
    // describing the last mode requested, and has a call name of its own so that a test can fail
    // either direction alone.
    if (mode) {
        modeGiven = *mode;
        modeFlagsGiven = flags;
    }
    if (Fails(mode ? "ChangeDisplaySettingsA" : "ChangeDisplaySettingsA(NULL)"))
        return DISP_CHANGE_BADMODE;
    return __real_ChangeDisplaySettingsA(mode, flags);
}
HWND __wrap_CreateWindowExA(DWORD exStyle, const char *className, const char *title, DWORD style,
                            int x, int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, void *parameter) {
    // Stored before Fails is asked, so a test can inspect the arguments of a creation that was
    // made to fail. Null strings become empty ones.
    windowGiven = {exStyle,
                   style,
                   className ? className : "",
                   title ? title : "",
                   x,
                   y,
                   width,
                   height,
                   parent,
                   menu,
                   instance,
                   parameter};
    if (Fails("CreateWindowExA")) return nullptr;
    return __real_CreateWindowExA(exStyle, className, title, style, x, y, width, height, parent,
                                  menu, instance, parameter);
}
HDC __wrap_GetDC(HWND w) {
    return Fails("GetDC") ? nullptr : __real_GetDC(w);
}
int __wrap_ReleaseDC(HWND w, HDC dc) {
    const bool fail = Fails("ReleaseDC");
    const int done = __real_ReleaseDC(w, dc);
    return fail ? 0 : done;
}
int __wrap_ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR *request) {
    formatRequested = *request;
    return Fails("ChoosePixelFormat") ? 0 : __real_ChoosePixelFormat(dc, request);
}
BOOL __wrap_SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR *request) {
    formatSet = *request;
    return Fails("SetPixelFormat") ? FALSE : __real_SetPixelFormat(dc, format, request);
}
HGLRC __wrap_wglCreateContext(HDC dc) {
    return Fails("wglCreateContext") ? nullptr : __real_wglCreateContext(dc);
}
BOOL __wrap_wglMakeCurrent(HDC dc, HGLRC rc) {
    // A null context releases the current one, so it follows the release rule and really happens
    // even when reported as failed. Making a context current is skipped altogether on a requested
    // failure.
    if (!rc) {
        const bool fail = Fails("wglMakeCurrent(NULL)");
        const BOOL done = __real_wglMakeCurrent(dc, rc);
        return fail ? FALSE : done;
    }
    return Fails("wglMakeCurrent") ? FALSE : __real_wglMakeCurrent(dc, rc);
}
BOOL __wrap_wglDeleteContext(HGLRC rc) {
    const bool fail = Fails("wglDeleteContext");
    const BOOL done = __real_wglDeleteContext(rc);
    return fail ? FALSE : done;
}
BOOL __wrap_DestroyWindow(HWND w) {
    const bool fail = Fails("DestroyWindow");
    const BOOL done = __real_DestroyWindow(w);
    return fail ? FALSE : done;
}
int __wrap_ShowCursor(BOOL show) {
    calls.push_back(show ? "ShowCursor(TRUE)" : "ShowCursor(FALSE)");
    return __real_ShowCursor(show);
}
// Has no real counterpart, so no box ever opens and blocks the run. Text and caption must not be
// null, as they are copied into strings.
int __wrap_MessageBoxA(HWND, const char *text, const char *caption, UINT style) {
    calls.push_back("MessageBoxA");
    boxes.push_back({text, caption, style});
    // The low four bits of the style hold the button set; icon bits lie above them. MB_YESNO |
    // MB_ICONEXCLAMATION is 0x34, and 0x34 & 0x0F leaves 4, which is MB_YESNO. Other boxes return
    // IDOK without using up an answer.
    if ((style & 0x0F) != MB_YESNO) return IDOK;
    if (answers.empty()) return IDNO;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
}
BOOL __wrap_PeekMessageA(MSG *message, HWND window, UINT first, UINT last, UINT remove) {
    if (!injected.empty()) {
        // Both fields must match, so an ordinary injected WM_NULL is still delivered.
        if (injected.front().message == WM_NULL && injected.front().wParam == idleTurn) {
            injected.pop_front();
            return FALSE;
        }
        *message = injected.front();
        // Filled in on delivery, because the window may not exist yet when the test queues the
        // message. WM_QUIT belongs to the thread and carries no window.
        if (message->message != WM_QUIT) message->hwnd = windowHandle;
        injected.pop_front();
        return TRUE;
    }
    return __real_PeekMessageA(message, window, first, last, remove);
}
bool __wrap__Z16SetupRenderStatev() {
    if (Fails("SetupRenderState")) return false;
    const bool set = __real__Z16SetupRenderStatev();
    // Must come after the real set-up, whose own seeding would otherwise override this one.
    if (rainSeed >= 0) std::srand(static_cast<unsigned>(rainSeed));
    return set;
}
// The calls whose results the shell does not check are recorded only.
void __wrap__Z10ResizeViewii(int width, int height) {
    // The size is part of the recorded name, so look it up in full, as in "ResizeView(640, 480)".
    calls.push_back("ResizeView(" + std::to_string(width) + ", " + std::to_string(height) + ")");
    __real__Z10ResizeViewii(width, height);
}
HINSTANCE __wrap_GetModuleHandleA(const char *name) {
    calls.push_back(name ? "GetModuleHandleA(name)" : "GetModuleHandleA(NULL)");
    return __real_GetModuleHandleA(name);
}
BOOL __wrap_AdjustWindowRectEx(RECT *rectangle, DWORD style, BOOL menu, DWORD exStyle) {
    calls.push_back("AdjustWindowRectEx");
    return __real_AdjustWindowRectEx(rectangle, style, menu, exStyle);
}
BOOL __wrap_ShowWindow(HWND window, int command) {
    calls.push_back(command == SW_SHOW ? "ShowWindow(SW_SHOW)" : "ShowWindow");
    return __real_ShowWindow(window, command);
}
BOOL __wrap_SetForegroundWindow(HWND window) {
    calls.push_back("SetForegroundWindow");
    return __real_SetForegroundWindow(window);
}
HWND __wrap_SetFocus(HWND window) {
    calls.push_back("SetFocus");
    return __real_SetFocus(window);
}
BOOL __wrap_SwapBuffers(HDC deviceContext) {
    calls.push_back("SwapBuffers");
    if (keepFrames) {
        GLint view[4] = {};
        // The viewport sets both the area read and the buffer size: four bytes a pixel, so 640 by
        // 480 takes 1,228,800 bytes. OpenGL returns the bottom row first.
        glGetIntegerv(GL_VIEWPORT, view);
        std::vector<unsigned char> &picture =
            framesShown.emplace_back(static_cast<size_t>(4 * view[2] * view[3]));
        // Read before the real swap, after which the back buffer's contents are undefined.
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(view[0], view[1], view[2], view[3], GL_RGBA, GL_UNSIGNED_BYTE, picture.data());
    }
    return __real_SwapBuffers(deviceContext);
}

} // extern "C"
