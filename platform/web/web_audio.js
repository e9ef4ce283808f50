// The page's side of the sound (web_audio.cpp calls it through EM_JS): a Web Audio context
// made only when the program asks for the sound (F9 or the strip's F9, a gesture of the
// user's, as the browsers' autoplay rules ask), a ScriptProcessorNode that asks the module's
// synthesis for each block, and the page's note when there is no sound. It runs before the
// module, after the page's other scripts (web_page.js and the rest).
var WebSound = {
  context: null,
  node: null,
  tap: null,
  said: false, // the note has been shown: once in the page's life
  // A context the browser has not let run after this long will not run: the page says so and
  // the program goes on, silent. NOTE: Firefox ESR with no audio device never settles
  // resume(), neither resolving nor rejecting, so nothing ever waits on it.
  patience: 3000,
  block: 512, // frames in each of the synthesis's blocks (soundBlock)
  rate: 44100,

  open: function () {
    const sound = WebSound;
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return 0;
    try {
      sound.context = new Context({ sampleRate: sound.rate });
    } catch {
      return 0;
    }
    const context = sound.context;
    // The synthesis's blocks, as many as the node asks for at once.
    sound.node = context.createScriptProcessor(4 * sound.block, 0, 2);
    sound.node.onaudioprocess = function (e) { sound.fill(e.outputBuffer); };
    // What is played passes a tap on its way out, where the tests hear it.
    sound.tap = context.createAnalyser();
    sound.tap.fftSize = 2048;
    sound.node.connect(sound.tap);
    sound.tap.connect(context.destination);
    sound.listen(true);
    if (context.state !== 'running') {
      context.resume().catch(function () {});
      const made = context;
      setTimeout(function () {
        if (sound.context === made && made.state !== 'running') {
          sound.sayNoSound('AudioContext.resume', 'the browser has not let the page play');
        }
      }, sound.patience);
    }
    return 1;
  },

  close: function () {
    const sound = WebSound;
    sound.listen(false);
    if (sound.node) {
      sound.node.onaudioprocess = null;
      sound.node.disconnect();
    }
    if (sound.context) sound.context.close().catch(function () {});
    sound.node = null;
    sound.tap = null;
    sound.context = null;
  },

  // The node's buffer filled a block of the synthesis at a time, left and right apart.
  fill: function (buffer, Render = Module._WebSoundRender) {
    const left = buffer.getChannelData(0), right = buffer.getChannelData(1);
    for (let at = 0; at < buffer.length; at += WebSound.block) {
      const from = Render() >> 2;
      const block = HEAPF32.subarray(from, from + 2 * WebSound.block);
      for (let i = 0; i < WebSound.block && at + i < buffer.length; ++i) {
        left[at + i] = block[2 * i];
        right[at + i] = block[2 * i + 1];
      }
    }
  },

  // A hidden page never plays: its context is suspended while it is away.
  visibility: function () {
    const context = WebSound.context;
    if (!context) return;
    if (document.visibilityState === 'hidden') {
      context.suspend().catch(function () {});
    } else {
      context.resume().catch(function () {});
    }
  },
  listen: function (on) {
    if (on) {
      document.addEventListener('visibilitychange', WebSound.visibility);
    } else {
      document.removeEventListener('visibilitychange', WebSound.visibility);
    }
  },

  // Once in the page's life, under the window: the program goes on without its sound.
  sayNoSound: function (call, why) {
    if (WebSound.said) return;
    WebSound.said = true;
    const note = document.createElement('p');
    note.id = 'no-sound';
    note.setAttribute('role', 'status');
    note.textContent = 'No sound: ' + why + ' (' + call + '). The rain goes on, silent.';
    const screen = document.getElementById('screen');
    if (screen) screen.after(note);
  },

  // The synthesis alone, rendered by an OfflineAudioContext for the tests: the splashes of the
  // table ({ frame, pan, strength }) handed over a block at a time, as the frames hand them,
  // and played from a buffer. Gives the left and right channels and the frames each splash
  // is to be heard at.
  renderOffline: async function (splashes, seconds) {
    const frames = Math.ceil(seconds * WebSound.rate / WebSound.block) * WebSound.block;
    const context = new OfflineAudioContext(2, frames, WebSound.rate);
    const buffer = context.createBuffer(2, frames, WebSound.rate);
    const left = buffer.getChannelData(0), right = buffer.getChannelData(1);
    const heardAt = [];
    Module._WebSoundReset();
    let next = 0;
    for (let at = 0; at < frames; at += WebSound.block) {
      while (next < splashes.length && splashes[next].frame < at) {
        heardAt.push(Module._WebSoundQueue(splashes[next].pan, splashes[next].strength));
        ++next;
      }
      Module._WebSoundFrame();
      const from = Module._WebSoundRender() >> 2;
      for (let i = 0; i < WebSound.block; ++i) {
        left[at + i] = HEAPF32[from + 2 * i];
        right[at + i] = HEAPF32[from + 2 * i + 1];
      }
    }
    const source = context.createBufferSource();
    source.buffer = buffer;
    source.connect(context.destination);
    source.start(0);
    const rendered = await context.startRendering();
    return { left: rendered.getChannelData(0), right: rendered.getChannelData(1), heardAt };
  },
};
