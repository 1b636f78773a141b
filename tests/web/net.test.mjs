// Network play in headless Chromium: the page served by skyhurlers-server on
// 127.0.0.1 makes a room, a headless client joins it and the two type a match
// between them; a second page watches it late; a page joins a room that the
// desktop game hosts; a page watches late into a long log. Every screen is the
// one the plain harness draws for the same keys and the room's clock value.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { Harness } from './harness.mjs';
import { observeLongestTask, startLongRoom } from './long_room.mjs';
import { assertSameScreen, launchChromium, readCanvas, waitForKeyWait } from './page.mjs';

const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
const headless = resolve(process.env.SKYHURLERS_HEADLESS ?? '');
const harness = new Harness(headless, repoRoot);
const serverProgram = resolve(process.env.SKYHURLERS_SERVER ?? join(dirname(headless), 'skyhurlers-server'));
const distFolder = resolve(process.env.SKYHURLERS_WEB_DIST ?? resolve(repoRoot, 'build', 'web-dist'));
// The room with a long log, built with the benchmarks beside the harness.
const longRoomProgram = resolve(dirname(headless), '..', 'bench', 'net', 'skyhurlers_long_room');

// The one-fall match up to the end screen: the page types the keys at even
// places, the headless player those at odd places.
const MATCH = 'xnAda\rBob\r 99\r0\r0\r1\r 0\r0\r ';
const KEY_NAMES = { '\r': 'Enter', '\b': 'Backspace', '\t': 'Tab', ' ': 'Space' };

let server;
let address;
let browser;

before(async () => {
  server = spawn(serverProgram, ['--port', '0', '--bind', '127.0.0.1', '--web', distFolder], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  address = await new Promise((resolvePort, reject) => {
    let seen = '';
    const timer = setTimeout(() => reject(new Error(`no port from the server: ${seen}`)), 10000);
    server.stdout.on('data', (chunk) => {
      seen += chunk.toString();
      const found = /port (\d+)/.exec(seen);
      if (found) {
        clearTimeout(timer);
        resolvePort(`127.0.0.1:${found[1]}`);
      }
    });
  });
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
  server?.kill('SIGTERM');
});

async function openPage(t, hash) {
  const context = await browser.newContext({ viewport: { width: 1400, height: 1100 } });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(`http://${address}/${hash}`);
  t.after(async () => {
    await context.close();
    assert.deepEqual(errors, [], 'no script errors on the page');
  });
  return page;
}

// Types the keys of `script` at this page's places of the room's log, p when
// p % of === turn, each once the game has been handed every key before it
// (taken, or dropped by the seat rule), as the harness's --share does.
async function typeInTurns(page, script, turn, of) {
  for (let position = turn; position < script.length; position += of) {
    await page.waitForFunction((p) => (window.skyhurlersStats.roomTaken ?? 0) >= p, position,
      { timeout: 30000 });
    await page.keyboard.press(KEY_NAMES[script[position]] ?? script[position]);
  }
  await page.waitForFunction((n) => window.skyhurlersStats.roomTaken >= n, script.length,
    { timeout: 30000 });
}

// Once the game waits for the key after the last it took: the keys it took,
// which the plain harness plays for the picture the page must show.
async function tookItsLast(page) {
  await page.waitForFunction(() => window.skyhurlersStats.keyWaits ===
    (window.skyhurlersStats.keysTaken ?? '').length + 1, null, { timeout: 30000 });
  return page.evaluate(() => window.skyhurlersStats.keysTaken ?? '');
}

// Runs the headless harness as the other player; resolves with its exit.
function headlessPlayer(args) {
  const folder = mkdtempSync(join(tmpdir(), 'skyhurlers-net-'));
  const child = spawn(headless, args, { cwd: repoRoot, stdio: ['ignore', 'ignore', 'pipe'] });
  let errors = '';
  child.stderr.on('data', (chunk) => (errors += chunk.toString()));
  const ended = new Promise((resolveEnd) => {
    const timer = setTimeout(() => child.kill('SIGKILL'), 60000);
    child.on('exit', (status) => {
      clearTimeout(timer);
      rmSync(folder, { recursive: true, force: true });
      resolveEnd({ status, errors });
    });
  });
  return ended;
}

test('a page makes a room, a headless player joins, and a late page watches', async (t) => {
  const page = await openPage(t, '');
  await page.waitForFunction(() => /Room [0-9A-Z]{12}/.test(document.getElementById('room').textContent),
    null, { timeout: 15000 });
  const line = await page.textContent('#room');
  const join = /#join=([0-9A-Z]{12})/.exec(line)[1];
  const watch = /#watch=([0-9A-Z]{12})/.exec(line)[1];
  t.diagnostic(`room line: ${line}`);
  await waitForKeyWait(page, 1);
  const clock = await page.evaluate(() => window.skyhurlersStats.clock);

  const other = headlessPlayer(['--join', address, join, '--keys', MATCH, '--share', '1/2']);
  await typeInTurns(page, MATCH, 0, 2);
  const taken = await tookItsLast(page);
  const ended = await other;
  assert.equal(ended.status, 0, `the headless player ended well: ${ended.errors}`);
  const last = harness.lastScreen(taken, clock);
  assertSameScreen(await readCanvas(page), last, 'the player page shows what the harness draws');
  await page.waitForFunction(() => / left/.test(document.getElementById('room').textContent), null,
    { timeout: 15000 });

  const watcher = await openPage(t, `#watch=${watch}`);
  await waitForKeyWait(watcher, taken.length + 1);
  assert.equal(await watcher.evaluate(() => window.skyhurlersStats.clock), clock, 'the room\'s clock value');
  assertSameScreen(await readCanvas(watcher), last, 'the late watcher shows the same');
  assert.doesNotMatch(await watcher.textContent('#room'), /#join=/, 'a watcher is not told the join code');
});

test('a page with a wrong code says so and starts no game', async (t) => {
  const page = await openPage(t, '#join=0123456789AB');
  await page.waitForFunction(() => document.getElementById('room').className === 'fault', null,
    { timeout: 15000 });
  assert.match(await page.textContent('#room'), /cannot join: no such room/);
  assert.equal(await page.evaluate(() => window.skyhurlersStats?.keyWaits ?? 0), 0);
});

// The desktop game hosting the room (under a virtual X screen of the test's
// own), the page served by it joining with the room's code (typed in lower
// case, in groups) and typing the whole match: the page's screen is the one
// the plain harness draws.
test('a page joins a room hosted by the desktop game', async (t) => {
  const desktop = join(dirname(headless), 'skyhurlers');
  if (!existsSync(desktop) || spawnSync('which', ['Xvfb']).status !== 0) {
    t.skip('no desktop game or no Xvfb here');
    return;
  }
  const xvfb = spawn('Xvfb', ['-displayfd', '1', '-screen', '0', '800x600x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  t.after(() => xvfb.kill('SIGTERM'));
  const display = await new Promise((resolveDisplay, reject) => {
    const timer = setTimeout(() => reject(new Error('Xvfb did not start')), 10000);
    xvfb.stdout.on('data', (chunk) => {
      clearTimeout(timer);
      resolveDisplay(`:${chunk.toString().trim()}`);
    });
  });
  const folder = mkdtempSync(join(tmpdir(), 'skyhurlers-host-'));
  const host = spawn(desktop, ['--host', '--bind', '127.0.0.1', '--port', '0', '--web', distFolder], {
    cwd: folder,
    env: { ...process.env, DISPLAY: display, SDL_AUDIODRIVER: 'dummy', XDG_CONFIG_HOME: folder,
      XDG_STATE_HOME: folder },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let hostErrors = '';
  host.stderr.on('data', (chunk) => (hostErrors += chunk.toString()));
  const hostEnded = new Promise((resolveEnd) => host.on('exit', (status) => resolveEnd(status)));
  t.after(() => {
    host.kill('SIGKILL');
    rmSync(folder, { recursive: true, force: true });
  });
  const { port, code } = await new Promise((resolveRoom, reject) => {
    let seen = '';
    const timer = setTimeout(() => reject(new Error(`no room from the host: ${seen} ${hostErrors}`)), 15000);
    host.stdout.on('data', (chunk) => {
      seen += chunk.toString();
      const found = /port (\d+)[\s\S]*join code ([0-9A-Z]{12})/.exec(seen);
      if (found) {
        clearTimeout(timer);
        resolveRoom({ port: found[1], code: found[2] });
      }
    });
  });

  const context = await browser.newContext({ viewport: { width: 1400, height: 1100 } });
  t.after(() => context.close());
  const page = await context.newPage();
  // The code as a person may type it: lower case, in groups.
  const typed = code.toLowerCase().replace(/^(....)(....)/, '$1-$2 ');
  await page.goto(`http://127.0.0.1:${port}/#join=${encodeURIComponent(typed)}`);
  await waitForKeyWait(page, 1);
  const clock = await page.evaluate(() => window.skyhurlersStats.clock);
  await typeInTurns(page, MATCH, 0, 1);
  const taken = await tookItsLast(page);
  assertSameScreen(await readCanvas(page), harness.lastScreen(taken, clock),
    'the joining page shows what the harness draws for the keys its game took');

  host.kill('SIGTERM');
  assert.equal(await hostEnded, 0, `the desktop host ended well: ${hostErrors}`);
});

// The figure (bench/web_late_join.mjs) times it; this checks the picture and that
// the page never held its thread for long (a bound generous for any machine).
test('a page watching late into a long log draws its picture and stays responsive', async (t) => {
  if (!existsSync(longRoomProgram)) {
    t.skip('no long room program here (it is built with the benchmarks)');
    return;
  }
  const COUNT = 3000;
  const room = await startLongRoom(longRoomProgram, distFolder, repoRoot, COUNT);
  t.after(room.stop);
  const context = await browser.newContext({ viewport: { width: 1400, height: 1100 } });
  t.after(() => context.close());
  await context.addInitScript(observeLongestTask);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(`http://127.0.0.1:${room.port}/#watch=${room.watch}`);
  await page.waitForFunction((n) => window.skyhurlersStats?.keyWaits >= n, COUNT + 1, { timeout: 60000 });
  assert.equal(await page.evaluate(() => window.skyhurlersStats.clock), room.clock, "the room's clock value");
  assertSameScreen(await readCanvas(page), harness.lastScreen(room.keys, room.clock),
    'the late watcher shows what the harness draws for the whole log');
  const longest = await page.evaluate(() => window.longestTask);
  t.diagnostic(`longest task while catching up: ${longest} ms`);
  assert.ok(longest < 500, `the page gave its thread back while catching up (longest task ${longest} ms)`);
  assert.match(await page.textContent('#room'), /watching/, 'the room line is back after the catch-up');
  assert.deepEqual(errors, [], 'no script errors on the page');
});
