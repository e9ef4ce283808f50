// The page's side of web_message.cpp: the keyboard, the pointer and the page's own events
// (visibility, leaving, focus, fullscreen) gathered as events for the message queue, and the
// naming of their kinds and flags.
Object.assign(WebPage, {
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

  // The numbers of the event kinds and flags (web_page.js), given by web_message.cpp by name
  // before the start (NamePageEvents); then each the page gives must have one.
  nameEvent: function (group, name, number) {
    const names = WebPage[group];
    if (!names || !Object.prototype.hasOwnProperty.call(names, name))
      throw new Error('NamePageEvents: the page has no event ' + group + '.' + name +
                      ' (web_page.js), which web_message.cpp names');
    names[name] = number;
  },
  eventsNamed: function () {
    ['kind', 'flag'].forEach(function (group) {
      Object.keys(WebPage[group]).forEach(function (name) {
        if (WebPage[group][name] === null)
          throw new Error('NamePageEvents: web_message.cpp names no event ' + group + '.' +
                          name + ', which the page gives (web_page.js)');
      });
    });
  },

  // The page's events listened to, from the start.
  listen: function () {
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
  },
  // After the browser has left fullscreen by itself (Esc in Firefox, Back and Forward), the
  // program still holds its mode for fullscreen, and its next F1 would only give the window
  // it already shows: that press is given twice, the second once the program has drawn a
  // frame after the first, still inside the press's leave to go fullscreen, so that F1 gives
  // fullscreen at once.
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
  // The releases held back (releases), queued once the program has drawn a frame after their
  // press: at each buffer swap, and at the strip's release of a press that a frame followed.
  deliverReleases: function () {
    const page = WebPage;
    page.releases = page.releases.filter(function (r) {
      if (page.stats.swaps <= r.swaps) return true;
      page.events.push([page.kind.keyUp, r.vk, 0, r.window]);
      if (r.again) page.events.push([page.kind.keyDown, r.vk, 0]);
      return false;
    });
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
});
