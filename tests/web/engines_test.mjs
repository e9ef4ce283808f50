// The page's main path in another engine than Chromium, headed on a private Xvfb with openbox
// (engines.mjs): keys held 0.25 s and a click through the browser's WebDriver (a held key with
// its repeats on the X server), the canvas's pictures; and in all three, Chromium headed too,
// what the browser does with its own keys while the program runs, real keys on the X server.
// Usage: node engines_test.mjs firefox|webkit|chromium PAGE_DIR [CASE-SUBSTRING]
// Skips (77) where the page, the browser, puppeteer-core (Firefox) or the X tools are
// missing, and fails instead under CI.
//
// Neither engine lets a page hold Esc in fullscreen (no navigator.keyboard.lock), so there the
// first Esc leaves fullscreen, the program going on in the page, and the next Esc ends it. What
// the page hears of that first Esc differs, and is held here as seen:
//   Firefox: nothing, neither its key-down nor its key-up;
//   WebKit:  its key-up alone, the browser having taken the key-down to leave fullscreen.
import * as h from './harness.mjs';
import { RunEngineCases } from './engines.mjs';
import { cpSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

function Check(condition, what) {
  if (!condition) throw new Error(`expected ${what}`);
}

const startCaption = 'Start FullScreen?';
const startText = 'Would You Like To Run In Fullscreen Mode? (For speed, choose No)';
const ended = 'rainfield has ended with exit code 0.';

// What the page hears of the first Esc in fullscreen, each engine's own way.
const firstEscInFullscreen = { firefox: [], webkit: ['keyup Escape'] };
// The program's keys that the browser takes all the same, before the page sees them:
// WebKitGTK's MiniBrowser reloads the page on F5 (the strip's F5 is the way there).
const takenByTheBrowser = { firefox: [], webkit: ['F5'], chromium: [] };
// Whether the browser goes back on Alt+Left: the MiniBrowser has no such key (GNOME Web has).
const altLeftGoesBack = { firefox: true, webkit: false, chromium: true };
// Whether the browser keeps the running page, left from the window for another site, in its
// back-forward cache: each does (Chromium not from fullscreen, web_page), Firefox only mostly:
// under load it now and then marks the page not allowed (NOT_ALLOWED, in its SHIPBFCache log)
// with no request in flight and no unload listener, and loads it afresh.
const keptInCache = { firefox: 'mostly', webkit: true, chromium: true };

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

// Where the page stands: the marker set in it (gone with a reload), the view's height (less
// with a find bar), whether it is shown and has the keys, fullscreen, the program's state.
async function Standing(page) {
  return page.evaluate(() => ({
    href: location.href, marker: window.marker ?? null, height: innerHeight,
    width: innerWidth, shown: document.visibilityState === 'visible', focused: document.hasFocus(),
    fullscreen: !!document.fullscreenElement, frames: window.WebPage?.stats.frames ?? null,
    code: window.WebPage?.stats.code ?? null, wireframe: !!window.WebPage?.stats.last?.wireframe,
    dialog: !!document.querySelector('.dialog'), ended: !!document.getElementById('ended'),
    prevented: window.prevented ?? null }));
}

async function WaitForStanding(page, what, condition) {
  let s = null;
  await h.WaitFor(what, async () => condition((s = await Standing(page))))
    .catch((e) => { throw new Error(`${e.message} (${JSON.stringify(s)})`); });
  return s;
}

const cases = [
  { name: 'No gives the window drawing the surface; a click splashes, F2 drops, F3 wireframe, ' +
          'F1 there and back, Esc ends',
    engines: ['firefox', 'webkit'],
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
    engines: ['firefox', 'webkit'],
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

  { name: 'while it runs the browser keeps its keys: F11 and Alt+Left act, F1 to F8 are the ' +
          'program\'s; after Tab a click gives the keys back; Back and Forward keep it running',
    async run(page, display, engine, server) {
      // Another site (localhost is not 127.0.0.1's), as a visitor's other page mostly is.
      await page.goto(`${server.url.replace('127.0.0.1', 'localhost')}elsewhere`);
      await page.goto(server.url);
      await Question(page, display);
      await page.Press('Escape');
      await h.WaitForFrames(page, 10, 'the first frames');
      await page.evaluate(() => {
        window.marker = 1;
        window.prevented = {};
        window.addEventListener('keydown', (e) => {
          window.prevented[(e.altKey ? 'Alt+' : '') + e.code] = e.defaultPrevented;
        });
      });
      const before = await Standing(page);
      // The program's keys: acting in the program, and no help, find bar or reload.
      const taken = takenByTheBrowser[engine];
      let s = null;
      // F1: fullscreen and back to the window.
      // NOTE: WebKit now and then refuses the fullscreen asked for in the frame after a real
      // key's F1 (its WebDriver's keys it grants): the program then offers the window, and
      // Return takes it.
      await h.PressXKey(display, 'F1');
      s = await WaitForStanding(page, 'F1 to give fullscreen, or the offer of the window',
                                (s) => s.dialog || (s.fullscreen && s.height === display.height));
      if (s.dialog) {
        await h.WaitForDialog(page, 'Tovik GL');
        await h.PressXKey(display, 'Return');
        console.log('      F1: fullscreen refused, the window offered');
      } else {
        await h.WaitForFrames(page, 3, 'frames in fullscreen');
        await h.PressXKey(display, 'F1');
      }
      await h.WaitForShown(page, 'the window after F1', (s) => s.shown === 1 &&
                           s.fullscreen === null && s.canvases === 1);
      for (const key of ['F2', 'F3', 'F4', 'F6', 'F5', 'F7', 'F8', 'F8', 'F7']) {
        if (taken.includes(key)) continue;
        await h.PressXKey(display, key);
        if (key === 'F3' || key === 'F4') {
          await WaitForStanding(page, `${key} acting`, (s) => s.wireframe === (key === 'F3'));
        }
      }
      s = await WaitForStanding(page, 'the window again after the keys', (s) =>
        !s.fullscreen && s.height === before.height);
      const held = Object.entries(s.prevented).filter(([, off]) => !off).map(([k]) => k);
      Check(s.marker === 1 && s.shown && s.code === null && held.length === 0,
            `the program's keys its own: no reload, no other tab, each held off, not ` +
            JSON.stringify(s));
      // F11: the browser's own fullscreen, and back.
      await h.PressXKey(display, 'F11');
      await WaitForStanding(page, 'F11 to make the browser fullscreen', (s) =>
        !s.fullscreen && s.height === display.height);
      await h.PressXKey(display, 'F11');
      s = await WaitForStanding(page, 'F11 to give the window back', (s) =>
        s.height === before.height);
      // (WebKit's browser takes the key before the page sees it.)
      Check(s.prevented.F11 !== true && s.code === null && s.marker === 1,
            `F11 let through, the program running, not ${JSON.stringify(s)}`);
      // Tab gives the browser the keys; a click on the picture gives them back to the program.
      await h.PressXKey(display, 'Tab');
      await WaitForStanding(page, 'Tab to take the keys to the browser', (s) => !s.focused);
      display.X('xdotool', ['mousemove', String(display.width / 2), String(display.height / 2),
                            'click', '1']);
      await WaitForStanding(page, 'a click to give the page the keys', (s) => s.focused);
      await h.PressXKey(display, 'F3');
      await WaitForStanding(page, 'F3 acting after the click', (s) => s.wireframe);
      // Alt+Left goes back where the browser has it, Alt+Right forward again (elsewhere the
      // browser's Back and Forward, through its WebDriver): the page kept in the back-forward
      // cache and running where it was, or loaded afresh with the question; never ended.
      // NOTE: not history.go() from the page: a WebDriver script sent while the page it
      // scheduled is on its way in from the cache may never be answered (WebKit).
      const Go = async (back) => {
        if (altLeftGoesBack[engine]) {
          await h.PressXKeyOnce(display, back ? 'alt+Left' : 'alt+Right');
        } else {
          await (back ? page.back() : page.forward());
        }
      };
      await h.PressXKeyOnce(display, 'alt+Left');
      if (!altLeftGoesBack[engine]) {
        s = await Standing(page);
        Check(s.prevented['Alt+ArrowLeft'] !== true && s.marker === 1,
              `Alt+Left let through, not ${JSON.stringify(s)}`);
        await Go(true);
      }
      await WaitForStanding(page, 'Back to the other page', (s) => s.href.endsWith('elsewhere'));
      await Go(false);
      s = await WaitForStanding(page, 'Forward to the program', (s) =>
        s.href === server.url && (s.dialog || s.frames > 0));
      // Where the browser may drop the page either way will do, but each in full: running,
      // or the question afresh, never a false "ended".
      const kept = keptInCache[engine] === 'mostly' ? !s.dialog : keptInCache[engine];
      if (keptInCache[engine] === 'mostly') {
        console.log(`      Back and Forward: the page ${kept ? 'kept running' : 'loaded afresh'}`);
      }
      Check(kept ? !s.dialog && !s.ended
                 : s.dialog && s.frames === 0 && !s.ended && s.marker === null,
            `the page ${kept ? 'kept, running' : 'loaded afresh, asking'}, not ` +
            JSON.stringify(s));
      if (kept) {
        const from = s.frames;
        await h.WaitFor('frames or the end after Back and Forward', async () =>
          ((s) => s.frames >= from + 5 || s.ended)(await Standing(page)));
        s = await Standing(page);
        Check(!s.ended && s.code === null, 'the program still running, not ended');
      }
      // The key the browser takes: WebKit's F5 reloads, the question asked again.
      for (const key of taken) {
        await page.evaluate(() => { window.marker = 2; });
        await h.PressXKey(display, key);
        s = await WaitForStanding(page, `${key} taken by the browser`, (s) =>
          s.marker === null && s.dialog);
        console.log(`      ${key}: taken by the browser, the page reloaded`);
      }
    } },

  { name: 'Yes gives fullscreen; the first Esc leaves it, the program going on, F1 gives it ' +
          'again at once, the next Esc ends',
    engines: ['firefox', 'webkit'],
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

      // F1 now, the browser having left fullscreen by itself: fullscreen at its first press,
      // and the browser's Esc leaving it again.
      await page.Press('F1');
      await h.WaitForShown(page, 'fullscreen at the first F1 after the browser left it',
                           (s) => s.fullscreen === 'screen' && s.shown === 1);
      await h.WaitForFrames(page, 5, 'the program drawing in fullscreen again');
      await page.Press('Escape');
      await h.WaitForShown(page, 'the browser to leave fullscreen again',
                           (s) => s.fullscreen === null);
      await h.WaitForFrames(page, 5, 'the program drawing in the page again');

      await page.Press('Escape');
      const e = await h.WaitForEnd(page);
      Check(e.text === ended && e.code === 0 && !e.fullscreen, `the end with 0, not "${e.text}"`);
      Check(e.title === 'rainfield (ended)', `the title "rainfield (ended)", not "${e.title}"`);
      Check(e.inWindow, `the end said where the window was, not at ${JSON.stringify(e.at)}`);
    } },

  { name: 'kept: with the server stopped a reload asks the question and draws; opened from a ' +
          'file it does too',
    engines: ['firefox', 'webkit'],
    async run(page, display, engineName, server, pageDir) {
      const Draws = async (what) => {
        await Question(page, display);
        await page.Press('Escape');
        await WaitForPicture(page, `the surface drawn (${what})`, (p) => {
          const v = Surface(p);
          return { ...v, ok: v.share > 0.1 };
        });
      };
      // A server of its own, for the page's folder copied.
      const top = mkdtempSync(join(tmpdir(), 'rainfield-kept-'));
      cpSync(pageDir, top, { recursive: true });
      const own = await h.Serve(top);
      try {
        await page.goto(own.url);
        await Draws('served');
        await h.WaitFor('the service worker active, its cache made', () => page.evaluate(async () => {
          const r = await navigator.serviceWorker.getRegistration();
          return !!(r && r.active && r.active.state === 'activated' &&
                    (await caches.keys()).some((n) => n.startsWith('rainfield-')));
        }));
        own.stop();
        await h.WaitFor('the server to have stopped', async () => {
          try {
            await fetch(own.url);
            return false;
          } catch {
            return true;
          }
        });
        await page.goto(`${own.url}?again`);
        await Draws('the server stopped');
        await page.goto(pathToFileURL(join(top, 'index.html')).href);
        await Draws('from a file');
      } finally {
        own.stop();
        rmSync(top, { recursive: true, force: true });
      }
    } },

  { name: 'a changed file gives the new version at the next load after it is found',
    engines: ['firefox', 'webkit'],
    async run(page, display, engineName, server, pageDir) {
      const top = mkdtempSync(join(tmpdir(), 'rainfield-kept-'));
      cpSync(pageDir, top, { recursive: true });
      const own = await h.Serve(top);
      const Marks = () => page.evaluate(async () => ({
        page: document.querySelector('meta[name="test-mark"]')?.content || 'old',
        script: window.testMark || 'old', controlled: !!navigator.serviceWorker.controller }));
      const Kept = () => page.evaluate(async () => (await caches.keys())
        .filter((n) => n.startsWith('rainfield-')));
      const Settled = () => page.evaluate(async () => {
        const r = await navigator.serviceWorker.getRegistration();
        return !!(r && r.active && r.active.state === 'activated' && !r.installing && !r.waiting);
      });
      try {
        await page.goto(own.url);
        await h.WaitForDialog(page, startCaption);
        await h.WaitFor('the service worker active', async () => await Settled() &&
                        (await Kept()).length === 1);
        const first = await Kept();
        // A second on, as the server tells a file's time in whole seconds; then a new build.
        await new Promise((r) => setTimeout(r, 1100));
        h.WriteNewBuild(top);
        const loads = [];
        for (let i = 0; i < 2; ++i) {
          await page.goto(`${own.url}?load=${i}`);
          await h.WaitForDialog(page, startCaption);
          loads.push(await Marks());
          if (i === 0) {
            // Found at this load: the new worker installs, hears that this page has its
            // files, and takes over, the old version's cache gone.
            await h.WaitFor('the new version to take over', async () => {
              const kept = await Kept();
              return kept.length === 1 && kept[0] !== first[0] && await Settled();
            });
          }
        }
        console.log(`      loads: ${JSON.stringify(loads.map((l) => [l.page, l.script]))}`);
        Check(loads.every((l) => l.page === l.script), `each load of one version, not ` +
              JSON.stringify(loads));
        Check(loads[0].page === 'old' && loads[1].page === 'new',
              `the old version, then the new, not ${JSON.stringify(loads)}`);
      } finally {
        own.stop();
        rmSync(top, { recursive: true, force: true });
      }
    } },
];

await RunEngineCases('engines_test', cases);
