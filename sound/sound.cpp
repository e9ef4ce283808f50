#include "sound.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <numbers>

namespace {

// The ring from the simulation to the way out: one writer, one reader. The writer alone moves
// queueHead and the reader alone queueTail; each reads the other's with acquire, so an entry
// is whole before it is seen and free again only after it has been read.
struct QueuedSplash {
    float pan = 0.0f;
    float strength = 0.0f;
    std::int64_t frame = 0; // when it is heard
};
constexpr std::uint32_t queueSize = 256;
std::array<QueuedSplash, queueSize> queuedSplashes{};
std::atomic<std::uint32_t> queueHead{0};
std::atomic<std::uint32_t> queueTail{0};
std::atomic<std::uint32_t> framesDrawn{0};
std::atomic<std::int64_t> framesRendered{0};

// The noise's own generator (xorshift32), so that no rand() value is taken from the model.
std::uint32_t noiseState = 2463534242u;
float Noise() {
    noiseState ^= noiseState << 13;
    noiseState ^= noiseState >> 17;
    noiseState ^= noiseState << 5;
    return static_cast<float>(noiseState) * (2.0f / 4294967296.0f) - 1.0f;
}
// Between 0 and 1.
float Uniform() {
    return 0.5f * (Noise() + 1.0f);
}

constexpr float twoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float frameSeconds = 1.0f / soundRate;

// The rate is the splashes heard, each adding 1 / rateSeconds and fading with that time
// constant, so that a steady rain of r a second holds it near r.
constexpr float rateSeconds = 2.0f;
// Below this the rain has stopped, and the bed is silent, not merely quiet.
constexpr float rateFloor = 0.02f;
// The bed's amplitude is in proportion to the rate (so four times the rain is 12 dB louder),
// up to the rain F2 held down gives.
constexpr float bedPerSplash = 0.012f;
constexpr float bedRateCeiling = 16.0f;
// Ticks: sparse single drops in the bed, a few for each splash heard, too soft to be taken
// for a splash.
constexpr float ticksPerSplash = 3.0f;
constexpr float tickHeight = 2.0f;

// A splash's voice: the impact, noise that dies in a few milliseconds, and the bubble, a sine
// that rises in pitch as it decays (f = f0 (1 + rise t)).
constexpr float impactSeconds = 0.0015f;
constexpr int impactFrames = soundRate * 6 / 1000;
constexpr float impactHeight = 0.3f;
constexpr float bubbleSeconds = 0.025f;
constexpr int bubbleFrames = static_cast<int>(8.0f * bubbleSeconds * soundRate);
constexpr float bubbleRise = 4.0f;
struct Voice {
    bool sounding = false;
    int delay = 0; // frames still to wait before the onset
    int age = 0;   // frames since the onset
    float left = 0.0f, right = 0.0f;
    float impact = 0.0f, bubble = 0.0f; // their heights at the onset
    float pitch = 0.0f;                 // f0, in Hz
    float phase = 0.0f;
};
constexpr int voiceCount = 32;
std::array<Voice, voiceCount> voices{};
int nextVoice = 0;
const float impactFade = std::exp(-frameSeconds / impactSeconds);
const float bubbleFade = std::exp(-frameSeconds / bubbleSeconds);

// The bed's filters, one set per channel: a one-pole high-pass near 400 Hz, then a band-pass
// biquad (constant peak gain) at 3 kHz.
struct BedFilter {
    float lastIn = 0.0f, highPassed = 0.0f;
    float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
};
std::array<BedFilter, soundChannels> bedFilters{};
const float highPassKeep = 1.0f / (1.0f + twoPi * 400.0f * frameSeconds);
struct BandPass {
    float b0, b2, a1, a2;
};
BandPass MakeBandPass(float centre, float q) {
    const float w = twoPi * centre * frameSeconds;
    const float alpha = std::sin(w) / (2.0f * q);
    const float a0 = 1.0f + alpha;
    return {alpha / a0, -alpha / a0, -2.0f * std::cos(w) / a0, (1.0f - alpha) / a0};
}
const BandPass bandPass = MakeBandPass(3000.0f, 1.0f);

float heardRate = 0.0f;
const float rateFade = std::exp(-frameSeconds / rateSeconds);
std::uint32_t framesDrawnSeen = 0;
int framesSinceDrawn = 0;
float outputGain = 0.0f;

float Filtered(BedFilter &f, float in) {
    f.highPassed = highPassKeep * (f.highPassed + in - f.lastIn);
    f.lastIn = in;
    const BandPass &b = bandPass;
    const float y = b.b0 * f.highPassed + b.b2 * f.x2 - b.a1 * f.y1 - b.a2 * f.y2;
    f.x2 = f.x1;
    f.x1 = f.highPassed;
    f.y2 = f.y1;
    f.y1 = y;
    return y + 0.25f * f.highPassed;
}

void StartVoice(const QueuedSplash &splash, std::int64_t blockStart) {
    // The ring of voices: a splash when all sound takes the oldest one's place.
    Voice &v = voices[nextVoice];
    nextVoice = (nextVoice + 1) % voiceCount;
    const float pan = std::clamp(splash.pan, -1.0f, 1.0f);
    const float angle = (pan + 1.0f) * std::numbers::pi_v<float> / 4.0f;
    const float strength = std::clamp(splash.strength, 0.5f, 2.0f);
    const std::int64_t wait = std::max<std::int64_t>(splash.frame - blockStart, 0);
    v = Voice{true,
              static_cast<int>(std::min<std::int64_t>(wait, soundRate)),
              0,
              std::cos(angle),
              std::sin(angle),
              impactHeight * strength,
              0.12f + 0.06f * strength,
              (1800.0f + 1200.0f * Uniform()) / std::sqrt(strength),
              0.0f};
}

// One voice's next frame, added into the two channels; true at its onset.
bool SoundVoice(Voice &v, float &left, float &right) {
    if (v.delay > 0) {
        --v.delay;
        return false;
    }
    const bool onset = v.age == 0;
    float s = 0.0f;
    if (v.age < impactFrames) {
        s += v.impact * Noise();
        v.impact *= impactFade;
    }
    s += v.bubble * std::sin(v.phase);
    v.phase += twoPi * v.pitch * (1.0f + bubbleRise * v.age * frameSeconds) * frameSeconds;
    if (v.phase > twoPi) v.phase -= twoPi;
    v.bubble *= bubbleFade;
    left += v.left * s;
    right += v.right * s;
    if (++v.age >= bubbleFrames) v.sounding = false;
    return onset;
}

} // namespace

std::int64_t QueueSplash(float pan, float strength) {
    // The frames rendered so far are counted only once a block is whole, so a splash read
    // before a block began and one read while it was made are both heard soundDelay after it.
    const std::int64_t frame = framesRendered.load(std::memory_order_acquire) + soundDelay;
    const std::uint32_t head = queueHead.load(std::memory_order_relaxed);
    if (head - queueTail.load(std::memory_order_acquire) >= queueSize) return -1;
    queuedSplashes[head % queueSize] = {pan, strength, frame};
    queueHead.store(head + 1, std::memory_order_release);
    return frame;
}

void MarkFrameDrawn() {
    framesDrawn.fetch_add(1, std::memory_order_relaxed);
}

float BedLevelAt(float rate) {
    return bedPerSplash * std::min(rate, bedRateCeiling);
}

float HeardRainRate() {
    return heardRate;
}

std::int64_t SoundFramesRendered() {
    return framesRendered.load(std::memory_order_acquire);
}

void RenderSound(float *out, int frames) {
    // The splashes handed over since the last block, each to sound from its own frame.
    bool splashed = false;
    const std::int64_t blockStart = framesRendered.load(std::memory_order_relaxed);
    const std::uint32_t head = queueHead.load(std::memory_order_acquire);
    for (std::uint32_t tail = queueTail.load(std::memory_order_relaxed); tail != head; ++tail) {
        StartVoice(queuedSplashes[tail % queueSize], blockStart);
        splashed = true;
        queueTail.store(tail + 1, std::memory_order_release);
    }

    // With no frame drawn for a while the window is minimised (or the page hidden): the sound
    // fades out over this block, and comes back at once with the next frame.
    const std::uint32_t drawn = framesDrawn.load(std::memory_order_relaxed);
    if (drawn != framesDrawnSeen || splashed) {
        framesDrawnSeen = drawn;
        framesSinceDrawn = 0;
        outputGain = 1.0f;
    }
    const bool silenced = framesSinceDrawn >= silentAfterFrames;
    framesSinceDrawn = std::min(framesSinceDrawn + frames, silentAfterFrames);

    const float gainStep = silenced ? outputGain / std::max(frames, 1) : 0.0f;
    for (int i = 0; i < frames; ++i) {
        float left = 0.0f, right = 0.0f;
        // The rate counts each splash from its onset, so the bed never comes before it.
        for (Voice &v : voices) {
            if (v.sounding && SoundVoice(v, left, right)) heardRate += 1.0f / rateSeconds;
        }
        heardRate *= rateFade;
        if (heardRate < rateFloor) heardRate = 0.0f;
        if (const float level = BedLevelAt(heardRate); level > 0.0f) {
            float tick = 0.0f;
            if (Uniform() < ticksPerSplash * heardRate * frameSeconds) tick = tickHeight * Noise();
            left += level * Filtered(bedFilters[0], Noise() + tick);
            right += level * Filtered(bedFilters[1], Noise() + tick);
        }
        out[soundChannels * i] = std::clamp(left * outputGain, -1.0f, 1.0f);
        out[soundChannels * i + 1] = std::clamp(right * outputGain, -1.0f, 1.0f);
        outputGain = std::max(outputGain - gainStep, 0.0f);
    }
    framesRendered.fetch_add(frames, std::memory_order_release);
}

void ResetSound() {
    queueTail.store(queueHead.load(std::memory_order_acquire), std::memory_order_release);
    framesRendered.store(0, std::memory_order_release);
    voices = {};
    nextVoice = 0;
    bedFilters = {};
    heardRate = 0.0f;
    framesDrawnSeen = framesDrawn.load(std::memory_order_relaxed);
    framesSinceDrawn = 0;
    outputGain = 1.0f;
}
