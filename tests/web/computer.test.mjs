// The computer player on the page, in headless Chromium served on 127.0.0.1:
// the choice outside the picture sets the address the game starts from, and
// a match against the computer draws what the native harness draws with the
// same choice, clock and keys.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, test } from 'node:test';
import { chromium } from 'playwright-core';
import { PALETTE, screenText } from './harness.mjs';
import { decodePng } from './png.mjs';
import { serve } from './server.mjs';

const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
const headless = resolve(process.env.SKYHURLERS_HEADLESS ?? '');
const distFolder = resolve(process.env.SKYHURLERS_WEB_DIST ?? resolve(repoRoot, 'build', 'web-dist'));

let server;
let browser;

before(async () => {
  server = await serve(distFolder);
  const args = ['--disable-gpu', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--no-first-run', '--disable-quic'];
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

async function newPage(t, address) {
  const context = await browser.newContext({ viewport: { width: 1400, height: 1100 } });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(address);
  await page.waitForFunction(() => window.skyhurlersStats?.keyWaits >= 1, null, { timeout: 30000 });
  t.after(async () => {
    await context.close();
    assert.deepEqual(errors, [], 'no script errors on the page');
  });
  return page;
}

test('the choice on the page starts a new game with the computer, and none by default', async (t) => {
  const page = await newPage(t, server.url);
  assert.equal(await page.$eval('#computer-player', (s) => s.value), '');
  assert.equal(await page.evaluate(() => Module.arguments), undefined, 'nobody chosen: no options');
  await page.selectOption('#computer-player', '2');
  await page.selectOption('#computer-level', 'hard');
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'screen', 'the game keeps the keys');
  await Promise.all([page.waitForNavigation(), page.click('#computer-start')]);
  await page.waitForFunction(() => window.skyhurlersStats?.keyWaits >= 1, null, { timeout: 30000 });
  assert.match(page.url(), /\?computer=2&level=hard$/);
  assert.equal(await page.$eval('#computer-player', (s) => s.value), '2');
  assert.equal(await page.$eval('#computer-level', (s) => s.value), 'hard');
  assert.deepEqual(await page.evaluate(() => Module.arguments), ['--computer', '2', '--level', 'hard']);
});

test('an unknown choice in the address starts the game without the computer', async (t) => {
  const page = await newPage(t, server.url + '?computer=3&level=tough');
  assert.equal(await page.evaluate(() => Module.arguments), undefined);
  assert.equal(await page.$eval('#computer-player', (s) => s.value), '');
});

// The screen as the harness leaves it after `keys` with the computer as player 2.
function harnessScreen(keys, clock) {
  const folder = mkdtempSync(join(tmpdir(), 'skyhurlers-computer-'));
  try {
    const trace = execFileSync(headless, ['--computer', '2', '--level', 'hard', '--time', String(clock),
      '--keys', keys, '--trace', '-', '--screenshot', join(folder, 'end.png')], { cwd: repoRoot,
      maxBuffer: 256 * 1024 * 1024 }).toString('latin1');
    const waits = trace.split('\n').filter((line) => line.startsWith('getch ')).length + 1;
    return { waits, screen: screenText(decodePng(readFileSync(join(folder, 'end.png'))).rgb, 3) };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

test('a fall against the computer draws what the harness draws', { timeout: 120000 }, async (t) => {
  const page = await newPage(t, server.url + '?computer=2&level=hard');
  const clock = await page.evaluate(() => window.skyhurlersStats.clock);
  // Ada fires far off; the computer answers; the field after its hit is compared.
  const keys = 'xnAda\r 10\r10\r2\r1\r 998\r45\r';
  const expected = harnessScreen(keys.replace(/\r/g, '\\r'), clock);
  await page.focus('#screen');
  for (const key of keys) {
    await page.keyboard.press({ '\r': 'Enter', ' ': 'Space' }[key] ?? key);
  }
  await page.waitForFunction((n) => window.skyhurlersStats.keyWaits >= n, expected.waits,
    { timeout: 100000 });
  await page.waitForTimeout(300);
  assert.equal(await page.evaluate(() => window.skyhurlersStats.keyWaits), expected.waits,
    'the game waits where the harness ran out of keys');
  const canvas = await page.evaluate((palette) => {
    const data = document.getElementById('screen').getContext('2d').getImageData(0, 0, 640, 480).data;
    const lookup = new Map(palette.map((colour, index) => [colour, index.toString(16)]));
    let out = '';
    for (let at = 0; at < data.length; at += 4) {
      out += lookup.get((data[at] << 16) | (data[at + 1] << 8) | data[at + 2]) ?? '?';
    }
    return out;
  }, PALETTE);
  assert.ok(canvas === expected.screen, 'the field after the computer\'s turn matches the harness');
});
