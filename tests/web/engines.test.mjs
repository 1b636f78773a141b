// The page in Firefox ESR and in WebKitGTK, as in Chromium: a whole match
// shows the harness's picture at every key wait, the offline copy plays a fall
// with the host gone, and a whole match is played by taps alone. Each engine
// is started once for its tests; WebKit needs a display (the test command
// gives it Xvfb).
import assert from 'node:assert/strict';
import { resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { ENGINES } from './engines.mjs';
import { Harness } from './harness.mjs';
import { DIST_FOLDER, REPO_ROOT, playAndCompare, waitForKeyWait } from './page.mjs';
import { serve } from './server.mjs';
import { PICTURE, keysOf, matchTaps, tapsPerKey } from './taps.mjs';

const harness = new Harness(resolve(process.env.SKYHURLERS_HEADLESS ?? ''), REPO_ROOT);
const KEY_NAMES = { '\r': 'Enter', '\b': 'Backspace', ' ': 'Space' };

async function openGame(t, engine, url, size) {
  const started = Date.now();
  const page = await engine.open(url, size);
  t.after(async () => {
    await page.close();
    assert.deepEqual(page.errors, [], 'no script errors on the page');
  });
  await waitForKeyWait(page, 1);
  t.diagnostic(`${engine.name}: title screen ${Date.now() - started} ms after the page was asked for`);
  return page;
}

function clockOf(page) {
  return page.evaluate(() => window.skyhurlersStats.clock);
}

// The middle of an element of the page, in CSS pixels of its window.
function middleOf(page, selector) {
  return page.evaluate((chosen) => {
    const box = document.querySelector(chosen).getBoundingClientRect();
    return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
  }, selector);
}

for (const Engine of ENGINES) {
  describe(Engine.name, () => {
    let engine;
    let server;
    before(async () => {
      engine = await Engine.launch();
      server = await serve(DIST_FOLDER);
    });
    after(async () => {
      await engine?.close();
      await server?.close();
    });

    test(`${Engine.name}: a whole match shows what the harness draws, screen for screen`, async (t) => {
      const page = await openGame(t, engine, server.url);
      const keys = `xy${'\r'.repeat(harness.pagerEnters())}Ada\rBob\r 99\r0\r0\r1\r 0\r0\r  n`;
      const expected = harness.snaps(keys, await clockOf(page));
      await playAndCompare(page, keys, expected, (i) => `${Engine.name}, the screen at key wait ${i + 1}`, (i) =>
        page.press(KEY_NAMES[keys[i]] ?? keys[i]),
      );
      await page.waitForFunction(() => window.skyhurlersStats.over, undefined, { timeout: 10000 });
    });

    test(`${Engine.name}: with the host gone, the offline copy plays a fall`, async (t) => {
      const own = await serve(DIST_FOLDER);
      const page = await openGame(t, engine, own.url);
      await page.waitForFunction(() => navigator.serviceWorker?.controller != null, undefined, { timeout: 20000 });
      await own.close();
      const started = Date.now();
      await page.reload();
      await waitForKeyWait(page, 1);
      t.diagnostic(`${Engine.name} offline: title screen ${Date.now() - started} ms after the reload`);
      const keys = 'xnA\rB\r 99\r0\r0\r1\r 0\r0\r  n';
      const expected = harness.snaps(keys, await clockOf(page));
      await playAndCompare(page, keys, expected, (i) => `${Engine.name} offline, the screen at key wait ${i + 1}`,
        (i) => page.press(KEY_NAMES[keys[i]] ?? keys[i]));
    });

    test(`${Engine.name}: a whole match by taps alone`, async (t) => {
      const page = await openGame(t, engine, server.url, { width: 1024, height: 768 });
      await page.evaluate(() => {
        window.keyboardEvents = 0;
        window.addEventListener('keydown', () => window.keyboardEvents++, true);
      });
      const taps = matchTaps(harness.pagerEnters());
      const keys = keysOf(taps);
      const expected = harness.snaps(keys, await clockOf(page));
      const tapsFor = tapsPerKey(taps);
      await playAndCompare(page, keys, expected, (i) => `${Engine.name} by taps, the screen at key wait ${i + 1}`,
        async (i) => {
          for (const name of tapsFor[i]) {
            const at = await middleOf(page, name === PICTURE ? '#screen' : `#touch-keys button[data-key="${name}"]`);
            await page.tap(at.x, at.y);
          }
        });
      await page.waitForFunction(() => window.skyhurlersStats.over, undefined, { timeout: 10000 });
      assert.equal(await page.evaluate(() => window.keyboardEvents), 0, 'no keyboard events at all');
    });
  });
}
