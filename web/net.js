// Network play on the page, when it is served by skyhurlers-server: "/" makes a
// room, "#join=CODE" joins one, "#watch=CODE" watches one. The network client
// is the game's own C++ one (netplay/page_room.h); this script only says which
// room the address asks for, pumps the binary frames of one WebSocket at a time
// both ways, and shows the room's line. Served by anything else the page plays
// alone, as it always did. The game's start waits only for rooms.js to tell
// whether the host makes rooms; the game itself then waits for the welcome.
(function () {
  var line = document.getElementById('room');

  // The game's start waits, as a run dependency of its script, until the
  // room asked for is known (at once when it was known before the script ran).
  var held = false;
  var known = false;
  Module.preRun = [function () {
    if (!known) {
      held = true;
      addRunDependency('skyhurlers-room');
    }
  }];
  function startGame(role, code) {
    if (role >= 0) {
      Module.skyhurlersRoomAsked = { role: role, code: code };
    }
    known = true;
    if (held) {
      held = false;
      removeRunDependency('skyhurlers-room');
    }
  }

  Module.skyhurlersRoomLine = function (text, kind) {
    line.textContent = text;
    line.className = kind;
  };

  // A room plays one game on one log: no computer choice, no "Play again"
  // (each would start a game the others do not play).
  Module.skyhurlersRoomBegan = function () {
    var choice = document.getElementById('computer-choice');
    if (choice) {
      choice.style.display = 'none';
    }
    Module.skyhurlersPlayAgain = function () {
      return false;
    };
    window.addEventListener('skyhurlers-over', function () {
      document.getElementById('play-again').hidden = true;
    });
  };

  // The socket: frames in arrive as events the game takes in order; each
  // event wakes the game. Frames out wait until the socket is open.
  var socket = null;
  var serial = 0;
  var events = [];
  var outbox = [];
  var waiting = null;
  function report(event) {
    events.push(event);
    if (waiting) {
      var wakeUp = waiting;
      waiting = null;
      wakeUp();
    }
    Module.skyhurlersWake();
  }
  function ended(number, opened, reason) {
    report({ socket: number, ended: true, wasOpen: opened, bytes: new TextEncoder().encode(reason) });
  }
  Module.skyhurlersSocket = {
    open: function (path) {
      if (socket) {
        socket.close();
      }
      var number = ++serial;
      var scheme = location.protocol === 'https:' ? 'wss://' : 'ws://';
      var opened = false;
      var mine = new WebSocket(scheme + location.host + path);
      mine.binaryType = 'arraybuffer';
      socket = mine;
      outbox = [];
      mine.onopen = function () {
        opened = true;
        outbox.forEach(function (frame) {
          mine.send(frame);
        });
        outbox = [];
      };
      mine.onmessage = function (event) {
        var frame = typeof event.data === 'string' ? new Uint8Array(0) : new Uint8Array(event.data);
        report({ socket: number, ended: false, wasOpen: true, bytes: frame });
      };
      mine.onclose = function (event) {
        if (socket === mine) {
          socket = null;
        }
        ended(number, opened, opened ? 'the connection closed (' + event.code + ')' :
          'the server cannot be reached');
      };
      return number;
    },
    send: function (frame) {
      if (socket && socket.readyState === WebSocket.OPEN) {
        socket.send(frame);
      } else if (socket) {
        outbox.push(frame);
      }
    },
    close: function () {
      if (socket) {
        socket.close();
      }
    },
    peek: function () {
      return events[0];
    },
    take: function () {
      return events.shift();
    },
    wait: function (timeoutMs) {
      if (events.length > 0) {
        return Promise.resolve();
      }
      return new Promise(function (resolve) {
        var timer = setTimeout(function () {
          waiting = null;
          resolve();
        }, timeoutMs);
        waiting = function () {
          clearTimeout(timer);
          resolve();
        };
      });
    },
  };

  var asked = /^#(join|watch)=(.*)$/.exec(location.hash);
  if (!window.WebSocket || location.protocol === 'file:') {
    startGame(-1, '');
  } else if (asked) {
    var code = asked[2];
    try {
      code = decodeURIComponent(code);
    } catch (error) {
      // Not an escaped code: the game says it is no code.
    }
    startGame(asked[1] === 'join' ? 1 : 2, code);
  } else {
    window.skyhurlersRoomsServed().then(function (rooms) {
      startGame(rooms ? 0 : -1, '');
    });
  }
})();
