// The Linux program sets no swap interval, as the Windows program sets none: its buffer swap
// paces the loop as the driver does by default (on a desktop GPU, the display's refresh). The
// message-box spy preloaded into the program writes down every interval it sets.
#include "support/desktop.h"
#include "support/wait.h"
#include "support/xserver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

bool Drawn(Display *display, Window window) {
    int lit = 0;
    for (unsigned pixel : Capture(display, window).pixels)
        lit += pixel != 0;
    return lit > 5000;
}

TEST(SwapInterval, NoneIsSetThroughOpeningReopeningAndClosing) {
    XServer server = StartXvfb("1024x768x24");
    ASSERT_FALSE(server.display.empty()) << "could not start Xvfb";
    UseXServer(server);
    Display *display = ConnectDesktop();
    ASSERT_NE(display, nullptr);
    char log[] = "/tmp/rainfield-swap-XXXXXX";
    close(mkstemp(log));
    setenv("RAINFIELD_SWAP_LOG", log, 1);
    Program program = StartProgram();
    unsetenv("RAINFIELD_SWAP_LOG");

    // Windowed, then F1 to fullscreen, which this screen cannot take: the window again. Two
    // contexts made current, each drawn into.
    Window box = WaitForWindow(display, "Start FullScreen?", patience);
    ASSERT_NE(box, 0u);
    PressKey(display, box, "Escape");
    Window window = WaitForWindow(display, "Purlen 1.2", patience);
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(WaitFor("a drawn frame", patience, [&] { return Drawn(display, window); }));
    PressKey(display, window, "F1");
    box = WaitForWindow(display, "Tovik GL", patience);
    ASSERT_NE(box, 0u);
    PressKey(display, box, "Return");
    window = WaitForWindow(display, "Drissa v1.1", patience);
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(WaitFor("a drawn frame", patience, [&] { return Drawn(display, window); }));
    PressKey(display, window, "Escape");
    EXPECT_EQ(WaitForExit(program, patience), 0);

    // The spy was in the program: it saw both questions.
    EXPECT_EQ(BoxesShown(program).size(), 2u);
    std::ifstream in(log);
    const std::string intervals{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
    EXPECT_EQ(intervals, "") << "swap intervals set, one per line";

    unlink(log);
    ForgetProgram(program);
    DisconnectDesktop(display);
    StopXServer(server);
}

} // namespace
