// The canvas the screen is presented on, the word to the page when the game
// has ended, and the page's word to start a new one. skyhurlersStats counts
// what the page's tests watch.
(function () {
  var PRESENT_TIMES_KEPT = 2000;
  var stats = { keyWaits: 0, presentTimes: [], clock: null, over: false, games: 1 };
  var newGame = null;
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

  Module.skyhurlersAwaitNewGame = function () {
    return new Promise(function (resolve) {
      newGame = resolve;
    });
  };

  // Starts the next game once the last one is over; false while one is running.
  Module.skyhurlersPlayAgain = function () {
    if (!newGame) {
      return false;
    }
    var resolve = newGame;
    newGame = null;
    stats.over = false;
    stats.games++;
    Module.skyhurlersForgetKeys();
    resolve();
    return true;
  };
})();
