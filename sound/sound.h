// The rain's sound, made as it plays from what happens on the water: a bed of noise whose
// level follows how fast the rain falls, with sparse ticks in it, and for each splash a few
// milliseconds of noise (the impact) and a decaying sine whose pitch rises (the bubble it
// leaves). Pure computation over program-wide state, with no platform header and no heap; the
// C library's generator is never drawn from, so the model's rain stays the rain it was.
//
// Two sides meet here. The simulation's thread hands each splash over with QueueSplash and
// marks each frame drawn with MarkFrameDrawn; the way out's thread (or, on the page, its
// callback) asks for the sound with RenderSound. They share only a ring and two counters, with
// no lock, so a frame never waits on the sound.
#pragma once

#include <cstdint>

inline constexpr int soundRate = 44100; // frames a second, each of two samples (left, right)
inline constexpr int soundBlock = 512;  // frames in each block the ways out ask for
inline constexpr int soundChannels = 2;

// The simulation's side: a splash whose place on the picture is pan (-1 at the left edge,
// 1 at the right) and whose strength is its block's height (1 or 2 for a drop). It is heard
// soundDelay frames after the frames rendered so far, the same delay for every splash, so that
// the rain keeps its own time whenever the way out happens to ask for a block. Gives that
// frame, or -1 for a splash dropped because it found the ring full. Never waits.
std::int64_t QueueSplash(float pan, float strength);
inline constexpr int soundDelay = soundBlock;
// The simulation's side: a frame was drawn. While none is (the window minimised), the sound
// falls silent within silentAfterFrames of sound.
void MarkFrameDrawn();
inline constexpr int silentAfterFrames = soundRate / 2;

// The way out's side: the next frames of sound, interleaved left and right, into out, with
// the splashes queued since the last call each at its frame (at once, if that has passed).
void RenderSound(float *out, int frames);
// The frames rendered since the last reset; read from either side.
[[nodiscard]] std::int64_t SoundFramesRendered();

// Silence and an empty ring, as at start: called while no way out renders.
void ResetSound();

// The rain's rate as the bed hears it, in splashes a second, and the bed's level at a rate.
[[nodiscard]] float HeardRainRate();
[[nodiscard]] float BedLevelAt(float rate);
