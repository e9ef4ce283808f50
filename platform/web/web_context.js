// The page's side of web_context.cpp: a WebGL context lost on purpose or taken away by the
// browser, the last picture kept for a loss, and the buffer swap's wait for the next frame.
Object.assign(WebPage, {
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

  // The buffer swap's wait: the next animation frame, or in bench mode the next turn; never
  // over, for a program stopped.
  channel: null,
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
});
