// A fast stroke's trail on the page in headless Chromium: the trace build's page, whose record
// of each frame's fresh splashes (tests/support/message_trace.cpp) comes to the console.
// Usage: node trail_test.mjs TRACE_PAGE_DIR [CASE-SUBSTRING]
// Skips (77) where the page, Chromium or puppeteer-core is missing, and fails instead under CI.
import * as h from './harness.mjs';

const Sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function Check(condition, what) {
  if (!condition) throw new Error(`expected ${what}`);
}

// The widest reach, in grid points along rows or columns, of a piece of the points ("row,column")
// whose points join side by side.
function WidestJoinedPiece(points) {
  const left = new Set(points);
  let widest = 0;
  for (const first of points) {
    if (!left.delete(first)) continue;
    const piece = [first.split(',').map(Number)];
    const low = [...piece[0]], high = [...piece[0]];
    for (let i = 0; i < piece.length; ++i) {
      const [r, c] = piece[i];
      for (let k = 0; k < 2; ++k) {
        low[k] = Math.min(low[k], piece[i][k]);
        high[k] = Math.max(high[k], piece[i][k]);
      }
      for (const [nr, nc] of [[r - 1, c], [r + 1, c], [r, c - 1], [r, c + 1]]) {
        if (left.delete(`${nr},${nc}`)) piece.push([nr, nc]);
      }
    }
    widest = Math.max(widest, high[0] - low[0], high[1] - low[1]);
  }
  return widest;
}

// A stroke along the window's row y from x0 to x1, its moves spread evenly over the given
// milliseconds with the button held. What the visitor sees: the water disturbed all along it,
// each point of it every 4 window pixels (the steps of shading around it, or 8 to 24 pixels
// above, where raised water is drawn, risen over the calm picture before) in some picture since.
// A splash only at each frame's last point is soon joined so by its rings, and a flat trail's
// fresh walls catch the light only in places, so that the pictures cannot tell the two apart
// in time; the record of the frames' fresh splashes can: the stroke's splashes join side by
// side into one piece as long as the stroke, where separate splashes leave blocks of 3.
async function StrokeLeavesATrail(page, splashes, x0, x1, y, moves, ms) {
  const lifts = [0, 8, 16, 24], xs = [];
  for (let x = x0; (x1 - x) * Math.sign(x1 - x0) >= 0; x += 4 * Math.sign(x1 - x0)) xs.push(x);
  const at = await Promise.all(xs.flatMap((x) => lifts.map((l) => h.WindowPoint(page, x, y - l))));
  const k = at[0].toBuffer;
  const Steps = (p) => at.map((w) => h.StepsAround(p, w.bufferX, w.bufferY, 6 * k).sum);
  const calm = Steps(await h.FramePicture(page));
  const earlier = splashes.length;

  const from = await h.WindowPoint(page, x0, y), to = await h.WindowPoint(page, x1, y);
  await page.mouse.move(from.pageX, from.pageY);
  await page.mouse.down();
  const start = Date.now();
  for (let i = 1; i <= moves; ++i) {
    await Sleep(start + ms * i / moves - Date.now());
    await page.mouse.move(from.pageX + (to.pageX - from.pageX) * i / moves, from.pageY);
  }
  await page.mouse.up();

  const disturbed = xs.map(() => false);
  await h.WaitFor('the water disturbed all along the stroke', async () => {
    const steps = Steps(await h.FramePicture(page));
    xs.forEach((x, i) => {
      disturbed[i] ||= lifts.some((l, j) => steps[i * lifts.length + j] -
                                            calm[i * lifts.length + j] > 1500 * k);
    });
    return disturbed.every((d) => d);
  });
  // The stroke's 250 pixels cross some 50 grid points on the diagonal or along a side.
  const widest = WidestJoinedPiece(splashes.slice(earlier).flatMap((l) => l.split(' ').slice(1)));
  Check(widest >= 35, `the stroke's splashes joined over 35 grid points, not ${widest}`);
}

// Along the row through the middle of the water, where a stroke of 250 pixels stays on it at
// every swing, each on a calm surface: a drag in 120 ms, its moves as a mouse gives them at
// 100 a second, and a flick back of four moves in 30 ms.
const strokes = [
  { name: 'a drag of 250 pixels in 120 ms leaves a trail all along its way',
    stroke: [110, 360, 12, 120] },
  { name: 'a flick of four moves in 30 ms leaves a trail all along its way',
    stroke: [380, 130, 4, 30] },
];
const cases = strokes.map(({ name, stroke }) => ({
  name,
  async run(page) {
    const splashes = [];
    page.on('console', (m) => {
      if (/^\d+( \d+,\d+)+$/.test(m.text())) splashes.push(m.text());
    });
    await page.goto(page.server.url);
    await h.WaitForDialog(page, 'Start FullScreen?');
    await h.PressKey(page, 'Escape');
    await h.WaitForFrames(page, 5, 'the first frames');
    const [x0, x1, moves, ms] = stroke;
    await StrokeLeavesATrail(page, splashes, x0, x1, 192, moves, ms);
  },
}));

const [pageDir, filter = ''] = process.argv.slice(2);
await h.Needs(pageDir);
await h.ServeAndRunCases(pageDir, cases, filter, () => h.Launch(),
                         async (c, browser, launched, server) => {
                           const page = await browser.newPage();
                           page.server = server;
                           await c.run(page);
                         });
