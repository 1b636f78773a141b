// The page in the other two engines: Firefox ESR driven by puppeteer-core over
// WebDriver BiDi, and WebKitGTK (Safari's engine) driven by WebKitWebDriver,
// spoken to as plain WebDriver over HTTP. Each engine's page offers the few
// calls the shared page helpers use (evaluate, waitForFunction), as Playwright's
// page does, and key presses, taps, reload and close.
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { createServer } from 'node:net';
import puppeteer from 'puppeteer-core';

const FIREFOX = '/usr/bin/firefox-esr';
const WEBKIT_DRIVER = '/usr/bin/WebKitWebDriver';
// Debian's WebKitGTK ships its small browser beside the library.
export const MINIBROWSER = ['/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser', '/usr/lib/aarch64-linux-gnu/webkit2gtk-4.1/MiniBrowser']
  .find((path) => existsSync(path));
const POLL_MS = 25;
const DRIVER_CALL_MS = 60000;

// Polls `check(arg)` in the page until it is truthy or the time is up; a
// check that fails while the page is being loaded again counts as false.
async function poll(page, check, arg, timeout) {
  const until = Date.now() + timeout;
  for (;;) {
    if (await page.evaluate(check, arg).catch(() => false)) {
      return;
    }
    if (Date.now() > until) {
      throw new Error(`waited ${timeout} ms for ${check}`);
    }
    await new Promise((done) => setTimeout(done, POLL_MS));
  }
}

// A touch at (x, y) as the page sees it from a finger: pointer events of type
// touch on the element there, for an engine whose driver has no touch.
function syntheticTap(x, y) {
  const target = document.elementFromPoint(x, y);
  const init = { bubbles: true, cancelable: true, composed: true, pointerId: 7, pointerType: 'touch',
    isPrimary: true, clientX: x, clientY: y };
  target.dispatchEvent(new PointerEvent('pointerdown', init));
  target.dispatchEvent(new PointerEvent('pointerup', init));
}

class FirefoxPage {
  constructor(context, page) {
    this.context = context;
    this.page = page;
    this.errors = [];
    page.on('pageerror', (error) => this.errors.push(error.message));
  }

  evaluate(fn, arg) {
    return this.page.evaluate(fn, arg);
  }

  waitForFunction(fn, arg, { timeout = 30000 } = {}) {
    return poll(this, fn, arg, timeout);
  }

  press(key) {
    return this.page.keyboard.press(key === 'Space' ? ' ' : key);
  }

  tap(x, y) {
    return this.page.touchscreen.tap(x, y);
  }

  goto(url) {
    return this.page.goto(url);
  }

  reload() {
    return this.page.reload();
  }

  close() {
    return this.context.close();
  }
}

class Firefox {
  static async launch() {
    const browser = await puppeteer.launch({
      browser: 'firefox',
      executablePath: FIREFOX,
      headless: true,
      protocol: 'webDriverBiDi',
    });
    return new Firefox(browser);
  }

  constructor(browser) {
    this.name = 'Firefox';
    this.browser = browser;
  }

  // A fresh private profile's page of this size, at `url`.
  async open(url, { width = 1400, height = 1100 } = {}) {
    const context = await this.browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({ width, height });
    const opened = new FirefoxPage(context, page);
    await page.goto(url);
    return opened;
  }

  close() {
    return this.browser.close();
  }
}

const WEBDRIVER_KEYS = { Enter: '\uE007', Backspace: '\uE003', Tab: '\uE004', Space: ' ' };

class WebKitPage {
  constructor(driver, session) {
    this.driver = driver;
    this.session = session;
    this.errors = [];
  }

  call(method, path, body) {
    return this.driver.call(method, `/session/${this.session}${path}`, body);
  }

  evaluate(fn, arg) {
    return this.call('POST', '/execute/sync', {
      script: `return (${fn}).apply(null, arguments);`,
      args: arg === undefined ? [] : [arg],
    });
  }

  waitForFunction(fn, arg, { timeout = 30000 } = {}) {
    return poll(this, fn, arg, timeout);
  }

  press(key) {
    const value = WEBDRIVER_KEYS[key] ?? key;
    return this.call('POST', '/actions', {
      actions: [{ type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value }, { type: 'keyUp', value }] }],
    });
  }

  tap(x, y) {
    return this.evaluate(`function (point) { (${syntheticTap})(point.x, point.y); }`, { x, y });
  }

  goto(url) {
    return this.call('POST', '/url', { url });
  }

  reload() {
    return this.call('POST', '/refresh', {});
  }

  close() {
    return this.call('DELETE', '');
  }
}

async function freePort() {
  const probe = createServer();
  await new Promise((done) => probe.listen(0, '127.0.0.1', done));
  const { port } = probe.address();
  await new Promise((done) => probe.close(done));
  return port;
}

class WebKit {
  static async launch() {
    const port = await freePort();
    const driver = spawn(WEBKIT_DRIVER, [`--port=${port}`], { stdio: ['ignore', 'ignore', 'pipe'] });
    const webkit = new WebKit(driver, `http://127.0.0.1:${port}`);
    const until = Date.now() + 10000;
    while (!(await webkit.call('GET', '/status').catch(() => null))?.ready) {
      if (Date.now() > until) {
        driver.kill();
        throw new Error('WebKitWebDriver did not start');
      }
      await new Promise((done) => setTimeout(done, 100));
    }
    return webkit;
  }

  constructor(driver, address) {
    this.name = 'WebKit';
    this.driver = driver;
    this.address = address;
  }

  async call(method, path, body) {
    const response = await fetch(this.address + path, {
      method,
      headers: { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(DRIVER_CALL_MS),
    });
    const { value } = await response.json();
    if (!response.ok) {
      throw new Error(`WebDriver ${method} ${path}: ${value?.error}: ${value?.message}`);
    }
    return value;
  }

  // A fresh session (its own private data) with a window of this size, at `url`.
  async open(url, { width = 1400, height = 1100 } = {}) {
    const created = await this.call('POST', '/session', {
      capabilities: {
        alwaysMatch: { 'webkitgtk:browserOptions': { binary: MINIBROWSER, args: ['--automation'] } },
      },
    });
    const page = new WebKitPage(this, created.sessionId);
    await page.call('POST', '/window/rect', { width, height });
    // The window's outer size holds the browser's own bars: make the page's the one asked for.
    const inner = await page.evaluate(() => ({ width: window.innerWidth, height: window.innerHeight }));
    await page.call('POST', '/window/rect', { width: 2 * width - inner.width, height: 2 * height - inner.height });
    await page.goto(url);
    return page;
  }

  close() {
    this.driver.kill();
  }
}

export const ENGINES = [Firefox, WebKit];
