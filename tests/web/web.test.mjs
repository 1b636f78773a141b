// The browser build in headless Chromium, served on 127.0.0.1: every screen
// the page shows while a match is played matches the native harness's picture
// of it, keys reach the game as they should, and the speaker is heard.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { resolve } from 'node:path';
import { Harness } from './harness.mjs';
import {
  heardFiringTone,
  keyWaits,
  listenToSpeaker,
  openGame as openGameIn,
  playAndCompare,
  waitForKeyWait,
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

const KEY_NAMES = { '\r': 'Enter', '\b': 'Backspace', '\t': 'Tab', ' ': 'Space' };

function keyName(character) {
  return KEY_NAMES[character] ?? character;
}

async function openGame(t) {
  return (await openGameIn(t, browser, server.url)).page;
}

function typeKey(page, keys) {
  return (i) => page.keyboard.press(keyName(keys[i]));
}

test('a whole match in the browser shows what the harness draws, screen for screen', async (t) => {
  const page = await openGame(t);
  const clock = await page.evaluate(() => window.skyhurlersStats.clock);
  assert.equal(typeof clock, 'number', 'the game read the clock before the title screen');

  const pager = '\r'.repeat(harness.pagerEnters());
  const keys = `xy${pager}Ada\rBob\r 99\r0\r0\r1\r 0\r0\r  n`;
  const expected = harness.snaps(keys, clock);
  const endScreen = keys.length - 2;
  await playAndCompare(
    page,
    keys,
    expected,
    (i) => (i === 0 ? 'the title screen' : i === endScreen ? 'the end screen' : `the screen at key wait ${i + 1}`),
    typeKey(page, keys),
  );

  await page.waitForFunction(() => window.skyhurlersStats.over, null, { timeout: 10000 });
  assert.match(await page.textContent('#status'), /game is over/);

  // From the keyboard alone: the end hands over "Play again", TAB goes on to
  // the other controls and back, ENTER starts the next game.
  const focused = () => page.evaluate(() => document.activeElement?.id || document.activeElement?.textContent);
  assert.equal(await focused(), 'play-again');
  await page.keyboard.press('Tab');
  assert.notEqual(await focused(), 'play-again', 'TAB moves on to the next control');
  await page.keyboard.press('Shift+Tab');
  assert.equal(await focused(), 'play-again');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => window.skyhurlersStats.games === 2 && !window.skyhurlersStats.over);
  assert.equal(await focused(), 'screen', 'the next game has the keys');
});

test('BACKSPACE erases in a name without leaving the page, TAB keeps the focus', async (t) => {
  const page = await openGame(t);
  const clock = await page.evaluate(() => window.skyhurlersStats.clock);
  const address = page.url();
  const historyLength = await page.evaluate(() => history.length);
  const navigations = [];
  page.on('framenavigated', (frame) => navigations.push(frame.url()));
  await page.focus('#screen');

  const keys = 'xnAdaz\b\t\r';
  const expected = harness.snaps(keys, clock);
  await playAndCompare(page, keys, expected, (i) => `the screen after ${JSON.stringify(keys.slice(0, i))}`,
    async (i) => {
      if (keys[i] !== '\b') {
        return page.keyboard.press(keyName(keys[i]));
      }
      // Keys without a character code and shortcuts never reach the game.
      const waits = await keyWaits(page);
      for (const key of ['ArrowLeft', 'ArrowUp', 'F2', 'Shift', 'Control', 'Control+m', 'Alt+x', 'Meta+z']) {
        await page.keyboard.press(key);
      }
      await page.waitForTimeout(200);
      assert.equal(await keyWaits(page), waits, 'arrows, F-keys, modifiers and shortcuts are not delivered');
      return page.keyboard.press('Backspace');
    });

  assert.equal(page.url(), address, 'BACKSPACE did not navigate');
  assert.deepEqual(navigations, [], 'no navigation at all');
  assert.equal(await page.evaluate(() => history.length), historyLength);
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'screen', 'TAB kept the focus');
});

test('the firing tone sounds at 250 Hz while it plays', async (t) => {
  const page = await openGame(t);
  const keys = 'xnA\rB\r 99\r0\r0\r1\r 0\r0';
  for (let i = 0; i < keys.length; i++) {
    await waitForKeyWait(page, i + 1);
    await page.keyboard.press(keyName(keys[i]));
  }
  await waitForKeyWait(page, keys.length + 1);
  const state = await listenToSpeaker(page);
  assert.equal(state, 'running', 'the first key press started the audio');

  await page.keyboard.press('Enter');
  await waitForKeyWait(page, keys.length + 2);
  const probe = await heardFiringTone(t, page);

  // The flight runs from the end of the firing sound to the explosion.
  const flightStart = probe.tones.find((tone) => tone.hertz === 0)?.at;
  const landing = probe.tones.find((tone) => tone.hertz === 140)?.at;
  const frames = await page.evaluate(
    ([from, to]) => window.skyhurlersStats.presentTimes.filter((time) => time > from && time < to),
    [flightStart, landing],
  );
  const periods = frames.slice(1).map((time, i) => time - frames[i]).sort((a, b) => a - b);
  if (periods.length > 0) {
    const median = periods[Math.floor(periods.length / 2)];
    const p95 = periods[Math.min(periods.length - 1, Math.floor(periods.length * 0.95))];
    t.diagnostic(`flight: ${frames.length} frames, period median ${median.toFixed(1)} ms, p95 ${p95.toFixed(1)} ms`);
  }
});
