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
  // fetches only the rest: a browser without an HTTP cache (WebKit's private
  // session) would send it all again. Bounded, as the host may have gone
  // silent since.
  var HAND_OVER_MS = 5000;

  // The page's very bytes, rebuilt from itself: the build wrote what lies
  // outside the contents of its inlined elements (tools/stamp-web.py), which
  // read back as they came. Nothing when the page has no such part (a build
  // not stamped); the worker checks the digest of what it is given.
  function rebuiltPage() {
    var outside = document.querySelector('script[data-from="outside"]');
    var parts = outside && JSON.parse(outside.textContent);
    var inlined = document.querySelectorAll('script[data-from], style[data-from]');
    if (!parts || parts.length !== inlined.length + 1) {
      return null;
    }
    var text = parts[0];
    for (var i = 0; i < inlined.length; i++) {
      text += inlined[i].textContent + parts[i + 1];
    }
    return new Response(new Blob([text]), { headers: { 'Content-Type': 'text/html; charset=utf-8' } });
  }

  function handOver() {
    if (hadController || !window.caches) {
      return Promise.resolve();
    }
    // The page rebuilt from itself, or asked for again from the HTTP cache.
    var done = caches.open('skyhurlers-' + build).then(function (cache) {
      var page = rebuiltPage();
      return page ? cache.put('index.html', page) : fetch(location.href.split('#')[0], { cache: 'force-cache' }).then(function (response) {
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
