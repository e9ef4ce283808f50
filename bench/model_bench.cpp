// The surface model's routines and the per-frame normals, each per call.
#include "render.h"
#include "support/rain.h"
#include "surface.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

void BM_ExchangeHeightGrids(benchmark::State &state) {
    // Done before the timed loop, so preparing the rain is not counted.
    PrepareRain();
    for (auto _ : state) {
        ExchangeHeightGrids();
        // Makes the compiler treat memory as used here, so the writes of each pass cannot be
        // optimised away.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ExchangeHeightGrids);

void BM_StepRipples(benchmark::State &state) {
    PrepareRain();
    for (auto _ : state) {
        StepRipples();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_StepRipples);

void BM_AdvanceDrops(benchmark::State &state) {
    PrepareRain();
    int frame = 0;
    for (auto _ : state) {
        // The first drop comes on the seventh pass, and placing it counts in the time measured.
        if (++frame % 7 == 0) PlaceRandomDrop(); // keep rain falling
        AdvanceDrops();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_AdvanceDrops);

void BM_CornerNormals(benchmark::State &state) {
    PrepareRain();
    for (auto _ : state) {
        // Nothing steps the surface between calls, so each pass works from the heights PrepareRain
        // left.
        ComputeCornerNormals();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CornerNormals);

} // namespace

BENCHMARK_MAIN();
