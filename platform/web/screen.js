// The canvas the screen is presented on, and the word to the page when the
// game has ended. skyhurlersStats counts what the page's tests watch.
(function () {
  var PRESENT_TIMES_KEPT = 2000;
  var stats = { keyWaits: 0, presentTimes: [], clock: null, over: false };
  var context2d = null;

  Module.skyhurlersStats = stats;
  window.skyhurlersStats = stats;

  // Rows first .. first + count - 1 of the picture, as RGBA bytes.
  Module.skyhurlersPresent = function (rgba, width, first, count) {
    if (!context2d) {
      context2d = Module.canvas.getContext('2d', { alpha: false });
    }
    var pixels = new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length);
    context2d.putImageData(new ImageData(pixels, width, count), 0, first);
    stats.presentTimes.push(performance.now());
    if (stats.presentTimes.length > PRESENT_TIMES_KEPT) {
      stats.presentTimes.shift();
    }
  };

  Module.skyhurlersGameOver = function () {
    stats.over = true;
    window.dispatchEvent(new Event('skyhurlers-over'));
  };
})();
