// The web page in headless Chromium, driven as a person drives it: real key events held 0.25 s,
// and the canvas's pictures. Usage: node page_test.mjs PAGE_DIR [CASE-SUBSTRING]
// Skips (77) where the page, Chromium or puppeteer-core is missing, and fails instead under CI.
import * as h from './harness.mjs';
import { copyFileSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

const { Stats, Shown, WaitForShown, SurfaceShare, Holes, Drops, FramePicture, WaitForEnd } = h;

const startCaption = 'Start FullScreen?';
const startText = 'Would You Like To Run In Fullscreen Mode? (For speed, choose No)';
const offerCaption = 'Tovik GL';
const offerText =
  'The Requested Fullscreen Mode Is Not Supported By\nYour Video Card. Use Windowed Mode Instead?';

function Check(condition, what) {
  if (!condition) throw new Error(`expected ${what}`);
}

async function Page(browser, url) {
  const page = await browser.newPage();
  page.warnings = [];
  page.on('console', (m) => {
    if (/too many active webgl contexts/i.test(m.text())) page.warnings.push(m.text());
  });
  await page.goto(url);
  return page;
}

// Answers the start question with a key, and waits for the first frames.
async function Start(page, key) {
  await h.WaitForDialog(page, startCaption);
  await h.PressKey(page, key);
  await h.WaitForFrames(page, 5, 'the first frames');
}

// The share of pixels that differ by more than a little between two pictures.
function Changed(a, b) {
  let changed = 0;
  for (let i = 0; i < a.data.length; i += 4) {
    const d = Math.max(Math.abs(a.data[i] - b.data[i]), Math.abs(a.data[i + 1] - b.data[i + 1]),
                       Math.abs(a.data[i + 2] - b.data[i + 2]));
    if (d > 16) ++changed;
  }
  return changed / (a.width * a.height);
}

const Sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Holds a key as a keyboard does, its key-down repeated 30 times a second (puppeteer marks
// each one after the first as a repeat), for at least the time and the frames given; then
// gives the picture of the canvas taken while still held, and lets go.
async function HoldKey(page, key, ms, frames, Picture = h.CanvasPixels) {
  const held = Date.now(), from = (await Stats(page)).frames;
  await page.keyboard.down(key);
  try {
    for (;;) {
      await Sleep(33);
      await page.keyboard.down(key);
      if (Date.now() - held > ms && (await Stats(page)).frames >= from + frames)
        return await Picture(page);
      if (Date.now() - held > h.patience)
        throw new Error(`timed out holding ${key} for ${frames} frames`);
    }
  } finally {
    await page.keyboard.up(key);
  }
}

async function LastFrame(page) {
  return (await h.Stats(page)).last;
}

async function WaitForLast(page, what, condition) {
  await h.WaitFor(what, async () => {
    const last = await LastFrame(page);
    return last && condition(last);
  });
}

const cases = [
  { name: 'the start question, with its own caption, text and buttons, before any window',
    async run(page, browser) {
      const d = await h.WaitForDialog(page, startCaption);
      Check(d.text === startText, `the text "${startText}", not "${d.text}"`);
      Check(JSON.stringify(d.buttons) === '["Yes","No"]', `Yes and No, not ${d.buttons}`);
      const s = await Shown(page);
      Check(s.canvases === 0, 'no canvas while the question is asked');
      Check((await h.Stats(page)).frames === 0, 'no frame drawn before the answer');
      await page.screenshot({ path: `${outDir}/start-question.png` });
      // The browser's own F1 (help), F3 (find) and F5 (reload) are held off while it is up:
      // no other tab, no reload, the question still up and answered by Escape.
      await page.evaluate(() => {
        window.prevented = {};
        window.addEventListener('keydown', (e) => { window.prevented[e.code] = e.defaultPrevented; });
      });
      const tabs = (await browser.pages()).length;
      for (const key of ['F1', 'F3', 'F5']) await h.PressKey(page, key);
      const prevented = await page.evaluate(() => window.prevented);
      for (const key of ['F1', 'F3', 'F5'])
        Check(prevented && prevented[key] === true, `the browser's own ${key} held off`);
      Check((await browser.pages()).length === tabs, 'no tab opened');
      Check((await h.Dialog(page))?.caption === startCaption, 'the question still up');
      await h.PressKey(page, 'Escape');
      await h.WaitForFrames(page, 5, 'the window drawing after the answer');
    } },

  { name: 'Yes gives fullscreen, granted by the browser, the buffer scaled with its shape kept',
    async run(page) {
      await Start(page, 'Enter');
      const s = await WaitForShown(page, 'fullscreen', (s) => s.fullscreen === 'screen');
      Check(s.canvases === 1 && s.width === 512 && s.height === 384, 'one 512 x 384 buffer');
      Check(s.boxWidth === s.viewWidth && s.boxHeight === s.viewHeight,
            `the canvas over the screen, not ${s.boxWidth} x ${s.boxHeight}`);
      Check(s.fit === 'contain', 'the 4:3 shape kept (object-fit: contain)');
      Check(s.title === 'Purlen 1.2', `the title Purlen 1.2, not ${s.title}`);
      Check(s.pointer === 'none', `the pointer hidden in fullscreen, not "${s.pointer}"`);
      await h.WaitForFrames(page, 10);
      await page.screenshot({ path: `${outDir}/fullscreen.png` });
      Check(await h.Dialog(page) === null, 'no dialog');
    } },

  { name: 'a fullscreen the browser refuses gives the windowed-mode offer, and Yes the window',
    async run(page) {
      // The page in a frame that may not go fullscreen: the browser refuses the request.
      await page.setContent(`<iframe allow="fullscreen 'none'" src="${page.server.url}"
                             width="900" height="700"></iframe>`);
      const frame = await (await page.waitForSelector('iframe')).contentFrame();
      const dialog = await frame.waitForSelector('.dialog button');
      await dialog.click();
      const d = await h.WaitForDialog(frame, offerCaption);
      Check(d.text === offerText, `the offer's text, not "${d.text}"`);
      Check(JSON.stringify(d.buttons) === '["Yes","No"]', 'Yes and No');
      await h.PressKey(page, 'Enter');
      await h.WaitForFrames(frame, 5);
      const s = await Shown(frame);
      Check(s.fullscreen === null && s.shown === 1 && s.title === 'Purlen 1.2', 'the window');
    } },

  { name: 'No gives the 512 x 384 canvas titled "Purlen 1.2", drawing the surface',
    async run(page) {
      await Start(page, 'Escape');
      const s = await Shown(page);
      Check(s.title === 'Purlen 1.2', `the title Purlen 1.2, not ${s.title}`);
      Check(s.fullscreen === null, 'no fullscreen');
      Check(s.shown === 1 && s.width === 512 && s.height === 384 && s.boxWidth === 512 &&
            s.boxHeight === 384, 'one canvas of 512 x 384 shown at its size');
      Check(s.pointer !== 'none', 'the pointer shown over the window');
      await h.WaitForFrames(page, 10);
      const share = SurfaceShare(await h.CanvasPixels(page));
      Check(share > 0.1, `the lit surface over a tenth of the canvas, not ${share}`);
      await page.screenshot({ path: `${outDir}/windowed.png` });
    } },

  { name: 'F1 switches to fullscreen and back, titled "Drissa v1.1"',
    async run(page) {
      await Start(page, 'Escape');
      await h.PressKey(page, 'F1');
      let s = await WaitForShown(page, 'fullscreen after F1',
                                 (s) => s.fullscreen === 'screen' && s.shown === 1);
      Check(s.title === 'Drissa v1.1' && s.canvases === 1, 'one canvas titled Drissa v1.1');
      Check(s.pointer === 'none', `the pointer hidden in fullscreen, not "${s.pointer}"`);
      await h.WaitForFrames(page, 5);
      await h.PressKey(page, 'F1');
      s = await WaitForShown(page, 'the window after F1',
                             (s) => s.fullscreen === null && s.shown === 1);
      Check(s.title === 'Drissa v1.1' && s.canvases === 1 && s.boxWidth === 512,
            'one 512-wide canvas titled Drissa v1.1');
      Check(s.pointer !== 'none', 'the pointer shown again in the window');
      await h.WaitForFrames(page, 5);
    } },

  { name: 'GL state belongs to its context: after F3 then F1 the new window draws filled',
    async run(page) {
      await Start(page, 'Escape');
      await h.WaitForFrames(page, 5);
      const filled = Holes(await h.CanvasPixels(page));
      Check(filled < 0.01, `the surface drawn filled at first, not with ${filled} of it black`);
      await h.PressKey(page, 'F3');
      await WaitForLast(page, 'a wireframe frame', (l) => l.wireframe);
      await h.WaitForFrames(page, 2);
      const wire = Holes(await h.CanvasPixels(page));
      await page.screenshot({ path: `${outDir}/wireframe.png` });
      Check(wire > 0.05, `black between the lines in wireframe, not ${wire} of the surface`);
      await h.PressKey(page, 'F1');
      await WaitForShown(page, 'fullscreen', (s) => s.fullscreen === 'screen');
      await h.PressKey(page, 'F1');
      await WaitForShown(page, 'the window again', (s) => s.fullscreen === null && s.shown);
      await h.WaitForFrames(page, 5);
      const pixels = await h.CanvasPixels(page);
      const again = Holes(pixels);
      Check(SurfaceShare(pixels) > 0.1 && again < 0.01,
            `the new window drawing filled, not with ${again} of the surface black`);
      Check(!(await LastFrame(page)).wireframe, 'the new context drawing filled');
    } },

  { name: 'F2 to F8 act: a drop now, wireframe and fill, blending, the normals',
    async run(page) {
      await Start(page, 'Escape');
      // The browser's own F1 to F8 (help, find, reload, ...) are held off by the page.
      await page.evaluate(() => {
        window.prevented = {};
        window.addEventListener('keydown', (e) => { window.prevented[e.code] = e.defaultPrevented; });
      });
      // F2 held: the keyboard repeats its key-down, and each repeat that reaches a frame
      // starts a drop, drawn in 20 frames. Held for a second and some 25 frames, the picture
      // shows many in the air; a page that let only the first key-down through would show that
      // one landed and the timer's one or two, which adds a drop a second.
      const before = await page.evaluate(() => ({ lines: WebPage.stats.lineTotal,
                                                  at: performance.now() }));
      const still = Drops(await h.CanvasPixels(page));
      const pixels = await HoldKey(page, 'F2', 1000, 25);
      const drops = Drops(pixels);
      await page.screenshot({ path: `${outDir}/rain.png` });
      Check(drops >= 4, `a held F2 keeping the drops coming: ${drops} in the air (${still} ` +
                        'before it was held)');
      // The GL subset's count of lines as a second witness: in e seconds the timer starts at
      // most e + 1 drops, each drawn as 20 lines.
      const now = await page.evaluate(() => ({ lines: WebPage.stats.lineTotal,
                                               at: performance.now() }));
      const beyond = now.lines - before.lines - 20 * ((now.at - before.at) / 1000 + 1);
      Check(beyond >= 100, `the lines of five drops and more beyond the timer's, not ${beyond}`);
      await h.PressKey(page, 'F3');
      await WaitForLast(page, 'F3 to draw in wireframe', (l) => l.wireframe);
      await h.PressKey(page, 'F4');
      await WaitForLast(page, 'F4 to draw filled', (l) => !l.wireframe);
      // Blending changes nothing visible under the default blend function, and each drop
      // turns it off and on again: F5 and F6 are seen as the calls left over.
      const blend = await page.evaluate(() => [WebPage.stats.blendOns, WebPage.stats.blendOffs]);
      await h.PressKey(page, 'F6');
      await h.WaitFor('F6 to turn blending off', async () =>
        (await Stats(page)).blendOffs === blend[1] + 1);
      await h.PressKey(page, 'F5');
      await h.WaitFor('F5 to turn blending on', async () =>
        (await Stats(page)).blendOns === blend[0] + 1);
      const cells = 99 * 99;
      Check((await LastFrame(page)).normals === 4 * cells, 'a normal for each corner');
      await h.PressKey(page, 'F7');
      await WaitForLast(page, 'F7: a normal for each cell', (l) => l.normals === cells);
      await h.PressKey(page, 'F8');
      await WaitForLast(page, 'F8: no normals', (l) => l.normals === 0);
      await h.PressKey(page, 'F8');
      await WaitForLast(page, 'F8: a normal for each cell', (l) => l.normals === cells);
      await h.PressKey(page, 'F7');
      await WaitForLast(page, 'F7: a normal for each corner', (l) => l.normals === 4 * cells);
      const prevented = await page.evaluate(() => window.prevented);
      for (const key of ['F2', 'F3', 'F4', 'F5', 'F6', 'F7', 'F8'])
        Check(prevented[key] === true, `the browser's own ${key} held off`);
    } },

  { name: 'Esc ends: the page says so with the exit code, and Start again reloads it',
    async run(page) {
      await Start(page, 'Escape');
      await h.PressKey(page, 'Escape');
      const e = await WaitForEnd(page);
      Check(e.text === 'rainfield has ended with exit code 0.', `the end, not "${e.text}"`);
      Check(e.again && e.canvases === 0 && e.code === 0, 'no canvas, code 0, Start again');
      Check(e.title === 'rainfield (ended)', `the title "rainfield (ended)", not "${e.title}"`);
      Check(e.inWindow, `the end said where the window was, not at ${JSON.stringify(e.at)}`);
      await page.screenshot({ path: `${outDir}/ended.png` });
      await Promise.all([page.waitForNavigation(), page.click('#again')]);
      await h.WaitForDialog(page, startCaption);
      Check((await h.Stats(page)).frames === 0, 'a fresh instance, asking again');
    } },

  { name: 'Esc in fullscreen ends the program and leaves fullscreen',
    async run(page) {
      await Start(page, 'Enter');
      await WaitForShown(page, 'fullscreen', (s) => s.fullscreen === 'screen');
      await h.PressKey(page, 'Escape');
      const e = await WaitForEnd(page);
      Check(e.code === 0 && !e.fullscreen && e.canvases === 0, 'ended with 0, out of fullscreen');
    } },

  { name: 'a hidden tab is a minimised window: the drops hang still until it is shown again',
    async run(page, browser) {
      await Start(page, 'Escape');
      const shown = await HoldKey(page, 'F2', 0, 20, FramePicture); // drops in the air
      const other = await browser.newPage();
      await other.bringToFront();
      await h.WaitFor('the window minimised', async () => (await h.Stats(page)).minimised);
      const frames = (await h.Stats(page)).frames;
      // Another tab's own animation frames are the clock: two seconds of them, in which the
      // timer would have placed two drops and the drops would have fallen 120 frames.
      await other.evaluate(() => new Promise((resolve) => {
        const start = performance.now();
        const tick = () => (performance.now() - start > 2000 ? resolve()
                                                               : requestAnimationFrame(tick));
        requestAnimationFrame(tick);
      }));
      Check((await h.Stats(page)).frames === frames, 'no frame drawn while hidden');
      await page.bringToFront();
      await h.WaitFor('the window restored', async () => !(await h.Stats(page)).minimised);
      const again = await FramePicture(page);
      await other.close();
      // Shown again, the picture goes on from where it stood: the view turned by a frame or
      // two, the drops a little lower, none of them landed in the meantime.
      const changed = Changed(shown, again), before = Drops(shown), after = Drops(again);
      Check(changed < 0.15 && before >= 4 && after >= 0.3 * before,
            `the picture as it was (${(changed * 100).toFixed(1)} % changed, ${after} drops ` +
            `of ${before}, frames ${shown.frame} and ${again.frame})`);
      await h.WaitForFrames(page, 5, 'frames again once shown');
    } },

  { name: 'with WebGL unavailable: "Can\'t Create A GL Rendering Context." after clean-up, 1',
    args: ['--disable-webgl', '--disable-3d-apis'],
    async run(page) {
      await h.WaitForDialog(page, startCaption);
      await h.PressKey(page, 'Escape');
      const d = await h.WaitForDialog(page, 'ERROR');
      Check(d.text === 'Can\'t Create A GL Rendering Context.', `the message, not "${d.text}"`);
      Check((await Shown(page)).canvases === 0, 'the window taken away before the message');
      await h.PressKey(page, 'Enter');
      const e = await WaitForEnd(page);
      Check(e.code === 1 && e.text === 'rainfield has ended with exit code 1.', 'exit code 1');
    } },

  { name: 'a page that cannot start says why: from a file, without its .wasm, without WebAssembly',
    async run(page) {
      const noWasm = mkdtempSync(join(tmpdir(), 'rainfield-page-'));
      for (const f of ['index.html', 'rainfield.js']) copyFileSync(join(pageDir, f), join(noWasm, f));
      const served = await h.Serve(noWasm);
      const ways = [
        { how: 'opened from a file', url: `file://${resolve(pageDir)}/index.html`,
          says: /cannot start from a file on disk.*python3 -m http.server/ },
        { how: 'its .wasm missing', url: served.url, says: /could not load its program.*reload/ },
        { how: 'no WebAssembly', url: page.server.url, setup: () => { delete window.WebAssembly; },
          says: /cannot run WebAssembly/ },
      ];
      try {
        for (const way of ways) {
          const tab = await page.browser().newPage();
          if (way.setup) await tab.evaluateOnNewDocument(way.setup);
          const start = Date.now();
          await tab.goto(way.url);
          let seen = null;
          await h.WaitFor(`the page ${way.how} to say why it cannot start`, async () => {
            seen = await tab.evaluate(() => {
              const f = document.getElementById('failed');
              const box = f ? f.getBoundingClientRect() : null;
              return f ? { text: f.textContent, shown: box.width > 0 && box.height > 0,
                           title: document.title } : null;
            });
            return seen;
          });
          Check(way.says.test(seen.text) && seen.shown, `${way.how}: a message matching ` +
                `${way.says}, shown, not "${seen.text}"`);
          Check(seen.title === 'rainfield (could not start)', `${way.how}: the title`);
          console.log(`      ${way.how}: said in ${Date.now() - start} ms`);
          await tab.close();
        }
      } finally {
        served.stop();
        rmSync(noWasm, { recursive: true, force: true });
      }
    } },

  { name: '200 F1 switches leave one canvas and one live context, still drawing',
    async run(page) {
      await Start(page, 'Escape');
      for (let i = 0; i < 200; ++i) {
        await h.PressKey(page, 'F1');
        const fullscreen = i % 2 === 0 ? 'screen' : null;
        await WaitForShown(page, `switch ${i + 1}`,
                           (s) => s.fullscreen === fullscreen && s.shown === 1 &&
                                  s.canvases === 1 && s.title === 'Drissa v1.1');
      }
      await h.WaitForFrames(page, 10, 'frames after the switches');
      const live = await page.evaluate(() => {
        const live = GL.contexts.filter((c) => c && !c.GLctx.isContextLost());
        return { live: live.length, onCanvas: live.length === 1 &&
                 live[0].GLctx.canvas === document.querySelector('#screen canvas') };
      });
      Check(live.live === 1 && live.onCanvas, `one live context on the canvas, not ${live.live}`);
      Check(page.warnings.length === 0,
            `no context dropped by the browser, not ${page.warnings.length}: ${page.warnings[0]}`);
      const share = SurfaceShare(await h.CanvasPixels(page));
      Check(share > 0.1, `the surface still drawn, not ${share}`);
    } },
];

const pageDir = process.argv[2];
const filter = process.argv[3] || '';
const outDir = process.env.RAINFIELD_WEB_PICTURES || '/tmp';
await h.Needs(pageDir);
const server = await h.Serve(pageDir);
let failed = 1;
try {
  failed = await h.RunCases(cases, filter, (c) => h.Launch(c.args || []), async (c, browser) => {
    const page = await Page(browser, server.url);
    page.server = server;
    await c.run(page, browser);
  });
} finally {
  server.stop();
}
process.exit(failed ? 1 : 0);
