// The page's main path in another engine than Chromium, headed on a private Xvfb with openbox
// (engines.mjs): keys held 0.25 s and a click through the browser's WebDriver (a held key with
// its repeats on the X server), the canvas's pictures.
// Usage: node engines_test.mjs firefox|webkit PAGE_DIR [CASE-SUBSTRING]
// Skips (77) where the page, the browser, puppeteer-core (Firefox) or the X tools are
// missing, and fails instead under CI.
//
// Neither engine lets a page hold Esc in fullscreen (no navigator.keyboard.lock), so there the
// first Esc leaves fullscreen, the program going on in the page, and the next Esc ends it. What
// the page hears of that first Esc differs, and is held here as seen:
//   Firefox: nothing, neither its key-down nor its key-up;
//   WebKit:  its key-up alone, the browser having taken the key-down to leave fullscreen.
import * as h from './harness.mjs';
import { engines } from './engines.mjs';


function Check(condition, what) {
  if (!condition) throw new Error(`expected ${what}`);
}

const startCaption = 'Start FullScreen?';
const startText = 'Would You Like To Run In Fullscreen Mode? (For speed, choose No)';
const ended = 'rainfield has ended with exit code 0.';

// What the page hears of the first Esc in fullscreen, each engine's own way.
const firstEscInFullscreen = { firefox: [], webkit: ['keyup Escape'] };

// The key events that reach the page from now on, each with whether it came in fullscreen.
function LogKeys() {
  window.keysHeard = [];
  for (const type of ['keydown', 'keyup']) {
    window.addEventListener(type, (e) => window.keysHeard.push(
      `${type} ${e.code}${document.fullscreenElement ? ' (fullscreen)' : ''}`), true);
  }
}

// The start question, and a click beside it on the page's backdrop: the browser's window is
// then the one the keys go to, as a person's click makes it.
async function Question(page, display) {
  const d = await h.WaitForDialog(page, startCaption);
  Check(d.text === startText && JSON.stringify(d.buttons) === '["Yes","No"]',
        `the question with Yes and No, not ${JSON.stringify(d)}`);
  display.X('xdotool', ['mousemove', String(display.width / 2), String(display.height / 4),
                        'click', '1']);
}

// Waits for a picture of the frame shown that passes the judgement, and gives it; a failure
// says what the last one held.
async function WaitForPicture(page, what, Judge) {
  let said = '';
  await h.WaitFor(what, async () => {
    const verdict = Judge(await h.FramePicture(page));
    said = verdict.said;
    return verdict.ok;
  }).catch((e) => { throw new Error(`${e.message} (${said})`); });
}

const Surface = (p) => {
  const share = h.SurfaceShare(p), holes = h.Holes(p);
  return { share, holes,
           said: `surface over ${share.toFixed(3)}, ${holes.toFixed(3)} of it black` };
};

const cases = [
  { name: 'No gives the window drawing the surface; a click splashes, F2 drops, F3 wireframe, ' +
          'F1 there and back, Esc ends',
    async run(page, display) {
      await Question(page, display);
      await page.Press('Escape');
      await h.WaitForFrames(page, 10, 'the first frames');
      let s = await h.Shown(page);
      Check(s.title === 'Purlen 1.2' && s.fullscreen === null, `the window titled Purlen 1.2, ` +
            `not ${s.title} (fullscreen ${s.fullscreen})`);
      Check(s.shown === 1 && s.width === 512 && s.height === 384 && s.boxWidth === 512 &&
            s.boxHeight === 384, `one 512 x 384 canvas, not ${JSON.stringify(s)}`);
      await WaitForPicture(page, 'the surface drawn filled', (p) => {
        const v = Surface(p);
        return { ...v, ok: v.share > 0.1 && v.holes < 0.01 };
      });
      // A click on the water, the surface still calm: a splash there.
      await h.SplashesThere(page, 256, 220, page.Click);

      // F2 held on the X server, its key-down repeated by the server (WebKit's WebDriver
      // repeats none): each repeat that reaches a frame starts a drop, which falls for 20
      // frames. While it is held the pictures come to show many in the air (six or seven
      // here), where the timer adds one a second and a single press one more. NOTE: the
      // server's repeat starts some 0.7 s after the press, and on a loaded machine the page
      // draws a few frames a second, so the wait is for the picture, not for a time.
      await h.HoldXKey(display, 'F2', () => h.WaitFor('a held F2 keeping the drops coming ' +
        '(four in the air)', async () => h.Drops(await h.FramePicture(page)) >= 4));

      await page.Press('F3');
      await WaitForPicture(page, 'the wireframe: black between the lines', (p) => {
        const v = Surface(p);
        return { ...v, ok: v.share > 0.05 && v.holes > 0.05 };
      });

      await page.Press('F1');
      s = await h.WaitForShown(page, 'fullscreen after F1', (s) =>
        s.fullscreen === 'screen' && s.shown === 1 && s.viewWidth === display.width);
      Check(s.title === 'Drissa v1.1' && s.canvases === 1, `one canvas titled Drissa v1.1, ` +
            `not ${s.canvases} titled ${s.title}`);
      await h.WaitForFrames(page, 5, 'frames in fullscreen');
      await page.Press('F1');
      s = await h.WaitForShown(page, 'the window after F1', (s) =>
        s.fullscreen === null && s.shown === 1 && s.boxWidth === 512);
      Check(s.title === 'Drissa v1.1' && s.canvases === 1, `the window titled Drissa v1.1, ` +
            `not ${s.title}`);
      await WaitForPicture(page, 'the new window drawing the surface filled', (p) => {
        const v = Surface(p);
        return { ...v, ok: v.share > 0.1 && v.holes < 0.01 };
      });

      await page.Press('Escape');
      const e = await h.WaitForEnd(page);
      Check(e.text === ended && e.code === 0 && e.canvases === 0, `the end with 0, not ` +
            `"${e.text}" (${e.code})`);
      Check(e.title === 'rainfield (ended)', `the title "rainfield (ended)", not "${e.title}"`);
      Check(e.inWindow, `the end said where the window was, not at ${JSON.stringify(e.at)}`);
    } },

  { name: 'a lost context: the word that the graphics are gone, then the wireframe drawn again',
    async run(page, display) {
      await Question(page, display);
      await page.Press('Escape');
      await h.WaitForFrames(page, 10, 'the first frames');
      await page.Press('F3');
      await WaitForPicture(page, 'the wireframe: black between the lines', (p) => {
        const v = Surface(p);
        return { ...v, ok: v.share > 0.05 && v.holes > 0.05 };
      });
      await h.LoseContext(page);
      let note = null;
      await h.WaitFor('the word that the graphics are gone', async () =>
        (note = await h.LostNote(page)));
      Check(note.text === h.lostText && note.on && note.inWindow && note.again,
            `"${h.lostText}" with Start again where the picture was, not ${JSON.stringify(note)}`);
      await h.WaitForFrames(page, 5, 'the program going on while the graphics are gone');
      const { first, next, restored } = await h.RestoreContext(page);
      const moved = h.Moved(first, next), v = Surface(next);
      console.log(`      the second frame after the return ${(next.at - restored).toFixed(0)} ` +
                  'ms after it');
      Check(moved > 0.001 && v.share > 0.05 && v.holes > 0.05, `the wireframe drawn and ` +
            `moving after the return: ${v.said}, ${(moved * 100).toFixed(2)} % changed`);
      Check(await h.LostNote(page) === null, 'the word gone once the graphics are back');
    } },

  { name: 'Yes gives fullscreen; the first Esc leaves it, the program going on, the next ends',
    async run(page, display, engine) {
      await Question(page, display);
      await page.Press('Enter');
      let s = await h.WaitForShown(page, 'fullscreen over the screen', (s) =>
        s.fullscreen === 'screen' && s.shown === 1 && s.viewWidth === display.width &&
        s.viewHeight === display.height);
      Check(s.title === 'Purlen 1.2', `the title Purlen 1.2, not ${s.title}`);
      await WaitForPicture(page, 'the surface drawn in fullscreen', (p) => {
        const v = Surface(p);
        return { ...v, ok: v.share > 0.1 };
      });

      await page.evaluate(LogKeys);
      await page.Press('Escape');
      s = await h.WaitForShown(page, 'the browser to leave fullscreen',
                               (s) => s.fullscreen === null);
      await h.WaitForFrames(page, 5, 'the program drawing in the page');
      const stats = await h.Stats(page);
      s = await h.Shown(page);
      Check(stats.code === null && s.shown === 1 && s.title === 'Purlen 1.2',
            `the program still running in its window, not ended with ${stats.code}`);
      const heard = await page.evaluate(() => window.keysHeard);
      const want = firstEscInFullscreen[engine];
      Check(JSON.stringify(heard) === JSON.stringify(want),
            `the page to hear ${JSON.stringify(want)} of the first Esc, not ` +
            JSON.stringify(heard));

      await page.Press('Escape');
      const e = await h.WaitForEnd(page);
      Check(e.text === ended && e.code === 0 && !e.fullscreen, `the end with 0, not "${e.text}"`);
      Check(e.title === 'rainfield (ended)', `the title "rainfield (ended)", not "${e.title}"`);
      Check(e.inWindow, `the end said where the window was, not at ${JSON.stringify(e.at)}`);
    } },
];

const [engineName, pageDir, filter = ''] = process.argv.slice(2);
const engine = engines[engineName];
if (!engine) {
  console.error(`usage: node engines_test.mjs ${Object.keys(engines).join('|')} PAGE_DIR [CASE]`);
  process.exit(2);
}
h.NameSkips(`engines_test_${engineName}`);
h.NeedsPage(pageDir);
await engine.Needs();
await h.ServeAndRunCases(pageDir, cases, filter, async () => {
  const display = await h.StartXServer('1024x768');
  const { page, close } = await engine.Launch(display);
  return { browser: page, close: async () => { await close(); display.stop(); }, display };
}, async (c, page, { display }, server) => {
  await page.goto(server.url);
  await c.run(page, display, engineName);
});
