// The page's layout on screens from a small phone to 4K, at whole and uneven
// display scales: the picture and the controls inside the window and apart,
// the picture at 4:3 and, where it is a whole multiple, every game pixel the
// same number of screen pixels, and below one device pixel a game pixel
// area-averaged; every key and button a finger's size where there is room;
// nothing moves while the page loads or when the status line changes, and
// every file the page asks for is there.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { PALETTE } from './harness.mjs';
import {
  openGame,
  readCanvas,
  servePageForTests,
} from './page.mjs';
import { decodePng } from './png.mjs';


let server;
let browser;
servePageForTests((served, launched) => {
  server = served;
  browser = launched;
});

// name, CSS viewport, device pixels per CSS pixel, touch, the scale expected
// in device pixels per game pixel (null: as large as fits, not whole), and
// whether every key and button is a finger's size (44 CSS pixels) both ways.
const SCREENS = [
  ['small phone', 360, 640, 2, true, null, true],
  ['small phone on its side', 640, 360, 2, true, null, true],
  ['smallest phone on its side', 568, 320, 2, true, null, true],
  ['phone', 390, 844, 3, true, null, true],
  ['phone on its side', 844, 390, 3, true, null, true],
  ['tablet', 1024, 768, 1, true, 1, true],
  ['tablet upright', 768, 1024, 1, true, 1, true],
  ['desktop at 125 %', 1536, 960, 1.25, false, 2, true],
  ['desktop at 150 %', 1280, 1000, 1.5, false, 2, true],
  ['desktop', 1920, 1080, 1, false, 2, true],
  ['4K', 3840, 2160, 1, false, 4, true],
  ['4K at 200 %', 1920, 1080, 2, false, 4, true],
];
const FINGER = 44;

// Every shown button: its size, and whether its text spills out of it.
function buttonSizes(page) {
  return page.evaluate(() => Array.from(document.querySelectorAll('button'))
    .filter((button) => button.offsetParent !== null)
    .map((button) => {
      const box = button.getBoundingClientRect();
      return { name: button.getAttribute('aria-label') ?? button.textContent, width: box.width, height: box.height,
        spills: button.scrollWidth > button.clientWidth || button.scrollHeight > button.clientHeight };
    }));
}

function nextFrame(page) {
  return page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
}

function boxes(page) {
  return page.evaluate(() => {
    const box = (id) => {
      const r = document.getElementById(id).getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
    };
    return {
      picture: box('screen'),
      side: box('side'),
      keys: box('touch-keys'),
      buttons: box('buttons'),
      width: window.innerWidth,
      height: window.innerHeight,
      scrollWidth: document.documentElement.scrollWidth,
      scrollHeight: document.documentElement.scrollHeight,
      keysShown: !document.getElementById('touch-keys').hidden,
    };
  });
}

// The screenshot's pixels over the picture, each against the game pixel it shows.
function assertEvenPixels(png, picture, ratio, scale, canvasText, what) {
  const left = Math.round(picture.left * ratio);
  const top = Math.round(picture.top * ratio);
  const lookup = new Map(PALETTE.map((colour, index) => [colour, index.toString(16)]));
  let wrong = 0;
  let firstWrong = null;
  for (let y = 0; y < 480 * scale; y++) {
    for (let x = 0; x < 640 * scale; x++) {
      const at = ((top + y) * png.width + left + x) * 3;
      const shown = lookup.get((png.rgb[at] << 16) | (png.rgb[at + 1] << 8) | png.rgb[at + 2]);
      const drawn = canvasText[Math.floor(y / scale) * 640 + Math.floor(x / scale)];
      if (shown !== drawn) {
        wrong++;
        firstWrong = firstWrong ?? { x, y, shown, drawn };
      }
    }
  }
  assert.equal(wrong, 0, `${what}: ${wrong} screen pixels off their game pixel, first ${JSON.stringify(firstWrong)}`);
}

for (const [name, width, height, ratio, touch, wholeScale, fingerSized] of SCREENS) {
  test(`the page fits a ${name} (${width} x ${height} at ${ratio}x)`, async (t) => {
    const missing = [];
    const { page } = await openGame(t, browser, server.url, {
      viewport: { width, height },
      deviceScaleFactor: ratio,
      isMobile: touch,
      hasTouch: touch,
    });
    page.on('response', (response) => response.status() >= 400 && missing.push(response.url()));
    await page.reload();
    await page.waitForFunction(() => window.skyhurlersStats?.keyWaits >= 1);
    await nextFrame(page);
    const layout = await boxes(page);
    assert.equal(layout.keysShown, touch, 'touch keys on touch screens only');
    for (const part of ['picture', 'side', 'buttons', ...(touch ? ['keys'] : [])]) {
      const box = layout[part];
      assert.ok(
        box.left >= 0 && box.top >= 0 && box.right <= width + 0.01 && box.bottom <= height + 0.01,
        `the ${part} inside the window: ${JSON.stringify(box)}`,
      );
    }
    const { picture, side } = layout;
    assert.ok(side.left >= picture.right || side.top >= picture.bottom, 'the controls beside or below the picture');
    assert.ok(Math.abs(picture.width / picture.height - 4 / 3) < 0.01, 'the picture at 4:3');
    assert.ok(layout.scrollWidth <= width && layout.scrollHeight <= height, 'no scrolling');
    const deviceWidth = picture.width * ratio;
    if (wholeScale === null && touch && (width > height || height < 700)) {
      // On its side the keys go beneath or beside the picture, a finger's size where they can;
      // upright on a short phone six rows of them leave the picture what they can.
      assert.ok(picture.height >= 100, `the picture as large as the keys leave: ${picture.width} x ${picture.height}`);
    } else if (wholeScale === null) {
      const filled = Math.max(picture.width / (width - 16), picture.height / (height - 16));
      assert.ok(filled > 0.6, `the picture fills the space it has: ${picture.width} x ${picture.height}`);
    } else {
      assert.ok(Math.abs(deviceWidth - 640 * wholeScale) < 0.05, `${wholeScale} device pixels a game pixel, not ${deviceWidth / 640}`);
      assertEvenPixels(decodePng(await page.screenshot()), picture, ratio, wholeScale, await readCanvas(page), name);
    }
    const buttons = await buttonSizes(page);
    assert.deepEqual(buttons.filter((button) => button.spills), [], 'every label inside its button');
    if (fingerSized) {
      const small = buttons.filter((button) => button.width < FINGER - 0.01 || button.height < FINGER - 0.01);
      assert.deepEqual(small, [], `every button at least ${FINGER} x ${FINGER}`);
    }
    t.diagnostic(`picture ${picture.width.toFixed(1)} x ${picture.height.toFixed(1)} CSS pixels, ${(deviceWidth / 640).toFixed(2)} device pixels a game pixel`);
    assert.deepEqual(missing, [], 'every file the page asked for was there');
  });
}

test('the picture keeps its place when the status line and the end controls appear', async (t) => {
  const { page } = await openGame(t, browser, server.url, { viewport: { width: 360, height: 640 }, hasTouch: true, isMobile: true, deviceScaleFactor: 2 });
  await nextFrame(page);
  const before = (await boxes(page)).picture;
  await page.evaluate(() => {
    window.dispatchEvent(new CustomEvent('skyhurlers-mute', { detail: { muted: true } }));
    window.dispatchEvent(new Event('skyhurlers-over'));
  });
  await nextFrame(page);
  assert.match(await page.textContent('#status'), /game is over/);
  assert.equal(await page.locator('#play-again').isVisible(), true);
  assert.deepEqual((await boxes(page)).picture, before);
});

// The layout shift of a load as Lighthouse counts it: the sum of the shifts
// the browser reports up to the title screen, none of them after input.
for (const [name, viewport, touch] of [['phone', { width: 360, height: 640 }, true],
  ['desktop window', { width: 1280, height: 800 }, false]]) {
  test(`nothing moves while the page loads on a ${name}`, async (t) => {
    const { page } = await openGame(t, browser, server.url, { viewport, hasTouch: touch, isMobile: touch });
    await page.reload();
    await page.waitForFunction(() => window.skyhurlersStats?.keyWaits >= 1);
    await nextFrame(page);
    const shift = await page.evaluate(() => new Promise((done) => {
      let total = 0;
      new PerformanceObserver((list) => {
        list.getEntries().forEach((entry) => (total += entry.hadRecentInput ? 0 : entry.value));
      }).observe({ type: 'layout-shift', buffered: true });
      setTimeout(() => done(total), 100);
    }));
    t.diagnostic(`layout shift ${shift.toFixed(4)}`);
    assert.ok(shift <= 0.05, `the layout shift of the load is ${shift}`);
  });
}

// Below one device pixel a game pixel, rows of one game pixel, white on black,
// show as an even grey, not as whole rows kept and dropped; the game's own
// canvas keeps its exact pixels.
test('a shrunk picture is area-averaged: no row drops out', async (t) => {
  const { page } = await openGame(t, browser, server.url,
    { viewport: { width: 640, height: 360 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true });
  await page.evaluate(() => {
    const pixels = new ImageData(640, 480);
    for (let at = 0; at < pixels.data.length; at += 4) {
      const value = Math.floor(at / 4 / 640) % 2 === 0 ? 255 : 0;
      pixels.data.set([value, value, value, 255], at);
    }
    document.getElementById('screen').getContext('2d').putImageData(pixels, 0, 0);
    window.skyhurlersStats.presentTimes.push(performance.now() + 1);
  });
  await nextFrame(page);
  await nextFrame(page);
  const layout = await boxes(page);
  const png = decodePng(await page.screenshot());
  const { picture } = layout;
  let darkest = 255;
  let lightest = 0;
  for (let y = Math.ceil(picture.top * 2) + 1; y < Math.floor(picture.bottom * 2) - 1; y++) {
    for (let x = Math.ceil(picture.left * 2) + 1; x < Math.floor(picture.right * 2) - 1; x++) {
      const value = png.rgb[(y * png.width + x) * 3];
      darkest = Math.min(darkest, value);
      lightest = Math.max(lightest, value);
    }
  }
  const scale = picture.width * 2 / 640;
  t.diagnostic(`shown at ${scale.toFixed(2)} device pixels a game pixel: grey from ${darkest} to ${lightest}`);
  // A screen pixel spans 1 / scale rows (between one and two here): its share
  // of white lies between 1 - scale and scale; nearest pixels would give 0 and 255.
  assert.ok(scale > 0.5 && scale < 1, `shrunk by less than half: ${scale}`);
  const TOLERANCE = 8;
  assert.ok(darkest >= 255 * (1 - scale) - TOLERANCE && lightest <= 255 * scale + TOLERANCE,
    `an even grey, not stripes: ${darkest} to ${lightest}`);
  const canvas = await readCanvas(page);
  assert.equal(canvas.slice(0, 640), 'f'.repeat(640), 'the game canvas keeps its exact first row');
  assert.equal(canvas.slice(640, 1280), '0'.repeat(640), 'and its second');
});
