// The real program on a KDE Wayland desktop: through Xwayland, under KWin (support/kwin.h),
// answered with the machine's mouse or keyboard and looked at on the machine's screen. KWin
// tells a window that appears under a pointer standing still nothing of it until the mouse
// moves, so the cursor shown there stays KWin's arrow; the program's fullscreen picture hides
// it all the same as soon as it is up, without a move of the mouse, and shows it again in F1's
// window.
#include "support/desktop.h"
#include "support/kwin.h"
#include "support/nested_session_test.h"
#include "support/program.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <ostream>
#include <string>

namespace {

// How the question is answered: by a click on Yes, or by Return with the pointer over the box.
struct Answer {
    const char *name;
    bool byMouse;
};

const Answer answers[] = {{"ByMouse", true}, {"ByKeyboard", false}};

void PrintTo(const Answer &answer, std::ostream *out) {
    *out << answer.name;
}

class KWinSessionTest : public NestedSessionTest<KWinSession, ::testing::TestWithParam<Answer>> {
  protected:
    void SetUp() override {
        JoinSession("KWin", [](std::string &reason) { return StartKWin(reason); });
    }
    // The point of the box's Yes button on the screen: the first of its buttons, the leftmost
    // pixels in the box's lower half that are not the box's own colour.
    bool YesButton(Window box, int &x, int &y) {
        int left = 0, top = 0, width = 0, height = 0;
        WindowGeometry(xwayland, box, left, top, width, height);
        XImage *image = XGetImage(session.screen, DefaultRootWindow(session.screen), left, top,
                                  unsigned(width), unsigned(height), AllPlanes, ZPixmap);
        if (!image) return false;
        const unsigned long face = XGetPixel(image, 2, 2);
        int first = width, row = 0;
        for (int r = height / 2; r < height; ++r) {
            for (int c = 0; c < first; ++c) {
                if (XGetPixel(image, c, r) != face) {
                    first = c;
                    row = r;
                }
            }
        }
        // Down the button's edge from there, to its middle.
        int bottom = row;
        while (bottom + 1 < height && XGetPixel(image, first, bottom + 1) != face)
            ++bottom;
        XDestroyImage(image);
        if (first == width) return false;
        x = left + first + 10;
        y = top + (row + bottom) / 2;
        return true;
    }
    // Waits for the window with this title, and until KWin has given it the keyboard.
    Window Focused(const std::string &title) {
        const Window window = WaitForWindow(xwayland, title, patience);
        if (window == 0) return 0;
        const auto focused = WaitFor("KWin to give \"" + title + "\" the keyboard", patience, [&] {
            Window focus = 0;
            int revert = 0;
            XGetInputFocus(xwayland, &focus, &revert);
            return focus == window;
        });
        EXPECT_TRUE(focused);
        return window;
    }
    // Waits until the user sees the cursor over the screen hidden, or shown, and has seen it so
    // for two seconds on end. NOTE: the cursor the pointer had over the box is hidden with the
    // program's, and stays on the screen for a moment after the box has gone, until KWin takes
    // the pointer from the box's place; a cursor hidden only then would pass a look at once.
    ::testing::AssertionResult CursorSeen(bool hidden) {
        const double steady = 2.0;
        auto since = std::chrono::steady_clock::now();
        return WaitFor(std::string(hidden ? "the cursor hidden" : "the cursor shown") +
                           " on the screen for " + std::to_string(int(steady)) +
                           " s on end, the mouse standing still",
                       patience, [&] {
                           const auto now = std::chrono::steady_clock::now();
                           if (CursorSeenBlank(session) != hidden) since = now;
                           return std::chrono::duration<double>(now - since).count() >= steady;
                       });
    }
};

TEST_P(KWinSessionTest, YesHidesThePointerAtOnceAndF1ShowsIt) {
    Launch launch;
    launch.environment = {{"DISPLAY", session.xDisplay},
                          {"XDG_RUNTIME_DIR", session.runtimeDirectory}};
    launch.unset = {"WAYLAND_DISPLAY"};
    program = StartProgram(launch);
    const Window box = Focused("Start FullScreen?");
    ASSERT_NE(box, 0u) << "the program " << (Running(program) ? "runs" : "has ended")
                       << "; its standard error: " << ErrorText(program);
    int x = 0, y = 0;
    // The box is up when KWin draws it: its button is found on the screen.
    ASSERT_TRUE(
        WaitFor("the box's buttons on the screen", patience, [&] { return YesButton(box, x, y); }));
    MouseTo(session, x, y);
    ASSERT_TRUE(WaitFor("the cursor shown over the box", patience,
                        [&] { return !CursorSeenBlank(session); }));
    if (GetParam().byMouse) {
        ClickMouse(session);
    } else {
        PressSessionKey(session, "Return");
    }
    ASSERT_TRUE(WaitUntilGone(xwayland, box, patience));
    Window window = Focused("Purlen 1.2");
    ASSERT_NE(window, 0u);
    // From here on the mouse stands still.
    EXPECT_TRUE(CursorSeen(true));

    // F1: the window, and the cursor with it; F1 again: fullscreen, the cursor hidden again.
    PressSessionKey(session, "F1");
    ASSERT_TRUE(WaitUntilGone(xwayland, window, patience));
    window = Focused("Drissa v1.1");
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(IsSized(xwayland, window, 512, 384));
    EXPECT_TRUE(CursorSeen(false));
    PressSessionKey(session, "F1");
    ASSERT_TRUE(WaitUntilGone(xwayland, window, patience));
    window = Focused("Drissa v1.1");
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(IsSized(xwayland, window, 1024, 768));
    EXPECT_TRUE(CursorSeen(true));

    PressSessionKey(session, "Escape");
    EXPECT_EQ(WaitForExit(program, patience), 0);
}

INSTANTIATE_TEST_SUITE_P(Answered, KWinSessionTest, ::testing::ValuesIn(answers),
                         [](const ::testing::TestParamInfo<Answer> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
