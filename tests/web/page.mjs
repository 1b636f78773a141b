// What the browser tests share: the page's build served and Debian's Chromium
// started for a file's tests, a fresh page with the game
// up, the game's key waits, the canvas read as palette indices, a screen
// compared with the harness's, a match played key by key, and a tone probe.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { dirname, resolve } from 'node:path';
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { PALETTE } from './harness.mjs';
import { serve } from './server.mjs';

export const REPO_ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
// The page's build the tests load.
export const DIST_FOLDER = resolve(process.env.SKYHURLERS_WEB_DIST ?? resolve(REPO_ROOT, 'build', 'web-dist'));

// Serves the page's build and starts Chromium before a file's tests, stops
// both after them; `ready` is handed the server and the browser.
export function servePageForTests(ready) {
  let server;
  let browser;
  before(async () => {
    server = await serve(DIST_FOLDER);
    browser = await launchChromium();
    ready(server, browser);
  });
  after(async () => {
    await browser?.close();
    await server?.close();
  });
}

export async function launchChromium() {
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
  return chromium.launch({ executablePath, headless: true, args });
}

// A fresh context and page with the title screen up; reports how long that took.
export async function openGame(t, browser, url, contextOptions = {}) {
  const context = await browser.newContext({ viewport: { width: 1400, height: 1100 }, ...contextOptions });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  const started = Date.now();
  await page.goto(url);
  await waitForKeyWait(page, 1);
  t.diagnostic(`title screen shown ${Date.now() - started} ms after the page was asked for`);
  t.after(async () => {
    await context.close();
    assert.deepEqual(errors, [], 'no script errors on the page');
  });
  return { context, page };
}

// Until the game has started waiting for its n-th key.
export async function waitForKeyWait(page, count) {
  await page.waitForFunction((n) => window.skyhurlersStats?.keyWaits >= n, count, {
    timeout: 30000,
  });
  assert.equal(await keyWaits(page), count, 'the game waits for exactly one key at a time');
}

export function keyWaits(page) {
  return page.evaluate(() => window.skyhurlersStats.keyWaits);
}

// The canvas as one palette index per pixel, like the harness's pictures.
export function readCanvas(page) {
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

export function assertSameScreen(actual, expected, what) {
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

// Gives `keys` one at a time through press(i), each once the game waits for
// it, and checks the screen at every wait against the harness's picture of
// the same wait. When the game did not end with the last key, the wait after
// it is checked too.
export async function playAndCompare(page, keys, expected, describe, press) {
  assert.ok(
    expected.length === keys.length || expected.length === keys.length + 1,
    `the harness waited ${expected.length} times for ${keys.length} keys`,
  );
  const first = await keyWaits(page);
  for (let i = 0; i < expected.length; i++) {
    await waitForKeyWait(page, first + i);
    assertSameScreen(await readCanvas(page), expected[i], describe(i));
    if (i < keys.length) {
      await press(i);
    }
  }
}

// Listens to the speaker's signal: just before each tone ends, the frequency
// with the most energy in its last 2048 samples. Returns the audio's state.
export function listenToSpeaker(page) {
  return page.evaluate(() => {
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
}

// The firing tone as the probe heard it.
export async function heardFiringTone(t, page) {
  const probe = await page.evaluate(() => window.toneProbe);
  const firing = probe.heard.find((sample) => sample.playing === 250);
  assert.ok(firing, `a 250 Hz tone was played: ${JSON.stringify(probe.heard)}`);
  assert.ok(Math.abs(firing.measured - 250) < 8, `the 250 Hz tone measured ${firing.measured} Hz`);
  t.diagnostic(`the firing tone of 250 Hz measured ${firing.measured.toFixed(1)} Hz`);
  return probe;
}
