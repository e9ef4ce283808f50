// The page a visitor keeps, in headless Chromium: served from a deep path and kept by its
// service worker, it starts with the server stopped, on a reload and in a new tab; a changed
// file gives the new version at the next load after the worker found it, never a mix of two;
// Chromium finds nothing against installing it; opened from a file, as the unpacked .zip is,
// it asks its question and draws; and it says what it is, its name in the title beside the
// window's, an icon, a description and a line for a visitor that neither moves nor covers the
// picture and is not there in fullscreen.
// Usage: node keep_test.mjs PAGE_DIR [CASE-SUBSTRING]
// Skips (77) where the page, Chromium or puppeteer-core is missing, and fails instead under CI.
import * as h from './harness.mjs';
import { cpSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const startCaption = 'Start FullScreen?';

function Check(condition, what) {
  if (!condition) throw new Error(`expected ${what}`);
}

// A copy of the page's folder of its own, at the given depth below a folder to serve.
function CopyOfThePage(pageDir, path = '') {
  const top = mkdtempSync(join(tmpdir(), 'rainfield-kept-'));
  process.on('exit', () => rmSync(top, { recursive: true, force: true }));
  const folder = join(top, path);
  mkdirSync(folder, { recursive: true });
  cpSync(pageDir, folder, { recursive: true });
  return { top, folder };
}

// The share of the picture that is lit: the surface, under the black sky.
async function LitShare(page) {
  const p = await h.CanvasPixels(page);
  let lit = 0;
  for (let i = 0; i < p.data.length; i += 4) if (h.Lit(p.data, i)) ++lit;
  return lit / (p.width * p.height);
}

// The question asked, answered No, and the window drawing the surface.
async function AsksAndDraws(page, what) {
  await h.WaitForDialog(page, startCaption);
  await h.PressKey(page, 'Escape');
  await h.WaitForFrames(page, 5, `the first frames after No (${what})`);
  const lit = await LitShare(page);
  Check(lit > 0.1, `${what}: the surface drawn, over a tenth of the picture, not ${lit}`);
}

// The page served from the folder in a new tab, asking its question, for the steps; the
// server stopped after them, however they went.
async function AskingTab(browser, dir, Steps) {
  const server = await h.Serve(dir);
  try {
    const tab = await browser.newPage();
    await tab.goto(server.url);
    await h.WaitForDialog(tab, startCaption);
    await Steps(tab);
  } finally {
    server.stop();
  }
}

// The page's service worker active and its version's cache complete.
async function WorkerActive(page) {
  await h.WaitFor('the service worker active, its cache made', () => page.evaluate(async () => {
    const r = await navigator.serviceWorker.getRegistration();
    return !!(r && r.active && r.active.state === 'activated' && !r.installing && !r.waiting &&
              (await caches.keys()).some((n) => n.startsWith('rainfield-')));
  }));
}

// What a load gave: the marks that a changed index.html and rainfield.js carry, and the kept
// versions' caches.
async function Marks(page) {
  return page.evaluate(async () => ({
    page: document.querySelector('meta[name="test-mark"]')?.content || 'old',
    script: window.testMark || 'old',
    controlled: !!navigator.serviceWorker.controller,
    caches: (await caches.keys()).filter((n) => n.startsWith('rainfield-')) }));
}

const cases = [
  { name: 'served from a deep path and kept, with the server stopped a reload and a new tab ' +
          'ask the question and draw',
    async run(browser, pageDir) {
      const { top } = CopyOfThePage(pageDir, 'a/deep/path/rainfield');
      const server = await h.Serve(top);
      try {
        const url = `${server.url}a/deep/path/rainfield/`;
        const tab = await browser.newPage();
        await tab.goto(url);
        await AsksAndDraws(tab, 'served');
        await WorkerActive(tab);
        const scope = await tab.evaluate(async () =>
          (await navigator.serviceWorker.getRegistration()).scope);
        Check(scope === url, `the worker's scope the page's folder, ${url}, not ${scope}`);
        server.stop();
        await h.WaitFor('the server to have stopped', async () => {
          try {
            await fetch(url);
            return false;
          } catch {
            return true;
          }
        });
        await tab.reload();
        await AsksAndDraws(tab, 'reloaded with the server stopped');
        Check((await Marks(tab)).controlled, 'the reloaded page in the worker\'s control');
        const other = await browser.newPage();
        await other.goto(`${url}?from=a-bookmark`);
        await AsksAndDraws(other, 'a new tab with a query, the server stopped');
      } finally {
        server.stop();
      }
    } },

  { name: 'a changed file gives the new version at the next load after it is found, ' +
          'each load wholly of one version',
    async run(browser, pageDir) {
      const { top } = CopyOfThePage(pageDir);
      await AskingTab(browser, top, async (tab) => {
        await WorkerActive(tab);
        const first = await Marks(tab);
        // (A second on, as a server tells a file's time in whole seconds: a file changed within
        // the second the worker was fetched would be taken for unchanged.)
        await new Promise((r) => setTimeout(r, 1100));
        // A new build: index.html and rainfield.js changed, the worker written again as the
        // build writes it.
        h.WriteNewBuild(top);
        const loads = [];
        for (let i = 0; i < 2; ++i) {
          await tab.reload();
          await h.WaitForDialog(tab, startCaption);
          if (i === 0) {
            // Found at this load: the new worker installs, hears that this page has its files,
            // and takes over.
            await h.WaitFor('the new version to take over', async () => {
              const m = await Marks(tab);
              return m.caches.length === 1 && !first.caches.includes(m.caches[0]) &&
                     await tab.evaluate(async () => {
                       const r = await navigator.serviceWorker.getRegistration();
                       return !r.installing && !r.waiting && r.active.state === 'activated';
                     });
            });
          }
          loads.push(await Marks(tab));
        }
        console.log(`      loads: ${JSON.stringify(loads.map((l) => [l.page, l.script]))}`);
        Check(loads.every((l) => l.page === l.script),
              `each load of one version, not ${JSON.stringify(loads)}`);
        Check(loads[0].page === 'old' && loads[0].controlled,
              'the load that finds the new version still the old one, from the worker');
        Check(loads[1].page === 'new' && loads[1].controlled,
              `the next load the new version, not ${loads[1].page}`);
        await h.PressKey(tab, 'Escape');
        await h.WaitForFrames(tab, 5, 'the new version drawing');
      });
    } },

  { name: 'Chromium finds nothing against installing it: the manifest, its icons and the worker',
    async run(browser, pageDir) {
      await AskingTab(browser, pageDir, async (tab) => {
        await WorkerActive(tab);
        const cdp = await tab.createCDPSession();
        const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
        Check(installabilityErrors.length === 0,
              `no installability error, not ${JSON.stringify(installabilityErrors)}`);
        const manifest = await cdp.send('Page.getAppManifest');
        Check(manifest.errors.length === 0, `a manifest without errors, not ` +
              JSON.stringify(manifest.errors));
        const m = JSON.parse(manifest.data);
        Check(m.name === 'rainfield' && m.short_name === 'rainfield' && m.display === 'fullscreen' &&
              m.icons.some((i) => i.sizes === '256x256'),
              `the name, the short name, fullscreen and a 256 px icon, not ${manifest.data}`);
      });
    } },

  { name: 'opened from a file, as the unpacked .zip is, it asks its question and draws after No',
    async run(browser, pageDir) {
      const { folder } = CopyOfThePage(pageDir);
      const tab = await browser.newPage();
      const said = [];
      tab.on('console', (m) => said.push(m.text()));
      await tab.goto(pathToFileURL(join(folder, 'index.html')).href);
      await AsksAndDraws(tab, 'from a file');
      Check(h.TitleOf('Purlen 1.2') === await tab.title(), 'the window\'s title');
      // Yes there: fullscreen without the keyboard lock, which a file's origin may not take.
      await tab.reload();
      await h.WaitForDialog(tab, startCaption);
      await h.PressKey(tab, 'Enter');
      await h.WaitForShown(tab, 'fullscreen from a file', (s) => s.fullscreen === 'screen');
      Check(said.some((t) => /keyboard\.lock skipped/.test(t)),
            `the keyboard lock said to be skipped, not ${JSON.stringify(said)}`);
    } },

  { name: 'it says what it is: the title, an icon, a description, and a line that moves and ' +
          'covers nothing, not in fullscreen',
    async run(browser, pageDir) {
      await AskingTab(browser, pageDir, async (tab) => {
        const head = await tab.evaluate(async () => {
          const icon = document.querySelector('link[rel="icon"]');
          const answer = icon && await fetch(icon.href);
          const bytes = answer && answer.ok ? new Uint8Array(await answer.arrayBuffer()) : [];
          return { title: document.title, png: bytes[1] === 0x50 && bytes[2] === 0x4E,
                   icon: icon?.getAttribute('href'),
                   description: document.querySelector('meta[name="description"]')?.content };
        });
        Check(head.title === 'rainfield', `the title "rainfield" at the question, not ${head.title}`);
        Check(head.png, `an icon of the project's, a PNG, not ${head.icon}`);
        Check(/^rainfield: a liquid surface under rain/.test(head.description || ''),
              `a description, not "${head.description}"`);
        await h.PressKey(tab, 'Escape');
        await h.WaitForFrames(tab, 5, 'the first frames after No');
        const title = await tab.title();
        Check(title === 'Purlen 1.2 \u2014 rainfield', `the title "Purlen 1.2 \u2014 rainfield", ` +
              `not "${title}"`);
        // The line shown, saying what this is, that the water answers a click or a tap and
        // where the keys are, clear of the picture and the keys.
        const Line = () => tab.evaluate(() => {
          const about = document.getElementById('about');
          const a = about.getBoundingClientRect();
          const Meets = (e) => {
            const b = e.getBoundingClientRect();
            return a.top < b.bottom && a.bottom > b.top && a.left < b.right && a.right > b.left;
          };
          const at = document.elementFromPoint(a.left + a.width / 2, a.top + a.height / 2);
          return { text: about.textContent.replace(/\s+/g, ' '), shown: a.height > 0 && !about.hidden,
                   seen: at === about,
                   clear: !Meets(document.getElementById('screen')) &&
                          !Meets(document.getElementById('keys')) };
        });
        const line = await Line();
        Check(line.shown && line.seen && line.clear,
              `the line shown, on top, clear of the picture and the keys: ${JSON.stringify(line)}`);
        Check(/liquid surface under rain/.test(line.text) && /click or a tap/.test(line.text) &&
              /keys/.test(line.text), `what it is, the click or tap, the keys: "${line.text}"`);
        // The picture the same with the line and without it: held still (the program's next
        // frame never comes), seen as the page shows it, then the line taken away.
        await tab.evaluate(() => { WebPage.nextFrame = () => new Promise(() => {}); });
        await new Promise((r) => setTimeout(r, 300));
        const box = async () => tab.evaluate(() => JSON.stringify(
          document.querySelector('#screen canvas:not([hidden])').getBoundingClientRect()));
        const withLine = { box: await box(), pixels: await h.CanvasPixels(tab) };
        await tab.evaluate(() => { document.getElementById('about').style.visibility = 'hidden'; });
        await new Promise((r) => setTimeout(r, 300));
        const without = { box: await box(), pixels: await h.CanvasPixels(tab) };
        Check(withLine.box === without.box, `the picture where it was, ${without.box}, not ` +
              withLine.box);
        const changed = h.Moved(withLine.pixels, without.pixels);
        Check(changed === 0, `the picture's pixels the same without the line, not ${changed} changed`);
      });
    } },

  { name: 'the line is not there in fullscreen',
    async run(browser, pageDir) {
      await AskingTab(browser, pageDir, async (tab) => {
        await h.PressKey(tab, 'Enter');
        await h.WaitForShown(tab, 'fullscreen', (s) => s.fullscreen === 'screen');
        await h.WaitForFrames(tab, 3);
        const seen = await tab.evaluate(() => {
          const about = document.getElementById('about');
          const a = about.getBoundingClientRect();
          const at = document.elementFromPoint(a.left + a.width / 2, a.top + a.height / 2);
          return { inside: document.fullscreenElement.contains(about), on: at === about,
                   top: document.fullscreenElement.contains(at) };
        });
        Check(!seen.inside && !seen.on && seen.top,
              `the line outside fullscreen and under it: ${JSON.stringify(seen)}`);
      });
    } },
];

const [pageDir, filter = ''] = process.argv.slice(2);
await h.Needs(pageDir);
const failed = await h.RunCases(cases, filter, () => h.Launch(),
                                async (c, browser) => c.run(browser, pageDir));
process.exit(failed ? 1 : 0);
