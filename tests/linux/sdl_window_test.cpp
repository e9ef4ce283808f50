// Classes and windows of the layer, with real SDL on a private Xvfb: registration and its
// errors, creation that fails or is refused, the frame metrics, the size given with the first
// showing, the default procedure, and the screen saver held off as the window's procedure asks.
#include "support/layer_window.h"
#include "support/platform_environment.h"

#include <X11/Xlib.h>
#include <gtest/gtest.h>

namespace {

class SdlWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetLayer();
        seen.clear();
    }
};

HWND CreateOf(const char *className, DWORD style, int width, int height) {
    return CreateWindowExA(0, className, "t", style, 0, 0, width, height, nullptr, nullptr, nullptr,
                           nullptr);
}

TEST_F(SdlWindowTest, RegistrationErrors) {
    const WNDCLASSA c = RecordingClass("Twice");
    EXPECT_NE(RegisterClassA(&c), 0);
    EXPECT_EQ(RegisterClassA(&c), 0) << "a name already registered";
    EXPECT_FALSE(UnregisterClassA("Nobody", nullptr)) << "an unknown name";
    const HWND w = CreateOf("Twice", WS_POPUP, 64, 64);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(UnregisterClassA("Twice", nullptr)) << "while a window of it exists";
    EXPECT_TRUE(DestroyWindow(w));
    EXPECT_FALSE(DestroyWindow(w)) << "a second destroy fails";
    EXPECT_TRUE(UnregisterClassA("Twice", nullptr));
    EXPECT_FALSE(UnregisterClassA("Twice", nullptr));
    EXPECT_EQ(CreateOf("Twice", WS_POPUP, 64, 64), nullptr) << "no class, no window";
    WNDCLASSA nameless = c;
    nameless.lpszClassName = nullptr;
    EXPECT_EQ(RegisterClassA(&nameless), 0);
    WNDCLASSA withoutProcedure = c;
    withoutProcedure.lpfnWndProc = nullptr;
    EXPECT_EQ(RegisterClassA(&withoutProcedure), 0);
}

LRESULT CALLBACK RefusingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) return -1;
    return DefWindowProcA(window, message, wParam, lParam);
}

// The windows on the X server now, mapped or not, as xwininfo -root -tree lists them; -1, with
// a failure, where the server cannot be reached.
int WindowsOnTheServer() {
    SDL_PumpEvents(); // the layer's own requests, flushed to the server
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        ADD_FAILURE() << "XOpenDisplay failed";
        return -1;
    }
    Window root = 0, parent = 0;
    Window *children = nullptr;
    unsigned count = 0;
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
    if (children) XFree(children);
    XCloseDisplay(display);
    return static_cast<int>(count);
}

TEST_F(SdlWindowTest, FailedCreationNamesTheCallAndLeavesNothingBehind) {
    const WNDCLASSA recording = RecordingClass("Recorded");
    WNDCLASSA refusing = RecordingClass("Refusing");
    refusing.lpfnWndProc = RefusingProc;
    ASSERT_NE(RegisterClassA(&recording), 0);
    ASSERT_NE(RegisterClassA(&refusing), 0);
    struct Case {
        const char *className;
        DWORD style;
        int width, height;
        const char *error;
    };
    const Case cases[] = {
        {"Nobody", WS_POPUP, 64, 64, "CreateWindowExA: no class named Nobody"},
        {"Recorded", WS_OVERLAPPEDWINDOW, 16, 30,
         "CreateWindowExA: no client area left in 16 x 30"},
        {"Refusing", WS_POPUP, 64, 64, "CreateWindowExA: the window procedure refused creation"},
    };
    const int liveBefore = WindowsOnTheServer();
    // More failures than there are records: each must leave its record free again.
    for (int round = 0; round < maxWindows + 1; ++round) {
        for (const Case &c : cases) {
            SDL_ClearError();
            EXPECT_EQ(CreateOf(c.className, c.style, c.width, c.height), nullptr) << c.error;
            EXPECT_STREQ(SDL_GetError(), c.error);
        }
    }
    EXPECT_EQ(WindowsOnTheServer(), liveBefore) << "a window outlived a failed creation";
    std::vector<HWND> windows;
    for (int i = 0; i < maxWindows; ++i) {
        windows.push_back(CreateOf("Recorded", WS_POPUP, 64, 64));
        EXPECT_NE(windows.back(), nullptr) << "record " << i << " is still taken";
    }
    SDL_ClearError();
    EXPECT_EQ(CreateOf("Recorded", WS_POPUP, 64, 64), nullptr);
    EXPECT_STREQ(SDL_GetError(), "CreateWindowExA: window table full");
    for (HWND w : windows)
        EXPECT_TRUE(DestroyWindow(w));
    EXPECT_EQ(WindowsOnTheServer(), liveBefore);
    EXPECT_FALSE(DestroyWindow(windows[0]));
    EXPECT_STREQ(SDL_GetError(), "DestroyWindow: not a window");
}

TEST_F(SdlWindowTest, FrameMetricsComeOffAgainAndTheSizeIsToldOnce) {
    struct Case {
        DWORD style;
        RECT outer;
        int toldAsMade; // the size told during creation, before any showing
    };
    for (const Case &c :
         {Case{WS_OVERLAPPEDWINDOW, {-8, -31, 520, 392}, 0}, Case{WS_POPUP, {0, 0, 512, 384}, 1}}) {
        SCOPED_TRACE(c.style == WS_POPUP ? "popup" : "overlapped");
        ResetLayer();
        seen.clear();
        RECT r{};
        r.right = 512;
        r.bottom = 384;
        EXPECT_TRUE(AdjustWindowRectEx(&r, c.style, FALSE, WS_EX_APPWINDOW));
        EXPECT_EQ(r.left, c.outer.left);
        EXPECT_EQ(r.top, c.outer.top);
        EXPECT_EQ(r.right, c.outer.right);
        EXPECT_EQ(r.bottom, c.outer.bottom);

        const WNDCLASSA wc = RecordingClass("Metrics");
        EXPECT_NE(RegisterClassA(&wc), 0);
        const HWND w = CreateOf("Metrics", c.style, r.right - r.left, r.bottom - r.top);
        ASSERT_NE(w, nullptr);
        int width = 0, height = 0;
        SDL_GetWindowSize(SdlPartOf(w).window, &width, &height);
        EXPECT_EQ(width, 512);
        EXPECT_EQ(height, 384);
        // As in Win32, an overlapped window made hidden hears of its client size when it is
        // first shown, and only then; a popup as it is made, before anything is shown (Wine
        // does so, and the shell's fullscreen window hears it before it has a context).
        const auto sizes = [] {
            int count = 0;
            for (const Seen &s : seen)
                count += s.message == WM_SIZE && s.lParam == MAKELPARAM(512, 384);
            return count;
        };
        EXPECT_EQ(sizes(), c.toldAsMade) << "during creation";
        ShowWindow(w, SW_SHOW);
        EXPECT_EQ(sizes(), 1);
        ShowWindow(w, SW_SHOW);
        EXPECT_EQ(sizes(), 1) << "once";
        EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
    }
}

TEST_F(SdlWindowTest, TheDefaultForCloseDestroysTheWindow) {
    const HWND window = OpenRecordedWindow();
    ASSERT_NE(window, nullptr);
    // SC_CLOSE becomes WM_CLOSE, and the default for WM_CLOSE destroys the window.
    DefWindowProcA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].message, WM_CLOSE);
    EXPECT_EQ(LookUpWindow(window), nullptr);
    bool destroyed = false;
    for (const Seen &s : seen)
        destroyed |= s.message == WM_DESTROY;
    EXPECT_TRUE(destroyed);
}

LRESULT CALLBACK SwallowingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SYSCOMMAND && (wParam == SC_SCREENSAVE || wParam == SC_MONITORPOWER))
        return 0;
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(SdlWindowTest, ScreenSaverFollowsTheProcedure) {
    const HWND window = OpenRecordedWindow();
    ASSERT_NE(window, nullptr);
    // The recording procedure passes everything on: the screen saver is allowed.
    SetForegroundWindow(window);
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
    // One that swallows both commands holds it off, until the window is no longer in front.
    window->windowClass->procedure = SwallowingProc;
    SetForegroundWindow(window);
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.windowID = SDL_GetWindowID(SdlPartOf(window).window);
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&lost);
    Drain();
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
}

[[maybe_unused]] const auto *platform = UsePlatform("1024x768x24");

} // namespace
