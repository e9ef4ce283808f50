// The surface model left to run under heavy rain: a drop placed at a random point every
// frame, the grids exchanged and stepped and the drops advanced, as a frame does.
#pragma once

#include "surface.h"

#include <cmath>
#include <cstdlib>
#include <limits>

// Runs the given number of frames from a still surface; the largest absolute height seen, or
// infinity as soon as any height is not finite.
inline double RunRain(long frames, unsigned seed)
{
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
