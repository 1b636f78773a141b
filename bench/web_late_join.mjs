// A late watcher's page catching up a long log: a room of 15,000 keys (about
// four hours of play; bench/net/skyhurlers_long_room on loopback), watched by a
// fresh page in Chromium five times. Each visit is timed from the start of the
// navigation to the picture drawn after the catch-up, and the longest task the
// page's thread ran meanwhile is noted (Chromium's long tasks: none over 50 ms
// is the aim). The picture must be the plain harness's for the same keys.
// Prints JSON for bench/table.py.
// Usage: node bench/web_late_join.mjs LONG_ROOM HARNESS DIST [RUNS]
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const { Harness } = await import(join(root, 'tests', 'web', 'harness.mjs'));
const { launchChromium, readCanvas } = await import(join(root, 'tests', 'web', 'page.mjs'));
const { observeLongestTask, startLongRoom } = await import(join(root, 'tests', 'web', 'long_room.mjs'));

const KEYS = 15000;
const TIMEOUT_MS = 60000;
const [program, harnessProgram, dist] = process.argv.slice(2, 5).map((path) => resolve(path));
const runs = Math.max(1, Math.min(20, Number(process.argv[5] ?? 5)));

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const room = await startLongRoom(program, dist, root, KEYS);
const browser = await launchChromium();
try {
  const expected = new Harness(harnessProgram, root).lastScreen(room.keys, room.clock);
  const drawn = [];
  const longest = [];
  let same = true;
  for (let run = 0; run < runs; run++) {
    const context = await browser.newContext({ viewport: { width: 1400, height: 1100 } });
    await context.addInitScript(observeLongestTask);
    const page = await context.newPage();
    await page.goto(`http://127.0.0.1:${room.port}/#watch=${room.watch}`);
    await page.waitForFunction((n) => window.skyhurlersStats?.keyWaits >= n, KEYS + 1,
      { timeout: TIMEOUT_MS, polling: 20 });
    const seen = await page.evaluate(() => ({
      at: window.skyhurlersStats.presentTimes[window.skyhurlersStats.presentTimes.length - 1],
      longest: window.longestTask,
    }));
    drawn.push(seen.at);
    longest.push(seen.longest);
    same = same && (await readCanvas(page)) === expected;
    await context.close();
  }
  console.log(JSON.stringify({ web_late_join_ms: median(drawn), web_late_join_keys: KEYS,
    web_late_join_longest_task_ms: Math.max(...longest), web_late_join_picture_same: same }));
} finally {
  await browser.close();
  room.stop();
}
