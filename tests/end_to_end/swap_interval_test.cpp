// The Linux program sets no swap interval, as the Windows program sets none: its buffer swap
// paces the loop as the driver does by default (on a desktop GPU, the display's refresh). The
// message-box spy preloaded into the program writes down every interval it sets.
#include "support/command.h"
#include "support/desktop_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

class SwapInterval : public DesktopTest {
  protected:
    void TearDown() override {
        DesktopTest::TearDown();
        unlink(log);
    }
    char log[32] = "/tmp/rainfield-swap-XXXXXX";
};

TEST_F(SwapInterval, NoneIsSetThroughOpeningReopeningAndClosing) {
    Connect(StartXvfb("1024x768x24"));
    const int file = mkstemp(log);
    ASSERT_GE(file, 0) << "mkstemp";
    close(file);
    program = StartProgram({.environment = {{"RAINFIELD_SWAP_LOG", log}}});

    // Windowed, then F1 to fullscreen (emulated on this screen, whose one mode is its own):
    // two contexts made current, each drawn into.
    Answer("Start FullScreen?", "Escape");
    Window window = WaitForDrawnWindow(display, "Purlen 1.2");
    ASSERT_NE(window, 0u);
    PressKey(display, window, "F1");
    window = WaitForDrawnWindow(display, "Drissa v1.1");
    ASSERT_NE(window, 0u);
    PressKey(display, window, "Escape");
    EXPECT_EQ(WaitForExit(program, patience), 0);

    // The spy was in the program: it saw the question.
    EXPECT_EQ(BoxesShown(program).size(), 1u);
    EXPECT_EQ(FileText(log), "") << "swap intervals set, one per line";
}

} // namespace
