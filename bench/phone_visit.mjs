// What the page's load measurements share: the phone a visit is made as, a
// server on a free port of 127.0.0.1 and Debian's Chromium, headless.
import { spawn, execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const require = createRequire(join(root, 'tests', 'web', 'package.json'));
const { chromium } = require('playwright-core');

export const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

// python3 with `serverArgs`, once it says where it listens.
export function startServer(serverArgs, errors = 'inherit') {
  const server = spawn('python3', serverArgs, { stdio: ['ignore', 'pipe', errors] });
  return new Promise((done, fail) => {
    const timer = setTimeout(() => fail(new Error('the server did not start')), 10000);
    server.stdout.on('data', (chunk) => {
      const found = /127\.0\.0\.1[: ](?:port )?(\d+)/.exec(chunk.toString());
      if (found) {
        clearTimeout(timer);
        done({ port: Number(found[1]), stop: () => server.kill() });
      }
    });
  });
}

// QUIC is off, as the shaped link carries TCP only.
export async function launchChromium() {
  const executablePath = execFileSync('which', ['chromium']).toString().trim();
  const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-quic'];
  if (process.getuid && process.getuid() === 0) {
    args.push('--no-sandbox');
  }
  return { browser: await chromium.launch({ executablePath, headless: true, args }), executablePath };
}
