// The recorder of the frames build (same_rain.h, frames_prefix.h), built for Linux and for the
// web from this one file, without the renaming. The frames kept, each after it is drawn:
//   frame 120 filled with a normal per corner, 160 in wireframe, 200 with a normal per cell,
//   240 with no normals,
// with a drop placed before every other frame from frame 60 on, as a held F2 places them, so
// that each frame kept shows some ten drops in the air besides the timer's,
// as 512 x 384 RGBA rows from the bottom (MappedReadPixels reads the program's pixels whatever the
// buffer's size): on Linux into RAINFIELD_FRAMES_DIR/frame-<k>.rgba, on
// the web to the page (WebPage.captures). At the end it prints the frame rates it saw, filled
// (frames 20 to 120) and in wireframe (120 to 160), for the benchmark.
// On Linux, with RAINFIELD_FRAMES_FULLSCREEN set the start question is answered Yes; with
// RAINFIELD_FRAMES_HOLD set each frame kept stays on the screen, once it is there, until the
// test has looked: the program writes RAINFIELD_FRAMES_DIR/held-<k> and waits (a minute at
// most) for RAINFIELD_FRAMES_DIR/release-<k>. With RAINFIELD_FRAMES_SIZE set to W x H
// ("960x720") the window is that size, its viewport too, its lines as thick as W / 512 of its
// pixels: the frames the emulated fullscreen should draw on an output whose picture is that
// size; those frames are kept at that size.
#include "gl_mapping.h"
#include "render.h"
#include "surface.h"
#include "win32.h"

#include <GL/gl.h>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>

// With the size of the canvas's buffer that the frame was read from.
EM_JS(void, FramesKeep, (const unsigned char *pixels, int size), {
    const c = document.querySelector('#screen canvas:not([hidden])');
    WebPage.captures = WebPage.captures || [];
    WebPage.captures.push(HEAPU8.slice(pixels, pixels + size));
    WebPage.captureBuffers = WebPage.captureBuffers || [];
    WebPage.captureBuffers.push(c.width + ' x ' + c.height);
});
#endif

namespace std {
int SameRand() noexcept;
void SameSrand(unsigned seed) noexcept;
time_t SameTime(time_t *out) noexcept;
} // namespace std

namespace {

constexpr int width = 512, height = 384;
constexpr std::array<int, 4> keptFrames = {120, 160, 200, 240};
constexpr int rainFrom = 60;
// The largest window RAINFIELD_FRAMES_SIZE may ask for.
constexpr int widest = 1920, tallest = 1440;
std::array<unsigned char, widest * tallest * 4> pixels{};
// The window's size: the program's own unless RAINFIELD_FRAMES_SIZE gives another.
int windowWidth = width, windowHeight = height;
std::size_t kept = 0;
unsigned generator = 1;
std::chrono::steady_clock::time_point at20{}, at120{};

double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

#ifndef __EMSCRIPTEN__
// A file of the frames directory; false if none is set.
bool FramesPath(const char *name, std::array<char, 4096> &path) {
    const char *dir = std::getenv("RAINFIELD_FRAMES_DIR");
    if (!dir) return false;
    std::snprintf(path.data(), path.size(), "%s/%s", dir, name);
    return true;
}
#endif

void Keep(std::size_t k) {
    MappedReadPixels(0, 0, windowWidth, windowHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    const std::size_t size = static_cast<std::size_t>(windowWidth) * windowHeight * 4;
#ifdef __EMSCRIPTEN__
    (void)k;
    FramesKeep(pixels.data(), static_cast<int>(size));
#else
    std::array<char, 32> name{};
    std::snprintf(name.data(), name.size(), "frame-%zu.rgba", k);
    std::array<char, 4096> path{};
    if (!FramesPath(name.data(), path)) return;
    std::FILE *f = std::fopen(path.data(), "wb");
    if (!f) {
        std::perror(path.data());
        return;
    }
    std::fwrite(pixels.data(), 1, size, f);
    std::fclose(f);
#endif
}

#ifndef __EMSCRIPTEN__
void HoldFrame(std::size_t k) {
    std::array<char, 4096> held{}, release{};
    std::array<char, 32> heldName{}, releaseName{};
    std::snprintf(heldName.data(), heldName.size(), "held-%zu", k);
    std::snprintf(releaseName.data(), releaseName.size(), "release-%zu", k);
    if (!std::getenv("RAINFIELD_FRAMES_HOLD") || !FramesPath(heldName.data(), held) ||
        !FramesPath(releaseName.data(), release))
        return;
    glFinish();
    if (std::FILE *f = std::fopen(held.data(), "w")) std::fclose(f);
    for (int waited = 0; waited < 6000; ++waited) {
        if (std::FILE *f = std::fopen(release.data(), "r")) {
            std::fclose(f);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
#endif

// The drawing mode of the frame kept k-th.
void SetMode(std::size_t k) {
    glPolygonMode(GL_FRONT_AND_BACK, k == 1 ? GL_LINE : GL_FILL);
    smoothNormals = k < 2;
    faceNormals = k < 3;
}

} // namespace

namespace std {

// A generator of the C standard's example: the same numbers on every C library.
int SameRand() noexcept {
    generator = generator * 1103515245u + 12345u;
    return static_cast<int>((generator / 65536u) % 32768u);
}

void SameSrand(unsigned seed) noexcept {
    generator = seed;
}

// A clock that moves one second every 20 frames: the drop timer places a drop as often.
time_t SameTime(time_t *out) noexcept {
    const time_t now = 1'000'000 + frameCount / 20;
    if (out) *out = now;
    return now;
}

} // namespace std

HWND FramesCreateWindowExA(DWORD exStyle, const char *className, const char *title, DWORD style,
                           int x, int y, int outerWidth, int outerHeight, HWND parent, HMENU menu,
                           HINSTANCE instance, void *parameter) {
#ifndef __EMSCRIPTEN__
    int w = 0, h = 0;
    if (const char *size = std::getenv("RAINFIELD_FRAMES_SIZE");
        size && !(style & WS_POPUP) && std::sscanf(size, "%dx%d", &w, &h) == 2 && w >= width &&
        w <= widest && h >= height && h <= tallest) {
        outerWidth += w - width;
        outerHeight += h - height;
        windowWidth = w;
        windowHeight = h;
    }
#endif
    return CreateWindowExA(exStyle, className, title, style, x, y, outerWidth, outerHeight, parent,
                           menu, instance, parameter);
}

void FramesResizeView(int, int) {
    ResizeView(windowWidth, windowHeight);
#ifndef __EMSCRIPTEN__
    if (windowWidth != width) glLineWidth(static_cast<float>(windowWidth) / width);
#endif
}

int WINAPI FramesMessageBoxA(HWND owner, const char *text, const char *caption, UINT style) {
    if (caption && std::strcmp(caption, "Start FullScreen?") == 0)
        return std::getenv("RAINFIELD_FRAMES_FULLSCREEN") ? IDYES : IDNO;
    return MessageBoxA(owner, text, caption, style);
}

BOOL WINAPI FramesSwapBuffers(HDC deviceContext) {
    if (frameCount == 20 && kept == 0) at20 = std::chrono::steady_clock::now();
    if (kept == 1 && frameCount == keptFrames[1]) {
        std::printf("frames per second: filled %.1f wireframe %.1f\n",
                    100.0 / std::chrono::duration<double>(at120 - at20).count(),
                    40.0 / Seconds(at120));
        std::fflush(stdout);
    }
    if (kept == 0 && frameCount == keptFrames[0]) at120 = std::chrono::steady_clock::now();
    if (kept < keptFrames.size() && frameCount == keptFrames[kept]) {
        Keep(kept);
        ++kept;
        if (kept == keptFrames.size()) {
            PostQuitMessage(0);
        } else {
            SetMode(kept);
        }
    }
    if (frameCount >= rainFrom && frameCount % 2 == 0) PlaceRandomDrop();
    const BOOL swapped = SwapBuffers(deviceContext);
#ifndef __EMSCRIPTEN__
    if (kept > 0 && frameCount == keptFrames[kept - 1]) HoldFrame(kept - 1);
#endif
    return swapped;
}
