// Rain for the tests and benchmarks of the surface model: a drop timer held still, a field
// rippled by a few seconds of rain, and the model left to run under heavy rain.
#pragma once

#include "surface.h"

#include <cmath>
#include <cstdlib>
#include <limits>

// The drop timer's clock, standing still: the timer then places nothing.
inline time_t FixedClock(time_t *out) {
    if (out) *out = 1'000'000;
    return 1'000'000;
}

// All grids still, and the timer held so that only the caller places drops.
inline void StillModel() {
    surfaceHeights = {};
    priorHeights = {};
    dropHeights = {};
    dropClock = FixedClock;
    lastDropTime = 1'000'000;
    dropInterval = 1;
}

// A rippled field with drops in the air, as after a few seconds of rain.
inline void PrepareRain() {
    StillModel();
    std::srand(5);
    for (int frame = 0; frame < 200; ++frame) {
        if (frame % 7 == 0) PlaceRandomDrop();
        ExchangeHeightGrids();
        StepRipples();
        AdvanceDrops();
    }
}

// Runs the given number of frames from a still surface; the largest absolute height seen, or
// infinity as soon as any height is not finite.
inline double RunRain(long frames, unsigned seed) {
    surfaceHeights = {};
    priorHeights = {};
    dropHeights = {};
    std::srand(seed);
    float largest = 0.0f;
    for (long frame = 0; frame < frames; ++frame) {
        PlaceRandomDrop();
        ExchangeHeightGrids();
        StepRipples();
        AdvanceDrops();
        // Written without branches so that the check costs less than the frame.
        int notFinite = 0;
        for (const auto &row : surfaceHeights) {
            for (float h : row) {
                const float size = std::fabs(h);
                notFinite |= !(size <= std::numeric_limits<float>::max());
                largest = size > largest ? size : largest;
            }
        }
        if (notFinite) return INFINITY;
    }
    return largest;
}
