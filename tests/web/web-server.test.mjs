// The page's server (tools/web-server.py, what tools/serve-web.sh runs): the
// compressed copies the browser takes, decoding to the very file; caching for
// good only under the file's own hash; revalidation; nothing outside the
// folder; and the page as it serves it, up and kept offline in Chromium.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { request } from 'node:http';
import { dirname, join, resolve } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';
import { launchChromium, openGame } from './page.mjs';

const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
const distFolder = resolve(process.env.SKYHURLERS_WEB_DIST ?? resolve(repoRoot, 'build', 'web-dist'));
const serverScript = join(repoRoot, 'tools', 'web-server.py');

let server;
let port;

before(async () => {
  server = spawn('python3', [serverScript, distFolder, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  port = await new Promise((done, fail) => {
    const timer = setTimeout(() => fail(new Error('the server did not start')), 10000);
    server.stdout.on('data', (chunk) => {
      const found = /127\.0\.0\.1:(\d+)/.exec(chunk.toString());
      if (found) {
        clearTimeout(timer);
        done(Number(found[1]));
      }
    });
  });
});

after(() => server?.kill());

// One raw request: the status, the headers and the body as sent.
function get(path, headers = {}) {
  return new Promise((done, fail) => {
    const outgoing = request({ host: '127.0.0.1', port, path, headers, timeout: 5000 }, (response) => {
      const parts = [];
      response.on('data', (part) => parts.push(part));
      response.on('end', () => done({ status: response.statusCode, headers: response.headers, body: Buffer.concat(parts) }));
    });
    outgoing.on('timeout', () => outgoing.destroy(new Error(`${path}: no answer`)));
    outgoing.on('error', fail);
    outgoing.end();
  });
}

const wasm = readFileSync(join(distFolder, 'skyhurlers.wasm'));
const wasmHash = createHash('sha256').update(wasm).digest('hex').slice(0, 16);

test('each encoding the browser takes, decoding to the file itself', async () => {
  const cases = [
    ['gzip, deflate, br', 'br', brotliDecompressSync],
    ['gzip, deflate', 'gzip', gunzipSync],
    ['br;q=0, gzip', 'gzip', gunzipSync],
    ['', undefined, (body) => body],
  ];
  for (const [offered, sent, decode] of cases) {
    const answer = await get(`/skyhurlers.wasm?v=${wasmHash}`, { 'Accept-Encoding': offered });
    assert.equal(answer.status, 200);
    assert.equal(answer.headers['content-encoding'], sent, `offered "${offered}"`);
    assert.equal(answer.headers['content-type'], 'application/wasm');
    assert.equal(answer.headers.vary, 'Accept-Encoding');
    assert.ok(decode(answer.body).equals(wasm), `offered "${offered}": the very file`);
  }
});

test('cached for good only under the address with the file\'s own hash', async () => {
  const cases = [
    [`/skyhurlers.wasm?v=${wasmHash}`, 'public, max-age=31536000, immutable'],
    ['/skyhurlers.wasm?v=0123456789abcdef', 'no-cache'],
    [`/skyhurlers.wasm?v=${wasmHash.slice(0, 4)}`, 'no-cache'],
    ['/skyhurlers.wasm', 'no-cache'],
    ['/', 'no-cache'],
    ['/sw.js', 'no-cache'],
  ];
  for (const [path, caching] of cases) {
    assert.equal((await get(path)).headers['cache-control'], caching, path);
  }
  const page = await get('/');
  assert.match(page.body.toString(), /<canvas id="screen"/);
  const tag = page.headers.etag;
  for (const [held, status] of [[tag, 304], [`W/${tag}`, 304], [`"old", ${tag}`, 304], ['*', 304],
    ['"old"', 200], [`${tag}, old`, 200]]) {
    const again = await get('/', { 'If-None-Match': held });
    assert.equal(again.status, status, `If-None-Match: ${held}`);
    assert.equal(again.headers.etag, tag);
    assert.equal(again.headers['cache-control'], 'no-cache');
    assert.equal(again.headers.vary, 'Accept-Encoding');
    assert.equal(again.body.length, status === 304 ? 0 : page.body.length);
  }
});

test('nothing outside the folder, and no compressed copy by its own name', async () => {
  for (const path of ['/../../etc/passwd', '/%2e%2e/%2e%2e/etc/passwd', '/..%2f..%2fetc/passwd', '/skyhurlers.wasm.gz', '/nothing-here']) {
    assert.equal((await get(path)).status, 404, path);
  }
});

test('a bad port is one line and status 2', () => {
  const run = spawnSync('python3', [serverScript, distFolder, 'eighty'], { encoding: 'utf8', timeout: 10000 });
  assert.equal(run.status, 2);
  assert.equal(run.stderr.trim().split('\n').length, 1, run.stderr);
});

test('the page as this server sends it comes up and keeps its offline copy', async (t) => {
  const browser = await launchChromium();
  t.after(() => browser.close());
  const { page } = await openGame(t, browser, `http://127.0.0.1:${port}/`);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 20000 });
  const build = await page.evaluate(() => window.skyhurlersBuild);
  assert.deepEqual(await page.evaluate(() => caches.keys()), [`skyhurlers-${build}`]);
});
