// The real program on a private X server, answered and driven through its real windows and
// keys, and looked at through its real pixels.
#include "support/command.h"
#include "support/desktop_fixture.h"
#include "support/wait.h"
#include "support/xserver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const std::string startBox =
    "Start FullScreen?|Would You Like To Run In Fullscreen Mode? (For speed, choose No)|2";
const std::string fallbackBox = "Tovik GL|The Requested Fullscreen Mode Is Not Supported "
                                "By\\nYour Video Card. Use Windowed Mode Instead?|2";
const std::string closeBox = "ERROR|Program Will Now Close.|1";

class ProgramTest : public DesktopTest {
  protected:
    // Skips the test where a window manager is asked for and cannot run: called through
    // ASSERT_NO_SKIP_OR_FATAL_FAILURE, so that the test ends there.
    void Start(const std::string &screen, bool withWindowManager = false,
               const Launch &launch = {}) {
        ASSERT_NO_SKIP_OR_FATAL_FAILURE(Connect(StartXvfb(screen)));
        if (withWindowManager) {
            manager = StartWindowManager(display);
            if (manager < 0) SKIP_UNLESS_CI("openbox could not manage the screen here");
        }
        program = StartProgram(launch);
    }
    Window OpenWindowed() {
        Answer("Start FullScreen?", "Escape");
        return WaitForWindow(display, "Purlen 1.2", patience);
    }
};

// Waits until the window shows what the condition looks for in a picture.
template <typename Condition>
::testing::AssertionResult Shows(Display *display, Window window, const std::string &what,
                                 Condition condition, double seconds = patience) {
    return WaitFor(what, seconds, [&] { return condition(Capture(display, window)); });
}

TEST_F(ProgramTest, NoGivesAWindowThatRainsAndEscEnds) {
    ASSERT_NO_SKIP_OR_FATAL_FAILURE(Start("1024x768x24"));
    const Window window = OpenWindowed();
    ASSERT_NE(window, 0u);
    ASSERT_FALSE(BoxesShown(program).empty());
    EXPECT_EQ(BoxesShown(program)[0], startBox);

    EXPECT_TRUE(IsSized(display, window, 512, 384));

    const Picture first = DrawnPicture(display, window);
    EXPECT_GT(LitPixels(first), 10000);
    EXPECT_TRUE(Shows(display, window, "the picture to move",
                      [&](const Picture &p) { return p.pixels != first.pixels; }));

    // F3 draws wireframe: the gaps between the lines are black.
    const int filled = LitPixels(Capture(display, window));
    PressKey(display, window, "F3");
    int wire = 0;
    EXPECT_TRUE(Shows(display, window, "wireframe after F3 (under 9/10 of the lit pixels)",
                      [&](const Picture &p) { return (wire = LitPixels(p)) < filled * 9 / 10; }));
    PressKey(display, window, "F4");
    EXPECT_TRUE(Shows(display, window, "filled drawing again after F4",
                      [&](const Picture &p) { return LitPixels(p) > wire * 11 / 10; }));

    // Held down, F2 drops rain at the keyboard's repeat rate. The timer alone drops one drop a
    // second, which falls for 20 frames: two of its drops are never in the air together
    // unless frames take over 50 ms, and then the held key drops one every frame.
    HoldKey(display, window, "F2", true);
    EXPECT_TRUE(Shows(display, window, "two drop lines in the air at once while F2 is held",
                      [](const Picture &p) { return DropLines(p) >= 2; }));
    HoldKey(display, window, "F2", false);

    PressKey(display, window, "Escape");
    EXPECT_EQ(WaitForExit(program, patience), 0);
    EXPECT_FALSE(WindowExists(display, "Purlen 1.2"));
    EXPECT_EQ(BoxesShown(program).size(), 1u) << "no shutdown error is shown";
}

// Shading steps on the surface, in several pictures in a row: none at all while one normal
// stands for the whole surface.
auto FlatFor(int pictures) {
    return [pictures, run = 0](const Picture &p) mutable {
        run = ShadingSteps(p) < 1.0 ? run + 1 : 0;
        return run >= pictures;
    };
}
bool Shaded(const Picture &p) {
    return ShadingSteps(p) > 20.0;
}

TEST_F(ProgramTest, NormalModesChangeTheShading) {
    ASSERT_NO_SKIP_OR_FATAL_FAILURE(Start("1024x768x24"));
    const Window window = OpenWindowed();
    ASSERT_NE(window, 0u);
    DrawnPicture(display, window);
    // Rain of one kind throughout: every picture below is taken while it falls.
    rain = StartRain(display, window);
    ASSERT_TRUE(Shows(display, window, "drops in the air while F2 is tapped",
                      [](const Picture &p) { return GreyPixels(p) > 5; }));
    // Per-corner normals shade the ripples, but not at every swing angle: each wait below
    // covers a whole swing.
    EXPECT_TRUE(Shows(display, window, "shading by per-corner normals", Shaded));
    // F7 and F8: no normals at all, so the surface keeps the one it was given last.
    PressKey(display, window, "F7");
    PressKey(display, window, "F8");
    EXPECT_TRUE(Shows(display, window, "an unshaded surface after F7 and F8", FlatFor(10)));
    // F7 brings the per-corner normals back.
    PressKey(display, window, "F7");
    EXPECT_TRUE(Shows(display, window, "per-corner shading again after F7", Shaded));
    PressKey(display, window, "F7");
    EXPECT_TRUE(Shows(display, window, "an unshaded surface after F7 again", FlatFor(10)));
    // F8 alone gives one normal per cell, which shades too.
    PressKey(display, window, "F8");
    EXPECT_TRUE(Shows(display, window, "per-cell shading after F8", Shaded));
    StopRain(rain);
    PressKey(display, window, "Escape");
    EXPECT_EQ(WaitForExit(program, patience), 0);
}

TEST_F(ProgramTest, AClickAndADragOnTheWaterSplashWhereTheyPoint) {
    ASSERT_NO_SKIP_OR_FATAL_FAILURE(Start("1024x768x24"));
    const Window window = OpenWindowed();
    ASSERT_NE(window, 0u);
    DrawnPicture(display, window);
    // The surface is still calm this soon after the start, and a raindrop rarely lands so
    // near: the steps of shading around the point come from the splash.
    constexpr int half = 16;
    double x = 0.0, y = 0.0; // unused: the trail's splashes overlap
    const auto calmAt = [&](int px, int py) {
        return StepsAround(Capture(display, window), px, py, half, x, y);
    };
    EXPECT_TRUE(ClickSplashesThere(display, window, 256, 220));

    // A drag across the water, each step drawn before the next (two new pictures after it, so
    // that the program has read it): a trail along it.
    const int trail[] = {200, 255, 310};
    double calmOnTrail[3] = {};
    for (int i = 0; i < 3; ++i)
        calmOnTrail[i] = calmAt(trail[i], 270);
    PointerTo(display, window, 180, 270);
    HoldButton(display, true);
    for (int px = 180; px <= 330; px += 6) {
        PointerTo(display, window, px, 270);
        for (int shown = 0; shown < 2; ++shown) {
            const Picture last = Capture(display, window);
            ASSERT_TRUE(Shows(display, window, "a new frame after a step of the drag",
                              [&](const Picture &p) { return p.pixels != last.pixels; }));
        }
    }
    HoldButton(display, false);
    // The first of them may have calmed down again by the time the last one shows.
    bool splashed[3] = {};
    EXPECT_TRUE(Shows(display, window, "a splash at each of three points on the drag's way",
                      [&](const Picture &p) {
                          for (int i = 0; i < 3; ++i)
                              splashed[i] |= StepsAround(p, trail[i], 270, half, x, y) >
                                             calmOnTrail[i] + 2000.0;
                          return splashed[0] && splashed[1] && splashed[2];
                      }))
        << "splashed: " << splashed[0] << splashed[1] << splashed[2];

    PressKey(display, window, "Escape");
    EXPECT_EQ(WaitForExit(program, patience), 0);
}

// The points of the grid that a record of the trace build's fresh splashes names, from a
// line on, as one set.
std::set<std::pair<int, int>> FreshSplashes(const std::vector<std::string> &lines, size_t from) {
    std::set<std::pair<int, int>> points;
    for (size_t i = from; i < lines.size(); ++i) {
        std::istringstream words(lines[i]);
        std::string word;
        words >> word; // the frame
        int row = 0, column = 0;
        char comma = 0;
        while (words >> row >> comma >> column)
            points.emplace(row, column);
    }
    return points;
}

// The widest reach, in grid points along rows or columns, of a piece of the set whose points
// join side by side.
int WidestJoinedPiece(const std::set<std::pair<int, int>> &points) {
    std::set<std::pair<int, int>> left = points;
    int widest = 0;
    while (!left.empty()) {
        std::vector<std::pair<int, int>> piece = {*left.begin()};
        left.erase(left.begin());
        int rowLow = piece[0].first, rowHigh = rowLow, columnLow = piece[0].second,
            columnHigh = columnLow;
        for (size_t i = 0; i < piece.size(); ++i) {
            const auto [row, column] = piece[i];
            rowLow = std::min(rowLow, row);
            rowHigh = std::max(rowHigh, row);
            columnLow = std::min(columnLow, column);
            columnHigh = std::max(columnHigh, column);
            for (const auto &next : {std::pair(row - 1, column), std::pair(row + 1, column),
                                     std::pair(row, column - 1), std::pair(row, column + 1)}) {
                if (left.erase(next)) piece.push_back(next);
            }
        }
        widest = std::max({widest, rowHigh - rowLow, columnHigh - columnLow});
    }
    return widest;
}

// A fast stroke along the window's row y from x0 to x1 of the trace build's window, its moves
// spread evenly over the given seconds with the button held throughout. What the person sees:
// the water disturbed all along the stroke, each point of it every 4 pixels (the steps of
// shading around it, or 8 to 24 pixels above where raised water is drawn, risen over the calm
// picture before) in some picture since. A splash only at each frame's last point is soon
// joined so by its rings, at 250 frames a second in 3 or 4 frames, and a flat trail's fresh
// walls catch the light only in places, so the pictures cannot tell the two apart in time; the
// trace build's record of the frames' fresh splashes can: the splashes of the stroke join side
// by side into one piece as long as the stroke, where separate splashes leave blocks of 3.
::testing::AssertionResult StrokeLeavesATrail(Display *display, Window window,
                                              const std::string &splashes, int x0, int x1, int y,
                                              int moves, double seconds) {
    constexpr int sample = 4, half = 6;
    constexpr double risen = 1500.0;
    const int lifts[] = {0, 8, 16, 24};
    const int way = x1 > x0 ? 1 : -1;
    std::vector<int> xs;
    for (int x = x0; (x1 - x) * way >= 0; x += sample * way)
        xs.push_back(x);
    const int top = y - lifts[std::size(lifts) - 1] - half - 1, rows = y + half + 2 - top;
    double cx = 0.0, cy = 0.0;
    std::vector<double> calm;
    const Picture before = Capture(display, window, top, rows);
    for (int x : xs) {
        for (int lift : lifts)
            calm.push_back(StepsAround(before, x, y - lift - top, half, cx, cy));
    }
    const size_t earlier = LinesOf(FileText(splashes)).size();

    PointerTo(display, window, x0, y);
    HoldButton(display, true);
    for (int i = 1; i <= moves; ++i) {
        Pause(seconds / moves);
        PointerTo(display, window, x0 + (x1 - x0) * i / moves, y);
    }
    HoldButton(display, false);

    std::vector<bool> disturbed(xs.size());
    const auto allAlong = [&] {
        const Picture p = Capture(display, window, top, rows);
        for (size_t i = 0; i < xs.size(); ++i) {
            for (size_t k = 0; k < std::size(lifts); ++k) {
                disturbed[i] =
                    disturbed[i] || StepsAround(p, xs[i], y - lifts[k] - top, half, cx, cy) -
                                            calm[i * std::size(lifts) + k] >
                                        risen;
            }
        }
        return std::all_of(disturbed.begin(), disturbed.end(), [](bool d) { return d; });
    };
    const auto seen = WaitFor("the water disturbed all along the stroke", patience, allAlong);
    if (!seen) return seen;
    // The stroke's 250 pixels cross some 50 grid points on the diagonal or along a side.
    const int widest = WidestJoinedPiece(FreshSplashes(LinesOf(FileText(splashes)), earlier));
    if (widest < 35)
        return ::testing::AssertionFailure()
               << "the stroke's splashes joined over " << widest << " grid points at the most";
    return ::testing::AssertionSuccess();
}

// Along the row through the middle of the water, where a stroke of 250 pixels stays on it at
// every swing: a drag in 120 ms, in three moves, and a flick back of four in 30 ms.
class ProgramStrokeTest : public ProgramTest {
  protected:
    void Run(int x0, int x1, int moves, double seconds) {
        char boxTemplate[] = "/tmp/rainfield-boxes-XXXXXX";
        close(mkstemp(boxTemplate));
        char splashTemplate[] = "/tmp/rainfield-splashes-XXXXXX";
        close(mkstemp(splashTemplate));
        splashes = splashTemplate;
        // The trace build, with the message-box spy that the built program gets.
        ASSERT_NO_SKIP_OR_FATAL_FAILURE(
            Start("1024x768x24", false,
                  {.binary = RAINFIELD_TRACE_BINARY,
                   .environment = {{"RAINFIELD_SPLASHES", splashes},
                                   {"RAINFIELD_MSGBOX_LOG", boxTemplate},
                                   {"LD_PRELOAD", RAINFIELD_SPY}}}));
        program.boxLog = boxTemplate;
        const Window window = OpenWindowed();
        ASSERT_NE(window, 0u);
        DrawnPicture(display, window);
        EXPECT_TRUE(StrokeLeavesATrail(display, window, splashes, x0, x1, 192, moves, seconds));
        PressKey(display, window, "Escape");
        EXPECT_EQ(WaitForExit(program, patience), 0);
    }
    void TearDown() override {
        ProgramTest::TearDown();
        if (!splashes.empty()) unlink(splashes.c_str());
    }
    std::string splashes;
};

TEST_F(ProgramStrokeTest, AFastDragLeavesATrailAllAlongItsWay) {
    Run(110, 360, 3, 0.12);
}

TEST_F(ProgramStrokeTest, AFlickLeavesATrailAllAlongItsWay) {
    Run(380, 130, 4, 0.03);
}

TEST_F(ProgramTest, MinimisedAndRestoredUnderAWindowManager) {
    ASSERT_NO_SKIP_OR_FATAL_FAILURE(Start("1024x768x24", true));
    const Window window = OpenWindowed();
    ASSERT_NE(window, 0u);
    DrawnPicture(display, window);
    Minimise(display, window);
    ASSERT_TRUE(WaitFor("the window to be minimised", patience,
                        [&] { return IsMinimised(display, window); }));
    // It stays minimised a while, as a person's window would; nothing is measured meanwhile.
    Pause(0.5);
    Restore(display, window);
    ASSERT_TRUE(WaitFor("the window to be restored", patience,
                        [&] { return !IsMinimised(display, window); }));
    // Frames resume at the full size: the viewport came back with the restore.
    const Picture first = DrawnPicture(display, window);
    EXPECT_GT(LitPixels(first), 5000);
    EXPECT_TRUE(Shows(display, window, "the picture to move again",
                      [&](const Picture &p) { return p.pixels != first.pixels; }));
    EXPECT_TRUE(IsSized(display, window, 512, 384));
    PressKey(display, window, "Escape");
    EXPECT_EQ(WaitForExit(program, patience), 0);
}

TEST_F(ProgramTest, CloseBoxEndsWithZero) {
    ASSERT_NO_SKIP_OR_FATAL_FAILURE(Start("1024x768x24"));
    const Window window = OpenWindowed();
    ASSERT_NE(window, 0u);
    DrawnPicture(display, window);
    CloseBox(display, window);
    EXPECT_EQ(WaitForExit(program, patience), 0);
    EXPECT_EQ(BoxesShown(program).size(), 1u);
}

// Every way of ending it, windowed and fullscreen, goes through the shell's own close: the
// trace build records the shell's calls (support/message_trace.h), so that the layer's own
// shut-down, which would give back the same things, cannot stand in for it.
struct Ending {
    const char *name;
    int signal; // 0: Esc
    bool fullscreen;
};

const Ending endings[] = {
    {"Esc_windowed", 0, false},
    {"SIGINT_windowed", SIGINT, false},
    {"SIGTERM_windowed", SIGTERM, false},
    {"SIGHUP_windowed", SIGHUP, false},
    {"Esc_fullscreen", 0, true},
    {"SIGINT_fullscreen", SIGINT, true},
    {"SIGTERM_fullscreen", SIGTERM, true},
    {"SIGHUP_fullscreen", SIGHUP, true},
};

// Named in a failure by its case.
void PrintTo(const Ending &ending, std::ostream *out) {
    *out << ending.name;
}

// The calls of one opening, as the trace build records them.
const std::vector<std::string> windowedOpening = {"1 wglMakeCurrent(dc, rc) = 1"};
const std::vector<std::string> fullscreenOpening = {
    "1 ChangeDisplaySettingsA(512x384x16, CDS_FULLSCREEN) = 0", "1 ShowCursor(FALSE) = -1",
    "1 wglMakeCurrent(dc, rc) = 1"};
// And of the close: each handle given back once, the last made first.
const std::vector<std::string> fullscreenClose = {"1 ChangeDisplaySettingsA(NULL, 0) = 0",
                                                  "1 ShowCursor(TRUE) = 0"};
const std::vector<std::string> windowClose = {
    "1 wglMakeCurrent(NULL, NULL) = 1", "1 wglDeleteContext(rc) = 1", "1 ReleaseDC(window, dc) = 1",
    "1 DestroyWindow(window) = 1", "1 UnregisterClassA(OpenGL, instance) = 1"};

std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

class ProgramEnding : public ProgramTest, public ::testing::WithParamInterface<Ending> {
  protected:
    void SetUp() override {
        // Fullscreen where the mode really changes: on Xvfb, which has only its one, it is
        // emulated.
        if (GetParam().fullscreen) {
            ASSERT_NO_SKIP_OR_FATAL_FAILURE(ConnectDummyXorg());
        } else {
            ASSERT_NO_SKIP_OR_FATAL_FAILURE(Connect(StartXvfb("1024x768x24")));
        }
        char callTemplate[] = "/tmp/rainfield-calls-XXXXXX";
        close(mkstemp(callTemplate));
        calls = callTemplate;
        char boxTemplate[] = "/tmp/rainfield-boxes-XXXXXX";
        close(mkstemp(boxTemplate));
        // The trace build, with the message-box spy that the built program gets.
        program = StartProgram({.binary = RAINFIELD_TRACE_BINARY,
                                .environment = {{"RAINFIELD_CALLS", calls},
                                                {"RAINFIELD_MSGBOX_LOG", boxTemplate},
                                                {"LD_PRELOAD", RAINFIELD_SPY}}});
        program.boxLog = boxTemplate;
    }
    void TearDown() override {
        ProgramTest::TearDown();
        if (!calls.empty()) unlink(calls.c_str());
    }
    std::vector<std::string> Calls() const { return LinesOf(FileText(calls)); }

    std::string calls;
};

TEST_P(ProgramEnding, GoesThroughTheNormalClose) {
    const Ending &ending = GetParam();
    Answer("Start FullScreen?", ending.fullscreen ? "Return" : "Escape");
    const Window window = WaitForDrawnWindow(display, "Purlen 1.2");
    ASSERT_NE(window, 0u);
    if (ending.fullscreen) {
        ASSERT_TRUE(ScreenBecomes(display, 512, 384, patience));
    }
    // Nothing given back yet: whatever is, is given back by the ending.
    const std::vector<std::string> opening =
        ending.fullscreen ? fullscreenOpening : windowedOpening;
    ASSERT_EQ(Calls(), opening) << "the shell's calls before the ending";

    if (ending.signal) {
        kill(program.pid, ending.signal);
    } else {
        PressKey(display, window, "Escape");
    }
    EXPECT_EQ(WaitForExit(program, patience), 0);
    EXPECT_EQ(Calls(), ending.fullscreen ? Joined({opening, fullscreenClose, windowClose})
                                         : Joined({opening, windowClose}))
        << "the shell's calls, in order";
    EXPECT_EQ(BoxesShown(program).size(), 1u) << "no shutdown error is shown";
    if (ending.fullscreen) {
        EXPECT_TRUE(ScreenBecomes(display, 1024, 768, patience));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryWay, ProgramEnding, ::testing::ValuesIn(endings),
                         [](const ::testing::TestParamInfo<Ending> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(ProgramTest, YesOnAMatchingScreenIsFullscreenAndF1Switches) {
    ASSERT_NO_SKIP_OR_FATAL_FAILURE(Start("512x384x16"));
    Answer("Start FullScreen?", "Return");
    Window window = WaitForWindow(display, "Purlen 1.2", patience);
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(IsAtCorner(display, window));
    EXPECT_TRUE(IsSized(display, window, 512, 384));
    EXPECT_EQ(BoxesShown(program).size(), 1u) << "no fallback question";
    EXPECT_TRUE(CursorBecomes(display, window, true));

    // F1: windowed, under the second title, with the window's frame offset.
    DrawnPicture(display, window);
    window = SwitchWithF1(display, window);
    ASSERT_NE(window, 0u);
    EXPECT_FALSE(WindowExists(display, "Purlen 1.2"));
    EXPECT_TRUE(IsSized(display, window, 512, 384));
    EXPECT_FALSE(IsAtCorner(display, window)) << "inside the frame a window has";
    EXPECT_TRUE(CursorBecomes(display, window, false)) << "the cursor is back in a window";

    // F3 then F1: wireframe does not survive the new context.
    const int filled = LitPixels(DrawnPicture(display, window));
    PressKey(display, window, "F3");
    int wire = 0;
    EXPECT_TRUE(Shows(display, window, "wireframe after F3 (under 9/10 of the lit pixels)",
                      [&](const Picture &p) { return (wire = LitPixels(p)) < filled * 9 / 10; }));
    window = SwitchWithF1(display, window);
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(IsAtCorner(display, window)) << "fullscreen again";
    EXPECT_TRUE(Shows(display, window, "filled drawing in the new context",
                      [&](const Picture &p) { return LitPixels(p) > wire * 11 / 10; }));

    PressKey(display, window, "Escape");
    EXPECT_EQ(WaitForExit(program, patience), 0);
}

// On a screen without 512 x 384 the mode is emulated: the picture drawn at 960 x 720 between
// black bars. A click on the zoomed picture splashes where it points on it.
TEST_F(ProgramTest, AClickOnTheZoomedPictureSplashesWhereItPoints) {
    ASSERT_NO_SKIP_OR_FATAL_FAILURE(Start("1280x720x24"));
    Answer("Start FullScreen?", "Return");
    const Window window = WaitForWindow(display, "Purlen 1.2", patience);
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(IsSized(display, window, 1280, 720));
    DrawnPicture(display, window);
    // The program's point 140,225, off the middle, where the bars move it if left in.
    EXPECT_TRUE(ClickSplashesThere(display, window, 160 + 140 * 15 / 8, 225 * 15 / 8, 15.0 / 8));
    PressKey(display, window, "Escape");
    EXPECT_EQ(WaitForExit(program, patience), 0);
}

// A screen smaller than 512 x 384 can hold no such mode, switched or emulated.
TEST_F(ProgramTest, FallbackQuestionOnAScreenTooSmallForTheMode) {
    ASSERT_NO_SKIP_OR_FATAL_FAILURE(Start("320x240x24"));
    Answer("Start FullScreen?", "Return");
    Answer("Tovik GL", "Return");
    const Window window = WaitForWindow(display, "Purlen 1.2", patience);
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(IsSized(display, window, 512, 384));
    auto boxes = BoxesShown(program);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], fallbackBox);
    // Keys go to a window that draws: one pressed before the loop runs would be read only
    // with its release, and come to nothing.
    DrawnPicture(display, window);
    // F1 asks for the mode again, and meets the offer again.
    HoldKey(display, window, "F1", true);
    ASSERT_TRUE(WaitUntilGone(display, window, patience));
    HoldKey(display, window, "F1", false);
    Answer("Tovik GL", "Return");
    const Window reopened = WaitForWindow(display, "Drissa v1.1", patience);
    ASSERT_NE(reopened, 0u);
    EXPECT_TRUE(IsSized(display, reopened, 512, 384));
    boxes = BoxesShown(program);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[2], fallbackBox);
    DrawnPicture(display, reopened);
    PressKey(display, reopened, "Escape");
    EXPECT_EQ(WaitForExit(program, patience), 0);
}

TEST_F(ProgramTest, RefusedFallbackClosesWithOne) {
    ASSERT_NO_SKIP_OR_FATAL_FAILURE(Start("320x240x24"));
    Answer("Start FullScreen?", "Return");
    Answer("Tovik GL", "Escape");
    Answer("ERROR", "Return");
    EXPECT_EQ(WaitForExit(program, patience), 1);
    const auto boxes = BoxesShown(program);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[1], fallbackBox);
    EXPECT_EQ(boxes[2], closeBox);
}

// How soon it ends is a figure of the benchmarks (bench/exit_bench), not a bound here.
TEST_F(ProgramTest, LosingTheXServerEndsItWithAReason) {
    Start("1024x768x24");
    const Window window = OpenWindowed();
    ASSERT_NE(window, 0u);
    DrawnPicture(display, window);
    DisconnectDesktop(display);
    display = nullptr;
    StopXServer(server);
    const int code = WaitForExit(program, patience);
    EXPECT_GT(code, 0);
    EXPECT_LT(code, 128) << "ended by a signal";
    const std::string error = ErrorText(program);
    EXPECT_TRUE(SaysXServerLost(error)) << error;
}

TEST_F(ProgramTest, KeyStormLeavesItResponsive) {
    ASSERT_NO_SKIP_OR_FATAL_FAILURE(Start("1024x768x24"));
    const Window window = OpenWindowed();
    ASSERT_NE(window, 0u);
    DrawnPicture(display, window);
    // 10,000 key events of F2, as fast as XTest sends them, then Esc.
    HoldKey(display, window, "F2", true);
    for (int i = 0; i < 4999; ++i) {
        HoldKey(display, window, "F2", false);
        HoldKey(display, window, "F2", true);
    }
    HoldKey(display, window, "F2", false);
    // The last frame stays on the screen if the program hangs: it must go on drawing.
    const Picture after = Capture(display, window);
    EXPECT_TRUE(Shows(display, window, "frames still drawn after the storm", [&](const Picture &p) {
        return LitPixels(p) > 5000 && p.pixels != after.pixels;
    }));
    PressKey(display, window, "Escape");
    EXPECT_EQ(WaitForExit(program, patience), 0);
}

// The median of some readings of resident memory.
int MedianKiB(std::vector<int> readings) {
    std::sort(readings.begin(), readings.end());
    return readings.empty() ? -1 : readings[readings.size() / 2];
}

TEST_F(ProgramTest, TwoHundredSwitchesLeaveNothingBehind) {
    // The program writes its resident memory as each new context is made: at the same point
    // of every switch, with the allocator's free pages given back.
    char memoryLog[] = "/tmp/rainfield-memory-XXXXXX";
    close(mkstemp(memoryLog));
    ASSERT_NO_SKIP_OR_FATAL_FAILURE(
        Start("512x384x16", false, {.environment = {{"RAINFIELD_MEMORY_LOG", memoryLog}}}));
    Window window = OpenWindowed();
    ASSERT_NE(window, 0u);
    for (int i = 1; i <= 200; ++i) {
        DrawnPicture(display, window);
        window = SwitchWithF1(display, window);
        ASSERT_NE(window, 0u) << "switch " << i;
    }
    EXPECT_EQ(OurWindows(display), 1);
    EXPECT_GT(LitPixels(DrawnPicture(display, window)), 5000);
    PressKey(display, window, "Escape");
    EXPECT_EQ(WaitForExit(program, patience), 0);

    // Warm-up (SDL's, Mesa's and the C library's own caches) goes on for some dozen switches;
    // growth is measured after it, from switches 41 to 50 to switches 191 to 200. The first
    // reading is the first opening's.
    std::vector<int> readings;
    std::ifstream in(memoryLog);
    for (int kib = 0; in >> kib;)
        readings.push_back(kib);
    unlink(memoryLog);
    ASSERT_EQ(readings.size(), 201u) << "one reading for each context";
    const int about50 = MedianKiB({readings.begin() + 41, readings.begin() + 51});
    const int about200 = MedianKiB({readings.begin() + 191, readings.end()});
    std::printf("resident memory: %d KiB about the 50th switch, %d KiB about the 200th\n", about50,
                about200);
#if !defined(__SANITIZE_ADDRESS__)
    // Under AddressSanitizer freed memory is held in quarantine, so only the plain build's
    // figure says anything about leaks. A leak of 10 KiB a switch would add 1,500 KiB.
    EXPECT_LE(about200 - about50, 1024)
        << about50 << " KiB about the 50th switch, " << about200 << " about the 200th";
#endif
}

// A D-Bus session bus of the test's own, with the address it listens at; ended with the test.
struct SessionBus {
    pid_t pid = -1;
    std::string address;
};

SessionBus StartSessionBus() {
    SessionBus bus;
    int out[2] = {-1, -1};
    if (pipe(out) != 0) return bus;
    bus.pid = fork();
    if (bus.pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--print-address=1",
               static_cast<char *>(nullptr));
        _exit(127);
    }
    close(out[1]);
    char c = 0;
    while (read(out[0], &c, 1) == 1 && c != '\n')
        bus.address += c;
    close(out[0]);
    return bus;
}

// The unique names on the bus: one for each connection to it.
int Connections(const SessionBus &bus) {
    const CommandResult names = RunCommand({"dbus-send", "--bus=" + bus.address, "--print-reply",
                                            "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                                            "org.freedesktop.DBus.ListNames"},
                                           patience);
    int count = 0;
    for (size_t at = names.output.find("\":"); at != std::string::npos;
         at = names.output.find("\":", at + 1))
        ++count;
    return count;
}

// Where the session has no D-Bus bus (a bare X server), the program starts no daemon of its own
// that outlives it, nor anything else: no process that carries the mark given to it is left
// once it has ended. Where the session has one, the program uses it, and leaves it running.
TEST_F(ProgramTest, LeavesNoProcessBehindWithOrWithoutASessionBus) {
    char runtime[] = "/tmp/rainfield-runtime-XXXXXX";
    ASSERT_NE(mkdtemp(runtime), nullptr);
    const std::string mark = "RAINFIELD_TEST_MARK=" + std::to_string(getpid()) + "-bare";
    ASSERT_NO_SKIP_OR_FATAL_FAILURE(
        Start("1024x768x24", false,
              {.environment = {{mark.substr(0, mark.find('=')), mark.substr(mark.find('=') + 1)},
                               {"XDG_RUNTIME_DIR", runtime}},
               .unset = {"DBUS_SESSION_BUS_ADDRESS"}}));
    Window window = OpenWindowed();
    ASSERT_NE(window, 0u);
    DrawnPicture(display, window);
    PressKey(display, window, "Escape");
    EXPECT_EQ(WaitForExit(program, patience), 0);
    EXPECT_EQ(ProcessesMarked(mark), std::vector<pid_t>{}) << "processes left behind";
    rmdir(runtime);

    const SessionBus bus = StartSessionBus();
    // Ended however the test goes on.
    const struct Ender {
        pid_t pid;
        ~Ender() {
            if (pid > 0) kill(pid, SIGTERM), waitpid(pid, nullptr, 0);
        }
    } ender{bus.pid};
    ASSERT_FALSE(bus.address.empty()) << "dbus-daemon --session gave no address";
    const int before = Connections(bus);
    ForgetProgram(program);
    program = StartProgram({.environment = {{"DBUS_SESSION_BUS_ADDRESS", bus.address}}});
    window = OpenWindowed();
    ASSERT_NE(window, 0u);
    DrawnPicture(display, window);
    EXPECT_GT(Connections(bus), before) << "the program connected to the session bus";
    PressKey(display, window, "Escape");
    EXPECT_EQ(WaitForExit(program, patience), 0);
    EXPECT_FALSE(RunsNoProgram(bus.pid)) << "the session bus's daemon still runs";
}

TEST(ProgramWithoutDisplay, SaysSoAndEndsWithOne) {
    for (const char *where : {"", ":191"}) {
        SCOPED_TRACE(std::string("DISPLAY=") + where);
        setenv("DISPLAY", where, 1);
        Program program = StartProgram();
        // How soon it ends is a figure of the benchmarks (bench/exit_bench).
        const int code = WaitForExit(program, patience);
        EXPECT_EQ(code, 1);
        const std::string error = ErrorText(program);
        EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
        EXPECT_NE(error.find("cannot open the display"), std::string::npos) << error;
        ForgetProgram(program);
    }
}

} // namespace
