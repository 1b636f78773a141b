// The service worker: keeps one build's files in one cache, checked against
// the build's own hashes so a cache never mixes two builds, answers from it
// first, and drops older builds' caches when it takes over. The build writes
// BUILD and FILES.
var BUILD = 'dev';
var FILES = [];
var CACHE = 'skyhurlers-' + BUILD;
var PREFIX = 'skyhurlers-';

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), function (byte) {
    return byte.toString(16).padStart(2, '0');
  }).join('');
}

// Fetches a file and keeps it only if it is this build's. A file whose
// address holds its hash may come from the HTTP cache as it is (the page has
// just loaded it, and its hash is checked); any other is confirmed by the
// server first. Each waits at most FETCH_MS, so a silent host fails the
// install instead of holding it. A file the page has put in the cache already
// (offline.js) is kept without a fetch if it is this build's: a browser that
// keeps no HTTP cache (WebKit's private session) would load it all again.
var FETCH_MS = 30000;

function ofThisBuild(file, response) {
  return response.clone().arrayBuffer().then(function (body) {
    return crypto.subtle.digest('SHA-256', body);
  }).then(function (digest) {
    return hex(digest) === file.sha256;
  });
}

function fetchAndKeep(cache, file) {
  var controller = new AbortController();
  var timer = setTimeout(function () {
    controller.abort();
  }, FETCH_MS);
  var versioned = file.url.indexOf('?v=') >= 0;
  return fetch(file.url, { cache: versioned ? 'default' : 'no-cache', signal: controller.signal }).then(function (response) {
    clearTimeout(timer);
    if (!response.ok) {
      throw new Error(file.url + ': ' + response.status);
    }
    return ofThisBuild(file, response).then(function (ours) {
      if (!ours) {
        throw new Error(file.url + ' is not from build ' + BUILD);
      }
      return cache.put(file.url, response);
    });
  });
}

function keep(cache, file) {
  return cache.match(file.url, { ignoreVary: true }).then(function (kept) {
    return kept ? ofThisBuild(file, kept) : false;
  }).then(function (ours) {
    return ours ? undefined : fetchAndKeep(cache, file);
  });
}

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return Promise.all(FILES.map(function (file) {
      return keep(cache, file);
    }));
  }).catch(function (error) {
    return caches.delete(CACHE).then(function () {
      throw error;
    });
  }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name.indexOf(PREFIX) === 0 && name !== CACHE;
    }).map(function (name) {
      return caches.delete(name);
    }));
  }).then(function () {
    return self.clients.claim();
  }));
});

self.addEventListener('message', function (event) {
  if (event.data === 'take-over') {
    self.skipWaiting();
  }
});

self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) {
    return;
  }
  var key = request.mode === 'navigate' ? 'index.html' : request;
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(key);
  }).then(function (kept) {
    return kept || fetch(request);
  }));
});
