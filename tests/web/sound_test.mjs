// The page's sound in one engine (engines.mjs: Firefox ESR, WebKit, or Chromium, each headed on
// a private Xvfb): the synthesis rendered by an OfflineAudioContext, each splash's onset where
// it was asked and no other; no AudioContext until F9 or the strip's F9, after the user's
// gesture; then what is played heard at the context's tap, or, where the browser never lets
// it run, the page saying once that there is no sound; and F9 again closing it; a hidden page's
// context suspended.
// Usage: node sound_test.mjs firefox|webkit|chromium PAGE_DIR [CASE-SUBSTRING]
// Skips (77) where the page or the browser is missing, and fails instead under CI.
import * as h from './harness.mjs';
import { RunEngineCases } from './engines.mjs';

function Check(condition, what) {
  if (!condition) throw new Error(`expected ${what}`);
}

// tests/support/onsets.h's numbers: an onset is a 32-frame window 6 dB above the 256 before.
const onsetWindow = 32;
const block = 512;

// In the page: the table rendered offline and heard there (the samples stay in the page),
// with tests/support/onsets.h's detector.
async function OfflineOnsets(splashes, seconds) {
  const { left, right, heardAt } = await WebSound.renderOffline(splashes, seconds);
  const window = 32, before = 256, rise = 4, floor = 1e-7, gap = 512;
  const sums = new Float64Array(left.length + 1);
  for (let i = 0; i < left.length; ++i) sums[i + 1] = sums[i] + left[i] * left[i] + right[i] * right[i];
  const onsets = [];
  for (let n = 0; n + window <= left.length; ++n) {
    const from = Math.max(0, n - before);
    const e = (sums[n + window] - sums[n]) / window;
    const b = n > from ? (sums[n] - sums[from]) / (n - from) : 0;
    if (e > floor && e >= rise * (b + floor)) {
      onsets.push(n);
      n += gap;
    }
  }
  return { onsets, heardAt, frames: left.length };
}

const sound = {
  // The loudest sample the tap has heard in its last 2048 frames, or null with no context.
  Peak: (page) => page.evaluate(() => {
    if (!WebSound.tap) return null;
    const d = new Float32Array(WebSound.tap.fftSize);
    WebSound.tap.getFloatTimeDomainData(d);
    return d.reduce((m, x) => Math.max(m, Math.abs(x)), 0);
  }),
  State: (page) => page.evaluate(() => ({
    context: WebSound.context ? WebSound.context.state : null,
    note: document.getElementById('no-sound')?.textContent ?? null,
    notes: document.querySelectorAll('#no-sound').length })),
};

// Heard once F9 has asked: the rain at the tap where the browser lets the page play; the note
// where it never does. Which one, each engine's own way, is said.
async function WaitForSoundOrNote(page, engine) {
  let s = null;
  await h.WaitFor('the context to run, or the page to say there is no sound', async () => {
    s = await sound.State(page);
    return s.context === 'running' || s.note !== null;
  });
  if (s.context === 'running') {
    await page.Press('F2');
    await h.WaitFor('the rain heard at the tap', async () => (await sound.Peak(page)) > 0.01);
    console.log(`  ${engine}: the context runs and plays`);
  } else {
    Check(s.note.startsWith('No sound: ') && s.note.endsWith('The rain goes on, silent.'),
          `the page's note, not "${s.note}"`);
    console.log(`  ${engine}: the context never ran; the page says "${s.note}"`);
  }
  return s;
}

const cases = [
  { name: 'the synthesis rendered offline: each splash heard one block on, nothing else',
    async run(page) {
      await h.WaitForDialog(page, 'Start FullScreen?');
      const splashes = [];
      const pans = [-1, -0.3, 0, 0.6, 1];
      for (let k = 0; k < 14; ++k) {
        splashes.push({ frame: Math.round((k + 0.5) * 0.2 * 44100) + (k * 97) % block,
                        pan: pans[k % 5], strength: 1 + (k % 2) });
      }
      const r = await page.evaluate(OfflineOnsets, splashes, 3.2);
      Check(r.heardAt.length === splashes.length, `${splashes.length} splashes handed over`);
      r.heardAt.forEach((at, k) => {
        Check(at - splashes[k].frame > 0 && at - splashes[k].frame <= 2 * block,
              `splash ${k} (${splashes[k].frame}) to be heard within two blocks, not at ${at}`);
        Check(r.onsets.some((o) => o >= at - onsetWindow && o <= at),
              `an onset at ${at} for splash ${k}, among ${JSON.stringify(r.onsets)}`);
      });
      Check(r.onsets.length === splashes.length,
            `one onset for each splash, not ${r.onsets.length} for ${splashes.length}`);
    } },
  { name: 'no AudioContext until F9; then it plays or the page says once it cannot; F9 again ' +
          'closes it; the strip\'s F9 the same',
    async run(page, display, engine) {
      await h.WaitForDialog(page, 'Start FullScreen?');
      // A click beside the question: the window the keys go to, as a person's click makes it.
      display.X('xdotool', ['mousemove', String(display.width / 2), String(display.height / 4),
                            'click', '1']);
      await page.Press('Escape');
      await h.WaitForFrames(page, 10, 'the first frames');
      let s = await sound.State(page);
      Check(s.context === null && s.note === null, `no context and no note, not ${JSON.stringify(s)}`);

      await page.Press('F9');
      s = await WaitForSoundOrNote(page, engine);
      await h.WaitForFrames(page, 10, 'frames drawn with the sound asked for');
      await page.Press('F9');
      await h.WaitFor('F9 again to close the context', async () =>
        (await sound.State(page)).context === null);

      // The strip's F9, pressed as a finger presses it.
      const at = await page.evaluate(() => {
        const b = [...document.querySelectorAll('#keys button')].find((b) =>
          b.textContent.startsWith('F9'));
        const r = b.getBoundingClientRect();
        return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
      });
      // Chromium's page (puppeteer's) clicks through its own mouse.
      await (page.Click ? page.Click(at.x, at.y) : page.mouse.click(at.x, at.y, { delay: 100 }));
      await WaitForSoundOrNote(page, engine);
      s = await sound.State(page);
      Check(s.notes <= 1, `the note said once, not ${s.notes} times`);
      await page.Press('F9');
      await h.WaitFor('F9 to close it again', async () => (await sound.State(page)).context === null);
      await h.WaitForFrames(page, 5, 'the program drawing on, silent');
    } },
  { name: 'asked with no gesture of the user\'s, the context does not run: the page says so',
    engines: ['chromium'],
    async run(page) {
      // NOTE: puppeteer's evaluate runs as a user gesture, and a page once activated stays
      // so; here every look into the page goes through CDP with no gesture.
      const cdp = await page.createCDPSession();
      const Look = async (expression) => (await cdp.send('Runtime.evaluate', {
        expression, returnByValue: true, awaitPromise: true, userGesture: false })).result.value;
      await h.WaitFor('the question', () => Look('!!document.querySelector(".dialog")'));
      // The question answered, and F9 given, by the page's own script.
      await Look('window.dispatchEvent(new KeyboardEvent("keydown", { code: "Escape" }))');
      await h.WaitFor('the first frames', async () => (await Look('WebPage.stats.frames')) > 10);
      await Look('WebPage.events.push([WebPage.kind.keyDown, 0x78, 0])');
      await h.WaitFor('a context made for F9', () => Look('WebSound.context !== null'));
      await Look('WebPage.events.push([WebPage.kind.keyUp, 0x78, 0])');
      await h.WaitFor('the page to say there is no sound',
                      () => Look('document.getElementById("no-sound") !== null'));
      const seen = await Look('({ state: WebSound.context.state, ' +
                              'active: navigator.userActivation.hasBeenActive })');
      Check(!seen.active && seen.state !== 'running',
            `a context that does not run, with no gesture, not ${JSON.stringify(seen)}`);
      const frames = await Look('WebPage.stats.frames');
      await h.WaitFor('the program drawing on, silent',
                      async () => (await Look('WebPage.stats.frames')) > frames + 5);
    } },
  { name: 'a hidden page never plays: its context suspended while another tab is in front',
    engines: ['chromium'],
    async run(page, display) {
      await h.WaitForDialog(page, 'Start FullScreen?');
      display.X('xdotool', ['mousemove', String(display.width / 2), String(display.height / 4),
                            'click', '1']);
      await page.Press('Escape');
      await h.WaitForFrames(page, 10, 'the first frames');
      await page.Press('F9');
      await h.WaitFor('the context to run', async () =>
        (await sound.State(page)).context === 'running');
      const other = await page.browser().newPage();
      await other.bringToFront();
      await h.WaitFor('the page hidden, its context suspended', async () =>
        page.evaluate(() => document.visibilityState === 'hidden' &&
                            WebSound.context.state === 'suspended'));
      await page.bringToFront();
      await other.close();
      await h.WaitFor('the page shown, its context running again', async () =>
        page.evaluate(() => document.visibilityState === 'visible' &&
                            WebSound.context.state === 'running'));
      await h.WaitForFrames(page, 5, 'the program drawing again');
    } },
];

await RunEngineCases('sound_test', cases);
