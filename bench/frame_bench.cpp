// The frame: RenderFrame plus the buffer swap in a real context on a private Xvfb, against a
// floor that sends the very same GL call stream from arrays worked out beforehand: what any
// program drawing this scene must pay the driver. The two are alternated frame by frame in one
// process, for each normal mode, and the medians compared. Also counts the whole process's
// heap allocations per frame (SDL and Mesa included) once warmed up.
#include "render.h"
#include "support/gl_window.h"
#include "support/rain.h"
#include "support/replayed_frame.h"
#include "support/xserver.h"
#include "surface.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern "C" {
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);
}

namespace {

std::atomic<long> allocationCount{0};

} // namespace

// HACK: interposes the C library's allocator for the whole process, so that Mesa's and SDL's
// allocations are counted as well as ours.
extern "C" void *malloc(size_t size) {
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
extern "C" void *calloc(size_t count, size_t size) {
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
extern "C" void *realloc(void *pointer, size_t size) {
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(pointer, size);
}

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The model's share of a frame: the exchange, the step, the drops and the normals.
double ModelMicroseconds() {
    constexpr int iterations = 2000;
    const auto start = Clock::now();
    for (int i = 0; i < iterations; ++i) {
        ExchangeHeightGrids();
        if (smoothNormals || faceNormals) ComputeCornerNormals();
        StepRipples();
        AdvanceDrops();
    }
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / iterations;
}

} // namespace

int main(int argc, char **argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 800;

    XServer server = StartXvfb("1024x768x24");
    if (server.display.empty()) {
        std::fprintf(stderr, "frame_bench: could not start Xvfb\n");
        return 1;
    }
    UseXServer(server);
    if (!OpenTestContext(512, 384)) {
        StopXServer(server);
        return 1;
    }
    ResizeView(512, 384);
    if (!SetupRenderState()) return 1;

    struct Mode {
        const char *name;
        bool smooth, face;
    };
    const Mode modes[] = {{"smooth", true, true}, {"face", false, true}, {"none", false, false}};
    std::printf("%-7s %12s %12s %8s %12s %10s %14s\n", "normals", "frame ms", "floor ms", "ratio",
                "model us", "model %", "allocs/frame");
    for (const Mode &mode : modes) {
        smoothNormals = mode.smooth;
        faceNormals = mode.face;
        PrepareRain();
        frameCount = 0;
        const ReplayedFrame floor = PrepareReplayedFrame();
        // Warm up both paths.
        for (int i = 0; i < 20; ++i) {
            if (!RenderFrame()) return 1;
            SwapTestContext();
            ReplayFrame(floor);
            SwapTestContext();
        }
        glFinish();
        // Alternated frame by frame, so that drift in the machine's load hits both alike.
        std::vector<double> frameTimes, floorTimes;
        const long before = allocationCount.load();
        for (int i = 0; i < frames; ++i) {
            auto start = Clock::now();
            if (!RenderFrame()) return 1;
            SwapTestContext();
            glFinish();
            frameTimes.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            start = Clock::now();
            ReplayFrame(floor);
            SwapTestContext();
            glFinish();
            floorTimes.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        const long allocations = allocationCount.load() - before;
        const double frame = Median(frameTimes), floorMs = Median(floorTimes);
        const double model = ModelMicroseconds();
        std::printf("%-7s %12.3f %12.3f %8.3f %12.1f %9.2f%% %14.2f\n", mode.name, frame, floorMs,
                    frame / floorMs, model, 100.0 * model / (frame * 1000.0),
                    double(allocations) / (2.0 * frames));
    }
    CloseTestContext();
    StopXServer(server);
    return 0;
}
