// Matches in the browser, in headless Chromium served on 127.0.0.1: the link
// that "Share this match" gives plays the same match on a fresh page to the
// picture the native harness ends on when it plays the same file, so do a
// deflated link and a file given to "Open match", "Save match" saves those
// bytes, the playback controls pause it, race it to the same end and stop it,
// and a damaged link is refused in the status line while the game starts as
// usual.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { test } from 'node:test';
import { deflateRawSync, inflateRawSync } from 'node:zlib';
import { screenText } from './harness.mjs';
import { REPO_ROOT as repoRoot, readCanvas, servePageForTests, waitForKeyWait } from './page.mjs';
import { decodePng } from './png.mjs';

const headless = resolve(process.env.SKYHURLERS_HEADLESS ?? '');

let server;
let browser;
servePageForTests((served, launched) => {
  server = served;
  browser = launched;
});

async function openPage(t, address) {
  const context = await browser.newContext({ viewport: { width: 1400, height: 1100 }, acceptDownloads: true });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(address);
  t.after(async () => {
    await context.close();
    assert.deepEqual(errors, [], 'no script errors on the page');
  });
  return page;
}

// The harness plays the match file: its last picture and how many key waits it had.
function harnessPlays(bytes) {
  const folder = mkdtempSync(join(tmpdir(), 'skyhurlers-match-'));
  try {
    writeFileSync(join(folder, 'm.skym'), bytes);
    execFileSync(headless, ['--match', join(folder, 'm.skym'), '--snap', join(folder, 'snaps')], { cwd: repoRoot });
    const names = readdirSync(join(folder, 'snaps')).filter((name) => name.endsWith('.png')).sort();
    const last = decodePng(readFileSync(join(folder, 'snaps', names[names.length - 1])));
    return { waits: names.length, screen: screenText(last.rgb, 3) };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

const KEY_NAMES = { '\r': 'Enter', ' ': 'Space' };

test('a shared link plays the match again to the picture the harness ends on', async (t) => {
  const page = await openPage(t, server.url);
  const keys = 'xnAda\rBob\r 99\r0\r0\r1\r 0\r0\r ';
  for (let i = 0; i < keys.length; i++) {
    await waitForKeyWait(page, i + 1);
    await page.keyboard.press(KEY_NAMES[keys[i]] ?? keys[i]);
  }
  await waitForKeyWait(page, keys.length + 1);
  await page.click('text=Share this match');
  await page.waitForSelector('#match-link:not([hidden])');
  const link = await page.inputValue('#match-link');
  const fragment = /#match=(z\.)?([A-Za-z0-9_-]+)$/.exec(link);
  assert.ok(fragment, `the link holds the match: ${link}`);
  const inLink = Buffer.from(fragment[2], 'base64url');
  const bytes = fragment[1] ? inflateRawSync(inLink) : inLink;
  assert.ok(!fragment[1] || inLink.length < bytes.length, 'deflated only when that is shorter');
  t.diagnostic(`a one-fall match in a link of ${link.length} characters (${bytes.length} bytes)`);
  assert.equal(bytes.subarray(0, 4).toString('latin1'), 'SKYM');

  const download = page.waitForEvent('download');
  await page.click('text=Save match');
  const saved = readFileSync(await (await download).path());
  assert.deepEqual(saved, bytes, 'the saved file is the shared match');

  const expected = harnessPlays(bytes);
  assert.equal(expected.waits, keys.length + 1, 'the harness plays every key of the match');
  const friend = await openPage(t, link);
  await waitForKeyWait(friend, expected.waits);
  await friend.waitForTimeout(100);
  assert.equal(await friend.evaluate(() => window.skyhurlersStats.keyWaits), expected.waits,
    'the playback ends where the match ended');
  assert.ok((await readCanvas(friend)) === expected.screen, 'the same last picture as the harness');
  assert.match(await friend.textContent('#status'), /played to its end/);
});

// The bytes a "Share this match" link holds.
async function sharedBytes(page) {
  await page.click('text=Share this match');
  await page.waitForSelector('#match-link:not([hidden])');
  const fragment = /#match=(z\.)?([A-Za-z0-9_-]+)$/.exec(await page.inputValue('#match-link'));
  assert.ok(fragment, 'the link holds a match');
  const inLink = Buffer.from(fragment[2], 'base64url');
  return fragment[1] ? inflateRawSync(inLink) : inLink;
}

// A two-fall match recorded by the harness, a key every 30 ms.
function harnessRecords() {
  const folder = mkdtempSync(join(tmpdir(), 'skyhurlers-match-'));
  try {
    execFileSync(headless, ['--time', '77', '--keys', 'xnAda\rBob\r 99\r0\r0\r2\r 0\r0\r  0\r0\r ',
      '--key-gap', '30', '--record', join(folder, 'm.skym')], { cwd: repoRoot });
    return readFileSync(join(folder, 'm.skym'));
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

test('"Open match" plays a saved file to the harness\'s last picture', async (t) => {
  const bytes = harnessRecords();
  const expected = harnessPlays(bytes);
  const page = await openPage(t, server.url);
  await waitForKeyWait(page, 1);
  await page.setInputFiles('input[type=file]', { name: 'm.skym', mimeType: 'application/octet-stream', buffer: bytes });
  await page.waitForFunction(() => /played to its end/.test(document.getElementById('status').textContent),
    null, { timeout: 30000 });
  assert.match(page.url(), /#match=/);
  assert.equal(await page.evaluate(() => window.skyhurlersStats.keyWaits), expected.waits);
  assert.ok((await readCanvas(page)) === expected.screen, 'the same last picture as the harness');
});

test('a deflated link of a match the harness recorded plays to the harness\'s last picture', async (t) => {
  const bytes = harnessRecords();
  const expected = harnessPlays(bytes);
  const page = await openPage(t, `${server.url}#match=z.${deflateRawSync(bytes).toString('base64url')}`);
  await waitForKeyWait(page, expected.waits);
  await page.waitForFunction(() => /played to its end/.test(document.getElementById('status').textContent));
  assert.ok((await readCanvas(page)) === expected.screen, 'the same last picture as the harness');
  assert.deepEqual(await sharedBytes(page), bytes, 'sharing it again gives the same match');
});

test('the playback controls pause a match, race it to the harness\'s last picture and stop it', async (t) => {
  const bytes = harnessRecords();
  const expected = harnessPlays(bytes);
  const page = await openPage(t, `${server.url}#match=z.${deflateRawSync(bytes).toString('base64url')}`);
  await page.waitForFunction(() => window.skyhurlersStats?.keyWaits >= 1);
  await page.click('text=Pause');
  // The game takes the pause at its next delay or slice of a wait, within 50 ms.
  await page.waitForTimeout(200);
  const paused = await page.evaluate(() => window.skyhurlersStats.keyWaits);
  await page.waitForTimeout(600);
  assert.equal(await page.evaluate(() => window.skyhurlersStats.keyWaits), paused, 'nothing plays while paused');
  assert.match(await page.textContent('#status'), /paused/);
  for (let i = 0; i < 3; i++) {
    await page.click('text=Faster');
  }
  assert.deepEqual(await page.evaluate(() => Module.skyhurlersPlayback), { paused: true, speed: 0 },
    'still paused, then as fast as it goes');
  assert.equal(await page.isDisabled('text=Faster'), true);
  await page.click('text=Go on');
  await page.waitForFunction(() => /played to its end/.test(document.getElementById('status').textContent),
    null, { timeout: 30000 });
  assert.equal(await page.evaluate(() => window.skyhurlersStats.keyWaits), expected.waits);
  assert.ok((await readCanvas(page)) === expected.screen, 'the same last picture as the harness');

  await page.click('text=Stop');
  await page.waitForFunction(() => !location.hash && window.skyhurlersStats?.keyWaits === 1);
  assert.equal(await page.locator('text=Pause').count(), 0, 'a game of ones own has no playback controls');
});

// A match file cut short, the same deflated, and a deflated stream that is
// not one: each refused with the reader's reason, then the game as usual.
for (const [fragment, reason] of [['U0tZTQEDMS4wAA', /ends inside/], ['z.C_aO9GVkNtQzYAAA', /ends inside/],
  ['z.AAAA', /not a match file/]]) {
  test(`a damaged link (#match=${fragment}) is refused in the status line`, async (t) => {
    const page = await openPage(t, `${server.url}#match=${fragment}`);
    await waitForKeyWait(page, 1);
    assert.match(await page.textContent('#status'), new RegExp('cannot be played: .*' + reason.source));
    await page.keyboard.press('x');
    await waitForKeyWait(page, 2);
  });
}
