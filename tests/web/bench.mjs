// The web page's figures (reported, not gates): frames per second uncapped, filled and in
// wireframe, in the window at DPR 1 and 2 and fullscreen at 1920 x 1080 (at DPR 2 its buffer
// at the cap), beside the Linux program's on the same machine; the time from opening the page to
// the start question and from the answer to the first frame; the time from a lost context's
// return to the first frame drawn after it; the download size, gzipped.
// Usage: node bench.mjs PAGE_DIR LINUX_FRAMES_PROGRAM WEB_FRAMES_DIR
import * as h from './harness.mjs';
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';

const [pageDir, linuxFrames, webFramesDir] = process.argv.slice(2);
await h.Needs(pageDir);

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

let raw = 0, packed = 0;
for (const name of ['index.html', 'rainfield.js', 'rainfield.wasm']) {
  const data = readFileSync(join(pageDir, name));
  raw += data.length;
  packed += gzipSync(data, { level: 9 }).length;
}
console.log(`download: ${raw} bytes, ${packed} gzipped (-9), index.html + rainfield.js + .wasm`);

const server = await h.Serve(pageDir);
const { browser, close } = await h.Launch();
try {
  const asked = [], first = [];
  for (let round = 0; round < 5; ++round) {
    const page = await browser.newPage();
    await page.goto(server.url);
    await h.WaitForDialog(page, 'Start FullScreen?');
    await page.keyboard.press('Escape');
    await h.WaitFor('the first frame', async () => (await h.Stats(page)).firstFrame > 0);
    const s = await h.Stats(page);
    asked.push(s.asked);
    first.push(s.firstFrame - s.answered);
    await page.close();
  }
  console.log(`start question ${median(asked).toFixed(0)} ms after opening the page; first ` +
              `frame ${median(first).toFixed(0)} ms after the answer (medians of 5)`);

  // The cost of a lost context's return: from the browser's webglcontextrestored to the first
  // frame drawn after it, the GL subset's objects made again and its state given back; paced
  // by the display as a visitor sees it, and in bench mode, where the next frame does not wait
  // for the display.
  for (const [how, query] of [['paced by the display', ''], ['in bench mode', '?bench']]) {
    const page = await browser.newPage();
    await page.goto(server.url + query);
    await h.WaitForDialog(page, 'Start FullScreen?');
    await page.keyboard.press('Escape');
    await h.WaitForFrames(page, 10);
    const costs = [];
    for (let round = 0; round < 5; ++round) {
      await h.LoseContext(page);
      await h.WaitForFrames(page, 3, 'frames while the context is lost');
      const s = await h.GiveContextBack(page);
      costs.push(s.redrawn - s.restored);
      await h.WaitForFrames(page, 3, 'frames after the return');
    }
    await page.close();
    console.log(`a lost context's return, ${how}: first frame drawn ` +
                `${median(costs).toFixed(1)} ms after webglcontextrestored (median of 5: ` +
                `${costs.map((c) => c.toFixed(1)).join(', ')})`);
  }

  // Uncapped: the page's bench mode paces the frames by the event loop, not the display. The
  // window at DPR 1 and 2, and fullscreen on a 1920 x 1080 screen, each with its buffer.
  const Rates = async (view, key) => {
    const page = await browser.newPage();
    await page.setViewport(view);
    await page.goto(server.url + '?bench');
    await h.WaitForDialog(page, 'Start FullScreen?');
    await page.keyboard.press(key);
    await h.WaitForFrames(page, 30);
    const rate = () => page.evaluate(() => new Promise((resolve) => {
      const from = WebPage.stats.frames, at = performance.now();
      setTimeout(() => resolve((WebPage.stats.frames - from) * 1000 / (performance.now() - at)),
                 3000);
    }));
    const filled = await rate();
    await h.PressKey(page, 'F3');
    await h.WaitFor('wireframe', async () => (await h.Stats(page)).last.wireframe);
    const wire = await rate();
    const buffer = await page.evaluate(() => {
      const c = document.querySelector('#screen canvas:not([hidden])');
      return `${c.width} x ${c.height}`;
    });
    await page.close();
    return { filled, wire, buffer };
  };
  const window1 = await Rates({ width: 1024, height: 768, deviceScaleFactor: 1 }, 'Escape');
  const { filled, wire } = window1;
  const pace = (r) => `filled ${r.filled.toFixed(1)} frames/s, wireframe ${r.wire.toFixed(1)} ` +
                      `(buffer ${r.buffer})`;
  console.log(`page, uncapped, window at DPR 1: ${pace(window1)}`);
  for (const [what, view, key] of [
    ['window at DPR 2', { width: 1024, height: 768, deviceScaleFactor: 2 }, 'Escape'],
    ['fullscreen at 1920 x 1080', { width: 1920, height: 1080, deviceScaleFactor: 1 }, 'Enter'],
    ['fullscreen at 1920 x 1080, DPR 2', { width: 1920, height: 1080, deviceScaleFactor: 2 },
     'Enter']]) {
    const r = await Rates(view, key);
    const keeps = Math.min(r.filled, r.wire) >= 60 ? 'keeps' : 'does not keep';
    console.log(`page, uncapped, ${what}: ${pace(r)}, ${(r.filled / filled).toFixed(2)} and ` +
                `${(r.wire / wire).toFixed(2)} of the DPR 1 window's; ${keeps} pace with 60 Hz`);
  }

  // The frames builds of both platforms, under the same rain.
  let linux = null;
  if (linuxFrames && spawnSync('sh', ['-c', 'command -v xvfb-run']).status === 0) {
    const run = spawnSync('xvfb-run', ['-a', '-s', '-screen 0 1024x768x24', linuxFrames],
                          { encoding: 'utf8', env: { ...process.env, RAINFIELD_FRAMES_DIR: '/tmp' } });
    const m = /filled ([\d.]+) wireframe ([\d.]+)/.exec(run.stdout || '');
    if (m) linux = [Number(m[1]), Number(m[2])];
  }
  let web = null;
  if (webFramesDir) {
    const framesServer = await h.Serve(webFramesDir);
    const p = await browser.newPage();
    const line = new Promise((resolve) => p.on('console', (m) => {
      const found = /filled ([\d.]+) wireframe ([\d.]+)/.exec(m.text());
      if (found) resolve([Number(found[1]), Number(found[2])]);
    }));
    await p.goto(framesServer.url + '?bench');
    web = await line;
    await p.close();
    framesServer.stop();
  }
  if (linux) console.log(`Linux program (Xvfb, llvmpipe), frames build: filled ${linux[0]} ` +
                         `frames/s, wireframe ${linux[1]}`);
  if (web) console.log(`page (SwiftShader), frames build: filled ${web[0]} frames/s, ` +
                       `wireframe ${web[1]}`);
  if (linux && web)
    console.log(`page / Linux: filled ${(web[0] / linux[0]).toFixed(2)}, wireframe ` +
                `${(web[1] / linux[1]).toFixed(2)}; page uncapped / Linux: filled ` +
                `${(filled / linux[0]).toFixed(2)}, wireframe ${(wire / linux[1]).toFixed(2)}`);
} finally {
  await close();
  server.stop();
}
