// The sound's switch, the one routine the shell calls: the key that turns the rain's sound on
// and off. Off at start, and while it is off nothing is opened, heard or changed.
#pragma once

// Turns the sound on (the splashes handed to the synthesis, the platform's way out opened) or
// off again. Where the way out cannot open, the sound stays off and the program runs on.
void ToggleSound();
// Whether the sound is on: the key has turned it on and its way out opened.
[[nodiscard]] bool SoundPlaying();

// Where a grid point stands across the picture, for a swing of the view in degrees and a
// picture of the given size: -1 at its left edge, 1 at its right, held to that range.
[[nodiscard]] float SplashPan(int row, int column, int swing, int width, int height);

// Told of each splash handed to the synthesis, with the frame of sound it is heard at
// (QueueSplash) and its pan: the trace build's record. Null for none.
extern void (*splashHanded)(long long frame, float pan);
