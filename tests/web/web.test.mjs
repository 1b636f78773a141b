// The browser build in headless Chromium, served on 127.0.0.1: every screen
// the page shows while a match is played matches the native harness's picture
// of it, keys reach the game as they should, and the speaker is heard.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { after, before, test } from 'node:test';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { Harness, PALETTE } from './harness.mjs';
import { serve } from './server.mjs';

const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
const harness = new Harness(resolve(process.env.SKYHURLERS_HEADLESS ?? ''), repoRoot);
const distFolder = resolve(process.env.SKYHURLERS_WEB_DIST ?? resolve(repoRoot, 'build', 'web-dist'));

let server;
let browser;

before(async () => {
  server = await serve(distFolder);
  const args = [
    '--disable-gpu',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--no-first-run',
    '--disable-quic',
  ];
  if (process.getuid && process.getuid() === 0) {
    args.push('--no-sandbox');
  }
  const executablePath = execFileSync('which', ['chromium']).toString().trim();
  browser = await chromium.launch({ executablePath, headless: true, args });
});

after(async () => {
  await browser?.close();
  await server?.close();
});

const KEY_NAMES = { '\r': 'Enter', '\b': 'Backspace', '\t': 'Tab', ' ': 'Space' };

function keyName(character) {
  return KEY_NAMES[character] ?? character;
}

// A fresh page with the title screen up; reports how long that took.
async function openGame(t) {
  const context = await browser.newContext({ viewport: { width: 1400, height: 1100 } });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  const started = Date.now();
  await page.goto(server.url);
  await waitForKeyWait(page, 1);
  t.diagnostic(`title screen shown ${Date.now() - started} ms after the page was asked for`);
  t.after(async () => {
    await context.close();
    assert.deepEqual(errors, [], 'no script errors on the page');
  });
  return page;
}

// Until the game has started waiting for its n-th key.
async function waitForKeyWait(page, count) {
  await page.waitForFunction((n) => window.skyhurlersStats?.keyWaits >= n, count, {
    timeout: 30000,
  });
  assert.equal(await keyWaits(page), count, 'the game waits for exactly one key at a time');
}

function keyWaits(page) {
  return page.evaluate(() => window.skyhurlersStats.keyWaits);
}

// The canvas as one palette index per pixel, like the harness's pictures.
function readCanvas(page) {
  return page.evaluate((palette) => {
    const canvas = document.getElementById('screen');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const lookup = new Map(palette.map((colour, index) => [colour, index.toString(16)]));
    const out = new Array(data.length / 4);
    for (let pixel = 0, at = 0; at < data.length; pixel++, at += 4) {
      out[pixel] = lookup.get((data[at] << 16) | (data[at + 1] << 8) | data[at + 2]) ?? '?';
    }
    return out.join('');
  }, PALETTE);
}

function assertSameScreen(actual, expected, what) {
  if (actual === expected) {
    return;
  }
  let differing = 0;
  let first = -1;
  for (let i = 0; i < expected.length; i++) {
    if (actual[i] !== expected[i]) {
      differing++;
      first = first < 0 ? i : first;
    }
  }
  assert.fail(
    `${what}: ${differing} pixels differ from the harness, the first at ` +
      `(${first % 640}, ${Math.floor(first / 640)}): page ${actual[first]}, harness ${expected[first]}`,
  );
}

// Types `keys` one at a time, each once the game waits for it, and checks the
// screen at every wait against the harness's picture of the same wait. When
// the game did not end with the last key, the wait after it is checked too.
async function playAndCompare(page, keys, expected, describe, beforeKey = async () => {}) {
  assert.ok(
    expected.length === keys.length || expected.length === keys.length + 1,
    `the harness waited ${expected.length} times for ${keys.length} keys`,
  );
  for (let i = 0; i < expected.length; i++) {
    await waitForKeyWait(page, i + 1);
    assertSameScreen(await readCanvas(page), expected[i], describe(i));
    if (i < keys.length) {
      await beforeKey(i);
      await page.keyboard.press(keyName(keys[i]));
    }
  }
}

test('a whole match in the browser shows what the harness draws, screen for screen', async (t) => {
  const page = await openGame(t);
  const clock = await page.evaluate(() => window.skyhurlersStats.clock);
  assert.equal(typeof clock, 'number', 'the game read the clock before the title screen');

  const pager = '\r'.repeat(harness.pagerEnters());
  const keys = `xy${pager}Ada\rBob\r 99\r0\r0\r1\r 0\r0\r  n`;
  const expected = harness.snaps(keys, clock);
  const endScreen = keys.length - 2;
  await playAndCompare(page, keys, expected, (i) =>
    i === 0 ? 'the title screen' : i === endScreen ? 'the end screen' : `the screen at key wait ${i + 1}`,
  );

  await page.waitForFunction(() => window.skyhurlersStats.over, null, { timeout: 10000 });
  assert.match(await page.textContent('#status'), /game is over/);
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
        return;
      }
      // Keys without a character code and shortcuts never reach the game.
      const waits = await keyWaits(page);
      for (const key of ['ArrowLeft', 'ArrowUp', 'F2', 'Shift', 'Control', 'Control+m', 'Alt+x', 'Meta+z']) {
        await page.keyboard.press(key);
      }
      await page.waitForTimeout(200);
      assert.equal(await keyWaits(page), waits, 'arrows, F-keys, modifiers and shortcuts are not delivered');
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
  const state = await page.evaluate(() => {
    const audio = window.skyhurlersAudio;
    const analyser = audio.context.createAnalyser();
    analyser.fftSize = 2048;
    analyser.smoothingTimeConstant = 0;
    const silent = audio.context.createGain();
    silent.gain.value = 0;
    audio.output.connect(analyser);
    analyser.connect(silent);
    silent.connect(audio.context.destination);
    const probe = { heard: [], tones: [] };
    window.toneProbe = probe;
    // Just before a tone ends, the analyser holds its last 2048 samples.
    audio.onTone = (next, previous) => {
      probe.tones.push({ hertz: next, at: performance.now() });
      if (previous <= 0) {
        return;
      }
      const levels = new Float32Array(analyser.frequencyBinCount);
      analyser.getFloatFrequencyData(levels);
      let peak = 1;
      for (let bin = 2; bin < levels.length - 1; bin++) {
        if (levels[bin] > levels[peak]) peak = bin;
      }
      const [below, at, above] = [levels[peak - 1], levels[peak], levels[peak + 1]];
      const shift = (0.5 * (below - above)) / (below - 2 * at + above);
      probe.heard.push({
        playing: previous,
        measured: ((peak + shift) * audio.context.sampleRate) / analyser.fftSize,
      });
    };
    return audio.context.state;
  });
  assert.equal(state, 'running', 'the first key press started the audio');

  await page.keyboard.press('Enter');
  await waitForKeyWait(page, keys.length + 2);
  const probe = await page.evaluate(() => window.toneProbe);
  const firing = probe.heard.find((sample) => sample.playing === 250);
  assert.ok(firing, `a 250 Hz tone was played: ${JSON.stringify(probe.heard)}`);
  assert.ok(Math.abs(firing.measured - 250) < 8, `the 250 Hz tone measured ${firing.measured} Hz`);
  t.diagnostic(`the firing tone of 250 Hz measured ${firing.measured.toFixed(1)} Hz`);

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
