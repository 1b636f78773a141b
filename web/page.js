// The page around the game: scales the canvas to the window, switches to full
// screen, and says when the game is loading, has stopped or is over.
var Module = (function () {
  var canvas = document.getElementById('screen');
  var stage = document.getElementById('stage');
  var status = document.getElementById('status');
  var fullscreenButton = document.getElementById('fullscreen');
  var WIDTH = 640;
  var HEIGHT = 480;

  // The largest whole multiple of 640 x 480 that fits, or a smaller size
  // that fits when not even one does.
  function fit() {
    var spaceWidth;
    var spaceHeight;
    if (document.fullscreenElement === stage) {
      spaceWidth = stage.clientWidth;
      spaceHeight = stage.clientHeight;
    } else {
      var below = document.getElementById('help').offsetHeight + status.offsetHeight +
        document.getElementById('room').offsetHeight + 28;
      spaceWidth = document.documentElement.clientWidth - 16;
      spaceHeight = window.innerHeight - below;
    }
    var scale = Math.min(spaceWidth / WIDTH, spaceHeight / HEIGHT);
    if (scale >= 1) {
      scale = Math.floor(scale);
    }
    scale = Math.max(scale, 0.1);
    canvas.style.width = Math.floor(WIDTH * scale) + 'px';
    canvas.style.height = Math.floor(HEIGHT * scale) + 'px';
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch(function () {});
    }
    canvas.focus();
  }

  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  fullscreenButton.addEventListener('click', toggleFullscreen);
  window.addEventListener('keydown', function (event) {
    if (event.key === 'F11') {
      event.preventDefault();
      toggleFullscreen();
    }
  });
  var over = false;
  window.addEventListener('skyhurlers-over', function () {
    over = true;
    status.textContent = 'The game is over. Reload the page to play again.';
    status.className = 'over';
    fit();
  });
  window.addEventListener('skyhurlers-mute', function (event) {
    if (!over) {
      status.textContent = event.detail.muted ? 'Sound off: F12 turns it back on.' : '';
      fit();
    }
  });
  fit();
  canvas.focus();

  return {
    canvas: canvas,
    onRuntimeInitialized: function () {
      status.textContent = '';
      fit();
    },
    onAbort: function (what) {
      status.textContent = 'The game stopped: ' + what;
    },
    printErr: function (text) {
      console.error(text);
    },
  };
})();
