// Fullscreen where the display has no 512 x 384 mode: on Xvfb, whose one mode is its screen's,
// the layer emulates the mode. Yes gives a window over the whole screen with the program's
// picture drawn at the screen's pixels in the largest 4:3 rectangle it holds and black bars
// where the screen's shape is not 4:3, the screen's mode untouched; the frames are those the
// program draws in a window of that rectangle's size, and it reads back its 512 x 384 pixels.
#include "support/desktop_fixture.h"
#include "support/emulated_picture.h"
#include "support/wait.h"
#include "support/xserver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifndef RAINFIELD_FRAMES_BINARY
#error "RAINFIELD_FRAMES_BINARY must name the frames build"
#endif

namespace {

using namespace emulated;

const Screen screens[] = {{"1024x768x24", 1024, 768, 0, 0, 1024, 768},
                          {"1280x720x24", 1280, 720, 160, 0, 960, 720}};

std::string ScreenName(const ::testing::TestParamInfo<Screen> &info) {
    return "On" + std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}

class EmulatedFullscreen : public DesktopTest, public ::testing::WithParamInterface<Screen> {
  protected:
    void Start(bool withWindowManager = false) {
        ASSERT_NO_SKIP_OR_FATAL_FAILURE(Connect(StartXvfb(GetParam().screen)));
        if (withWindowManager) {
            manager = StartWindowManager(display);
            if (manager < 0) SKIP_UNLESS_CI("openbox could not manage the screen here");
        }
        program = StartProgram();
    }
    // The window over the whole screen, drawn, with the screen's mode as it was.
    ::testing::AssertionResult CoversTheScreen(Window window) {
        const Screen &s = GetParam();
        if (window == 0) return ::testing::AssertionFailure() << "no window";
        auto covers = WaitFor("the window over the whole screen", patience, [&] {
            int x = 0, y = 0, width = 0, height = 0;
            WindowGeometry(display, window, x, y, width, height);
            return x == 0 && y == 0 && width == s.width && height == s.height;
        });
        if (!covers) return covers;
        int width = 0, height = 0;
        ScreenSize(display, width, height);
        if (width != s.width || height != s.height)
            return ::testing::AssertionFailure() << "the screen is " << width << " x " << height;
        const Picture p = DrawnPicture(display, window);
        if (const int lit = LitOutside(p, s); lit > 0)
            return ::testing::AssertionFailure() << lit << " lit pixels outside the picture";
        return ::testing::AssertionSuccess();
    }
};

TEST_P(EmulatedFullscreen, YesFillsTheScreenAndKeysAndF1Work) {
    ASSERT_NO_SKIP_OR_FATAL_FAILURE(Start());
    // The program never sees the pointer: the cursor is hidden, and shown, at once.
    ASSERT_TRUE(HoldPointer(display));
    Answer("Start FullScreen?", "Return");
    Window window = WaitForWindow(display, "Purlen 1.2", patience);
    ASSERT_TRUE(CoversTheScreen(window));
    EXPECT_EQ(BoxesShown(program).size(), 1u) << "no windowed-mode offer";
    EXPECT_TRUE(CursorBecomes(display, window, true));

    // F3 and F4, and F2 held, act as in the window; the bars stay black throughout.
    const Screen &s = GetParam();
    const int filled = LitPixels(Capture(display, window));
    int wire = 0;
    PressKey(display, window, "F3");
    EXPECT_TRUE(WaitFor("wireframe after F3 (under 9/10 of the lit pixels)", patience, [&] {
        return (wire = LitPixels(Capture(display, window))) < filled * 9 / 10;
    }));
    PressKey(display, window, "F4");
    EXPECT_TRUE(WaitFor("filled drawing again after F4", patience,
                        [&] { return LitPixels(Capture(display, window)) > wire * 11 / 10; }));
    HoldKey(display, window, "F2", true);
    EXPECT_TRUE(WaitFor("two drop lines in the air at once while F2 is held", patience, [&] {
        const Picture p = Capture(display, window);
        return DropLines(p) >= 2 && LitOutside(p, s) == 0;
    }));
    HoldKey(display, window, "F2", false);

    // F1: the window at the program's own size, the pointer back; F1 again: fullscreen.
    window = SwitchWithF1(display, window);
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(IsSized(display, window, 512, 384));
    EXPECT_FALSE(IsAtCorner(display, window)) << "inside the frame a window has";
    EXPECT_TRUE(CursorBecomes(display, window, false));
    DrawnPicture(display, window);
    window = SwitchWithF1(display, window);
    EXPECT_TRUE(CoversTheScreen(window));
    EXPECT_TRUE(CursorBecomes(display, window, true));
    EXPECT_EQ(BoxesShown(program).size(), 1u) << "no windowed-mode offer";

    PressKey(display, window, "Escape");
    EXPECT_EQ(WaitForExit(program, patience), 0);
    EXPECT_TRUE(ScreenAsGiven(display, s));
}

TEST_P(EmulatedFullscreen, MinimisedAndRestoredStaysFullscreen) {
    ASSERT_NO_SKIP_OR_FATAL_FAILURE(Start(true));
    Answer("Start FullScreen?", "Return");
    const Window window = WaitForWindow(display, "Purlen 1.2", patience);
    ASSERT_TRUE(CoversTheScreen(window));
    ASSERT_TRUE(MinimiseAndRestore(display, window));
    EXPECT_TRUE(CoversTheScreen(window));
    const Picture first = DrawnPicture(display, window);
    EXPECT_TRUE(WaitFor("the picture to move again", patience,
                        [&] { return Capture(display, window).pixels != first.pixels; }));
    PressKey(display, window, "Escape");
    EXPECT_EQ(WaitForExit(program, patience), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, EmulatedFullscreen, ::testing::ValuesIn(screens), ScreenName);

// The frames build drawn fullscreen on an output whose picture is zoomed, against the same
// frames drawn in a window of the picture's size: what the output shows, and what the program
// reads back of its 512 x 384 window.
class EmulatedFrames : public DesktopTest, public ::testing::WithParamInterface<Screen> {
  protected:
    void TearDown() override {
        DesktopTest::TearDown();
        for (const std::string &dir : dirs)
            std::filesystem::remove_all(dir);
    }
    // Runs the frames build to its end, fullscreen or in a window of the size given; the
    // directory of its frames. Held, it keeps each frame kept on the screen until the test has
    // captured it.
    std::string RunFrames(bool fullscreen, const std::string &size, std::vector<Picture> *held) {
        char dir[] = "/tmp/rainfield-frames-XXXXXX";
        if (!mkdtemp(dir)) return {};
        dirs.push_back(dir);
        Launch launch{.binary = RAINFIELD_FRAMES_BINARY,
                      .environment = {{"RAINFIELD_FRAMES_DIR", dir}}};
        if (fullscreen) launch.environment.push_back({"RAINFIELD_FRAMES_FULLSCREEN", "1"});
        if (!size.empty()) launch.environment.push_back({"RAINFIELD_FRAMES_SIZE", size});
        if (held) launch.environment.push_back({"RAINFIELD_FRAMES_HOLD", "1"});
        ForgetProgram(program);
        program = StartProgram(launch);
        if (held) CaptureHeldFrames(display, dir, *held);
        EXPECT_EQ(WaitForExit(program, 4 * patience), 0) << ErrorText(program);
        return dir;
    }

    std::vector<std::string> dirs;
};

TEST_P(EmulatedFrames, AreDrawnAtTheOutputsPixels) {
    const Screen &s = GetParam();
    ASSERT_NO_SKIP_OR_FATAL_FAILURE(Connect(StartXvfb(s.screen)));
    const std::string reference = RunFrames(
        false, std::to_string(s.pictureWidth) + "x" + std::to_string(s.pictureHeight), nullptr);
    std::vector<Picture> shown;
    const std::string fullscreen = RunFrames(true, "", &shown);
    ASSERT_EQ(shown.size(), 4u);
    constexpr int width = 512, height = 384;
    const int pw = s.pictureWidth, ph = s.pictureHeight;
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE("frame " + std::to_string(k));
        const auto drawn = FrameFile(reference + "/frame-" + std::to_string(k) + ".rgba");
        const auto readBack = FrameFile(fullscreen + "/frame-" + std::to_string(k) + ".rgba");
        ASSERT_EQ(drawn.size(), size_t(pw) * ph * 4);
        ASSERT_EQ(readBack.size(), size_t{width * height * 4});
        const Picture &p = shown[static_cast<size_t>(k)];
        ASSERT_EQ(p.width, s.width);
        ASSERT_EQ(p.height, s.height);
        EXPECT_EQ(LitOutside(p, s), 0) << "black bars";

        // On the screen: the frame as drawn in the window of the picture's size, in its place.
        int unlike = 0;
        const Picture picture = PictureShown(p, s, drawn, unlike);
        // Read back by the program: its 512 x 384 pixels, each the screen's under its centre,
        // counted from the bottom as GL counts.
        int unlikeBack = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const int column = (2 * x + 1) * pw / (2 * width);
                const int row = ph - 1 - (2 * (height - 1 - y) + 1) * ph / (2 * height);
                unlikeBack += Unlike(FramePixel(readBack, width, height, x, y),
                                     FramePixel(drawn, pw, ph, column, row));
            }
        }
        const double band = SoftBand(picture);
        std::printf("frame %d: %d of %d pixels on the screen unlike the window's, %d of %d read "
                    "back; soft band %.2f; drop lines %d pixels wide\n",
                    k, unlike, pw * ph, unlikeBack, width * height, band, DropLineWidth(picture));
        EXPECT_LE(unlike, pw * ph / 500);
        EXPECT_LE(unlikeBack, width * height / 500);
        EXPECT_LE(band, 1.0) << "the surface's border as sharp as the output's pixels";
        // Aliased lines are drawn the rounded width thick: two pixels at 1.875 and at 2.
        EXPECT_EQ(DropLineWidth(picture), 2) << "the drops one of the program's pixels thick";
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, EmulatedFrames, ::testing::ValuesIn(screens), ScreenName);

} // namespace
