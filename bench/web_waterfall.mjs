// Where a first visit's time goes on the shaped phone link (bench/shaped_link.mjs,
// as bench/web_load.mjs loads the page): every request the host sees, on
// which connection, when it left the browser, when the first and last bytes
// of its answer arrived, its size; the service worker's too. Then when the
// title was drawn and what came after it. Times in ms from the navigation.
// Usage: node bench/web_waterfall.mjs DIST [VISITS]
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { PHONE, launchChromium, startServer } from './phone_visit.mjs';
import { shapedLink } from './shaped_link.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');

const dist = resolve(process.argv[2] ?? join(root, 'build', 'web-dist'));
const visits = Math.max(1, Math.min(10, Number(process.argv[3] ?? 1)));
const TIMEOUT_MS = 60000;
// The visit is watched this long after the title, for what the page fetches next.
const AFTER_MS = 4000;

// The requests of a visit from the link's events: on HTTP/1.1 a connection's
// answer belongs to its last request.
function requests(events, start) {
  const rows = [];
  const last = new Map();
  const opened = new Map();
  for (const event of events) {
    const at = event.at - start;
    if (event.kind === 'open') {
      opened.set(event.connection, at);
    } else if (event.kind === 'request') {
      const line = /^([A-Z]+) (\S+)/.exec(event.text);
      if (line) {
        const row = { connection: event.connection, opened: opened.get(event.connection), what: `${line[1]} ${line[2]}`, sent: at, first: null, last: null, bytes: 0 };
        rows.push(row);
        last.set(event.connection, row);
      }
    } else if (event.kind === 'answer') {
      const row = last.get(event.connection);
      if (row) {
        row.first ??= at;
        row.last = at;
        row.bytes += event.bytes;
      }
    }
  }
  return rows;
}

const server = await startServer([join(root, 'tools', 'web-server.py'), dist, '0']);
const link = await shapedLink(server.port);
const { browser } = await launchChromium();
try {
  for (let visit = 0; visit < visits; visit++) {
    const events = [];
    link.observe = (event) => events.push(event);
    const context = await browser.newContext(PHONE);
    const page = await context.newPage();
    const session = await context.newCDPSession(page);
    await session.send('Emulation.setCPUThrottlingRate', { rate: 4 });
    const start = performance.now();
    await page.goto(link.url, { waitUntil: 'commit' });
    await page.waitForFunction(() => window.skyhurlersStats?.keyWaits >= 1, null, { timeout: TIMEOUT_MS, polling: 20 });
    await new Promise((done) => setTimeout(done, AFTER_MS));
    const timing = await page.evaluate(() => {
      const times = window.skyhurlersStats.presentTimes;
      const entries = performance.getEntriesByType('resource').map((entry) => ({
        name: entry.name.replace(location.origin, ''), start: entry.startTime, end: entry.responseEnd }));
      const navigation = performance.getEntriesByType('navigation')[0];
      return { title: times[0], entries, domContentLoaded: navigation.domContentLoadedEventStart, load: navigation.loadEventStart,
        responseEnd: navigation.responseEnd };
    });
    link.observe = null;
    await context.close();
    const rows = requests(events, start);
    const fixed = (n) => (n == null ? '—' : n.toFixed(0).padStart(5));
    console.log(`visit ${visit + 1}: title drawn at ${fixed(timing.title)} ms; page whole ${fixed(timing.responseEnd)}, DOMContentLoaded ${fixed(timing.domContentLoaded)}, load ${fixed(timing.load)}`);
    console.log('conn opened  sent  first   last   bytes  request');
    for (const row of rows) {
      const after = row.sent > timing.title ? '  (after the title)' : '';
      console.log(`${String(row.connection).padStart(4)} ${fixed(row.opened)} ${fixed(row.sent)} ${fixed(row.first)} ${fixed(row.last)} ${String(row.bytes).padStart(7)}  ${row.what}${after}`);
    }
    console.log('the page\'s own resource entries (start, end):');
    for (const entry of timing.entries) {
      console.log(`  ${fixed(entry.start)} ${fixed(entry.end)}  ${entry.name}`);
    }
  }
} finally {
  await browser.close();
  await link.close();
  server.stop();
}
