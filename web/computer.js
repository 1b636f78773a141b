// The computer player's choice, two buttons among the page's controls: whom
// the computer plays (nobody, player 1, player 2 or both) and how well. The
// game takes the choice from the page's address as it starts
// (?computer=1|2|both&level=easy|normal|hard). A new choice starts a new game
// at once while the game still shows its title or is over; in the middle of a
// match it waits for the next "Play again".
(function () {
  var WHO = ['', '1', '2', 'both'];
  var WHO_NAMES = { '': 'off', '1': 'player 1', '2': 'player 2', both: 'both' };
  var LEVELS = ['easy', 'normal', 'hard'];

  function known(list, value, otherwise) {
    return list.indexOf(value) >= 0 ? value : otherwise;
  }

  var query = new URLSearchParams(window.location.search);
  var running = {
    who: known(WHO, query.get('computer'), ''),
    level: known(LEVELS, query.get('level'), 'normal')
  };
  var chosen = { who: running.who, level: running.level };
  if (running.who) {
    Module.arguments = ['--computer', running.who, '--level', running.level];
  }

  function pending() {
    return chosen.who !== running.who || (chosen.who !== '' && chosen.level !== running.level);
  }

  // Nothing of a match would be lost: no key taken yet, or the game is over.
  function between_games() {
    var stats = window.skyhurlersStats;
    return !stats || stats.over || (stats.games === 1 && stats.keyWaits <= 1);
  }

  function address() {
    var next = new URLSearchParams();
    if (chosen.who) {
      next.set('computer', chosen.who);
      next.set('level', chosen.level);
    }
    var search = next.toString();
    return window.location.pathname + (search ? '?' + search : '');
  }

  function button(id, title) {
    var made = document.createElement('button');
    made.type = 'button';
    made.id = id;
    made.title = title;
    return made;
  }

  var whoButton = button('computer', 'Whom the computer plays');
  var levelButton = button('computer-level', 'How well the computer aims');

  function show() {
    var later = pending() ? ' (next game)' : '';
    whoButton.textContent = 'Computer: ' + WHO_NAMES[chosen.who] + (chosen.who ? '' : later);
    levelButton.textContent = 'Level: ' + chosen.level + later;
    levelButton.hidden = chosen.who === '';
  }

  function changed() {
    history.replaceState(null, '', address());
    if (between_games()) {
      window.location.reload();
      return;
    }
    show();
    window.dispatchEvent(new Event('resize'));
    Module.canvas.focus();
  }

  whoButton.addEventListener('click', function () {
    chosen.who = WHO[(WHO.indexOf(chosen.who) + 1) % WHO.length];
    changed();
  });
  levelButton.addEventListener('click', function () {
    chosen.level = LEVELS[(LEVELS.indexOf(chosen.level) + 1) % LEVELS.length];
    changed();
  });
  // With a new choice, "Play again" loads the page afresh so the game starts with it.
  document.getElementById('play-again').addEventListener('click', function (event) {
    if (pending()) {
      event.stopImmediatePropagation();
      window.location.reload();
    }
  }, true);

  // At the head of the buttons.
  var line = document.createElement('span');
  line.id = 'computer-choice';
  line.appendChild(whoButton);
  line.appendChild(levelButton);
  var buttons = document.getElementById('buttons');
  buttons.insertBefore(line, buttons.firstChild);
  show();
  window.dispatchEvent(new Event('resize'));
})();
