// The sound's way out on the page (sound/sound_output.h): Web Audio, through web_audio.js.
// NOTE: emscripten here (3.1.6) has no threads, and an AudioWorklet's scope cannot call into
// the module; a ScriptProcessorNode's callback runs on the page's thread and calls the
// synthesis in the module directly, a block at a time, with no copy of its state elsewhere.
#include "../../sound/sound.h"
#include "../../sound/sound_output.h"

#include <emscripten/emscripten.h>

#include <array>

namespace {

// The block the page reads after each WebSoundRender: soundBlock frames, left and right.
std::array<float, soundBlock * soundChannels> webSoundBlock{};
bool noSoundReported = false;

} // namespace

// The page's side (web_audio.js): open gives 1 once a context is made and its graph started,
// whether or not the browser lets it run yet; close stops and closes it; the note says, once,
// that there is no sound.
EM_JS(int, WebSoundOpen, (), { return WebSound.open(); });
EM_JS(void, WebSoundClose, (), { WebSound.close(); });
EM_JS(void, WebSoundSay, (const char *call, const char *why),
      { WebSound.sayNoSound(UTF8ToString(call), UTF8ToString(why)); });

extern "C" {

// What web_audio.js calls: the next block into webSoundBlock, whose place it gives; a splash
// handed over as the simulation hands it (the frame it is heard at); a fresh start; a frame.
EMSCRIPTEN_KEEPALIVE float *WebSoundRender() {
    RenderSound(webSoundBlock.data(), soundBlock);
    return webSoundBlock.data();
}
EMSCRIPTEN_KEEPALIVE double WebSoundQueue(float pan, float strength) {
    return static_cast<double>(QueueSplash(pan, strength));
}
EMSCRIPTEN_KEEPALIVE void WebSoundReset() {
    ResetSound();
}
EMSCRIPTEN_KEEPALIVE void WebSoundFrame() {
    MarkFrameDrawn();
}

} // extern "C"

void ReportNoSound(const char *call, const char *why) {
    if (noSoundReported) return;
    noSoundReported = true;
    WebSoundSay(call, why);
}

bool OpenSoundOutput() {
    if (WebSoundOpen()) return true;
    ReportNoSound("new AudioContext", "the browser gives this page no Web Audio");
    return false;
}

void CloseSoundOutput() {
    WebSoundClose();
}
