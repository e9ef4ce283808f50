// The long run: the model for ten million frames (or as many as the first argument says) with
// a drop every frame. Prints the largest absolute height seen; fails if any was not finite.
#include "support/rain.h"

#include <chrono>
#include <cstdio>

int main(int argc, char **argv) {
    const long frames = argc > 1 ? std::atol(argv[1]) : 10'000'000;
    const auto start = std::chrono::steady_clock::now();
    const double largest = RunRain(frames, 1);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("soak: %ld frames, a drop every frame, largest |height| %.6f, %.1f s\n", frames,
                largest, seconds);
    return std::isfinite(largest) ? 0 : 1;
}
