// A first visit in WebKitGTK as a person's browser makes it: MiniBrowser with
// a profile of its own (a fresh folder), which keeps an HTTP cache, where a
// WebDriver session is private and keeps none. No script runs in it from
// outside, so the visit is over once every file of the page's offline copy
// has been asked for (`requests`, as a recording link in front of the host
// notes them) and nothing more has come for a while.
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

// The addresses the page asks for of the files the build's offline copy keeps.
export function offlineAddresses(dist) {
  const worker = readFileSync(join(dist, 'sw.js'), 'utf8');
  return JSON.parse(/var FILES = (\[.*\]);/.exec(worker)[1]).map((file) => (file.url === 'index.html' ? '/' : `/${file.url}`));
}

// Until the visit is over: `asked()` gives the addresses asked for so far,
// `activity()` a count that grows while anything comes (bytes, requests).
export async function profileVisit(minibrowser, url, { asked, activity, addresses, quietMs, timeoutMs }) {
  const profile = mkdtempSync(join(tmpdir(), 'skyhurlers-webkit-'));
  const env = { ...process.env, HOME: profile, XDG_DATA_HOME: join(profile, 'data'),
    XDG_CACHE_HOME: join(profile, 'cache'), XDG_CONFIG_HOME: join(profile, 'config') };
  const browser = spawn(minibrowser, [url], { env, stdio: 'ignore' });
  const ended = new Promise((done) => {
    browser.once('exit', done);
    browser.once('error', done);
  });
  const until = Date.now() + timeoutMs;
  try {
    const missing = () => addresses.filter((address) => !asked().has(address));
    while (missing().length > 0) {
      if (Date.now() > until) {
        throw new Error(`WebKit's first visit never asked for ${missing().join(', ')}`);
      }
      await new Promise((done) => setTimeout(done, 100));
    }
    let seen = -1;
    while (seen !== activity() && Date.now() < until) {
      seen = activity();
      await new Promise((done) => setTimeout(done, quietMs));
    }
  } finally {
    browser.kill();
    await ended;
    rmSync(profile, { recursive: true, force: true });
  }
}
