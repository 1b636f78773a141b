// A small PNG reader for the harness's pictures: 8-bit RGB, RGBA or palette
// images of 1, 2, 4 or 8 bits, not interlaced. Gives RGB bytes, 3 per pixel.
import { inflateSync } from 'node:zlib';

const SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

function chunks(bytes) {
  if (!bytes.subarray(0, 8).equals(SIGNATURE)) {
    throw new Error('not a PNG file');
  }
  const found = [];
  for (let at = 8; at + 8 <= bytes.length; ) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    found.push({ type, data: bytes.subarray(at + 8, at + 8 + length) });
    at += 12 + length;
  }
  return found;
}

function paeth(left, up, upLeft) {
  const guess = left + up - upLeft;
  const toLeft = Math.abs(guess - left);
  const toUp = Math.abs(guess - up);
  const toUpLeft = Math.abs(guess - upLeft);
  if (toLeft <= toUp && toLeft <= toUpLeft) return left;
  return toUp <= toUpLeft ? up : upLeft;
}

// Undoes the per-row filters in place; returns the rows without filter bytes.
function unfilter(raw, rowBytes, height, pixelBytes) {
  const rows = Buffer.alloc(rowBytes * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (rowBytes + 1)];
    const source = y * (rowBytes + 1) + 1;
    const row = y * rowBytes;
    for (let x = 0; x < rowBytes; x++) {
      const left = x >= pixelBytes ? rows[row + x - pixelBytes] : 0;
      const up = y > 0 ? rows[row - rowBytes + x] : 0;
      const upLeft = y > 0 && x >= pixelBytes ? rows[row - rowBytes + x - pixelBytes] : 0;
      const value = raw[source + x];
      let predicted;
      switch (filter) {
        case 0: predicted = 0; break;
        case 1: predicted = left; break;
        case 2: predicted = up; break;
        case 3: predicted = (left + up) >> 1; break;
        case 4: predicted = paeth(left, up, upLeft); break;
        default: throw new Error(`unknown PNG row filter ${filter}`);
      }
      rows[row + x] = (value + predicted) & 0xff;
    }
  }
  return rows;
}

export function decodePng(bytes) {
  const all = chunks(bytes);
  const header = all.find((chunk) => chunk.type === 'IHDR').data;
  const width = header.readUInt32BE(0);
  const height = header.readUInt32BE(4);
  const depth = header[8];
  const colourType = header[9];
  if (header[12] !== 0) {
    throw new Error('interlaced PNG files are not read');
  }
  const channels = { 2: 3, 3: 1, 6: 4 }[colourType];
  if (channels === undefined || (colourType !== 3 && depth !== 8)) {
    throw new Error(`PNG colour type ${colourType} at depth ${depth} is not read`);
  }
  const compressed = Buffer.concat(all.filter((chunk) => chunk.type === 'IDAT').map((c) => c.data));
  const rowBytes = Math.ceil((width * channels * depth) / 8);
  const rows = unfilter(inflateSync(compressed), rowBytes, height, Math.max(1, (channels * depth) / 8));
  const rgb = Buffer.alloc(width * height * 3);
  const palette = colourType === 3 ? all.find((chunk) => chunk.type === 'PLTE').data : null;
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const out = (y * width + x) * 3;
      if (palette) {
        const bit = x * depth;
        const byte = rows[y * rowBytes + (bit >> 3)];
        const index = (byte >> (8 - depth - (bit & 7))) & ((1 << depth) - 1);
        palette.copy(rgb, out, index * 3, index * 3 + 3);
      } else {
        const from = y * rowBytes + x * channels;
        rows.copy(rgb, out, from, from + 3);
      }
    }
  }
  return { width, height, rgb };
}
