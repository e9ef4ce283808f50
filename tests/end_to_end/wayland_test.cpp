// The real program on a Wayland desktop, as a user runs it there: through Xwayland, under
// weston (support/weston.h), answered and driven with the machine's keyboard and looked at
// on the machine's screen. Xwayland has no 512 x 384 mode, so Yes, and F1 from the window, give
// a window that covers the screen, whose mode stays as it was, and show the program's picture
// there scaled up with its shape kept. And the layer keeps SDL's X11 driver whatever
// SDL_VIDEODRIVER asks for.
#include "support/command.h"
#include "support/desktop.h"
#include "support/nested_session_test.h"
#include "support/program.h"
#include "support/wait.h"
#include "support/weston.h"
#include "support/xserver.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <csignal>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

class WaylandSession : public NestedSessionTest<WestonSession> {
  protected:
    void SetUp() override {
        JoinSession("weston", [this](std::string &reason) {
            return StartWeston(reason, outputWidth, outputHeight);
        });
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

    int outputWidth = 1024, outputHeight = 768; // weston's output, and so Xwayland's screen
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

// Weston's outputs the emulated mode is seen on: wider than the picture's 4:3 shape, so that it
// stands between black bars at the sides; taller, with bars above and below; and of its shape,
// which it fills.
struct Output {
    const char *name;
    int width, height;
};

// Named in a failure by its case.
void PrintTo(const Output &output, std::ostream *out) {
    *out << output.width << " x " << output.height;
}

const Output outputs[] = {{"wide", 1280, 720}, {"tall", 800, 1000}, {"fourByThree", 1024, 768}};

class WaylandFullscreen : public WaylandSession, public ::testing::WithParamInterface<Output> {
  protected:
    WaylandFullscreen() {
        outputWidth = GetParam().width;
        outputHeight = GetParam().height;
        // The program's 512 x 384 picture as large as the output holds it, in its middle.
        if (outputWidth * 3 >= outputHeight * 4) {
            picture = {(outputWidth - outputHeight * 4 / 3) / 2, 0, outputHeight * 4 / 3,
                       outputHeight};
        } else {
            picture = {0, (outputHeight - outputWidth * 3 / 4) / 2, outputWidth,
                       outputWidth * 3 / 4};
        }
    }
    // Xwayland's screen mode as xrandr gives it: the screen's size, the output's mode and
    // the modes it has.
    std::string ScreenMode() {
        const CommandResult xrandr =
            RunCommand({"xrandr", "--current"}, patience, {{"DISPLAY", session.xDisplay}});
        return xrandr.exitCode == 0 ? xrandr.output : "xrandr failed: " + xrandr.output;
    }
    // Waits until the window covers Xwayland's screen: of its size, at its corner.
    ::testing::AssertionResult CoversScreen(Window window) {
        auto covers = WaitFor("the window to cover the screen", patience, [&] {
            return IsSized(xwayland, window, outputWidth, outputHeight) &&
                   IsAtCorner(xwayland, window);
        });
        if (!covers) {
            const auto sized = IsSized(xwayland, window, outputWidth, outputHeight);
            const auto corner = IsAtCorner(xwayland, window);
            covers << ": " << (sized ? "of the screen's size" : sized.message()) << ", "
                   << (corner ? "at its corner" : corner.message());
        }
        return covers;
    }
    // Waits until the window covers the screen and shows the picture as it stays: drawn frames,
    // three in a row, lit within the picture's rectangle alone. From then on the bars about it
    // are black in every frame seen. NOTE: weston's animation of the switch (the window shown
    // before, fading out; its panel; its pointer) comes over the first frames.
    ::testing::AssertionResult Settled(Window window) {
        settled = false;
        if (auto covers = CoversScreen(window); !covers) return covers;
        int run = 0;
        PictureArea lit;
        auto shown = WaitFor("three drawn frames in a row (over 5,000 lit pixels, a tenth of them "
                             "black) within the " +
                                 std::to_string(picture.width) + " x " +
                                 std::to_string(picture.height) + " picture in the output's middle",
                             patience, [&] {
                                 const Picture p = SeenPicture(session, xwayland, window);
                                 const int count = LitPixels(p);
                                 lit = LitArea(p);
                                 const bool drawn =
                                     count > 5000 && count < p.width * p.height * 9 / 10;
                                 run = drawn && Within(lit, picture) ? run + 1 : 0;
                                 return run >= 3;
                             });
        if (!shown) {
            shown << "; lit last from " << lit.x << ", " << lit.y << " to " << lit.x + lit.width
                  << ", " << lit.y + lit.height;
        }
        settled = shown;
        return shown;
    }
    // What the user sees of the window; once it has settled, a failure if anything is lit
    // outside the picture's rectangle.
    Picture SeenFullscreen(Window window) {
        Picture seen = SeenPicture(session, xwayland, window);
        const PictureArea lit = LitArea(seen);
        if (settled && !barsLit && lit.width > 0 && !Within(lit, picture)) {
            barsLit = true;
            ADD_FAILURE() << "lit from " << lit.x << ", " << lit.y << " to " << lit.x + lit.width
                          << ", " << lit.y + lit.height << ", past the picture in the output's "
                          << "middle, from " << picture.x << ", " << picture.y << " to "
                          << picture.x + picture.width << ", " << picture.y + picture.height;
        }
        return seen;
    }
    // Whether each of the window's next frames, so many of them, holds the condition; a
    // failure that names the first that does not, or that says the frames did not come.
    template <typename Condition>
    ::testing::AssertionResult Keeps(Window window, const std::string &what, int frames,
                                     Condition condition) {
        Picture last = SeenFullscreen(window);
        int seen = 0;
        bool kept = true;
        const auto came = WaitFor(std::to_string(frames) + " new frames", patience, [&] {
            Picture p = SeenFullscreen(window);
            if (p.pixels == last.pixels) return false;
            last = std::move(p);
            kept = condition(last);
            return !kept || ++seen == frames;
        });
        if (!came) return came;
        if (!kept)
            return ::testing::AssertionFailure() << what << " gone in new frame " << seen + 1;
        return ::testing::AssertionSuccess();
    }
    // F3 (wireframe), F4 (filled again) and F2 (rain while it is held), as the user sees them:
    // the wireframe's black gaps, zoomed with the lines about them. And it stays once F3 is
    // let go, where the key's repeats while held would hide a frame that drew it only once.
    void DrawingKeysAct(Window window) {
        const int filled = LitPixels(SeenFullscreen(window));
        const auto Wire = [filled](const Picture &p) { return LitPixels(p) < filled * 9 / 10; };
        EXPECT_TRUE(HoldUntil("F3", "wireframe (under 9/10 of the lit pixels)",
                              [&] { return Wire(SeenFullscreen(window)); }));
        EXPECT_TRUE(Keeps(window, "wireframe after F3", 10, Wire));
        EXPECT_TRUE(HoldUntil("F4", "filled drawing again (over 19/20 of the lit pixels)", [&] {
            return LitPixels(SeenFullscreen(window)) > filled * 19 / 20;
        }));
        HoldSessionKey(session, "F2", true);
        EXPECT_TRUE(WaitFor("two drop lines in the air at once while F2 is held", patience,
                            [&] { return DropLines(SeenFullscreen(window)) >= 2; }));
        HoldSessionKey(session, "F2", false);
    }

    PictureArea picture; // where the program's picture should stand on the output
    bool settled = false, barsLit = false;
};

// Yes at the start, and F1 from the window, ask for 512 x 384, which Xwayland does not have: no
// offer of a window comes; a window covers the screen, in the mode it had, and shows the
// program's picture scaled up, its shape kept, black bars about it, and the keys act there.
TEST_P(WaylandFullscreen, YesAndF1CoverTheScreenWithThePictureScaled) {
    const std::string mode = ScreenMode();
    int width = 0, height = 0;
    ScreenSize(xwayland, width, height);
    ASSERT_EQ(width, outputWidth) << "Xwayland's screen is weston's output";
    ASSERT_EQ(height, outputHeight) << "Xwayland's screen is weston's output";

    Start();
    Answer("Start FullScreen?", "Return");
    Window window = Shown("Purlen 1.2");
    ASSERT_NE(window, 0u);
    EXPECT_EQ(BoxesShown(program).size(), 1u) << "no offer of a window";
    ASSERT_TRUE(Settled(window));
    EXPECT_EQ(ScreenMode(), mode) << "in fullscreen";
    DrawingKeysAct(window);
    const int large = LitPixels(SeenFullscreen(window));

    // The window shows the same picture unscaled: scaled as much both ways, it had the square
    // of the scale times the lit pixels.
    ASSERT_TRUE(CloseWithF1(window));
    window = Shown("Drissa v1.1");
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(IsSized(xwayland, window, 512, 384));
    const double scale = picture.width / 512.0;
    const double expected = large / (scale * scale);
    int lit = 0;
    EXPECT_TRUE(Shows(window,
                      "the lit pixels of the fullscreen picture over the scale (" +
                          std::to_string(scale) + ") squared",
                      [&](const Picture &p) {
                          lit = LitPixels(p);
                          return lit > expected * 0.85 && lit < expected * 1.15;
                      }))
        << lit << " lit, not about " << expected;

    ASSERT_TRUE(CloseWithF1(window));
    window = Shown("Drissa v1.1");
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(Settled(window));
    EXPECT_EQ(ScreenMode(), mode) << "in fullscreen again";

    EXPECT_EQ(EndWithEscape(), 0);
    EXPECT_EQ(BoxesShown(program).size(), 1u) << "no offer of a window, no shutdown error";
    EXPECT_EQ(ScreenMode(), mode) << "after the end";
}

INSTANTIATE_TEST_SUITE_P(Output, WaylandFullscreen, ::testing::ValuesIn(outputs),
                         [](const auto &info) { return std::string(info.param.name); });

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
