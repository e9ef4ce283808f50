// The way out of the sound on each platform, one file each, named by its service:
// platform/linux/sdl_audio.cpp (SDL2's audio), platform/windows/waveout_audio.cpp (waveOut),
// platform/web/web_audio.cpp (Web Audio). Each asks RenderSound (sound.h) for blocks of
// soundBlock frames of 32-bit float stereo at soundRate, from its own thread or callback.
#pragma once

// Opens the platform's audio device and starts it playing. False where there is none or it
// fails; the layer has then said so (see ReportNoSound) and the program runs on, silent.
[[nodiscard]] bool OpenSoundOutput();
// Stops the playing and gives the device back; nothing renders once it returns.
void CloseSoundOutput();

// Says once in the run, in the platform's way, that the sound cannot play: the call that
// failed and why. Later failures say nothing more.
void ReportNoSound(const char *call, const char *why);
