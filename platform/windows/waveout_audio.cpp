// The sound's way out on Windows (sound/sound_output.h): waveOut, opened only when the key
// asks for it, with a thread of its own that refills each buffer the device has played; the
// splashes reach it through the synthesis's ring, so no frame waits on it.
#include "../../sound/sound.h"
#include "../../sound/sound_output.h"

#include <windows.h>

#include <mmsystem.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace {

// Four blocks in the device's hands: one playing, three ready, some 46 ms in all.
constexpr int bufferCount = 4;
std::array<std::array<short, soundBlock * soundChannels>, bufferCount> buffers{};
std::array<WAVEHDR, bufferCount> headers{};
std::array<float, soundBlock * soundChannels> block{};
HWAVEOUT waveOut = nullptr;
HANDLE bufferDone = nullptr; // set by the device as it gives a buffer back
HANDLE refiller = nullptr;
volatile LONG stopping = 0;
bool noSoundReported = false;

// The next block of the synthesis into the buffer, as 16-bit samples, and to the device.
bool Refill(WAVEHDR &header, short *samples) {
    RenderSound(block.data(), soundBlock);
    for (int i = 0; i < soundBlock * soundChannels; ++i)
        samples[i] = static_cast<short>(std::lround(std::clamp(block[i], -1.0f, 1.0f) * 32767.0f));
    header.dwFlags &= ~WHDR_DONE;
    const MMRESULT written = waveOutWrite(waveOut, &header, sizeof header);
    if (written != MMSYSERR_NOERROR) {
        char why[MAXERRORLENGTH] = {};
        waveOutGetErrorTextA(written, why, sizeof why);
        ReportNoSound("waveOutWrite", why);
        return false;
    }
    return true;
}

DWORD WINAPI RefillBuffers(void *) {
    while (InterlockedCompareExchange(&stopping, 0, 0) == 0) {
        WaitForSingleObject(bufferDone, INFINITE);
        for (int k = 0; k < bufferCount; ++k) {
            if (InterlockedCompareExchange(&stopping, 0, 0) != 0) break;
            // A device that fails (gone with its driver) takes no more: the rain goes on, silent.
            if ((headers[k].dwFlags & WHDR_DONE) && !Refill(headers[k], buffers[k].data()))
                return 0;
        }
    }
    return 0;
}

void SayWhy(const char *call, MMRESULT result) {
    char why[MAXERRORLENGTH] = {};
    waveOutGetErrorTextA(result, why, sizeof why);
    ReportNoSound(call, why);
}

} // namespace

void ReportNoSound(const char *call, const char *why) {
    if (noSoundReported) return;
    noSoundReported = true;
    // NOTE: standard error, not a box: a box would stop the rain until it is answered.
    std::fprintf(stderr, "rainfield: no sound, running on silent (%s: %s)\n", call, why);
    std::fflush(stderr);
}

bool OpenSoundOutput() {
    if (waveOutGetNumDevs() == 0) {
        ReportNoSound("waveOutGetNumDevs", "no audio device");
        return false;
    }
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = soundChannels;
    format.nSamplesPerSec = soundRate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = soundChannels * 2;
    format.nAvgBytesPerSec = soundRate * format.nBlockAlign;
    bufferDone = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (!bufferDone) {
        ReportNoSound("CreateEventA", "no event for the device");
        return false;
    }
    const MMRESULT opened = waveOutOpen(&waveOut, WAVE_MAPPER, &format,
                                        reinterpret_cast<DWORD_PTR>(bufferDone), 0, CALLBACK_EVENT);
    if (opened != MMSYSERR_NOERROR) {
        SayWhy("waveOutOpen", opened);
        waveOut = nullptr;
        CloseSoundOutput();
        return false;
    }
    for (int k = 0; k < bufferCount; ++k) {
        headers[k] = WAVEHDR{};
        headers[k].lpData = reinterpret_cast<LPSTR>(buffers[k].data());
        headers[k].dwBufferLength = sizeof buffers[k];
        if (const MMRESULT prepared = waveOutPrepareHeader(waveOut, &headers[k], sizeof headers[k]);
            prepared != MMSYSERR_NOERROR) {
            SayWhy("waveOutPrepareHeader", prepared);
            CloseSoundOutput();
            return false;
        }
    }
    // The first blocks all at once, then each as the device gives its buffer back.
    for (int k = 0; k < bufferCount; ++k) {
        if (!Refill(headers[k], buffers[k].data())) {
            CloseSoundOutput();
            return false;
        }
    }
    InterlockedExchange(&stopping, 0);
    refiller = CreateThread(nullptr, 0, RefillBuffers, nullptr, 0, nullptr);
    if (!refiller) {
        ReportNoSound("CreateThread", "no thread to refill the device");
        CloseSoundOutput();
        return false;
    }
    return true;
}

void CloseSoundOutput() {
    if (refiller) {
        InterlockedExchange(&stopping, 1);
        SetEvent(bufferDone);
        WaitForSingleObject(refiller, INFINITE);
        CloseHandle(refiller);
        refiller = nullptr;
    }
    if (waveOut) {
        // Every buffer given back, marked done, before it is unprepared.
        waveOutReset(waveOut);
        for (WAVEHDR &header : headers) {
            if (header.dwFlags & WHDR_PREPARED)
                waveOutUnprepareHeader(waveOut, &header, sizeof header);
        }
        waveOutClose(waveOut);
        waveOut = nullptr;
    }
    if (bufferDone) {
        CloseHandle(bufferDone);
        bufferDone = nullptr;
    }
}
