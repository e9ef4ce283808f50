// The page's side of web_window.cpp: a window as a canvas, made, fitted to the picture's
// device pixels, shown, hidden and removed.
Object.assign(WebPage, {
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
});
