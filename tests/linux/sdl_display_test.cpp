// The display-mode change, on X servers that do and do not offer 512 x 384: Xvfb with one
// fixed screen each way, and Xorg with the dummy driver, which really switches its mode and
// must be given its desktop mode back.
#include "sdl_platform.h"
#include "support/wait.h"
#include "support/xserver.h"

#include <gtest/gtest.h>

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

namespace {

LRESULT PassOn(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

DEVMODEA Mode(DWORD width, DWORD height, DWORD bits) {
    DEVMODEA mode{};
    mode.dmSize = sizeof(DEVMODEA);
    mode.dmPelsWidth = width;
    mode.dmPelsHeight = height;
    mode.dmBitsPerPel = bits;
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    return mode;
}

struct Server {
    const char *screen;
    LONG expected;
};

TEST(DisplayMode, AcceptedOnlyWhereTheDisplayOffersIt) {
    for (const Server &s :
         {Server{"512x384x16", DISP_CHANGE_SUCCESSFUL}, Server{"1024x768x24", DISP_CHANGE_BADMODE},
          Server{"512x384x8", DISP_CHANGE_BADMODE}}) {
        XServer server = StartXvfb(s.screen);
        ASSERT_FALSE(server.display.empty()) << s.screen;
        UseXServer(server);
        ASSERT_TRUE(PlatformStartup());
        DEVMODEA mode = Mode(512, 384, 16);
        EXPECT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), s.expected) << s.screen;
        EXPECT_EQ(GuardianProcess(), -1) << "nothing was switched";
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
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    EXPECT_EQ(ShowCursor(FALSE), -2);
    EXPECT_EQ(ShowCursor(TRUE), -1);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    PlatformShutdown();
    StopXServer(server);
}

// Where the mode really changes (Xorg's dummy driver, 1024 x 768 with a 512 x 384 mode too).
class DummyXorg : public ::testing::Test {
  protected:
    void SetUp() override {
        server = StartDummyXorg();
        if (server.display.empty())
            SKIP_UNLESS_CI("Xorg with the dummy driver could not start here");
        UseXServer(server);
        ASSERT_TRUE(PlatformStartup());
        std::snprintf(guardianProgram.data(), guardianProgram.size(), "%s", RAINFIELD_GUARDIAN);
        observer = XOpenDisplay(nullptr);
        ASSERT_NE(observer, nullptr);
    }
    void TearDown() override {
        if (observer) XCloseDisplay(observer);
        if (!server.display.empty()) PlatformShutdown();
        guardianProgram[0] = '\0';
        StopXServer(server);
    }

    // The screen's size as the server has it now, asked on a connection of the test's own.
    std::pair<int, int> Screen() {
        Window root = 0;
        int x = 0, y = 0;
        unsigned width = 0, height = 0, border = 0, depth = 0;
        XGetGeometry(observer, DefaultRootWindow(observer), &root, &x, &y, &width, &height, &border,
                     &depth);
        return {static_cast<int>(width), static_cast<int>(height)};
    }

    XServer server;
    Display *observer = nullptr;
};

// A line of /proc/<pid>/status, such as "SigIgn".
std::string StatusLine(pid_t pid, const std::string &name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(name + ":", 0) == 0) return line.substr(name.size() + 1);
    }
    return "";
}

// True if the process reads its order pipe on descriptor 3 and holds no other end of that
// pipe: one that could write would keep it from ever seeing end of file.
bool HoldsOnlyTheReadEnd(pid_t pid) {
    const std::string process = "/proc/" + std::to_string(pid);
    std::error_code error;
    const std::string order = std::filesystem::read_symlink(process + "/fd/3", error).string();
    if (order.rfind("pipe:", 0) != 0) return false;
    std::ifstream info(process + "/fdinfo/3");
    std::string field, flags;
    while (info >> field && field != "flags:") {
    }
    info >> flags;
    if ((std::stoi(flags, nullptr, 8) & O_ACCMODE) != O_RDONLY) return false;
    int ends = 0;
    for (const auto &entry : std::filesystem::directory_iterator(process + "/fd"))
        ends += std::filesystem::read_symlink(entry.path(), error).string() == order;
    return ends == 1;
}

TEST_F(DummyXorg, SwitchIsOnTheScreenWhenTheCallReturnsAndWatchedUntilGivenBack) {
    WNDCLASSA c{};
    c.lpfnWndProc = PassOn;
    c.lpszClassName = "Mode";
    ASSERT_NE(RegisterClassA(&c), 0);
    pid_t previous = -1;
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("switch " + std::to_string(round));
        DEVMODEA mode = Mode(512, 384, 16);
        ASSERT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL)
            << SDL_GetError();
        EXPECT_EQ(Screen(), std::make_pair(512, 384));

        const pid_t guardian = GuardianProcess();
        ASSERT_GT(guardian, 0);
        EXPECT_NE(guardian, previous) << "each switch has a guardian of its own";
        previous = guardian;
        EXPECT_EQ(getsid(guardian), guardian) << "in a session of its own";
        // Hangup, interrupt, quit and the three job-control stops; nothing blocked.
        const unsigned long ignored = std::stoul(StatusLine(guardian, "SigIgn"), nullptr, 16);
        for (int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU})
            EXPECT_TRUE(ignored & (1ul << (signal - 1))) << "signal " << signal;
        EXPECT_EQ(std::stoul(StatusLine(guardian, "SigBlk"), nullptr, 16), 0u);
        EXPECT_TRUE(HoldsOnlyTheReadEnd(guardian));

        // A popup shown now covers the screen as XRandR has it, whatever size it was made.
        HWND w = CreateWindowExA(WS_EX_APPWINDOW, "Mode", "mode", WS_POPUP, 0, 0, 320, 240, nullptr,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(w, nullptr);
        ShowWindow(w, SW_SHOW);
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(SdlPartOf(LookUpWindow(w)).window, &info));
        XWindowAttributes attributes{};
        EXPECT_TRUE(WaitFor("the popup at 512 x 384", patience, [&] {
            XGetWindowAttributes(observer, info.info.x11.window, &attributes);
            return attributes.width == 512 && attributes.height == 384;
        }));
        EXPECT_EQ(attributes.x, 0);
        EXPECT_EQ(attributes.y, 0);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char *state = nullptr;
        XGetWindowProperty(observer, info.info.x11.window,
                           XInternAtom(observer, "_NET_WM_STATE", False), 0, 8, False, XA_ATOM,
                           &type, &format, &count, &after, &state);
        ASSERT_EQ(count, 1u);
        EXPECT_EQ(*reinterpret_cast<Atom *>(state),
                  XInternAtom(observer, "_NET_WM_STATE_FULLSCREEN", False));
        XFree(state);

        EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
        EXPECT_EQ(Screen(), std::make_pair(1024, 768));
        EXPECT_EQ(GuardianProcess(), -1);
        EXPECT_EQ(kill(guardian, 0), -1) << "told, ended and reaped";
        DestroyWindow(w);
    }
    UnregisterClassA("Mode", nullptr);
}

// A guardian that someone kills is replaced by the next switch, and telling a dead one that
// the mode is back must not end the program (by SIGPIPE, say).
TEST_F(DummyXorg, AKilledGuardianIsReplacedAndNeverTakesTheProgramWithIt) {
    const auto killGuardian = [](pid_t guardian) {
        kill(guardian, SIGKILL);
        return WaitFor("the guardian killed", patience, [&] {
            std::ifstream in("/proc/" + std::to_string(guardian) + "/stat");
            std::string text;
            std::getline(in, text);
            const size_t nameEnd = text.rfind(')');
            return nameEnd != std::string::npos && text.substr(nameEnd + 2, 1) == "Z";
        });
    };
    DEVMODEA small = Mode(512, 384, 16), other = Mode(640, 480, 16);
    ASSERT_EQ(ChangeDisplaySettingsA(&small, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
    const pid_t first = GuardianProcess();
    ASSERT_TRUE(killGuardian(first));
    // Switched again while switched: the order goes to a new guardian.
    ASSERT_EQ(ChangeDisplaySettingsA(&other, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL)
        << SDL_GetError();
    EXPECT_EQ(Screen(), std::make_pair(640, 480));
    const pid_t second = GuardianProcess();
    EXPECT_GT(second, 0);
    EXPECT_NE(second, first);
    ASSERT_TRUE(killGuardian(second));
    EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(Screen(), std::make_pair(1024, 768)) << "the mode found at the first switch";
    EXPECT_EQ(GuardianProcess(), -1);
    EXPECT_EQ(kill(first, 0), -1) << "reaped";
    EXPECT_EQ(kill(second, 0), -1) << "reaped";
}

TEST_F(DummyXorg, WhatCannotBeShownLeavesTheScreenAlone) {
    struct Case {
        const char *what;
        DEVMODEA mode;
        const char *guardian; // the guardian's program, or null for the built one
        LONG expected;
    };
    for (const Case &c : {Case{"a size the screen has no mode for", Mode(500, 300, 16), nullptr,
                               DISP_CHANGE_BADMODE},
                          Case{"more bits than the screen's depth of 24", Mode(512, 384, 32),
                               nullptr, DISP_CHANGE_BADMODE},
                          Case{"no guardian to watch the switch", Mode(512, 384, 16),
                               "/nonexistent/rainfield-guardian", DISP_CHANGE_FAILED}}) {
        SCOPED_TRACE(c.what);
        if (c.guardian)
            std::snprintf(guardianProgram.data(), guardianProgram.size(), "%s", c.guardian);
        DEVMODEA mode = c.mode;
        EXPECT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), c.expected);
        EXPECT_NE(std::string(SDL_GetError()).find("ChangeDisplaySettingsA"), std::string::npos);
        EXPECT_EQ(Screen(), std::make_pair(1024, 768));
        EXPECT_EQ(GuardianProcess(), -1);
        EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
        std::snprintf(guardianProgram.data(), guardianProgram.size(), "%s", RAINFIELD_GUARDIAN);
    }
}

} // namespace
