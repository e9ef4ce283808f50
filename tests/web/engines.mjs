// Firefox ESR and WebKit, each headed on a private Xvfb (StartXServer) and driven as the tests
// drive Chromium: a page handle whose evaluate(fn, ...args) runs fn in the page (awaiting a
// promise it returns), goto(url), Press(key), a key held 0.25 s, and Click(x, y), the left
// button at a point of the page, so that the harness's Stats, WaitForDialog, Shown,
// FramePicture and the rest work on either. Keys are named as puppeteer names them.
//   firefox: Debian's firefox-esr through puppeteer-core over WebDriver BiDi, a fresh profile
//            of puppeteer's (whose preferences point the browser's own services nowhere).
//            Headless it has no WebGL here; headed it draws with Mesa's llvmpipe.
//   webkit:  Debian's WebKitWebDriver driving the MiniBrowser started with --automation, over
//            the W3C WebDriver protocol spoken with node's fetch; WebGL 1.0 on Mesa. It has
//            no headless mode.
//   chromium: Debian's Chromium headed through puppeteer-core, as the harness launches it.
// Each Needs() skips (77) where its browser is missing, and fails instead under CI.
import * as h from './harness.mjs';
import { spawn } from 'node:child_process';
import { existsSync, readdirSync } from 'node:fs';
import { join } from 'node:path';

const firefox = {
  name: 'Firefox ESR',
  executable: '',
  async Needs() {
    firefox.executable = h.FindProgram('firefox-esr', 'firefox');
    if (!firefox.executable) h.SkipForPackage('no firefox-esr');
    firefox.puppeteer = await h.Puppeteer();
  },
  async Launch(display) {
    let browser = null;
    try {
      browser = await firefox.puppeteer.launch({
        browser: 'firefox', protocol: 'webDriverBiDi', executablePath: firefox.executable,
        headless: false, defaultViewport: null, protocolTimeout: 120000,
        args: [`--width=${display.width}`, `--height=${display.height}`],
        env: { ...process.env, DISPLAY: display.name } });
    } catch (e) {
      h.SkipOrFail(`${firefox.executable} could not start: ${e.message}`);
    }
    const page = (await browser.pages())[0] || (await browser.newPage());
    page.Press = (key) => h.PressKey(page, key);
    page.Click = async (x, y) => {
      await page.mouse.move(x, y);
      await page.mouse.down();
      await new Promise((r) => setTimeout(r, 100));
      await page.mouse.up();
    };
    return { page, close: () => browser.close().catch(() => {}) };
  },
};

// The W3C WebDriver's code points for the keys the tests press.
const webDriverKeys = { Escape: '\uE00C', Enter: '\uE006' };
for (let i = 1; i <= 12; ++i) webDriverKeys[`F${i}`] = String.fromCharCode(0xE030 + i);

// Debian's MiniBrowser is no program on the PATH but lies among libwebkit2gtk-4.1-0's files.
function MiniBrowser() {
  const places = ['/usr/libexec/webkit2gtk-4.1'];
  for (const lib of ['/usr/lib', '/usr/lib64']) {
    if (!existsSync(lib)) continue;
    places.push(join(lib, 'webkit2gtk-4.1'));
    for (const arch of readdirSync(lib)) places.push(join(lib, arch, 'webkit2gtk-4.1'));
  }
  return places.map((p) => join(p, 'MiniBrowser')).find((p) => existsSync(p)) || '';
}

const webkit = {
  name: 'WebKit',
  driver: '',
  miniBrowser: '',
  async Needs() {
    // NOTE: WebKitWebDriver has no --version: it answers one with its usage and 1.
    webkit.driver = h.Which('WebKitWebDriver');
    if (!webkit.driver) h.SkipForPackage('no WebKitWebDriver (webkit2gtk-driver)');
    webkit.miniBrowser = MiniBrowser();
    if (!webkit.miniBrowser) h.SkipForPackage('no MiniBrowser (libwebkit2gtk-4.1-0)');
  },
  async Launch(display) {
    const port = await h.FreePort();
    const driver = spawn(webkit.driver, [`--port=${port}`, '--host=local'],
                         { env: { ...process.env, DISPLAY: display.name },
                           stdio: ['ignore', 'ignore', 'pipe'] });
    let said = '';
    driver.stderr.on('data', (d) => { said += d; });
    process.on('exit', () => driver.kill());
    const base = `http://127.0.0.1:${port}`;
    const Call = async (method, path, body) => {
      const r = await fetch(base + path, {
        method, headers: { 'content-type': 'application/json; charset=utf-8' },
        body: body === undefined ? undefined : JSON.stringify(body) });
      const answer = await r.json();
      if (!r.ok) {
        throw new Error(`WebDriver ${method} ${path} failed: ${answer.value?.error}: ` +
                        `${answer.value?.message}`);
      }
      return answer.value;
    };
    let session = null;
    try {
      await h.WaitFor('WebKitWebDriver to answer', async () => {
        try {
          return (await fetch(`${base}/status`)).ok;
        } catch {
          return false;
        }
      });
      session = await Call('POST', '/session', { capabilities: { alwaysMatch: {
        browserName: 'MiniBrowser',
        'webkitgtk:browserOptions': { binary: webkit.miniBrowser, args: ['--automation'] } } } });
    } catch (e) {
      driver.kill();
      h.SkipOrFail(`WebKit could not start: ${e.message} ${said.trim()}`);
    }
    const at = `/session/${session.sessionId}`;
    const page = {
      goto: (url) => Call('POST', `${at}/url`, { url }),
      // The history's way back and forward, as the browser's buttons go: each answered only
      // once the page gone to is there.
      back: () => Call('POST', `${at}/back`, {}),
      forward: () => Call('POST', `${at}/forward`, {}),
      // The script's result, or its error thrown here; a promise it returns is awaited.
      evaluate: async (fn, ...args) => {
        const script = `const done = arguments[arguments.length - 1];
          const args = Array.prototype.slice.call(arguments, 0, -1);
          Promise.resolve().then(() => (${fn}).apply(null, args)).then(
            (value) => done({ value: value === undefined ? null : value }),
            (e) => done({ error: String(e && e.stack || e) }));`;
        const r = await Call('POST', `${at}/execute/async`, { script, args });
        if (r.error) throw new Error(`evaluate failed in the page: ${r.error}`);
        return r.value;
      },
      // NOTE: a key sent with no pause between its down and up was lost two times in three.
      Press: (key) => {
        const value = webDriverKeys[key];
        if (!value) throw new Error(`no WebDriver key for ${key}`);
        return Call('POST', `${at}/actions`, { actions: [{ type: 'key', id: 'keyboard', actions: [
          { type: 'keyDown', value }, { type: 'pause', duration: h.keyHold },
          { type: 'keyUp', value }] }] });
      },
      // The left button pressed and let go at a point of the page, held 0.1 s.
      Click: (x, y) => Call('POST', `${at}/actions`, { actions: [{ type: 'pointer', id: 'mouse',
        parameters: { pointerType: 'mouse' }, actions: [
          { type: 'pointerMove', origin: 'viewport', x: Math.round(x), y: Math.round(y) },
          { type: 'pointerDown', button: 0 }, { type: 'pause', duration: 100 },
          { type: 'pointerUp', button: 0 }] }] }),
    };
    const close = async () => {
      await Call('DELETE', at).catch(() => {});
      driver.kill();
    };
    return { page, close };
  },
};

// Chromium headed, for what headless Chromium does not do: act on the browser's own keys.
const chromium = {
  name: 'Chromium',
  async Needs() {
    await h.NeedsBrowser();
  },
  async Launch(display) {
    const { browser, close } = await h.Launch([], display);
    const page = (await browser.pages())[0] || (await browser.newPage());
    page.Press = (key) => h.PressKey(page, key);
    return { page, close };
  },
};

export const engines = { firefox, webkit, chromium };

// A test's main: runs its cases (those whose engines name the engine, or that name none) in
// the engine its command line names, `node TEST.mjs ENGINE PAGE_DIR [CASE-SUBSTRING]`, each in
// a browser of its own on an X server of its own, on the page served afresh. A case's run is
// given (page, display, engineName, server, pageDir).
export async function RunEngineCases(testName, cases) {
  const [engineName, pageDir, filter = ''] = process.argv.slice(2);
  const engine = engines[engineName];
  if (!engine) {
    console.error(`usage: node ${testName}.mjs ${Object.keys(engines).join('|')} PAGE_DIR [CASE]`);
    process.exit(2);
  }
  h.NameSkips(`${testName}_${engineName}`);
  h.NeedsPage(pageDir);
  await engine.Needs();
  await h.ServeAndRunCases(pageDir, cases.filter((c) => !c.engines ||
                                                 c.engines.includes(engineName)), filter,
  async () => {
    const display = await h.StartXServer('1024x768');
    const { page, close } = await engine.Launch(display);
    return { browser: page, close: async () => { await close(); display.stop(); }, display };
  }, async (c, page, { display }, server) => {
    await page.goto(server.url);
    await c.run(page, display, engineName, server, pageDir);
  });
}
