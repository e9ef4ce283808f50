// The display window's procedure, by its table, through the real display window on a private
// Xvfb: the minimised flag, the key table, the viewport, the two system commands it swallows,
// the close that posts the quit message, and a storm of random messages.
#include "support/layer_window.h"
#include "support/platform_environment.h"
#include "support/program_state.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <random>
#include <utility>

namespace {

// Hands messages straight to WindowProc and judges each by what it leaves behind: the returned
// value, the shared globals windowActive and keyDown, the layer's screen saver flag, GL's
// viewport, or what Drain then finds queued. Before each test the fixture resets the state, opens
// a real window and drains what the opening queued, so a later Drain shows only what the test
// itself caused.
constexpr LPARAM bit29 = keyContextBit, bit30 = keyPreviousStateBit, bit31 = keyTransitionBit;

class WindowProcTest : public ::testing::Test {
  protected:
    void SetUp() override {
        StartAfresh();
        // A fatal failure in SetUp keeps the test body from running, so no test sends to a window
        // that did not open.
        ASSERT_TRUE(OpenDisplayWindow("procedure", 512, 384, 16, false));
        Drain();
    }
    static LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam = 0) {
        return WindowProc(windowHandle, message, wParam, lParam);
    }
};

TEST_F(WindowProcTest, ActivationFollowsOnlyTheMinimisedState) {
    // The low word of wParam says how the activation changed, the high word whether the window is
    // minimised. Any non-zero high word counts, so 0x8000 with WA_ACTIVE still gives inactive,
    // while WA_INACTIVE with 0 gives active.
    struct Case {
        WPARAM wParam;
        bool active;
    };
    for (const Case &c :
         {Case{MAKEWPARAM(WA_INACTIVE, 1), false}, Case{MAKEWPARAM(WA_ACTIVE, 0), true},
          Case{MAKEWPARAM(WA_INACTIVE, 0), true}, Case{MAKEWPARAM(WA_ACTIVE, 0x8000), false}}) {
        SCOPED_TRACE(c.wParam);
        // Starts from the opposite value, so a procedure that left the flag alone would fail.
        windowActive = !c.active;
        EXPECT_EQ(Send(WM_ACTIVATE, c.wParam), 0);
        EXPECT_EQ(windowActive, c.active);
    }
}

TEST_F(WindowProcTest, ThePointersMessagesCarryTheirSignedClientCoordinates) {
    // Packed as Windows packs them: each coordinate 16 bits, signed (left of or above the
    // client area while a drag goes on is negative).
    EXPECT_EQ(Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(-3), 700)), 0);
    EXPECT_TRUE(pointerInput.waiting);
    EXPECT_EQ(std::pair(pointerInput.x, pointerInput.y), std::pair(-3, 700));
    pointerInput.waiting = false;
    EXPECT_EQ(Send(WM_MOUSEMOVE, 0, MAKELPARAM(10, 20)), 0);
    EXPECT_FALSE(pointerInput.waiting) << "a move with no button held is no drag";
    EXPECT_EQ(Send(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10, static_cast<WORD>(-40))), 0);
    EXPECT_TRUE(pointerInput.waiting);
    EXPECT_EQ(std::pair(pointerInput.x, pointerInput.y), std::pair(10, -40));
    EXPECT_EQ(Send(WM_LBUTTONUP, 0, MAKELPARAM(10, 20)), 0);
    EXPECT_EQ(keyDown, decltype(keyDown){});
}

// The way a drag goes between two looks of the loop: its points in order, as many as the way
// holds and then the latest; a new press starts afresh, with no point splashed last.
TEST_F(WindowProcTest, ADragKeepsItsWayUntilTheLoopLooksAndAPressStartsAfresh) {
    const auto at = [](int x, int y) { return MAKELPARAM(x, y); };
    pointerInput.row = 40;
    pointerInput.column = 60;
    pointerInput.passed = 3;
    EXPECT_EQ(Send(WM_LBUTTONDOWN, MK_LBUTTON, at(100, 200)), 0);
    EXPECT_EQ(std::pair(pointerInput.row, pointerInput.column), std::pair(-1, -1))
        << "a press where the last one splashed would not splash again";
    EXPECT_EQ(pointerInput.passed, 0);
    for (int i = 1; i <= 20; ++i) {
        EXPECT_EQ(Send(WM_MOUSEMOVE, MK_LBUTTON, at(100 + i, 200 - i)), 0);
        EXPECT_EQ(Send(WM_MOUSEMOVE, MK_LBUTTON, at(100 + i, 200 - i)), 0) << "held still";
    }
    ASSERT_EQ(pointerInput.passed, pointerWayPoints);
    for (int i = 0; i < pointerWayPoints; ++i)
        EXPECT_EQ(std::pair(pointerInput.way[i].x, pointerInput.way[i].y),
                  std::pair(100 + i, 200 - i))
            << i;
    EXPECT_EQ(std::pair(pointerInput.x, pointerInput.y), std::pair(120, 180)) << "the latest";
    // Taken by the loop, the latest is where the next way starts from, not one of its points.
    pointerInput.waiting = false;
    pointerInput.passed = 0;
    EXPECT_EQ(Send(WM_MOUSEMOVE, MK_LBUTTON, at(130, 170)), 0);
    EXPECT_EQ(pointerInput.passed, 0);
    EXPECT_EQ(Send(WM_MOUSEMOVE, MK_LBUTTON, at(140, 160)), 0);
    ASSERT_EQ(pointerInput.passed, 1);
    EXPECT_EQ(std::pair(pointerInput.way[0].x, pointerInput.way[0].y), std::pair(130, 170));
}

TEST_F(WindowProcTest, KeysBelow256SetAndClearTheirEntryAndOthersNothing) {
    for (WPARAM code : {WPARAM{0}, VK_F1, VK_ESCAPE, WPARAM{255}}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(Send(WM_KEYDOWN, code), 0);
        EXPECT_TRUE(keyDown[code]);
        EXPECT_EQ(Send(WM_KEYDOWN, code), 0) << "repeat";
        EXPECT_TRUE(keyDown[code]);
        EXPECT_EQ(Send(WM_KEYUP, code), 0);
        EXPECT_FALSE(keyDown[code]);
    }
    // Codes past the table's end must not be used as an index: 256 is the first of them, and 0x170
    // shares its low byte, 0x70, with VK_F1.
    for (WPARAM code : {WPARAM{256}, WPARAM{0x170}, WPARAM{0x10000}, ~WPARAM{0}}) {
        EXPECT_EQ(Send(WM_KEYDOWN, code), 0);
        EXPECT_EQ(Send(WM_KEYUP, code), 0);
    }
    EXPECT_EQ(keyDown, decltype(keyDown){});
    EXPECT_TRUE(windowActive);
}

TEST_F(WindowProcTest, SystemKeysAreLeftToTheDefault) {
    // Alt+A sets nothing; Alt+F4, to the default, closes the window.
    EXPECT_EQ(Send(WM_SYSKEYDOWN, 'A', bit29 | 1), 0);
    // A key-up carries bits 30 and 31, as the key was down before and is now being released; bit
    // 29 says Alt is held.
    EXPECT_EQ(Send(WM_SYSKEYUP, 'A', bit29 | bit30 | bit31 | 1), 0);
    Send(WM_SYSKEYDOWN, VK_F4, bit29 | 1);
    EXPECT_EQ(keyDown, decltype(keyDown){});
    const auto messages = Drain();
    ASSERT_EQ(messages.size(), 1u) << "Alt+F4 goes to the default, which closes the window";
    EXPECT_EQ(messages[0].message, WM_QUIT);
}

TEST_F(WindowProcTest, TheViewportFollowsTheSize) {
    struct Size {
        WORD width, height;
        std::array<GLint, 4> viewport;
    };
    // A minimised window's 0 x 0 gives 0 x 1.
    for (const Size &s : {Size{300, 200, {0, 0, 300, 200}}, Size{0, 0, {0, 0, 0, 1}},
                          Size{512, 384, {0, 0, 512, 384}}}) {
        SCOPED_TRACE(s.width);
        // The width goes in the low word and the height in the high one: 300 x 200 is 0x00C8012C.
        EXPECT_EQ(Send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(s.width, s.height)), 0);
        std::array<GLint, 4> viewport{};
        glGetIntegerv(GL_VIEWPORT, viewport.data());
        EXPECT_EQ(viewport, s.viewport);
    }
}

TEST_F(WindowProcTest, TheTwoSystemCommandsAreSwallowedOnlyWhenExactlyEqual) {
    // Cleared first, because the default sets it: a swallowed command leaves it false, and one
    // passed on shows as true.
    layer.screenSaverAllowed = false;
    EXPECT_EQ(Send(WM_SYSCOMMAND, SC_SCREENSAVE), 0);
    EXPECT_EQ(Send(WM_SYSCOMMAND, SC_MONITORPOWER, 2), 0);
    EXPECT_FALSE(layer.screenSaverAllowed);
    Send(WM_SYSCOMMAND, SC_SCREENSAVE | 0x3);
    EXPECT_TRUE(layer.screenSaverAllowed) << "passed on to the default";
    // Other system commands go to the default: SC_CLOSE comes back as WM_CLOSE.
    Send(WM_SYSCOMMAND, SC_CLOSE);
    const auto closing = Drain();
    ASSERT_EQ(closing.size(), 1u);
    EXPECT_EQ(closing[0].message, WM_QUIT);
}

TEST_F(WindowProcTest, ClosingPostsTheQuitMessageAndDestroyingDoesNot) {
    // This only tells the procedure of a destruction; the window itself stands, so the close below
    // still has a live handle.
    Send(WM_DESTROY, 0);
    EXPECT_TRUE(Drain().empty());
    EXPECT_EQ(Send(WM_CLOSE, 0), 0);
    EXPECT_NE(LookUpWindow(windowHandle), nullptr) << "the window stays";
    const auto messages = Drain();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, WM_QUIT);
    EXPECT_EQ(messages[0].wParam, 0u);
}

TEST_F(WindowProcTest, RandomMessagesOnlyTouchWhatTheyShould) {
    // A deterministic storm of (message, wParam, lParam) triples through the procedure.
    std::mt19937_64 random(20261222);
    // One message in eight is any 32-bit number; the others come from this list, so that the
    // handled ones turn up often.
    const UINT messages[] = {WM_ACTIVATE, WM_KEYDOWN,    WM_KEYUP, WM_SIZE, WM_CHAR, WM_SETFOCUS,
                             WM_MOVE,     WM_SHOWWINDOW, WM_NULL,  0x7FFF,  0xC123};
    const int runs = 1'000'000;
    for (int i = 0; i < runs; ++i) {
        const UINT message = (random() % 8 == 0) ? static_cast<UINT>(random())
                                                 : messages[random() % std::size(messages)];
        // A close, or a system command that leads to one, would post the quit message, and
        // WM_NCCREATE's lParam is a pointer, which a random number cannot stand for.
        if (message == WM_CLOSE || message == WM_SYSCOMMAND || message == WM_NCCREATE) continue;
        // Half the values are drawn from 0 to 511, on both sides of the table's end at 256;
        // full-width random numbers would hardly ever fall inside it.
        const WPARAM wParam =
            (random() % 2) ? static_cast<WPARAM>(random() % 512) : static_cast<WPARAM>(random());
        const LPARAM lParam = static_cast<LPARAM>(random());
        const auto keysBefore = keyDown;
        const bool activeBefore = windowActive;
        Send(message, wParam, lParam);
        if (message != WM_KEYDOWN && message != WM_KEYUP) {
            ASSERT_EQ(keyDown, keysBefore) << message;
        } else if (wParam >= 256) {
            ASSERT_EQ(keyDown, keysBefore) << wParam;
        }
        if (message != WM_ACTIVATE) {
            ASSERT_EQ(windowActive, activeBefore) << message;
        }
    }
    RecordProperty("random_messages", runs);
}

// Initialised before main, and so before any test opens a window.
[[maybe_unused]] const auto *platform = UsePlatform("1024x768x24");

} // namespace
