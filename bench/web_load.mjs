// The page's load on a throttled phone, as tools/serve-web.sh serves it:
// Chromium's CPU slowdown 4x, 400 kbit/s down and up, 400 ms latency. Measures
// the first visit (no cache, no service worker) to the title screen, then the
// same phone offline from its service worker's cache, and the page's size.
// The baseline is the first visit served plainly, uncompressed, as before.
// Prints the rows of the README's performance table.
// Usage: node bench/web_load.mjs DIST [RUNS]
import { spawn, execFileSync } from 'node:child_process';
import { readFileSync, statSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const require = createRequire(join(root, 'tests', 'web', 'package.json'));
const { chromium } = require('playwright-core');

const dist = resolve(process.argv[2] ?? join(root, 'build', 'web-dist'));
const runs = Math.max(1, Math.min(20, Number(process.argv[3] ?? 5)));
const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const THROTTLED = { offline: false, latency: 400, downloadThroughput: 400000 / 8, uploadThroughput: 400000 / 8 };
const TIMEOUT_MS = 60000;

// A server on a free port of 127.0.0.1, once it says where it listens.
function startServer(serverArgs, errors = 'inherit') {
  const server = spawn('python3', serverArgs, { stdio: ['ignore', 'pipe', errors] });
  return new Promise((done, fail) => {
    const timer = setTimeout(() => fail(new Error('the server did not start')), 10000);
    server.stdout.on('data', (chunk) => {
      const found = /127\.0\.0\.1[: ](?:port )?(\d+)/.exec(chunk.toString());
      if (found) {
        clearTimeout(timer);
        done({ url: `http://127.0.0.1:${found[1]}/`, stop: () => server.kill() });
      }
    });
  });
}

// The files the page loads (those its service worker keeps, and itself), uncompressed.
function pageSize() {
  const worker = readFileSync(join(dist, 'sw.js'), 'utf8');
  const files = JSON.parse(/var FILES = (\[.*\]);/.exec(worker)[1]).map((file) => file.url.split('?')[0]);
  return [...files, 'sw.js'].reduce((total, name) => total + statSync(join(dist, name)).size, 0);
}

// Milliseconds from the start of the navigation to the title screen's picture.
async function titleTime(page) {
  await page.waitForFunction(() => window.skyhurlersStats?.keyWaits >= 1, null, { timeout: TIMEOUT_MS, polling: 20 });
  return page.evaluate(() => {
    const times = window.skyhurlersStats.presentTimes;
    return times[times.length - 1];
  });
}

async function visit(browser, url, withOffline = true) {
  const context = await browser.newContext(PHONE);
  const page = await context.newPage();
  const session = await context.newCDPSession(page);
  await session.send('Network.enable');
  await session.send('Network.emulateNetworkConditions', THROTTLED);
  await session.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  let transferred = 0;
  session.on('Network.loadingFinished', (event) => (transferred += event.encodedDataLength));
  await page.goto(url);
  const first = await titleTime(page);
  const firstBytes = transferred;
  if (!withOffline) {
    await context.close();
    return { first, firstBytes };
  }
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: TIMEOUT_MS });
  await session.send('Network.emulateNetworkConditions', { ...THROTTLED, offline: true });
  await page.reload();
  const offline = await titleTime(page);
  await context.close();
  return { first, offline, firstBytes };
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

const server = await startServer([join(root, 'tools', 'web-server.py'), dist, '0']);
const plainServer = await startServer(['-u', '-m', 'http.server', '--bind', '127.0.0.1', '--directory', dist, '0'], 'ignore');
const executablePath = execFileSync('which', ['chromium']).toString().trim();
const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-quic'];
if (process.getuid && process.getuid() === 0) {
  args.push('--no-sandbox');
}
const browser = await chromium.launch({ executablePath, headless: true, args });
try {
  const results = [];
  for (let run = 0; run < runs; run++) {
    results.push(await visit(browser, server.url));
    process.stderr.write(`run ${run + 1}: ${JSON.stringify(results[run])}\n`);
  }
  const plain = await visit(browser, plainServer.url, false);
  process.stderr.write(`served plainly: ${JSON.stringify(plain)}\n`);
  const first = median(results.map((r) => r.first));
  const offline = median(results.map((r) => r.offline));
  const bytes = median(results.map((r) => r.firstBytes));
  const size = pageSize();
  const kb = (n) => `${(n / 1024).toFixed(1)} KB`;
  const ms = (n) => `${Math.round(n)} ms`;
  const yes = (met) => (met ? 'yes' : 'no');
  console.log('| Figure | Target | Measured | Baseline | Ratio | Met |');
  console.log('|---|---|---|---|---|---|');
  console.log(`| Web: the page's files, uncompressed | < 250 KB | ${kb(size)} |  |  | ${yes(size < 250 * 1024)} |`);
  const ratio = (a, b) => `${(a / b).toFixed(2)}×`;
  console.log(`| Web: first visit's transfer, compressed | — | ${kb(bytes)} | plain ${kb(plain.firstBytes)} | ${ratio(bytes, plain.firstBytes)} | — |`);
  console.log(`| Web: first visit to the title, throttled phone, median of ${runs} | ≤ 2.5 s | ${ms(first)} | plain ${ms(plain.first)} | ${ratio(first, plain.first)} | ${yes(first <= 2500)} |`);
  console.log(`| Web: offline from the cache to the title, same phone | ≤ 500 ms | ${ms(offline)} |  |  | ${yes(offline <= 500)} |`);
} finally {
  await browser.close();
  server.stop();
  plainServer.stop();
}
