// WinMain and its loop, run whole inside the test: the start question, the exit codes, the
// priority of messages over frames, the commands acted on once per idle turn, the minimised
// state and the F1 switch. Messages are injected ahead of the real window's, an idle turn
// where the test says so, and every platform call is recorded (support/platform_recorder.h).
#include "support/platform_environment.h"
#include "support/platform_recorder.h"
#include "support/program_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

class MainLoopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        StartAfresh();
        ResetRecording();
        // No to the start question: a window of the test's screen.
        answers = {IDNO};
    }
    static int RunWinMain() {
        char noCommandLine[] = "";
        return WinMain(nullptr, nullptr, noCommandLine, SW_SHOW);
    }
};

MSG Message(UINT message, WPARAM wParam, LPARAM lParam = 0) {
    MSG m{};
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    return m;
}

int DropsJustPlaced() {
    int fresh = 0;
    for (const auto &row : dropHeights) {
        for (float d : row)
            fresh += d == 100.0f;
    }
    return fresh;
}

// The pointer's messages as a layer gives them, at a point of the client area.
MSG Pointer(UINT message, int x, int y) {
    return Message(message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON,
                   MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
}

// The surface after a run of WinMain given these messages and then Esc, from a field already
// rippled (the same for every run, and no drop in the air, so no rand() is drawn).
struct Surfaces {
    HeightGrid newest, prior;
    bool operator==(const Surfaces &) const = default;
};
Surfaces RunWithPointer(std::vector<MSG> messages) {
    StartAfresh();
    ResetRecording();
    answers = {IDNO};
    for (int i = 20; i < 80; i += 7)
        surfaceHeights[i][100 - i] = 0.25f * static_cast<float>(i % 5);
    injected.assign(messages.begin(), messages.end());
    injected.push_back(KeyDown(VK_ESCAPE));
    injected.push_back(IdleTurn());
    char noCommandLine[] = "";
    EXPECT_EQ(WinMain(nullptr, nullptr, noCommandLine, SW_SHOW), 0);
    return {surfaceHeights, priorHeights};
}

TEST_F(MainLoopTest, APressOnTheWaterSplashesOnceAndHoldingStillNoMore) {
    const MSG down = Pointer(WM_LBUTTONDOWN, 256, 220), up = Pointer(WM_LBUTTONUP, 256, 220);
    const Surfaces none = RunWithPointer({IdleTurn(), IdleTurn(), IdleTurn(), IdleTurn()});
    const Surfaces click =
        RunWithPointer({down, IdleTurn(), IdleTurn(), IdleTurn(), up, IdleTurn()});
    EXPECT_NE(click, none) << "the press made no splash";
    // Where it pointed: the highest point of the ripple, two frames on, is the point picked.
    int bestRow = 0, bestColumn = 0;
    for (int r = 0; r < gridSize; ++r) {
        for (int c = 0; c < gridSize; ++c) {
            if (std::abs(click.prior[r][c] - none.prior[r][c]) >
                std::abs(click.prior[bestRow][bestColumn] - none.prior[bestRow][bestColumn])) {
                bestRow = r;
                bestColumn = c;
            }
        }
    }
    int row = -1, column = -1;
    ASSERT_TRUE(PickSurfacePointAt(256, 220, 512, 384, SwingAngle(-1), row, column));
    EXPECT_LE(std::abs(bestRow - row), 1) << bestRow << " for " << row;
    EXPECT_LE(std::abs(bestColumn - column), 1) << bestColumn << " for " << column;
    // Held still, with moves that stay on the point, and released: nothing more.
    const MSG still = Pointer(WM_MOUSEMOVE, 256, 220);
    EXPECT_EQ(RunWithPointer(
                  {down, IdleTurn(), still, IdleTurn(), still, still, IdleTurn(), up, IdleTurn()}),
              click)
        << "holding still splashed again";
    // Dragged a pixel at a time, staying on one point (at the swings of the frames it is
    // picked in, -1 then 0 degrees): one splash, as a press alone there makes.
    for (const auto &[x, swing] : {std::pair{254, -1}, {255, 0}, {254, 0}}) {
        ASSERT_TRUE(PickSurfacePointAt(x, 221, 512, 384, swing, row, column));
        ASSERT_EQ(std::pair(row, column), std::pair(66, 66)) << x;
    }
    EXPECT_EQ(RunWithPointer({Pointer(WM_LBUTTONDOWN, 254, 221), IdleTurn(),
                              Pointer(WM_MOUSEMOVE, 255, 221), IdleTurn(),
                              Pointer(WM_MOUSEMOVE, 254, 221), IdleTurn(), up, IdleTurn()}),
              RunWithPointer({Pointer(WM_LBUTTONDOWN, 254, 221), IdleTurn(), IdleTurn(), IdleTurn(),
                              up, IdleTurn()}))
        << "a drag within the point splashed it again";
    // A press and its release between two frames splash all the same.
    EXPECT_EQ(RunWithPointer({down, up, IdleTurn(), IdleTurn(), IdleTurn(), IdleTurn()}), click);
    // A move with no button held is no drag.
    EXPECT_EQ(RunWithPointer({Message(WM_MOUSEMOVE, 0, MAKELPARAM(256, 220)), IdleTurn(),
                              IdleTurn(), IdleTurn(), IdleTurn()}),
              none);
}

// The grid point a point of the 512 x 384 window picks at a swing, which the test needs on the
// water.
std::pair<int, int> Picked(int x, int y, int swing) {
    int row = -1, column = -1;
    EXPECT_TRUE(PickSurfacePointAt(x, y, 512, 384, swing, row, column)) << x << "," << y;
    return {row, column};
}

// The grid points on the straight way from one point to another, every tenth of a point, that
// are not within a point of where it begins (a splash of an earlier frame there has moved on)
// and that the last frame left other than freshly splashed: where the stroke was left calm.
std::vector<std::pair<int, int>> CalmOnTheWay(const HeightGrid &splashed, std::pair<int, int> from,
                                              std::pair<int, int> to, bool fromEarlierFrame) {
    std::vector<std::pair<int, int>> calm;
    const double rows = to.first - from.first, columns = to.second - from.second;
    const int samples = 10 * static_cast<int>(std::max(std::abs(rows), std::abs(columns)) + 1);
    for (int i = 0; i <= samples; ++i) {
        const double t = static_cast<double>(i) / samples;
        const auto row = static_cast<int>(std::lround(from.first + t * rows));
        const auto column = static_cast<int>(std::lround(from.second + t * columns));
        if (fromEarlierFrame && std::abs(row - from.first) <= 1 &&
            std::abs(column - from.second) <= 1)
            continue;
        if (splashed[row][column] != pointerSplashHeight &&
            (calm.empty() || calm.back() != std::pair(row, column)))
            calm.emplace_back(row, column);
    }
    return calm;
}

// A drag's trail: the splashes follow the stroke from the point splashed last to the new one,
// close enough that their blocks join, whether its points come a frame apart or many in one
// frame, and along each bend. The field as the last frame splashed it is the prior one at the
// end: that frame's step has been computed from it.
TEST_F(MainLoopTest, ADragSplashesAllAlongItsWay) {
    struct Stroke {
        const char *what;
        std::vector<MSG> messages;
        // The window points of the last frame's way, the first of them splashed in an earlier
        // frame or not, all picked at the last frame's swing.
        std::vector<std::pair<int, int>> way;
        bool fromEarlierFrame;
        int swing;
    };
    std::vector<MSG> twenty = {Pointer(WM_LBUTTONDOWN, 130, 205)};
    for (int i = 1; i <= 20; ++i)
        twenty.push_back(Pointer(WM_MOUSEMOVE, 130 + 250 * i / 20, 205 - 15 * i / 20));
    const Stroke strokes[] = {
        {"250 pixels a frame after the press",
         {Pointer(WM_LBUTTONDOWN, 130, 205), IdleTurn(), Pointer(WM_MOUSEMOVE, 380, 205)},
         {{130, 205}, {380, 205}},
         true,
         0},
        {"a press and a flick with a bend, all in one frame",
         {Pointer(WM_LBUTTONDOWN, 150, 200), Pointer(WM_MOUSEMOVE, 210, 230),
          Pointer(WM_MOUSEMOVE, 270, 260), Pointer(WM_MOUSEMOVE, 340, 200)},
         {{150, 200}, {210, 230}, {270, 260}, {340, 200}},
         false,
         -1},
        {"twenty moves in one frame, more than the way keeps",
         twenty,
         {{130, 205}, {380, 190}},
         false,
         -1},
        {"a frame's way after a frame's",
         {Pointer(WM_LBUTTONDOWN, 200, 220), IdleTurn(), Pointer(WM_MOUSEMOVE, 250, 250),
          IdleTurn(), Pointer(WM_MOUSEMOVE, 300, 230), Pointer(WM_MOUSEMOVE, 360, 200)},
         {{250, 250}, {300, 230}, {360, 200}},
         true,
         0},
    };
    for (const auto &stroke : strokes) {
        SCOPED_TRACE(stroke.what);
        const Surfaces run = RunWithPointer(stroke.messages);
        for (size_t i = 0; i + 1 < stroke.way.size(); ++i) {
            const auto [x0, y0] = stroke.way[i];
            const auto [x1, y1] = stroke.way[i + 1];
            const auto from = Picked(x0, y0, stroke.swing), to = Picked(x1, y1, stroke.swing);
            const auto calm = CalmOnTheWay(run.prior, from, to, i == 0 && stroke.fromEarlierFrame);
            EXPECT_TRUE(calm.empty())
                << "the way from " << x0 << "," << y0 << " to " << x1 << "," << y1 << " (grid "
                << from.first << "," << from.second << " to " << to.first << "," << to.second
                << ") left " << calm.size() << " points calm, the first "
                << (calm.empty() ? 0 : calm[0].first) << "," << (calm.empty() ? 0 : calm[0].second);
        }
    }
}

// The trail ends where the stroke leaves the water: back on it, it starts afresh, with no
// splash across the way it went over the black.
TEST_F(MainLoopTest, AStrokeOffTheWaterEndsItsTrail) {
    const auto from = Picked(150, 210, -1), to = Picked(360, 210, 0);
    const Surfaces run = RunWithPointer({Pointer(WM_LBUTTONDOWN, 150, 210), IdleTurn(),
                                         Pointer(WM_MOUSEMOVE, 256, 20), IdleTurn(),
                                         Pointer(WM_MOUSEMOVE, 360, 210)});
    EXPECT_EQ(run.prior[to.first][to.second], pointerSplashHeight) << "no splash back on the water";
    const std::pair middle((from.first + to.first) / 2, (from.second + to.second) / 2);
    EXPECT_NE(run.prior[middle.first][middle.second], pointerSplashHeight)
        << "a trail across the black, at " << middle.first << "," << middle.second;
}

// What a run of WinMain shows, given these messages and then Esc, under rain: the drops in the
// air as PrepareRain leaves them and the generator seeded alike as the window opens, the same
// for every run. Each frame's pixels as drawn by the real GL, and the surface at the end.
struct Shown {
    std::vector<std::vector<unsigned char>> frames;
    Surfaces surfaces;
    int landed = 0; // drops that were in the air and reached the water
};
int DropsInTheAir() {
    int falling = 0;
    for (const auto &row : dropHeights) {
        for (float d : row)
            falling += d > 0.0f;
    }
    return falling;
}
Shown RunInRain(std::vector<MSG> messages) {
    StartAfresh();
    ResetRecording();
    answers = {IDNO};
    PrepareRain();
    keepFrames = true;
    rainSeed = 7;
    const int falling = DropsInTheAir();
    injected.assign(messages.begin(), messages.end());
    injected.push_back(KeyDown(VK_ESCAPE));
    injected.push_back(IdleTurn());
    char noCommandLine[] = "";
    EXPECT_EQ(WinMain(nullptr, nullptr, noCommandLine, SW_SHOW), 0);
    return {framesShown, {surfaceHeights, priorHeights}, falling - DropsInTheAir()};
}

// The first frame in which two runs' pictures differ, and by how many pixels; -1 if none do.
std::pair<int, int> FirstDifference(const Shown &a, const Shown &b) {
    for (size_t f = 0; f < std::min(a.frames.size(), b.frames.size()); ++f) {
        int pixels = 0;
        for (size_t i = 0; i + 3 < a.frames[f].size() && i + 3 < b.frames[f].size(); i += 4)
            pixels += !std::equal(&a.frames[f][i], &a.frames[f][i] + 3, &b.frames[f][i]);
        if (pixels > 0 || a.frames[f].size() != b.frames[f].size())
            return {static_cast<int>(f), pixels};
    }
    return {-1, 0};
}

// A press, a drag and a release on the black around the surface (the corners, above, below and
// beside it) show the frames a run without them shows, pixel for pixel, under the same rain,
// drops landing in them; the surface at the end is the same too.
TEST_F(MainLoopTest, APressOnTheBlackLeavesTheFramesAsWithout) {
    const Shown none = RunInRain(std::vector<MSG>(16, IdleTurn()));
    ASSERT_EQ(none.frames.size(), 16u);
    ASSERT_GT(none.landed, 0) << "no drop landed in the frames compared";
    ASSERT_EQ(none.frames[0].size(), 512u * 384u * 4u);
    // A press in the corner, dragged to the far one, above, beside and below the surface,
    // released; a press and release beside it. Each is followed by a frame, and then on to the
    // sixteenth with no pointer.
    std::vector<MSG> onTheBlack;
    for (const auto &[message, x, y] : {std::tuple{WM_LBUTTONDOWN, 5, 5},
                                        {WM_MOUSEMOVE, 500, 380},
                                        {WM_MOUSEMOVE, 256, 40},
                                        {WM_MOUSEMOVE, 16, 220},
                                        {WM_MOUSEMOVE, 256, 340},
                                        {WM_LBUTTONUP, 256, 340},
                                        {WM_LBUTTONDOWN, 496, 220},
                                        {WM_LBUTTONUP, 496, 220}}) {
        onTheBlack.push_back(Pointer(message, x, y));
        onTheBlack.push_back(IdleTurn());
    }
    onTheBlack.insert(onTheBlack.end(), 8, IdleTurn());
    const Shown black = RunInRain(onTheBlack);
    ASSERT_EQ(black.frames.size(), none.frames.size());
    const auto [frame, pixels] = FirstDifference(black, none);
    EXPECT_EQ(frame, -1) << pixels << " pixels differ in frame " << frame;
    EXPECT_EQ(black.surfaces, none.surfaces);
    // The witness sees a splash: the same rain with a press on the water shows otherwise.
    const Shown water = RunInRain({Pointer(WM_LBUTTONDOWN, 256, 220), IdleTurn(),
                                   Pointer(WM_LBUTTONUP, 256, 220), IdleTurn(), IdleTurn()});
    const Shown dry = RunInRain({IdleTurn(), IdleTurn(), IdleTurn()});
    EXPECT_NE(FirstDifference(water, dry).first, -1) << "a press on the water changed no pixel";
}

// A second press at the point the last press splashed splashes it again, as the person sees
// it: the pictures part from a run with the first press alone in the frame after the one that
// takes it, where every splash first shows (a frame draws the grid its step began from).
TEST_F(MainLoopTest, ASecondPressAtTheSamePointSplashesAgain) {
    // The frames the presses are taken in show the swings of -1 and 2 degrees; the point is
    // one at both.
    ASSERT_EQ(Picked(256, 200, -1), Picked(256, 200, 2));
    const MSG down = Pointer(WM_LBUTTONDOWN, 256, 200), up = Pointer(WM_LBUTTONUP, 256, 200);
    std::vector<MSG> once = {down, up};
    once.insert(once.end(), 10, IdleTurn());
    std::vector<MSG> twice = {down, up};
    twice.insert(twice.end(), 5, IdleTurn());
    twice.insert(twice.end(), {down, up});
    twice.insert(twice.end(), 5, IdleTurn());
    const auto [frame, pixels] = FirstDifference(RunInRain(twice), RunInRain(once));
    EXPECT_EQ(frame, 6) << "the second press splashed nothing"
                        << (frame >= 0 ? " in its frame" : "");
    EXPECT_GT(pixels, 50);
}

TEST_F(MainLoopTest, APressOnTheBlackLeavesTheSurfaceAsWithout) {
    const Surfaces none = RunWithPointer({IdleTurn(), IdleTurn(), IdleTurn()});
    EXPECT_EQ(
        RunWithPointer({Pointer(WM_LBUTTONDOWN, 5, 5), IdleTurn(), Pointer(WM_MOUSEMOVE, 500, 380),
                        IdleTurn(), Pointer(WM_LBUTTONUP, 500, 380), IdleTurn()}),
        none);
}

TEST_F(MainLoopTest, TheStartQuestionAndAFailedOpeningEndingWithOne) {
    failing = "CreateWindowExA";
    EXPECT_EQ(RunWinMain(), 1);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.front().caption, "Start FullScreen?");
    EXPECT_EQ(boxes.front().text,
              "Would You Like To Run In Fullscreen Mode? (For speed, choose No)");
    EXPECT_EQ(boxes.front().style, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(boxes.back().text, "Window Creation Error.");
}

TEST_F(MainLoopTest, AFailedReopeningEndsWithOneAndNoFurtherClose) {
    failing = "CreateWindowExA";
    failingOccurrence = 2;
    injected = {KeyDown(VK_F1)};
    EXPECT_EQ(RunWinMain(), 1);
    EXPECT_EQ(boxes.back().text, "Window Creation Error.");
    EXPECT_EQ(windowHandle, nullptr);
    EXPECT_EQ(renderContext, nullptr);
    EXPECT_EQ(CountOf("DestroyWindow"), 1) << "the first window's, and no further close";
}

TEST_F(MainLoopTest, EscEndsWithZeroWhateverMessageCameLast) {
    injected = {KeyDown(VK_ESCAPE), Message(WM_SIZE, 77, MAKELPARAM(512, 384))};
    EXPECT_EQ(RunWinMain(), 0);
    EXPECT_EQ(CountOf("DestroyWindow"), 1) << "one close";
}

TEST_F(MainLoopTest, TheCloseBoxEndsThroughTheQuitMessageWithZero) {
    injected = {Message(WM_CLOSE, 0)};
    EXPECT_EQ(RunWinMain(), 0);
    EXPECT_EQ(CountOf("DestroyWindow"), 1) << "one close";
}

TEST_F(MainLoopTest, ManyKeyDownsBetweenIdleTurnsGiveOneAction) {
    // Messages come before frames: a storm of F2 key-downs, then Esc, all waiting at once, is
    // handled in full before the one idle turn that draws, drops one drop and quits.
    for (int i = 0; i < 1000; ++i)
        injected.push_back(KeyDown(VK_F2));
    injected.push_back(KeyDown(VK_ESCAPE));
    EXPECT_EQ(RunWinMain(), 0);
    EXPECT_EQ(frameCount, 1);
    EXPECT_EQ(IndexOf("SwapBuffers"), calls.size()) << "the frame of the Esc turn is never shown";
    EXPECT_EQ(DropsJustPlaced(), 1);
}

TEST_F(MainLoopTest, NoFramesWhileMinimisedYetASwapOnEveryIdleTurn) {
    dropHeights[50][50] = 50.0f;
    injected = {Message(WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1))};
    for (int i = 0; i < 30; ++i)
        injected.push_back(IdleTurn());
    // Esc is acted on in an idle turn of its own, before the real window's messages come.
    injected.push_back(KeyDown(VK_ESCAPE));
    injected.push_back(IdleTurn());
    EXPECT_EQ(RunWinMain(), 0);
    EXPECT_EQ(frameCount, 0) << "no frame while minimised, not even on the Esc turn";
    EXPECT_EQ(dropHeights[50][50], 50.0f) << "drops hang still";
    EXPECT_EQ(CountOf("SwapBuffers"), 30)
        << "a swap on every idle turn while minimised, and none on the Esc turn";
}

TEST_F(MainLoopTest, FramesResumeOnRestore) {
    injected = {Message(WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1))};
    for (int i = 0; i < 10; ++i)
        injected.push_back(IdleTurn());
    injected.push_back(Message(WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0)));
    for (int i = 0; i < 5; ++i)
        injected.push_back(IdleTurn());
    injected.push_back(KeyDown(VK_ESCAPE));
    injected.push_back(IdleTurn());
    EXPECT_EQ(RunWinMain(), 0);
    // Five idle turns after the restore, and the Esc turn draws one more it never shows.
    EXPECT_EQ(frameCount, 6);
    EXPECT_EQ(CountOf("SwapBuffers"), 15);
}

TEST_F(MainLoopTest, FunctionKeysActOncePerIdleTurnInTheirOrder) {
    // Two key-downs of one key between idle turns give one action.
    injected = {KeyDown(VK_F8), KeyDown(VK_F3), KeyDown(VK_F3), IdleTurn(),         KeyDown(VK_F4),
                IdleTurn(),     KeyDown(VK_F5), IdleTurn(),     KeyDown(VK_F6),     IdleTurn(),
                KeyDown(VK_F7), KeyDown(VK_F7), IdleTurn(),     KeyDown(VK_ESCAPE), IdleTurn()};
    EXPECT_EQ(RunWinMain(), 0);
    std::vector<std::string> commands;
    for (const auto &c : calls) {
        if (c.rfind("gl", 0) == 0) commands.push_back(c);
    }
    EXPECT_EQ(commands,
              (std::vector<std::string>{"glPolygonMode(GL_LINE)", "glPolygonMode(GL_FILL)",
                                        "glEnable(GL_BLEND)", "glDisable(GL_BLEND)"}));
    EXPECT_FALSE(smoothNormals) << "two F7 key-downs in one turn flip it once";
    EXPECT_FALSE(faceNormals);
}

TEST_F(MainLoopTest, F1CarriesTheModelTheFlagsAndTheKeysOver) {
    // Everything F1 carries over, each away from its value at start: a rippled field with
    // drops in the air, both normal flags off, a swing well on, keys held and a drop timer
    // that is neither the start's nor the held one, and does not come due under the held
    // clock. No drop lands in the two frames, so no splash draws from the generator, which the
    // opening reseeds.
    PrepareRain();
    dropHeights = {};
    dropHeights[30][40] = 100.0f;
    dropHeights[60][20] = 50.0f;
    smoothNormals = false;
    faceNormals = false;
    keyDown['Q'] = true;
    keyDown[VK_SHIFT] = true;
    keyDown[VK_F11] = true; // a key no command takes (F9 is the sound's)
    frameCount = 1000;
    lastDropTime = FixedClock(nullptr) + 5;
    dropInterval = 7;
    // What two frames make of it, worked out on the side.
    const HeightGrid surface = surfaceHeights, prior = priorHeights, drops = dropHeights;
    for (int frame = 0; frame < 2; ++frame) {
        ExchangeHeightGrids();
        StepRipples();
        AdvanceDrops();
    }
    const HeightGrid expectedSurface = surfaceHeights, expectedPrior = priorHeights,
                     expectedDrops = dropHeights;
    surfaceHeights = surface;
    priorHeights = prior;
    dropHeights = drops;
    // The loop clears F1's entry before it acts; Esc's stays down.
    auto expectedKeys = keyDown;
    expectedKeys[VK_ESCAPE] = true;

    // One idle turn draws and switches, the next draws and quits.
    injected = {KeyDown(VK_F1), IdleTurn(), KeyDown(VK_ESCAPE), IdleTurn()};
    EXPECT_EQ(RunWinMain(), 0);
    EXPECT_EQ(CountOf("CreateWindowExA"), 2) << "one switch";
    EXPECT_EQ(windowGiven.title, "Drissa v1.1");
    EXPECT_EQ(frameCount, 1002) << "the swing goes on where it was";
    EXPECT_TRUE(surfaceHeights == expectedSurface) << "the ripples go on where they were";
    EXPECT_TRUE(priorHeights == expectedPrior);
    EXPECT_TRUE(dropHeights == expectedDrops) << "the drops fall on where they were";
    EXPECT_FALSE(smoothNormals);
    EXPECT_FALSE(faceNormals);
    EXPECT_TRUE(keyDown == expectedKeys) << "the key table is not cleared";
    EXPECT_EQ(lastDropTime, FixedClock(nullptr) + 5) << "the drop timer is not restarted";
    EXPECT_EQ(dropInterval, 7);
}

// This screen is 512 x 384 at 16 bits, so the display-mode change succeeds without a switch
// unless a test makes it fail.
[[maybe_unused]] const auto *platform = UsePlatform("512x384x16");

} // namespace
