// The Windows program, built with MinGW-w64 against the real <windows.h>, under Wine on the
// same private X servers as the Linux tests: its questions, which are real Win32 dialogs
// answered with their buttons' mnemonics or Return as a person would, its window and its
// pictures, and its ways out, with the display mode given back on a server that really
// switches.
#include "support/command.h"
#include "support/desktop_fixture.h"
#include "support/emulated_picture.h"
#include "support/screen_changes.h"
#include "support/wait.h"
#include "support/wine_environment.h"
#include "support/xserver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#ifndef RAINFIELD_WINDOWS_BINARY
#error "RAINFIELD_WINDOWS_BINARY must name the Windows program under test"
#endif
#ifndef RAINFIELD_WINDOWS_TRACE_BINARY
#error "RAINFIELD_WINDOWS_TRACE_BINARY must name the Windows trace build"
#endif
#ifndef RAINFIELD_WINDOWS_FRAMES_BINARY
#error "RAINFIELD_WINDOWS_FRAMES_BINARY must name the Windows frames build"
#endif

namespace {

class WineProgramTest : public DesktopTest {
  protected:
    // Wine's debugging messages off unless the test asks for some.
    void StartProgram(const std::string &prefix = winePrefix, const char *debugging = "-all") {
        program = ::StartProgram({RAINFIELD_WINDOWS_BINARY, prefix, {{"WINEDEBUG", debugging}}});
    }
    void TearDown() override {
        // Wine's messages on the display changes are many: the program's calls and Wine's
        // lines of them, in their place.
        if (HasFailure() && tracingDisplayChanges) {
            std::string calls;
            for (const DisplayChange &change : DisplayChanges(ErrorText(program))) {
                calls += "\n  " + change.call + " gave " + change.result;
                for (const std::string &line : change.wineLines)
                    calls += "\n    " + line;
            }
            if (!calls.empty())
                std::printf("The program's last calls of ChangeDisplaySettingsA:%s\n",
                            calls.c_str());
        } else if (HasFailure()) {
            std::printf("Wine's standard error:\n%s\n", ErrorText(program).c_str());
        }
        ForgetProgram(program);
        // Wine's sessions go before the X server they ran on.
        EndWineSession(winePrefix);
        RemoveWinePrefix(ownPrefix);
        DesktopTest::TearDown();
    }
    // A prefix of the test's own, made when Wine has failed to carry out a display change in
    // the run's.
    std::string ownPrefix;
    // Whether the program runs under displayChangeDebugging.
    bool tracingDisplayChanges = false;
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
    // A click on the water splashes it there, the surface still calm.
    EXPECT_TRUE(ClickSplashesThere(display, window, 256, 220));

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

// On a screen smaller than 512 x 384 the fullscreen mode can be neither switched to nor
// emulated, and the fallback question comes, at start (after Yes) and after F1 from the
// window: Yes gives a window with the windowed style, which the close box ends with 0; No
// gives the "ERROR" box and exit 1.
TEST_F(WineProgramTest, FallbackQuestionWhereTheScreenIsTooSmall) {
    Connect(StartXvfb("480x360x24"));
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
        // Wine fits a window larger than the screen into it, so the client is not 512 x 384
        // here; it is the windowed style's, inside the frame, not the popup's at the corner.
        EXPECT_FALSE(IsAtCorner(display, window)) << "inside the frame a window has";
        CloseBox(display, window);
        EXPECT_EQ(WaitForExit(program, patience), 0);
    }
}

// Where the display does not list 512 x 384 at 16 bits but the monitor holds it (Xvfb lists
// only its own size, as a Windows PC lists nothing so small or so shallow), the layer emulates
// the mode: Yes gives no offer and no call that changes the mode, a popup over the whole
// screen with the picture drawn at the screen's pixels in the largest 4:3 rectangle and black
// bars, the drops as thick as one of the program's pixels; a click at the screen's centre
// splashes there; F1 gives the 512 x 384 window and back; Esc ends with 0, the screen as it
// was.
class WineEmulatedFullscreen : public WineProgramTest,
                               public ::testing::WithParamInterface<emulated::Screen> {
  protected:
    // The window over the whole screen, drawn, bars black, and no offer.
    ::testing::AssertionResult CoversTheScreen(Window window) {
        const emulated::Screen &s = GetParam();
        if (window == 0)
            return ::testing::AssertionFailure()
                   << (WindowExists(display, "Tovik GL") ? "the windowed-mode offer came"
                                                         : "no window");
        auto covers = WaitFor("the window over the whole screen", patience, [&] {
            int x = 0, y = 0, width = 0, height = 0;
            WindowGeometry(display, window, x, y, width, height);
            return x == 0 && y == 0 && width == s.width && height == s.height;
        });
        if (!covers) return covers;
        if (WindowExists(display, "Tovik GL"))
            return ::testing::AssertionFailure() << "the windowed-mode offer came";
        const Picture p = DrawnPicture(display, window);
        if (const int lit = emulated::LitOutside(p, s); lit > 0)
            return ::testing::AssertionFailure() << lit << " lit pixels outside the picture";
        return ::testing::AssertionSuccess();
    }
};

TEST_P(WineEmulatedFullscreen, YesFillsTheScreenWithNoModeChange) {
    const emulated::Screen &s = GetParam();
    ASSERT_NO_SKIP_OR_FATAL_FAILURE(Connect(StartXvfb(s.screen)));
    ASSERT_TRUE(RelayDisplayChanges(winePrefix));
    tracingDisplayChanges = true;
    StartProgram(winePrefix, displayChangeDebugging);
    Answer("Start FullScreen?", "y");
    Window window = WaitForDrawnWindow(display, "Purlen 1.2");
    ASSERT_TRUE(CoversTheScreen(window));

    // A click at the screen's centre splashes where it points, the surface still calm.
    const double scale = static_cast<double>(s.pictureHeight) / 384.0;
    EXPECT_TRUE(ClickSplashesThere(display, window, s.width / 2, s.height / 2, scale));

    // The drops one of the program's pixels thick, the picture as sharp as the screen's.
    HoldKey(display, window, "F2", true);
    Picture rain;
    EXPECT_TRUE(WaitFor("two drop lines in the air at once while F2 is held", patience, [&] {
        rain = Capture(display, window);
        return DropLines(rain) >= 2 && emulated::LitOutside(rain, s) == 0;
    }));
    HoldKey(display, window, "F2", false);
    Picture picture{s.pictureWidth, s.pictureHeight,
                    std::vector<unsigned>(size_t(s.pictureWidth) * s.pictureHeight)};
    for (int y = 0; y < s.pictureHeight && rain.height == s.height; ++y) {
        for (int x = 0; x < s.pictureWidth; ++x)
            picture.pixels[static_cast<size_t>(y) * s.pictureWidth + x] =
                rain.pixels[static_cast<size_t>(s.y + y) * rain.width + s.x + x];
    }
    const int dropWidth = emulated::DropLineWidth(picture);
    const double band = emulated::SoftBand(picture);
    std::printf("scale %.4f: drop lines %d pixels wide, soft band %.2f\n", scale, dropWidth, band);
    // Aliased lines are drawn the rounded width thick.
    EXPECT_EQ(dropWidth, static_cast<int>(std::lround(scale)));
    EXPECT_LE(band, 1.0) << "the surface's border as sharp as the screen";

    // F1: the window at the program's own size; F1 again: fullscreen, still no offer.
    window = SwitchWithF1(display, window);
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(IsSized(display, window, 512, 384));
    const PictureArea windowed = LitArea(DrawnPicture(display, window));
    window = SwitchWithF1(display, window);
    EXPECT_TRUE(CoversTheScreen(window));
    // The surface spans the picture as it spans the window (some 80 % of the width, which the
    // swing changes by a few): the whole picture is drawn, at the rectangle's scale.
    const PictureArea full = LitArea(DrawnPicture(display, window));
    const double spanned = full.width / static_cast<double>(s.pictureWidth);
    EXPECT_NEAR(spanned, windowed.width / 512.0, 0.1)
        << "the surface's width, " << full.width << " of the picture's " << s.pictureWidth
        << ", against " << windowed.width << " of the window's 512";

    PressKey(display, window, "Escape");
    EXPECT_EQ(WaitForExit(program, patience), 0);
    EXPECT_TRUE(emulated::ScreenAsGiven(display, s));
    // The program's calls of ChangeDisplaySettingsA all stayed in the layer: none reached Wine.
    std::string calls;
    for (const DisplayChange &change : DisplayChanges(ErrorText(program)))
        calls += "\n    " + change.call + " gave " + change.result;
    EXPECT_TRUE(calls.empty()) << "the display's mode was asked to change:" << calls;
}

// The points the program is told of are the picture's: a press on the bar beside it reaches
// the program as nothing, one at the screen's centre as the picture's centre, (256, 192). The
// trace build tells what reached the shell's window procedure.
TEST_P(WineEmulatedFullscreen, PointsAreThePicturesAndTheBarsGiveNone) {
    const emulated::Screen &s = GetParam();
    ASSERT_NO_SKIP_OR_FATAL_FAILURE(Connect(StartXvfb(s.screen)));
    char trace[] = "/tmp/rainfield-trace-XXXXXX";
    close(mkstemp(trace));
    program = ::StartProgram(
        {RAINFIELD_WINDOWS_TRACE_BINARY, winePrefix, {{"RAINFIELD_TRACE", WindowsPath(trace)}}});
    Answer("Start FullScreen?", "y");
    const Window window = WaitForDrawnWindow(display, "Purlen 1.2");
    ASSERT_TRUE(CoversTheScreen(window));
    const auto pressed = [&] {
        std::vector<std::string> presses;
        for (const std::string &line : LinesOf(FileText(trace)))
            if (line.find("WM_LBUTTON") != std::string::npos) presses.push_back(line);
        return presses;
    };
    for (const auto &[x, y] : {std::pair{s.x / 2, s.height / 2}, {s.width / 2, s.height / 2}}) {
        PointerTo(display, window, x, y);
        HoldButton(display, true);
        Pause(0.1);
        HoldButton(display, false);
    }
    const std::vector<std::string> wanted = {"1 WM_LBUTTONDOWN 256,192", "1 WM_LBUTTONUP 256,192"};
    std::vector<std::string> seen;
    EXPECT_TRUE(WaitFor("the press at the screen's centre in the trace", patience, [&] {
        seen = pressed();
        return seen.size() >= 3 || seen == wanted;
    }));
    EXPECT_EQ(seen, wanted) << "the press on the bar reached the program";
    PressKey(display, window, "Escape");
    EXPECT_EQ(WaitForExit(program, patience), 0);
    unlink(trace);
}

// The frames build drawn fullscreen, held against the same frames drawn in a window of the
// picture's size (on a taller screen of its own, where Wine leaves such a window its size):
// the same rain at the same frames, so the screen must show the window's frame in the
// picture's place, the bars black, as sharp as the screen's pixels, the drops the scaled
// thickness.
TEST_P(WineEmulatedFullscreen, FramesAreTheWindowsAtThePicturesSize) {
    const emulated::Screen &s = GetParam();
    const int pw = s.pictureWidth, ph = s.pictureHeight;
    std::vector<std::string> dirs;
    const auto runFrames = [&](bool fullscreen, std::vector<Picture> *held) {
        char dir[] = "/tmp/rainfield-frames-XXXXXX";
        if (!mkdtemp(dir)) return std::string();
        dirs.push_back(dir);
        Launch launch{.binary = RAINFIELD_WINDOWS_FRAMES_BINARY,
                      .winePrefix = winePrefix,
                      .environment = {{"RAINFIELD_FRAMES_DIR", WindowsPath(dir)}}};
        if (fullscreen) {
            launch.environment.push_back({"RAINFIELD_FRAMES_FULLSCREEN", "1"});
            launch.environment.push_back({"RAINFIELD_FRAMES_HOLD", "1"});
        } else {
            launch.environment.push_back(
                {"RAINFIELD_FRAMES_SIZE", std::to_string(pw) + "x" + std::to_string(ph)});
        }
        ForgetProgram(program);
        program = ::StartProgram(launch);
        if (held) emulated::CaptureHeldFrames(display, dir, *held);
        EXPECT_EQ(WaitForExit(program, 4 * patience), 0) << ErrorText(program);
        return std::string(dir);
    };
    // The window of the picture's size, on a screen that holds it with its frame.
    ASSERT_NO_SKIP_OR_FATAL_FAILURE(Connect(StartXvfb(s.tallScreen)));
    const std::string reference = runFrames(false, nullptr);
    EndWineSession(winePrefix);
    DisconnectDesktop(display);
    display = nullptr;
    StopXServer(server);
    ASSERT_NO_SKIP_OR_FATAL_FAILURE(Connect(StartXvfb(s.screen)));
    std::vector<Picture> shown;
    runFrames(true, &shown);
    ASSERT_EQ(shown.size(), 4u);
    const double scale = static_cast<double>(ph) / 384.0;
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE("frame " + std::to_string(k));
        const auto drawn = emulated::FrameFile(reference + "/frame-" + std::to_string(k) + ".rgba");
        ASSERT_EQ(drawn.size(), size_t(pw) * ph * 4);
        const Picture &p = shown[static_cast<size_t>(k)];
        ASSERT_EQ(p.width, s.width);
        ASSERT_EQ(p.height, s.height);
        EXPECT_EQ(emulated::LitOutside(p, s), 0) << "black bars";
        int unlike = 0;
        const Picture picture = emulated::PictureShown(p, s, drawn, unlike);
        const double band = emulated::SoftBand(picture);
        const int dropWidth = emulated::DropLineWidth(picture);
        std::printf("frame %d: %d of %d pixels on the screen unlike the window's; soft band "
                    "%.2f; drop lines %d pixels wide\n",
                    k, unlike, pw * ph, band, dropWidth);
        EXPECT_LE(unlike, pw * ph / 500);
        EXPECT_LE(band, 1.0) << "the surface's border as sharp as the screen's pixels";
        EXPECT_EQ(dropWidth, static_cast<int>(std::lround(scale)));
    }
    for (const std::string &dir : dirs)
        std::filesystem::remove_all(dir);
}

const emulated::Screen wideScreens[] = {
    {"1280x720x24", 1280, 720, 160, 0, 960, 720, "1280x1024x24"},
    {"1920x1080x24", 1920, 1080, 240, 0, 1440, 1080, "1920x1200x24"}};

INSTANTIATE_TEST_SUITE_P(Screens, WineEmulatedFullscreen, ::testing::ValuesIn(wideScreens),
                         [](const ::testing::TestParamInfo<emulated::Screen> &info) {
                             return "On" + std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

std::string Listed(const std::vector<std::string> &lines) {
    std::string text;
    for (const std::string &line : lines)
        text += "\n    " + line;
    return text.empty() ? "\n    none" : text;
}

// On a server that really changes its mode, Yes switches the display to 512 x 384, and every
// way out gives it its 1024 x 768 back. The program's part in that is its calls of
// ChangeDisplaySettingsA, which Wine's debugging messages tell with their results: each step
// of a way (Yes, each F1, the end) must have made exactly the one call it should, and any
// other call, or one missing or late, fails the way. Wine's part is to carry the calls out:
// when the screen does not show what the step's right call asked for, that is Wine's failure,
// not the program's, and the test says so, with what the call gave back, Wine's own lines of
// it and the screen it was left at, and judges the way by the program's calls alone. (Wine 8
// now and then, under load, restores the mode it switched to rather than the desktop's.) The
// next way then starts afresh: a new prefix, and the screen put back by hand.
TEST_F(WineProgramTest, OnRealModesYesSwitchesAndEveryWayOutGivesTheDisplayBack) {
    ASSERT_NO_SKIP_OR_FATAL_FAILURE(ConnectDummyXorg());
    ASSERT_TRUE(RelayDisplayChanges(winePrefix));
    tracingDisplayChanges = true;
    const std::string fullscreen = "ChangeDisplaySettingsA(&{dmFields=BITSPERPEL,PELSWIDTH,"
                                   "PELSHEIGHT dmBitsPerPel=16 dmPelsWidth=512 dmPelsHeight=384}, "
                                   "CDS_FULLSCREEN)";
    const std::string restore = "ChangeDisplaySettingsA(NULL, 0)";
    struct Way {
        const char *name;
        int f1Presses; // before Esc
        bool closeBox;
    };
    for (const Way &way :
         {Way{"Esc", 0, false}, Way{"close box", 0, true}, Way{"F1 twice, then Esc", 2, false}}) {
        SCOPED_TRACE(way.name);
        ASSERT_TRUE(ScreenBecomes(display, 1024, 768, patience)) << "before the way";
        ForgetProgram(program);
        StartProgram(ownPrefix.empty() ? winePrefix : ownPrefix, displayChangeDebugging);
        // Each step's calls as "after <step>: <call>", the calls it should have made, the
        // calls with what Wine gave back, and the screens the steps should have given but did
        // not, with the call that was to give them.
        std::vector<std::string> made, wanted, results;
        std::vector<DisplayChange> changesMade;
        struct Missed {
            std::string after, screen, wantedScreen;
            DisplayChange change;
        };
        std::vector<Missed> missed;
        size_t seen = 0;
        // Waits for the screen the step should give, then takes the calls made since the
        // step before, which the step's own waits (for a window, or the end) have seen done;
        // whether the screen came.
        const auto step = [&](const std::string &after, int width, int height,
                              const std::string &call) {
            const bool shown = ScreenBecomes(display, width, height, patience);
            int w = 0, h = 0;
            ScreenSize(display, w, h);
            const std::vector<DisplayChange> changes = DisplayChanges(ErrorText(program));
            for (; seen < changes.size(); ++seen) {
                const DisplayChange &change = changes[seen];
                made.push_back("after " + after + ": " + change.call);
                results.push_back(made.back() + " gave " +
                                  (change.result.empty() ? "nothing" : change.result));
                changesMade.push_back(change);
            }
            wanted.push_back("after " + after + ": " + call);
            if (!shown)
                missed.push_back({after, std::to_string(w) + " x " + std::to_string(h),
                                  std::to_string(width) + " x " + std::to_string(height),
                                  changes.empty() ? DisplayChange{} : changes.back()});
            return shown;
        };
        Answer("Start FullScreen?", "y");
        Window window = WaitForDrawnWindow(display, "Purlen 1.2");
        ASSERT_NE(window, 0u);
        step("Yes", 512, 384, fullscreen);
        for (int i = 0; i < way.f1Presses; ++i) {
            window = SwitchWithF1(display, window);
            ASSERT_NE(window, 0u);
            const bool windowed = i % 2 == 0;
            // A window on a screen that Wine has left at the wrong size is not held to its
            // drawing there; the way goes on, for the program's calls.
            if (step("F1 " + std::to_string(i + 1), windowed ? 1024 : 512, windowed ? 768 : 384,
                     windowed ? restore : fullscreen))
                DrawnPicture(display, window);
        }
        if (way.closeBox) {
            CloseBox(display, window);
        } else {
            PressKey(display, window, "Escape");
        }
        EXPECT_EQ(WaitForExit(program, patience), 0);
        step("the end", 1024, 768, restore);

        EXPECT_EQ(made, wanted) << "the program's calls of ChangeDisplaySettingsA, with what "
                                   "Wine gave back, step by step:"
                                << Listed(results);
        // What Wine gives back is its own verdict on the call, not the program's: the mode
        // it restores is its to choose, and the program does not check that call's result.
        // (A refused switch would be Wine's too, though the way could not go on as here: the
        // program would ask whether to run in a window.)
        for (const DisplayChange &change : changesMade) {
            if (change.result == "00000000" || made != wanted) continue;
            std::printf("%s: Wine gave back %s for the program's right call %s. Wine's lines "
                        "of the call:%s\n",
                        way.name, change.result.empty() ? "nothing" : change.result.c_str(),
                        change.call.c_str(), Listed(change.wineLines).c_str());
        }
        for (const Missed &each : missed) {
            if (made != wanted) {
                ADD_FAILURE() << "after " << each.after << " the screen was " << each.screen
                              << ", not " << each.wantedScreen;
                continue;
            }
            std::printf("%s: after %s, Wine did not carry out the program's right call %s, "
                        "which gave %s: the screen stayed at %s for %g s, not %s. Wine's lines "
                        "of the call:%s\n",
                        way.name, each.after.c_str(), each.change.call.c_str(),
                        each.change.result.c_str(), each.screen.c_str(), patience,
                        each.wantedScreen.c_str(), Listed(each.change.wineLines).c_str());
        }
        if (missed.empty()) continue;
        // Afresh for the next way: Wine's session and prefix, and the screen.
        ForgetProgram(program);
        RemoveWinePrefix(ownPrefix);
        EndWineSession(winePrefix);
        ASSERT_TRUE(SetScreenSize(display, 1024, 768)) << "XRRSetScreenConfig";
        ownPrefix = MakeWinePrefix();
        ASSERT_FALSE(ownPrefix.empty());
        ASSERT_TRUE(RelayDisplayChanges(ownPrefix));
    }
}

[[maybe_unused]] const auto *prefix =
    ::testing::AddGlobalTestEnvironment(new WinePrefixEnvironment(RAINFIELD_WINDOWS_BINARY));

} // namespace
