// The offline copy: registers the service worker that keeps this build's
// files. When a newer build has been fetched it takes over at once if no key
// has been pressed yet, and otherwise when the player asks (the Update button).
(function () {
  var updateButton = document.getElementById('update');
  var build = document.querySelector('meta[name="build"]').getAttribute('content');
  window.skyhurlersBuild = build;
  if (!('serviceWorker' in navigator) || build === 'dev') {
    return;
  }
  var container = navigator.serviceWorker;
  var hadController = !!container.controller;
  var asked = false;

  function untouched() {
    var stats = window.skyhurlersStats;
    return !stats || (stats.keyWaits <= 1 && stats.games === 1);
  }

  function takeOver(worker) {
    asked = true;
    worker.postMessage('take-over');
  }

  function offer(worker) {
    if (untouched()) {
      takeOver(worker);
      return;
    }
    updateButton.hidden = false;
    updateButton.onclick = function () {
      takeOver(worker);
    };
  }

  function track(worker) {
    if (!worker || !hadController) {
      return;
    }
    if (worker.state === 'installed') {
      offer(worker);
      return;
    }
    worker.addEventListener('statechange', function () {
      if (worker.state === 'installed') {
        offer(worker);
      }
    });
  }

  function watch(registration) {
    track(registration.waiting || registration.installing);
    registration.addEventListener('updatefound', function () {
      track(registration.installing);
    });
  }

  // The new build's page, script and program load together after a take-over;
  // another window's take-over leaves a game in this one running as it is.
  container.addEventListener('controllerchange', function () {
    if (hadController && (asked || untouched())) {
      window.location.reload();
    }
    hadController = true;
  });

  // The page (which holds the scripts and the program) goes into its build's
  // cache before the worker installs, which keeps what is this build's and
  // fetches only the rest: in WebKit the worker's requests miss the page's
  // HTTP cache. Bounded, as the host may have gone silent since.
  var HAND_OVER_MS = 5000;

  function handOver() {
    if (hadController || !window.caches) {
      return Promise.resolve();
    }
    var done = caches.open('skyhurlers-' + build).then(function (cache) {
      return fetch(location.href.split('#')[0], { cache: 'force-cache' }).then(function (response) {
        return response.ok ? cache.put('index.html', response) : undefined;
      });
    });
    var late = new Promise(function (give) {
      setTimeout(give, HAND_OVER_MS);
    });
    return Promise.race([done, late]).catch(function () {});
  }

  window.addEventListener('load', function () {
    handOver().then(function () {
      return container.register('sw.js');
    }).then(watch).catch(function (error) {
      console.warn('no offline copy: ' + error.message);
    });
  });
})();
