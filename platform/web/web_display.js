// The page's side of web_display.cpp: fullscreen as the Fullscreen API, with the keyboard lock
// for Esc, and the pointer hidden over the picture.
Object.assign(WebPage, {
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
});
