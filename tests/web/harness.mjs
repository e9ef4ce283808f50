// What the web tests and benchmarks share: the page served on 127.0.0.1 by a server of their
// own, Debian's Chromium headless with a fresh profile, real key events held as a finger holds
// them, waits for conditions with deadlines, and the canvas's pixels.
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, rmSync, existsSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import net from 'node:net';

export const skipCode = 77;
// How long a wait may take before it fails: generous, as a loaded two-core machine is slow.
export const patience = 30000;
export const keyHold = 250;

let puppeteer = null;
let chromium = '';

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
    const name = basename(process.argv[1], '.mjs');
    mkdirSync(listed, { recursive: true });
    writeFileSync(join(listed, `${name}.txt`), `skipped: ${name} (${why})\n`);
  }
  process.exit(skipCode);
}

// The page's build in its folder, Chromium and puppeteer-core.
export async function Needs(pageDir) {
  if (!existsSync(join(pageDir, 'index.html')) || !existsSync(join(pageDir, 'rainfield.wasm')))
    SkipOrFail(`no web build in ${pageDir} (make web)`);
  await NeedsBrowser();
}

// Chromium and puppeteer-core, for a page found another way.
export async function NeedsBrowser() {
  const found = spawnSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' });
  chromium = found.status === 0 ? found.stdout.trim() : '';
  if (!chromium || spawnSync(chromium, ['--version']).status !== 0) SkipOrFail('no chromium');
  try {
    puppeteer = (await import('puppeteer-core')).default;
  } catch (e) {
    SkipOrFail(`no puppeteer-core (npm ci in tests/web): ${e.message}`);
  }
}

function FreePort() {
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

// A private Xvfb of the given size ('1280x720') with openbox on it, for a headed browser: the
// window manager gives the browser its fullscreen and the keyboard's focus. Taken down with
// the test however it ends. { name, size ('1280,720'), width, height, X (runs an X client
// there), stop }.
export async function StartXServer(screen) {
  for (const tool of ['Xvfb', 'openbox', 'xdotool', 'xprop', 'import']) {
    if (spawnSync('sh', ['-c', `command -v ${tool}`]).status !== 0) SkipOrFail(`no ${tool}`);
  }
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${screen}x24`, '-nolisten',
                              'tcp'], { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
  let said = '';
  xvfb.stderr.on('data', (d) => { said += d; });
  process.on('exit', () => xvfb.kill());
  const number = await new Promise((resolve, reject) => {
    let out = '';
    xvfb.stdio[3].on('data', (d) => {
      out += d;
      if (out.includes('\n')) resolve(out.trim());
    });
    xvfb.on('exit', (code) => reject(new Error(`Xvfb ended with ${code}: ${said}`)));
  });
  const name = `:${number}`;
  const env = { ...process.env, DISPLAY: name };
  const wm = spawn('openbox', [], { env, stdio: ['ignore', 'ignore', 'pipe'] });
  let wmSaid = '';
  wm.stderr.on('data', (d) => { wmSaid += d; });
  wm.on('exit', (code, signal) => { wmSaid += `(openbox ended: ${signal || code})`; });
  process.on('exit', () => wm.kill());
  const X = (command, args, options = {}) => {
    const r = spawnSync(command, args, { env, ...options });
    if (r.status !== 0) throw new Error(`${command} ${args.join(' ')} failed: ${r.stderr}`);
    return r.stdout;
  };
  // openbox owns the screen once it has set its supporting window.
  await WaitFor('openbox to manage the screen', async () =>
    spawnSync('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], { env, encoding: 'utf8' })
      .stdout?.includes('window id'))
    .catch((e) => { throw new Error(`${e.message} (openbox said: ${wmSaid || 'nothing'})`); });
  const [width, height] = screen.split('x').map(Number);
  return { name, size: `${width},${height}`, width, height, X,
           stop: () => { wm.kill(); xvfb.kill(); } };
}

// A real key press from the X server (XTest), held as a finger holds it.
export async function PressXKey(display, key, hold = keyHold) {
  display.X('xdotool', ['keydown', key]);
  await new Promise((r) => setTimeout(r, hold));
  display.X('xdotool', ['keyup', key]);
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
