// Every checked failure of the display window's opening and closing, forced at the platform
// layer's door: each of its calls is wrapped at link time, recorded, and made to fail when a
// test asks. Message boxes are recorded and answered here instead of being shown.
#include "render.h"
#include "sdl_platform.h"
#include "shell.h"
#include "support/platform_environment.h"
#include "surface.h"
#include "support/rain.h"

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

// A log in order of arrival. Fails counts entries in it to find which call of a name to fail, so
// clearing the log also restarts that count.
std::vector<std::string> calls;
// Must match a logged name letter for letter, with any suffix such as "(NULL)". Only names passed
// to Fails can be made to fail; an empty string matches none of them.
std::string failing;       // the call to make fail, as named in calls
int failingOccurrence = 1; // which call of that name fails: 1 for the first
std::deque<int> answers;   // for the yes/no boxes, in order; IDNO when none is left
struct Box {
    std::string text, caption;
    UINT style;
};
std::vector<Box> boxes;
// Taken from the front. The tests leave the window handle out, because PeekMessageA's wrapper
// fills it in on delivery, when the window exists.
std::deque<MSG> injected; // handed out by PeekMessageA before anything real
// What the shell handed the platform, as it handed it: the last of each.
WNDCLASSA classGiven{};
// A copy of its own, because classGiven holds only the caller's pointer to the name.
std::string classNameGiven;
// The CreateWindowExA wrapper fills this with one braced list, so the members must stay in the
// order of that list.
struct WindowGiven {
    DWORD exStyle = 0, style = 0;
    std::string className, title;
    int x = 0, y = 0, width = 0, height = 0;
    HWND parent = nullptr;
    HMENU menu = nullptr;
    HINSTANCE instance = nullptr;
    void *parameter = nullptr;
} windowGiven;
// Changed only by a call that passes a mode, so the later restoring call with a null mode leaves
// the request here to be checked.
DEVMODEA modeGiven{};
DWORD modeFlagsGiven = 0;
PIXELFORMATDESCRIPTOR formatRequested{}, formatSet{};
constexpr WPARAM idleTurn = 0x1D1E; // an injected WM_NULL with this wParam: "no message now"

// Records the call first, so the count includes the current one. With failingOccurrence 2, the
// first call counts 1 and succeeds, the second counts 2 and fails, and the third counts 3 and
// succeeds again.
bool Fails(const std::string &name) {
    calls.push_back(name);
    if (name != failing) return false;
    return std::count(calls.begin(), calls.end(), name) == failingOccurrence;
}

// Readies the recorder for another run within the same test. The copies of what the shell handed
// over are left as they are until the next such call overwrites them.
void Reset() {
    calls.clear();
    failing.clear();
    failingOccurrence = 1;
    answers.clear();
    boxes.clear();
    injected.clear();
}

// The position of the first call of that name, or calls.size() when there was none. The tests
// compare with calls.size() to show that a call was not made.
size_t IndexOf(const std::string &name) {
    return static_cast<size_t>(std::find(calls.begin(), calls.end(), name) - calls.begin());
}

} // namespace

extern "C" {
// The linker's wrap option sends references to a function X to __wrap_X and lets __real_X reach
// the original. C linkage keeps these names as the linker expects them. A test that calls a
// __real_ function directly leaves no entry in the log.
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
// A C++ function is wrapped under its mangled name, which encodes its parameter types. Changing
// the parameters of SetupRenderState or ResizeView changes that name, and the declarations, the
// wrappers and the link options must then follow.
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
void __wrap_glEnable(GLenum cap)
{
    // Other capabilities pass through unlogged, so they cannot upset the tests that compare the
    // whole log.
    if (cap == GL_BLEND) calls.push_back("glEnable(GL_BLEND)");
    __real_glEnable(cap);
}
void __wrap_glDisable(GLenum cap)
{
    if (cap == GL_BLEND) calls.push_back("glDisable(GL_BLEND)");
    __real_glDisable(cap);
}
void __wrap_glPolygonMode(GLenum face, GLenum mode)
{
    // Any mode other than GL_LINE is logged as GL_FILL.
    calls.push_back(mode == GL_LINE ? "glPolygonMode(GL_LINE)" : "glPolygonMode(GL_FILL)");
    __real_glPolygonMode(face, mode);
}

ATOM __wrap_RegisterClassA(const WNDCLASSA *c) {
    // Copied before the failure is decided, so a refused registration is recorded too.
    classGiven = *c;
    classNameGiven = c->lpszClassName ? c->lpszClassName : "";
    // A forced failure of an acquiring call skips the real one, so nothing is acquired and the
    // shell has nothing to give back for it.
    return Fails("RegisterClassA") ? 0 : __real_RegisterClassA(c);
}
// The release calls really release, then report the failure: the clean-up must go on.
BOOL __wrap_UnregisterClassA(const char *name, HINSTANCE instance) {
    // Fails runs before the real release so that the log entry comes ahead of any calls made from
    // inside it.
    const bool fail = Fails("UnregisterClassA");
    const BOOL done = __real_UnregisterClassA(name, instance);
    return fail ? FALSE : done;
}
LONG __wrap_ChangeDisplaySettingsA(DEVMODEA *mode, DWORD flags) {
    if (mode) {
        modeGiven = *mode;
        modeFlagsGiven = flags;
    }
    // Setting and restoring the mode go by separate names, so a test can refuse the first without
    // also failing the second during the clean-up.
    if (Fails(mode ? "ChangeDisplaySettingsA" : "ChangeDisplaySettingsA(NULL)"))
        return DISP_CHANGE_BADMODE;
    return __real_ChangeDisplaySettingsA(mode, flags);
}
HWND __wrap_CreateWindowExA(DWORD exStyle, const char *className, const char *title, DWORD style,
                            int x, int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, void *parameter) {
    // Null names become empty strings, since a std::string cannot be built from a null pointer.
    windowGiven = {exStyle, style, className ? className : "", title ? title : "", x, y, width,
                   height, parent, menu, instance, parameter};
    if (Fails("CreateWindowExA")) return nullptr;
    return __real_CreateWindowExA(exStyle, className, title, style, x, y, width, height, parent,
                                  menu, instance, parameter);
}
HDC __wrap_GetDC(HWND w) {
    return Fails("GetDC") ? nullptr : __real_GetDC(w);
}
int __wrap_ReleaseDC(HWND w, HDC dc) {
    // As with the other releases, the device context really goes back even when 0 is reported.
    // Otherwise a forced failure would leave an entry in use and ExpectNoHandles could not tell it
    // from a real leak.
    const bool fail = Fails("ReleaseDC");
    const int done = __real_ReleaseDC(w, dc);
    return fail ? 0 : done;
}
int __wrap_ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR *request) {
    // Kept apart from the copy made in SetPixelFormat, so that a test can check both calls were
    // given the same description.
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
    // A null context means letting go of the current one, so this branch follows the rule for
    // releases: do it, then report failure. Making a context current is an acquisition and is
    // skipped when it is to fail. The two names let the opening fail while its clean-up succeeds.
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
    // Recorded only. The real call still runs because Win32 keeps a display count for the cursor,
    // which hiding and showing must bring back into balance.
    calls.push_back(show ? "ShowCursor(TRUE)" : "ShowCursor(FALSE)");
    return __real_ShowCursor(show);
}
int __wrap_MessageBoxA(HWND, const char *text, const char *caption, UINT style) {
    calls.push_back("MessageBoxA");
    boxes.push_back({text, caption, style});
    // The low four bits of the style hold the button set and the icon lies above them. MB_YESNO |
    // MB_ICONQUESTION is 0x24 and masks to 4, which is MB_YESNO. MB_OK | MB_ICONEXCLAMATION is
    // 0x30 and masks to 0, so it gets IDOK and uses up no answer.
    if ((style & 0x0F) != MB_YESNO) return IDOK;
    if (answers.empty()) return IDNO;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
}
BOOL __wrap_PeekMessageA(MSG *message, HWND window, UINT first, UINT last, UINT remove) {
    // Injected messages ignore the caller's window, range and remove flag: each is handed out once
    // and taken off the queue. Real messages are reached only when the queue is empty.
    if (!injected.empty()) {
        // The marker is swallowed and reported as an empty queue, which gives the main loop
        // exactly one idle turn at this point in the script.
        if (injected.front().message == WM_NULL && injected.front().wParam == idleTurn) {
            injected.pop_front();
            return FALSE;
        }
        *message = injected.front();
        // Filled in at delivery because WinMain makes the window itself, and F1 replaces it
        // partway through a script. WM_QUIT belongs to the thread and not to a window, so it is
        // left as it is.
        if (message->message != WM_QUIT) message->hwnd = windowHandle;
        injected.pop_front();
        return TRUE;
    }
    return __real_PeekMessageA(message, window, first, last, remove);
}
bool __wrap__Z16SetupRenderStatev() {
    // On a forced failure the real setup does not run at all.
    return Fails("SetupRenderState") ? false : __real__Z16SetupRenderStatev();
}
// The calls whose results the shell does not check are recorded only.
void __wrap__Z10ResizeViewii(int width, int height) {
    // The size is part of the logged name, so a view fitted to the wrong size shows up as a
    // different entry.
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
    // Logged before the real call, so that a ResizeView set off by showing the window comes after
    // this entry, as the opening test expects.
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
    // The main loop tests count these entries to tell how many turns ended in a swap.
    calls.push_back("SwapBuffers");
    return __real_SwapBuffers(deviceContext);
}
}

namespace {

class FaultTest : public ::testing::Test {
  protected:
    void SetUp() override { Reset(); }
    void TearDown() override {
        // A failure still armed by the test would otherwise strike the closing below.
        failing.clear();
        if (windowHandle || renderContext || deviceContext) CloseDisplayWindow();
        // A test can end with the class still registered, as after a "No" to windowed mode, and
        // the next opening would then register the name twice. The result is ignored because the
        // class is often gone already.
        __real_UnregisterClassA("OpenGL", appInstance);
        MSG m;
        // Empties the real queue, past the injected one, so that messages left by this test do not
        // reach the next test's main loop.
        while (__real_PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
};

// Looks at the shell's own handles and also at the platform's tables. The tables catch a window or
// context whose handle was set to null without being released.
void ExpectNoHandles() {
    EXPECT_EQ(windowHandle, nullptr);
    EXPECT_EQ(deviceContext, nullptr);
    EXPECT_EQ(renderContext, nullptr);
    for (const auto &w : windowTable)
        EXPECT_FALSE(w.used) << "a window was left behind";
    for (const auto &rc : renderContextTable)
        EXPECT_FALSE(rc.used) << "a context was left behind";
}

TEST_F(FaultTest, EachOpeningFailureIsCleanedUpThenReported) {
    struct Case {
        const char *call;
        const char *message;
        std::vector<std::string> released; // in this order, after the failure
    };
    // The reverse of the order in which the opening acquires them.
    const std::vector<std::string> all = {"wglMakeCurrent(NULL)", "wglDeleteContext", "ReleaseDC",
                                          "DestroyWindow", "UnregisterClassA"};
    // Each case lists only what was held when its call failed. A failed GetDC leaves no device
    // context to release, and a failed wglCreateContext leaves no context to let go of or delete.
    // When wglMakeCurrent fails the context already exists, so the full list applies.
    const std::vector<Case> cases = {
        {"CreateWindowExA", "Window Creation Error.", {"UnregisterClassA"}},
        {"GetDC", "Can't Create A GL Device Context.", {"DestroyWindow", "UnregisterClassA"}},
        {"ChoosePixelFormat",
         "Can't Find A Suitable PixelFormat.",
         {"ReleaseDC", "DestroyWindow", "UnregisterClassA"}},
        {"SetPixelFormat",
         "Can't Set The PixelFormat.",
         {"ReleaseDC", "DestroyWindow", "UnregisterClassA"}},
        {"wglCreateContext",
         "Can't Create A GL Rendering Context.",
         {"ReleaseDC", "DestroyWindow", "UnregisterClassA"}},
        {"wglMakeCurrent", "Can't Activate The GL Rendering Context.", all},
        {"SetupRenderState", "Initialization Failed.", all},
    };
    for (const bool fullscreen : {false, true}) {
        for (const Case &c : cases) {
            // Both loops share one test body, so each case needs an empty log. Otherwise IndexOf
            // would find the entry of an earlier case.
            Reset();
            failing = c.call;
            EXPECT_FALSE(OpenDisplayWindow("fault", 512, 384, 16, fullscreen)) << c.call;
            // An assertion rather than an expectation, because the next lines index the first box.
            ASSERT_EQ(boxes.size(), 1u) << c.call;
            EXPECT_EQ(boxes[0].text, c.message);
            EXPECT_EQ(boxes[0].caption, "ERROR");
            EXPECT_EQ(boxes[0].style, MB_OK | MB_ICONEXCLAMATION);
            // After the failing call: the display mode and cursor first when fullscreen,
            // then the releases in reverse order of acquisition, each once, then the box.
            std::vector<std::string> after(calls.begin() + static_cast<long>(IndexOf(c.call)) + 1,
                                           calls.end());
            std::vector<std::string> expected;
            // The mode change comes before the window is made, so by the time any of these calls
            // fails in fullscreen there is a mode to restore and a cursor to show.
            if (fullscreen) expected = {"ChangeDisplaySettingsA(NULL)", "ShowCursor(TRUE)"};
            expected.insert(expected.end(), c.released.begin(), c.released.end());
            expected.push_back("MessageBoxA");
            // Comparing whole lists also catches an extra or repeated release. For GetDC in
            // fullscreen the list is ChangeDisplaySettingsA(NULL), ShowCursor(TRUE),
            // DestroyWindow, UnregisterClassA, MessageBoxA.
            EXPECT_EQ(after, expected) << c.call << (fullscreen ? " fullscreen" : " windowed");
            ExpectNoHandles();
        }
    }
}

TEST_F(FaultTest, RegistrationFailureTearsNothingDown) {
    failing = "RegisterClassA";
    // Fullscreen is asked for so that the short log below also shows that neither the display mode
    // nor the cursor was touched.
    EXPECT_FALSE(OpenDisplayWindow("fault", 512, 384, 16, true));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Failed To Register The Window Class.");
    EXPECT_EQ(boxes[0].caption, "ERROR");
    EXPECT_EQ(boxes[0].style, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(calls, (std::vector<std::string>{"GetModuleHandleA(NULL)", "RegisterClassA",
                                               "MessageBoxA"}));
}

TEST_F(FaultTest, RefusedModeAsksAndFallsBackOrCloses) {
    // Yes: a window with the windowed styles and the cursor left alone.
    failing = "ChangeDisplaySettingsA";
    answers = {IDYES};
    ASSERT_TRUE(OpenDisplayWindow("fallback", 512, 384, 16, true));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "The Requested Fullscreen Mode Is Not Supported By\nYour Video Card. "
                             "Use Windowed Mode Instead?");
    EXPECT_EQ(boxes[0].caption, "Tovik GL");
    EXPECT_EQ(boxes[0].style, MB_YESNO | MB_ICONEXCLAMATION);
    EXPECT_FALSE(fullscreenMode);
    // The style constant covers several bits; masking and comparing with the whole constant
    // requires every one of them, where a plain test for non-zero would accept one.
    EXPECT_EQ(windowHandle->style & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
    EXPECT_EQ(IndexOf("ShowCursor(FALSE)"), calls.size());
    CloseDisplayWindow();
    // The mode was refused and the window fell back, so closing must not try to restore one.
    EXPECT_EQ(IndexOf("ChangeDisplaySettingsA(NULL)"), calls.size()) << "no mode to restore";

    // No: "Program Will Now Close.", and the class stays registered.
    Reset();
    failing = "ChangeDisplaySettingsA";
    answers = {IDNO};
    EXPECT_FALSE(OpenDisplayWindow("fallback", 512, 384, 16, true));
    // The question about windowed mode comes first and the closing notice second.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "Program Will Now Close.");
    EXPECT_EQ(boxes[1].caption, "ERROR");
    EXPECT_EQ(boxes[1].style, MB_OK | MB_ICONSTOP);
    EXPECT_EQ(IndexOf("UnregisterClassA"), calls.size());
    EXPECT_EQ(IndexOf("CreateWindowExA"), calls.size());
    // Succeeds only if the class is still registered, and removes it at the same time. It calls
    // the original directly, so it adds nothing to the log just checked.
    EXPECT_EQ(__real_UnregisterClassA("OpenGL", appInstance), TRUE) << "still registered";
}

TEST_F(FaultTest, EachClosingFailureIsReportedAndTheCleanUpGoesOn) {
    struct Case {
        const char *call;
        const char *message;
    };
    for (const Case &c : {Case{"wglMakeCurrent(NULL)", "Release Of DC And RC Failed."},
                          Case{"wglDeleteContext", "Release Rendering Context Failed."},
                          Case{"ReleaseDC", "Release Device Context Failed."},
                          Case{"DestroyWindow", "Could Not Release hWnd."},
                          Case{"UnregisterClassA", "Could Not Unregister Class."}}) {
        Reset();
        ASSERT_TRUE(OpenDisplayWindow("close", 512, 384, 16, false));
        // Drops the entries of the opening, so that the log and the count of occurrences both
        // start with the close.
        calls.clear();
        failing = c.call;
        CloseDisplayWindow();
        ASSERT_EQ(boxes.size(), 1u) << c.call;
        EXPECT_EQ(boxes[0].text, c.message);
        EXPECT_EQ(boxes[0].caption, "SHUTDOWN ERROR");
        EXPECT_EQ(boxes[0].style, MB_OK | MB_ICONINFORMATION);
        std::vector<std::string> steps;
        // The box is taken out so that one list of releases serves every case. Its place is
        // checked separately below.
        for (const auto &call : calls) {
            if (call != "MessageBoxA") steps.push_back(call);
        }
        EXPECT_EQ(steps,
                  (std::vector<std::string>{"wglMakeCurrent(NULL)", "wglDeleteContext", "ReleaseDC",
                                            "DestroyWindow", "UnregisterClassA"}))
            << c.call;
        // If ReleaseDC fails, for example, it is entry 2, the box is entry 3 and DestroyWindow
        // follows as entry 4.
        EXPECT_EQ(calls[IndexOf(c.call) + 1], "MessageBoxA") << "reported right after " << c.call;
        ExpectNoHandles();
        // A second close releases nothing again.
        calls.clear();
        // The first close has nulled the handles even though a call reported failure, so this one
        // finds nothing to do and the log stays empty.
        CloseDisplayWindow();
        EXPECT_TRUE(calls.empty()) << c.call;
    }
}

TEST_F(FaultTest, OpeningHandsThePlatformWhatItShould) {
    for (const bool fullscreen : {false, true}) {
        SCOPED_TRACE(fullscreen ? "fullscreen" : "windowed");
        Reset();
        ASSERT_TRUE(OpenDisplayWindow("Purlen 1.2", 512, 384, 16, fullscreen));
        const DWORD style = fullscreen ? WS_POPUP : WS_OVERLAPPEDWINDOW;
        const DWORD exStyle = fullscreen ? WS_EX_APPWINDOW : WS_EX_APPWINDOW | WS_EX_WINDOWEDGE;

        // The order, and nothing else between: as in Win32, the window made hidden hears of
        // its size when it is first shown, once the context is current, and the view is
        // fitted again after the window has come to the front.
        std::vector<std::string> expected = {"GetModuleHandleA(NULL)", "RegisterClassA"};
        // The mode change and the hidden cursor come between registering the class and sizing the
        // window. A windowed opening must show neither.
        if (fullscreen) expected.insert(expected.end(), {"ChangeDisplaySettingsA", "ShowCursor(FALSE)"});
        expected.insert(expected.end(),
                        {"AdjustWindowRectEx", "CreateWindowExA", "GetDC", "ChoosePixelFormat",
                         "SetPixelFormat", "wglCreateContext", "wglMakeCurrent",
                         "ShowWindow(SW_SHOW)", "ResizeView(512, 384)", "SetForegroundWindow",
                         "SetFocus", "ResizeView(512, 384)", "SetupRenderState"});
        EXPECT_EQ(calls, expected);

        EXPECT_EQ(classGiven.style, CS_HREDRAW | CS_VREDRAW | CS_OWNDC);
        EXPECT_EQ(classGiven.lpfnWndProc, WindowProc);
        EXPECT_EQ(classGiven.cbClsExtra, 0);
        EXPECT_EQ(classGiven.cbWndExtra, 0);
        EXPECT_EQ(classGiven.hInstance, appInstance);
        // Asks the original function, so the comparison adds no entry to the log.
        EXPECT_EQ(classGiven.hInstance, __real_GetModuleHandleA(nullptr));
        EXPECT_EQ(classGiven.hIcon, LoadIconA(nullptr, IDI_WINLOGO));
        EXPECT_EQ(classGiven.hCursor, LoadCursorA(nullptr, IDC_ARROW));
        EXPECT_EQ(classGiven.hbrBackground, nullptr);
        EXPECT_EQ(classGiven.lpszMenuName, nullptr);
        EXPECT_EQ(classNameGiven, "OpenGL");

        // Grows a client area of 512 x 384 by the borders of the style. Left and top can become
        // negative, so the full width is right minus left and not right alone.
        RECT outer{};
        outer.right = 512;
        outer.bottom = 384;
        __real_AdjustWindowRectEx(&outer, style, FALSE, exStyle);
        EXPECT_EQ(windowGiven.exStyle, exStyle);
        EXPECT_EQ(windowGiven.style, style | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
        EXPECT_EQ(windowGiven.className, "OpenGL");
        EXPECT_EQ(windowGiven.title, "Purlen 1.2");
        EXPECT_EQ(windowGiven.x, 0);
        EXPECT_EQ(windowGiven.y, 0);
        EXPECT_EQ(windowGiven.width, outer.right - outer.left);
        EXPECT_EQ(windowGiven.height, outer.bottom - outer.top);
        // A popup window has no border, so here the outer size must equal the requested size
        // exactly.
        if (fullscreen) {
            EXPECT_EQ(windowGiven.width, 512);
            EXPECT_EQ(windowGiven.height, 384);
        }
        EXPECT_EQ(windowGiven.parent, nullptr);
        EXPECT_EQ(windowGiven.menu, nullptr);
        EXPECT_EQ(windowGiven.instance, appInstance);
        EXPECT_EQ(windowGiven.parameter, nullptr);

        if (fullscreen) {
            // Every byte but the four fields set is zero.
            DEVMODEA mode{};
            mode.dmSize = 148;
            mode.dmPelsWidth = 512;
            mode.dmPelsHeight = 384;
            mode.dmBitsPerPel = 16;
            mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
            EXPECT_EQ(std::memcmp(&modeGiven, &mode, sizeof mode), 0);
            EXPECT_EQ(modeFlagsGiven, CDS_FULLSCREEN);
        }

        // Built from zero and compared byte by byte, so a stray value in any field not set here
        // fails the test. The same description must reach both the choosing and the setting call.
        PIXELFORMATDESCRIPTOR format{};
        format.nSize = 40;
        format.nVersion = 1;
        format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
        format.iPixelType = PFD_TYPE_RGBA;
        format.cColorBits = 16;
        format.cDepthBits = 16;
        format.iLayerType = PFD_MAIN_PLANE;
        EXPECT_EQ(std::memcmp(&formatRequested, &format, sizeof format), 0);
        EXPECT_EQ(std::memcmp(&formatSet, &format, sizeof format), 0);
        // The next pass opens a window again, so this one has to be closed inside the loop.
        CloseDisplayWindow();
    }
}

TEST_F(FaultTest, F1CarriesTheModelTheFlagsAndTheKeysOver) {
    // A rippled field with a drop in the air, per-cell normals and a key held. No drop lands
    // in the two frames, so no splash draws from the generator, which the opening reseeds.
    PrepareRain();
    dropHeights = {};
    dropHeights[30][40] = 100.0f;
    smoothNormals = false;
    faceNormals = true;
    keyDown = {};
    keyDown['Q'] = true;
    const std::int32_t framesBefore = 1000;
    frameCount = framesBefore;
    // What two frames make of it, worked out on the side.
    const HeightGrid surface = surfaceHeights, prior = priorHeights, drops = dropHeights;
    for (int frame = 0; frame < 2; ++frame) {
        // The steps depend on this order: the grids trade places, the ripples are stepped, and
        // only then do the drops move.
        ExchangeHeightGrids();
        StepRipples();
        AdvanceDrops();
    }
    const HeightGrid expectedSurface = surfaceHeights, expectedPrior = priorHeights,
                     expectedDrops = dropHeights;
    // Without this WinMain would start two frames ahead and finish four frames from the saved
    // state.
    surfaceHeights = surface;
    priorHeights = prior;
    dropHeights = drops;

    // One idle turn draws and switches, the next draws and quits.
    answers = {IDNO};
    MSG f1;
    f1.message = WM_KEYDOWN;
    f1.wParam = VK_F1;
    MSG escape = f1;
    escape.wParam = VK_ESCAPE;
    MSG idle;
    idle.wParam = idleTurn;
    // F1 and the first idle turn give frame 1 and the switch; Esc and the second give frame 2 and
    // the end. That makes the count 1000 + 2.
    injected = {f1, idle, escape, idle};
    char noCommandLine[] = "";
    EXPECT_EQ(WinMain(nullptr, nullptr, noCommandLine, SW_SHOW), 0);
    // One window at start and one after the switch.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "CreateWindowExA"), 2) << "one switch";
    EXPECT_EQ(windowGiven.title, "Drissa v1.1");
    EXPECT_EQ(frameCount, framesBefore + 2) << "the swing goes on where it was";
    EXPECT_TRUE(surfaceHeights == expectedSurface) << "the ripples go on where they were";
    EXPECT_TRUE(priorHeights == expectedPrior);
    EXPECT_TRUE(dropHeights == expectedDrops);
    EXPECT_FALSE(smoothNormals);
    EXPECT_TRUE(faceNormals);
    EXPECT_TRUE(keyDown['Q']) << "the key table is not cleared";
    // These are globals of the program that neither Reset nor TearDown touches, so the test puts
    // them back by hand for those that follow.
    keyDown = {};
    smoothNormals = true;
    dropClock = std::time;
}

TEST_F(FaultTest, FailedOpeningsEndTheProgramWithOne) {
    // At start.
    answers = {IDNO};
    failing = "CreateWindowExA";
    char noCommandLine[] = "";
    EXPECT_EQ(WinMain(nullptr, nullptr, noCommandLine, SW_SHOW), 1);
    // The question at start is the first box; the error from the failed opening comes after it.
    EXPECT_EQ(boxes.front().caption, "Start FullScreen?");
    EXPECT_EQ(boxes.front().text,
              "Would You Like To Run In Fullscreen Mode? (For speed, choose No)");
    EXPECT_EQ(boxes.front().style, MB_YESNO | MB_ICONQUESTION);

    // After F1: the second window cannot be made.
    Reset();
    answers = {IDNO};
    failing = "CreateWindowExA";
    // Lets the window made at start succeed and fails the one made for the switch.
    failingOccurrence = 2;
    MSG f1;
    f1.message = WM_KEYDOWN;
    f1.wParam = VK_F1;
    injected = {f1};
    EXPECT_EQ(WinMain(nullptr, nullptr, noCommandLine, SW_SHOW), 1);
    EXPECT_EQ(boxes.back().text, "Window Creation Error.");
    ExpectNoHandles();
    // The one destruction is that of the first window, closed for the switch. The second was never
    // made, so there is nothing more to destroy.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "DestroyWindow"), 1) << "no further close";

    // Esc ends with 0 whatever message came last; the quit message with its code, 0.
    Reset();
    answers = {IDNO};
    MSG escape;
    escape.message = WM_KEYDOWN;
    escape.wParam = VK_ESCAPE;
    escape.lParam = 1;
    MSG size;
    size.message = WM_SIZE;
    // A value that would stand out as the exit code if WinMain returned the wParam of the last
    // message handled.
    size.wParam = 77;
    size.lParam = MAKELPARAM(512, 384);
    injected = {escape, size};
    EXPECT_EQ(WinMain(nullptr, nullptr, noCommandLine, SW_SHOW), 0);
    keyDown = {};
    Reset();
    answers = {IDNO};
    MSG close;
    close.message = WM_CLOSE;
    injected = {close};
    EXPECT_EQ(WinMain(nullptr, nullptr, noCommandLine, SW_SHOW), 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "DestroyWindow"), 1);
}

TEST_F(FaultTest, ManyKeyDownsBetweenIdleTurnsGiveOneAction) {
    // Messages come before frames: a storm of F2 key-downs, then Esc, all waiting at once, is
    // handled in full before the one idle turn that draws, drops one drop and quits.
    dropHeights = {};
    keyDown = {};
    answers = {IDNO};
    MSG f2;
    f2.message = WM_KEYDOWN;
    f2.wParam = VK_F2;
    // With Esc, 1001 messages are waiting before the first idle turn.
    for (int i = 0; i < 1000; ++i)
        injected.push_back(f2);
    MSG escape = f2;
    escape.wParam = VK_ESCAPE;
    injected.push_back(escape);
    const int framesBefore = frameCount;
    char noCommandLine[] = "";
    EXPECT_EQ(WinMain(nullptr, nullptr, noCommandLine, SW_SHOW), 0);
    EXPECT_EQ(frameCount - framesBefore, 1);
    EXPECT_EQ(IndexOf("SwapBuffers"), calls.size()) << "the frame of the Esc turn is never shown";
    int fresh = 0;
    // Counts cells at exactly 100.0f. A drop that had already begun to fall would be lower and not
    // be counted, so this also shows that the new drop came after the frame's movement.
    for (const auto &row : dropHeights) {
        for (float d : row)
            fresh += d == 100.0f;
    }
    EXPECT_EQ(fresh, 1);
    keyDown = {};
}

TEST_F(FaultTest, NoFramesWhileMinimisedAndTheyResumeOnRestore)
{
    MSG minimised;
    minimised.message = WM_ACTIVATE;
    // WM_ACTIVATE carries the activation state in the low word and the minimised flag in the high
    // word, so 1 here means minimised and 0 below means not.
    minimised.wParam = MAKEWPARAM(WA_INACTIVE, 1);
    MSG restored = minimised;
    restored.wParam = MAKEWPARAM(WA_ACTIVE, 0);
    MSG idle;
    idle.wParam = idleTurn;
    MSG escape;
    escape.message = WM_KEYDOWN;
    escape.wParam = VK_ESCAPE;
    char noCommandLine[] = "";

    answers = {IDNO};
    dropHeights = {};
    dropHeights[50][50] = 50.0f;
    injected = {minimised};
    // With the turn for Esc that makes 31 idle turns, of which 30 swap and none draws a new frame.
    for (int i = 0; i < 30; ++i) injected.push_back(idle);
    // Esc is acted on in an idle turn of its own, before the real window's messages come.
    injected.push_back(escape);
    injected.push_back(idle);
    int before = frameCount;
    EXPECT_EQ(WinMain(nullptr, nullptr, noCommandLine, SW_SHOW), 0);
    EXPECT_EQ(frameCount, before) << "no frame while minimised, not even on the Esc turn";
    EXPECT_EQ(dropHeights[50][50], 50.0f) << "drops hang still";
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "SwapBuffers"), 30)
        << "a swap on every idle turn while minimised, and none on the Esc turn";
    keyDown = {};
    // The run ended while minimised and this flag is a global, so it is set again before the next
    // run.
    windowActive = true;

    Reset();
    answers = {IDNO};
    injected = {minimised};
    for (int i = 0; i < 10; ++i) injected.push_back(idle);
    injected.push_back(restored);
    for (int i = 0; i < 5; ++i) injected.push_back(idle);
    injected.push_back(escape);
    injected.push_back(idle);
    before = frameCount;
    EXPECT_EQ(WinMain(nullptr, nullptr, noCommandLine, SW_SHOW), 0);
    // Five idle turns after the restore, and the Esc turn draws one more it never shows.
    EXPECT_EQ(frameCount - before, 6);
    // The 10 minimised turns and the 5 restored ones each swap; the Esc turn does not.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "SwapBuffers"), 15);
    keyDown = {};
}

TEST_F(FaultTest, FunctionKeysActOncePerIdleTurnInTheirOrder)
{
    StillModel();
    smoothNormals = true;
    faceNormals = true;
    answers = {IDNO};
    MSG idle;
    idle.wParam = idleTurn;
    auto key = [](WPARAM vk) {
        MSG m;
        m.message = WM_KEYDOWN;
        m.wParam = vk;
        return m;
    };
    // Two key-downs of one key between idle turns give one action.
    injected = {key(VK_F8), key(VK_F3), key(VK_F3), idle, key(VK_F4), idle, key(VK_F5), idle,
                key(VK_F6), idle, key(VK_F7), key(VK_F7), idle, key(VK_ESCAPE), idle};
    char noCommandLine[] = "";
    EXPECT_EQ(WinMain(nullptr, nullptr, noCommandLine, SW_SHOW), 0);
    std::vector<std::string> commands;
    for (const auto &c : calls) {
        // Keeps the names that begin with "gl". Entries such as wglMakeCurrent begin with a "w"
        // and are left out.
        if (c.rfind("gl", 0) == 0) commands.push_back(c);
    }
    // Two F3 key-downs give a single GL_LINE; acting on each would put a second entry ahead of
    // GL_FILL.
    EXPECT_EQ(commands, (std::vector<std::string>{"glPolygonMode(GL_LINE)", "glPolygonMode(GL_FILL)",
                                                  "glEnable(GL_BLEND)", "glDisable(GL_BLEND)"}));
    EXPECT_FALSE(smoothNormals) << "two F7 key-downs in one turn flip it once";
    EXPECT_FALSE(faceNormals);
    smoothNormals = true;
    faceNormals = true;
    keyDown = {};
    dropClock = std::time;
}

} // namespace

// The environment must be registered before the tests run, since its set-up comes before the first
// of them. GoogleTest takes ownership of it and deletes it, so there is no delete here.
int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // This screen offers 512 x 384 at 16 bits, so the display-mode change succeeds unless a
    // test makes it fail.
    ::testing::AddGlobalTestEnvironment(new PlatformEnvironment("512x384x16"));
    return RUN_ALL_TESTS();
}
