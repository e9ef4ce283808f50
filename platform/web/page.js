// The page's side of the Win32 subset (web_*.cpp call it through EM_JS): the events gathered
// for the message queue, the canvases, the dialogs, fullscreen and the pace of the frames.
// It runs before the module and needs the page's #screen element.
var WebPage = {
  // [kind, a, b]: kind.keyDown and kind.keyUp (virtual key, flags), kind.visibility (hidden),
  // kind.leave (the page is left), kind.fullscreen (on), kind.focus (gained), kind.pointerDown,
  // kind.pointerMove and kind.pointerUp (x, y: a press, a drag, a release). Flags: flag.repeat,
  // flag.alt, flag.shift. The kinds' and the flags' numbers are web_message.cpp's, given by it
  // before the start (NamePageEvents).
  events: [],
  kind: null,
  flag: null,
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

  // KeyboardEvent.code to Win32's virtual keys: the keys of a US keyboard.
  keys: (function () {
    const k = {
      Escape: 0x1B, Enter: 0x0D, NumpadEnter: 0x0D, Backspace: 0x08, Tab: 0x09, Space: 0x20,
      ShiftLeft: 0x10, ShiftRight: 0x10, ControlLeft: 0x11, ControlRight: 0x11,
      AltLeft: 0x12, AltRight: 0x12, Pause: 0x13, CapsLock: 0x14,
      PageUp: 0x21, PageDown: 0x22, End: 0x23, Home: 0x24,
      ArrowLeft: 0x25, ArrowUp: 0x26, ArrowRight: 0x27, ArrowDown: 0x28,
      PrintScreen: 0x2C, Insert: 0x2D, Delete: 0x2E, MetaLeft: 0x5B, MetaRight: 0x5C,
      ContextMenu: 0x5D, NumpadMultiply: 0x6A, NumpadAdd: 0x6B, NumpadSubtract: 0x6D,
      NumpadDecimal: 0x6E, NumpadDivide: 0x6F, NumLock: 0x90, ScrollLock: 0x91,
      Semicolon: 0xBA, Equal: 0xBB, Comma: 0xBC, Minus: 0xBD, Period: 0xBE, Slash: 0xBF,
      Backquote: 0xC0, BracketLeft: 0xDB, Backslash: 0xDC, BracketRight: 0xDD, Quote: 0xDE,
    };
    for (let i = 0; i < 26; ++i) k['Key' + String.fromCharCode(65 + i)] = 65 + i;
    for (let i = 0; i < 10; ++i) {
      k['Digit' + i] = 48 + i;
      k['Numpad' + i] = 0x60 + i;
    }
    for (let i = 1; i <= 12; ++i) k['F' + i] = 0x6F + i;
    return k;
  })(),

  // The keys the program knows, as the strip of buttons beside its window shows them: a
  // legend for the keyboard, and the keys themselves for a pointer or a finger.
  stripKeys: [[0x1B, 'Esc', 'quit'], [0x70, 'F1', 'fullscreen'], [0x71, 'F2', 'drop'],
              [0x72, 'F3', 'wireframe'], [0x73, 'F4', 'filled'], [0x74, 'F5', 'blend on'],
              [0x75, 'F6', 'blend off'], [0x76, 'F7', 'corner normals'],
              [0x77, 'F8', 'cell normals'], [0x78, 'F9', 'sound']],
  // A held button repeats its key-down as a keyboard does: after 500 ms, then 30 a second.
  repeatDelay: 500,
  repeatInterval: 1000 / 30,
  // The strip's releases held back until the program has drawn a frame after their press, so
  // that no tap is lost between two looks at its keys: { vk, swaps and the window shown at the
  // press }. Queued, they carry the window as a fourth number: closed before the program took
  // them, they go with it, as a desktop's messages for a window do.
  releases: [],
  running: false,
  stopHolding: [], // each button's letting go of what it holds, for the strip made inert

  screen: function () { return document.getElementById('screen'); },
  strip: function () { return document.getElementById('keys'); },
  canvas: function (n) { return document.getElementById('window-' + n); },

  start: function () {
    const page = WebPage;
    page.started = true;
    const loading = document.getElementById('loading');
    if (loading) loading.remove();
    const key = function (down, e) {
      // The release of the key that answered a dialog is the dialog's, as its press was.
      if (!down && page.answeredWith === e.code) {
        page.answeredWith = null;
        return;
      }
      if (page.dialog || page.over) return;
      const vk = page.keys[e.code];
      if (!vk) return;
      // NOTE: without it the browser takes F1 (help), F3 (find), F5 (reload) and the rest. Only
      // the program's own keys are held off, and only on their own: Alt+Left, F11, Tab, Ctrl+R
      // and the rest do what the browser does with them, and reach the program as well.
      if (!e.ctrlKey && !e.altKey && !e.metaKey && page.programKey(vk)) e.preventDefault();
      const flag = page.flag;
      page.events.push([down ? page.kind.keyDown : page.kind.keyUp, vk,
                        (e.repeat ? flag.repeat : 0) | (e.altKey ? flag.alt : 0) |
                        (e.shiftKey ? flag.shift : 0)]);
      if (down && vk === 0x70 && !e.repeat) page.fullscreenAgain();
    };
    window.addEventListener('keydown', function (e) { key(true, e); });
    window.addEventListener('keyup', function (e) { key(false, e); });
    const visibility = function () {
      const hidden = document.visibilityState === 'hidden';
      if (hidden === page.toldHidden) return;
      page.toldHidden = hidden;
      page.events.push([page.kind.visibility, hidden ? 1 : 0, 0]);
      if (page.wake) page.wake();
    };
    document.addEventListener('visibilitychange', visibility);
    // Into the browser's back-forward cache (persisted) the page is a minimised window, its
    // hiding told already, and back from it (pageshow) the window is restored where it was;
    // only a page really left closes the window.
    window.addEventListener('pagehide', function (e) {
      if (!e.persisted) page.events.push([page.kind.leave, 0, 0]);
    });
    window.addEventListener('pageshow', function (e) { if (e.persisted) visibility(); });
    window.addEventListener('blur', function () { page.events.push([page.kind.focus, 0, 0]); });
    window.addEventListener('focus', function () { page.events.push([page.kind.focus, 1, 0]); });
    document.addEventListener('fullscreenchange', function () {
      page.events.push([page.kind.fullscreen, document.fullscreenElement ? 1 : 0, 0]);
      if (!document.fullscreenElement && page.holdsFullscreen) page.leftByBrowser = true;
      page.holdsFullscreen = !!document.fullscreenElement && page.holdsFullscreen;
      // NOTE: Chromium keeps no page holding the keyboard lock in its back-forward cache, so
      // the lock goes with fullscreen however it is left, by the browser too.
      if (!document.fullscreenElement && navigator.keyboard && navigator.keyboard.unlock)
        navigator.keyboard.unlock();
    });
    visibility();
    page.makeStrip();
  },
  // After the browser has left fullscreen by itself (Esc in Firefox, Back and Forward), the
  // program still holds its mode for fullscreen, and its next F1 would only give the window
  // it already shows: that press is given twice, the second once the program has drawn a
  // frame after the first, still inside the press's leave to go fullscreen, so that F1 gives
  // fullscreen at once.
  holdsFullscreen: false, // the program's fullscreen, from its asking to its leaving
  leftByBrowser: false,
  fullscreenAgain: function () {
    const page = WebPage;
    if (!page.leftByBrowser) return;
    page.leftByBrowser = false;
    page.releases.push({ vk: 0x70, swaps: page.stats.swaps, window: page.shownWindow(),
                         again: true });
  },
  // Esc and F1 to F9, the strip's keys.
  programKey: function (vk) {
    return WebPage.stripKeys.some(function (k) { return k[0] === vk; });
  },

  makeStrip: function () {
    const page = WebPage;
    const strip = document.createElement('div');
    strip.id = 'keys';
    strip.setAttribute('role', 'toolbar');
    strip.setAttribute('aria-label', 'The program\'s keys');
    page.stripKeys.forEach(function (key) {
      const b = document.createElement('button');
      b.type = 'button';
      b.tabIndex = -1; // the keyboard's focus stays where the program's keys go
      b.dataset.key = key[1];
      const name = document.createElement('b');
      name.textContent = key[1];
      const does = document.createElement('span');
      does.textContent = key[2];
      b.append(name, does);
      page.holdButton(b, key[0]);
      strip.append(b);
    });
    // In fullscreen the strip lies over the picture, shown by a tap on the black around the
    // picture or on the handle in its corner, and hidden by the next: the picture keeps its
    // size, and a touch screen keeps its keys. A tap on the picture is the program's.
    const handle = document.createElement('button');
    handle.type = 'button';
    handle.id = 'keys-handle';
    handle.tabIndex = -1;
    handle.textContent = 'keys';
    handle.setAttribute('aria-label', 'Show or hide the program\'s keys');
    page.screen().append(handle);
    page.screen().addEventListener('click', function (e) {
      if (document.fullscreenElement && (e.target === page.screen() || e.target === handle))
        strip.classList.toggle('shown');
    });
    document.addEventListener('fullscreenchange', function () {
      strip.classList.remove('shown');
      if (document.fullscreenElement) {
        document.fullscreenElement.append(strip);
      } else {
        page.screen().after(strip);
      }
    });
    page.screen().after(strip);
    page.updateStrip();
  },

  // Down on press and up on release, as the keyboard gives them; F1 both at the release, inside
  // the user activation a touch gives only there, as the browser grants fullscreen only inside
  // one. Pointer events, so mouse, pen and touch alike.
  holdButton: function (b, vk) {
    const page = WebPage;
    let pointer = null;
    let timer = 0;
    let pressed = null;
    const stop = function () {
      clearTimeout(timer);
      clearInterval(timer);
      timer = 0;
      b.classList.remove('held');
    };
    const press = function () {
      // Two taps between two frames count once, as two key-downs there do.
      page.releases = page.releases.filter(function (r) {
        if (r.vk === vk) page.events.push([page.kind.keyUp, vk, 0]);
        return r.vk !== vk;
      });
      page.events.push([page.kind.keyDown, vk, 0]);
      pressed = { swaps: page.stats.swaps, window: page.shownWindow() };
      if (vk === 0x70) page.fullscreenAgain();
    };
    const release = function () {
      page.releases.push({ vk: vk, swaps: pressed.swaps, window: pressed.window });
      page.deliverReleases();
    };
    b.addEventListener('pointerdown', function (e) {
      // NOTE: without it the button would take the focus, and a mouse's press select text.
      e.preventDefault();
      if (pointer !== null || page.stripInert()) return;
      pointer = e.pointerId;
      b.setPointerCapture(e.pointerId);
      b.classList.add('held');
      if (vk === 0x70) return;
      press();
      timer = setTimeout(function () {
        timer = setInterval(function () {
          page.events.push([page.kind.keyDown, vk, page.flag.repeat]);
        }, page.repeatInterval);
      }, page.repeatDelay);
    });
    b.addEventListener('pointerup', function (e) {
      if (e.pointerId !== pointer) return;
      pointer = null;
      stop();
      if (page.stripInert()) return;
      if (vk === 0x70) press();
      release();
    });
    // Taken away (the touch became a scroll, the page lost the pointer): let go, with no F1.
    b.addEventListener('pointercancel', function (e) {
      if (e.pointerId !== pointer) return;
      pointer = null;
      stop();
      if (vk !== 0x70 && !page.stripInert()) release();
    });
    b.addEventListener('contextmenu', function (e) { e.preventDefault(); });
    page.stopHolding.push(function () {
      pointer = null;
      stop();
    });
  },
  stripInert: function () {
    return !WebPage.running || !!WebPage.dialog || WebPage.over;
  },
  // While a dialog is up, or before the program's window and after its end, the strip is
  // inert: what is held is let go, and releases still held back are the dialog's, as a
  // keyboard's are.
  updateStrip: function () {
    const page = WebPage;
    const strip = page.strip();
    if (!strip) return;
    const inert = page.stripInert();
    strip.inert = inert;
    strip.classList.toggle('inert', inert);
    if (inert) {
      page.releases = [];
      page.stopHolding.forEach(function (f) { f(); });
    }
  },
  deliverReleases: function () {
    const page = WebPage;
    page.releases = page.releases.filter(function (r) {
      if (page.stats.swaps <= r.swaps) return true;
      page.events.push([page.kind.keyUp, r.vk, 0, r.window]);
      if (r.again) page.events.push([page.kind.keyDown, r.vk, 0]);
      return false;
    });
  },

  // A window's canvas is its client size in CSS pixels (index.html), and its buffer follows
  // the device pixels of the picture as shown: the client size times devicePixelRatio in the
  // window, the 4:3 picture's in fullscreen, up to the cap, its shape kept. The buffer takes a
  // new size only between frames (fitCanvas, from the buffer swap), as a resize clears it.
  bufferCap: [2048, 1536],
  nameInTitle: ' \u2014 rainfield',
  makeCanvas: function (n, width, height, title) {
    const c = document.createElement('canvas');
    c.id = 'window-' + n;
    c.width = width;
    c.height = height;
    c.style.setProperty('--window-width', width + 'px');
    c.style.setProperty('--window-height', height + 'px');
    c.style.setProperty('--window-aspect', String(width / height));
    c.hidden = true;
    c.setAttribute('role', 'img');
    c.setAttribute('aria-label', 'rainfield: a liquid surface under rain');
    WebPage.watchContext(c);
    // How the browser snaps the canvas to device pixels, where it tells (fitCanvas).
    c.device = null;
    c.observer = new ResizeObserver(function (entries) {
      const e = entries[entries.length - 1];
      const device = e.devicePixelContentBoxSize && e.devicePixelContentBoxSize[0];
      c.device = device ? [device.inlineSize, device.blockSize] : null;
    });
    try {
      c.observer.observe(c, { box: 'device-pixel-content-box' });
    } catch {
      c.observer.observe(c);
    }
    WebPage.pointOn(c, width, height);
    WebPage.screen().appendChild(c);
    // The tab, the history and a bookmark name rainfield beside the window's own title.
    document.title = title + WebPage.nameInTitle;
    WebPage.running = true;
    WebPage.updateStrip();
  },
  // The pointer on a window's canvas, mouse, pen and finger alike, as the pointer kinds with
  // the point in the window's client pixels: the picture's scale taken out, and in fullscreen the
  // black around it, which lies outside the canvas's box. Captured from the press, so that a
  // drag goes on past the picture's edge, as a desktop's does.
  pointOn: function (c, width, height) {
    const page = WebPage;
    let held = null;
    const point = function (kind, e) {
      const box = c.getBoundingClientRect();
      if (box.width <= 0 || box.height <= 0) return;
      page.events.push([kind, Math.floor((e.clientX - box.left) * width / box.width),
                        Math.floor((e.clientY - box.top) * height / box.height)]);
    };
    c.addEventListener('pointerdown', function (e) {
      if (!e.isPrimary || e.button !== 0 || page.dialog || page.over) return;
      held = e.pointerId;
      c.setPointerCapture(e.pointerId);
      point(page.kind.pointerDown, e);
    });
    c.addEventListener('pointermove', function (e) {
      if (e.pointerId === held) point(page.kind.pointerMove, e);
    });
    const up = function (e) {
      if (e.pointerId !== held) return;
      held = null;
      point(page.kind.pointerUp, e);
    };
    c.addEventListener('pointerup', up);
    c.addEventListener('pointercancel', up);
  },
  fitCanvas: function (n) {
    const c = WebPage.canvas(n);
    if (!c) return null;
    // The canvas's size on the screen, measured each time: a change of devicePixelRatio
    // (zoom, another screen) need not resize it in CSS pixels.
    const box = c.getBoundingClientRect();
    let width = Math.round(box.width * devicePixelRatio);
    let height = Math.round(box.height * devicePixelRatio);
    // NOTE: under Chromium's device emulation (DevTools, the tests' deviceScaleFactor) the
    // device-pixel box counts the unemulated pixels: it is taken only where it agrees.
    const device = c.device;
    if (device && Math.abs(device[0] - width) <= 1 && Math.abs(device[1] - height) <= 1)
      [width, height] = device;
    const cap = WebPage.bufferCap;
    const fit = Math.min(1, cap[0] / width, cap[1] / height);
    width = Math.floor(width * fit);
    height = Math.floor(height * fit);
    // A hidden canvas has no size on the screen: its buffer stays as it is.
    if (width > 0 && height > 0 && (c.width !== width || c.height !== height)) {
      c.width = width;
      c.height = height;
    }
    return [c.width, c.height];
  },
  showCanvas: function (n, shown) {
    const c = WebPage.canvas(n);
    if (c) c.hidden = !shown;
  },
  removeCanvas: function (n) {
    const page = WebPage;
    const c = page.canvas(n);
    if (c) {
      c.observer.disconnect();
      page.dropLostNote(c);
      c.remove();
    }
    page.releases = page.releases.filter(function (r) { return r.window !== n; });
    page.events = page.events.filter(function (e) {
      return e[0] !== page.kind.keyUp || e[3] !== n;
    });
  },
  shownWindow: function () {
    const c = document.querySelector('#screen canvas:not([hidden])');
    return c ? Number(c.id.slice('window-'.length)) : 0;
  },
  loseContext: function (handle) {
    const context = GL.contexts[handle];
    const lose = context && context.GLctx.getExtension('WEBGL_lose_context');
    if (!lose) return;
    context.GLctx.canvas.lostOnPurpose = true;
    lose.loseContext();
  },

  // A context the browser takes away (a phone's background tab, a reset of the GPU) is kept
  // for its return: its loss's default is prevented, which alone lets the browser give it
  // back; not for the page's own losses (loseContext), which free a context for good. The
  // program goes on meanwhile, drawing nothing, and the GL subset makes its objects again at
  // the return (web_context.cpp). Gone for longer than a moment, the picture's place says so,
  // with a way to start again should they never return. stats.restored is the time of the
  // return, stats.redrawn that of the first frame drawn after it.
  lostNoteDelay: 1500,
  watchContext: function (c) {
    const page = WebPage;
    c.addEventListener('webglcontextlost', function (e) {
      ++page.stats.contextsLost;
      if (c.lostOnPurpose) return;
      e.preventDefault();
      page.showStill(c);
      clearTimeout(c.lostTimer);
      c.lostTimer = setTimeout(function () { page.showLostNote(c); }, page.lostNoteDelay);
    });
    c.addEventListener('webglcontextrestored', function () {
      page.stats.restored = performance.now();
      page.stats.redrawn = 0;
      page.dropLostNote(c);
    });
  },
  // The last picture drawn, kept for a loss: a lost context's canvas shows nothing, so until
  // the note comes the picture stays in its place, as an image over the canvas. Copied at the
  // buffer swap, while the frame is still in the drawing buffer, into one canvas of the
  // buffer's size that the page never shows, made once; the image made of it at the loss.
  // NOTE: a copy costs a read of the whole buffer, some 1.3 ms at 512 x 384 and 5.8 ms at
  // 1440 x 1080 in SwiftShader, so it is made every fourth frame (and at once for a new
  // buffer): the picture kept is at most three frames old. stats.stillAt is the swap of the
  // last copy.
  still: null,
  stillImage: null,
  stillEvery: 4,
  stillCount: 0,
  keepStill: function () {
    const page = WebPage;
    const c = document.querySelector('#screen canvas:not([hidden])');
    if (!c || c.stillShown) return;
    if (!page.still) page.still = document.createElement('canvas');
    const still = page.still;
    const fresh = still.width !== c.width || still.height !== c.height || still.of !== c;
    if (!fresh && ++page.stillCount % page.stillEvery !== 0) return;
    still.of = c;
    if (still.width !== c.width || still.height !== c.height) {
      still.width = c.width;
      still.height = c.height;
    }
    page.stats.stillAt = page.stats.swaps;
    const g = still.getContext('2d');
    if (g) g.drawImage(c, 0, 0);
  },
  showStill: function (c) {
    const page = WebPage;
    const still = page.still;
    if (!still || still.of !== c || still.width !== c.width || still.height !== c.height ||
        c.hidden)
      return;
    const image = page.stillImage || document.createElement('img');
    page.stillImage = image;
    image.className = 'still';
    image.alt = '';
    image.src = still.toDataURL();
    image.style.left = c.offsetLeft + 'px';
    image.style.top = c.offsetTop + 'px';
    image.style.width = c.offsetWidth + 'px';
    image.style.height = c.offsetHeight + 'px';
    c.after(image);
    c.stillShown = true;
  },
  showLostNote: function (c) {
    if (c.lostNote || !c.isConnected || WebPage.over) return;
    const note = document.createElement('div');
    note.className = 'end lost';
    note.setAttribute('role', 'alert');
    const line = document.createElement('p');
    line.id = 'graphics-lost';
    line.textContent = 'The browser has taken the graphics away from this page. rainfield ' +
                       'goes on when they come back.';
    const again = document.createElement('button');
    again.type = 'button';
    again.textContent = 'Start again';
    again.addEventListener('click', function () { location.reload(); });
    note.append(line, again);
    c.lostNote = note;
    WebPage.screen().append(note);
  },
  dropLostNote: function (c) {
    if (c.stillShown && WebPage.stillImage) WebPage.stillImage.remove();
    c.stillShown = false;
    clearTimeout(c.lostTimer);
    if (c.lostNote) c.lostNote.remove();
    c.lostNote = null;
  },

  // A dialog with the box's caption, text and buttons; the index of the one pressed. The first
  // has the focus; Return and Space press the focused one, Escape the last, as the desktop's
  // boxes answer. Named by its caption and described by its text.
  messageBox: function (text, caption, buttons) {
    const page = WebPage;
    if (!page.stats.asked) page.stats.asked = performance.now();
    return new Promise(function (resolve) {
      const backdrop = document.createElement('div');
      backdrop.className = 'backdrop';
      const box = document.createElement('div');
      box.className = 'dialog';
      box.setAttribute('role', 'dialog');
      box.setAttribute('aria-modal', 'true');
      const head = document.createElement('div');
      head.className = 'caption';
      head.textContent = caption;
      const body = document.createElement('div');
      body.className = 'text';
      body.textContent = text;
      const n = ++page.dialogs;
      head.id = 'dialog-caption-' + n;
      body.id = 'dialog-text-' + n;
      box.setAttribute('aria-labelledby', head.id);
      box.setAttribute('aria-describedby', body.id);
      const row = document.createElement('div');
      row.className = 'buttons';
      box.append(head, body, row);
      backdrop.append(box);
      let answered = false;
      const answer = function (i) {
        if (answered || page.over) return;
        answered = true;
        window.removeEventListener('keydown', onKey, true);
        backdrop.remove();
        page.dialog = null;
        page.updateStrip();
        page.stats.answered = performance.now();
        resolve(i);
      };
      const onKey = function (e) {
        // A program stopped with the box up (stop) leaves the keys to the browser.
        if (page.over) {
          window.removeEventListener('keydown', onKey, true);
          return;
        }
        // Chords with Ctrl, Alt or Meta are the browser's, as while the program runs.
        if (e.ctrlKey || e.altKey || e.metaKey) return;
        if (e.code === 'Enter' || e.code === 'NumpadEnter' || e.code === 'Escape')
          page.answeredWith = e.code;
        if (e.code === 'Enter' || e.code === 'NumpadEnter') {
          const focused = [...row.children].indexOf(document.activeElement);
          answer(focused < 0 ? 0 : focused);
        } else if (e.code === 'Escape') {
          answer(buttons.length - 1);
        } else if (e.code === 'Tab') {
          // Round the box's buttons, as in a box: the focus never leaves it while it is up.
          const at = [...row.children].indexOf(document.activeElement);
          const next = at < 0 ? 0 : (at + (e.shiftKey ? buttons.length - 1 : 1)) % buttons.length;
          row.children[next].focus();
        } else if (page.programKey(page.keys[e.code])) {
          // NOTE: the box is the program's, so the browser's own F1 (help), F3 (find), F5
          // (reload) and the rest of the program's keys stay held off while it is up, as they
          // are while it runs; F11, F12 and the rest are the browser's.
          e.preventDefault();
          return;
        } else {
          return; // Space presses the focused button, as in a box
        }
        e.preventDefault();
        e.stopImmediatePropagation();
      };
      buttons.forEach(function (label, i) {
        const b = document.createElement('button');
        b.type = 'button';
        b.textContent = label;
        b.addEventListener('click', function () { answer(i); });
        row.append(b);
      });
      window.addEventListener('keydown', onKey, true);
      page.dialog = box;
      page.updateStrip();
      page.screen().append(backdrop);
      row.firstChild.focus();
    });
  },

  enterFullscreen: async function () {
    const s = WebPage.screen();
    if (!s.requestFullscreen) return 0;
    try {
      await s.requestFullscreen({ navigationUI: 'hide' });
    } catch (e) {
      console.log('requestFullscreen refused: ' + e.message);
      return 0;
    }
    WebPage.holdsFullscreen = true;
    WebPage.leftByBrowser = false;
    // NOTE: in fullscreen the browser takes Esc to leave it, unless the page holds the key,
    // which only a secure origin may (not a page opened from a file, in every browser): there
    // the first Esc leaves fullscreen, as in a browser without the lock.
    if (!window.isSecureContext || location.protocol === 'file:') {
      console.log('navigator.keyboard.lock skipped: the page\'s origin is not a secure one');
    } else if (navigator.keyboard && navigator.keyboard.lock) {
      try {
        await navigator.keyboard.lock(['Escape']);
      } catch (e) {
        console.log('navigator.keyboard.lock refused: ' + e.message);
      }
    }
    return 1;
  },
  leaveFullscreen: async function () {
    WebPage.holdsFullscreen = false;
    WebPage.leftByBrowser = false;
    if (navigator.keyboard && navigator.keyboard.unlock) navigator.keyboard.unlock();
    if (!document.fullscreenElement) return;
    try {
      await document.exitFullscreen();
    } catch (e) {
      console.log('exitFullscreen failed: ' + e.message);
    }
  },
  showPointer: function (shown) { WebPage.screen().classList.toggle('nopointer', !shown); },

  // The buffer swap's wait: the next animation frame, or in bench mode the next turn; never
  // over, for a program stopped.
  channel: null,
  wake: null,
  nextFrame: function (frames, normals, quads, lines, wireframe, blendOns, blendOffs) {
    const stats = WebPage.stats;
    ++stats.swaps;
    if (frames !== stats.frames) {
      // Each raindrop turns blending off and on again; what is left over is F5's and F6's.
      stats.lineTotal += lines;
      stats.blendOns += blendOns - lines;
      stats.blendOffs += blendOffs - lines;
    }
    stats.frames = frames;
    WebPage.deliverReleases();
    WebPage.keepStill();
    stats.last = { normals: normals, quads: quads, lines: lines, wireframe: !!wireframe };
    if (frames > 0 && !stats.firstFrame) stats.firstFrame = performance.now();
    if (stats.restored && !stats.redrawn) stats.redrawn = performance.now();
    if (WebPage.bench) {
      if (!WebPage.channel) WebPage.channel = new MessageChannel();
      return new Promise(function (resolve) {
        WebPage.channel.port1.onmessage = function () { if (!WebPage.over) resolve(); };
        WebPage.channel.port2.postMessage(0);
      });
    }
    // A hidden page has no animation frames: its change of visibility ends the wait instead,
    // so that the program hears that its window is minimised, and then restored.
    return new Promise(function (resolve) {
      const go = function () { if (!WebPage.over) resolve(); };
      WebPage.wake = go;
      requestAnimationFrame(go);
    });
  },

  // The end, said where the window was, and in the tab's title.
  ended: function (code) {
    WebPage.stats.code = code;
    WebPage.over = true;
    WebPage.say('ended', 'rainfield has ended with exit code ' + code + '.', 'rainfield (ended)');
  },
  // An unexpected error once the program has started (index.html hears of it): the program
  // stops, its frame's or its dialog's wait never over, the strip inert, and the page says what
  // happened where the window was. After the end there is nothing left to stop.
  stop: function (why) {
    const page = WebPage;
    if (page.over) return;
    page.over = true;
    if (page.dialog) page.dialog.parentElement.remove();
    page.dialog = null;
    document.querySelectorAll('#screen canvas').forEach(function (c) { c.hidden = true; });
    page.leaveFullscreen();
    page.say('stopped', 'rainfield has stopped after an error in the page (' + why + ').',
             'rainfield (stopped)');
  },
  // The end or the stop said where the window was, with Start again, and in the tab's title.
  say: function (id, text, title) {
    WebPage.updateStrip();
    const screen = WebPage.screen();
    const end = document.createElement('div');
    end.className = 'end';
    const line = document.createElement('p');
    line.id = id;
    line.textContent = text;
    const again = document.createElement('button');
    again.type = 'button';
    again.id = 'again';
    again.textContent = 'Start again';
    again.addEventListener('click', function () { location.reload(); });
    end.append(line, again);
    screen.append(end);
    document.title = title;
    again.focus();
  },
};
