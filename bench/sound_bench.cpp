// The rain's sound: what the synthesis costs the way out for each second of sound, under the
// rain F2 held down gives and under the timer's alone; and what it costs the simulation for
// each frame, the splashes of the frame handed over (their pan and the ring) and the frame
// marked, with the sound on. Both per call; the counters say it per second of sound and per
// frame.
#include "sound.h"
#include "sound_switch.h"

#include <benchmark/benchmark.h>

#include <array>

namespace {

// One second of sound, a block at a time, with splashes every `spacing` blocks.
void BM_SoundSecond(benchmark::State &state) {
    const int spacing = static_cast<int>(state.range(0));
    std::array<float, soundBlock * soundChannels> block{};
    ResetSound();
    for (auto _ : state) {
        for (int k = 0; k < soundRate / soundBlock; ++k) {
            if (k % spacing == 0) QueueSplash(k % 3 - 1.0f, 1.0f + k % 2);
            MarkFrameDrawn();
            RenderSound(block.data(), soundBlock);
        }
        benchmark::DoNotOptimize(block.data());
    }
    state.counters["per second of sound (s)"] = benchmark::Counter(
        1.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// 86 blocks a second: a splash every 6 blocks is some 14 a second (F2 held), every 86 one.
BENCHMARK(BM_SoundSecond)->Arg(6)->Arg(86)->Unit(benchmark::kMicrosecond);

// A frame's share on the simulation's side: two splashes placed on the picture and handed
// over, the frame marked; the ring drained now and then, as the way out drains it.
void BM_SoundFrame(benchmark::State &state) {
    std::array<float, soundBlock * soundChannels> block{};
    ResetSound();
    int frame = 0;
    for (auto _ : state) {
        for (int s = 0; s < 2; ++s) {
            const float pan = SplashPan(20 + frame % 60, 30 + s * 20, frame % 60 - 30, 512, 384);
            benchmark::DoNotOptimize(QueueSplash(pan, 2.0f));
        }
        MarkFrameDrawn();
        if (++frame % 64 == 0) {
            state.PauseTiming();
            RenderSound(block.data(), soundBlock);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_SoundFrame);

} // namespace

BENCHMARK_MAIN();
