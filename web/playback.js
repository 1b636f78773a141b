// The controls of a match played from a link or a file, as the desktop's F5 to
// F7: pause and go on, slower and faster through the desktop's speeds (1/2x,
// 1x, 2x, 4x and as fast as possible: facts.js, made from app/playback_speeds.h),
// and stop, which leaves the match for a game of one's own. The game reads
// Module.skyhurlersPlayback at every delay.
(function () {
  if (!/^#match=/.test(location.hash)) {
    return;
  }
  var SPEEDS = SKYHURLERS_PLAYBACK_SPEEDS.map(function (each) { return each.factor; }); // 0: at once
  var NAMES = SKYHURLERS_PLAYBACK_SPEEDS.map(function (each) { return each.shown; });
  var chosen = 1;
  var asked = { paused: false, speed: SPEEDS[chosen] };
  Module.skyhurlersPlayback = asked;

  var buttons = document.getElementById('buttons');
  function button(text, title, act) {
    var made = document.createElement('button');
    made.type = 'button';
    made.textContent = text;
    made.title = title;
    made.addEventListener('click', act);
    buttons.appendChild(made);
    return made;
  }
  var pauseButton = button('Pause', 'F5', togglePause);
  var slowerButton = button('Slower', 'F6', function () {
    step(-1);
  });
  var fasterButton = button('Faster', 'F7', function () {
    step(1);
  });
  button('Stop', 'Leaves the match for a game of your own', stop);
  pauseButton.setAttribute('aria-pressed', 'false');

  function show() {
    asked.paused = pauseButton.getAttribute('aria-pressed') === 'true';
    asked.speed = SPEEDS[chosen];
    pauseButton.textContent = asked.paused ? 'Go on' : 'Pause';
    slowerButton.disabled = chosen === 0;
    fasterButton.disabled = chosen === SPEEDS.length - 1;
    var line = asked.paused ? 'The match is paused.' : 'Playing the match at ' + NAMES[chosen] + '.';
    if (Module.skyhurlersTell) {
      Module.skyhurlersTell(line);
    }
  }

  function togglePause() {
    pauseButton.setAttribute('aria-pressed', String(!asked.paused));
    show();
  }

  function step(by) {
    chosen = Math.max(0, Math.min(SPEEDS.length - 1, chosen + by));
    show();
  }

  function stop() {
    location.replace(location.pathname + location.search);
  }

  window.addEventListener('keydown', function (event) {
    var act = { F5: togglePause, F6: function () { step(-1); }, F7: function () { step(1); } }[event.key];
    if (act) {
      event.preventDefault();
      act();
    }
  });
})();
