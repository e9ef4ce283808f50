// The real program with one of its message boxes up, told to end or killed: SIGINT, SIGTERM
// and SIGHUP, sent to the program or to its process group as a terminal's Ctrl-C is, take
// the box away and end the program as the box it was would have, with nothing more put on
// the screen; SIGKILL leaves neither a box nor a process of the program behind.
#include "support/desktop_fixture.h"
#include "support/screen_changes.h"
#include "support/wait.h"
#include "support/xserver.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <csignal>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// A box of the program's, and how it is brought up.
struct BoxCase {
    const char *caption;
    // Answers given before it comes, each a caption and a key; an empty caption is the
    // program's window, given the key.
    std::vector<std::pair<std::string, const char *>> before;
    Launch launch;
    int exitCode; // once a signal took the box away
    // The Xvfb's screen it is brought up on, where the test starts one.
    const char *screen = "1024x768x24";
};

// Too small for 512 x 384: the mode can be neither set nor emulated, and the program's window
// would not fit, so no case on it looks at the window.
constexpr const char *smallScreen = "320x240x24";

const std::vector<BoxCase> &Boxes() {
    // On a screen too small for 512 x 384, Yes is followed by the windowed-mode offer, whose
    // No is followed by the "ERROR" box; a context that cannot be released puts up the
    // "SHUTDOWN ERROR" box in the close after Esc, and that close carries on.
    static const std::vector<BoxCase> boxes = {
        {"Start FullScreen?", {}, {}, 0},
        {"Tovik GL", {{"Start FullScreen?", "Return"}}, {}, 0, smallScreen},
        {"ERROR", {{"Start FullScreen?", "Return"}, {"Tovik GL", "Escape"}}, {}, 1, smallScreen},
        {"SHUTDOWN ERROR",
         {{"Start FullScreen?", "Escape"}, {"", "Escape"}},
         {.environment = {{"RAINFIELD_FAIL_RELEASE", "1"}}},
         0},
    };
    return boxes;
}

const char *SignalName(int signal) {
    return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "SIGHUP";
}

class BoxEnding : public DesktopTest {
  protected:
    void SetUp() override {
        // Orphans come here, so that a box left behind by a killed program is seen.
        prctl(PR_SET_CHILD_SUBREAPER, 1);
    }
    // Connects to an Xvfb of the box's screen, started anew where the one before has another;
    // the program of the case before is gone by then.
    void UseScreen(const BoxCase &box) {
        if (screen == box.screen) return;
        if (display) DisconnectDesktop(display);
        display = nullptr;
        StopXServer(server);
        screen = box.screen;
        Connect(StartXvfb(screen));
    }
    // Starts the program as a job of its own, as a terminal would, and brings the box up;
    // the box's window, or 0.
    Window BringUp(const BoxCase &box) {
        Launch launch = box.launch;
        launch.asJob = true;
        program = StartProgram(launch);
        for (const auto &[caption, key] : box.before) {
            if (caption.empty()) {
                const Window window = WaitForDrawnWindow(display, "Purlen 1.2");
                if (window == 0) return 0;
                PressKey(display, window, key);
            } else {
                Answer(caption, key);
            }
        }
        return WaitForWindow(display, box.caption, patience);
    }
    // From now on every window mapped on the screen is recorded.
    void WatchMappings() {
        XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
        XSync(display, False);
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
        }
    }
    // How many windows were mapped since.
    int Mapped() {
        XSync(display, False);
        int mapped = 0;
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            mapped += event.type == MapNotify;
        }
        return mapped;
    }

    std::string screen; // the Xvfb's, where UseScreen started it
};

TEST_F(BoxEnding, EndingSignalTakesTheBoxAwayAndEndsTheProgram) {
    for (const BoxCase &box : Boxes()) {
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
            for (const bool toGroup : {false, true}) {
                SCOPED_TRACE(std::string(box.caption) + ", " + SignalName(signal) + " to the " +
                             (toGroup ? "process group" : "program"));
                ForgetProgram(program);
                ASSERT_NO_FATAL_FAILURE(UseScreen(box));
                const Window shown = BringUp(box);
                ASSERT_NE(shown, 0u);
                const size_t boxes = BoxesShown(program).size();
                WatchMappings();
                kill(toGroup ? -program.pid : program.pid, signal);
                EXPECT_TRUE(WaitUntilGone(display, shown, patience));
                EXPECT_EQ(WaitForExit(program, patience), box.exitCode);
                EXPECT_EQ(Mapped(), 0) << "no window and no box after the signal";
                EXPECT_EQ(BoxesShown(program).size(), boxes) << "no further box";
                // The server takes an ended client's windows away in its own time.
                EXPECT_TRUE(WaitFor("no window of the program's", patience,
                                    [&] { return OurWindows(display) == 0; }));
            }
        }
    }
}

TEST_F(BoxEnding, ScreenKeepsTheDesktopsModeWhenASignalEndsABox) {
    ASSERT_NO_SKIP_OR_FATAL_FAILURE(ConnectDummyXorg());
    // The start question's Yes would switch here; the offer comes when the server refuses.
    const Launch refused = {.environment = {{"RAINFIELD_REFUSE_MODES", "1"}}};
    const std::vector<BoxCase> boxes = {
        {"Start FullScreen?", {}, {}, 0},
        {"Tovik GL", {{"Start FullScreen?", "Return"}}, refused, 0},
    };
    for (const BoxCase &box : boxes) {
        SCOPED_TRACE(box.caption);
        ForgetProgram(program);
        WatchScreenChanges(display);
        const Window shown = BringUp(box);
        ASSERT_NE(shown, 0u);
        kill(-program.pid, SIGINT);
        EXPECT_TRUE(WaitUntilGone(display, shown, patience));
        EXPECT_EQ(WaitForExit(program, patience), box.exitCode);
        EXPECT_EQ(ScreenChangesSince(display), 0) << "the mode never changed";
        EXPECT_TRUE(ScreenBecomes(display, 1024, 768, 0));
    }
}

TEST_F(BoxEnding, KilledProgramLeavesNoBoxAndNoProcess) {
    for (const BoxCase &box : Boxes()) {
        SCOPED_TRACE(box.caption);
        ForgetProgram(program);
        ASSERT_NO_FATAL_FAILURE(UseScreen(box));
        const Window shown = BringUp(box);
        ASSERT_NE(shown, 0u);
        // The box is shown by a child of the program's, running the same program file.
        const pid_t child = ChildRunning(program.pid, RAINFIELD_BINARY);
        EXPECT_GT(child, 0) << "the box's process";
        kill(program.pid, SIGKILL);
        EXPECT_EQ(WaitForExit(program, patience), 128 + SIGKILL);
        EXPECT_TRUE(WaitUntilGone(display, shown, patience)) << "the box stays";
        if (child > 0) {
            EXPECT_TRUE(WaitFor("the box's process " + std::to_string(child) + " to end", patience,
                                [&] { return ProcessEnded(child); }));
            // One left behind would answer for the next case's box.
            if (!ProcessEnded(child)) kill(child, SIGKILL), waitpid(child, nullptr, 0);
        }
        // The server takes a killed client's windows away in its own time.
        EXPECT_TRUE(WaitFor("no window of the program's", patience,
                            [&] { return OurWindows(display) == 0; }));
    }
}

} // namespace
