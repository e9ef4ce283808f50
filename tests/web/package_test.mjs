// The web page's .zip that make package writes to dist/, as a visitor gets it: exactly the page
// and its files, its README and the licence in one folder, the README saying how to open and
// serve the page and what the keys do (the keys of the project's README), the SHA-256 sum beside
// it, and the page, unpacked, opened from the file and served as the README says, asking its
// question in headless Chromium and running.
// Usage: node package_test.mjs DIST_DIR VERSION SOURCE_DIR [CASE-SUBSTRING]
// Skips (77) where dist/ has no web .zip, or unzip, Chromium or puppeteer-core is missing, and
// fails instead under CI.
import * as h from './harness.mjs';
import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

function Check(condition, what) {
  if (!condition) throw new Error(`expected ${what}`);
}

// The keys and what they do, as the project's README gives them in its table.
function KeysOfTheReadme(readme) {
  const lines = readme.split('\n');
  const start = lines.indexOf('| Key | Does |');
  if (start < 0) throw new Error('no key table in README.md');
  const keys = [];
  for (const line of lines.slice(start + 2)) {
    if (!line.startsWith('|')) break;
    const [key, does] = line.split('|').slice(1, 3).map((cell) => cell.trim());
    keys.push({ key, does });
  }
  return keys;
}

// The share of the picture that is not black: the sky is, the lit surface and the drops not.
function LitShare(pixels) {
  let lit = 0;
  for (let i = 0; i < pixels.data.length; i += 4) {
    if (Math.max(pixels.data[i], pixels.data[i + 1], pixels.data[i + 2]) > 16) ++lit;
  }
  return lit / (pixels.width * pixels.height);
}

const [distDir, version, sourceDir] = process.argv.slice(2, 5);
const filter = process.argv[5] || '';
const top = `rainfield-${version}-web`;
const zip = join(distDir, `${top}.zip`);
if (!existsSync(zip)) h.SkipOrFail(`no web .zip in ${distDir} (make package)`);
if (spawnSync('sh', ['-c', 'command -v unzip']).status !== 0) h.SkipOrFail('no unzip');
await h.NeedsBrowser();

const folder = mkdtempSync(join(tmpdir(), 'rainfield-web-zip-'));
process.on('exit', () => rmSync(folder, { recursive: true, force: true }));
const unpacked = spawnSync('unzip', ['-q', zip, '-d', folder], { encoding: 'utf8' });
if (unpacked.status !== 0) {
  console.log(`FAIL  unzip ${zip}: ${unpacked.stderr}`);
  process.exit(1);
}
const page = join(folder, top);
function Text(file) {
  if (!existsSync(join(page, file))) throw new Error(`${file} in the .zip's folder`);
  return readFileSync(join(page, file), 'utf8');
}

const cases = [
  { name: 'the .zip holds the page and its files, its README and the licence in one folder, ' +
          'nothing else',
    run() {
      const listing = spawnSync('unzip', ['-Z1', zip], { encoding: 'utf8' });
      Check(listing.status === 0, `unzip -Z1 to list it: ${listing.stderr}`);
      const entries = listing.stdout.split('\n').filter((l) => l && l !== `${top}/`).sort();
      const expected = ['LICENSE.txt', 'README.txt', 'index.html', 'rainfield.js',
                        'rainfield.wasm', 'rainfield-wasm.js', 'service-worker.js',
                        'manifest.webmanifest', 'rainfield-48.png', 'rainfield-256.png']
        .map((f) => `${top}/${f}`).sort();
      Check(JSON.stringify(entries) === JSON.stringify(expected),
            `${expected.join(', ')}, not ${entries.join(', ')}`);
      Check(Text('LICENSE.txt') === readFileSync(join(sourceDir, 'LICENSE'), 'utf8'),
            'LICENSE.txt to be the project\'s LICENSE');
    } },

  { name: 'the SHA-256 sum beside it is the .zip\'s',
    run() {
      const sum = readFileSync(`${zip}.sha256`, 'utf8');
      const actual = createHash('sha256').update(readFileSync(zip)).digest('hex');
      Check(sum === `${actual}  ${top}.zip\n`, `"${actual}  ${top}.zip", not "${sum.trim()}"`);
    } },

  { name: 'README.txt says what it is, how to open, serve, keep and install the page, the keys, the ' +
          'browsers',
    run() {
      const readme = Text('README.txt');
      Check(readme.startsWith(`rainfield ${version}`), 'the name and version first');
      for (const part of ['Open index.html in the unpacked folder', '    python3 -m http.server ' +
                          '--bind 127.0.0.1\n', 'open http://127.0.0.1:8000/', 'Any static web server',
                          'again with no connection', 'offers to install',
                          'The buttons beside the picture give the same keys, for touch screens.',
                          'Chromium', 'Firefox ESR', 'WebKitGTK', 'LICENSE.txt'])
        Check(readme.includes(part), `"${part.trim()}" in README.txt`);
      // Each key of the program with the project's README's words, on a line of its own.
      for (const { key, does } of KeysOfTheReadme(readFileSync(join(sourceDir, 'README.md'),
                                                                'utf8'))) {
        const line = readme.split('\n').find((l) => l.trim().startsWith(`${key}  `));
        Check(line && line.trim().slice(key.length).trim().startsWith(does),
              `the line "${key}  ${does}", not "${line}"`);
      }
      Check(/^ +Esc .*first Esc may only leave fullscreen/m.test(readme),
            'Esc\'s line saying that the first Esc in fullscreen may only leave it');
      // Plain text for a visitor: no Markdown, no build.
      Check(!/[`|#]|\]\(|cmake|make |emscripten/i.test(readme),
            'no Markdown and no word of building');
      const wide = readme.split('\n').find((l) => l.length > 92);
      Check(!wide, `no line wider than 92, not "${wide}"`);
    } },

  { name: 'the unpacked page\'s index.html, opened from the file, asks its question and draws ' +
          'after No',
    browser: true,
    async run(browser) {
      const tab = await browser.newPage();
      await tab.goto(pathToFileURL(join(page, 'index.html')).href);
      await h.WaitForDialog(tab, 'Start FullScreen?');
      await h.PressKey(tab, 'Escape');
      await h.WaitForFrames(tab, 10, 'the first frames after No');
      const lit = LitShare(await h.CanvasPixels(tab));
      Check(lit > 0.1, `a picture over a tenth not black, not ${lit}`);
    } },

  { name: 'the unpacked page, served, asks its question, draws after No and goes on after F1',
    browser: true,
    async run(browser) {
      const server = await h.Serve(page);
      try {
        const tab = await browser.newPage();
        await tab.goto(server.url);
        await h.WaitForDialog(tab, 'Start FullScreen?');
        await h.PressKey(tab, 'Escape');
        await h.WaitForFrames(tab, 10, 'the first frames after No');
        Check(await tab.title() === h.TitleOf('Purlen 1.2'),
              `the title ${h.TitleOf('Purlen 1.2')}, not ${await tab.title()}`);
        const lit = LitShare(await h.CanvasPixels(tab));
        Check(lit > 0.1, `a picture over a tenth not black, not ${lit}`);
        await h.PressKey(tab, 'F1');
        await h.WaitFor('the title Drissa v1.1 after F1',
                        async () => await tab.title() === h.TitleOf('Drissa v1.1'));
        await h.WaitForFrames(tab, 5, 'frames after F1');
        await h.PressKey(tab, 'Escape');
        await h.WaitFor('the program to end', async () => (await h.Stats(tab)).code !== null);
        const code = (await h.Stats(tab)).code;
        Check(code === 0, `the end on Esc with 0, not ${code}`);
      } finally {
        server.stop();
      }
    } },
];

const failed = await h.RunCases(cases, filter,
  async (c) => (c.browser ? h.Launch() : { browser: null, close: async () => {} }),
  async (c, browser) => c.run(browser));
process.exit(failed ? 1 : 0);
