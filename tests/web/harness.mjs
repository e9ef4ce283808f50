// What the web tests and benchmarks share: the page served on 127.0.0.1 by a server of their
// own, Debian's Chromium headless with a fresh profile, real key events held as a finger holds
// them, waits for conditions with deadlines, and the canvas's pixels.
import { spawn, spawnSync } from 'node:child_process';
import { appendFileSync, mkdtempSync, mkdirSync, rmSync, existsSync, readFileSync,
         writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import net from 'node:net';
import { fileURLToPath } from 'node:url';

export const skipCode = 77;
// How long a wait may take before it fails: generous, as a loaded two-core machine is slow.
export const patience = 30000;
export const keyHold = 250;
// The drops' red, green and blue, 0 to 255, as the renderer draws them: read from its one
// constant for them (dropColour, render/render.h).
export const dropLevels = readFileSync(new URL('../../render/render.h', import.meta.url), 'utf8')
  .match(/dropColour = \{([^}]*)\}/)[1].split(',').slice(0, 3)
  .map((v) => Math.round(parseFloat(v) * 255));

// The buttons of the page's strip, one for each key that docs/keys.txt, the one list of the
// keys, gives a label for there (its third field, split by " / " as the keys are).
export const stripKeyCount = readFileSync(new URL('../../docs/keys.txt', import.meta.url), 'utf8')
  .split('\n').filter((line) => line && !line.startsWith('#'))
  .map((line) => line.split(' | ')[2]).filter(Boolean)
  .reduce((n, labels) => n + labels.split(' / ').length, 0);

let puppeteer = null;
let chromium = '';
// The name make test's closing list gives a skip: the test program's, or one it sets.
let skipName = basename(process.argv[1], '.mjs');
export function NameSkips(name) {
  skipName = name;
}

// Skips the run (exit 77), or fails it under CI, when something the tests need is missing.
export function SkipOrFail(why) {
  if (process.env.CI) {
    console.error(`FAIL: ${why} (CI is set, so this is a failure, not a skip)`);
    process.exit(1);
  }
  console.log(`SKIP: ${why}`);
  // For make test's closing list of what skipped, as the test programs' own main keeps it.
  const listed = process.env.RAINFIELD_SKIPPED_DIR;
  if (listed) {
    mkdirSync(listed, { recursive: true });
    writeFileSync(join(listed, `${skipName}.txt`), `skipped: ${skipName} (${why})\n`);
  }
  process.exit(skipCode);
}

// A skip for a package the web tests need and this machine lacks: the reason says what
// installs it, as make check and make test's closing lists then show.
export function SkipForPackage(why) {
  SkipOrFail(`${why}; bash scripts/install-deps.sh web installs it`);
}

export function NeedsPage(pageDir) {
  if (!existsSync(join(pageDir, 'index.html')) || !existsSync(join(pageDir, 'rainfield.wasm')))
    SkipOrFail(`no web build in ${pageDir} (make web)`);
}

// The program's path on the PATH, or ''.
export function Which(name) {
  const found = spawnSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' });
  return found.status === 0 ? found.stdout.trim() : '';
}

// The first of the programs named that is on the PATH and answers --version, or ''.
export function FindProgram(...names) {
  return names.map(Which).find((path) => path && spawnSync(path, ['--version']).status === 0) ||
         '';
}

export async function Puppeteer() {
  try {
    puppeteer ||= (await import('puppeteer-core')).default;
  } catch (e) {
    SkipForPackage(`no puppeteer-core (npm ci in tests/web): ${e.message}`);
  }
  return puppeteer;
}

// The page's build in its folder, Chromium and puppeteer-core.
export async function Needs(pageDir) {
  NeedsPage(pageDir);
  await NeedsBrowser();
}

// Chromium and puppeteer-core, for a page found another way.
export async function NeedsBrowser() {
  chromium = FindProgram('chromium');
  if (!chromium) SkipForPackage('no chromium');
  await Puppeteer();
}

export function FreePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
    server.on('error', reject);
  });
}

// python3 -m http.server on 127.0.0.1, serving the page's folder; ready once it answers.
export async function Serve(dir) {
  const port = await FreePort();
  const server = spawn('python3', ['-m', 'http.server', String(port), '--bind', '127.0.0.1'],
                       { cwd: dir, stdio: 'ignore' });
  // Taken down with the test however it ends, not left serving.
  process.on('exit', () => server.kill());
  const url = `http://127.0.0.1:${port}/`;
  await WaitFor('the page server to answer', async () => {
    try {
      return (await fetch(url)).ok;
    } catch {
      return false;
    }
  });
  return { url, stop: () => server.kill() };
}

// Headless Chromium on SwiftShader's WebGL, nothing fetched from outside, a profile of its own.
// Given an X display (StartXServer), a headed one there instead, its window the screen's size.
export async function Launch(extraArgs = [], display = null) {
  const profile = mkdtempSync(join(tmpdir(), 'rainfield-chromium-'));
  const size = display ? display.size : '1024,768';
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--disable-quic', '--no-default-browser-check', `--user-data-dir=${profile}`,
                `--window-size=${size}`, ...extraArgs];
  if (display) args.push('--window-position=0,0', '--ozone-platform=x11');
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  // Headed, the browser's own warning bars (an automated browser, a flag it does not
  // recommend) would take a strip of the screen; --test-type keeps them away.
  if (display) args.push('--test-type');
  const browser = await puppeteer.launch({
    executablePath: chromium, headless: !display, args, protocolTimeout: 120000,
    ignoreDefaultArgs: display ? ['--enable-automation'] : [],
    defaultViewport: display ? null : { width: 1024, height: 768 },
    env: display ? { ...process.env, DISPLAY: display.name } : process.env });
  const close = async () => {
    await browser.close().catch(() => {});
    rmSync(profile, { recursive: true, force: true });
  };
  return { browser, close };
}

// NOTE: a server that keeps no lock file (weston's, for one) leaves its display looking free
// to -displayfd, and a second server there takes its socket's file but not its abstract
// name, which clients try first: the two tests' clients would meet on one server. So the
// display is chosen here, well above the ones servers pick for themselves, and one whose
// lock, socket and abstract socket are all absent.
function FreeDisplay() {
  const abstract = readFileSync('/proc/net/unix', 'utf8');
  for (;;) {
    const n = 300 + Math.floor(Math.random() * 600);
    if (!existsSync(`/tmp/.X${n}-lock`) && !existsSync(`/tmp/.X11-unix/X${n}`) &&
        !abstract.includes(`@/tmp/.X11-unix/X${n}\n`))
      return n;
  }
}

// Xvfb on a free display: { server, ready (the display's number once it answers) }.
function StartXvfb(screen) {
  const display = FreeDisplay();
  const server = spawn('Xvfb', [`:${display}`, '-displayfd', '3', '-screen', '0', `${screen}x24`,
                                '-nolisten', 'tcp'], { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
  let said = '';
  server.stderr.on('data', (d) => { said += d; });
  process.on('exit', () => server.kill());
  const ready = new Promise((resolve, reject) => {
    let out = '';
    server.stdio[3].on('data', (d) => {
      out += d;
      if (out.includes('\n')) resolve(out.trim());
    });
    server.on('exit', (code) => reject(new Error(`Xvfb :${display} ended with ${code}: ` +
                                                 said.trim().split('\n').pop())));
  });
  return { server, ready };
}

// A private Xvfb of the given size ('1280x720') with openbox on it, for a headed browser: the
// window manager gives the browser its fullscreen and the keyboard's focus (without one where
// 'windowManager' is false). Taken down with the test however it ends.
// { name, size ('1280,720'), width, height, env, X (runs an X client there), stop }.
export async function StartXServer(screen, { windowManager = true } = {}) {
  const tools = windowManager ? ['Xvfb', 'openbox', 'xdotool', 'xprop', 'import'] : ['Xvfb'];
  for (const tool of tools) {
    if (!Which(tool)) SkipForPackage(`no ${tool}`);
  }
  let xvfb = null, number = '';
  const tried = [];
  while (!xvfb) {
    const started = StartXvfb(screen);
    try {
      number = await started.ready;
      xvfb = started.server;
    } catch (e) {
      tried.push(e.message);
      if (tried.length === 5) throw new Error(`Xvfb did not start: ${tried.join('; ')}`);
    }
  }
  const name = `:${number}`;
  const env = { ...process.env, DISPLAY: name };
  const X = (command, args, options = {}) => {
    const r = spawnSync(command, args, { env, ...options });
    if (r.status !== 0) throw new Error(`${command} ${args.join(' ')} failed: ${r.stderr}`);
    return r.stdout;
  };
  // openbox owns the screen once it has set its supporting window.
  // HACK: openbox now and then ends at its start with 1 and not a word, on a loaded machine;
  // it is started again then, up to three times, what it said each time kept for the error.
  let wm = null;
  const wmSaid = [];
  for (let start = 1; windowManager && !wm; ++start) {
    const started = spawn('openbox', [], { env, stdio: ['ignore', 'ignore', 'pipe'] });
    let words = '', ended = null;
    started.stderr.on('data', (d) => { words += d; });
    started.on('exit', (code, signal) => { ended = signal || code; });
    process.on('exit', () => started.kill());
    await WaitFor('openbox to manage the screen', async () => ended !== null ||
      spawnSync('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], { env, encoding: 'utf8' })
        .stdout?.includes('window id'));
    if (ended === null) {
      wm = started;
      break;
    }
    wmSaid.push(`openbox ended with ${ended}${words ? `: ${words.trim()}` : ''}`);
    if (start === 3) throw new Error(`openbox did not start: ${wmSaid.join('; ')}`);
    console.log(`NOTE: ${wmSaid[wmSaid.length - 1]}, before it managed the screen: started again`);
  }
  const [width, height] = screen.split('x').map(Number);
  return { name, size: `${width},${height}`, width, height, env, X,
           stop: () => { wm?.kill(); xvfb.kill(); } };
}

// A real key press from the X server (XTest), held as a finger holds it.
export async function PressXKey(display, key, hold = keyHold) {
  display.X('xdotool', ['keydown', key]);
  await new Promise((r) => setTimeout(r, hold));
  display.X('xdotool', ['keyup', key]);
}

// A key held as PressXKey holds it, with the server's repeat off meanwhile: a loaded machine
// may stretch the hold past the repeat's delay, and a history key (Alt+Left) given twice would
// go back twice.
export async function PressXKeyOnce(display, key) {
  display.X('xset', ['r', 'off']);
  try {
    await PressXKey(display, key);
  } finally {
    display.X('xset', ['r', 'on']);
  }
}

// A key held down on the X server while During() runs, the server repeating its key-down as
// a keyboard does; During's result.
export async function HoldXKey(display, key, During) {
  display.X('xdotool', ['keydown', key]);
  try {
    return await During();
  } finally {
    display.X('xdotool', ['keyup', key]);
  }
}

// The whole screen as the X server shows it: { width, height, data (RGB) }.
export function ScreenPixels(display) {
  const data = display.X('import', ['-window', 'root', '-depth', '8', 'rgb:-'],
                         { maxBuffer: 64 << 20 });
  return { width: display.width, height: display.height, data };
}

// Waits until the condition holds, or fails after the deadline saying what it waited for.
export async function WaitFor(what, condition, deadline = patience) {
  const end = Date.now() + deadline;
  for (;;) {
    if (await condition()) return;
    if (Date.now() > end) throw new Error(`timed out after ${deadline} ms waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 20));
  }
}

// A real key event through the browser's input, held as a finger holds it.
export async function PressKey(page, key, hold = keyHold) {
  await page.keyboard.down(key);
  await new Promise((r) => setTimeout(r, hold));
  await page.keyboard.up(key);
}

export async function Stats(page) {
  return page.evaluate(() => ({ ...WebPage.stats }));
}

// The dialog shown, as { caption, text, buttons }, or null.
export async function Dialog(page) {
  return page.evaluate(() => {
    const d = document.querySelector('.dialog');
    if (!d) return null;
    return { caption: d.querySelector('.caption').textContent,
             text: d.querySelector('.text').textContent,
             buttons: [...d.querySelectorAll('button')].map((b) => b.textContent) };
  });
}

export async function WaitForDialog(page, caption) {
  let dialog = null;
  await WaitFor(`the dialog "${caption}"`, async () => {
    dialog = await Dialog(page);
    return dialog && dialog.caption === caption;
  });
  return dialog;
}

// Waits for 'count' more frames drawn than now.
export async function WaitForFrames(page, count, what = `${count} more frames`) {
  const start = (await Stats(page)).frames;
  await WaitFor(what, async () => (await Stats(page)).frames >= start + count);
}

// The canvas's picture as the page shows it, decoded: { width, height, data (RGBA) }.
export async function CanvasPixels(page) {
  const element = await page.$('#screen canvas:not([hidden])');
  if (!element) throw new Error('no canvas shown');
  return ElementPixels(page, element);
}

// What the page shows where the element lies, whatever is drawn over it, decoded likewise.
export async function ElementPixels(page, element) {
  const png = await element.screenshot({ type: 'png' });
  return page.evaluate(async (b64) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + b64;
    await image.decode();
    const c = new OffscreenCanvas(image.width, image.height);
    const g = c.getContext('2d');
    g.drawImage(image, 0, 0);
    const d = g.getImageData(0, 0, image.width, image.height);
    return { width: d.width, height: d.height, data: Array.from(d.data) };
  }, Buffer.from(png).toString('base64'));
}

// The page's title while a window is up: the window's own, with rainfield's name beside it.
export const nameInTitle = ' \u2014 rainfield';
export const TitleOf = (windowTitle) => windowTitle + nameInTitle;

// What the page shows: its canvases, the title (the window's own, where the page's title is
// that with rainfield's name beside it: pageTitle is the whole), fullscreen, the canvas's size
// and box.
export async function Shown(page) {
  const s = await page.evaluate(() => {
    const canvases = [...document.querySelectorAll('#screen canvas')];
    const shown = canvases.filter((c) => !c.hidden);
    const c = shown[0];
    const box = c ? c.getBoundingClientRect() : null;
    return { canvases: canvases.length, shown: shown.length, pageTitle: document.title,
             fullscreen: document.fullscreenElement ? document.fullscreenElement.id : null,
             width: c ? c.width : 0, height: c ? c.height : 0,
             boxWidth: box ? box.width : 0, boxHeight: box ? box.height : 0,
             boxLeft: box ? box.left : 0, boxTop: box ? box.top : 0,
             viewWidth: innerWidth, viewHeight: innerHeight, scale: devicePixelRatio,
             // The pointer the visitor sees over the middle of the picture.
             pointer: box ? getComputedStyle(document.elementFromPoint(
               box.left + box.width / 2, box.top + box.height / 2)).cursor : '' };
  });
  const named = s.pageTitle.endsWith(nameInTitle);
  s.title = named ? s.pageTitle.slice(0, -nameInTitle.length)
    : s.shown ? `${s.pageTitle} (without rainfield's name beside it)` : s.pageTitle;
  return s;
}

export async function WaitForShown(page, what, condition) {
  let s = null;
  await WaitFor(what, async () => condition((s = await Shown(page))));
  return s;
}

// The share of the canvas covered by the lit surface: bluish pixels.
export const Lit = (d, i) => d[i + 2] > 40 && d[i + 2] > d[i] + 20;
export function SurfaceShare(pixels) {
  let lit = 0;
  const d = pixels.data;
  for (let i = 0; i < d.length; i += 4) {
    if (Lit(d, i)) ++lit;
  }
  return lit / (pixels.width * pixels.height);
}

// The share of black within the surface, row by row between its first and last lit pixel: 0
// when it is drawn filled (its darkest side still has the ambient light), a fifth and more
// between the lines of the wireframe, at every angle of the swing.
export function Holes(pixels) {
  const { width, data: d } = pixels;
  let span = 0, holes = 0;
  for (let y = 0; y < pixels.height; ++y) {
    let first = -1, last = -1;
    for (let x = 0; x < width; ++x) {
      if (Lit(d, 4 * (y * width + x))) {
        if (first < 0) first = x;
        last = x;
      }
    }
    for (let x = first; first >= 0 && x <= last; ++x) {
      const i = 4 * (y * width + x);
      ++span;
      if (Math.max(d[i], d[i + 1], d[i + 2]) < 10) ++holes;
    }
  }
  return span ? holes / span : 0;
}

// The raindrops in the air: the patches of the drops' colour (dropLevels, unlit, drawn over
// everything), which nothing else in the picture comes near, each patch of touching pixels
// counted once.
export function Drops(pixels) {
  const { width, height, data: d } = pixels;
  const grey = (i) => Math.abs(d[i] - dropLevels[0]) <= 8 &&
                      Math.abs(d[i + 1] - dropLevels[1]) <= 8 &&
                      Math.abs(d[i + 2] - dropLevels[2]) <= 8;
  const seen = new Uint8Array(width * height);
  let drops = 0;
  for (let start = 0; start < width * height; ++start) {
    if (seen[start] || !grey(4 * start)) continue;
    ++drops;
    const stack = [start];
    seen[start] = 1;
    while (stack.length) {
      const p = stack.pop();
      const x = p % width, y = (p - x) / width;
      for (let dy = -1; dy <= 1; ++dy) {
        for (let dx = -1; dx <= 1; ++dx) {
          const u = x + dx, v = y + dy, q = v * width + u;
          if (u < 0 || u >= width || v < 0 || v >= height || seen[q] || !grey(4 * q)) continue;
          seen[q] = 1;
          stack.push(q);
        }
      }
    }
  }
  return drops;
}

// The very frame the canvas is about to show, with its number and the page's time of it
// (performance.now()): taken in an animation frame
// after the program's own, which has drawn the frame by then. The visitor sees these pixels.
// Its pixels come as base64, which every browser's protocol carries quickly, where an array
// of numbers is slow over WebDriver BiDi.
export async function FramePicture(page) {
  const picture = await page.evaluate(() => new Promise((resolve) => {
    requestAnimationFrame((at) => {
      const c = document.querySelector('#screen canvas:not([hidden])');
      const copy = new OffscreenCanvas(c.width, c.height);
      const g = copy.getContext('2d');
      g.drawImage(c, 0, 0);
      const d = g.getImageData(0, 0, c.width, c.height);
      let bytes = '';
      for (let i = 0; i < d.data.length; i += 0x8000)
        bytes += String.fromCharCode.apply(null, d.data.subarray(i, i + 0x8000));
      resolve({ width: d.width, height: d.height, data: btoa(bytes),
                frame: WebPage.stats.frames, at });
    });
  }));
  return { ...picture, data: Buffer.from(picture.data, 'base64') };
}

// The shown window's context lost as a browser loses it (WEBGL_lose_context), the extension
// kept in the page for its return; 'again', when set, loses it once more as soon as it is
// back, before the program draws a frame in it.
export async function LoseContext(page, again = false) {
  const lost = (await Stats(page)).contextsLost;
  await page.evaluate((again) => {
    const c = document.querySelector('#screen canvas:not([hidden])');
    window.lose = c.getContext('webgl').getExtension('WEBGL_lose_context');
    if (again) c.addEventListener('webglcontextrestored', () => window.lose.loseContext(),
                                  { once: true });
    window.lose.loseContext();
  }, again);
  await WaitFor('the context lost', async () => (await Stats(page)).contextsLost > lost);
}

// The browser giving the context back, and the first frame drawn after it.
export async function GiveContextBack(page) {
  const before = (await Stats(page)).restored || 0;
  await page.evaluate(() => window.lose.restoreContext());
  let s = null;
  await WaitFor('a frame drawn after the context came back', async () =>
    (s = await Stats(page)).restored > before && s.redrawn > 0);
  return s;
}

// The context given back: the surface drawn again, and the frame after that one; with the
// page's time of the return (NaN if the browser never gave it back).
export async function RestoreContext(page) {
  const before = (await Stats(page)).restored || 0;
  await page.evaluate(() => window.lose.restoreContext());
  let first = null;
  await WaitFor('the surface drawn again once the context is given back', async () =>
    SurfaceShare(first = await FramePicture(page)) > 0.05);
  let next = first;
  await WaitFor('the next frame after it', async () =>
    (next = await FramePicture(page)).frame > first.frame);
  const { restored } = await Stats(page);
  return { first, next, restored: restored > before ? restored : NaN };
}

// The page's word that the graphics are gone, as the visitor sees it, or null.
export async function LostNote(page) {
  return page.evaluate(() => {
    const line = document.getElementById('graphics-lost');
    if (!line) return null;
    const at = line.getBoundingClientRect(), box = document.getElementById('screen')
      .getBoundingClientRect();
    const x = at.left + at.width / 2, y = at.top + at.height / 2;
    const again = [...line.parentElement.querySelectorAll('button')]
      .find((b) => b.textContent === 'Start again');
    return { text: line.textContent, again: !!again, on: document.elementFromPoint(x, y) === line,
             inWindow: x > box.left && x < box.right && y > box.top && y < box.bottom };
  });
}
export const lostText = 'The browser has taken the graphics away from this page. rainfield ' +
                        'goes on when they come back.';

// The share of pixels that differ at all between two pictures.
export function Moved(a, b) {
  let moved = 0;
  for (let i = 0; i < a.data.length; i += 4) {
    if (a.data[i] !== b.data[i] || a.data[i + 1] !== b.data[i + 1] ||
        a.data[i + 2] !== b.data[i + 2])
      ++moved;
  }
  return moved / (a.width * a.height);
}

// The page's word that the program has ended, with where it stands and the title, or null.
export async function Ended(page) {
  return page.evaluate(() => {
    const e = document.getElementById('ended');
    return e ? { text: e.textContent, again: !!document.getElementById('again'),
                 canvases: document.querySelectorAll('#screen canvas').length,
                 code: WebPage.stats.code, fullscreen: !!document.fullscreenElement,
                 title: document.title, ...Where() } : null;
    // The middle of the ended line within the 512 x 384 box the window had.
    function Where() {
      const at = e.getBoundingClientRect(), box = document.getElementById('screen')
        .getBoundingClientRect();
      const x = at.left + at.width / 2, y = at.top + at.height / 2;
      return { at: { x, y }, inWindow: box.width >= 512 && box.height >= 384 &&
               x > box.left && x < box.right && y > box.top && y < box.bottom };
    }
  });
}

export async function WaitForEnd(page) {
  let e = null;
  await WaitFor('the page to say the program has ended', async () => (e = await Ended(page)));
  return e;
}

// Where the tests leave their pictures (make test gives the build tree's folder).
export const picturesDir = process.env.RAINFIELD_WEB_PICTURES || '/tmp';

// A test program's end: the page's folder served, each case whose name holds the filter run
// (RunCases) with Run given the server too; exits with 1 if any case failed, else 0.
export async function ServeAndRunCases(pageDir, cases, filter, Launch, Run) {
  const server = await Serve(pageDir);
  let failed = 1;
  try {
    failed = await RunCases(cases, filter, Launch,
                            (c, browser, launched) => Run(c, browser, launched, server));
  } finally {
    server.stop();
  }
  process.exit(failed ? 1 : 0);
}

// Runs each case whose name holds the filter, each in a browser of its own: Launch(case) gives
// { browser, close, ... }, which Run(case, browser, launched) drives. The number that failed.
export async function RunCases(cases, filter, Launch, Run) {
  let failed = 0;
  for (const c of cases.filter((c) => c.name.includes(filter))) {
    const started = Date.now();
    const launched = await Launch(c);
    try {
      await Run(c, launched.browser, launched);
      console.log(`PASS  ${c.name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
    } catch (e) {
      ++failed;
      console.log(`FAIL  ${c.name}: ${e.message}`);
    } finally {
      await launched.close();
    }
  }
  return failed;
}

// The pointer on the water, for the tests in every engine. The steps of shading in the square of the given half-width around
// a point of a picture (RGBA, from the top left), where a splash on a calm surface makes sharp
// ones, and the place they centre on.
export function StepsAround(p, x, y, half) {
  const at = (c, r) => {
    const i = (r * p.width + c) * 4;
    return p.data[i] + p.data[i + 1] + p.data[i + 2];
  };
  // A falling drop's grey line is no step of the surface's shading.
  const line = (c, r) => {
    const i = (r * p.width + c) * 4, d = p.data;
    return d[i] === d[i + 1] && d[i + 1] === d[i + 2] && d[i] > 90 && d[i] < 170;
  };
  let sum = 0, sx = 0, sy = 0;
  for (let r = Math.max(Math.round(y - half), 0); r <= y + half && r + 1 < p.height; ++r) {
    for (let c = Math.max(Math.round(x - half), 0); c <= x + half && c + 1 < p.width; ++c) {
      if (line(c, r) || line(c + 1, r) || line(c, r + 1)) continue;
      const step = Math.abs(at(c + 1, r) - at(c, r)) + Math.abs(at(c, r + 1) - at(c, r));
      sum += step;
      sx += step * (c + 0.5);
      sy += step * (r + 0.5);
    }
  }
  return { sum, x: sum ? sx / sum : x, y: sum ? sy / sum : y };
}

// Where a point of the program's window (its client pixels) lies on the page and in the
// canvas's buffer.
export async function WindowPoint(page, x, y) {
  const s = await Shown(page);
  const toPage = s.boxWidth / 512, toBuffer = s.width / 512;
  return { pageX: s.boxLeft + (x + 0.5) * toPage, pageY: s.boxTop + (y + 0.5) * toPage,
           bufferX: (x + 0.5) * toBuffer, bufferY: (y + 0.5) * toBuffer, toBuffer };
}

// Presses at a point of the window (Press, given the point on the page) and waits for the
// splash: it shows there before it shows anywhere 40 window pixels around, and centred within
// 'within' of them, 5 unless given.
export async function SplashesThere(page, x, y, Press, within = 5) {
  const w = await WindowPoint(page, x, y);
  const k = w.toBuffer;
  const places = [[w.bufferX, w.bufferY]];
  for (let i = 0; i < 8; ++i) {
    places.push([w.bufferX + 40 * k * Math.cos(i * Math.PI / 4),
                 w.bufferY + 40 * k * Math.sin(i * Math.PI / 4)]);
  }
  const before = await FramePicture(page);
  const calm = places.map(([px, py]) => StepsAround(before, px, py, 16 * k).sum);
  await Press(w.pageX, w.pageY);
  let first = -1, centre = null;
  await WaitFor(`a splash near ${x},${y}`, async () => {
    const p = await FramePicture(page);
    first = places.findIndex(([px, py], i) => StepsAround(p, px, py, 16 * k).sum >
                                              calm[i] + 2000 * k);
    if (first >= 0) centre = StepsAround(p, w.bufferX, w.bufferY, 16 * k);
    return first >= 0;
  });
  if (first !== 0) {
    throw new Error(`expected the splash shown first at ${x},${y}, not near ` +
                    `${(places[first][0] / k).toFixed(0)},${(places[first][1] / k).toFixed(0)}`);
  }
  const off = Math.hypot(centre.x - w.bufferX, centre.y - w.bufferY) / k;
  if (off > within) {
    throw new Error(`expected the splash centred within ${within} pixels of ${x},${y}, not ` +
                    off.toFixed(1));
  }
}

const pageFiles = fileURLToPath(new URL('../../platform/web/page_files.cmake', import.meta.url));
const workerSource = fileURLToPath(new URL('../../platform/web/service-worker.js',
                                           import.meta.url));

// A new build in a copy of the page's folder: index.html and rainfield.js changed, each
// marked "new" (a meta test-mark, window.testMark), and the worker written again as the build
// writes it, so that a kept page finds a new version.
export function WriteNewBuild(top) {
  const index = readFileSync(join(top, 'index.html'), 'utf8');
  writeFileSync(join(top, 'index.html'),
                index.replace('<head>', '<head>\n<meta name="test-mark" content="new">'));
  appendFileSync(join(top, 'rainfield.js'), '\nwindow.testMark = "new";\n');
  const made = spawnSync('cmake', [`-DPAGE=${top}`, `-DWORKER=${workerSource}`, '-P', pageFiles],
                         { encoding: 'utf8' });
  if (made.status !== 0) {
    throw new Error(`expected page_files.cmake to write the worker again: ${made.stderr}`);
  }
}
