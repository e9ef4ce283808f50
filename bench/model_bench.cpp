// The surface model's routines and the per-frame normals, each per call.
#include "render.h"
#include "surface.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

time_t FixedClock(time_t *out)
{
    if (out) *out = 1'000'000;
    return 1'000'000;
}

// A rippled field with drops in the air, as after a few seconds of rain.
void PrepareRain()
{
    surfaceHeights = {};
    priorHeights = {};
    dropHeights = {};
    dropClock = FixedClock;
    lastDropTime = 1'000'000;
    dropInterval = 1;
    std::srand(5);
    for (int frame = 0; frame < 200; ++frame) {
        if (frame % 7 == 0) PlaceRandomDrop();
        ExchangeHeightGrids();
        StepRipples();
        AdvanceDrops();
    }
}

void BM_ExchangeHeightGrids(benchmark::State &state)
{
    PrepareRain();
    for (auto _ : state) {
        ExchangeHeightGrids();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ExchangeHeightGrids);

void BM_StepRipples(benchmark::State &state)
{
    PrepareRain();
    for (auto _ : state) {
        StepRipples();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_StepRipples);

void BM_AdvanceDrops(benchmark::State &state)
{
    PrepareRain();
    int frame = 0;
    for (auto _ : state) {
        if (++frame % 7 == 0) PlaceRandomDrop(); // keep rain falling
        AdvanceDrops();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_AdvanceDrops);

void BM_CornerNormals(benchmark::State &state)
{
    PrepareRain();
    for (auto _ : state) {
        ComputeCornerNormals();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CornerNormals);

} // namespace

BENCHMARK_MAIN();
