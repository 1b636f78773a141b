// The page's load on a slow phone link, as tools/serve-web.sh serves it,
// through a shaped link on 127.0.0.1 (bench/shaped_link.mjs: 400 kbit/s each
// way, 400 ms round trip, a round trip more for each new connection), not the
// browser's own throttling, which leaves sockets and the service worker's
// requests alone. Chromium as a phone, its CPU 4x slower: the first visit to
// the title screen (no cache, no service worker), the same served plainly
// (uncompressed), and the start from the offline copy while the host takes
// connections and never answers. Then the bytes of a first visit (the page and
// its offline copy) in Chromium, Firefox ESR and WebKitGTK (driven, whose
// private session keeps no HTTP cache, and with a profile of its own), and
// Lighthouse's mobile audit (its own simulated phone, served directly). Prints
// the rows of the README's performance table.
// Usage: node bench/web_load.mjs DIST [RUNS]   (WebKit needs a display)
import { execFileSync } from 'node:child_process';
import { readFileSync, statSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { PHONE, launchChromium, startServer } from './phone_visit.mjs';
import { shapedLink } from './shaped_link.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const { ENGINES, MINIBROWSER } = await import(join(root, 'tests', 'web', 'engines.mjs'));
const { recordingLink } = await import(join(root, 'tests', 'web', 'recording_link.mjs'));
const { offlineAddresses, profileVisit } = await import(join(root, 'bench', 'webkit_profile_visit.mjs'));

const dist = resolve(process.argv[2] ?? join(root, 'build', 'web-dist'));
const runs = Math.max(1, Math.min(20, Number(process.argv[3] ?? 5)));
const TIMEOUT_MS = 60000;
// A first visit is over when the offline copy is complete and nothing more has come for this long.
const QUIET_MS = 2000;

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

async function visit(browser, link, withOffline = true) {
  const context = await browser.newContext(PHONE);
  const page = await context.newPage();
  const session = await context.newCDPSession(page);
  await session.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  link.silent = false;
  await page.goto(link.url);
  const first = await titleTime(page);
  if (!withOffline) {
    await context.close();
    return { first };
  }
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: TIMEOUT_MS });
  link.silent = true;
  await page.reload();
  const offline = await titleTime(page);
  await context.close();
  link.silent = false;
  return { first, offline };
}

// The bytes the host sent for one first visit in an engine, until the offline
// copy is complete and the link has been quiet a while.
async function firstVisitBytes(engine, link) {
  const before = link.bytesDown;
  const page = await engine.open(link.url, { width: 390, height: 844 });
  const until = Date.now() + TIMEOUT_MS;
  await page.waitForFunction(() => navigator.serviceWorker?.controller != null, undefined, { timeout: TIMEOUT_MS });
  let seen = -1;
  while (seen !== link.bytesDown && Date.now() < until) {
    seen = link.bytesDown;
    await new Promise((done) => setTimeout(done, QUIET_MS));
  }
  await page.close();
  return link.bytesDown - before;
}

// Lighthouse's scores (0 to 100) and layout shift for the page served at `url`.
function lighthouse(url, chromiumPath) {
  const program = join(root, 'bench', 'lighthouse', 'node_modules', '.bin', 'lighthouse');
  const report = execFileSync(program, [url, '--quiet', '--output=json', '--output-path=stdout',
    '--only-categories=performance,accessibility,best-practices',
    `--chrome-flags=--headless=new --disable-gpu${process.getuid?.() === 0 ? ' --no-sandbox' : ''}`],
  { env: { ...process.env, CHROME_PATH: chromiumPath }, maxBuffer: 64 * 1024 * 1024, timeout: 120000 });
  const { categories, audits } = JSON.parse(report);
  const score = (name) => Math.round(categories[name].score * 100);
  return { performance: score('performance'), accessibility: score('accessibility'),
    bestPractices: score('best-practices'), layoutShift: audits['cumulative-layout-shift'].numericValue };
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

const server = await startServer([join(root, 'tools', 'web-server.py'), dist, '0']);
const plainServer = await startServer(['-u', '-m', 'http.server', '--bind', '127.0.0.1', '--directory', dist, '0'], 'ignore');
// The host's requests noted behind the shaped link, for a browser no script can be asked of.
const recorder = await recordingLink(server.port);
const link = await shapedLink(recorder.port);
const plainLink = await shapedLink(plainServer.port);
const { browser, executablePath } = await launchChromium();
try {
  const results = [];
  for (let run = 0; run < runs; run++) {
    results.push(await visit(browser, link));
    process.stderr.write(`run ${run + 1}: ${JSON.stringify(results[run])}\n`);
  }
  const plain = await visit(browser, plainLink, false);
  process.stderr.write(`served plainly: ${JSON.stringify(plain)}\n`);

  const bytes = {};
  const chromiumPage = { open: async (url, { width, height }) => {
    const context = await browser.newContext({ viewport: { width, height } });
    const page = await context.newPage();
    await page.goto(url);
    return { waitForFunction: (fn, arg, options) => page.waitForFunction(fn, arg, options), close: () => context.close() };
  } };
  bytes.Chromium = await firstVisitBytes(chromiumPage, link);
  for (const Engine of ENGINES) {
    const engine = await Engine.launch();
    try {
      bytes[engine.name] = await firstVisitBytes(engine, link);
    } finally {
      await engine.close();
    }
  }
  const before = link.bytesDown;
  recorder.requests = [];
  await profileVisit(MINIBROWSER, link.url, { asked: () => new Set(recorder.requests.map((r) => r.address)),
    activity: () => link.bytesDown, addresses: offlineAddresses(dist), quietMs: QUIET_MS, timeoutMs: TIMEOUT_MS });
  bytes['WebKit, own profile'] = link.bytesDown - before;
  process.stderr.write(`first visit's bytes: ${JSON.stringify(bytes)}\n`);
  const audit = lighthouse(`http://127.0.0.1:${server.port}/`, executablePath);
  process.stderr.write(`Lighthouse: ${JSON.stringify(audit)}\n`);

  const first = median(results.map((r) => r.first));
  const offline = median(results.map((r) => r.offline));
  const size = pageSize();
  const kb = (n) => `${(n / 1024).toFixed(1)} KB`;
  const ms = (n) => `${Math.round(n)} ms`;
  const yes = (met) => (met ? 'yes' : '**no**');
  const ratio = (a, b) => `${(a / b).toFixed(2)}×`;
  console.log('| Figure | Target | Measured | Baseline | Ratio | Met |');
  console.log('|---|---|---|---|---|---|');
  console.log(`| Web: the page's files, uncompressed | < 250 KB | ${kb(size)} |  |  | ${yes(size < 250 * 1024)} |`);
  console.log(`| Web: first visit to the title, shaped phone link, median of ${runs} | ≤ 2.5 s | ${ms(first)} | plain ${ms(plain.first)} | ${ratio(first, plain.first)} | ${yes(first <= 2500)} |`);
  console.log(`| Web: start from the offline copy, host never answers, median of ${runs} | ≤ 500 ms | ${ms(offline)} |  |  | ${yes(offline <= 500)} |`);
  for (const [name, count] of Object.entries(bytes)) {
    console.log(`| Web: first visit's bytes with its offline copy, ${name} | — | ${kb(count)} | Chromium ${kb(bytes.Chromium)} | ${ratio(count, bytes.Chromium)} | — |`);
  }
  console.log(`| Web: Lighthouse mobile, performance | ≥ 95 | ${audit.performance} |  |  | ${yes(audit.performance >= 95)} |`);
  console.log(`| Web: Lighthouse mobile, accessibility | 100 | ${audit.accessibility} |  |  | ${yes(audit.accessibility === 100)} |`);
  console.log(`| Web: Lighthouse mobile, best practices | 100 | ${audit.bestPractices} |  |  | ${yes(audit.bestPractices === 100)} |`);
  console.log(`| Web: Lighthouse mobile, layout shift (CLS) | ≤ 0.05 | ${audit.layoutShift.toFixed(3)} |  |  | ${yes(audit.layoutShift <= 0.05)} |`);
} finally {
  await browser.close();
  await link.close();
  await recorder.close();
  await plainLink.close();
  server.stop();
  plainServer.stop();
}
