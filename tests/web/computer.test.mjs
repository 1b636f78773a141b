// The computer player on the page, in headless Chromium served on 127.0.0.1:
// its two buttons set the address the game starts from (at once between
// games, from the next game during a match), and a fall against the computer
// draws what the native harness draws with the same choice, clock and keys.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { test } from 'node:test';
import { screenText } from './harness.mjs';
import {
  assertSameScreen,
  keyWaits,
  openGame,
  readCanvas,
  waitForKeyWait,
  servePageForTests,
  REPO_ROOT as repoRoot,
} from './page.mjs';
import { decodePng } from './png.mjs';

const headless = resolve(process.env.SKYHURLERS_HEADLESS ?? '');

let server;
let browser;
servePageForTests((served, launched) => {
  server = served;
  browser = launched;
});

function gameArguments(page) {
  return page.evaluate(() => Module.arguments ?? null);
}

async function clickAndReload(page, selector) {
  await Promise.all([page.waitForNavigation(), page.click(selector)]);
  await waitForKeyWait(page, 1);
}

test('at the title the buttons start a new game with the computer; none by default', async (t) => {
  const { page } = await openGame(t, browser, server.url);
  assert.equal(await page.textContent('#computer'), 'Computer: off');
  assert.equal(await page.isHidden('#computer-level'), true);
  assert.equal(await gameArguments(page), null, 'nobody chosen: the game gets no options');

  await clickAndReload(page, '#computer');
  assert.match(page.url(), /\?computer=1&level=normal$/);
  assert.equal(await page.textContent('#computer'), 'Computer: player 1');
  assert.deepEqual(await gameArguments(page), ['--computer', '1', '--level', 'normal']);

  await clickAndReload(page, '#computer-level');
  assert.match(page.url(), /\?computer=1&level=hard$/);
  assert.equal(await page.textContent('#computer-level'), 'Level: hard');
  assert.deepEqual(await gameArguments(page), ['--computer', '1', '--level', 'hard']);
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'screen', 'the game has the keys');
});

test('during a match a new choice waits for the next game', async (t) => {
  const { page } = await openGame(t, browser, server.url + '?computer=2&level=easy');
  await page.keyboard.press('x');
  await waitForKeyWait(page, 2);
  await page.evaluate(() => {
    window.sameDocument = true;
  });
  await page.click('#computer');
  await page.waitForTimeout(300);
  assert.equal(await page.evaluate(() => window.sameDocument), true, 'no reload: the match goes on');
  assert.match(page.url(), /\?computer=both&level=easy$/, 'the address holds the new choice');
  assert.equal(await page.textContent('#computer-level'), 'Level: easy (next game)');
  assert.deepEqual(await gameArguments(page), ['--computer', '2', '--level', 'easy']);
  assert.equal(await keyWaits(page), 2);
});

test('"Play again" after a new choice starts the game with it', async (t) => {
  const { page } = await openGame(t, browser, server.url + '?computer=2&level=easy');
  await page.keyboard.press('x');
  await waitForKeyWait(page, 2);
  await page.click('#computer-level');
  await page.evaluate(() => window.dispatchEvent(new Event('skyhurlers-over')));
  await Promise.all([page.waitForNavigation(), page.click('#play-again')]);
  await waitForKeyWait(page, 1);
  assert.deepEqual(await gameArguments(page), ['--computer', '2', '--level', 'normal']);
  assert.equal(await page.textContent('#computer-level'), 'Level: normal');
});

test('an unknown choice in the address starts the game without the computer', async (t) => {
  const { page } = await openGame(t, browser, server.url + '?computer=3&level=tough');
  assert.equal(await gameArguments(page), null);
  assert.equal(await page.textContent('#computer'), 'Computer: off');
});

// The screen as the harness leaves it after `keys` with the computer as
// player 2, and how many key waits it had.
function harnessScreen(keys, clock) {
  const folder = mkdtempSync(join(tmpdir(), 'skyhurlers-computer-'));
  try {
    const trace = execFileSync(headless, ['--computer', '2', '--level', 'hard', '--time', String(clock),
      '--keys', keys.replace(/\r/g, '\\r'), '--trace', '-', '--screenshot', join(folder, 'end.png')],
    { cwd: repoRoot, maxBuffer: 256 * 1024 * 1024 }).toString('latin1');
    const waits = trace.split('\n').filter((line) => line.startsWith('getch ')).length + 1;
    return { waits, screen: screenText(decodePng(readFileSync(join(folder, 'end.png'))).rgb, 3) };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

test('a fall against the computer draws what the harness draws', { timeout: 120000 }, async (t) => {
  const { page } = await openGame(t, browser, server.url + '?computer=2&level=hard');
  const clock = await page.evaluate(() => window.skyhurlersStats.clock);
  // Ada fires far off; the computer answers at its pace; the field after its
  // turn is compared. Ada's keys are typed ahead and wait for her prompts.
  const keys = 'xnAda\r 10\r10\r2\r1\r 998\r45\r';
  const expected = harnessScreen(keys, clock);
  await page.focus('#screen');
  for (const key of keys) {
    await page.keyboard.press({ '\r': 'Enter', ' ': 'Space' }[key] ?? key);
  }
  await page.waitForFunction((n) => window.skyhurlersStats.keyWaits >= n, expected.waits, {
    timeout: 100000,
  });
  await page.waitForTimeout(300);
  assert.equal(await keyWaits(page), expected.waits, 'the game waits where the harness ran out of keys');
  assertSameScreen(await readCanvas(page), expected.screen, "the field after the computer's turn");
});
