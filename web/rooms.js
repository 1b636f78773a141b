// Whether the host of this page makes rooms, learnt without a failing request:
// skyhurlers-server marks every file it serves, read by the page's head from
// its own response or by a HEAD of its address (index.html; no socket is tried
// on a plain host, so it logs no error). A page the offline copy started never waits for the answer:
// it goes by what an earlier visit learnt and asks again in the background.
(function () {
  var KEPT = 'skyhurlers-rooms';
  var ASK_MS = 4000;

  function kept() {
    try {
      return window.localStorage.getItem(KEPT);
    } catch (error) {
      return null;
    }
  }

  function keep(rooms) {
    try {
      window.localStorage.setItem(KEPT, rooms ? 'yes' : 'no');
    } catch (error) {
      // A page without storage asks again next time.
    }
  }

  // Resolves to true or false, or null when the host did not answer in time.
  // The page's head asked already (index.html), so the answer is not behind the scripts.
  function ask() {
    var early = window.skyhurlersEarly;
    if (!early.roomsAnswer) {
      return Promise.resolve(null);
    }
    var timer = setTimeout(function () {
      early.rooms.abort();
    }, ASK_MS);
    return early.roomsAnswer
      .then(function (rooms) {
        if (rooms !== null) {
          keep(rooms);
        }
        return rooms;
      }).finally(function () {
        clearTimeout(timer);
      });
  }

  // Resolves to whether to try for a room.
  window.skyhurlersRoomsServed = function () {
    var answer = ask();
    var controlled = navigator.serviceWorker && navigator.serviceWorker.controller;
    if (controlled && kept() !== null) {
      return Promise.resolve(kept() === 'yes');
    }
    return answer.then(function (rooms) {
      return rooms === true;
    });
  };
})();
