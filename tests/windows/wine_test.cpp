// The Windows program, built with MinGW-w64 against the real <windows.h>, under Wine on the
// same private X servers as the Linux tests: its questions, which are real Win32 dialogs
// answered with their buttons' mnemonics or Return as a person would, its window and its
// pictures, and its ways out, with the display mode given back on a server that really
// switches.
#include "support/desktop_test.h"
#include "support/screen_changes.h"
#include "support/wait.h"
#include "support/wine_environment.h"
#include "support/xserver.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#ifndef RAINFIELD_WINDOWS_BINARY
#error "RAINFIELD_WINDOWS_BINARY must name the Windows program under test"
#endif

namespace {

class WineProgramTest : public DesktopTest {
  protected:
    // Wine's own errors of its "system" channel on, and no other output: they tell when Wine
    // itself went astray.
    void StartProgram(const std::string &prefix = winePrefix) {
        program =
            ::StartProgram({RAINFIELD_WINDOWS_BINARY, prefix, {{"WINEDEBUG", "-all,err+system"}}});
    }
    void TearDown() override {
        if (HasFailure()) std::printf("Wine's standard error:\n%s\n", ErrorText(program).c_str());
        ForgetProgram(program);
        // Wine's sessions go before the X server they ran on.
        EndWineSession(winePrefix);
        RemoveWinePrefix(ownPrefix);
        DesktopTest::TearDown();
    }
    // A prefix of the test's own, made when Wine has lost its display cache in the run's.
    std::string ownPrefix;
};

TEST_F(WineProgramTest, NoGivesAWindowThatRainsAndEscEndsWithZero) {
    Connect(StartXvfb("1024x768x24"));
    StartProgram();
    Answer("Start FullScreen?", "n");
    const Window window = WaitForDrawnWindow(display, "Purlen 1.2");
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(IsSized(display, window, 512, 384));

    const Picture first = Capture(display, window);
    EXPECT_TRUE(WaitFor("the picture to move", patience,
                        [&] { return Capture(display, window).pixels != first.pixels; }));

    // F3 draws wireframe, whose gaps between the lines are black; F4 fills them again.
    const int filled = LitPixels(Capture(display, window));
    PressKey(display, window, "F3");
    int wire = 0;
    EXPECT_TRUE(
        WaitFor("wireframe, with fewer lit pixels than " + std::to_string(filled), patience, [&] {
            wire = LitPixels(Capture(display, window));
            return wire < filled * 9 / 10;
        }));
    PressKey(display, window, "F4");
    EXPECT_TRUE(WaitFor("filled drawing again", patience,
                        [&] { return LitPixels(Capture(display, window)) > wire * 11 / 10; }));

    // Held down, F2 drops rain at the keyboard's repeat rate: two drop lines in the air at
    // once, which the timer's one drop a second never gives unless frames take over 50 ms.
    HoldKey(display, window, "F2", true);
    EXPECT_TRUE(WaitFor("two drop lines in the air at once while F2 is held", patience,
                        [&] { return DropLines(Capture(display, window)) >= 2; }));
    HoldKey(display, window, "F2", false);

    PressKey(display, window, "Escape");
    EXPECT_EQ(WaitForExit(program, patience), 0);
    EXPECT_FALSE(WindowExists(display, "Purlen 1.2"));
}

// On a server without 512 x 384 the fullscreen mode is refused and the fallback question
// comes, at start (after Yes) and after F1 from the window: Yes gives a window of the same
// client size, which the close box ends with 0; No gives the "ERROR" box and exit 1.
TEST_F(WineProgramTest, FallbackQuestionWhereTheModeIsMissing) {
    Connect(StartXvfb("1024x768x24"));
    struct Case {
        const char *what;
        bool atStart;
        const char *answer;
    };
    for (const Case &c : {Case{"Yes at start, then Yes", true, "y"},
                          Case{"F1, then Yes", false, "y"}, Case{"F1, then No", false, "n"}}) {
        SCOPED_TRACE(c.what);
        ForgetProgram(program);
        StartProgram();
        if (c.atStart) {
            Answer("Start FullScreen?", "y");
        } else {
            Answer("Start FullScreen?", "n");
            const Window first = WaitForDrawnWindow(display, "Purlen 1.2");
            ASSERT_NE(first, 0u);
            PressKey(display, first, "F1");
            EXPECT_TRUE(WaitUntilGone(display, first, patience));
        }
        Answer("Tovik GL", c.answer);
        if (c.answer[0] == 'n') {
            Answer("ERROR", "Return");
            EXPECT_EQ(WaitForExit(program, patience), 1);
            continue;
        }
        const Window window = WaitForDrawnWindow(display, c.atStart ? "Purlen 1.2" : "Drissa v1.1");
        ASSERT_NE(window, 0u);
        EXPECT_TRUE(IsSized(display, window, 512, 384));
        CloseBox(display, window);
        EXPECT_EQ(WaitForExit(program, patience), 0);
    }
}

// Wine's own report that its display settings went astray: now and then under load it cannot
// read its display cache back after a mode change, and from then on it takes the mode it
// switched to for the desktop's, so it gives no mode back. (Its "err" lines of the "system"
// channel are on for this: see StartProgram.)
bool WineLostItsDisplayCache(const Program &program) {
    return ErrorText(program).find("err:system:update_display_cache") != std::string::npos;
}

// On a server that really changes its mode, Yes switches the display to 512 x 384, and every
// way out gives it its 1024 x 768 back.
TEST_F(WineProgramTest, OnRealModesYesSwitchesAndEveryWayOutGivesTheDisplayBack) {
    XServer xorg = StartDummyXorg();
    if (xorg.display.empty()) SKIP_UNLESS_CI("Xorg with the dummy driver could not start here");
    Connect(xorg);
    struct Way {
        const char *name;
        int f1Presses; // before Esc
        bool closeBox;
    };
    const auto runWay = [&](const Way &way) {
        ForgetProgram(program);
        StartProgram(ownPrefix.empty() ? winePrefix : ownPrefix);
        Answer("Start FullScreen?", "y");
        Window window = WaitForDrawnWindow(display, "Purlen 1.2");
        ASSERT_NE(window, 0u);
        EXPECT_TRUE(ScreenBecomes(display, 512, 384, patience));
        for (int i = 0; i < way.f1Presses; ++i) {
            window = SwitchWithF1(display, window);
            ASSERT_NE(window, 0u);
            DrawnPicture(display, window);
            EXPECT_TRUE(i % 2 == 0 ? ScreenBecomes(display, 1024, 768, patience)
                                   : ScreenBecomes(display, 512, 384, patience))
                << "after F1 " << i + 1;
        }
        if (way.closeBox) {
            CloseBox(display, window);
        } else {
            PressKey(display, window, "Escape");
        }
        EXPECT_EQ(WaitForExit(program, patience), 0);
        EXPECT_TRUE(ScreenBecomes(display, 1024, 768, patience));
    };
    for (const Way &way :
         {Way{"Esc", 0, false}, Way{"close box", 0, true}, Way{"F1 twice, then Esc", 2, false}}) {
        SCOPED_TRACE(way.name);
        // What the way finds wrong is held back until it is known whether Wine itself said
        // that it went astray.
        ::testing::TestPartResultArray found;
        {
            const ::testing::ScopedFakeTestPartResultReporter holding(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &found);
            runWay(way);
        }
        if (found.size() > 0 && WineLostItsDisplayCache(program)) {
            // HACK: Wine's fault, not the program's: the way runs once more in a new session
            // of a new prefix, on a screen put back by hand, and there every check counts.
            std::printf("%s: Wine reported that it lost its display cache; this way runs again in "
                        "a fresh prefix. What it found the first time:\n",
                        way.name);
            for (int i = 0; i < found.size(); ++i)
                std::printf("  %s\n", found.GetTestPartResult(i).message());
            ForgetProgram(program);
            EndWineSession(ownPrefix.empty() ? winePrefix : ownPrefix);
            RemoveWinePrefix(ownPrefix);
            ASSERT_TRUE(SetScreenSize(display, 1024, 768)) << "XRRSetScreenConfig";
            ASSERT_TRUE(ScreenBecomes(display, 1024, 768, patience));
            ownPrefix = MakeWinePrefix();
            ASSERT_FALSE(ownPrefix.empty());
            // The rest of the ways run in the new prefix too.
            runWay(way);
            continue;
        }
        for (int i = 0; i < found.size(); ++i) {
            const ::testing::TestPartResult &result = found.GetTestPartResult(i);
            ADD_FAILURE_AT(result.file_name() ? result.file_name() : "", result.line_number())
                << result.message();
        }
    }
}

[[maybe_unused]] const auto *prefix =
    ::testing::AddGlobalTestEnvironment(new WinePrefixEnvironment(RAINFIELD_WINDOWS_BINARY));

} // namespace
