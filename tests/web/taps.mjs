// A whole match played by taps on the page's touch keys and on the picture,
// and the keys those taps give, for the touch tests of every engine.
// One tap: a touch key by its name, or the picture ('picture', which is ENTER).
export const PICTURE = 'picture';

// The taps of a whole one-fall match and the keys they give: the picture for
// the title and the waits for any key, Shift for capitals, a slip erased.
export function matchTaps(pagerEnters) {
  const taps = [PICTURE, 'y'];
  for (let i = 0; i < pagerEnters; i++) {
    taps.push(i % 2 === 0 ? 'Enter' : PICTURE);
  }
  taps.push('Shift', 'a', 'd', 'a', 'Enter', 'Shift', 'b', 'o', 'b', 'x', 'Backspace', 'Enter');
  taps.push(' ', '9', '9', 'Enter', '0', 'Enter', '0', 'Enter', '1', 'Enter', PICTURE);
  taps.push('0', 'Enter', '0', 'Enter', PICTURE, ' ', 'n');
  return taps;
}

export function keysOf(taps) {
  let shifted = false;
  let keys = '';
  for (const tap of taps) {
    if (tap === 'Shift') {
      shifted = !shifted;
    } else if (tap === PICTURE || tap === 'Enter') {
      keys += '\r';
    } else if (tap === 'Backspace') {
      keys += '\b';
    } else {
      keys += shifted ? tap.toUpperCase() : tap;
      shifted = false;
    }
  }
  return keys;
}

// The taps for each key: one, or Shift and a letter.
export function tapsPerKey(taps) {
  const tapsFor = [];
  for (let i = 0, key = 0; i < taps.length; i++) {
    tapsFor[key] = tapsFor[key] ?? [];
    tapsFor[key].push(taps[i]);
    if (taps[i] !== 'Shift') {
      key++;
    }
  }
  return tapsFor;
}
