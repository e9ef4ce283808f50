// The real program on an X server that really changes its mode (Xorg with the dummy driver,
// modes 1024 x 768 and 512 x 384): the screen is switched when the program asks, stays
// switched while the window is minimised, and is given back however the program ends, by the
// program itself or, when it cannot, by its display guardian. Which of the two gave it back is
// proven, not guessed: the guardian is stopped (SIGSTOP) across the way out, so that only the
// program can give the display back meanwhile, and then let go on; its exit status
// (guardian.h) says whether it was told or gave the mode back itself. The guardian is followed
// by its own process id: other rainfield programs may run beside this test. Every wait is for
// a condition, with the suite's patience; how fast the display comes back is a figure of the
// benchmarks (bench/exit_bench).
#include "guardian.h"
#include "support/desktop_fixture.h"
#include "support/screen_changes.h"
#include "support/wait.h"
#include "support/xserver.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <X11/Xatom.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef RAINFIELD_GUARDIAN
#error "RAINFIELD_GUARDIAN must name the display guardian's program"
#endif

namespace {

const std::string startBox =
    "Start FullScreen?|Would You Like To Run In Fullscreen Mode? (For speed, choose No)|2";
const std::string fallbackBox = "Tovik GL|The Requested Fullscreen Mode Is Not Supported "
                                "By\\nYour Video Card. Use Windowed Mode Instead?|2";

// The program's display guardian: its child that runs the guardian's program, or -1.
pid_t GuardianOf(pid_t program) {
    return ChildRunning(program, RAINFIELD_GUARDIAN);
}

// A guardian seen running, followed until it ends.
struct Guardian {
    pid_t pid = -1;
    bool ended = false;
    int exitCode = -1; // once seen: reaped here, or read from its zombie
};

// The process's state letter, and its wait status once it is a zombie (from /proc/<pid>/stat:
// the third field and the 52nd); false if there is no such process.
bool ReadStat(pid_t pid, char &state, int &status) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(file, text)) return false;
    // The name in parentheses may hold spaces and parentheses of its own.
    const size_t nameEnd = text.rfind(')');
    if (nameEnd == std::string::npos) return false;
    std::istringstream fields(text.substr(nameEnd + 1));
    std::string field;
    for (int number = 3; fields >> field; ++number) {
        if (number == 3) state = field[0];
        if (number == 52) status = std::stoi(field);
    }
    return true;
}

int CodeOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// True once the guardian has ended, with its exit code when it can be seen: reaped here, where
// an orphaned guardian comes (this test adopts its descendants' orphans), or a zombie that its
// program has not reaped yet. A guardian the program has reaped has ended with no code seen.
bool HasEnded(Guardian &guardian) {
    if (guardian.ended) return true;
    // With no guardian found, a wait for pid -1 would reap any child of the test.
    if (guardian.pid <= 0 || !RunsNoProgram(guardian.pid)) return false;
    int status = 0;
    const pid_t reaped = waitpid(guardian.pid, &status, WNOHANG);
    // NOTE: a process on its way out has no program file some time before it is a zombie;
    // in that state its code is still to come, whoever's child it is.
    if (reaped == 0) return false;
    if (reaped == guardian.pid) {
        guardian.exitCode = CodeOf(status);
    } else {
        char state = 0;
        status = 0;
        if (ReadStat(guardian.pid, state, status)) {
            if (state != 'Z') return false;
            guardian.exitCode = CodeOf(status);
        }
    }
    return guardian.ended = true;
}

// Waits for the program's guardian to be running, and gives it.
Guardian WaitForGuardian(const Program &program) {
    Guardian guardian;
    const auto found = WaitFor("the program's display guardian", patience,
                               [&] { return (guardian.pid = GuardianOf(program.pid)) > 0; });
    if (!found) ADD_FAILURE() << found.message();
    return guardian;
}

::testing::AssertionResult Ends(Guardian &guardian) {
    return WaitFor("the guardian " + std::to_string(guardian.pid) + " to end", patience,
                   [&] { return HasEnded(guardian); });
}

// What an exit code of the guardian's says, for the report of a run.
const char *Outcome(int code) {
    switch (code) {
    case guardianToldExit: return "told";
    case guardianGaveBackExit: return "gave it back";
    case guardianNothingLeftExit: return "found nothing to give back";
    case guardianServerGoneExit: return "lost its server";
    case -1: return "code unseen";
    default: return "FAILED";
    }
}

// Waits until the window shows frames being drawn over all of it: two pictures one after the
// other, of the window's whole size, both lit and not the same.
::testing::AssertionResult DrawsWhole(Display *display, Window window, int width, int height) {
    Picture previous;
    int lastLit = 0, lastWidth = 0, lastHeight = 0;
    auto drawn = WaitFor("frames drawn over the whole " + std::to_string(width) + " x " +
                             std::to_string(height) + " window",
                         patience, [&] {
                             const Picture now = Capture(display, window);
                             lastLit = LitPixels(now);
                             lastWidth = now.width;
                             lastHeight = now.height;
                             const bool moving = now.width == width && now.height == height &&
                                                 lastLit > 5000 && now.pixels != previous.pixels;
                             previous = now;
                             return moving;
                         });
    if (!drawn) {
        drawn << " (last seen: " << lastWidth << " x " << lastHeight << ", " << lastLit
              << " pixels lit)";
    }
    return drawn;
}

bool AsksForFullscreenState(Display *display, Window window) {
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    const Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    bool found = false;
    if (XGetWindowProperty(display, window, state, 0, 64, False, XA_ATOM, &type, &format, &count,
                           &after, &data) == Success &&
        data) {
        const Atom *atoms = reinterpret_cast<const Atom *>(data);
        for (unsigned long i = 0; i < count; ++i)
            found |= atoms[i] == fullscreen;
        XFree(data);
    }
    return found;
}

class RealModes : public DesktopTest {
  protected:
    void SetUp() override {
        // Orphans come here, so that a guardian whose program has gone is seen to end, and
        // its exit code with it.
        prctl(PR_SET_CHILD_SUBREAPER, 1);
        ConnectDummyXorg();
    }
    void TearDown() override {
        // A guardian left stopped by a failure goes on, and ends with its program.
        LetGo();
        DesktopTest::TearDown();
    }

    // Stops the guardian, and waits until it is stopped: while it is, whatever gives the
    // display back is the program.
    void Hold(const Guardian &guardian) {
        ASSERT_GT(guardian.pid, 0) << "no guardian to stop";
        ASSERT_EQ(kill(guardian.pid, SIGSTOP), 0);
        held = guardian.pid;
        EXPECT_TRUE(WaitFor("the guardian " + std::to_string(held) + " stopped", patience, [&] {
            char state = 0;
            int status = 0;
            return ReadStat(held, state, status) && state == 'T';
        }));
    }
    // Lets the stopped guardian go on.
    void LetGo() {
        if (held > 0) kill(held, SIGCONT);
        held = -1;
    }

    // Answers Yes to the start question, and waits for the fullscreen window on a 512 x 384
    // screen and for its guardian.
    Window OpenFullscreen(Guardian &guardian) {
        Answer("Start FullScreen?", "Return");
        const Window window = WaitForWindow(display, "Purlen 1.2", patience);
        EXPECT_TRUE(ScreenBecomes(display, 512, 384, patience));
        guardian = WaitForGuardian(program);
        return window;
    }

    pid_t held = -1; // the guardian stopped, if one is
};

TEST_F(RealModes, SwitchIsMadeBeforeTheWindowAndCoveredByIt) {
    program = StartProgram();
    Guardian guardian;
    const Window window = OpenFullscreen(guardian);
    ASSERT_NE(window, 0u);
    // The screen has its new size before the window exists: the window is made for it.
    EXPECT_TRUE(IsAtCorner(display, window));
    EXPECT_TRUE(IsSized(display, window, 512, 384));
    EXPECT_TRUE(AsksForFullscreenState(display, window));
    EXPECT_TRUE(DrawsWhole(display, window, 512, 384));
    EXPECT_EQ(BoxesShown(program).size(), 1u) << "no fallback question";
    PressKey(display, window, "Escape");
    EXPECT_EQ(WaitForExit(program, patience), 0);
    EXPECT_TRUE(ScreenBecomes(display, 1024, 768, 0));
    EXPECT_TRUE(Ends(guardian));
}

TEST_F(RealModes, SwitchRefusedByTheServerOffersAWindowOnTheUnchangedDesktop) {
    program = StartProgram({.environment = {{"RAINFIELD_REFUSE_MODES", "1"}}});
    Answer("Start FullScreen?", "Return");
    const Window question = WaitForWindow(display, "Tovik GL", patience);
    ASSERT_NE(question, 0u);
    EXPECT_TRUE(ScreenBecomes(display, 1024, 768, 0)) << "the switch was not made";
    EXPECT_EQ(GuardianOf(program.pid), -1) << "nothing left to watch";
    PressKey(display, question, "Return");

    const Window window = WaitForWindow(display, "Purlen 1.2", patience);
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(IsSized(display, window, 512, 384));
    EXPECT_FALSE(IsAtCorner(display, window)) << "placed inside the frame a window has";
    EXPECT_FALSE(AsksForFullscreenState(display, window));
    EXPECT_TRUE(CursorBecomes(display, window, false));
    EXPECT_TRUE(DrawsWhole(display, window, 512, 384));
    EXPECT_TRUE(ScreenBecomes(display, 1024, 768, 0)) << "the desktop unchanged";
    PressKey(display, window, "Escape");
    EXPECT_EQ(WaitForExit(program, patience), 0);
    const auto boxes = BoxesShown(program);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], startBox);
    EXPECT_EQ(boxes[1], fallbackBox);
}

TEST_F(RealModes, MinimisedFullscreenKeepsTheMode) {
    manager = StartWindowManager(display);
    if (manager < 0) SKIP_UNLESS_CI("openbox could not manage the screen here");
    program = StartProgram();
    Guardian guardian;
    const Window window = OpenFullscreen(guardian);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(DrawsWhole(display, window, 512, 384));
    EXPECT_TRUE(AsksForFullscreenState(display, window));

    WatchScreenChanges(display);

    ASSERT_TRUE(MinimiseAndRestore(display, window));
    // The program takes its window's events in order: once it draws again, it has seen the
    // minimising too, and a mode change it made then would have been told by now.
    EXPECT_TRUE(DrawsWhole(display, window, 512, 384));
    EXPECT_EQ(ScreenChangesSince(display), 0)
        << "the screen's mode changed while the window was minimised";
    int width = 0, height = 0;
    ScreenSize(display, width, height);
    EXPECT_EQ(width, 512);
    EXPECT_EQ(height, 384);
    EXPECT_FALSE(HasEnded(guardian));

    PressKey(display, window, "Escape");
    EXPECT_EQ(WaitForExit(program, patience), 0);
    EXPECT_TRUE(ScreenBecomes(display, 1024, 768, 0));
    EXPECT_TRUE(Ends(guardian));
}

// Ways out that skip the program's own clean-up: the guardian gives the display back. It is
// stopped across the program's end, and the screen keeps the program's mode until it goes on.
TEST_F(RealModes, KilledOrCrashedTheGuardianGivesTheDisplayBack) {
    struct Way {
        const char *name;
        int signal;
        int roundTrips;  // F1 to a window and F1 back to fullscreen, before the signal
        bool wholeGroup; // sent to the program's process group, as the terminal does
    };
    for (const Way &way :
         {Way{"SIGKILL", SIGKILL, 0, false}, Way{"SIGSEGV", SIGSEGV, 0, false},
          Way{"SIGABRT", SIGABRT, 0, false}, Way{"F1 twice, then SIGKILL", SIGKILL, 1, false},
          Way{"Ctrl-\\ (SIGQUIT to the group)", SIGQUIT, 0, true}}) {
        SCOPED_TRACE(way.name);
        program = StartProgram({.asJob = true});
        Guardian guardian;
        Window window = OpenFullscreen(guardian);
        ASSERT_NE(window, 0u);
        ASSERT_GT(guardian.pid, 0);
        // Keys go to a window that draws: the loop looks at them between frames.
        for (int trip = 0; trip < way.roundTrips; ++trip) {
            ASSERT_TRUE(DrawsWhole(display, window, 512, 384));
            Hold(guardian);
            window = SwitchWithF1(display, window);
            ASSERT_NE(window, 0u);
            EXPECT_TRUE(ScreenBecomes(display, 1024, 768, patience))
                << "given back by the program, its guardian stopped";
            LetGo();
            EXPECT_TRUE(Ends(guardian));
            EXPECT_EQ(guardian.exitCode, guardianToldExit) << "told that the mode is back";
            EXPECT_EQ(GuardianOf(program.pid), -1) << "a window needs no guardian";
            ASSERT_TRUE(DrawsWhole(display, window, 512, 384));
            window = SwitchWithF1(display, window);
            ASSERT_NE(window, 0u);
            EXPECT_TRUE(ScreenBecomes(display, 512, 384, patience));
            const pid_t before = guardian.pid;
            guardian = WaitForGuardian(program);
            EXPECT_NE(guardian.pid, before) << "each switch has a guardian of its own";
        }
        ASSERT_TRUE(DrawsWhole(display, window, 512, 384));
        Hold(guardian);
        kill(way.wholeGroup ? -program.pid : program.pid, way.signal);
        const int code = WaitForExit(program, patience);
        EXPECT_EQ(code, 128 + way.signal) << "ends by its signal";
        EXPECT_TRUE(ScreenBecomes(display, 512, 384, 0))
            << "nothing but the guardian gives the mode back, and it is stopped";
        LetGo();
        const auto back = ScreenBecomes(display, 1024, 768, patience);
        EXPECT_TRUE(back);
        EXPECT_TRUE(Ends(guardian));
        EXPECT_EQ(guardian.exitCode, guardianGaveBackExit) << "the guardian gave the mode back";
        std::printf("way out %-32s exit %d, display back %s, guardian %s (%d)\n", way.name, code,
                    back ? "at 1024 x 768" : "NOT", Outcome(guardian.exitCode), guardian.exitCode);
        ForgetProgram(program);
    }
}

// The program's own ways out, from fullscreen: each gives the display back itself and tells
// its guardian, which ends. The guardian is stopped across each switch to a window and across
// the way out, so the mode seen back by then is the program's doing.
TEST_F(RealModes, EveryWayOutOfItsOwnGivesTheDisplayBackItselfAndTellsTheGuardian) {
    struct Way {
        const char *name;
        int signal;    // 0: by keys or the close box
        int f1Presses; // before Esc
        bool closeBox;
        int failingContext = 0; // the context that cannot be made, 0 for none
        bool windowed = false;  // No to the start question
    };
    for (const Way &way :
         {Way{"Esc", 0, 0, false}, Way{"close box", 0, 0, true}, Way{"SIGTERM", SIGTERM, 0, false},
          Way{"SIGINT", SIGINT, 0, false}, Way{"SIGHUP", SIGHUP, 0, false},
          Way{"F1 twice, then Esc", 0, 2, false}, Way{"failed reopening", 0, 2, false, 3},
          Way{"windowed, Esc", 0, 0, false, 0, true}}) {
        SCOPED_TRACE(way.name);
        Launch launch;
        if (way.failingContext)
            launch.environment = {{"RAINFIELD_FAIL_CONTEXT", std::to_string(way.failingContext)}};
        program = StartProgram(launch);
        Guardian guardian;
        Window window = 0;
        if (way.windowed) {
            Answer("Start FullScreen?", "Escape");
            window = WaitForWindow(display, "Purlen 1.2", patience);
            ASSERT_NE(window, 0u);
            ASSERT_TRUE(DrawsWhole(display, window, 512, 384));
            EXPECT_EQ(GuardianOf(program.pid), -1) << "a windowed run starts none";
            int width = 0, height = 0;
            ScreenSize(display, width, height);
            EXPECT_EQ(width, 1024);
        } else {
            window = OpenFullscreen(guardian);
            ASSERT_NE(window, 0u);
            ASSERT_TRUE(DrawsWhole(display, window, 512, 384));
        }
        for (int i = 0; i < way.f1Presses; ++i) {
            const bool toWindow = i % 2 == 0;
            if (toWindow) Hold(guardian);
            PressKey(display, window, "F1");
            ASSERT_TRUE(WaitUntilGone(display, window, patience));
            if (way.failingContext == i + 2) break;
            window = WaitForWindow(display, "Drissa v1.1", patience);
            ASSERT_NE(window, 0u);
            EXPECT_TRUE(
                ScreenBecomes(display, toWindow ? 1024 : 512, toWindow ? 768 : 384, patience))
                << "after F1 " << i + 1;
            if (toWindow) {
                // Let go once the window is there: the program has finished with it by then,
                // and its code stays to be read until the next switch reaps it.
                LetGo();
                EXPECT_TRUE(Ends(guardian));
                EXPECT_EQ(guardian.exitCode, guardianToldExit) << "after F1 " << i + 1;
                EXPECT_EQ(GuardianOf(program.pid), -1);
            } else {
                guardian = WaitForGuardian(program);
            }
            ASSERT_TRUE(DrawsWhole(display, window, 512, 384));
        }
        int expectedCode = 0;
        size_t expectedBoxes = 1;
        // Fullscreen to the end: the guardian watches, and is stopped across the way out.
        const bool watched = guardian.pid > 0 && !HasEnded(guardian);
        if (watched) Hold(guardian);
        if (way.failingContext) {
            // The display is given back before the failure is told.
            const Window box = WaitForWindow(display, "ERROR", patience);
            ASSERT_NE(box, 0u);
            EXPECT_TRUE(ScreenBecomes(display, 1024, 768, 0));
            EXPECT_TRUE(Ends(guardian));
            PressKey(display, box, "Return");
            expectedCode = 1;
            expectedBoxes = 2;
        } else if (way.signal) {
            kill(program.pid, way.signal);
        } else if (way.closeBox) {
            CloseBox(display, window);
        } else {
            PressKey(display, window, "Escape");
        }
        const int code = WaitForExit(program, patience);
        EXPECT_EQ(code, expectedCode);
        // The program gave the mode back before it ended, its guardian stopped.
        const auto back = ScreenBecomes(display, 1024, 768, 0);
        EXPECT_TRUE(back);
        if (watched) {
            LetGo();
            EXPECT_TRUE(Ends(guardian));
            EXPECT_EQ(guardian.exitCode, guardianToldExit) << "the program told its guardian";
        } else if (guardian.pid > 0) {
            EXPECT_TRUE(Ends(guardian));
        }
        const auto boxes = BoxesShown(program);
        EXPECT_EQ(boxes.size(), expectedBoxes);
        if (way.failingContext && boxes.size() == 2) {
            EXPECT_EQ(boxes[1], "ERROR|Can't Create A GL Rendering Context.|1");
        }
        std::printf("way out %-24s exit %d, display back %s, %s%s\n", way.name, code,
                    back ? "at 1024 x 768" : "NOT",
                    guardian.pid < 0 ? "no guardian"
                    : guardian.ended ? "guardian ended, "
                                     : "guardian LEFT, ",
                    guardian.pid < 0 ? "" : Outcome(guardian.exitCode));
        ForgetProgram(program);
    }
}

// The X server goes while the guardian waits: it ends, with nothing left to put right. With
// the program stopped, only the guardian's own connection can tell it.
TEST_F(RealModes, GuardianEndsWithTheXServer) {
    for (const bool programStopped : {false, true}) {
        SCOPED_TRACE(programStopped ? "program stopped" : "program running");
        if (server.display.empty()) {
            server = StartDummyXorg();
            ASSERT_FALSE(server.display.empty());
            UseXServer(server);
            display = ConnectDesktop();
            ASSERT_NE(display, nullptr);
        }
        program = StartProgram();
        Guardian guardian;
        const Window window = OpenFullscreen(guardian);
        ASSERT_NE(window, 0u);
        ASSERT_TRUE(DrawsWhole(display, window, 512, 384));
        if (programStopped) kill(program.pid, SIGSTOP);
        DisconnectDesktop(display);
        display = nullptr;
        StopXServer(server);
        EXPECT_TRUE(Ends(guardian));
        if (programStopped) {
            // A zombie its stopped program cannot reap yet: its code is there to read.
            EXPECT_EQ(guardian.exitCode, guardianServerGoneExit);
            kill(program.pid, SIGCONT);
        }
        const int code = WaitForExit(program, patience);
        EXPECT_EQ(code, 1);
        EXPECT_TRUE(SaysXServerLost(ErrorText(program))) << ErrorText(program);
        ForgetProgram(program);
    }
}

} // namespace
