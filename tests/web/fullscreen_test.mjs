// What headless Chromium cannot show, in a headed Chromium on a private Xvfb with openbox,
// driven by real X key presses (XTest) held 0.25 s: Esc in fullscreen, with the page's keyboard
// lock and without it (as in a browser that has none), and fullscreen's 4:3 picture on a wide
// and on a tall screen, seen in the screen's own pixels.
// Usage: node fullscreen_test.mjs PAGE_DIR [CASE-SUBSTRING]
// Skips (77) where the page, Chromium, puppeteer-core or the X tools are missing, and fails
// instead under CI.
import * as h from './harness.mjs';

function Check(condition, what) {
  if (!condition) throw new Error(`expected ${what}`);
}

// The letterbox in a colour the program never draws, so that the picture's own black sky can
// be told from it: whatever of the screen is not the letterbox is the picture. The strip's
// handle, which lies in the corner, is kept out of the picture's way.
const letterbox = [255, 0, 255];
function PaintLetterbox() {
  document.addEventListener('DOMContentLoaded', () => {
    const style = document.createElement('style');
    style.textContent = '#screen:fullscreen, #screen:fullscreen canvas { background: #f0f; } ' +
                        '#screen:fullscreen #keys-handle { visibility: hidden; }';
    document.head.append(style);
  });
}

// The picture's rectangle on the screen, and the letterbox pixels found inside it and the
// picture's found outside it.
function PictureOnScreen(pixels) {
  const { width, height, data } = pixels;
  const boxed = (x, y) => {
    const i = 3 * (y * width + x);
    return letterbox.every((c, k) => Math.abs(data[i + k] - c) <= 8);
  };
  let left = width, right = -1, top = height, bottom = -1;
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      if (boxed(x, y)) continue;
      left = Math.min(left, x);
      right = Math.max(right, x);
      top = Math.min(top, y);
      bottom = Math.max(bottom, y);
    }
  }
  let holes = 0;
  for (let y = top; y <= bottom; ++y) {
    for (let x = left; x <= right; ++x) holes += boxed(x, y) ? 1 : 0;
  }
  return { left, top, width: right - left + 1, height: bottom - top + 1, holes };
}

async function State(page) {
  return page.evaluate(() => ({
    fullscreen: !!document.fullscreenElement, frames: WebPage.stats.frames,
    code: WebPage.stats.code, shown: !!document.querySelector('#screen canvas:not([hidden])'),
    focused: document.hasFocus(),
    width: innerWidth, height: innerHeight,
    ended: document.getElementById('ended')?.textContent || null }));
}

async function WaitForState(page, what, condition) {
  let s = null;
  await h.WaitFor(what, async () => condition((s = await State(page))))
    .catch((e) => { throw new Error(`${e.message} (${JSON.stringify(s)})`); });
  return s;
}

const cases = [
  { name: 'Esc in fullscreen ends the program where the page holds the key (1280 x 720)',
    screen: '1280x720', lock: true },
  { name: 'Esc in fullscreen without the keyboard lock leaves fullscreen first, the next ends ' +
          'the program (720 x 1280)',
    screen: '720x1280', lock: false },
];

// NOTE: the browser's window is made fullscreen (the browser's own fullscreen, started with
// it) before the page asks for the page's: openbox on a loaded machine now and then loses a
// request made while it is busy, and the browser then leaves the page's fullscreen, so the
// page's asks nothing of the window manager. What the page does is the same either way.
async function WaitForBrowserFullscreen(page, display) {
  await h.WaitFor('openbox to hold the browser fullscreen', async () => {
    const active = display.X('xprop', ['-root', '_NET_ACTIVE_WINDOW'], { encoding: 'utf8' })
      .match(/window id # (0x[0-9a-f]+)/);
    if (!active || active[1] === '0x0' ||
        !display.X('xprop', ['-id', active[1], '_NET_WM_STATE'], { encoding: 'utf8' })
          .includes('_NET_WM_STATE_FULLSCREEN'))
      return false;
    const s = await State(page);
    return s.width === display.width && s.height === display.height;
  });
}

async function Run(c, page, display) {
  await WaitForBrowserFullscreen(page, display);
  await h.WaitForDialog(page, 'Start FullScreen?');
  // A click on the page's backdrop, beside the question, gives the page the keyboard.
  await page.mouse.click(display.width / 2, display.height / 4);
  await WaitForState(page, 'the page to have the keyboard after the click', (s) => s.focused);
  await h.PressXKey(display, 'Return');
  await WaitForState(page, 'fullscreen over the whole screen', (s) =>
    s.fullscreen && s.width === display.width && s.height === display.height);
  await h.WaitForFrames(page, 10);

  // The picture scaled to the screen with its 4:3 shape kept, centred, letterbox around it.
  const scale = Math.min(display.width / 512, display.height / 384);
  const want = { width: Math.round(512 * scale), height: Math.round(384 * scale) };
  want.left = Math.floor((display.width - want.width) / 2);
  want.top = Math.floor((display.height - want.height) / 2);
  const near = (a, b) => Math.abs(a - b) <= 2;
  let got = null;
  // NOTE: the browser's notice of how to leave fullscreen lies over the top of the screen for
  // its first seconds.
  await h.WaitFor(`the picture at ${want.width} x ${want.height} + ${want.left} + ${want.top}`,
                  async () => {
                    got = PictureOnScreen(h.ScreenPixels(display));
                    return near(got.width, want.width) && near(got.height, want.height) &&
                           near(got.left, want.left) && near(got.top, want.top) &&
                           got.holes === 0;
                  }).catch(async (e) => {
    const saved = `${outDir}/fullscreen-${display.width}x${display.height}.png`;
    display.X('import', ['-window', 'root', saved]);
    const left = (await State(page)).fullscreen ? '' : '; the browser has left fullscreen';
    throw new Error(`${e.message}, not ${got.width} x ${got.height} + ${got.left} + ` +
                    `${got.top} (${got.holes} letterbox pixels in it${left}; the screen in ` +
                    `${saved})`);
  });

  await h.PressXKey(display, 'Escape');
  if (!c.lock) {
    // The browser takes the first Esc to leave fullscreen; the program goes on in the page.
    const s = await WaitForState(page, 'the browser to leave fullscreen', (s) => !s.fullscreen);
    Check(s.code === null && s.shown, 'the program still running, its window shown');
    await h.WaitForFrames(page, 5, 'the program drawing in the page');
    await h.PressXKey(display, 'Escape');
  }
  const s = await WaitForState(page, 'the program to end', (s) => s.code !== null);
  Check(s.code === 0 && s.ended === 'rainfield has ended with exit code 0.',
        `the end with 0, not ${s.code}`);
  await WaitForState(page, 'fullscreen left', (s) => !s.fullscreen);
}

const [pageDir, filter = ''] = process.argv.slice(2);
const outDir = h.picturesDir;
await h.Needs(pageDir);
await h.ServeAndRunCases(pageDir, cases, filter, async (c) => {
  const display = await h.StartXServer(c.screen);
  const { browser, close } = await h.Launch(['--start-fullscreen'], display);
  return { browser, close: async () => { await close(); display.stop(); }, display };
}, async (c, browser, { display }, server) => {
  const page = (await browser.pages())[0] || (await browser.newPage());
  await page.evaluateOnNewDocument(PaintLetterbox);
  // A browser without the keyboard lock, as the page finds it.
  if (!c.lock) await page.evaluateOnNewDocument(() => { delete Keyboard.prototype.lock; });
  await page.goto(server.url);
  await Run(c, page, display);
});
