// The keyboard: each key press that types something the game knows is queued
// in order until the game reads it. Keys without a character code (arrows,
// function keys, modifiers) and shortcuts with Ctrl, Alt or Meta never reach it,
// nor keys typed on a page control that has the focus.
// The page's touch keys press keys by the same names, so both give one code.
(function () {
  var queue = [];
  var waiting = null;

  var codes = Module.skyhurlersKeyCodes;
  var NAMED_KEYS = {
    Enter: codes.KEY_ENTER,
    Backspace: codes.KEY_BACKSPACE,
    Escape: codes.KEY_ESC,
    Tab: codes.KEY_TAB
  };

  // The game's code for a key press, or null when the game never sees it.
  function codeFor(event) {
    var altGraph = event.getModifierState && event.getModifierState('AltGraph');
    if (event.metaKey || ((event.ctrlKey || event.altKey) && !altGraph)) {
      return null;
    }
    if (event.isComposing) {
      return null;
    }
    var key = event.key;
    if (Object.prototype.hasOwnProperty.call(NAMED_KEYS, key)) {
      return NAMED_KEYS[key];
    }
    if (key.length === 1) {
      var code = key.charCodeAt(0);
      if (code >= 32 && code <= 126) {
        return code;
      }
    }
    return null;
  }

  window.addEventListener('keydown', function (event) {
    // A key on a control of the page that has the focus (reached by TAB when
    // the game is over) works that control.
    var target = event.target;
    if (target && target.closest && target.closest('button, input, a')) {
      return;
    }
    // These two must never leave the page or move the focus, whatever else is held.
    if (event.key === 'Backspace' || event.key === 'Tab') {
      event.preventDefault();
    }
    var code = codeFor(event);
    if (code === null) {
      return;
    }
    event.preventDefault();
    Module.skyhurlersTypeKey(code);
  });

  // Ends the game's wait for a key: one came, or something else it waits on
  // (the room's socket, web/net.js).
  Module.skyhurlersWake = function () {
    if (waiting) {
      var wakeUp = waiting;
      waiting = null;
      wakeUp();
    }
  };

  // Queues a key for the game, from the keyboard or any control of the page.
  Module.skyhurlersTypeKey = function (code) {
    queue.push(code);
    Module.skyhurlersWake();
  };

  // A key pressed on the page's own keys, named as KeyboardEvent.key names it.
  Module.skyhurlersPressKey = function (key) {
    var code = codeFor({ key: key });
    if (code !== null) {
      Module.skyhurlersTypeKey(code);
    }
  };

  // Keys typed after a game ended are not the next game's.
  Module.skyhurlersForgetKeys = function () {
    queue.length = 0;
  };

  Module.skyhurlersTakeKey = function () {
    return queue.length > 0 ? queue.shift() : -1;
  };

  // Resolves when a key is queued, or after timeoutMs (negative: no limit).
  Module.skyhurlersAwaitKey = function (timeoutMs) {
    if (queue.length > 0) {
      return Promise.resolve();
    }
    return new Promise(function (resolve) {
      var timer = null;
      waiting = function () {
        if (timer !== null) {
          clearTimeout(timer);
        }
        resolve();
      };
      if (timeoutMs >= 0) {
        timer = setTimeout(function () {
          waiting = null;
          resolve();
        }, timeoutMs);
      }
    });
  };
})();
