// The native headless harness, run on the same keys as the browser: its
// pictures of the screen at each key wait are what the page must show.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { decodePng } from './png.mjs';

// The 16 colours as 0xRRGGBB, in palette order.
export const PALETTE = [
  0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
  0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff,
];

// A screen as one character per pixel: its palette index in hex, '?' for a
// colour outside the palette. The page's canvas is read the same way.
export function screenText(rgb, bytesPerPixel) {
  const lookup = new Map(PALETTE.map((colour, index) => [colour, index.toString(16)]));
  const out = new Array(rgb.length / bytesPerPixel);
  for (let pixel = 0, at = 0; at < rgb.length; pixel++, at += bytesPerPixel) {
    out[pixel] = lookup.get((rgb[at] << 16) | (rgb[at + 1] << 8) | rgb[at + 2]) ?? '?';
  }
  return out.join('');
}

export class Harness {
  constructor(program, repoRoot) {
    this.program = program;
    this.repoRoot = repoRoot;
  }

  run(keys, extra) {
    const folder = mkdtempSync(join(tmpdir(), 'skyhurlers-web-'));
    try {
      const keyFile = join(folder, 'keys');
      writeFileSync(keyFile, Buffer.from(keys, 'latin1'));
      const output = execFileSync(this.program, ['--keys-file', keyFile, ...extra(folder)], {
        cwd: this.repoRoot,
        maxBuffer: 256 * 1024 * 1024,
      });
      return { folder, output: output.toString('latin1') };
    } catch (failure) {
      rmSync(folder, { recursive: true, force: true });
      throw failure;
    }
  }

  // The screen at every key wait of a run, in order.
  snaps(keys, time) {
    const { folder } = this.run(keys, (dir) => ['--time', String(time), '--snap', join(dir, 'snaps')]);
    try {
      const dir = join(folder, 'snaps');
      return readdirSync(dir)
        .filter((name) => name.endsWith('.png'))
        .sort()
        .map((name) => screenText(decodePng(readFileSync(join(dir, name))).rgb, 3));
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
  }

  // The screen as the keys run out (the game waiting for one more).
  lastScreen(keys, time) {
    const { folder } = this.run(keys, (dir) => ['--time', String(time), '--screenshot', join(dir, 'last.png')]);
    try {
      return screenText(decodePng(readFileSync(join(folder, 'last.png'))).rgb, 3);
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
  }

  // How many ENTERs page through the whole instructions file.
  pagerEnters() {
    const { folder, output } = this.run('xy' + '\r'.repeat(200), () => ['--time', '1', '--trace', '-']);
    rmSync(folder, { recursive: true, force: true });
    let enters = 0;
    for (const line of output.split('\n')) {
      if (line.startsWith('printf "PLAYER 1')) {
        return enters;
      }
      if (line === 'getch 13') {
        enters++;
      }
    }
    throw new Error('the harness never reached the first name');
  }
}
