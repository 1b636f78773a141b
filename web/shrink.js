// The picture below one device pixel a game pixel: the browser's own scaling
// would drop whole rows and columns, so a second canvas (#shown), exactly the
// picture's size in device pixels, shows each frame area-averaged: every
// device pixel the mean of the game pixels it covers, by the share it covers.
// The game's canvas (#screen) keeps its exact pixels underneath, unseen.
(function () {
  var WIDTH = 640;
  var HEIGHT = 480;
  var screen = document.getElementById('screen');
  var shown = document.createElement('canvas');
  shown.id = 'shown';
  shown.setAttribute('aria-hidden', 'true');
  screen.parentNode.insertBefore(shown, screen.nextSibling);
  var plan = null;
  var drawnAt = -1;

  // For each device pixel along one side: the game pixels it covers and by how much.
  function spans(from, to) {
    var out = [];
    var step = from / to;
    for (var i = 0; i < to; i++) {
      var start = i * step;
      var end = start + step;
      var parts = [];
      for (var j = Math.floor(start); j < end && j < from; j++) {
        var cover = Math.min(end, j + 1) - Math.max(start, j);
        if (cover > 1e-9) {
          parts.push(j, cover / step);
        }
      }
      out.push(parts);
    }
    return out;
  }

  function draw() {
    var source = screen.getContext('2d').getImageData(0, 0, WIDTH, HEIGHT).data;
    var context = shown.getContext('2d', { alpha: false });
    var output = context.createImageData(plan.width, plan.height);
    var across = new Float32Array(plan.width * HEIGHT * 3);
    for (var y = 0; y < HEIGHT; y++) {
      for (var x = 0; x < plan.width; x++) {
        var parts = plan.columns[x];
        var r = 0;
        var g = 0;
        var b = 0;
        for (var p = 0; p < parts.length; p += 2) {
          var at = (y * WIDTH + parts[p]) * 4;
          r += source[at] * parts[p + 1];
          g += source[at + 1] * parts[p + 1];
          b += source[at + 2] * parts[p + 1];
        }
        var to = (y * plan.width + x) * 3;
        across[to] = r;
        across[to + 1] = g;
        across[to + 2] = b;
      }
    }
    var pixels = output.data;
    for (var row = 0; row < plan.height; row++) {
      var rowParts = plan.rows[row];
      for (var column = 0; column < plan.width; column++) {
        var sr = 0;
        var sg = 0;
        var sb = 0;
        for (var q = 0; q < rowParts.length; q += 2) {
          var from = (rowParts[q] * plan.width + column) * 3;
          sr += across[from] * rowParts[q + 1];
          sg += across[from + 1] * rowParts[q + 1];
          sb += across[from + 2] * rowParts[q + 1];
        }
        var out = (row * plan.width + column) * 4;
        pixels[out] = sr + 0.5;
        pixels[out + 1] = sg + 0.5;
        pixels[out + 2] = sb + 0.5;
        pixels[out + 3] = 255;
      }
    }
    context.putImageData(output, 0, 0);
  }

  // Each animation frame: draws again when the game has presented since.
  function frame() {
    if (!plan) {
      return;
    }
    var stats = window.skyhurlersStats;
    var times = stats ? stats.presentTimes : [];
    var last = times.length > 0 ? times[times.length - 1] : 0;
    if (last !== drawnAt) {
      drawnAt = last;
      draw();
    }
    requestAnimationFrame(frame);
  }

  // Called by the layout with the picture's size in device pixels, or null at
  // one device pixel a game pixel and above.
  window.skyhurlersShrink = function (deviceWidth, deviceHeight) {
    var running = plan !== null;
    if (deviceWidth === null) {
      plan = null;
      return;
    }
    if (!plan || plan.width !== deviceWidth || plan.height !== deviceHeight) {
      plan = { width: deviceWidth, height: deviceHeight, columns: spans(WIDTH, deviceWidth),
               rows: spans(HEIGHT, deviceHeight) };
      shown.width = deviceWidth;
      shown.height = deviceHeight;
      drawnAt = -1;
    }
    if (!running) {
      requestAnimationFrame(frame);
    }
  };
})();
