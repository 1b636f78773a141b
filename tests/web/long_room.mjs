// A room with a long log (bench/net/skyhurlers_long_room: a loopback server of
// its own, its log filled at once with the trace fixture's nine-fall match
// played again and again), for the browser test and the web figure of a late
// join. Resolves once the room is made, with its watch code, clock value, port
// and keys (for the harness's run of the same), and a stop().
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

// The nine-fall match of the trace fixture, as the harness's --keys text.
export function fixtureMatch(repoRoot) {
  const fixture = readFileSync(join(repoRoot, 'tests', 'app', 'trace_fixture.txt'), 'latin1');
  return fixture.split('\n').find((line) => line.startsWith('long-match-02\t')).split('\t')[3];
}

export async function startLongRoom(program, dist, repoRoot, count) {
  const folder = mkdtempSync(join(tmpdir(), 'skyhurlers-long-'));
  const keysFile = join(folder, 'keys');
  const room = spawn(program, [dist, fixtureMatch(repoRoot), String(count), keysFile], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const stop = () => {
    room.kill('SIGTERM');
    rmSync(folder, { recursive: true, force: true });
  };
  try {
    const [watch, clock, port] = await new Promise((resolveRoom, reject) => {
      let seen = '';
      const timer = setTimeout(() => reject(new Error(`no long room: ${seen}`)), 60000);
      room.on('exit', (status) => reject(new Error(`the long room ended (${status}): ${seen}`)));
      room.stdout.on('data', (chunk) => {
        seen += chunk.toString();
        const found = /^room [0-9A-Z]{12} ([0-9A-Z]{12}) (\d+) (\d+)$/m.exec(seen);
        if (found) {
          clearTimeout(timer);
          resolveRoom(found.slice(1));
        }
      });
    });
    return { watch, clock: Number(clock), port, keys: readFileSync(keysFile).toString('latin1'), stop };
  } catch (failure) {
    stop();
    throw failure;
  }
}

// Before a page's scripts: the longest task the browser reports (Chromium's long tasks, over 50 ms).
export function observeLongestTask() {
  window.longestTask = 0;
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      window.longestTask = Math.max(window.longestTask, entry.duration);
    }
  }).observe({ type: 'longtask', buffered: true });
}
