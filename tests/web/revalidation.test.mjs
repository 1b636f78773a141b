// The page's files as the room server sends them, in each engine: a first
// visit takes each file of the offline copy whole once (what the page loaded
// itself, the rest by the service worker's install, which revalidates what the
// page had loaded and gets 304), and a load again without the worker gets 304
// for the page and its files and never asks again for one kept for good under
// its own digest. WebKit's WebDriver session keeps no HTTP cache at all (no
// request of it ever carries If-None-Match): there the page and its icon,
// which the page loaded before its offline copy, come twice.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { ENGINES } from './engines.mjs';
import { DIST_FOLDER, launchChromium, openGame, waitForKeyWait } from './page.mjs';
import { recordingLink } from './recording_link.mjs';

const headless = resolve(process.env.SKYHURLERS_HEADLESS ?? '');
const serverProgram = resolve(process.env.SKYHURLERS_SERVER ?? join(dirname(headless), 'skyhurlers-server'));
// The files the build's offline copy keeps, by the addresses the page asks for.
const OFFLINE_FILES = JSON.parse(/var FILES = (\[.*\]);/.exec(readFileSync(join(DIST_FOLDER, 'sw.js'), 'utf8'))[1])
  .map((file) => (file.url === 'index.html' ? '/' : `/${file.url}`));
const QUIET_MS = 1000;
const SETTLE_MS = 20000;

let server;
let link;

before(async () => {
  server = spawn(serverProgram, ['--port', '0', '--bind', '127.0.0.1', '--web', DIST_FOLDER], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const port = await new Promise((done, fail) => {
    let seen = '';
    const timer = setTimeout(() => fail(new Error(`no port from the server: ${seen}`)), 10000);
    server.stdout.on('data', (chunk) => {
      seen += chunk.toString();
      const found = /port (\d+)/.exec(seen);
      if (found) {
        clearTimeout(timer);
        done(Number(found[1]));
      }
    });
  });
  link = await recordingLink(port);
});

after(async () => {
  await link?.close();
  server?.kill('SIGTERM');
});

// The requests from now until none has come for a moment (bounded).
async function requestsUntilQuiet(action) {
  link.requests = [];
  await action();
  const until = Date.now() + SETTLE_MS;
  let seen = -1;
  while (seen !== link.requests.length && Date.now() < until) {
    seen = link.requests.length;
    await new Promise((done) => setTimeout(done, QUIET_MS));
  }
  return link.requests;
}

function offlineCopyComplete(page) {
  return page.waitForFunction(() => navigator.serviceWorker?.controller != null, undefined, { timeout: 20000 });
}

function filesOf(requests) {
  return requests.filter((each) => each.method === 'GET' && !each.address.startsWith('/ws'));
}

// The addresses whose whole file came more than once.
function comeWholeTwice(requests) {
  const counts = {};
  for (const each of filesOf(requests).filter((r) => r.status === 200)) {
    counts[each.address] = (counts[each.address] ?? 0) + 1;
  }
  return Object.keys(counts).filter((address) => counts[address] > 1).sort();
}

function described(requests) {
  return requests.map((r) => `${r.method} ${r.address} ${r.status}${r.ifNoneMatch ? ' (had it)' : ''}`).join('\n');
}

// The engines whose driven session keeps no HTTP cache.
const NO_HTTP_CACHE = new Set(['WebKit']);

// Each file of the offline copy asked for, whole once, and what the page had
// loaded revalidated, not sent again.
function assertEachFileOnce(requests, engineName) {
  const files = filesOf(requests);
  const asked = new Set(files.map((r) => r.address));
  assert.deepEqual(OFFLINE_FILES.filter((address) => !asked.has(address)), [],
    `${engineName}: every file of the offline copy came\n${described(requests)}`);
  if (NO_HTTP_CACHE.has(engineName)) {
    assert.ok(!requests.some((r) => r.ifNoneMatch), `${engineName} keeps an HTTP cache now\n${described(requests)}`);
    assert.deepEqual(comeWholeTwice(requests).filter((a) => a !== '/' && a !== '/favicon.ico'), [],
      `${engineName}, with no HTTP cache: only what the page loaded itself comes twice\n${described(requests)}`);
    return;
  }
  assert.deepEqual(comeWholeTwice(requests), [], `${engineName}\n${described(requests)}`);
  assert.ok(files.some((r) => r.status === 304), `${engineName}: the install revalidated\n${described(requests)}`);
}

test('Chromium: a first visit takes each file once, the install revalidating what the page loaded', async (t) => {
  const browser = await launchChromium();
  t.after(() => browser.close());
  const requests = await requestsUntilQuiet(async () => {
    const { page } = await openGame(t, browser, link.url);
    await offlineCopyComplete(page);
  });
  assertEachFileOnce(requests, 'Chromium');
});

test('Chromium: a load again gets 304 for every file, none for a file kept for good', async (t) => {
  const browser = await launchChromium();
  t.after(() => browser.close());
  let page;
  const first = await requestsUntilQuiet(async () => {
    ({ page } = await openGame(t, browser, link.url, { serviceWorkers: 'block' }));
  });
  const again = await requestsUntilQuiet(async () => {
    await page.reload();
    await waitForKeyWait(page, 1);
  });
  const files = filesOf(again);
  assert.ok(files.some((r) => r.address === '/'), described(again));
  assert.deepEqual(files.filter((r) => r.status !== 304), [], described(again));
  const keptForGood = filesOf(first).filter((r) => r.address.includes('?v=')).map((r) => r.address);
  assert.deepEqual(files.filter((r) => keptForGood.includes(r.address)), [], described(again));
});

for (const Engine of ENGINES) {
  describe(Engine.name, () => {
    let engine;
    before(async () => {
      engine = await Engine.launch();
    });
    after(() => engine?.close());

    test(`${Engine.name}: a first visit takes each file once where the engine keeps an HTTP cache`, async (t) => {
      let page;
      const requests = await requestsUntilQuiet(async () => {
        page = await engine.open(link.url);
        await offlineCopyComplete(page);
      });
      t.after(async () => {
        await page.close();
        assert.deepEqual(page.errors, [], 'no script errors on the page');
      });
      assertEachFileOnce(requests, Engine.name);
    });
  });
}
