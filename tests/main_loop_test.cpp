// WinMain and its loop, run whole inside the test: the start question, the exit codes, the
// priority of messages over frames, the commands acted on once per idle turn, the minimised
// state and the F1 switch. Messages are injected ahead of the real window's, an idle turn
// where the test says so, and every platform call is recorded (support/platform_recorder.h).
#include "support/platform_environment.h"
#include "support/platform_recorder.h"
#include "support/program_state.h"

#include <gtest/gtest.h>

#include <string>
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
    keyDown[VK_F9] = true;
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
