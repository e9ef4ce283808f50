// Fullscreen where the display has no 512 x 384 mode: on Xvfb, whose one mode is its screen's,
// the layer emulates the mode. Yes gives a window over the whole screen with the program's
// picture zoomed to fit and black bars where the screen's shape is not 4:3, the screen's mode
// untouched; the frames the program draws are those it draws in its window, and the screen
// shows them zoomed.
#include "support/desktop_fixture.h"
#include "support/wait.h"
#include "support/xserver.h"

#include <gtest/gtest.h>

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

struct Screen {
    const char *screen;
    int width, height;
    int x, y, pictureWidth, pictureHeight; // where the picture goes, from the top left
};

const Screen screens[] = {{"1024x768x24", 1024, 768, 0, 0, 1024, 768},
                          {"1280x720x24", 1280, 720, 160, 0, 960, 720}};

std::string ScreenName(const ::testing::TestParamInfo<Screen> &info) {
    return "On" + std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}

// Lit pixels outside the picture's place: the bars must have none.
int LitOutside(const Picture &p, const Screen &s) {
    int lit = 0;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const bool inside =
                x >= s.x && x < s.x + s.pictureWidth && y >= s.y && y < s.y + s.pictureHeight;
            lit += !inside && p.pixels[static_cast<size_t>(y) * p.width + x] != 0;
        }
    }
    return lit;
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
    int width = 0, height = 0;
    ScreenSize(display, width, height);
    EXPECT_EQ(width, s.width);
    EXPECT_EQ(height, s.height);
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

// The frames build's frames as 512 x 384 RGBA rows from the bottom.
std::vector<unsigned char> FrameFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class EmulatedFrames : public DesktopTest {
  protected:
    void TearDown() override {
        DesktopTest::TearDown();
        for (const std::string &dir : dirs)
            std::filesystem::remove_all(dir);
    }
    // Runs the frames build to its end, in its window or fullscreen; the directory of its
    // frames. Held, it keeps its last frame on the screen until the test has looked at it.
    std::string RunFrames(bool fullscreen, Picture *held = nullptr) {
        char dir[] = "/tmp/rainfield-frames-XXXXXX";
        if (!mkdtemp(dir)) return {};
        dirs.push_back(dir);
        Launch launch{.binary = RAINFIELD_FRAMES_BINARY,
                      .environment = {{"RAINFIELD_FRAMES_DIR", dir}}};
        if (fullscreen) launch.environment.push_back({"RAINFIELD_FRAMES_FULLSCREEN", "1"});
        if (held) launch.environment.push_back({"RAINFIELD_FRAMES_HOLD", "1"});
        ForgetProgram(program);
        program = StartProgram(launch);
        const std::string marker = std::string(dir) + "/held";
        if (held) {
            EXPECT_TRUE(WaitFor("the last frame held on the screen", 4 * patience,
                                [&] { return std::filesystem::exists(marker); }));
            const Window window = WaitForWindow(display, "Purlen 1.2", patience);
            *held = Capture(display, window);
            std::ofstream(std::string(dir) + "/release");
        }
        EXPECT_EQ(WaitForExit(program, 4 * patience), 0) << ErrorText(program);
        return dir;
    }

    std::vector<std::string> dirs;
};

TEST_F(EmulatedFrames, AreTheWindowsAndShownZoomed) {
    const Screen &s = screens[1];
    ASSERT_NO_SKIP_OR_FATAL_FAILURE(Connect(StartXvfb(s.screen)));
    const std::string windowed = RunFrames(false);
    Picture shown;
    const std::string fullscreen = RunFrames(true, &shown);
    constexpr int width = 512, height = 384;
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE("frame " + std::to_string(k));
        const auto a = FrameFile(windowed + "/frame-" + std::to_string(k) + ".rgba");
        const auto b = FrameFile(fullscreen + "/frame-" + std::to_string(k) + ".rgba");
        ASSERT_EQ(a.size(), size_t{width * height * 4});
        ASSERT_EQ(b.size(), a.size());
        // NOTE: the rasteriser rounds a shade one way or the other in a few pixels: GL counts
        // the rows from the bottom and the driver its buffer from the top, and the two
        // buffers are of different heights.
        int differing = 0, most = 0;
        for (size_t i = 0; i < a.size(); i += 4) {
            int off = 0;
            for (size_t c = 0; c < 3; ++c)
                off = std::max(off, std::abs(a[i + c] - b[i + c]));
            differing += off > 0;
            most = std::max(most, off);
        }
        std::printf("frame %d: %d pixels of %d differ, by %d at most\n", k, differing,
                    width * height, most);
        EXPECT_LE(most, 1);
        EXPECT_LE(differing, 200);
    }

    // The last frame as the screen shows it: each screen pixel is the frame's pixel under its
    // centre, zoomed from the picture's corner; a pixel on a boundary of the zoom may take
    // its neighbour's.
    ASSERT_EQ(shown.width, s.width);
    ASSERT_EQ(shown.height, s.height);
    EXPECT_EQ(LitOutside(shown, s), 0) << "black bars";
    const auto last = FrameFile(fullscreen + "/frame-3.rgba");
    ASSERT_EQ(last.size(), size_t{width * height * 4});
    int unlike = 0;
    for (int y = s.y; y < s.y + s.pictureHeight; ++y) {
        for (int x = s.x; x < s.x + s.pictureWidth; ++x) {
            const int column = (2 * (x - s.x) + 1) * width / (2 * s.pictureWidth);
            const int row =
                (2 * (s.y + s.pictureHeight - 1 - y) + 1) * height / (2 * s.pictureHeight);
            const size_t i = (static_cast<size_t>(row) * width + column) * 4;
            const unsigned expected =
                (unsigned{last[i]} << 16) | (unsigned{last[i + 1]} << 8) | unsigned{last[i + 2]};
            unlike += shown.pixels[static_cast<size_t>(y) * shown.width + x] != expected;
        }
    }
    std::printf("shown zoomed: %d pixels of %d unlike the frame's\n", unlike,
                s.pictureWidth * s.pictureHeight);
    EXPECT_LE(unlike, s.pictureWidth * s.pictureHeight / 100);
}

} // namespace
