// The sound's way out on Linux (sound/sound_output.h): SDL2's audio, opened only when the key
// asks for it. SDL calls RenderSound from its own audio thread; the splashes reach it through
// the synthesis's ring, so no frame waits on it. With SDL_AUDIODRIVER=disk SDL writes what it
// would play to SDL_DISKAUDIOFILE, with no sound card.
#include "../../sound/sound.h"
#include "../../sound/sound_output.h"

#include <SDL.h>

#include <cstdio>

namespace {

SDL_AudioDeviceID audioDevice = 0;
bool audioStarted = false; // SDL's audio subsystem, brought up for the device
bool noSoundReported = false;

void SDLCALL FillBlock(void *, Uint8 *stream, int bytes) {
    RenderSound(reinterpret_cast<float *>(stream),
                bytes / static_cast<int>(soundChannels * sizeof(float)));
}

// A device that goes away (unplugged, its server gone) stops asking for sound; the program
// plays on without it, and says so once.
int SDLCALL WatchDevice(void *, SDL_Event *event) {
    if (event->type == SDL_AUDIODEVICEREMOVED && event->adevice.iscapture == 0 &&
        event->adevice.which == audioDevice) {
        ReportNoSound("SDL_AUDIODEVICEREMOVED", "the audio device went away");
    }
    return 0;
}

} // namespace

void ReportNoSound(const char *call, const char *why) {
    if (noSoundReported) return;
    noSoundReported = true;
    // NOTE: standard error, not a box: a box would stop the rain until it is answered.
    std::fprintf(stderr, "rainfield: no sound, running on silent (%s: %s)\n", call, why);
}

bool OpenSoundOutput() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        ReportNoSound("SDL_InitSubSystem", SDL_GetError());
        return false;
    }
    audioStarted = true;
    SDL_AudioSpec wanted{};
    wanted.freq = soundRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = soundChannels;
    wanted.samples = soundBlock;
    wanted.callback = FillBlock;
    SDL_AudioSpec given{};
    // No change allowed: SDL converts, so that the synthesis always makes the one format.
    audioDevice = SDL_OpenAudioDevice(nullptr, 0, &wanted, &given, 0);
    if (audioDevice == 0) {
        ReportNoSound("SDL_OpenAudioDevice", SDL_GetError());
        CloseSoundOutput();
        return false;
    }
    SDL_AddEventWatch(WatchDevice, nullptr);
    SDL_PauseAudioDevice(audioDevice, 0);
    return true;
}

void CloseSoundOutput() {
    if (audioDevice != 0) {
        SDL_DelEventWatch(WatchDevice, nullptr);
        // Waits for the callback to finish its block, so nothing renders after this.
        SDL_CloseAudioDevice(audioDevice);
        audioDevice = 0;
    }
    if (audioStarted) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audioStarted = false;
    }
}
