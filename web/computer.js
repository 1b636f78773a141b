// The computer player's choice on the page, outside the picture: whom the
// computer plays and how well. The game takes it as it starts, from the page's
// address (?computer=1|2|both&level=easy|normal|hard); "New game" reloads the
// page with a new choice, so it always holds from the title screen on.
(function () {
  var PLAYERS = [['', 'nobody'], ['1', 'player 1'], ['2', 'player 2'], ['both', 'both']];
  var LEVELS = ['easy', 'normal', 'hard'];
  var query = new URLSearchParams(window.location.search);
  var who = query.get('computer') || '';
  var level = query.get('level') || 'normal';
  if (!PLAYERS.some(function (p) { return p[0] === who; })) {
    who = '';
  }
  if (LEVELS.indexOf(level) < 0) {
    level = 'normal';
  }
  if (who) {
    Module.arguments = ['--computer', who, '--level', level];
  }

  // A drop-down that hands the focus back to the game once a value is picked.
  function choice(id, label, options, value) {
    var span = document.createElement('label');
    span.textContent = label + ' ';
    var select = document.createElement('select');
    select.id = id;
    select.tabIndex = -1;
    options.forEach(function (option) {
      var item = document.createElement('option');
      item.value = option[0];
      item.textContent = option[1];
      select.appendChild(item);
    });
    select.value = value;
    select.addEventListener('change', function () {
      Module.canvas.focus();
    });
    span.appendChild(select);
    return span;
  }

  var box = document.createElement('span');
  box.id = 'computer-choice';
  box.style.display = 'block';
  box.appendChild(choice('computer-player', 'Computer plays:', PLAYERS, who));
  box.appendChild(document.createTextNode(' '));
  box.appendChild(choice('computer-level', 'level:', LEVELS.map(function (l) { return [l, l]; }), level));
  box.appendChild(document.createTextNode(' '));
  var start = document.createElement('button');
  start.type = 'button';
  start.id = 'computer-start';
  start.tabIndex = -1;
  start.textContent = 'New game';
  start.addEventListener('click', function () {
    var next = new URLSearchParams();
    var player = document.getElementById('computer-player').value;
    if (player) {
      next.set('computer', player);
      next.set('level', document.getElementById('computer-level').value);
    }
    var search = next.toString();
    window.location.search = search ? '?' + search : '';
  });
  box.appendChild(start);
  document.getElementById('help').appendChild(box);
})();
