// The keys on the page for touch screens: digits, letters, space, ENTER and
// BACKSPACE. A touch presses its key once, by the name the physical key has,
// however long it is held; a touch on the picture is ENTER, which every
// "press a key" wait and the pager take, and an editor only as its own ENTER.
(function () {
  var panel = document.getElementById('touch-keys');
  var stage = document.getElementById('stage');
  var ROWS = [
    ['1', '2', '3', '4', '5', '6', '7', '8', '9', '0'],
    ['q', 'w', 'e', 'r', 't', 'y', 'u', 'i', 'o', 'p'],
    ['a', 's', 'd', 'f', 'g', 'h', 'j', 'k', 'l', 'Backspace'],
    ['Shift', 'z', 'x', 'c', 'v', 'b', 'n', 'm', ' ', 'Enter'],
  ];
  // Upright on a phone, seven across (each a finger wide): the digits in two
  // rows with BACKSPACE and a wide ENTER, then the letters in order (style.css).
  var NARROW = '1234567890'.split('').concat(['Backspace', 'Enter'], 'abcdefghijklmnopqrstuvwxyz'.split(''),
                                             ['Shift', ' ']);
  // On a short screen on its side, three rows of eleven in two layers (page.js
  // chooses them, style.css shows one): the letters, and behind the Layer key
  // the digits; each key's place in each layer and how many columns it spans.
  var LAYERS = {
    letters: 'qwertyuiop'.split('').concat(['Backspace'], 'asdfghjkl'.split(''), ['Enter', 'Shift'],
                                            'zxcvbnm'.split(''), [' ', 'Layer']),
    digits: '1234567890'.split('').concat(['Backspace', ' ', 'Enter', 'Layer']),
  };
  var SPANS = { letters: { Enter: 2, ' ': 2 }, digits: { ' ': 5, Enter: 6, Layer: 11 } };
  var LABELS = { Backspace: '\u232b', Shift: '\u21e7', ' ': '\u2423', Enter: '\u23ce', Layer: '123' };
  var NAMES = { Backspace: 'Backspace', Shift: 'Shift', ' ': 'Space', Enter: 'Enter', Layer: 'Digits' };
  var shifted = false;
  var letterButtons = [];

  function press(key) {
    if (Module.skyhurlersPressKey) {
      Module.skyhurlersPressKey(key);
    }
  }

  function setShift(on) {
    shifted = on;
    panel.classList.toggle('shifted', on);
    letterButtons.forEach(function (button) {
      var key = button.getAttribute('data-key');
      button.textContent = on ? key.toUpperCase() : key;
    });
  }

  function setLayer(digits) {
    panel.classList.toggle('digits', digits);
    var button = panel.querySelector('button[data-key="Layer"]');
    button.textContent = digits ? 'abc' : '123';
    button.setAttribute('aria-label', digits ? 'Letters' : 'Digits');
  }

  ROWS.concat([['Layer']]).forEach(function (row) {
    row.forEach(function (key) {
      var button = document.createElement('button');
      button.type = 'button';
      button.tabIndex = -1;
      button.setAttribute('data-key', key);
      button.setAttribute('aria-label', NAMES[key] || key);
      button.textContent = LABELS[key] || key;
      button.style.setProperty('--narrow-order', NARROW.indexOf(key));
      var layers = [];
      Object.keys(LAYERS).forEach(function (layer) {
        if (LAYERS[layer].indexOf(key) >= 0) {
          layers.push(layer);
          button.style.setProperty('--' + layer + '-order', LAYERS[layer].indexOf(key));
          button.style.setProperty('--' + layer + '-span', SPANS[layer][key] || 1);
        }
      });
      button.setAttribute('data-layers', layers.join(' '));
      if (key.length > 1 || key === ' ') {
        button.className = 'named';
      }
      if (/^[a-z]$/.test(key)) {
        letterButtons.push(button);
      }
      panel.appendChild(button);
    });
  });

  // One key per touch, on the way down; holding it repeats nothing.
  panel.addEventListener('pointerdown', function (event) {
    var button = event.target.closest('button');
    event.preventDefault();
    if (!button) {
      return;
    }
    var key = button.getAttribute('data-key');
    button.classList.add('down');
    if (key === 'Shift') {
      setShift(!shifted);
      return;
    }
    if (key === 'Layer') {
      setLayer(!panel.classList.contains('digits'));
      return;
    }
    var letter = /^[a-z]$/.test(key);
    press(letter && shifted ? key.toUpperCase() : key);
    if (letter && shifted) {
      setShift(false);
    }
  });
  ['pointerup', 'pointercancel'].forEach(function (type) {
    window.addEventListener(type, function () {
      panel.querySelectorAll('.down').forEach(function (button) {
        button.classList.remove('down');
      });
    });
  });
  panel.addEventListener('contextmenu', function (event) {
    event.preventDefault();
  });

  stage.addEventListener('pointerdown', function (event) {
    if (event.pointerType === 'mouse') {
      return;
    }
    event.preventDefault();
    press('Enter');
  });
  stage.addEventListener('contextmenu', function (event) {
    event.preventDefault();
  });

  function show() {
    if (panel.hidden) {
      panel.hidden = false;
      window.dispatchEvent(new Event('skyhurlers-touch-keys'));
    }
  }

  if (window.matchMedia('(pointer: coarse)').matches || navigator.maxTouchPoints > 0) {
    show();
  }
  window.addEventListener('pointerdown', function (event) {
    if (event.pointerType === 'touch') {
      show();
    }
  }, true);
})();
