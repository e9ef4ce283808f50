// The real program on a Wayland desktop, as a user runs it there: through Xwayland, under
// weston (support/weston.h), answered and driven with the machine's keyboard and looked at
// on the machine's screen. Xwayland has no 512 x 384 mode, so Yes, and F1, are followed by the
// windowed-mode offer. And the layer keeps SDL's X11 driver whatever SDL_VIDEODRIVER asks for.
#include "support/desktop.h"
#include "support/program.h"
#include "support/wait.h"
#include "support/weston.h"
#include "support/xserver.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <csignal>
#include <string>
#include <vector>

namespace {

class WaylandSession : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string reason;
        session = StartWeston(reason);
        if (session.xDisplay.empty()) SKIP_UNLESS_CI("weston could not start here: " + reason);
        // The first X11 client has weston start Xwayland.
        xwayland = XOpenDisplay(session.xDisplay.c_str());
        ASSERT_NE(xwayland, nullptr) << "no connection to Xwayland at " << session.xDisplay;
    }
    void TearDown() override {
        ForgetProgram(program);
        if (xwayland) XCloseDisplay(xwayland);
        xwayland = nullptr;
        StopWeston(session);
    }
    // The program as the desktop starts it: Xwayland's display, and the Wayland session's own
    // socket, through which SDL could reach weston directly.
    void Start(const std::string &videoDriver = {}) {
        Launch launch;
        launch.environment = {{"DISPLAY", session.xDisplay},
                              {"XDG_RUNTIME_DIR", session.runtimeDirectory},
                              {"WAYLAND_DISPLAY", "wayland-rainfield"}};
        if (!videoDriver.empty()) launch.environment.push_back({"SDL_VIDEODRIVER", videoDriver});
        program = StartProgram(launch);
    }
    // Waits for the window to be shown and made active by weston.
    Window Shown(const std::string &title) {
        const Window window = WaitForWindow(xwayland, title, patience);
        if (window != 0 && !WaitForSessionFocus(xwayland, window, patience))
            ADD_FAILURE() << "weston never gave \"" << title << "\" the keyboard";
        return window;
    }
    // Answers the box as a user would, on the keyboard.
    void Answer(const std::string &caption, const char *key) {
        const Window box = Shown(caption);
        ASSERT_NE(box, 0u) << "the program " << (Running(program) ? "runs" : "has ended")
                           << "; its standard error: " << ErrorText(program);
        PressSessionKey(session, key);
        ASSERT_TRUE(WaitUntilGone(xwayland, box, patience)) << "the box \"" << caption << "\"";
    }
    // Waits until the user sees the window drawn: a frame of over 5,000 lit pixels, with the
    // black sky about the surface. NOTE: weston fades a new window in over its background,
    // which lights every pixel for a moment.
    ::testing::AssertionResult Drawn(Window window, Picture *seen = nullptr) {
        Picture p;
        const auto drawn =
            WaitFor("a drawn frame on the screen (over 5,000 lit pixels, a tenth of them black)",
                    patience, [&] {
                        const int lit = LitPixels(p = SeenPicture(session, xwayland, window));
                        return lit > 5000 && lit < p.width * p.height * 9 / 10;
                    });
        if (seen) *seen = p;
        return drawn;
    }
    // Holds the key down until the program shows that it took it, then lets it go. NOTE: on a
    // loaded machine a frame under weston and Xwayland can outlast a quarter-second press, and
    // the loop, which looks at the held keys once a frame, would never see one of that length.
    template <typename Condition>
    ::testing::AssertionResult HoldUntil(const char *key, const std::string &what,
                                         Condition condition) {
        HoldSessionKey(session, key, true);
        const auto seen = WaitFor(what + " while " + key + " is held", patience, condition);
        HoldSessionKey(session, key, false);
        return seen;
    }
    // Esc held until the program has ended; its exit code.
    int EndWithEscape() {
        HoldUntil("Escape", "the program to end", [&] { return !Running(program); });
        return WaitForExit(program, patience);
    }
    // F1 held until the window has gone.
    ::testing::AssertionResult CloseWithF1(Window window) {
        return HoldUntil("F1", "the window to go", [&] {
            XWindowAttributes attributes;
            return !XGetWindowAttributes(xwayland, window, &attributes) ||
                   attributes.map_state != IsViewable;
        });
    }
    template <typename Condition>
    ::testing::AssertionResult Shows(Window window, const std::string &what, Condition condition) {
        return WaitFor(what, patience,
                       [&] { return condition(SeenPicture(session, xwayland, window)); });
    }

    WestonSession session;
    Display *xwayland = nullptr;
    Program program;
};

TEST_F(WaylandSession, NoGivesAWindowThatDrawsAndTakesItsKeys) {
    Start();
    Answer("Start FullScreen?", "Escape");
    const Window window = Shown("Purlen 1.2");
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(IsSized(xwayland, window, 512, 384));
    Picture first;
    ASSERT_TRUE(Drawn(window, &first));
    EXPECT_TRUE(Shows(window, "the picture to move",
                      [&](const Picture &p) { return p.pixels != first.pixels; }));

    const int filled = LitPixels(first);
    int wire = 0;
    EXPECT_TRUE(HoldUntil("F3", "wireframe (under 9/10 of the lit pixels)", [&] {
        return (wire = LitPixels(SeenPicture(session, xwayland, window))) < filled * 9 / 10;
    }));
    EXPECT_TRUE(HoldUntil("F4", "filled drawing again", [&] {
        return LitPixels(SeenPicture(session, xwayland, window)) > wire * 11 / 10;
    }));
    // Held, F2 drops rain at the keyboard's repeat rate: two drops in the air at once, which
    // the timer's one drop a second never gives.
    HoldSessionKey(session, "F2", true);
    EXPECT_TRUE(Shows(window, "two drop lines in the air at once while F2 is held",
                      [](const Picture &p) { return DropLines(p) >= 2; }));
    HoldSessionKey(session, "F2", false);

    EXPECT_EQ(EndWithEscape(), 0);
    EXPECT_EQ(OurWindows(xwayland), 0);
    EXPECT_EQ(BoxesShown(program).size(), 1u) << "no shutdown error";
}

TEST_F(WaylandSession, CloseBoxAndSigtermEndWithZero) {
    for (const bool closeBox : {true, false}) {
        SCOPED_TRACE(closeBox ? "the close box" : "SIGTERM");
        ForgetProgram(program);
        Start();
        Answer("Start FullScreen?", "Escape");
        const Window window = Shown("Purlen 1.2");
        ASSERT_NE(window, 0u);
        ASSERT_TRUE(Drawn(window));
        if (closeBox) {
            CloseBox(xwayland, window);
        } else {
            kill(program.pid, SIGTERM);
        }
        EXPECT_EQ(WaitForExit(program, patience), 0);
        EXPECT_EQ(BoxesShown(program).size(), 1u);
    }
}

// Yes at the start, and F1 from the window, ask for 512 x 384, which Xwayland does not have:
// the windowed-mode offer comes, and its Yes gives the window.
TEST_F(WaylandSession, FullscreenIsOfferedAsAWindow) {
    Start();
    Answer("Start FullScreen?", "Return");
    Answer("Tovik GL", "Return");
    Window window = Shown("Purlen 1.2");
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(IsSized(xwayland, window, 512, 384));
    ASSERT_TRUE(Drawn(window));

    ASSERT_TRUE(CloseWithF1(window));
    Answer("Tovik GL", "Return");
    window = Shown("Drissa v1.1");
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(IsSized(xwayland, window, 512, 384));
    EXPECT_TRUE(Drawn(window));
    EXPECT_EQ(EndWithEscape(), 0);
    const auto boxes = BoxesShown(program);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[1].substr(0, 9), "Tovik GL|");
    EXPECT_EQ(boxes[2].substr(0, 9), "Tovik GL|");
}

// SDL_VIDEODRIVER, which some users set for their games, is overruled: with SDL's own Wayland
// driver the program would crash at F1 (a GL window made again); its offscreen driver shows
// no question at all, its dummy driver no window.
TEST_F(WaylandSession, VideoDriverInTheEnvironmentIsOverruled) {
    // Under the Wayland session: the question, the window, F1 twice, Esc.
    Start("wayland");
    Answer("Start FullScreen?", "Escape");
    Window window = Shown("Purlen 1.2");
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(Drawn(window));
    for (int press = 0; press < 2; ++press) {
        ASSERT_TRUE(CloseWithF1(window)) << "F1 number " << press + 1;
        Answer("Tovik GL", "Return");
        window = Shown("Drissa v1.1");
        ASSERT_NE(window, 0u);
        ASSERT_TRUE(Drawn(window));
    }
    EXPECT_EQ(EndWithEscape(), 0) << ErrorText(program);
}

// On a plain X server: the question, the window, Esc.
TEST(VideoDriver, OffscreenAndDummyInTheEnvironmentAreOverruled) {
    XServer server = StartXvfb("1024x768x24");
    ASSERT_FALSE(server.display.empty());
    UseXServer(server);
    Display *display = ConnectDesktop();
    ASSERT_NE(display, nullptr);
    for (const char *driver : {"offscreen", "dummy"}) {
        SCOPED_TRACE(std::string("SDL_VIDEODRIVER=") + driver);
        Program program = StartProgram({.environment = {{"SDL_VIDEODRIVER", driver}}});
        EXPECT_TRUE(AnswerQuestion(display, "Start FullScreen?", "Escape"));
        const Window window = WaitForDrawnWindow(display, "Purlen 1.2");
        EXPECT_NE(window, 0u);
        if (window) PressKey(display, window, "Escape");
        EXPECT_EQ(WaitForExit(program, patience), 0) << ErrorText(program);
        ForgetProgram(program);
    }
    DisconnectDesktop(display);
    StopXServer(server);
}

} // namespace
