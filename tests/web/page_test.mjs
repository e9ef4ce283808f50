// The web page in headless Chromium, driven as a person drives it: real key events held 0.25 s,
// and the canvas's pictures. Usage: node page_test.mjs PAGE_DIR [CASE-SUBSTRING]
// Skips (77) where the page, Chromium or puppeteer-core is missing, and fails instead under CI.
import * as h from './harness.mjs';
import { copyFileSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const outDir = h.picturesDir;
const { Stats, Shown, WaitForShown, Lit, SurfaceShare, Holes, Drops, FramePicture, WaitForEnd,
        LoseContext, RestoreContext, LostNote, lostText, Moved } = h;

const startCaption = 'Start FullScreen?';
const startText = 'Would You Like To Run In Fullscreen Mode? (For speed, choose No)';
const offerCaption = 'Tovik GL';
const offerText =
  'The Requested Fullscreen Mode Is Not Supported By\nYour Video Card. Use Windowed Mode Instead?';

function Check(condition, what) {
  if (!condition) throw new Error(`expected ${what}`);
}

// A page of the view given ({ width, height, deviceScaleFactor }), or of the browser's own.
async function Page(browser, url, view) {
  const page = await browser.newPage();
  if (view) await page.setViewport(view);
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

// The share of the canvas covered by the lit surface: bluish pixels.
// The lit surface's extent: { left, right, top, bottom }.
function Extent(pixels) {
  const e = { left: pixels.width, right: -1, top: pixels.height, bottom: -1 };
  for (let i = 0; i < pixels.data.length; i += 4) {
    if (!Lit(pixels.data, i)) continue;
    const x = (i / 4) % pixels.width, y = Math.floor(i / 4 / pixels.width);
    Object.assign(e, { left: Math.min(e.left, x), right: Math.max(e.right, x),
                       top: Math.min(e.top, y), bottom: Math.max(e.bottom, y) });
  }
  return e;
}

// The mean width, in pixels, of the soft band between the black sky and the lit surface along
// the surface's border, row by row from either side: the pixels between the last of the sky
// and the first of the surface, none where the picture is drawn at the pixels it is shown at,
// and one or two where a smaller one is scaled up.
function SoftBand(pixels) {
  const { width, height, data: d } = pixels;
  const sky = (i) => Math.max(d[i], d[i + 1], d[i + 2]) <= 4;
  let edges = 0, band = 0;
  for (let y = 0; y < height; ++y) {
    for (const step of [1, -1]) {
      for (let x = step > 0 ? 0 : width - 1; x >= 0 && x < width; x += step) {
        if (!sky(4 * (y * width + x))) continue;
        let k = 1;
        const at = () => 4 * (y * width + x + k * step);
        const inside = () => x + k * step >= 0 && x + k * step < width;
        while (k <= 6 && inside() && !sky(at()) && !Lit(d, at())) ++k;
        if (k <= 6 && inside() && Lit(d, at())) {
          ++edges;
          band += k - 1;
        }
      }
    }
  }
  return edges ? band / edges : 0;
}

// A picture scaled up 'k' times, bilinearly, as the browser scales a canvas.
function ScaledUp(pixels, k) {
  const width = pixels.width * k, height = pixels.height * k;
  const data = new Uint8ClampedArray(width * height * 4);
  const at = (x, y, c) => pixels.data[4 * (Math.min(pixels.height - 1, Math.max(0, y)) *
                                           pixels.width + Math.min(pixels.width - 1, Math.max(0, x))) + c];
  for (let y = 0; y < height; ++y) {
    const v = (y + 0.5) / k - 0.5, y0 = Math.floor(v), fy = v - y0;
    for (let x = 0; x < width; ++x) {
      const u = (x + 0.5) / k - 0.5, x0 = Math.floor(u), fx = u - x0;
      for (let c = 0; c < 4; ++c) {
        data[4 * (y * width + x) + c] =
          (1 - fy) * ((1 - fx) * at(x0, y0, c) + fx * at(x0 + 1, y0, c)) +
          fy * ((1 - fx) * at(x0, y0 + 1, c) + fx * at(x0 + 1, y0 + 1, c));
      }
    }
  }
  return { width, height, data };
}

// The share of black within the surface, row by row between its first and last lit pixel: 0
// when it is drawn filled (its darkest side still has the ambient light), a fifth and more
// between the lines of the wireframe, at every angle of the swing.
// The raindrops in the air: the patches of the drops' grey (0.5, 0.5, 0.5, unlit, drawn over
// everything), which nothing else in the picture comes near, each patch of touching pixels
// counted once.
// The mean of a picture's red, green and blue.
function Brightness(pixels) {
  let sum = 0;
  for (let i = 0; i < pixels.data.length; i += 4)
    sum += pixels.data[i] + pixels.data[i + 1] + pixels.data[i + 2];
  return sum / (3 * pixels.width * pixels.height);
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

// A button of the strip of keys, pressed by the mouse or a finger and let go after 'hold' ms.
async function StripPress(page, key, hold, by = 'mouse') {
  const b = await page.$(`#keys button[data-key="${key}"]`);
  if (!b) throw new Error(`no ${key} button in the strip`);
  const box = await b.boundingBox();
  const x = box.x + box.width / 2, y = box.y + box.height / 2;
  if (by === 'touch') {
    const touch = await page.touchscreen.touchStart(x, y);
    if (hold) await Sleep(hold);
    await touch.end();
  } else {
    await page.mouse.move(x, y);
    await page.mouse.down();
    if (hold) await Sleep(hold);
    await page.mouse.up();
  }
}

// The value of an expression in the page, evaluated without the user gesture puppeteer's own
// evaluations carry.
async function Quietly(page, expression) {
  page.quiet = page.quiet || (await page.createCDPSession());
  const r = await page.quiet.send('Runtime.evaluate', { expression, returnByValue: true,
                                                        userGesture: false });
  if (r.exceptionDetails) throw new Error(`${expression}: ${r.exceptionDetails.text}`);
  return r.result.value;
}

// The accessibility tree's node of the role given, as { name, description }, or null.
async function Accessible(page, role) {
  const cdp = await page.createCDPSession();
  try {
    const { nodes } = await cdp.send('Accessibility.getFullAXTree');
    const node = nodes.find((n) => !n.ignored && n.role?.value === role);
    return node ? { name: node.name?.value, description: node.description?.value } : null;
  } finally {
    await cdp.detach();
  }
}

// From now on, whether the page held each key's default off, by its code, as the browser
// reads it once every listener has run.
async function RecordPrevented(page) {
  await page.evaluate(() => {
    window.prevented = {};
    window.addEventListener('keydown', (e) => {
      const name = (e.ctrlKey ? 'Ctrl+' : '') + (e.altKey ? 'Alt+' : '') +
                   (e.shiftKey ? 'Shift+' : '') + e.code;
      window.prevented[name] = e.defaultPrevented;
    });
  });
}

// Where the page's parts lie, in CSS px: the shown canvas, the strip, the dialog and its
// buttons, and whether anything reaches past the screen.
async function Layout(page) {
  return page.evaluate(() => {
    const Box = (e) => {
      if (!e) return null;
      const r = e.getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width,
               height: r.height };
    };
    const dialog = document.querySelector('.dialog');
    return { view: { left: 0, top: 0, right: innerWidth, bottom: innerHeight },
             canvas: Box(document.querySelector('#screen canvas:not([hidden])')),
             strip: Box(document.getElementById('keys')),
             keys: [...document.querySelectorAll('#keys button')].map(Box),
             dialog: Box(dialog),
             buttons: dialog ? [...dialog.querySelectorAll('button')].map((b) => ({
               ...Box(b), // and whether a tap in its middle reaches it, nothing over it
               reached: b.contains(document.elementFromPoint(
                 (Box(b).left + Box(b).right) / 2, (Box(b).top + Box(b).bottom) / 2)) })) : [],
             cut: dialog ? [...dialog.querySelectorAll('*')].some((e) =>
               e.scrollWidth > e.clientWidth + 1) : false,
             scrolls: document.documentElement.scrollWidth > innerWidth ||
                      document.documentElement.scrollHeight > innerHeight };
  });
}
const Within = (a, b) => a && a.left >= b.left - 0.5 && a.top >= b.top - 0.5 &&
                         a.right <= b.right + 0.5 && a.bottom <= b.bottom + 0.5;
const Apart = (a, b) => a.right <= b.left + 0.5 || b.right <= a.left + 0.5 ||
                        a.bottom <= b.top + 0.5 || b.bottom <= a.top + 0.5;

async function LastFrame(page) {
  return (await h.Stats(page)).last;
}

async function WaitForLast(page, what, condition) {
  await h.WaitFor(what, async () => {
    const last = await LastFrame(page);
    return last && condition(last);
  });
}

// WebGL's own state on the shown canvas, between two frames, as the program set it: what a
// context given back must have again (a second witness beside the pictures, for the states that
// show nothing here: the clear colour's alpha, the depth function with no depth test, blending
// under the default function, a viewport that is the whole buffer).
async function WebGlState(page) {
  return page.evaluate(() => {
    const g = document.querySelector('#screen canvas:not([hidden])').getContext('webgl');
    return JSON.stringify({
      viewport: [...g.getParameter(g.VIEWPORT)], clear: [...g.getParameter(g.COLOR_CLEAR_VALUE)],
      clearDepth: g.getParameter(g.DEPTH_CLEAR_VALUE), depthFunction: g.getParameter(g.DEPTH_FUNC),
      blend: g.isEnabled(g.BLEND), depthTest: g.isEnabled(g.DEPTH_TEST),
      program: !!g.getParameter(g.CURRENT_PROGRAM), buffer: !!g.getParameter(g.ARRAY_BUFFER_BINDING) });
  });
}

// What the page shows of the whole screen element, whatever lies over the picture.
const ElementPixels = async (page) => h.ElementPixels(page, await page.$('#screen'));

// What the browser does to a running page, each on a page of its own, and what the visitor
// sees of it and after it.
const interruptions = [
  { what: 'the context lost and given back: the wireframe drawn again, moving within a second',
    async run(page) {
      await Start(page, 'Escape');
      await h.PressKey(page, 'F3');
      await WaitForLast(page, 'F3 to draw in wireframe', (l) => l.wireframe);
      const state = await WebGlState(page);
      await LoseContext(page);
      let note = null;
      await h.WaitFor('the word that the graphics are gone', async () => (note = await LostNote(page)));
      Check(note.text === lostText && note.on && note.inWindow && note.again,
            `"${lostText}" with Start again where the picture was, not ${JSON.stringify(note)}`);
      await h.WaitForFrames(page, 5, 'the program going on while the graphics are gone');
      const { first, next, restored } = await RestoreContext(page);
      const moved = Moved(first, next), holes = Holes(next), share = SurfaceShare(next);
      Check(moved > 0.001 && next.at - restored < 1000, `the picture moving within a second ` +
            `of the return: ${(moved * 100).toFixed(2)} % changed between frames ${first.frame} ` +
            `and ${next.frame}, ${(next.at - restored).toFixed(0)} ms after the return`);
      Check(share > 0.05 && holes > 0.05, `the surface in wireframe after the return, not ` +
            `over ${share.toFixed(3)} with ${holes.toFixed(3)} of it black`);
      Check(await LostNote(page) === null, 'the word gone once the graphics are back');
      const again = await WebGlState(page);
      Check(again === state, `WebGL's state as before the loss, ${state}, not ${again}`);
    } },
  { what: 'the context lost in fullscreen: the last picture kept in its place until the note, ' +
          'then the note, leaving the "keys" handle free',
    async run(page) {
      await Start(page, 'Enter');
      await WaitForShown(page, 'fullscreen', (s) => s.fullscreen === 'screen');
      await h.WaitForFrames(page, 5);
      // The program's frames held after the next one the page keeps a copy of (every fourth),
      // so that the picture before the loss stays the last one drawn.
      await page.evaluate(() => {
        const Next = WebPage.nextFrame;
        WebPage.nextFrame = function (...a) {
          const next = Next.apply(WebPage, a);
          return WebPage.stats.stillAt === WebPage.stats.swaps ? new Promise(() => {}) : next;
        };
      });
      await Sleep(200);
      const before = await ElementPixels(page);
      await LoseContext(page);
      await Sleep(300);
      const during = await ElementPixels(page);
      const changed = Moved(before, during);
      console.log(`      0.3 s into the loss, ${(changed * 100).toFixed(2)} % of the picture changed`);
      Check(changed < 0.01, `the picture kept 0.3 s into the loss, not ${(changed * 100).toFixed(1)} ` +
            '% of it changed');
      await h.WaitFor('the word that the graphics are gone', async () => !!(await LostNote(page)));
      const free = await page.evaluate(() => {
        const b = document.getElementById('keys-handle').getBoundingClientRect();
        return document.elementFromPoint(b.left + b.width / 2, b.top + b.height / 2)?.id;
      });
      Check(free === 'keys-handle', `the "keys" handle above the note, not under ${free}`);
    } },
  { what: 'the context lost again before its first frame back, then given back: drawn filled',
    async run(page) {
      await Start(page, 'Escape');
      await LoseContext(page, true);
      await page.evaluate(() => window.lose.restoreContext());
      await h.WaitFor('the context lost again at its return', async () =>
        (await Stats(page)).contextsLost === 2);
      await h.WaitForFrames(page, 5, 'the program going on in the lost context');
      const { first, next } = await RestoreContext(page);
      const moved = Moved(first, next), holes = Holes(next), share = SurfaceShare(next);
      Check(moved > 0.001 && share > 0.1 && holes < 0.01, `the surface drawn filled and ` +
            `moving: over ${share.toFixed(3)}, ${holes.toFixed(3)} of it black, ` +
            `${(moved * 100).toFixed(2)} % changed`);
    } },
  { what: 'the context lost, and F1 meanwhile: the new window draws',
    async run(page) {
      await Start(page, 'Escape');
      await LoseContext(page);
      await h.PressKey(page, 'F1');
      await WaitForShown(page, 'fullscreen after F1', (s) => s.fullscreen === 'screen');
      await h.WaitForFrames(page, 5, 'frames in the new window');
      const share = SurfaceShare(await FramePicture(page));
      Check(share > 0.1, `the surface drawn in the new window, not over ${share.toFixed(3)}`);
      Check(await LostNote(page) === null, 'no word of lost graphics over the new window');
    } },
  { what: 'the context lost for good: the word stays up, the program goes on, Start again',
    async run(page) {
      await Start(page, 'Escape');
      await LoseContext(page);
      let note = null;
      await h.WaitFor('the word that the graphics are gone', async () => (note = await LostNote(page)));
      Check(note.text === lostText && note.on && note.inWindow && note.again,
            `"${lostText}" with Start again where the picture was, not ${JSON.stringify(note)}`);
      await h.WaitForFrames(page, 20, 'the program going on');
      Check((await Stats(page)).code === null && await LostNote(page) !== null,
            'the program still running, the word still up');
      await Promise.all([page.waitForNavigation(), page.click('#screen .lost button')]);
      await h.WaitForDialog(page, startCaption);
      Check((await h.Stats(page)).frames === 0, 'a fresh instance, asking again');
    } },
];

// The pointer on the water (harness.mjs: SplashesThere, WindowPoint, StepsAround).
const { SplashesThere, WindowPoint, StepsAround } = h;
const Click = (page) => async (x, y) => {
  await page.mouse.move(x, y);
  await page.mouse.down();
  await Sleep(100);
  await page.mouse.up();
};
const Tap = (page) => async (x, y) => {
  const touch = await page.touchscreen.touchStart(x, y);
  await Sleep(100);
  await touch.end();
};
// A finger's drag along the window's row y from x0 to x1, in steps of some 7 pixels, each
// taken by the program before the next: two frames drawn after it. Seen is given the picture
// shown then, at each step: a splash is looked for as the drag passes, as the swing carries
// it away from the point where it was made and its rings spread and fade soon after.
async function TouchDrag(page, x0, x1, y, Seen) {
  const from = await WindowPoint(page, x0, y), to = await WindowPoint(page, x1, y);
  const touch = await page.touchscreen.touchStart(from.pageX, from.pageY);
  for (let i = 1; i <= 20; ++i) {
    await touch.move(from.pageX + (to.pageX - from.pageX) * i / 20, from.pageY);
    await h.WaitForFrames(page, 2, 'two frames after a step of the drag');
    Seen(await FramePicture(page));
  }
  await touch.end();
}
// Whether the fullscreen strip of keys shows.
const StripShown = (page) => page.evaluate(() =>
  getComputedStyle(document.getElementById('keys')).display !== 'none');

const cases = [
  { name: 'the start question, with its own caption, text and buttons, before any window',
    async run(page, browser) {
      const d = await h.WaitForDialog(page, startCaption);
      Check(d.text === startText, `the text "${startText}", not "${d.text}"`);
      Check(JSON.stringify(d.buttons) === '["Yes","No"]', `Yes and No, not ${d.buttons}`);
      const s = await Shown(page);
      Check(s.canvases === 0, 'no canvas while the question is asked');
      Check((await h.Stats(page)).frames === 0, 'no frame drawn before the answer');
      // Named by its caption, described by its text, for a screen reader.
      const named = await Accessible(page, 'dialog');
      Check(named?.name === startCaption && named?.description === startText,
            `the dialog named "${startCaption}" and described by its text, not ` +
            JSON.stringify(named));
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
      // The browser's own keys and chords stay the browser's, as while the program runs.
      await RecordPrevented(page);
      for (const held of [['F11'], ['F12'], ['Control', 'F5'], ['Control', 'Tab']]) {
        for (const key of held) await page.keyboard.down(key);
        await Sleep(h.keyHold);
        for (const key of [...held].reverse()) await page.keyboard.up(key);
      }
      const through = await page.evaluate(() => window.prevented);
      const held = ['F11', 'F12', 'Ctrl+F5', 'Ctrl+Tab'].filter((k) => through[k] !== false);
      Check(held.length === 0, `F11, F12, Ctrl+F5 and Ctrl+Tab let through in the question, not ` +
            `${held.join(', ')} held off (${JSON.stringify(through)})`);
      Check((await browser.pages()).length === tabs, 'no tab opened');
      Check((await h.Dialog(page))?.caption === startCaption, 'the question still up');
      await h.PressKey(page, 'Escape');
      await h.WaitForFrames(page, 5, 'the window drawing after the answer');
    } },

  { name: 'the question answers as a box does: Return and Space press the focused button',
    async run(page) {
      // [the keys, in turn, and the answer: fullscreen for Yes, the window for No]
      const ways = [[['Enter'], 'Yes'], [['Tab', 'Enter'], 'No'], [['Tab', 'Space'], 'No'],
                    [['Tab', 'Tab', 'Enter'], 'Yes']];
      for (const [keys, answer] of ways) {
        await page.goto(page.server.url);
        await h.WaitForDialog(page, startCaption);
        for (const key of keys) await h.PressKey(page, key);
        const s = await WaitForShown(page, `the window or fullscreen after ${keys.join(', ')}`,
                                     (s) => s.shown === 1);
        await h.WaitForFrames(page, 3, `frames after ${keys.join(', ')}`);
        const got = (await Shown(page)).fullscreen === 'screen' ? 'Yes' : 'No';
        Check(got === answer && s.title === 'Purlen 1.2',
              `${keys.join(', ')} to answer ${answer}, not ${got}`);
      }
    } },

  { name: 'Yes gives fullscreen, granted by the browser: the 4:3 picture, centred, its buffer ' +
          'the device pixels it covers (1280 x 720 at DPR 1.5)',
    view: { width: 1280, height: 720, deviceScaleFactor: 1.5 },
    async run(page) {
      await Start(page, 'Enter');
      // The buffer takes its new size between frames.
      const s = await WaitForShown(page, 'fullscreen, the buffer at the picture\'s device pixels',
                                   (s) => s.fullscreen === 'screen' && s.width === 1440);
      Check(s.canvases === 1 && s.width === 1440 && s.height === 1080,
            `one buffer of 1440 x 1080, not ${s.width} x ${s.height}`);
      Check(s.boxWidth === 960 && s.boxHeight === 720 && s.boxLeft === 160 && s.boxTop === 0,
            `the picture at 960 x 720 + 160 + 0, not ${s.boxWidth} x ${s.boxHeight} + ` +
            `${s.boxLeft} + ${s.boxTop}`);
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
      const image = await Accessible(page, 'image');
      Check(image?.name === 'rainfield: a liquid surface under rain',
            `the canvas an image named for what it shows, not ${JSON.stringify(image)}`);
      await h.WaitForFrames(page, 10);
      const share = SurfaceShare(await h.CanvasPixels(page));
      Check(share > 0.1, `the lit surface over a tenth of the canvas, not ${share}`);
      await page.screenshot({ path: `${outDir}/windowed.png` });
    } },

  { name: 'at DPR 2 the window\'s buffer is its 1024 x 768 device pixels, its edges sharper ' +
          'than the DPR 1 picture scaled up; back at DPR 1, 512 x 384 and drawn whole',
    view: { width: 1024, height: 768, deviceScaleFactor: 2 },
    async run(page) {
      await Start(page, 'Escape');
      await h.WaitForFrames(page, 5);
      const fine = await h.CanvasPixels(page);
      const sharp = SoftBand(fine);
      const at2 = await Shown(page);
      // A change of DPR with no call of the program's: the viewport is set again for it.
      await page.setViewport({ width: 1024, height: 768, deviceScaleFactor: 1 });
      const s = await WaitForShown(page, 'the buffer at 512 x 384', (s) => s.width === 512);
      await h.WaitForFrames(page, 5);
      const coarse = await h.CanvasPixels(page);
      const soft = SoftBand(ScaledUp(coarse, 2));
      console.log(`      soft band at the surface's border: ${sharp.toFixed(2)} device pixels ` +
                  `at DPR 2, ${soft.toFixed(2)} of the DPR 1 picture scaled up`);
      Check(sharp <= 0.25 && sharp < soft / 2, `the edges at DPR 2 sharper: a soft band of ` +
            `${sharp.toFixed(2)} device pixels, the DPR 1 picture scaled up ${soft.toFixed(2)}`);
      Check(at2.width === 1024 && at2.height === 768 && at2.boxWidth === 512 &&
            at2.boxHeight === 384, `a 1024 x 768 buffer shown at 512 x 384, not ${at2.width} x ` +
            `${at2.height} at ${at2.boxWidth} x ${at2.boxHeight}`);
      // The surface whole within the picture, clear of its edges at every angle of the swing
      // (some 20 pixels at the least); a viewport left at 1024 x 768 shows the lower left
      // quarter of the picture at twice the size, the surface running off its top and right.
      const b = Extent(coarse), margin = 4;
      Check(s.height === 384 && SurfaceShare(coarse) > 0.1 && b.left >= margin &&
            b.top >= margin && b.right < 512 - margin && b.bottom < 384 - margin,
            `the whole picture drawn at DPR 1: the surface's extent ${JSON.stringify(b)} within ` +
            `512 x 384, ${margin} pixels clear of its edges`);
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
      // Fullscreen again, left by the browser itself (as Firefox's Esc, or Back, leaves it):
      // the program goes on in the page, and the next F1 gives fullscreen at its first press.
      await h.PressKey(page, 'F1');
      await WaitForShown(page, 'fullscreen after F1', (s) => s.fullscreen === 'screen');
      await h.WaitForFrames(page, 5);
      await page.evaluate(() => document.exitFullscreen());
      await WaitForShown(page, 'the page out of fullscreen', (s) => s.fullscreen === null);
      await h.WaitForFrames(page, 5, 'the program going on in the page');
      await h.PressKey(page, 'F1');
      s = await WaitForShown(page, 'fullscreen at the first F1 after the browser left it',
                             (s) => s.fullscreen === 'screen' && s.shown === 1);
      Check(s.canvases === 1, `one canvas, not ${s.canvases}`);
      await h.WaitForFrames(page, 5);
      Check((await Shown(page)).fullscreen === 'screen', 'still fullscreen five frames on');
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

  { name: 'while it runs only its own keys are held off the browser: Esc and F1 to F8 on ' +
          'their own; Alt+Left, F11, Tab and the rest reach it and the browser alike',
    async run(page) {
      await Start(page, 'Escape');
      await RecordPrevented(page);
      // [keys held together, held off]; F1 twice for fullscreen and back, Esc last, ending it.
      const keys = [[['F1'], true], [['F1'], true], [['F2'], true], [['Shift', 'F3'], true],
                    [['F4'], true], [['F5'], true], [['F6'], true], [['F7'], true],
                    [['F8'], true], [['Alt', 'ArrowLeft'], false], [['Alt', 'ArrowRight'], false],
                    [['F11'], false], [['Tab'], false], [['Control', 'F5'], false],
                    [['Alt', 'F3'], false], [['KeyA'], false], [['Escape'], true]];
      for (const [held] of keys) {
        for (const key of held) await page.keyboard.down(key);
        await Sleep(h.keyHold);
        for (const key of [...held].reverse()) await page.keyboard.up(key);
        if (held[0] === 'F1') {
          await WaitForShown(page, 'F1 to switch', (s) => s.shown === 1 && s.canvases === 1);
          await h.WaitForFrames(page, 3);
        }
      }
      const e = await WaitForEnd(page);
      Check(e.code === 0, `Esc ending the program after the others, not ${e.code}`);
      const prevented = await page.evaluate(() => window.prevented);
      const names = { Control: 'Ctrl', Alt: 'Alt', Shift: 'Shift' };
      const wrong = keys.map(([held, off]) =>
        [held.map((k) => names[k] ? names[k] + '+' : k).join(''), off])
        .filter(([name, off]) => prevented[name] !== off);
      Check(wrong.length === 0, 'each key held off or let through as it should, not ' +
            wrong.map(([name, off]) => `${name} ${off ? 'let through' : 'held off'}`).join(', '));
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

  { name: 'interruptions: ' + interruptions.map((i) => i.what.split(':')[0]).join('; '),
    async run(page, browser) {
      for (const i of interruptions) {
        const p = await Page(browser, page.server.url);
        try {
          await i.run(p);
        } catch (e) {
          throw new Error(`${i.what}: ${e.message}`);
        } finally {
          await p.close();
        }
      }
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

  // Back to another page and Forward again while the program runs: kept in the browser's
  // back-forward cache, the page is a minimised window and comes back running where it was;
  // without the cache, coming back is a fresh start. Never a false "ended".
  ...[true, false].map((cached) => ({
    name: cached ? 'Back and Forward while it runs: the program goes on where it was, in the ' +
                   'window and after the browser has left fullscreen'
                 : 'Back and Forward with the back-forward cache off: a fresh start, the ' +
                   'question asked again',
    args: cached ? [] : ['--disable-features=BackForwardCache'],
    async run(page) {
      const away = 'data:text/html,<title>away</title>elsewhere';
      await page.goto(away);
      await page.goto(page.server.url);
      await Start(page, 'Escape');
      const trips = cached ? ['in the window', 'after fullscreen'] : ['in the window'];
      for (const trip of trips) {
        if (trip === 'after fullscreen') {
          await h.PressKey(page, 'F1');
          await WaitForShown(page, 'fullscreen', (s) => s.fullscreen === 'screen');
          await h.WaitForFrames(page, 3);
          // As the browser leaves it by itself (a long Esc, a switch of window).
          await page.evaluate(() => document.exitFullscreen());
          await WaitForShown(page, 'fullscreen left', (s) => s.fullscreen === null);
          await h.WaitForFrames(page, 3);
        }
        const before = await Stats(page);
        await page.goBack();
        Check(await page.evaluate(() => document.title) === 'away', `Back to the other page ` +
              `(${trip})`);
        await page.goForward();
        if (!cached) {
          await h.WaitForDialog(page, startCaption);
          const again = await Stats(page);
          Check(again.frames === 0 && again.code === null && !(await h.Ended(page)),
                `a fresh start, not ${again.frames} frames, ended with ${again.code}`);
          continue;
        }
        await h.WaitFor(`frames or the end after Back and Forward ${trip}`, async () =>
          ((s) => s.frames >= before.frames + 5 || s.code !== null)(await Stats(page)));
        const ended = await h.Ended(page);
        Check(!ended, `the program running on ${trip}, not "${ended?.text}"`);
        const one = await FramePicture(page);
        await h.WaitForFrames(page, 10);
        const two = await FramePicture(page);
        const after = await Stats(page);
        Check(after.code === null && !(await h.Dialog(page)) && after.frames > before.frames,
              `the program running on ${trip}, not ${after.frames} frames after ` +
              `${before.frames}, code ${after.code}`);
        const moved = Changed(one, two);
        Check(moved > 0.005 && SurfaceShare(two) > 0.1, `the picture moving ${trip}, not ` +
              `${(moved * 100).toFixed(2)} % changed`);
      }
    } })),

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

  { name: 'a page that cannot start says why: from a file without its WebAssembly\'s script, ' +
          'without its .wasm, without WebAssembly',
    async run(page) {
      const noWasm = mkdtempSync(join(tmpdir(), 'rainfield-page-'));
      for (const f of ['index.html', 'rainfield.js']) copyFileSync(join(pageDir, f), join(noWasm, f));
      const served = await h.Serve(noWasm);
      const ways = [
        { how: 'opened from a file without rainfield-wasm.js', url: `file://${noWasm}/index.html`,
          says: /could not load its program \(rainfield-wasm\.js is missing\).*rainfield-wasm\.js/ },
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

  { name: 'a slow link shows the loading line from the first paint, its count rising, then ' +
          'the question; a stalled load says so',
    async run(page, browser) {
      // A first visit's: from the server, past the worker that keeps the page since the case's
      // own page loaded it.
      const tab = await browser.newPage();
      await tab.setBypassServiceWorker(true);
      const cdp = await tab.createCDPSession();
      await cdp.send('Network.enable');
      await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
      // 400 kbit/s with 400 ms latency: some four seconds to the question.
      const latency = 400;
      await cdp.send('Network.emulateNetworkConditions', {
        offline: false, latency, downloadThroughput: 400000 / 8,
        uploadThroughput: 400000 / 8 });
      // The loading line as each animation frame shows it, from the document's start.
      const Watch = () => {
        window.loadingSeen = [];
        const look = () => {
          const e = document.getElementById('loading');
          const seen = window.loadingSeen, last = seen[seen.length - 1];
          if (e && e.getBoundingClientRect().width > 0 && last?.text !== e.textContent)
            seen.push({ at: performance.now(), text: e.textContent });
          if (!document.querySelector('.dialog')) requestAnimationFrame(look);
        };
        requestAnimationFrame(look);
      };
      await tab.evaluateOnNewDocument(Watch);
      await tab.goto(page.server.url);
      await h.WaitForDialog(tab, startCaption);
      const { seen, paint } = await tab.evaluate(() => ({
        seen: window.loadingSeen,
        paint: performance.getEntriesByName('first-paint')[0]?.startTime }));
      const counts = seen.map((s) => s.text.match(/^Loading rainfield: (\d+) of (\d+) kB$/))
        .filter((m) => m).map((m) => [Number(m[1]), Number(m[2])]);
      console.log(`      the loading line at ${seen[0]?.at.toFixed(0)} ms (the first paint at ` +
                  `${paint?.toFixed(0)}), then ${seen.length - 1} counts, the last ` +
                  `"${seen[seen.length - 1]?.text}"`);
      // Seen in the animation frame before the first paint, that is in the first paint, and
      // within 0.5 s once the link's latency is past.
      Check(seen.length && seen[0].at <= paint && seen[0].at - latency <= 500,
            `the loading line in the first paint, within 0.5 s, not at ${seen[0]?.at} ms ` +
            `(the first paint at ${paint} ms)`);
      const total = counts.length ? counts[0][1] : 0;
      Check(counts.length >= 3 && total > 50 && counts.every((c, i) => c[1] === total &&
            c[0] <= total && (i === 0 || c[0] > counts[i - 1][0])),
            `the count of kB rising towards the total, three times at least, not ` +
            JSON.stringify(counts));
      await tab.close();

      // The WebAssembly never answered, or the script, with the WebAssembly in; from the
      // server, past the worker likewise.
      for (const file of ['rainfield.wasm', 'rainfield.js']) {
        const stalled = await browser.newPage();
        await stalled.setBypassServiceWorker(true);
        await stalled.setRequestInterception(true);
        stalled.on('request', (r) => { if (!r.url().endsWith(file)) r.continue(); });
        await stalled.goto(page.server.url, { waitUntil: 'domcontentloaded' });
        let line = '';
        await h.WaitFor(`the loading line to say the load has stalled (${file})`, async () =>
          /stalled/.test(line = await stalled.evaluate(() =>
            document.getElementById('loading')?.textContent || '')), 15000)
          .catch((e) => { throw new Error(`${e.message} (it says "${line}")`); });
        console.log(`      ${file} stalled: "${line}"`);
        await stalled.close();
      }
    } },

  { name: 'an error after the start stops the program and says so, running or asking; one ' +
          'of another origin does not',
    async run(page) {
      // [how, what is up when it comes, the page's own script that fails]: an error thrown, a
      // promise rejected that no one handles, the module's abort. (A script of the page's
      // origin: the browser tells a page no more than "Script error." of another's.)
      const ways = [
        ['thrown', 'the window', 'setTimeout(() => { throw new Error("planted"); })'],
        ['rejected', 'the question', 'Promise.reject(new Error("planted"))'],
        ['aborted', 'the window', 'setTimeout(() => abort("planted"))']];
      for (const [how, up, Fault] of ways) {
        await page.goto(page.server.url);
        if (up === 'the window') {
          await Start(page, 'Escape');
        } else {
          await h.WaitForDialog(page, startCaption);
        }
        await page.evaluate((fault) => {
          const script = document.createElement('script');
          script.textContent = fault;
          document.body.append(script);
        }, Fault);
        let seen = null;
        await h.WaitFor(`the page to say the program has stopped (${how}, ${up} up)`,
                        async () => (seen = await page.evaluate(() => {
                          const e = document.getElementById('stopped');
                          const box = e?.getBoundingClientRect();
                          return e ? { text: e.textContent, shown: box.width > 0,
                                       again: !!document.getElementById('again'),
                                       failed: !!document.getElementById('failed'),
                                       canvases: document.querySelectorAll(
                                         '#screen canvas:not([hidden])').length,
                                       dialog: !!document.querySelector('.dialog'),
                                       inert: document.getElementById('keys')?.inert ?? true,
                                       title: document.title } : null;
                        })), 10000);
        Check(/^rainfield has stopped after an error in the page \(.*planted.*\)\.$/
          .test(seen.text) && seen.shown && seen.again && !seen.failed,
              `${how}: what happened said, with Start again, not "${seen.text}"`);
        Check(seen.title === 'rainfield (stopped)', `${how}: the title "rainfield (stopped)", ` +
              `not "${seen.title}"`);
        Check(seen.canvases === 0 && !seen.dialog && seen.inert,
              `${how}: no picture, no dialog, the strip inert`);
        // A second of animation frames with no frame of the program's.
        const frames = (await Stats(page)).frames;
        await page.evaluate(() => new Promise((resolve) => {
          const start = performance.now();
          const tick = () => (performance.now() - start > 1000 ? resolve()
                                                                 : requestAnimationFrame(tick));
          requestAnimationFrame(tick);
        }));
        const after = await Stats(page);
        Check(after.frames === frames && after.code === null,
              `${how}: the program's frames stopped, not ${after.frames - frames} more`);
        // The keys the browser's again, even those a dialog held.
        await RecordPrevented(page);
        for (const key of ['F3', 'Tab']) await h.PressKey(page, key);
        const prevented = await page.evaluate(() => window.prevented);
        Check(prevented.F3 === false && prevented.Tab === false,
              `${how}: F3 and Tab the browser's once stopped, not ${JSON.stringify(prevented)}`);
      }
      // An error from a script of another origin (told only as "Script error.") is not the
      // page's: written to the console, the program running on.
      const elsewhere = mkdtempSync(join(tmpdir(), 'rainfield-elsewhere-'));
      writeFileSync(join(elsewhere, 'other.js'), 'setTimeout(() => { throw new Error("theirs"); });');
      const other = await h.Serve(elsewhere);
      try {
        await page.goto(page.server.url);
        await Start(page, 'Escape');
        const said = [];
        page.on('console', (m) => said.push(m.text()));
        await page.evaluate((src) => {
          const script = document.createElement('script');
          script.src = src;
          document.body.append(script);
        }, `${other.url}other.js`);
        const Seen = () => page.evaluate(() => ({ stopped: !!document.getElementById('stopped'),
          shown: document.querySelectorAll('#screen canvas:not([hidden])').length }));
        await h.WaitFor('the error of another origin told, in the console or by a stop',
                        async () => said.some((t) => /not of its own/.test(t)) ||
                                    (await Seen()).stopped);
        const frames = (await Stats(page)).frames;
        await Sleep(500);
        const on = await Seen();
        Check(!on.stopped && on.shown === 1, `another origin's error: the program running on, ` +
              `not ${JSON.stringify(on)}`);
        const more = (await Stats(page)).frames - frames;
        Check(more >= 10, `the program drawing on after it, not ${more} frames in 0.5 s`);
      } finally {
        other.stop();
        rmSync(elsewhere, { recursive: true, force: true });
      }
    } },

  { name: 'the strip\'s keys act as the keyboard\'s, by mouse and by touch, inert in a dialog',
    view: { width: 1024, height: 768, hasTouch: true },
    async run(page) {
      await h.WaitForDialog(page, startCaption);
      // Inert while the question is up: its F3 does nothing, then or after the answer.
      await StripPress(page, 'F3', h.keyHold, 'touch');
      Check((await h.Dialog(page))?.caption === startCaption, 'the question still up');
      await (await page.$('.dialog button:last-child')).click();
      await h.WaitForFrames(page, 10, 'the window drawing after No');
      let holes = Holes(await FramePicture(page));
      Check(holes < 0.01, `the surface filled, the strip's F3 in the question lost, not ${holes}`);
      // F1 tapped by a finger: fullscreen, granted within the activation only its release
      // gives, once the answer's own has run out.
      // NOTE: puppeteer's evaluations run as user gestures, which give the page an activation
      // of their own, so these looks are taken without one.
      const Look = (expression) => Quietly(page, expression);
      const button = await (await page.$('#keys button[data-key="F1"]')).boundingBox();
      await h.WaitFor('the activation of the answer\'s click to run out', () =>
        Look('!navigator.userActivation.isActive'), 15000);
      const touch = await page.touchscreen.touchStart(button.x + button.width / 2,
                                                      button.y + button.height / 2);
      await Sleep(h.keyHold);
      await touch.end();
      await h.WaitFor('fullscreen or the offer after the strip\'s F1', () =>
        Look(`!!document.fullscreenElement || !!document.querySelector('.dialog')`));
      const offer = await Look(`document.querySelector('.dialog')?.textContent ?? ''`);
      Check(!offer, `fullscreen granted, not the dialog "${offer}"`);
      let s = await WaitForShown(page, 'the fullscreen window',
                                 (s) => s.fullscreen === 'screen' && s.shown === 1);
      Check(s.title === 'Drissa v1.1', `the title Drissa v1.1, not ${s.title}`);
      // In fullscreen the strip is hidden over the picture, shown by a tap on the handle: this
      // 4:3 screen leaves no black around the picture, and a tap on it is the program's.
      const hidden = await Layout(page);
      Check(!hidden.strip || hidden.strip.width === 0, 'the strip out of the way in fullscreen');
      const handle = await (await page.$('#keys-handle')).boundingBox();
      await page.touchscreen.tap(handle.x + handle.width / 2, handle.y + handle.height / 2);
      await h.WaitFor('the strip shown by a tap on the handle',
                      async () => (await Layout(page)).strip?.width > 0);
      const shown = await Layout(page);
      Check(shown.keys.every((k) => Within(k, shown.view) && k.height >= 44),
            'every key within the screen and 44 px tall');
      await StripPress(page, 'F1', h.keyHold, 'touch');
      await WaitForShown(page, 'the window after the strip\'s F1 in fullscreen',
                         (s) => s.fullscreen === null && s.shown === 1);
      await h.WaitForFrames(page, 5);
      const focus = () => page.evaluate(() => document.activeElement.tagName);
      const focused = await focus();
      // A tap let go at once (0 ms) acts: its release waits for a frame after the press.
      for (const [key, by, wire] of [['F3', 'mouse', true], ['F4', 'touch', false],
                                     ['F3', 'touch', true], ['F4', 'mouse', false]]) {
        await StripPress(page, key, 0, by);
        await h.WaitForFrames(page, 3);
        holes = Holes(await FramePicture(page));
        Check(wire ? holes > 0.05 : holes < 0.01,
              `${key} tapped by ${by} for 0 ms giving ${wire ? 'wireframe' : 'fill'}, not ` +
              `${holes} of the surface black`);
      }
      Check(await focus() === focused, `the keyboard's focus left where it was (${focused})`);
      // A held F2 keeps dropping, its key-down repeated as a keyboard repeats it.
      const b = await (await page.$('#keys button[data-key="F2"]')).boundingBox();
      await page.mouse.move(b.x + b.width / 2, b.y + b.height / 2);
      const from = (await Stats(page)).frames;
      await page.mouse.down();
      let drops = 0;
      try {
        await Sleep(1500);
        await h.WaitForFrames(page, 25);
        drops = Drops(await FramePicture(page));
      } finally {
        await page.mouse.up();
      }
      Check(drops >= 4, `a held F2 dropping again and again, not ${drops} drops in the air`);
      Check((await Stats(page)).frames > from, 'frames drawn while held');
      await h.WaitForFrames(page, 5);
      await StripPress(page, 'Esc', 0, 'touch');
      const e = await WaitForEnd(page);
      Check(e.code === 0, `the strip's Esc ending the program with 0, not ${e.code}`);
    } },

  { name: 'any screen: the window whole and 4:3 beside its keys, the dialogs within it by touch',
    async run(page, browser) {
      const views = [{ width: 390, height: 844, deviceScaleFactor: 3, hasTouch: true,
                       isMobile: true },
                     { width: 844, height: 390, deviceScaleFactor: 3, hasTouch: true,
                       isMobile: true },
                     { width: 320, height: 568, deviceScaleFactor: 2, hasTouch: true,
                       isMobile: true },
                     { width: 400, height: 300 }, { width: 1024, height: 768, roomy: true }];
      for (const view of views) {
        const at = `${view.width} x ${view.height}`;
        const p = await browser.newPage();
        try {
          await p.setViewport(view);
          await p.goto(page.server.url);
          await h.WaitForDialog(p, startCaption);
          let l = await Layout(p);
          Check(Within(l.dialog, l.view) && !l.cut, `the question within the screen at ${at}`);
          Check(l.buttons.every((b) => b.height >= 44 && b.width >= 44 && b.reached),
                `the question's buttons 44 px at least, nothing over them, at ${at}`);
          // As the visitor sees them: light buttons, nothing drawn over them.
          for (const b of await p.$$('.dialog button')) {
            const face = Brightness(await h.ElementPixels(p, b));
            Check(face > 150, `the question's buttons seen whole at ${at}, not ${face} bright`);
          }
          const no = (await p.$$('.dialog button'))[1];
          if (view.hasTouch) {
            await no.tap();
          } else {
            await no.click();
          }
          await h.WaitForFrames(p, 5, `the window drawing at ${at}`);
          l = await Layout(p);
          const ratio = l.canvas.width / l.canvas.height;
          Check(Within(l.canvas, l.view) && Math.abs(ratio - 4 / 3) < 0.01,
                `the window whole and 4:3 at ${at}, not ${JSON.stringify(l.canvas)}`);
          Check(view.roomy ? l.canvas.width === 512 : l.canvas.width < 512,
                `the window ${view.roomy ? 'at its 512 px' : 'scaled down'} at ${at}, not ` +
                `${l.canvas.width} px wide`);
          Check(l.keys.length === h.stripKeyCount &&
                l.keys.every((k) => Within(k, l.view) && Apart(k, l.canvas) && k.height >= 44),
                `the ${h.stripKeyCount} keys beside the window, within the screen, 44 px tall ` +
                `at ${at}`);
          Check(!l.scrolls, `nothing past the screen at ${at}`);
          const share = SurfaceShare(await FramePicture(p));
          Check(share > 0.1, `the surface drawn at ${at}, not ${share}`);
          await p.screenshot({ path: `${outDir}/screen-${view.width}x${view.height}.png` });
        } finally {
          await p.close();
        }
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
  { name: 'a click, a tap and a finger\'s drag on the water splash where they point',
    view: { width: 1024, height: 768, hasTouch: true },
    async run(page) {
      await Start(page, 'Escape');
      const touchAction = await page.evaluate(() =>
        getComputedStyle(document.querySelector('#screen canvas')).touchAction);
      Check(touchAction === 'none', `the canvas's touch-action none, not ${touchAction}`);
      await SplashesThere(page, 256, 220, Click(page));
      // The picture of it, some frames on (docs/splash.png is one).
      await h.WaitForFrames(page, 10);
      await (await page.$('#screen canvas')).screenshot({ path: `${outDir}/splash.png` });
      await SplashesThere(page, 200, 170, Tap(page));
      // The drag's trail: a splash at each of three points on its way, some time in it.
      const trail = [200, 255, 310], y = 270;
      const at = await Promise.all(trail.map((x) => WindowPoint(page, x, y)));
      const before = await FramePicture(page);
      const calm = at.map((w) => StepsAround(before, w.bufferX, w.bufferY, 16).sum);
      const splashed = trail.map(() => false);
      await TouchDrag(page, 180, 330, y, (p) => at.forEach((w, i) => {
        splashed[i] ||= StepsAround(p, w.bufferX, w.bufferY, 16).sum > calm[i] + 2000;
      }));
      Check(splashed.every((x) => x), 'a splash at each of three points on the drag\'s way as ' +
            `it passed, not at ${trail.filter((x, i) => !splashed[i]).join(', ')}`);
      Check(SurfaceShare(await h.CanvasPixels(page)) > 0.1, 'the surface still drawn');
    } },

  { name: 'a click off the middle splashes where it points at a scale other than 1, in the ' +
          'window and in fullscreen',
    view: { width: 640, height: 480, deviceScaleFactor: 2 },
    async run(page) {
      await Start(page, 'Escape');
      // Off the middle, where a coordinate left unscaled lands tens of pixels away. The point
      // picked leaves the heights out, so that there the drawn splash may stand a cell, some 6
      // pixels, from it.
      const points = [[200, 230], [140, 225]], within = 8;
      const scale = (s) => s.boxWidth / 512;
      let s = await Shown(page);
      Check(Math.abs(scale(s) - 1) > 0.1, `the window scaled, not ${s.boxWidth} px wide`);
      for (const [x, y] of points) {
        await SplashesThere(page, x, y, Click(page), within);
        await h.WaitForFrames(page, 60, 'the rings to spread away');
      }
      await page.setViewport({ width: 1280, height: 720, deviceScaleFactor: 1.5 });
      await h.PressKey(page, 'F1');
      s = await WaitForShown(page, 'fullscreen, the picture 1.5 times the window or more',
                             (v) => v.fullscreen === 'screen' && v.boxWidth >= 768);
      await h.WaitForFrames(page, 60, 'frames in fullscreen');
      for (const [x, y] of points) {
        await SplashesThere(page, x, y, Click(page), within);
        await h.WaitForFrames(page, 60, 'the rings to spread away');
      }
    } },

  { name: 'in fullscreen a tap on the water splashes there; the black around it or the handle ' +
          'shows and hides the strip',
    view: { width: 1280, height: 720, hasTouch: true },
    async run(page) {
      await Start(page, 'Enter');
      await WaitForShown(page, 'fullscreen, the picture 960 x 720 in the middle',
                         (s) => s.fullscreen === 'screen' && s.boxWidth === 960 &&
                                s.width === 960);
      await h.WaitForFrames(page, 5);
      Check(!(await StripShown(page)), 'the strip hidden at first');
      // Off the middle, where the black beside the picture moves the point if left in.
      await SplashesThere(page, 140, 225, Tap(page));
      Check(!(await StripShown(page)), 'the strip still hidden after the tap on the water');
      // The black beside the picture, left of its 160 pixels' margin.
      await Tap(page)(60, 360);
      await h.WaitFor('the strip shown by a tap on the black', () => StripShown(page));
      await Tap(page)(60, 360);
      await h.WaitFor('the strip hidden by the next', async () => !(await StripShown(page)));
      const handle = await (await page.$('#keys-handle')).boundingBox();
      Check(handle && handle.width >= 44 && handle.height >= 44, 'a handle of 44 pixels or more');
      await Tap(page)(handle.x + handle.width / 2, handle.y + handle.height / 2);
      await h.WaitFor('the strip shown by the handle', () => StripShown(page));
      await page.screenshot({ path: `${outDir}/fullscreen-strip.png` });
    } },
];

const [pageDir, filter = ''] = process.argv.slice(2);
await h.Needs(pageDir);
await h.ServeAndRunCases(pageDir, cases, filter, (c) => h.Launch(c.args || []),
                         async (c, browser, launched, server) => {
                           const page = await Page(browser, server.url, c.view);
                           page.server = server;
                           await c.run(page, browser);
                         });
