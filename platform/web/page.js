// The page's side of the Win32 subset (web_*.cpp call it through EM_JS): the events gathered
// for the message queue, the canvases, the dialogs, fullscreen and the pace of the frames.
// It runs before the module and needs the page's #screen element.
var WebPage = {
  // [kind, a, b]: 1 key down (virtual key, flags), 2 key up, 3 visibility (hidden), 4 the page
  // is left, 5 fullscreen (on), 6 focus (gained). Flags: 1 repeat, 2 Alt, 4 Shift.
  events: [],
  dialog: null,
  answeredWith: null, // the code of the key that answered the last dialog, until its release
  over: false,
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

  screen: function () { return document.getElementById('screen'); },
  canvas: function (n) { return document.getElementById('window-' + n); },

  start: function () {
    const page = WebPage;
    const key = function (down, e) {
      // The release of the key that answered a dialog is the dialog's, as its press was.
      if (!down && page.answeredWith === e.code) {
        page.answeredWith = null;
        return;
      }
      if (page.dialog || page.over) return;
      const vk = page.keys[e.code];
      if (!vk) return;
      // NOTE: without it the browser takes F1 (help), F3 (find), F5 (reload) and the rest.
      if (!e.ctrlKey && !e.metaKey) e.preventDefault();
      page.events.push([down ? 1 : 2, vk,
                        (e.repeat ? 1 : 0) | (e.altKey ? 2 : 0) | (e.shiftKey ? 4 : 0)]);
    };
    window.addEventListener('keydown', function (e) { key(true, e); });
    window.addEventListener('keyup', function (e) { key(false, e); });
    document.addEventListener('visibilitychange', function () {
      page.events.push([3, document.visibilityState === 'hidden' ? 1 : 0, 0]);
      if (page.wake) page.wake();
    });
    window.addEventListener('pagehide', function () { page.events.push([4, 0, 0]); });
    window.addEventListener('blur', function () { page.events.push([6, 0, 0]); });
    window.addEventListener('focus', function () { page.events.push([6, 1, 0]); });
    document.addEventListener('fullscreenchange', function () {
      page.events.push([5, document.fullscreenElement ? 1 : 0, 0]);
    });
    if (document.visibilityState === 'hidden') page.events.push([3, 1, 0]);
  },

  // A window's canvas is its client size in CSS pixels (index.html), and its buffer follows
  // the device pixels of the picture as shown: the client size times devicePixelRatio in the
  // window, the 4:3 picture's in fullscreen, up to the cap, its shape kept. The buffer takes a
  // new size only between frames (fitCanvas, from the buffer swap), as a resize clears it.
  bufferCap: [2048, 1536],
  makeCanvas: function (n, width, height, title) {
    const c = document.createElement('canvas');
    c.id = 'window-' + n;
    c.width = width;
    c.height = height;
    c.style.setProperty('--window-width', width + 'px');
    c.style.setProperty('--window-height', height + 'px');
    c.style.setProperty('--window-aspect', String(width / height));
    c.hidden = true;
    c.addEventListener('webglcontextlost', function () { ++WebPage.stats.contextsLost; });
    // How the browser snaps the canvas to device pixels, where it tells (fitCanvas).
    c.device = null;
    c.observer = new ResizeObserver(function (entries) {
      const e = entries[entries.length - 1];
      const device = e.devicePixelContentBoxSize && e.devicePixelContentBoxSize[0];
      c.device = device ? [device.inlineSize, device.blockSize] : null;
    });
    try {
      c.observer.observe(c, { box: 'device-pixel-content-box' });
    } catch (e) {
      c.observer.observe(c);
    }
    WebPage.screen().appendChild(c);
    document.title = title;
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
    const c = WebPage.canvas(n);
    if (c) {
      c.observer.disconnect();
      c.remove();
    }
  },
  loseContext: function (handle) {
    const context = GL.contexts[handle];
    const lose = context && context.GLctx.getExtension('WEBGL_lose_context');
    if (lose) lose.loseContext();
  },

  // A dialog with the box's caption, text and buttons; the index of the one pressed. Return
  // presses the first, Escape the last, as the desktop's boxes answer.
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
      const row = document.createElement('div');
      row.className = 'buttons';
      box.append(head, body, row);
      backdrop.append(box);
      let answered = false;
      const answer = function (i) {
        if (answered) return;
        answered = true;
        window.removeEventListener('keydown', onKey, true);
        backdrop.remove();
        page.dialog = null;
        page.stats.answered = performance.now();
        resolve(i);
      };
      const onKey = function (e) {
        if (e.code === 'Enter' || e.code === 'NumpadEnter' || e.code === 'Escape')
          page.answeredWith = e.code;
        if (e.code === 'Enter' || e.code === 'NumpadEnter') {
          answer(0);
        } else if (e.code === 'Escape') {
          answer(buttons.length - 1);
        } else if (/^F\d+$/.test(e.code)) {
          // NOTE: the box is the program's, so the browser's own F1 (help), F3 (find), F5
          // (reload) and the rest stay held off while it is up, as they are while it runs.
          e.preventDefault();
          return;
        } else {
          return; // Tab and Space move between and press the buttons, as in a box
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
    // NOTE: in fullscreen the browser takes Esc to leave it, unless the page holds the key.
    if (navigator.keyboard && navigator.keyboard.lock) {
      try {
        await navigator.keyboard.lock(['Escape']);
      } catch (e) {
        console.log('navigator.keyboard.lock refused: ' + e.message);
      }
    }
    return 1;
  },
  leaveFullscreen: async function () {
    if (navigator.keyboard && navigator.keyboard.unlock) navigator.keyboard.unlock();
    if (!document.fullscreenElement) return;
    try {
      await document.exitFullscreen();
    } catch (e) {
      console.log('exitFullscreen failed: ' + e.message);
    }
  },
  showPointer: function (shown) { WebPage.screen().classList.toggle('nopointer', !shown); },

  // The buffer swap's wait: the next animation frame, or in bench mode the next turn.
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
    stats.last = { normals: normals, quads: quads, lines: lines, wireframe: !!wireframe };
    if (frames > 0 && !stats.firstFrame) stats.firstFrame = performance.now();
    if (WebPage.bench) {
      if (!WebPage.channel) WebPage.channel = new MessageChannel();
      return new Promise(function (resolve) {
        WebPage.channel.port1.onmessage = function () { resolve(); };
        WebPage.channel.port2.postMessage(0);
      });
    }
    // A hidden page has no animation frames: its change of visibility ends the wait instead,
    // so that the program hears that its window is minimised, and then restored.
    return new Promise(function (resolve) {
      WebPage.wake = resolve;
      requestAnimationFrame(function () { resolve(); });
    });
  },

  // The end, said where the window was, and in the tab's title.
  ended: function (code) {
    WebPage.over = true;
    WebPage.stats.code = code;
    const screen = WebPage.screen();
    const end = document.createElement('div');
    end.className = 'end';
    const line = document.createElement('p');
    line.id = 'ended';
    line.textContent = 'rainfield has ended with exit code ' + code + '.';
    const again = document.createElement('button');
    again.type = 'button';
    again.id = 'again';
    again.textContent = 'Start again';
    again.addEventListener('click', function () { location.reload(); });
    end.append(line, again);
    screen.append(end);
    document.title = 'rainfield (ended)';
    again.focus();
  },
};
