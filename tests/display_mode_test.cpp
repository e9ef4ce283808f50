// The display-mode change, on X servers that do and do not offer 512 x 384: Xvfb with one
// fixed screen each way, and, where it can run, Xorg with the dummy driver, which really
// switches its mode and must be given its desktop mode back.
#include "sdl_platform.h"
#include "support/wait.h"
#include "support/xserver.h"

#include <gtest/gtest.h>

namespace {

// Window procedure for the test's own class. It leaves each message to the default handling, so
// nothing here reacts to the mode change.
LRESULT PassOn(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// In Win32, dmFields says which members of the request count, so its flags must match the members
// filled in: size and colour depth.
DEVMODEA Mode(DWORD width, DWORD height, DWORD bits) {
    DEVMODEA mode;
    mode.dmSize = sizeof(DEVMODEA);
    mode.dmPelsWidth = width;
    mode.dmPelsHeight = height;
    mode.dmBitsPerPel = bits;
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    return mode;
}

// A screen for Xvfb to start with, and the answer a request for 512 x 384 at 16 bits must get on
// it.
struct Server {
    const char *screen;
    LONG expected;
};

TEST(DisplayMode, AcceptedOnlyWhereTheDisplayOffersIt) {
    // The request stays the same and the screen varies. The second screen differs in size and
    // depth, the third in depth alone, so 8 bits instead of 16 is enough for a refusal.
    for (const Server &s :
         {Server{"512x384x16", DISP_CHANGE_SUCCESSFUL}, Server{"1024x768x24", DISP_CHANGE_BADMODE},
          Server{"512x384x8", DISP_CHANGE_BADMODE}}) {
        XServer server = StartXvfb(s.screen);
        ASSERT_FALSE(server.display.empty()) << s.screen;
        UseXServer(server);
        ASSERT_TRUE(PlatformStartup());
        DEVMODEA mode = Mode(512, 384, 16);
        EXPECT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), s.expected) << s.screen;
        // Going back to the desktop mode succeeds after a refusal too, when there is no change to
        // undo.
        EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
        PlatformShutdown();
        StopXServer(server);
    }
}

TEST(DisplayMode, CursorKeepsTheDisplayCounter) {
    XServer server = StartXvfb("640x480x24");
    ASSERT_FALSE(server.display.empty());
    UseXServer(server);
    ASSERT_TRUE(PlatformStartup());
    // ShowCursor returns a counter that starts at 0, and the cursor shows only while it is 0 or
    // more. The calls here take it through -1, -2, -1 and 0.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    EXPECT_EQ(ShowCursor(FALSE), -2);
    // One show undoes one hide: from -2 the counter only reaches -1, so SDL must still report the
    // cursor as disabled.
    EXPECT_EQ(ShowCursor(TRUE), -1);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    PlatformShutdown();
    StopXServer(server);
}

TEST(DisplayMode, DummyXorgReallySwitchesAndIsGivenItsModeBack) {
    XServer server = StartDummyXorg();
    if (server.display.empty()) SKIP_UNLESS_CI("Xorg with the dummy driver could not start here");
    UseXServer(server);
    ASSERT_TRUE(PlatformStartup());
    SDL_DisplayMode desktop{};
    ASSERT_EQ(SDL_GetCurrentDisplayMode(0, &desktop), 0);
    // The starting size is pinned first; without it, the 1024 x 768 read at the end would not
    // prove a return.
    EXPECT_EQ(desktop.w, 1024);
    EXPECT_EQ(desktop.h, 768);

    WNDCLASSA c;
    c.lpfnWndProc = PassOn;
    c.lpszClassName = "Mode";
    ASSERT_NE(RegisterClassA(&c), 0);
    DEVMODEA mode = Mode(512, 384, 16);
    ASSERT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
    HWND w = CreateWindowExA(WS_EX_APPWINDOW, "Mode", "mode", WS_POPUP, 0, 0, 512, 384, nullptr,
                             nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    ShowWindow(w, SW_SHOW);
    // Read after the window is shown, so a switch made as late as that still passes.
    SDL_DisplayMode now{};
    SDL_GetCurrentDisplayMode(0, &now);
    EXPECT_EQ(now.w, 512);
    EXPECT_EQ(now.h, 384);

    // The window still exists here, so getting the desktop mode back must not depend on destroying
    // it.
    ChangeDisplaySettingsA(nullptr, 0);
    SDL_GetCurrentDisplayMode(0, &now);
    EXPECT_EQ(now.w, 1024);
    EXPECT_EQ(now.h, 768);
    // The window goes before its class, because Win32 refuses to unregister a class that still has
    // a window.
    DestroyWindow(w);
    UnregisterClassA("Mode", nullptr);
    PlatformShutdown();
    StopXServer(server);
}

} // namespace
