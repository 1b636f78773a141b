// The page on a phone and a tablet, emulated in Chromium with touch only: a
// whole match played by taps on the page's keys and on the picture, every
// screen as the harness draws it for the same keys, the page turned mid-match
// with nothing cut off, the sound started by the first tap, and "Play again";
// a held key, the sound button and the sound after the background.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { resolve } from 'node:path';
import { Harness } from './harness.mjs';
import { PICTURE, keysOf, matchTaps, tapsPerKey } from './taps.mjs';
import {
  assertSameScreen,
  heardFiringTone,
  listenToSpeaker,
  openGame,
  playAndCompare,
  readCanvas,
  servePageForTests,
  REPO_ROOT as repoRoot,
} from './page.mjs';

const harness = new Harness(resolve(process.env.SKYHURLERS_HEADLESS ?? ''), repoRoot);

let server;
let browser;
servePageForTests((served, launched) => {
  server = served;
  browser = launched;
});

async function tapOn(page, selector) {
  const box = await page.locator(selector).boundingBox();
  assert.ok(box, `${selector} is on the page`);
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
}

// A key in the layer not shown is reached through the Layer key, as a player would.
const LAYER = '#touch-keys button[data-key="Layer"]';

async function tap(page, name) {
  const selector = name === PICTURE ? '#screen' : `#touch-keys button[data-key="${name}"]`;
  if (name !== PICTURE && !(await page.locator(selector).isVisible()) && (await page.locator(LAYER).isVisible())) {
    await tapOn(page, LAYER);
  }
  await tapOn(page, selector);
}

// The picture and the keys lie inside the window, apart, the picture at 4:3,
// and the page does not scroll, by the next frame after a change.
async function assertFits(page, what) {
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  const layout = await page.evaluate(() => {
    const box = (id) => {
      const r = document.getElementById(id).getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
    };
    return {
      picture: box('screen'),
      keys: box('touch-keys'),
      controls: box('controls'),
      width: window.innerWidth,
      height: window.innerHeight,
      scrollWidth: document.documentElement.scrollWidth,
      scrollHeight: document.documentElement.scrollHeight,
      keysShown: !document.getElementById('touch-keys').hidden,
    };
  });
  assert.ok(layout.keysShown, `${what}: the touch keys are shown`);
  for (const name of ['picture', 'keys', 'controls']) {
    const box = layout[name];
    assert.ok(
      box.left >= 0 && box.top >= 0 && box.right <= layout.width + 0.5 && box.bottom <= layout.height + 0.5,
      `${what}: the ${name} inside the ${layout.width} x ${layout.height} window: ${JSON.stringify(box)}`,
    );
  }
  const { picture, keys } = layout;
  const apart = keys.left >= picture.right || keys.top >= picture.bottom;
  assert.ok(apart, `${what}: the keys beside or below the picture`);
  const shape = (picture.right - picture.left) / (picture.bottom - picture.top);
  assert.ok(Math.abs(shape - 4 / 3) < 0.01, `${what}: the picture at 4:3, not ${shape}`);
  assert.ok(layout.scrollWidth <= layout.width && layout.scrollHeight <= layout.height, `${what}: no scrolling`);
  return layout;
}

const DEVICES = [
  { name: 'phone', viewport: { width: 390, height: 844 }, deviceScaleFactor: 3 },
  { name: 'tablet', viewport: { width: 1024, height: 768 }, deviceScaleFactor: 1 },
  // On its side its keys come in two layers, letters and digits.
  { name: 'small phone on its side', viewport: { width: 640, height: 360 }, deviceScaleFactor: 2, layered: true },
];

for (const device of DEVICES) {
  test(`a whole match by taps alone on a ${device.name}, turned halfway`, async (t) => {
    const { page } = await openGame(t, browser, server.url, {
      viewport: device.viewport,
      deviceScaleFactor: device.deviceScaleFactor,
      isMobile: true,
      hasTouch: true,
    });
    await page.evaluate(() => {
      window.keyboardEvents = 0;
      for (const type of ['keydown', 'keypress', 'keyup']) {
        window.addEventListener(type, () => window.keyboardEvents++, true);
      }
    });
    const clock = await page.evaluate(() => window.skyhurlersStats.clock);
    const taps = matchTaps(harness.pagerEnters());
    const keys = keysOf(taps);
    const expected = harness.snaps(keys, clock);
    await assertFits(page, `${device.name} as opened`);
    assert.equal(await page.locator(LAYER).isVisible(), device.layered === true, 'the keys in layers where they must be');

    const tapsFor = tapsPerKey(taps);
    const turnAt = Math.floor(keys.length / 2);
    const firing = keys.lastIndexOf('\r', keys.length - 4);
    const turned = { width: device.viewport.height, height: device.viewport.width };
    await playAndCompare(page, keys, expected, (i) => `${device.name}, the screen at key wait ${i + 1}`, async (i) => {
      if (i === 1) {
        assert.equal(await listenToSpeaker(page), 'running', 'the first tap started the audio');
      }
      if (i === turnAt) {
        await page.setViewportSize(turned);
        await assertFits(page, `${device.name} turned`);
      }
      if (i === firing) {
        await page.evaluate(() => (window.toneProbe.heard.length = 0));
      }
      for (const name of tapsFor[i]) {
        await tap(page, name);
      }
    });
    await page.waitForFunction(() => window.skyhurlersStats.over, null, { timeout: 10000 });
    await heardFiringTone(t, page);
    assert.equal(await page.evaluate(() => window.keyboardEvents), 0, 'no keyboard events at all');

    // Play again: a new game from power-on, its title screen as the harness draws it.
    await page.setViewportSize(device.viewport);
    await assertFits(page, `${device.name} as opened again`);
    const waits = await keyWaits(page);
    await page.locator('#play-again').tap();
    await page.waitForFunction((n) => window.skyhurlersStats.keyWaits > n, waits);
    const again = await page.evaluate(() => window.skyhurlersStats.clock);
    const title = harness.snaps('\r', again);
    await playAndCompare(page, '\r', title.slice(0, 1), () => 'the title screen of the next game', () =>
      tap(page, PICTURE),
    );
    assert.equal(await page.locator('#play-again').isHidden(), true, 'Play again is gone while a game runs');
  });
}

function keyWaits(page) {
  return page.evaluate(() => window.skyhurlersStats.keyWaits);
}

test('a held key types once; the sound button mutes; the sound comes back from the background', async (t) => {
  const { context, page } = await openGame(t, browser, server.url, {
    viewport: { width: 390, height: 844 },
    deviceScaleFactor: 3,
    isMobile: true,
    hasTouch: true,
  });
  const clock = await page.evaluate(() => window.skyhurlersStats.clock);
  const expected = harness.snaps('\rnb', clock);
  await tap(page, PICTURE);
  await tap(page, 'n');
  await page.waitForFunction(() => window.skyhurlersStats.keyWaits >= 3);

  // A touch held for a second on "b": one key, then nothing until the next touch.
  const box = await page.locator('#touch-keys button[data-key="b"]').boundingBox();
  const session = await context.newCDPSession(page);
  const point = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  await session.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point] });
  await page.waitForTimeout(1000);
  await session.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await page.waitForTimeout(200);
  assert.equal(await keyWaits(page), 4, 'one key for one long touch');
  assertSameScreen(await readCanvas(page), expected[3], 'the name after a long touch on b');

  const audio = () => page.evaluate(() => ({
    state: window.skyhurlersAudio.context?.state,
    label: document.getElementById('mute').textContent,
  }));
  assert.equal((await audio()).state, 'running', 'the taps started the sound');
  await page.locator('#mute').tap();
  assert.equal((await audio()).label, 'Sound off');
  await page.locator('#mute').tap();
  assert.equal((await audio()).label, 'Sound on');

  // In the background a phone suspends the audio; back in front it plays again.
  await page.evaluate(() => window.skyhurlersAudio.context.suspend());
  assert.equal((await audio()).state, 'suspended');
  await page.evaluate(() => document.dispatchEvent(new Event('visibilitychange')));
  await page.waitForFunction(() => window.skyhurlersAudio.context.state === 'running', null, { timeout: 5000 });
});
