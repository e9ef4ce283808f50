// The page's side of the Win32 subset (web_*.cpp call it through EM_JS, each through the
// script of its name, web_message.js for web_message.cpp and so on): here the state its
// services share, loaded before them (platform/web/CMakeLists.txt). It runs before the module
// and needs the page's #screen element.
/* exported WebPage */
var WebPage = {
  // [kind, a, b]: kind.keyDown and kind.keyUp (virtual key, flags), kind.visibility (hidden),
  // kind.leave (the page is left), kind.fullscreen (on), kind.focus (gained), kind.pointerDown,
  // kind.pointerMove and kind.pointerUp (x, y: a press, a drag, a release). Flags: flag.repeat,
  // flag.alt, flag.shift. The page names here the kinds and flags it gives; their numbers are
  // web_message.cpp's, given by name before the start (nameEvent), and a name that only one
  // side has stops the page there, naming it.
  events: [],
  kind: { keyDown: null, keyUp: null, visibility: null, leave: null, fullscreen: null,
          focus: null, pointerDown: null, pointerMove: null, pointerUp: null },
  flag: { repeat: null, alt: null, shift: null },
  dialog: null,
  dialogs: 0, // how many there have been, for each one's own ids
  answeredWith: null, // the code of the key that answered the last dialog, until its release
  // The program has started once the module runs WinMain (start, called just before it): an
  // error before that is the page's failure to load it (index.html), one after it stops it.
  started: false,
  over: false, // ended, or stopped
  toldHidden: false, // the visibility the program was last told
  // bench: the frames are not paced by the display but by the event loop.
  bench: typeof location !== 'undefined' && /[?&]bench\b/.test(location.search),
  // What the tests and the benchmarks read.
  stats: { opened: 0, asked: 0, answered: 0, firstFrame: 0, swaps: 0, frames: 0,
           code: null, contextsLost: 0, last: null, minimised: false,
           lineTotal: 0, blendOns: 0, blendOffs: 0 },
  // The strip's releases held back until the program has drawn a frame after their press, so
  // that no tap is lost between two looks at its keys: { vk, swaps and the window shown at the
  // press }. Queued, they carry the window as a fourth number: closed before the program took
  // them, they go with it, as a desktop's messages for a window do.
  releases: [],
  running: false,
  // The program's fullscreen, from its asking to its leaving (web_display.js), and whether the
  // browser has left it by itself since (fullscreenAgain).
  holdsFullscreen: false,
  leftByBrowser: false,
  wake: null, // ends the buffer swap's wait for a frame (nextFrame), as a hidden page has none

  screen: function () { return document.getElementById('screen'); },
  strip: function () { return document.getElementById('keys'); },
  canvas: function (n) { return document.getElementById('window-' + n); },
};
