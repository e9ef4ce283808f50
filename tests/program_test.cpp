// The real program on a private X server, answered and driven through its real windows and
// keys, and looked at through its real pixels.
#include "support/desktop.h"
#include "support/xserver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

// Runs the built program on a private X server and checks it from outside, by its windows, pixels,
// boxes, exit code and error text. Start brings up the server, the test's own connection and then
// the program. A test answers the opening question, finds the main window by its title, sends
// keys, compares captured pictures and checks how the program ends. TearDown releases what is
// left. The last test does without the fixture, because it needs a program with no server to
// reach.
const std::string startBox =
    "Start FullScreen?|Would You Like To Run In Fullscreen Mode? (For speed, choose No)|2";
// The doubled backslash puts a backslash and the letter n into the expected text, not a line
// break.
const std::string fallbackBox = "Tovik GL|The Requested Fullscreen Mode Is Not Supported "
                                "By\\nYour Video Card. Use Windowed Mode Instead?|2";
const std::string closeBox = "ERROR|Program Will Now Close.|1";

// Holds one server, connection, optional window manager and program at a time. They are released
// in the reverse of the order in which Start makes them.
class ProgramTest : public ::testing::Test {
  protected:
    void Start(const std::string &screen, bool withWindowManager = false) {
        server = StartXvfb(screen);
        ASSERT_FALSE(server.display.empty()) << "could not start Xvfb";
        // ConnectDesktop and StartProgram are not told which server to use, so it has to be chosen
        // before either is called.
        UseXServer(server);
        display = ConnectDesktop();
        ASSERT_NE(display, nullptr);
        // Started before the program, so that it is there when the program's first window opens.
        if (withWindowManager) manager = StartWindowManager();
        program = StartProgram();
    }
    // GoogleTest calls this after a failed assertion too, so Start may have stopped half way and
    // some members may still hold their initial values.
    void TearDown() override {
        ForgetProgram(program);
        StopWindowManager(manager);
        // Closed while its server still runs: by default Xlib ends the calling process when a
        // connection is lost, and here that would be the whole test run. The pointer is null if
        // Start never connected or the test closed the connection itself.
        if (display) DisconnectDesktop(display);
        StopXServer(server);
    }

    // Answers the box with this caption: Return for Yes or OK, Escape for No.
    void Answer(const std::string &caption, const char *key) {
        const Window box = WaitForWindow(display, caption, 10);
        ASSERT_NE(box, 0u) << "no box " << caption;
        PressKey(display, box, key);
    }

    // Takes the No path through the start question. The result is 0 if the window never came, so
    // callers check it before sending keys.
    Window OpenWindowed() {
        Answer("Start FullScreen?", "Escape");
        return WaitForWindow(display, "Purlen 1.2", 10);
    }

    XServer server;
    Display *display = nullptr;
    Program program;
    pid_t manager = -1;
};

// Pixels that are lit at all, and grey ones (the unlit drop lines: red = green = blue).
int LitPixels(const Picture &p) {
    // Only pure black is left out: 0x000001 counts as much as white.
    int lit = 0;
    for (unsigned v : p.pixels)
        lit += v != 0;
    return lit;
}

// Waits for the window to show a drawn frame, and gives it.
Picture DrawnPicture(Display *display, Window window) {
    // Tries up to 100 times, about 5 seconds of pauses. When time runs out it returns the last
    // picture instead of failing, so a caller that needs a drawn frame checks the count itself.
    Picture p;
    for (int i = 0; i < 100; ++i, Pause(0.05)) {
        p = Capture(display, window);
        // A 512 x 384 window has 196,608 pixels, so this asks for about 2.5 percent of them.
        if (LitPixels(p) > 5000) break;
    }
    return p;
}

int GreyPixels(const Picture &p) {
    int grey = 0;
    for (unsigned v : p.pixels) {
        // 0x808080 gives 128 three times and counts as grey, while white and black match in all
        // channels but fall outside the range. Red is not masked, so the comparison relies on
        // nothing being set above the low 24 bits.
        const unsigned r = v >> 16, g = (v >> 8) & 0xFF, b = v & 0xFF;
        grey += r == g && g == b && r > 90 && r < 170;
    }
    return grey;
}

TEST_F(ProgramTest, NoGivesAWindowThatRainsAndEscEnds) {
    Start("1024x768x24");
    const Window window = OpenWindowed();
    ASSERT_NE(window, 0u);
    // Stops the test here if no box was recorded, since the next line reads the first entry.
    ASSERT_FALSE(BoxesShown(program).empty());
    EXPECT_EQ(BoxesShown(program)[0], startBox);

    int x = 0, y = 0, width = 0, height = 0;
    WindowGeometry(display, window, x, y, width, height);
    EXPECT_EQ(width, 512);
    EXPECT_EQ(height, 384);

    const Picture first = DrawnPicture(display, window);
    Pause(0.3);
    const Picture second = Capture(display, window);
    EXPECT_GT(LitPixels(first), 10000);
    EXPECT_NE(first.pixels, second.pixels) << "the picture does not move";

    // F3 draws wireframe: the gaps between the lines are black.
    PressKey(display, window, "F3");
    Pause(0.4);
    const Picture wire = Capture(display, window);
    // The tenth is a margin against the moving picture: with 100,000 pixels lit before, wireframe
    // must light fewer than 90,000.
    EXPECT_LT(LitPixels(wire), LitPixels(second) * 9 / 10);
    PressKey(display, window, "F4");
    Pause(0.4);
    EXPECT_GT(LitPixels(Capture(display, window)), LitPixels(wire) * 11 / 10);

    // F2 held down drops rain at the keyboard's repeat rate: grey lines are in the air all
    // the time. Without it only the timer's drop falls, about once a second for a fraction
    // of one, mostly above the top of the view.
    int withoutKey = 0, withKey = 0;
    for (int i = 0; i < 5; ++i, Pause(0.1))
        withoutKey += GreyPixels(Capture(display, window)) > 5;
    HoldKey(display, window, "F2", true);
    // Auto-repeat starts only after a delay, so sampling waits until the repeated drops are
    // falling.
    Pause(1.2);
    for (int i = 0; i < 5; ++i, Pause(0.05))
        withKey += GreyPixels(Capture(display, window)) > 5;
    HoldKey(display, window, "F2", false);
    // Each count is out of five samples, so one sample with the key held may miss the lines, and
    // two without it may catch the timer's drop.
    EXPECT_GE(withKey, 4);
    EXPECT_LE(withoutKey, 2);

    PressKey(display, window, "Escape");
    EXPECT_EQ(WaitForExit(program, 10), 0);
    EXPECT_FALSE(WindowExists(display, "Purlen 1.2"));
    // The one entry is the start question.
    EXPECT_EQ(BoxesShown(program).size(), 1u) << "no shutdown error is shown";
}

// How much the colour changes from one pixel to the next across the lit surface: ripples
// under per-corner normals give fine shading that one normal for every vertex cannot.
double Shading(const Picture &p) {
    // Adds the steps in blue and green between neighbours in a row; red is not used. For 0x102030
    // beside 0x102834 the steps are 4 and 8, so the pair adds 12.
    double sum = 0.0;
    int count = 0;
    for (int row = 0; row < p.height; ++row) {
        for (int column = 1; column < p.width; ++column) {
            const unsigned a = p.pixels[row * p.width + column - 1],
                           b = p.pixels[row * p.width + column];
            // Pairs that touch black are skipped, otherwise the edge of the surface would outweigh
            // the fine steps within it.
            if (a == 0 || b == 0) continue;
            sum += std::abs(int(a & 0xFF) - int(b & 0xFF)) +
                   std::abs(int((a >> 8) & 0xFF) - int((b >> 8) & 0xFF));
            ++count;
        }
    }
    // A picture with no lit pairs gives 0 instead of a division by zero.
    return count ? sum / count : 0.0;
}

TEST_F(ProgramTest, NormalModesChangeTheShading) {
    Start("1024x768x24");
    const Window window = OpenWindowed();
    ASSERT_NE(window, 0u);
    // Only the wait matters here; the picture is dropped.
    DrawnPicture(display, window);
    // Rain hard for a while, so the surface is full of ripples.
    HoldKey(display, window, "F2", true);
    Pause(2.0);
    HoldKey(display, window, "F2", false);
    const double smooth = Shading(Capture(display, window));
    PressKey(display, window, "F7"); // one normal per cell
    Pause(0.2);
    const double face = Shading(Capture(display, window));
    PressKey(display, window, "F8"); // none at all: every vertex has the same normal
    Pause(0.2);
    const double none = Shading(Capture(display, window));
    PressKey(display, window, "F7"); // per corner again
    Pause(0.2);
    const double back = Shading(Capture(display, window));
    std::printf("shading: per corner %.2f, per cell %.2f, none %.2f, per corner again %.2f\n",
                smooth, face, none, back);
    // The surface moves between captures, so the figures are never compared for equality. Each lit
    // mode must be over twice the flat one: if none is 2.0, the others must exceed 4.0.
    EXPECT_LT(none * 2.0, smooth) << "smooth " << smooth << ", per cell " << face << ", none "
                                  << none;
    EXPECT_LT(none * 2.0, face);
    EXPECT_LT(none * 2.0, back);
    PressKey(display, window, "Escape");
    EXPECT_EQ(WaitForExit(program, 10), 0);
}

TEST_F(ProgramTest, MinimisedAndRestoredUnderAWindowManager) {
    Start("1024x768x24", true);
    const Window window = OpenWindowed();
    ASSERT_NE(window, 0u);
    DrawnPicture(display, window);
    Minimise(display, window);
    // The window manager acts on the request in its own time, so the state is polled, for about 2
    // seconds at most.
    for (int i = 0; i < 40 && !IsMinimised(display, window); ++i)
        Pause(0.05);
    EXPECT_TRUE(IsMinimised(display, window));
    Pause(0.5);
    Restore(display, window);
    for (int i = 0; i < 40 && IsMinimised(display, window); ++i)
        Pause(0.05);
    ASSERT_FALSE(IsMinimised(display, window));
    // Frames resume at the full size: the viewport came back with the restore.
    const Picture first = DrawnPicture(display, window);
    Pause(0.3);
    const Picture second = Capture(display, window);
    EXPECT_GT(LitPixels(first), 5000);
    EXPECT_NE(first.pixels, second.pixels);
    PressKey(display, window, "Escape");
    EXPECT_EQ(WaitForExit(program, 10), 0);
}

TEST_F(ProgramTest, CloseBoxEndsWithZero) {
    Start("1024x768x24");
    const Window window = OpenWindowed();
    ASSERT_NE(window, 0u);
    Pause(0.3);
    CloseBox(display, window);
    EXPECT_EQ(WaitForExit(program, 10), 0);
    EXPECT_EQ(BoxesShown(program).size(), 1u);
}

TEST_F(ProgramTest, SignalsEndThroughTheNormalClose) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        // Each signal needs a fresh program, so the previous round is taken down in TearDown's
        // order. The first round has nothing to release, and the last is left to TearDown.
        ForgetProgram(program);
        StopWindowManager(manager);
        if (display) DisconnectDesktop(display);
        StopXServer(server);
        Start("1024x768x24");
        ASSERT_NE(OpenWindowed(), 0u);
        Pause(0.3);
        kill(program.pid, signal);
        // An exit code of 0 shows that the signal was handled, as the default action of all three
        // is to kill the process.
        EXPECT_EQ(WaitForExit(program, 10), 0) << "signal " << signal;
        EXPECT_EQ(BoxesShown(program).size(), 1u);
    }
}

TEST_F(ProgramTest, YesOnAMatchingScreenIsFullscreenAndF1Switches) {
    Start("512x384x16");
    Answer("Start FullScreen?", "Return");
    Window window = WaitForWindow(display, "Purlen 1.2", 10);
    ASSERT_NE(window, 0u);
    // Starting at -1 keeps a position that was never filled in from passing as the corner of the
    // screen.
    int x = -1, y = -1, width = 0, height = 0;
    WindowGeometry(display, window, x, y, width, height);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(width, 512);
    EXPECT_EQ(height, 384);
    EXPECT_EQ(BoxesShown(program).size(), 1u) << "no fallback question";
    EXPECT_TRUE(CursorHidden(display, window));

    // F1: windowed, under the second title, with the window's frame offset.
    DrawnPicture(display, window);
    PressKey(display, window, "F1");
    // A switch replaces the window, so the old id is useless afterwards. Waiting for it to go
    // matters most at the second F1, where old and new window share a title and the search could
    // find the old one.
    EXPECT_TRUE(WaitUntilGone(display, window, 10));
    window = WaitForWindow(display, "Drissa v1.1", 10);
    ASSERT_NE(window, 0u);
    EXPECT_FALSE(WindowExists(display, "Purlen 1.2"));
    WindowGeometry(display, window, x, y, width, height);
    EXPECT_EQ(width, 512);
    EXPECT_EQ(height, 384);
    EXPECT_NE(x + y, 0);
    EXPECT_FALSE(CursorHidden(display, window)) << "the cursor is back in a window";

    // F3 then F1: wireframe does not survive the new context.
    DrawnPicture(display, window);
    PressKey(display, window, "F3");
    Pause(0.3);
    const int wire = LitPixels(DrawnPicture(display, window));
    PressKey(display, window, "F1");
    EXPECT_TRUE(WaitUntilGone(display, window, 10));
    window = WaitForWindow(display, "Drissa v1.1", 10);
    ASSERT_NE(window, 0u);
    WindowGeometry(display, window, x, y, width, height);
    EXPECT_EQ(x + y, 0) << "fullscreen again";
    EXPECT_GT(LitPixels(DrawnPicture(display, window)), wire * 11 / 10);

    PressKey(display, window, "Escape");
    EXPECT_EQ(WaitForExit(program, 10), 0);
}

TEST_F(ProgramTest, FallbackQuestionOnAScreenWithoutTheMode) {
    Start("1024x768x24");
    Answer("Start FullScreen?", "Return");
    Answer("Tovik GL", "Return");
    const Window window = WaitForWindow(display, "Purlen 1.2", 10);
    ASSERT_NE(window, 0u);
    int x = 0, y = 0, width = 0, height = 0;
    WindowGeometry(display, window, x, y, width, height);
    EXPECT_EQ(width, 512);
    EXPECT_EQ(height, 384);
    const auto boxes = BoxesShown(program);
    // Guards the index below, and shows that the fallback question came once, after the start
    // question.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], fallbackBox);
    PressKey(display, window, "Escape");
    EXPECT_EQ(WaitForExit(program, 10), 0);
}

TEST_F(ProgramTest, RefusedFallbackClosesWithOne) {
    Start("1024x768x24");
    Answer("Start FullScreen?", "Return");
    Answer("Tovik GL", "Escape");
    Answer("ERROR", "Return");
    EXPECT_EQ(WaitForExit(program, 10), 1);
    const auto boxes = BoxesShown(program);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[1], fallbackBox);
    EXPECT_EQ(boxes[2], closeBox);
}

int ResidentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        // For "VmRSS:    5120 kB", the text after the six characters of the label is parsed: stoi
        // skips the blanks and stops at the unit, giving 5120.
        if (line.rfind("VmRSS:", 0) == 0) return std::stoi(line.substr(6));
    }
    // Reached when the file cannot be read or has no such line, as for a process that has already
    // ended.
    return -1;
}

TEST_F(ProgramTest, LosingTheXServerEndsItAtOnceWithAReason) {
    Start("1024x768x24");
    ASSERT_NE(OpenWindowed(), 0u);
    DrawnPicture(display, WaitForWindow(display, "Purlen 1.2", 1));
    DisconnectDesktop(display);
    // Tells TearDown that the connection is already closed.
    display = nullptr;
    StopXServer(server);
    // The clock starts once StopXServer has returned, so the time spent stopping the server is not
    // counted.
    const auto start = std::chrono::steady_clock::now();
    const int code = WaitForExit(program, 5);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The program must fail by its own exit: neither success nor a code of 128 and up, the range
    // shells use for death by signal.
    EXPECT_GT(code, 0);
    EXPECT_LT(code, 128) << "ended by a signal";
    EXPECT_LT(seconds, 1.0);
    const std::string error = ErrorText(program);
    EXPECT_NE(error.find("X connection"), std::string::npos) << error;
}

TEST_F(ProgramTest, KeyStormLeavesItResponsive) {
    Start("1024x768x24");
    const Window window = OpenWindowed();
    ASSERT_NE(window, 0u);
    DrawnPicture(display, window);
    // 10,000 key events of F2, as fast as XTest sends them, then Esc.
    HoldKey(display, window, "F2", true);
    // One press before the loop, 4,999 releases and presses in it and one release after it make
    // 10,000 events.
    for (int i = 0; i < 4999; ++i) {
        HoldKey(display, window, "F2", false);
        HoldKey(display, window, "F2", true);
    }
    HoldKey(display, window, "F2", false);
    const Picture during = Capture(display, window);
    EXPECT_GT(LitPixels(during), 5000) << "still drawing";
    PressKey(display, window, "Escape");
    // Allows more time than the other tests, since Escape comes behind whatever is left of the
    // storm.
    EXPECT_EQ(WaitForExit(program, 20), 0);
}

TEST_F(ProgramTest, TwoHundredSwitchesLeaveNothingBehind) {
    Start("512x384x16");
    Window window = OpenWindowed();
    ASSERT_NE(window, 0u);
    // The first ten switches may still fill caches, so growth is measured from there. Both
    // readings follow an even number of switches, so both find the program in the same mode.
    int residentAfterTen = 0;
    for (int i = 1; i <= 200; ++i) {
        // Waits for a frame before every switch, so that each new context has really been drawn
        // with before it is thrown away.
        DrawnPicture(display, window);
        PressKey(display, window, "F1");
        ASSERT_TRUE(WaitUntilGone(display, window, 10)) << "switch " << i;
        window = WaitForWindow(display, "Drissa v1.1", 10);
        ASSERT_NE(window, 0u) << "switch " << i;
        if (i == 10) residentAfterTen = ResidentKiB(program.pid);
    }
    DrawnPicture(display, window);
    // The limit below spreads 2,048 KiB over 190 switches, so a steady leak of about 11 KiB a
    // switch is enough to fail.
    const int residentAfter200 = ResidentKiB(program.pid);
#if !defined(__SANITIZE_ADDRESS__)
    // Under AddressSanitizer freed memory is held in quarantine, so only the plain build's
    // figure says anything about leaks.
    EXPECT_LE(residentAfter200 - residentAfterTen, 2048)
        << residentAfterTen << " KiB after 10 switches, " << residentAfter200 << " after 200";
#endif
    std::printf("resident memory: %d KiB after 10 switches, %d KiB after 200\n", residentAfterTen,
                residentAfter200);
    EXPECT_EQ(OurWindows(display), 1);
    EXPECT_GT(LitPixels(DrawnPicture(display, window)), 5000);
    PressKey(display, window, "Escape");
    EXPECT_EQ(WaitForExit(program, 10), 0);
}

TEST(ProgramWithoutDisplay, SaysSoAndEndsWithOne) {
    for (const char *where : {"", ":191"}) {
        setenv("DISPLAY", where, 1);
        const auto start = std::chrono::steady_clock::now();
        Program program = StartProgram();
        const int code = WaitForExit(program, 5);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(code, 1) << "DISPLAY=" << where;
        EXPECT_LT(seconds, 1.0);
        const std::string error = ErrorText(program);
        // Exactly one line break: the reason is a single line, with nothing else printed around
        // it.
        EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
        EXPECT_NE(error.find("cannot open the display"), std::string::npos) << error;
        // There is no fixture here to clean up, so each round releases its own program.
        ForgetProgram(program);
    }
}

} // namespace
