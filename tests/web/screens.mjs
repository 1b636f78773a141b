// Pictures of the page in Chromium at the sizes it is laid out for (phones
// and tablets upright and on their side with touch keys, a desktop), each at
// the title screen and on the field after a few keys (and there, where the
// keys come in layers, with the digits shown), to look at; they are written
// to the folder given, never into the repository, their names after PREFIX.
// Usage: node tests/web/screens.mjs DIST OUT [PREFIX]
import { mkdirSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { launchChromium } from './page.mjs';
import { serve } from './server.mjs';

const [dist, out] = process.argv.slice(2, 4).map((path) => resolve(path));
const prefix = process.argv[4] ?? '';
const SCREENS = [
  ['phone', 360, 640, 2, true],
  ['phone-side', 640, 360, 2, true],
  ['small-phone-side', 568, 320, 2, true],
  ['long-phone-side', 844, 390, 3, true],
  ['tablet', 768, 1024, 1, true],
  ['tablet-side', 1024, 768, 1, true],
  ['desktop', 1920, 1080, 1, false],
];
const KEYS = ['x', 'n', 'A', 'Enter', 'B', 'Enter', 'Space', '9', '9', 'Enter', '0', 'Enter', '0', 'Enter', '1', 'Enter',
  'Space'];

mkdirSync(out, { recursive: true });
const server = await serve(dist);
const browser = await launchChromium();
try {
  for (const [name, width, height, ratio, touch] of SCREENS) {
    const context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor: ratio,
      isMobile: touch, hasTouch: touch });
    const page = await context.newPage();
    await page.goto(server.url);
    await page.waitForFunction(() => window.skyhurlersStats?.keyWaits >= 1);
    await page.screenshot({ path: join(out, `${prefix}${name}-title.png`) });
    for (let i = 0; i < KEYS.length; i++) {
      await page.keyboard.press(KEYS[i]);
      await page.waitForFunction((n) => window.skyhurlersStats.keyWaits >= n, i + 2);
    }
    await page.screenshot({ path: join(out, `${prefix}${name}-field.png`) });
    const layer = page.locator('#touch-keys button[data-key="Layer"]');
    if (await layer.isVisible()) {
      await layer.tap();
      await page.screenshot({ path: join(out, `${prefix}${name}-digits.png`) });
    }
    await context.close();
    console.log(`${name}: ${width} x ${height} at ${ratio}x`);
  }
} finally {
  await browser.close();
  await server.close();
}
