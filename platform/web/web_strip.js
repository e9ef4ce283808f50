// The strip of buttons beside the window (the page's own, with no C++ partner): the program's
// keys as a legend and as buttons, whose presses and releases are queued as the keyboard's.
Object.assign(WebPage, {
  // The keys the program knows, as the strip of buttons beside its window shows them: a
  // legend for the keyboard, and the keys themselves for a pointer or a finger.
  stripKeys: [[0x1B, 'Esc', 'quit'], [0x70, 'F1', 'fullscreen'], [0x71, 'F2', 'drop'],
              [0x72, 'F3', 'wireframe'], [0x73, 'F4', 'filled'], [0x74, 'F5', 'blend on'],
              [0x75, 'F6', 'blend off'], [0x76, 'F7', 'corner normals'],
              [0x77, 'F8', 'cell normals'], [0x78, 'F9', 'sound']],
  // A held button repeats its key-down as a keyboard does: after 500 ms, then 30 a second.
  repeatDelay: 500,
  repeatInterval: 1000 / 30,
  stopHolding: [], // each button's letting go of what it holds, for the strip made inert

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
});
