// Network play on the page, when it is served by skyhurlers-server: "/" makes a
// room, "#join=CODE" joins one, "#watch=CODE" watches one. The room's keys go
// into the game's key queue in log order; the keys typed here go to the room
// instead of the queue. The game starts once the room's welcome has come (its
// clock value is the game's time). Served by anything else, the page plays
// alone, as it always did. The messages are those of docs/network.md.
// The game's script runs right after this one (the build joins them); only its
// start waits for the room, and every wait on the network is bounded (rooms.js
// tells whether the host makes rooms).
(function () {
  var PROTOCOL_VERSION = SKYHURLERS_VERSIONS.protocol; // facts.js, made at build time
  var GAME_VERSION = SKYHURLERS_VERSIONS.game;
  var CODE = /^[0-9A-HJKMNP-TV-Z]{12,16}$/; // a server's prefix of up to four, then twelve
  var RETRIES = 6;
  var WELCOME_MS = 10000;
  var line = document.getElementById('room');

  function say(text, kind) {
    line.textContent = text;
    line.className = kind || '';
  }

  // The game's start waits, as a run dependency of its script, until
  // startGame says it may (at once when it said so before the script ran).
  var held = false;
  var mayStart = false;
  Module.preRun = [function () {
    if (!mayStart) {
      held = true;
      addRunDependency('skyhurlers-room');
    }
  }];
  function startGame() {
    mayStart = true;
    if (held) {
      held = false;
      removeRunDependency('skyhurlers-room');
    }
  }

  var wanted = 0; // 0 create, 1 join, 2 watch
  var code = '';
  var asked = /^#(join|watch)=(.*)$/.exec(location.hash);
  if (asked) {
    wanted = asked[1] === 'join' ? 1 : 2;
    try {
      code = decodeURIComponent(asked[2]);
    } catch (malformed) {
      code = '';
    }
    // As a person may type it: any case, spaces or dashes between the groups.
    code = code.replace(/[\s-]/g, '').toUpperCase();
    if (!CODE.test(code)) {
      say('That link has no room code in it (12 letters and digits).', 'fault');
      return;
    }
  }
  if (!window.WebSocket || location.protocol === 'file:') {
    startGame();
    return;
  }

  var token = new Uint8Array(8);
  crypto.getRandomValues(token);
  var room = null; // the welcome's facts, once it came
  var log = []; // every key of the room's log
  var typed = []; // every key typed here
  var taken = 0; // keys the game has taken from its queue
  var queued = 0; // keys of the log handed to the game's queue
  var lastDigest = -1;
  var socket = null;
  var ready = false; // the current socket's welcome has come
  var ended = false;
  var attempts = 0;
  var counts = { players: 0, watchers: 0 };

  function text(bytes) {
    var out = '';
    for (var i = 0; i < bytes.length; i++) {
      out += String.fromCharCode(bytes[i]);
    }
    return out;
  }

  function hello() {
    // A reconnect names the room by the code it was welcomed with.
    var codeBytes = room ? (room.player ? room.join : room.watch) : code;
    var message = new Uint8Array(7 + codeBytes.length + 9);
    var view = new DataView(message.buffer);
    message[0] = 1;
    view.setUint16(1, PROTOCOL_VERSION);
    view.setUint16(3, GAME_VERSION);
    message[5] = room ? (room.player ? 1 : 2) : wanted;
    message[6] = codeBytes.length;
    for (var i = 0; i < codeBytes.length; i++) {
      message[7 + i] = codeBytes.charCodeAt(i);
    }
    message.set(token, 7 + codeBytes.length);
    // The seats asked for: a maker sits in player 1's, a joiner in the first free.
    message[15 + codeBytes.length] = room ? room.seats : wanted === 0 ? 1 : 0;
    return message;
  }

  function sendKey(key) {
    socket.send(new Uint8Array([3, key & 0xff]));
  }

  // Hands the log's keys to the game's queue once the game reads it: from its
  // first key wait on (the page empties the queue as each game starts).
  var reading = false;
  function feed() {
    if (!reading || !Module.skyhurlersQueueKey) {
      return;
    }
    while (queued < log.length) {
      Module.skyhurlersQueueKey(log[queued++]);
    }
  }

  function show() {
    if (ended || !room) {
      return;
    }
    var here = location.origin + location.pathname;
    var parts = [];
    if (room.player) {
      parts.push('Room ' + room.join + ': a friend joins at ' + here + '#join=' + room.join);
    }
    parts.push('watch at ' + here + '#watch=' + room.watch);
    var others = counts.players + ' playing, ' + counts.watchers + ' watching';
    say(parts.join('; ') + ' — ' + (ready ? others : 'connection lost, trying again…'), '');
  }

  function welcomed(bytes, view) {
    var at = 1;
    var player = bytes[at++] === 1;
    var seats = bytes[at++];
    var clockValue = view.getUint32(at);
    at += 4;
    var joinLength = bytes[at++];
    var join = text(bytes.subarray(at, at + joinLength));
    at += joinLength;
    var watchLength = bytes[at++];
    var watch = text(bytes.subarray(at, at + watchLength));
    at += watchLength;
    var yours = view.getUint32(at);
    var length = view.getUint32(at + 4);
    var keys = bytes.subarray(at + 8, at + 8 + length);
    for (var i = 0; i < log.length; i++) {
      if (keys[i] !== log[i]) {
        return fault("the room's log changed while this page was away");
      }
    }
    for (var j = log.length; j < keys.length; j++) {
      log.push(keys[j]);
    }
    ready = true;
    attempts = 0;
    if (!room) {
      room = { player: player, seats: seats, join: join, watch: watch, clockValue: clockValue,
               catchUp: log.length };
      start();
    }
    for (var k = yours; k < typed.length; k++) {
      sendKey(typed[k]);
    }
    feed();
    show();
  }

  function fault(reason) {
    ended = true;
    say('Network game over: ' + reason, 'fault');
    if (socket) {
      socket.close();
    }
  }

  // No welcome (a host that takes the connection and never answers, or none):
  // a new room gives way to a game here alone; a room asked for by its code
  // is said to be out of reach.
  function unreachable() {
    ended = true;
    if (socket) {
      socket.close();
    }
    if (wanted === 0) {
      say('The room server cannot be reached, so this game is played here alone.', 'fault');
      startGame();
    } else {
      document.getElementById('status').textContent = '';
      say('The room cannot be reached: check the connection and the link, then reload the page.', 'fault');
    }
  }

  function received(event) {
    var bytes = new Uint8Array(event.data);
    var view = new DataView(event.data);
    if (bytes.length === 0) {
      return;
    }
    if (bytes[0] === 2) {
      welcomed(bytes, view);
    } else if (bytes[0] === 3 && bytes.length === 7) {
      if (view.getUint32(1) === log.length) {
        log.push(bytes[5]);
        feed();
      }
    } else if (bytes[0] === 7 && bytes.length === 4) {
      counts = { players: bytes[1], watchers: bytes[2] };
      show();
    } else if (bytes[0] === 6 && bytes.length >= 3) {
      fault(text(bytes.subarray(3, 3 + bytes[2])));
    }
  }

  function connect() {
    var scheme = location.protocol === 'https:' ? 'wss://' : 'ws://';
    // A code's letters before its last twelve name the server that holds the room.
    var named = room ? (room.player ? room.join : room.watch) : code;
    var prefix = named.length > 12 ? '/' + named.slice(0, named.length - 12) : '';
    socket = new WebSocket(scheme + location.host + '/ws' + prefix);
    socket.binaryType = 'arraybuffer';
    ready = false;
    var opened = false;
    socket.onopen = function () {
      opened = true;
      socket.send(hello());
    };
    socket.onmessage = received;
    socket.onclose = function () {
      ready = false;
      if (ended) {
        return;
      }
      if (!room) {
        if (opened) {
          fault('the room closed the connection');
        } else {
          unreachable();
        }
        return;
      }
      if (attempts >= RETRIES) {
        return fault('lost the connection to the server and could not get it back');
      }
      show();
      setTimeout(connect, Math.min(250 * Math.pow(2, attempts++), 2000));
    };
  }

  // What web/net.js gives the game: the room's clock value, whether it is
  // still catching up with the log (no picture, no delays), and a digest at
  // every key wait, which goes to the room to be compared.
  function start() {
    // A room plays one game on one log: no computer choice, no "Play again"
    // (each would start a game the others do not play).
    var choice = document.getElementById('computer-choice');
    if (choice) {
      choice.style.display = 'none';
    }
    window.addEventListener('skyhurlers-over', function () {
      document.getElementById('play-again').hidden = true;
      ended = true;
      say('The network game is over. Reload the page to make a new room.', '');
      if (socket) {
        socket.close();
      }
    });
    Module.skyhurlersRoom = {
      clockValue: room.clockValue,
      catchingUp: function () {
        return taken < room.catchUp;
      },
      keyWait: function (high, low) {
        if (!reading) {
          reading = true;
          feed();
        }
        if (!ready || taken <= lastDigest) {
          return;
        }
        lastDigest = taken;
        var message = new Uint8Array(13);
        var view = new DataView(message.buffer);
        message[0] = 4;
        view.setUint32(1, taken);
        view.setUint32(5, high);
        view.setUint32(9, low);
        socket.send(message);
      },
    };
    var initialized = Module.onRuntimeInitialized;
    Module.onRuntimeInitialized = function () {
      var queueKey = Module.skyhurlersTypeKey;
      var takeKey = Module.skyhurlersTakeKey;
      Module.skyhurlersQueueKey = queueKey;
      // What is typed on the page goes to the room; it plays when it comes back.
      Module.skyhurlersTypeKey = function (key) {
        if (room.player && !ended) {
          typed.push(key);
          if (ready) {
            sendKey(key);
          }
        }
      };
      Module.skyhurlersPlayAgain = function () {
        return false;
      };
      Module.skyhurlersTakeKey = function () {
        var key = takeKey();
        if (key >= 0) {
          taken++;
        }
        return key;
      };
      feed();
      if (initialized) {
        initialized();
      }
    };
    startGame();
  }

  function tryRoom() {
    say(wanted === 0 ? 'Making a room…' : 'Joining the room…');
    setTimeout(function () {
      if (!room && !ended) {
        unreachable();
      }
    }, WELCOME_MS);
    connect();
  }

  if (wanted === 0) {
    window.skyhurlersRoomsServed().then(function (rooms) {
      if (rooms) {
        tryRoom();
      } else {
        startGame();
      }
    });
  } else {
    tryRoom();
  }
})();
