// The page around the game: lays out the picture and the controls for any
// window in either orientation, switches to full screen, mutes, offers a new
// game when one is over, and says when the game is loading or has stopped.
var Module = (function () {
  var canvas = document.getElementById('screen');
  var stage = document.getElementById('stage');
  var side = document.getElementById('side');
  var controls = document.getElementById('controls');
  var help = document.getElementById('help');
  var touchKeys = document.getElementById('touch-keys');
  var status = document.getElementById('status');
  var muteButton = document.getElementById('mute');
  var fullscreenButton = document.getElementById('fullscreen');
  var playAgainButton = document.getElementById('play-again');
  // The program comes inside the page, after this script (index.html's head).
  var compiledProgram = window.skyhurlersEarly.program;
  var WIDTH = 640;
  var HEIGHT = 480;
  var MARGIN = 8;
  var GAP = 8;
  // The narrowest side panel beside the picture, and the touch keys: four
  // rows of ten, each key at least KEY_MIN (a finger's width) and at most
  // KEY_MAX tall. On a wide screen they go beneath the picture and the
  // controls, or half on each side of the picture, for the thumbs.
  var SIDE_MIN = 180;
  var SIDE_MIN_TOUCH = 240;
  var SIDE_MAX = 320;
  var SIDE_MAX_TOUCH = 480;
  var KEY_ROWS = 4;
  var KEY_COLUMNS = 10;
  // Upright on a phone, where ten across are narrower than a finger: seven across in six rows.
  var NARROW_ROWS = 6;
  var NARROW_COLUMNS = 7;
  // On a short screen on its side, where four rows would leave the picture
  // small: three rows of eleven, the letters and (behind a key of their own)
  // the digits, taken where its picture is this much taller.
  var LAYERED_ROWS = 3;
  var LAYERED_COLUMNS = 11;
  var LAYERED_GAIN = 1.25;
  // How far the picture beside the controls may narrow for them, in steps of CSS pixels.
  var NARROWER_STEP = 8;
  var NARROWER_STEPS = 12;
  var KEY_GAP = 4;
  var KEY_MIN = 44;
  var KEY_MAX = 60;
  // Keys still usable, for a screen too small for keys a finger's size.
  var KEY_SMALL = 28;
  var KEYS_WIDEST = 760;
  // A layout that leaves the picture smaller than this (CSS pixels tall) is
  // taken only when no other fits.
  var PICTURE_LEAST = 100;
  // On a screen of small pixels (a phone's, two or more to a CSS pixel) a whole
  // multiple is used while it keeps this share of the largest size and the
  // browser can size it exactly (in 1/64 CSS pixels); otherwise the picture
  // fills the space, as uneven columns there are too fine to see.
  var WHOLE_MULTIPLE_SHARE = 0.75;
  var SMALL_PIXELS = 2;
  var LAYOUT_UNIT = 64;

  function exact(devicePixels, ratio) {
    var units = (devicePixels / ratio) * LAYOUT_UNIT;
    return Math.abs(units - Math.round(units)) < 1e-6;
  }

  // The picture's size in CSS pixels for a space, counted in device pixels so
  // that every game pixel covers the same number of them.
  function pictureSize(spaceWidth, spaceHeight, ratio) {
    var largest = Math.max(0.1, Math.min(spaceWidth / WIDTH, spaceHeight / HEIGHT)) * ratio;
    var whole = Math.floor(largest);
    var keepWhole = ratio < SMALL_PIXELS ||
      (whole / largest >= WHOLE_MULTIPLE_SHARE && exact(WIDTH * whole, ratio) && exact(HEIGHT * whole, ratio));
    var scale = whole >= 1 && keepWhole ? whole : largest;
    var deviceWidth = Math.max(1, Math.floor(WIDTH * scale));
    var deviceHeight = Math.max(1, Math.floor(HEIGHT * scale));
    return { width: deviceWidth / ratio, height: deviceHeight / ratio, scale: scale };
  }

  function keysBlock(rowHeight, rows) {
    rows = rows || KEY_ROWS;
    return rows * rowHeight + (rows - 1) * KEY_GAP;
  }

  function keysWidth(columns, keyWidth) {
    return columns * keyWidth + (columns - 1) * KEY_GAP;
  }

  function keysHeight(width) {
    return keysBlock(Math.min(KEY_MAX, Math.max(KEY_MIN, Math.round(width / KEY_COLUMNS * 1.2))));
  }

  // The height the side panel's controls and help need at a width, with the
  // buttons as the arrangement shows them (narrower where the keys are layered).
  function controlsHeight(width, withHelp, layered) {
    document.body.classList.toggle('layered', layered === true);
    side.style.width = width + 'px';
    return controls.offsetHeight + (withHelp ? help.offsetHeight + GAP : 0);
  }

  // Each arrangement's boxes in CSS pixels: the picture, where the stage and
  // the side panel go, the touch keys' height inside the panel or their own
  // box (keysBox), and whether every key is a finger wide and all fits.
  function below(viewWidth, viewHeight, ratio, touch) {
    var sideWidth = viewWidth - 2 * MARGIN;
    var narrow = touch && viewHeight > viewWidth && keysWidth(KEY_COLUMNS, KEY_MIN) > sideWidth;
    // Six rows a finger tall, which leave the picture what they can.
    var keys = !touch ? 0 : narrow ? NARROW_ROWS * KEY_MIN + (NARROW_ROWS - 1) * KEY_GAP : keysHeight(sideWidth);
    var sideHeight = controlsHeight(sideWidth, !touch) + (touch ? GAP + keys : 0);
    var picture = pictureSize(sideWidth, viewHeight - 2 * MARGIN - GAP - sideHeight, ratio);
    var top = Math.max(MARGIN, (viewHeight - picture.height - GAP - sideHeight) / 2);
    return {
      name: 'below',
      picture: picture,
      keys: keys,
      fits: !touch || keysWidth(narrow ? NARROW_COLUMNS : KEY_COLUMNS, KEY_MIN) <= sideWidth,
      usable: true,
      narrow: narrow,
      stage: { left: (viewWidth - picture.width) / 2, top: top },
      side: { left: MARGIN, top: top + picture.height + GAP, width: sideWidth, height: sideHeight },
    };
  }

  // Touch keys a finger wide need the wider side panel; the narrower one
  // squeezes them, for a screen too small for any layout that does not.
  function beside(viewWidth, viewHeight, ratio, touch, fingerWide) {
    var least = !touch ? SIDE_MIN : fingerWide ? keysWidth(KEY_COLUMNS, KEY_MIN) : SIDE_MIN_TOUCH;
    var picture = pictureSize(viewWidth - 2 * MARGIN - GAP - least, viewHeight - 2 * MARGIN, ratio);
    var sideWidth = Math.min(touch ? SIDE_MAX_TOUCH : SIDE_MAX, viewWidth - 2 * MARGIN - GAP - picture.width);
    var needed = controlsHeight(sideWidth, !touch);
    // On a short screen the keys take what height the controls leave.
    var keys = touch ? Math.max(0, Math.min(keysHeight(sideWidth), viewHeight - 2 * MARGIN - needed - GAP)) : 0;
    var sideHeight = needed + (touch ? GAP + keys : 0);
    var left = Math.max(MARGIN, (viewWidth - picture.width - GAP - sideWidth) / 2);
    return {
      name: 'beside',
      picture: picture,
      keys: keys,
      fits: !touch || (sideWidth >= keysWidth(KEY_COLUMNS, KEY_MIN) && keys >= keysBlock(KEY_MIN)),
      usable: !touch || keys >= keysBlock(KEY_SMALL),
      stage: { left: left, top: Math.max(MARGIN, (viewHeight - picture.height) / 2) },
      side: {
        left: left + picture.width + GAP,
        top: Math.max(MARGIN, (viewHeight - sideHeight) / 2),
        width: sideWidth,
        height: sideHeight,
      },
    };
  }

  // Touch keys across the bottom, all of them or in layers; the picture and
  // the controls side by side above them.
  function under(viewWidth, viewHeight, ratio, rowHeight, layered) {
    var keys = keysBlock(rowHeight, layered ? LAYERED_ROWS : KEY_ROWS);
    var above = viewHeight - 2 * MARGIN - GAP - keys;
    var widest = Math.min(viewWidth - 2 * MARGIN - GAP - SIDE_MIN, above * WIDTH / HEIGHT);
    var picture, sideWidth, needed;
    // The picture gives the controls beside it width, a step at a time, until
    // their buttons wrap into the height there is.
    for (var step = 0; step <= NARROWER_STEPS; step++) {
      var size = pictureSize(widest - step * NARROWER_STEP, above, ratio);
      var width = Math.min(SIDE_MAX_TOUCH, viewWidth - 2 * MARGIN - GAP - size.width);
      var height = controlsHeight(width, false, layered);
      if (step === 0 || height <= above) {
        picture = size;
        sideWidth = width;
        needed = height;
      }
      if (height <= above) {
        break;
      }
    }
    var left = Math.max(MARGIN, (viewWidth - picture.width - GAP - sideWidth) / 2);
    var keysAcross = Math.min(KEYS_WIDEST, viewWidth - 2 * MARGIN);
    var keyWidth = (keysAcross - (layered ? LAYERED_COLUMNS - 1 : KEY_COLUMNS - 1) * KEY_GAP) /
      (layered ? LAYERED_COLUMNS : KEY_COLUMNS);
    return {
      name: 'under',
      layered: layered,
      picture: picture,
      fits: needed <= above && rowHeight >= KEY_MIN && keyWidth >= KEY_MIN,
      usable: needed <= above,
      stage: { left: left, top: MARGIN + Math.max(0, (above - picture.height) / 2) },
      side: { left: left + picture.width + GAP, top: MARGIN + Math.max(0, (above - needed) / 2),
              width: sideWidth, height: needed },
      keysBox: { left: (viewWidth - keysAcross) / 2, top: viewHeight - MARGIN - keys, width: keysAcross, height: keys },
      middle: 0,
    };
  }

  // Half the touch keys at each side, square; the picture and below it the controls between them.
  function split(viewWidth, viewHeight, ratio, rowHeight) {
    var keys = keysBlock(rowHeight);
    var half = keysWidth(KEY_COLUMNS / 2, rowHeight);
    var middle = viewWidth - 2 * MARGIN - 2 * half - 2 * GAP;
    if (middle < SIDE_MIN) {
      return null;
    }
    var needed = controlsHeight(middle, false);
    var picture = pictureSize(middle, viewHeight - 2 * MARGIN - GAP - needed, ratio);
    var top = Math.max(MARGIN, (viewHeight - picture.height - GAP - needed) / 2);
    return {
      name: 'split',
      picture: picture,
      fits: rowHeight >= KEY_MIN,
      usable: true,
      stage: { left: (viewWidth - picture.width) / 2, top: top },
      side: { left: MARGIN + half + GAP, top: top + picture.height + GAP, width: middle, height: needed },
      keysBox: { left: MARGIN, top: viewHeight - MARGIN - keys, width: viewWidth - 2 * MARGIN, height: keys },
      middle: middle + 2 * GAP - 2 * KEY_GAP,
    };
  }

  // The arrangement with the largest picture among those where every key is
  // a finger wide and all fits (bigger keys when the picture is the same),
  // else among those with usable keys, else the largest picture.
  function rank(arrangement) {
    if (arrangement.picture.height < PICTURE_LEAST) {
      return 0;
    }
    return arrangement.fits ? 3 : arrangement.usable ? 2 : 1;
  }

  function best(arrangements) {
    var found = null;
    arrangements.forEach(function (arrangement) {
      if (!arrangement) {
        return;
      }
      arrangement.rank = rank(arrangement);
      if (!found || arrangement.rank > found.rank ||
          (arrangement.rank === found.rank && arrangement.picture.scale > found.picture.scale)) {
        found = arrangement;
      }
    });
    return found;
  }

  // Every key at hand is better than a larger picture, unless the layers win it a good deal more.
  function choose(arrangements) {
    var whole = best(arrangements.filter(function (arrangement) {
      return arrangement && !arrangement.layered;
    }));
    var layered = best(arrangements.filter(function (arrangement) {
      return arrangement && arrangement.layered;
    }));
    if (layered && (layered.rank > whole.rank ||
                    (layered.rank === whole.rank && layered.picture.height >= LAYERED_GAIN * whole.picture.height))) {
      return layered;
    }
    return whole;
  }

  // The smallest whole number of CSS pixels that is also a whole number of
  // device pixels (4 at 125 %, 2 at 150 %), or 1 when there is none.
  function pixelStep(ratio) {
    for (var step = 1; step <= 8; step++) {
      if (Math.abs(step * ratio - Math.round(step * ratio)) < 1e-6) {
        return step;
      }
    }
    return 1;
  }

  function place(element, box, ratio) {
    // On a step that is whole in both pixels, so the browser places the
    // picture exactly and its pixel columns stay even.
    var step = pixelStep(ratio);
    element.style.left = Math.round(box.left / step) * step + 'px';
    element.style.top = Math.round(box.top / step) * step + 'px';
    if (box.width !== undefined) {
      element.style.width = box.width + 'px';
      element.style.height = box.height + 'px';
    }
  }

  function fit() {
    var viewWidth = document.documentElement.clientWidth;
    var viewHeight = window.innerHeight;
    var ratio = window.devicePixelRatio || 1;
    var touch = !touchKeys.hidden;
    help.hidden = touch;
    var arrangements = [beside(viewWidth, viewHeight, ratio, touch, true), below(viewWidth, viewHeight, ratio, touch)];
    if (touch) {
      arrangements.push(beside(viewWidth, viewHeight, ratio, touch, false));
    }
    if (touch && viewWidth > viewHeight) {
      [KEY_MAX, KEY_MIN, KEY_SMALL].forEach(function (rowHeight) {
        arrangements.push(under(viewWidth, viewHeight, ratio, rowHeight, false),
                          under(viewWidth, viewHeight, ratio, rowHeight, true),
                          split(viewWidth, viewHeight, ratio, rowHeight));
      });
    }
    var chosen = choose(arrangements);
    // Below one device pixel a game pixel the picture is shown area-averaged (shrink.js).
    var shrunk = chosen.picture.scale < 1;
    document.body.className = chosen.name + (chosen.narrow ? ' narrow' : '') + (chosen.layered ? ' layered' : '') +
      (shrunk ? ' shrunk' : '');
    window.skyhurlersShrink(shrunk ? Math.round(chosen.picture.width * ratio) : null,
                            Math.round(chosen.picture.height * ratio));
    canvas.style.width = chosen.picture.width + 'px';
    canvas.style.height = chosen.picture.height + 'px';
    place(stage, chosen.stage, ratio);
    place(side, chosen.side, ratio);
    touchKeys.style.cssText = '';
    if (chosen.keysBox) {
      place(touchKeys, chosen.keysBox, ratio);
      if (chosen.middle) {
        touchKeys.style.gridTemplateColumns = 'repeat(5, 1fr) ' + chosen.middle + 'px repeat(5, 1fr)';
      }
    } else if (touch) {
      touchKeys.style.height = chosen.keys + 'px';
    }
  }

  // A change of display scale (a zoom, another screen) changes the device pixel size.
  function watchPixelRatio() {
    var query = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
    query.addEventListener('change', function () {
      fit();
      watchPixelRatio();
    }, { once: true });
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch(function () {});
    }
    canvas.focus();
  }

  function toggleMute() {
    if (Module.skyhurlersToggleMute) {
      Module.skyhurlersToggleMute();
    }
  }

  function showStatus(text, kind) {
    status.textContent = text;
    status.className = kind || '';
  }

  window.addEventListener('resize', fit);
  window.addEventListener('orientationchange', fit);
  if (window.visualViewport) {
    window.visualViewport.addEventListener('resize', fit);
  }
  document.addEventListener('fullscreenchange', fit);
  if (window.ResizeObserver) {
    new ResizeObserver(fit).observe(controls);
  }
  watchPixelRatio();
  fullscreenButton.hidden = !document.fullscreenEnabled;
  fullscreenButton.addEventListener('click', toggleFullscreen);
  muteButton.addEventListener('click', toggleMute);
  playAgainButton.addEventListener('click', function () {
    if (Module.skyhurlersPlayAgain && Module.skyhurlersPlayAgain()) {
      playAgainButton.hidden = true;
      showStatus('');
      canvas.focus();
    }
  });
  window.addEventListener('keydown', function (event) {
    if (event.key === 'F11') {
      event.preventDefault();
      toggleFullscreen();
    }
  });
  window.addEventListener('skyhurlers-over', function () {
    showStatus('The game is over.', 'over');
    playAgainButton.hidden = false;
    // A player at the keyboard is handed "Play again" (ENTER), and TAB goes on to the other controls.
    if (document.activeElement === canvas) {
      playAgainButton.focus();
    }
  });
  // A click or a tap on a control gives the keys back to the game; a control
  // worked from the keyboard keeps the focus.
  side.addEventListener('click', function (event) {
    if (event.detail > 0 && event.target.closest && event.target.closest('button') &&
        !event.target.closest('#touch-keys')) {
      canvas.focus();
    }
  });
  window.addEventListener('skyhurlers-mute', function (event) {
    var muted = event.detail.muted;
    muteButton.textContent = muted ? 'Sound off' : 'Sound on';
    muteButton.setAttribute('aria-pressed', String(muted));
  });
  window.addEventListener('skyhurlers-touch-keys', fit);
  fit();
  // Shown once every control of the page's scripts is there and placed, so
  // nothing moves after the first frame.
  document.addEventListener('DOMContentLoaded', function () {
    fit();
    document.documentElement.classList.add('placed');
    canvas.focus();
  });

  return {
    canvas: canvas,
    instantiateWasm: function (imports, receive) {
      compiledProgram.then(function (module) {
        receive(new WebAssembly.Instance(module, imports), module);
      }).catch(function (error) {
        showStatus('The game could not be loaded: ' + error.message);
      });
      return {};
    },
    onRuntimeInitialized: function () {
      showStatus('');
    },
    onAbort: function (what) {
      showStatus('The game stopped: ' + what);
    },
    printErr: function (text) {
      console.error(text);
    },
  };
})();
