// What a test measures of an emulated fullscreen's picture, on Linux and under Wine alike: a
// screen with the place of the picture on it, the bars' lit pixels, how sharp the picture's
// edges are and how thick its drop lines; and the frames build's frames it is held to, and
// the frames it holds on the screen for the test to capture.
#pragma once

#include "desktop.h"
#include "picture.h"
#include "wait.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace emulated {

// A screen of the test's X server (as Xvfb is given it), and where the picture goes on it.
struct Screen {
    const char *screen;
    int width, height;
    int x, y, pictureWidth, pictureHeight; // where the picture goes, from the top left
    // A screen that holds a window of the picture's size with its frame, under Wine.
    const char *tallScreen = nullptr;
};

// Lit pixels outside the picture's place: the bars must have none.
inline int LitOutside(const Picture &p, const Screen &s) {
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

// The mean width, in pixels, of the soft band between the black sky and the lit (bluish)
// surface along the surface's border, row by row from either side, as the page's test measures
// it: none where the picture is drawn at the pixels it is shown at, one or two where a smaller
// one is zoomed up.
inline double SoftBand(const Picture &p) {
    const auto channel = [&](int x, int y, int shift) {
        return static_cast<int>((p.pixels[static_cast<size_t>(y) * p.width + x] >> shift) & 0xFF);
    };
    const auto sky = [&](int x, int y) {
        return std::max({channel(x, y, 16), channel(x, y, 8), channel(x, y, 0)}) <= 4;
    };
    const auto lit = [&](int x, int y) {
        return channel(x, y, 0) > 40 && channel(x, y, 0) > channel(x, y, 16) + 20;
    };
    int edges = 0, band = 0;
    for (int y = 0; y < p.height; ++y) {
        for (int step : {1, -1}) {
            for (int x = step > 0 ? 0 : p.width - 1; x >= 0 && x < p.width; x += step) {
                if (!sky(x, y)) continue;
                int k = 1;
                const auto inside = [&] { return x + k * step >= 0 && x + k * step < p.width; };
                while (k <= 6 && inside() && !sky(x + k * step, y) && !lit(x + k * step, y))
                    ++k;
                if (k <= 6 && inside() && lit(x + k * step, y)) {
                    ++edges;
                    band += k - 1;
                }
            }
        }
    }
    return edges ? static_cast<double>(band) / edges : 0.0;
}

// The commonest width, in pixels, of the grey drop lines across a row: they fall upright.
inline int DropLineWidth(const Picture &p) {
    std::array<int, 8> runs{};
    for (int y = 0; y < p.height; ++y) {
        int run = 0;
        for (int x = 0; x <= p.width; ++x) {
            if (x < p.width && IsDropLine(p.pixels[static_cast<size_t>(y) * p.width + x])) {
                ++run;
            } else {
                if (run > 0 && run < static_cast<int>(runs.size()))
                    ++runs[static_cast<size_t>(run)];
                run = 0;
            }
        }
    }
    return static_cast<int>(std::max_element(runs.begin(), runs.end()) - runs.begin());
}

// The frames build's frames as RGBA rows from the bottom.
inline std::vector<unsigned char> FrameFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A frame file's pixel as 0xRRGGBB: column x, row y from the top, of a frame width pixels wide
// and height high.
inline unsigned FramePixel(const std::vector<unsigned char> &frame, int width, int height, int x,
                           int y) {
    const size_t i = (static_cast<size_t>(height - 1 - y) * width + x) * 4;
    return (unsigned{frame[i]} << 16) | (unsigned{frame[i + 1]} << 8) | unsigned{frame[i + 2]};
}

// Whether two pixels differ by more than 1 in a channel: the rasteriser rounds a shade one
// way or the other in a few pixels when the same frame is drawn at another place.
inline bool Unlike(unsigned a, unsigned b) {
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) -
                     static_cast<int>((b >> shift) & 0xFF)) > 1)
            return true;
    return false;
}

// Whether the screen is still the size the test's server was given it: an emulated fullscreen
// leaves the mode as it was.
inline ::testing::AssertionResult ScreenAsGiven(Display *display, const Screen &s) {
    int width = 0, height = 0;
    ScreenSize(display, width, height);
    if (width == s.width && height == s.height) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the screen " << width << " x " << height << ", given "
                                         << s.width << " x " << s.height;
}

// The picture's place on the screen, cut out of it, and how many of its pixels are unlike
// the same frame drawn (a frame file) in a window of the picture's size.
inline Picture PictureShown(const Picture &p, const Screen &s,
                            const std::vector<unsigned char> &drawn, int &unlike) {
    const int pw = s.pictureWidth, ph = s.pictureHeight;
    Picture picture{pw, ph, std::vector<unsigned>(static_cast<size_t>(pw) * ph)};
    unlike = 0;
    for (int y = 0; y < ph; ++y) {
        for (int x = 0; x < pw; ++x) {
            const unsigned v = p.pixels[static_cast<size_t>(s.y + y) * p.width + s.x + x];
            picture.pixels[static_cast<size_t>(y) * pw + x] = v;
            unlike += Unlike(v, FramePixel(drawn, pw, ph, x, y));
        }
    }
    return picture;
}

// The frames build, held, keeps each of its four frames on the screen until the test has
// captured it: waits for each to be held (a file held-K in its directory), captures the
// window and lets the program go on (release-K).
inline void CaptureHeldFrames(Display *display, const std::string &dir,
                              std::vector<Picture> &held) {
    for (int k = 0; k < 4; ++k) {
        const std::string name = dir + "/held-" + std::to_string(k);
        EXPECT_TRUE(WaitFor("frame " + std::to_string(k) + " held on the screen", 4 * patience,
                            [&] { return std::filesystem::exists(name); }));
        const Window window = WaitForWindow(display, "Purlen 1.2", patience);
        held.push_back(Capture(display, window));
        std::ofstream(dir + "/release-" + std::to_string(k));
    }
}

} // namespace emulated
