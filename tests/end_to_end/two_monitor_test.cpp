// The real program on two monitors: Xorg's dummy driver with a second output turned on
// beside the first, once with the first marked primary and once with the second. Yes switches
// the primary output alone and the popup covers exactly that output, while the other keeps its
// mode and place; Esc, F1 twice then Esc, and SIGKILL (the guardian's part) each give the whole
// layout back: both outputs, their modes and places, and the screen's size.
#include "support/desktop_fixture.h"
#include "support/layout.h"
#include "support/wait.h"
#include "support/xserver.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/prctl.h>
#include <vector>

namespace {

::testing::AssertionResult LayoutBecomes(const Layout &wanted) {
    Layout now;
    auto shown = WaitFor("the layout " + ::testing::PrintToString(wanted), patience,
                         [&] { return (now = ReadLayout()) == wanted; });
    if (!shown) shown << " (it is " << now << ")";
    return shown;
}

class TwoMonitors : public DesktopTest, public ::testing::WithParamInterface<const char *> {
  protected:
    void SetUp() override {
        // Orphans come here: the guardian of a killed program is seen to its end.
        prctl(PR_SET_CHILD_SUBREAPER, 1);
        ASSERT_NO_SKIP_OR_FATAL_FAILURE(ConnectDummyXorg());
        ASSERT_TRUE(TurnOnSecondOutput(GetParam()));
        desktop = ReadLayout();
        ASSERT_EQ(desktop.outputs.size(), 2u) << desktop;
        ASSERT_EQ(desktop.primary, GetParam()) << desktop;
        other = desktop.primary == "DUMMY0" ? "DUMMY1" : "DUMMY0";
    }
    // Answers Yes, and checks the switch: the primary output alone at 512 x 384 in its place,
    // the other as it was, and the popup over exactly the primary output.
    Window OpenFullscreen(const std::string &title = "Purlen 1.2") {
        if (title == "Purlen 1.2") Answer("Start FullScreen?", "Return");
        const Window window = WaitForWindow(display, title, patience);
        if (window == 0) return 0;
        int x = 0, y = 0, width = 0, height = 0, oldX = 0, oldY = 0, oldWidth = 0, oldHeight = 0;
        EXPECT_TRUE(WaitFor("the primary output at 512 x 384", patience, [&] {
            return OutputGeometry(ReadLayout(), desktop.primary, x, y, width, height) &&
                   width == 512 && height == 384;
        })) << ReadLayout();
        OutputGeometry(desktop, desktop.primary, oldX, oldY, oldWidth, oldHeight);
        EXPECT_EQ(x, oldX);
        EXPECT_EQ(y, oldY);
        const Layout now = ReadLayout();
        int otherX = 0, otherY = 0, otherWidth = 0, otherHeight = 0;
        int wasX = 0, wasY = 0, wasWidth = 0, wasHeight = 0;
        EXPECT_TRUE(OutputGeometry(now, other, otherX, otherY, otherWidth, otherHeight)) << now;
        OutputGeometry(desktop, other, wasX, wasY, wasWidth, wasHeight);
        EXPECT_EQ(std::vector<int>({otherX, otherY, otherWidth, otherHeight}),
                  std::vector<int>({wasX, wasY, wasWidth, wasHeight}))
            << "the other output as it was: " << now;
        int windowX = 0, windowY = 0, windowWidth = 0, windowHeight = 0;
        EXPECT_TRUE(WaitFor(
            "the popup over the primary output", patience,
            [&] {
                WindowGeometry(display, window, windowX, windowY, windowWidth, windowHeight);
                return windowX == x && windowY == y && windowWidth == 512 && windowHeight == 384;
            }))
            << "the popup stands at " << windowX << ", " << windowY << ", " << windowWidth << " x "
            << windowHeight;
        return window;
    }

    Layout desktop;
    std::string other;
};

TEST_P(TwoMonitors, EscGivesTheLayoutBack) {
    program = StartProgram();
    const Window window = OpenFullscreen();
    ASSERT_NE(window, 0u);
    DrawnPicture(display, window);
    PressKey(display, window, "Escape");
    EXPECT_EQ(WaitForExit(program, patience), 0);
    EXPECT_EQ(ReadLayout(), desktop);
}

TEST_P(TwoMonitors, F1TwiceThenEscGivesTheLayoutBack) {
    program = StartProgram();
    Window window = OpenFullscreen();
    ASSERT_NE(window, 0u);
    DrawnPicture(display, window);
    window = SwitchWithF1(display, window);
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(LayoutBecomes(desktop)) << "while windowed";
    // Made at (0, 0) in Win32's terms: on the primary output, wherever it lies on the screen.
    int x = 0, y = 0, width = 0, height = 0, left = 0, top = 0, outputWidth = 0, outputHeight = 0;
    WindowGeometry(display, window, x, y, width, height);
    OutputGeometry(desktop, desktop.primary, left, top, outputWidth, outputHeight);
    EXPECT_TRUE(x >= left && y >= top && x + width <= left + outputWidth &&
                y + height <= top + outputHeight)
        << "the window at " << x << ", " << y << ", " << width << " x " << height
        << ", the primary output at " << left << ", " << top << ", " << outputWidth << " x "
        << outputHeight;
    DrawnPicture(display, window);
    PressKey(display, window, "F1");
    ASSERT_TRUE(WaitUntilGone(display, window, patience));
    window = OpenFullscreen("Drissa v1.1");
    ASSERT_NE(window, 0u);
    DrawnPicture(display, window);
    PressKey(display, window, "Escape");
    EXPECT_EQ(WaitForExit(program, patience), 0);
    EXPECT_EQ(ReadLayout(), desktop);
}

TEST_P(TwoMonitors, KilledTheGuardianGivesTheLayoutBack) {
    program = StartProgram();
    const Window window = OpenFullscreen();
    ASSERT_NE(window, 0u);
    DrawnPicture(display, window);
    kill(program.pid, SIGKILL);
    EXPECT_EQ(WaitForExit(program, patience), 128 + SIGKILL);
    EXPECT_TRUE(LayoutBecomes(desktop));
}

INSTANTIATE_TEST_SUITE_P(Primary, TwoMonitors, ::testing::Values("DUMMY0", "DUMMY1"));

} // namespace
