// The web layer held against Wine, as tests/message_trace_test.cpp holds the Linux layer: the
// page's trace build (tests/support/message_trace.h) goes through the same scripted run, and
// the messages the shell acts on, as they reached its window procedure, are compared with those
// Wine gave the Windows trace build in that test's run (wine_trace.txt). Every difference is
// either mended in the layer or stands below with its reason (and in docs/web.md). The run is
// made twice, its keys given once by the keyboard and once by the page's strip of keys.
// Usage: node trace_test.mjs WEB_TRACE_DIR
import * as h from './harness.mjs';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

const accepted = [
  { sender: 'Wine', message: 'WM_SYSCOMMAND SC_CLOSE',
    reason: 'a page has no close box: the web run ends with Esc where the desktop run closes ' +
            'the window' },
  { sender: 'Wine', message: 'WM_CLOSE', reason: 'the close box\'s, as above' },
  { sender: 'Wine', message: 'WM_QUIT 0', reason: 'the close box\'s, as above' },
  { sender: 'web', message: 'WM_KEYDOWN Esc', reason: 'the web run\'s end, for the close box' },
  { sender: 'web', message: 'WM_KEYUP F1', opening: 2, by: 'keyboard',
    reason: 'the page keeps the keyboard while F1 changes the window, and the program makes ' +
            'the new one as it takes the press, so the release, given once the new one is ' +
            'drawn, is the new one\'s, as Windows gives a release to the window with the ' +
            'focus; the desktop run lets F1 go as soon as the old window has gone, when the ' +
            'new one has no X focus yet, and the release is lost. The strip gives F1\'s ' +
            'press and release together, before the change' },
];

const [traceDir] = process.argv.slice(2);
await h.Needs(traceDir);
const wine = readFileSync(fileURLToPath(new URL('wine_trace.txt', import.meta.url)), 'utf8')
  .split('\n').filter((l) => l && !l.startsWith('#'));

const server = await h.Serve(traceDir);

// The scripted run, its keys given by the keyboard or by the strip of keys beside the window
// (the dialogs answered by the keyboard in both): the messages traced.
async function ScriptedRun(by) {
  const { browser, close } = await h.Launch();
  const lines = [];
  let seen = 0;
  try {
    const page = await browser.newPage();
    page.on('console', (m) => {
      if (/^\d+ WM_/.test(m.text())) lines.push(m.text());
    });
    await page.goto(server.url);
    // The page itself, which may go fullscreen: F1 gives the fullscreen the desktop run's
    // emulated mode gives it.
    const frame = page.mainFrame();

    const Traced = (line) => h.WaitFor(`"${line}" in the web trace`, async () => {
      for (let i = seen; i < lines.length; ++i) {
        if (lines[i] === line) {
          seen = i + 1;
          return true;
        }
      }
      return false;
    });
    const Down = async (key) => {
      if (by === 'keyboard') return page.keyboard.down(key);
      const b = await frame.$(`#keys button[data-key="${key === 'Escape' ? 'Esc' : key}"]`);
      const box = await b.boundingBox();
      await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
      await page.mouse.down();
    };
    const Up = (key) => (by === 'keyboard' ? page.keyboard.up(key) : page.mouse.up());
    const Press = async (key, opening, seconds) => {
      const start = Date.now();
      await Down(key);
      // The strip's F1 is given at its release.
      if (key !== 'F1' || by === 'keyboard') await Traced(`${opening} WM_KEYDOWN ${key}`);
      const left = seconds * 1000 - (Date.now() - start);
      if (left > 0) await new Promise((r) => setTimeout(r, left));
      await Up(key);
    };
    const Drawn = (title) => h.WaitFor(`a window titled ${title} drawing`, async () => {
      const s = await frame.evaluate(() => ({ title: document.title, frames: WebPage.stats.frames,
        shown: !!document.querySelector('#screen canvas:not([hidden])') }));
      return s.title === h.TitleOf(title) && s.shown && s.frames > 0;
    });

    await h.WaitForDialog(frame, 'Start FullScreen?');
    // A click on the dialog's caption gives the frame the keyboard; Escape answers No, and its
    // release is the dialog's too.
    await (await frame.$('.dialog .caption')).click();
    await h.PressKey(page, 'Escape');
    await Drawn('Purlen 1.2');
    await h.WaitForFrames(frame, 5, 'the picture to move');

    for (const [key, seconds] of [['F2', 0.5], ['F3', h.keyHold / 1000], ['F4', h.keyHold / 1000],
                                  ['F7', h.keyHold / 1000], ['F8', h.keyHold / 1000]]) {
      await Press(key, 1, seconds);
      await Traced(`1 WM_KEYUP ${key}`);
    }

    // A click on the water, and a drag across it, by the mouse at the window's points.
    const canvas = await (await frame.$('#screen canvas:not([hidden])')).boundingBox();
    const At = (x, y) => [canvas.x + (x + 0.5) * canvas.width / 512,
                          canvas.y + (y + 0.5) * canvas.height / 384];
    await page.mouse.move(...At(256, 220));
    await page.mouse.down();
    await Traced('1 WM_LBUTTONDOWN 256,220');
    await page.mouse.up();
    await Traced('1 WM_LBUTTONUP 256,220');
    await page.mouse.move(...At(200, 270));
    await page.mouse.down();
    await Traced('1 WM_LBUTTONDOWN 200,270');
    for (let x = 210; x <= 300; x += 10) {
      await page.mouse.move(...At(x, 270));
      await new Promise((r) => setTimeout(r, 20));
    }
    await Traced('1 WM_MOUSEMOVE MK_LBUTTON');
    await page.mouse.up();
    await Traced('1 WM_LBUTTONUP 300,270');

    // Minimised and restored: the tab hidden behind another and shown again.
    const other = await browser.newPage();
    await other.bringToFront();
    await Traced('1 WM_SIZE 0x0 with context');
    await page.bringToFront();
    await Traced('1 WM_ACTIVATE minimised=0');
    await other.close();

    // F1 closes the window at once and makes the fullscreen one, so the keyboard's F1 is held
    // until that is drawn (its release is the new window's, below); the strip gives the press
    // and the release together.
    await Down('F1');
    if (by === 'strip') await Up('F1');
    await Traced('1 WM_KEYDOWN F1');
    await h.WaitFor('the page fullscreen after F1', () =>
      frame.evaluate(() => document.fullscreenElement?.id === 'screen'));
    await Drawn('Drissa v1.1');
    if (by === 'keyboard') {
      await Up('F1');
      await Traced('2 WM_KEYUP F1');
    }
    // A click at the middle of the screen, the picture's (256, 192).
    const screen = await (await frame.$('#screen canvas:not([hidden])')).boundingBox();
    await page.mouse.move(screen.x + screen.width / 2, screen.y + screen.height / 2);
    await page.mouse.down();
    await Traced('2 WM_LBUTTONDOWN 256,192');
    await page.mouse.up();
    await Traced('2 WM_LBUTTONUP 256,192');
    // In fullscreen the strip shows at a tap on its handle.
    if (by === 'strip') await (await frame.$('#keys-handle')).click();
    await Press('F2', 2, h.keyHold / 1000);
    await Traced('2 WM_KEYUP F2');

    await Down('Escape');
    await h.WaitFor('the program to end', () => frame.evaluate(() => WebPage.stats.code === 0));
    await Up('Escape');
  } catch (e) {
    console.log(`FAIL  the scripted run by the ${by}: ${e.message}`);
    return null;
  } finally {
    await close();
  }
  return lines;
}

const without = (line) => line.slice(line.indexOf(' ') + 1);
// The accepted differences of the run by the keyboard or the strip (each in its opening, if it
// names one) taken out of one platform's messages, and how many of each were.
const Applies = (a, by) => !a.by || a.by === by;
const takeOut = (sender, messages, by) => {
  const taken = accepted.map(() => 0);
  const kept = messages.filter((m) => {
    const i = accepted.findIndex((a) => a.sender === sender && a.message === without(m) &&
                                        Applies(a, by) &&
                                        (!a.opening || m.startsWith(`${a.opening} `)));
    if (i >= 0) ++taken[i];
    return i < 0;
  });
  return { kept, taken };
};
// NOTE: the deactivation just before the minimise is Wine's in every run (the window manager
// takes the focus before it iconifies), and the web's only when the browser tells the page of
// its blur before its hiding, which headless Chromium does in most runs but not all. There
// and only there it is taken out of both.
const withoutDeactivationBeforeMinimise = (messages) => messages.filter((m, i) =>
  !(without(m) === 'WM_ACTIVATE minimised=0' && i + 1 < messages.length &&
    without(messages[i + 1]) === 'WM_SYSCOMMAND SC_MINIMIZE'));
// A drag's moves, as many as each platform reads the pointer, are one line, as Wine's were.
const dragsCollapsed = (messages) => messages.reduce((kept, m) => {
  const last = kept[kept.length - 1];
  if (m.endsWith(' WM_MOUSEMOVE MK_LBUTTON') && last && last.startsWith(m)) {
    kept[kept.length - 1] = `${m} (one or more)`;
  } else {
    kept.push(m);
  }
  return kept;
}, []);
let failed = false;
for (const by of ['keyboard', 'strip']) {
  const lines = await ScriptedRun(by);
  if (!lines) {
    failed = true;
    continue;
  }
  console.log(`web, by the ${by}:\n  ${lines.join('\n  ')}`);
  const web = takeOut('web', withoutDeactivationBeforeMinimise(dragsCollapsed(lines)), by);
  const desktop = takeOut('Wine', withoutDeactivationBeforeMinimise(wine), by);
  if (JSON.stringify(web.kept) !== JSON.stringify(desktop.kept)) {
    failed = true;
    console.log(`FAIL  the sequences differ beyond the accepted list, by the ${by}`);
    console.log(`web, accepted differences taken out:\n  ${web.kept.join('\n  ')}`);
    console.log(`Wine, accepted differences taken out:\n  ${desktop.kept.join('\n  ')}`);
  }
  accepted.forEach((a, i) => {
    if (Applies(a, by) && (a.sender === 'web' ? web : desktop).taken[i] === 0) {
      failed = true;
      console.log(`FAIL  ${a.message} no longer shows by the ${by}: take it off the list ` +
                  `(${a.reason})`);
    }
  });
  if (!failed) console.log(`PASS  the web layer gives the shell what Wine gives it, by the ${by}`);
}
server.stop();
process.exit(failed ? 1 : 0);
