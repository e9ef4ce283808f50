// The page's frames held against the Linux program's at the same frame numbers, both fed the same
// rain and clock (the frames builds: same_rain.h, frames.cpp): filled, wireframe, a normal per
// cell and no normals; the drops' pixels apart from the rest, each with a bound of its own; the
// page at DPR 1 and at DPR 2, its 1024 x 768 picture read back at the program's 512 x 384. And
// the page at DPR 1 once more, its context lost and given back in wireframe (frames 125 to
// 140), held against its own run that never lost it: the same frames, pixel for pixel.
// Usage: node frames_test.mjs LINUX_FRAMES_PROGRAM WEB_FRAMES_DIR
import * as h from './harness.mjs';
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const width = 512, height = 384;
const modes = ['filled, a normal per corner (frame 120)', 'wireframe (frame 160)',
               'a normal per cell (frame 200)', 'no normals (frame 240)'];
// A pixel differs when one of its colours is off by more than this, of 255: rasterisers round
// a colour one way or the other, but a wrong light, normal or quad split is off by more.
const tolerance = 2;
// The most differing pixels allowed, of 196,608, in each mode (docs/web.md gives the figures:
// 28, 1828, 315 and 14 here, with the drops held apart; the quads split the other way give
// 3,307 filled). Lines are rasterised a little differently by SwiftShader and llvmpipe, and the
// wireframe shows each ripple as many lines.
const bounds = [100, 3500, 600, 100];
// At DPR 2 (6,411, 10,822, 5,913 and 233 here): the pixel of the buffer under each of the
// window's lies a quarter of a window pixel off its centre, where the shading of the ripples
// has moved on, and the wireframe's lines are quads two device pixels wide, not lines.
const dpr2Bounds = [8500, 14500, 8000, 400];

const [program, webDir] = process.argv.slice(2);
if (!program || !existsSync(program)) h.SkipOrFail(`no Linux frames program ${program}`);
await h.Needs(webDir);

// A whole run of a program, given four times a wait's patience, as it draws some hundreds of
// frames on a machine that may be loaded.
const runPatience = 4 * h.patience;
function Run(command, args, env) {
  return new Promise((resolve, reject) => {
    const child = spawn(command, args, { env, stdio: 'inherit' });
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new Error(`${command} did not end within ${runPatience} ms`));
    }, runPatience);
    child.on('exit', (code) => {
      clearTimeout(timer);
      resolve(code);
    });
  });
}

const dir = mkdtempSync(join(tmpdir(), 'rainfield-frames-'));
let linux = [];
const display = await h.StartXServer('1024x768', { windowManager: false });
try {
  const code = await Run(program, [], { ...display.env, RAINFIELD_FRAMES_DIR: dir });
  if (code !== 0) throw new Error(`the Linux frames program ended with ${code}`);
  linux = modes.map((_, k) => readFileSync(join(dir, `frame-${k}.rgba`)));
} finally {
  display.stop();
  rmSync(dir, { recursive: true, force: true });
}

// The page at each device scale: at 2 its buffer is 1024 x 768, and glReadPixels gives the
// program's 512 x 384 picture of it, a pixel of the buffer under each of the window's.
const scales = [{ dpr: 1, buffer: '512 x 384', bounds },
                { dpr: 2, buffer: '1024 x 768', bounds: dpr2Bounds }];
const lostRun = { dpr: 1, lost: [125, 140] };
// The context lost at the first frame given and given back at the second, from the page's own
// animation frames, which keep step with the program's.
function LoseBetween(from, to) {
  const tick = () => {
    const stats = window.WebPage && WebPage.stats;
    const c = document.querySelector('#screen canvas:not([hidden])');
    if (stats && c && !window.lose && stats.frames >= from) {
      window.lose = c.getContext('webgl').getExtension('WEBGL_lose_context');
      window.lose.loseContext();
    }
    if (window.lose && !window.given && stats.frames >= to) {
      window.given = true;
      window.lose.restoreContext();
    }
    if (!window.given) requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
}
const server = await h.Serve(webDir);
const { browser, close } = await h.Launch();
try {
  for (const scale of [...scales, lostRun]) {
    const page = await browser.newPage();
    await page.setViewport({ width: 1024, height: 768, deviceScaleFactor: scale.dpr });
    if (scale.lost) await page.evaluateOnNewDocument(LoseBetween, ...scale.lost);
    await page.goto(server.url);
    await h.WaitFor(`the page at DPR ${scale.dpr} to keep its four frames and end`, () =>
      page.evaluate(() => (WebPage.captures || []).length === 4 && WebPage.stats.code === 0),
                    runPatience);
    const kept = await page.evaluate(() => ({ buffers: WebPage.captureBuffers,
      frames: WebPage.captures.map((c) => {
        let s = '';
        for (let i = 0; i < c.length; i += 32768) s += String.fromCharCode(...c.subarray(i, i + 32768));
        return btoa(s);
      }) }));
    scale.web = kept.frames.map((e) => Buffer.from(e, 'base64'));
    scale.buffers = kept.buffers;
    scale.stats = await page.evaluate(() => WebPage.stats);
    await page.close();
  }
} finally {
  await close();
  server.stop();
}

// The drops are lines of their colour (h.dropLevels) drawn over everything, unlit: no pixel of
// the bluish surface or of the black sky comes near it, so a pixel within a few levels of it
// is a drop's.
const Drop = (p, i) => Math.abs(p[i] - h.dropLevels[0]) <= 8 &&
                       Math.abs(p[i + 1] - h.dropLevels[1]) <= 8 &&
                       Math.abs(p[i + 2] - h.dropLevels[2]) <= 8;
function DropMask(p) {
  const mask = new Uint8Array(width * height);
  for (let i = 0; i < width * height; ++i) mask[i] = Drop(p, 4 * i) ? 1 : 0;
  return mask;
}
// The drop pixels of one mask with none of the other's within a pixel of them: a drop drawn
// elsewhere, longer or thicker shows here; one drawn shorter, thinner or not at all shows in
// the other direction.
function Unmatched(mask, other) {
  let count = 0;
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      if (!mask[y * width + x]) continue;
      let near = false;
      for (let dy = -1; dy <= 1 && !near; ++dy) {
        for (let dx = -1; dx <= 1 && !near; ++dx) {
          const u = x + dx, v = y + dy;
          near = u >= 0 && u < width && v >= 0 && v < height && other[v * width + u] === 1;
        }
      }
      if (!near) ++count;
    }
  }
  return count;
}
// Of the Linux program's drop pixels (some 150 a frame kept), the most that may go unmatched
// either way: the two rasterisers end a line a pixel apart now and then.
const dropShare = 0.1;
const fewestDrops = 80;

let failed = 0;
for (const { dpr, buffer, bounds, web, buffers } of scales) {
  const read = buffers.every((b) => b === buffer);
  if (!read) ++failed;
  console.log(`${read ? 'PASS' : 'FAIL'}  DPR ${dpr}: the frames read from buffers of ` +
              `${buffers.join(', ')} (${buffer} wanted)`);
  for (let k = 0; k < modes.length; ++k) {
    const a = linux[k], b = web[k];
    const dropsA = DropMask(a), dropsB = DropMask(b);
    let differing = 0, largest = 0, sum = 0, lit = 0;
    let drops = 0, webDrops = 0;
    const atLeast = [0, 0, 0, 0, 0];
    for (let i = 0; i < width * height * 4; i += 4) {
      drops += dropsA[i / 4];
      webDrops += dropsB[i / 4];
      // The drops are held to a bound of their own, below.
      if (dropsA[i / 4] || dropsB[i / 4]) continue;
      let d = 0;
      for (let c = 0; c < 3; ++c) d = Math.max(d, Math.abs(a[i + c] - b[i + c]));
      if (d > tolerance) ++differing;
      [0, 1, 2, 4, 8].forEach((t, j) => { if (d > t) ++atLeast[j]; });
      largest = Math.max(largest, d);
      sum += d;
      if (a[i + 2] > 40) ++lit;
    }
    const missing = Unmatched(dropsA, dropsB), extra = Unmatched(dropsB, dropsA);
    const dropBound = Math.floor(dropShare * drops);
    const ok = differing <= bounds[k] && lit > width * height / 20;
    const dropsOk = drops >= fewestDrops && missing <= dropBound && extra <= dropBound;
    if (!ok || !dropsOk) ++failed;
    const mode = `DPR ${dpr}, ${modes[k]}`;
    console.log(`${ok ? 'PASS' : 'FAIL'}  ${mode}: ${differing} of ${width * height} pixels ` +
                `differ by more than ${tolerance} (bound ${bounds[k]}); largest difference ` +
                `${largest}, mean ${(sum / (width * height)).toFixed(3)}; ${lit} pixels lit; ` +
                `beyond 0, 1, 2, 4, 8: ${atLeast.join(', ')}`);
    console.log(`${dropsOk ? 'PASS' : 'FAIL'}  ${mode}, the drops: ${drops} drop pixels ` +
                `(at least ${fewestDrops}), the page's ${webDrops}; ${missing} not on the page ` +
                `and ${extra} not in the Linux frame, within a pixel (bound ${dropBound} each)`);
  }
}

// The run that lost its context: back before frame 160, and from then on the frames of the run
// that never lost it, drops and all (its context lost on purpose at the end is not counted).
{
  const { stats } = lostRun;
  const back = stats.restored > 0 && stats.redrawn > 0;
  if (!back) ++failed;
  console.log(`${back ? 'PASS' : 'FAIL'}  DPR 1, lost at frame ${lostRun.lost[0]} and given ` +
              `back at ${lostRun.lost[1]}: ${back ? 'drawn again' : 'never drawn again'}`);
  for (let k = 0; k < modes.length; ++k) {
    const a = scales[0].web[k], b = lostRun.web[k];
    let differing = 0;
    for (let i = 0; i < width * height * 4; i += 4) {
      if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) ++differing;
    }
    if (differing) ++failed;
    console.log(`${differing ? 'FAIL' : 'PASS'}  DPR 1 with the context lost and given back, ` +
                `${modes[k]}: ${differing} pixels differ from the run that never lost it`);
  }
}
process.exit(failed ? 1 : 0);
