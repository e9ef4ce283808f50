// Hearing the sound as a listener would: where something starts (an onset) in interleaved
// stereo float sound, and how loud a stretch of it is. Shared by the synthesis's test and the
// tests of the real programs' sound.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// An onset is the first frame of a short window whose energy stands onsetRise above the mean
// of the short stretch just before it. 6 dB finds every splash over the loudest bed; 12 dB
// missed some. The stretch is short so that a splash a few tens of milliseconds after a
// louder one, whose impact would still weigh in a longer stretch, is heard as well.
inline constexpr int onsetWindow = 32;      // frames
inline constexpr int onsetBackground = 256; // frames before the window
inline constexpr double onsetRise = 4.0;    // in energy, 6 dB
inline constexpr double onsetFloor = 1e-7;  // the energy of -70 dBFS, under which is silence
// Two onsets closer than this are heard as one.
inline constexpr int onsetGap = 512;

// The frames (not samples) at which onsets start.
inline std::vector<std::int64_t> FindOnsets(const std::vector<float> &stereo) {
    const auto frames = static_cast<std::int64_t>(stereo.size() / 2);
    // Running sums of the frames' energies, so that every window costs two look-ups.
    std::vector<double> sums(static_cast<std::size_t>(frames) + 1, 0.0);
    for (std::int64_t i = 0; i < frames; ++i) {
        const double l = stereo[2 * i], r = stereo[2 * i + 1];
        sums[i + 1] = sums[i] + l * l + r * r;
    }
    std::vector<std::int64_t> onsets;
    for (std::int64_t n = 0; n + onsetWindow <= frames; ++n) {
        const std::int64_t from = std::max<std::int64_t>(0, n - onsetBackground);
        const double window = (sums[n + onsetWindow] - sums[n]) / onsetWindow;
        const double before =
            n > from ? (sums[n] - sums[from]) / static_cast<double>(n - from) : 0.0;
        if (window > onsetFloor && window >= onsetRise * (before + onsetFloor)) {
            onsets.push_back(n);
            n += onsetGap;
        }
    }
    return onsets;
}

// The root mean square of frames [from, to) of both channels, in dB below full scale.
inline double LevelDb(const std::vector<float> &stereo, std::int64_t from, std::int64_t to) {
    double energy = 0.0;
    for (std::int64_t i = 2 * from; i < 2 * to; ++i)
        energy += static_cast<double>(stereo[i]) * stereo[i];
    return 10.0 * std::log10(energy / static_cast<double>(2 * (to - from)) + 1e-30);
}

// Of the frames at which splashes were to be heard (and which the sound reaches), those with
// no onset there: at the frame or up to a window before it, where a splash heard just after
// another may be heard in the other's onset, or up to lateBy frames after it.
inline std::vector<std::int64_t> SplashesUnheard(const std::vector<float> &stereo,
                                                 const std::vector<std::int64_t> &frames,
                                                 std::int64_t lateBy = 0) {
    const std::vector<std::int64_t> onsets = FindOnsets(stereo);
    const auto heard = static_cast<std::int64_t>(stereo.size() / 2);
    std::vector<std::int64_t> unheard;
    for (std::int64_t frame : frames) {
        if (frame < 0 || frame + onsetWindow > heard) continue;
        std::int64_t earliest = frame;
        for (std::int64_t other : frames) {
            if (other < earliest && earliest - other <= onsetGap) earliest = other;
        }
        bool found = false;
        for (std::int64_t o : onsets)
            found = found || (o >= earliest - onsetWindow && o <= frame + lateBy);
        if (!found) unheard.push_back(frame);
    }
    return unheard;
}
