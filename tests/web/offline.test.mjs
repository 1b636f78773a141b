// The page offline: once opened it loads and plays with no network at all,
// and a new build replaces the old one's cache whole, while files that do
// not belong to the build they are listed in are never kept; a game in
// progress is never reloaded for a new build unless the player asks; a host
// that takes connections and never answers delays nothing and a room link
// there says so in words; a plain host logs no error; and Chromium finds it
// installable.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { appendFileSync, copyFileSync, cpSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { Harness } from './harness.mjs';
import { launchChromium, openGame, playAndCompare, waitForKeyWait } from './page.mjs';
import { serve } from './server.mjs';

const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
const harness = new Harness(resolve(process.env.SKYHURLERS_HEADLESS ?? ''), repoRoot);
const distFolder = resolve(process.env.SKYHURLERS_WEB_DIST ?? resolve(repoRoot, 'build', 'web-dist'));

let browser;
let scratch;

before(async () => {
  browser = await launchChromium();
  scratch = mkdtempSync(join(tmpdir(), 'skyhurlers-offline-'));
});

after(async () => {
  await browser?.close();
  rmSync(scratch, { recursive: true, force: true });
});

// Until this page is controlled by a service worker whose cache is complete.
async function waitForOfflineCopy(page) {
  await page.waitForFunction(() => navigator.serviceWorker?.controller !== null, null, { timeout: 20000 });
  return page.evaluate(() => window.skyhurlersBuild);
}

function cacheNames(page) {
  return page.evaluate(() => caches.keys());
}

// A copy of the build with one file changed and stamped again: a new build.
function newBuild(name) {
  const folder = join(scratch, name);
  cpSync(distFolder, folder, { recursive: true });
  appendFileSync(join(folder, 'page.js'), `window.buildMark = '${name}';\n`);
  execFileSync('python3', [join(repoRoot, 'tools', 'stamp-web.py'), folder]);
  return folder;
}

function buildOf(folder) {
  return /<meta name="build" content="([0-9a-f]+)">/.exec(readFileSync(join(folder, 'index.html'), 'utf8'))[1];
}

test('once opened, the game loads and plays a match with the network cut', async (t) => {
  const server = await serve(distFolder);
  const { context, page } = await openGame(t, browser, server.url);
  const build = await waitForOfflineCopy(page);
  assert.deepEqual(await cacheNames(page), [`skyhurlers-${build}`]);

  await context.setOffline(true);
  await server.close();
  const started = Date.now();
  await page.reload();
  await waitForKeyWait(page, 1);
  t.diagnostic(`offline: title screen ${Date.now() - started} ms after the reload`);

  const clock = await page.evaluate(() => window.skyhurlersStats.clock);
  const keys = 'xnA\rB\r 99\r0\r0\r1\r 0\r0\r  n';
  const expected = harness.snaps(keys, clock);
  await playAndCompare(page, keys, expected, (i) => `offline, the screen at key wait ${i + 1}`, (i) =>
    page.keyboard.press({ '\r': 'Enter', ' ': 'Space' }[keys[i]] ?? keys[i]),
  );
  await page.waitForFunction(() => window.skyhurlersStats.over, null, { timeout: 10000 });
});

test('a new build replaces the old cache whole; a half-copied build is never kept', async (t) => {
  const first = join(scratch, 'first');
  cpSync(distFolder, first, { recursive: true });
  const second = newBuild('second');
  // The second build's worker in front of the first build's files.
  const mixed = join(scratch, 'mixed');
  cpSync(first, mixed, { recursive: true });
  copyFileSync(join(second, 'sw.js'), join(mixed, 'sw.js'));

  const server = await serve(first);
  t.after(() => server.close());
  const { page } = await openGame(t, browser, server.url);
  const firstBuild = await waitForOfflineCopy(page);
  assert.equal(firstBuild, buildOf(first));

  server.serveFolder(mixed);
  const attempt = await page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    await registration.update().catch(() => {});
    const worker = registration.installing;
    if (worker) {
      await new Promise((done) => {
        const settled = () => worker.state === 'redundant' || worker.state === 'installed';
        worker.addEventListener('statechange', () => settled() && done());
        if (settled()) done();
      });
    }
    return { waiting: registration.waiting !== null, caches: await caches.keys() };
  });
  assert.deepEqual(attempt, { waiting: false, caches: [`skyhurlers-${firstBuild}`] }, 'the mixed build was refused');

  server.serveFolder(second);
  const secondBuild = buildOf(second);
  await page.reload();
  let shown = null;
  for (let tries = 0; tries < 100 && shown !== secondBuild; tries++) {
    await page.waitForTimeout(200);
    shown = await page.evaluate(() => window.skyhurlersBuild).catch(() => null);
  }
  assert.equal(shown, secondBuild, 'the page took the new build over by itself at the title screen');
  await waitForKeyWait(page, 1);
  assert.equal(await page.evaluate(() => window.buildMark), 'second', 'the new page script runs');
  assert.deepEqual(await cacheNames(page), [`skyhurlers-${secondBuild}`], 'the old cache is gone');

  // Every file the worker answers with is the new build's.
  const files = JSON.parse(/var FILES = (\[.*\]);/.exec(readFileSync(join(second, 'sw.js'), 'utf8'))[1]);
  const answered = await page.evaluate(async (urls) => {
    const hashes = [];
    for (const url of urls) {
      const body = await (await fetch(url)).arrayBuffer();
      const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', body));
      hashes.push(Array.from(digest, (byte) => byte.toString(16).padStart(2, '0')).join(''));
    }
    return hashes;
  }, files.map((file) => file.url));
  assert.deepEqual(answered, files.map((file) => file.sha256));
  for (const file of files) {
    const onDisk = createHash('sha256').update(readFileSync(join(second, file.url.split('?')[0]))).digest('hex');
    assert.equal(onDisk, file.sha256, `${file.url} is listed with its own hash`);
  }
});

test('while a game is on, a new build waits for the Update button', async (t) => {
  const first = join(scratch, 'before-update');
  cpSync(distFolder, first, { recursive: true });
  const second = newBuild('update');
  const server = await serve(first);
  t.after(() => server.close());
  const { page } = await openGame(t, browser, server.url);
  const firstBuild = await waitForOfflineCopy(page);
  await page.keyboard.press('x');
  await waitForKeyWait(page, 2);

  server.serveFolder(second);
  await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
  await page.locator('#update').waitFor({ state: 'visible', timeout: 20000 });
  assert.equal(await page.evaluate(() => window.skyhurlersBuild), firstBuild, 'the game was not reloaded');
  assert.equal(await page.evaluate(() => window.skyhurlersStats.keyWaits), 2);

  await page.locator('#update').click();
  let shown = null;
  for (let tries = 0; tries < 100 && shown !== buildOf(second); tries++) {
    await page.waitForTimeout(200);
    shown = await page.evaluate(() => window.skyhurlersBuild).catch(() => null);
  }
  assert.equal(shown, buildOf(second), 'the Update button brought the new build');
  assert.deepEqual(await cacheNames(page), [`skyhurlers-${shown}`]);
});

test('the page can be installed: its manifest, icons and worker as Chromium reads them', async (t) => {
  const server = await serve(distFolder);
  t.after(() => server.close());
  const { context, page } = await openGame(t, browser, server.url);
  await waitForOfflineCopy(page);
  const session = await context.newCDPSession(page);
  const manifest = await session.send('Page.getAppManifest');
  assert.deepEqual(manifest.errors, []);
  const read = JSON.parse(manifest.data);
  const icons = read.icons.map((icon) => icon.sizes);
  assert.ok(icons.includes('192x192') && icons.includes('512x512'), `icons ${icons}`);
  assert.ok(read.icons.some((icon) => icon.purpose === 'maskable'), 'an icon any mask may cut');
  assert.equal(read.id, './');
  assert.ok(read.screenshots.length > 0, 'pictures for the install prompt');
  // A test's browser context is a private window, where nothing is installed.
  const { installabilityErrors } = await session.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors.filter((error) => error.errorId !== 'in-incognito'), []);
  for (const icon of ['favicon.ico', 'skyhurlers-192.png', 'skyhurlers-512.png', ...read.icons.map((icon) => icon.src),
    ...read.screenshots.map((picture) => picture.src)]) {
    const status = await page.evaluate(async (url) => (await fetch(url)).status, icon);
    assert.equal(status, 200, icon);
  }
});

// A host on the page's own port that takes every connection and never answers
// (a captive portal, a sleeping laptop); closed after the test.
async function silentHost(t, url) {
  const held = [];
  const host = createServer((socket) => held.push(socket));
  await new Promise((done) => host.listen(Number(new URL(url).port), '127.0.0.1', done));
  t.after(() => {
    held.forEach((socket) => socket.destroy());
    return new Promise((done) => host.close(done));
  });
}

test('with a host that never answers, the offline copy starts at once and a room link says it is out of reach', async (t) => {
  const server = await serve(distFolder);
  const { page } = await openGame(t, browser, server.url);
  await waitForOfflineCopy(page);
  await server.close();
  await silentHost(t, server.url);

  const started = Date.now();
  await page.reload();
  await waitForKeyWait(page, 1);
  t.diagnostic(`silent host: title screen ${Date.now() - started} ms after the reload`);
  await page.keyboard.press('x');
  await waitForKeyWait(page, 2);

  const asked = Date.now();
  await page.goto(`${server.url}#join=ABCDEFGHJKMN`);
  await page.reload();
  await page.waitForFunction(() => /cannot be reached/.test(document.getElementById('room').textContent), null,
    { timeout: 20000 });
  t.diagnostic(`silent host: a room link said so ${Date.now() - asked} ms after it was opened`);
  assert.equal(await page.evaluate(() => window.skyhurlersStats?.keyWaits ?? 0), 0, 'no game started for the room');
});

test('a host without rooms: the page starts with no error logged and no socket tried', async (t) => {
  const server = await serve(distFolder);
  t.after(() => server.close());
  const context = await browser.newContext();
  t.after(() => context.close());
  const page = await context.newPage();
  const logged = [];
  page.on('console', (message) => ['error', 'warning'].includes(message.type()) && logged.push(message.text()));
  page.on('websocket', (socket) => logged.push(`a socket to ${socket.url()}`));
  await page.goto(server.url);
  await waitForKeyWait(page, 1);
  await waitForOfflineCopy(page);
  await page.reload();
  await waitForKeyWait(page, 1);
  assert.deepEqual(logged, []);
});
