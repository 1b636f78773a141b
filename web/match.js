// Matches on the page: "Share this match" gives a link that holds the match in
// its fragment (#match= and the match file in base64url, or #match=z. and the
// file deflated when that is shorter), "Save match" saves the file, "Open
// match" plays a saved one; a page opened with such a link plays that match at
// its own pace. The game hands over its match as it grows.
(function () {
  var MAX_BYTES = 1 << 20;
  var current = null; // the latest match file the game handed over

  function toBase64Url(bytes) {
    var text = '';
    for (var i = 0; i < bytes.length; i++) {
      text += String.fromCharCode(bytes[i]);
    }
    return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  // The bytes, or null for text that is not base64url (or far too long).
  function fromBase64Url(text) {
    if (text.length > (MAX_BYTES * 4) / 3 + 4 || !/^[A-Za-z0-9_-]*$/.test(text)) {
      return null;
    }
    try {
      var binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
      var bytes = new Uint8Array(binary.length);
      for (var i = 0; i < binary.length; i++) {
        bytes[i] = binary.charCodeAt(i);
      }
      return bytes;
    } catch (error) {
      return null;
    }
  }

  function status(line) {
    var shown = document.getElementById('status');
    shown.textContent = line;
  }

  // The bytes through a (de)compression stream; inflating stops past MAX_BYTES.
  function transform(bytes, stream) {
    var reader = new Blob([bytes]).stream().pipeThrough(stream).getReader();
    var chunks = [];
    var total = 0;
    function next() {
      return reader.read().then(function (step) {
        if (step.done) {
          var out = new Uint8Array(total);
          var at = 0;
          chunks.forEach(function (chunk) { out.set(chunk, at); at += chunk.length; });
          return out;
        }
        total += step.value.length;
        if (total > MAX_BYTES) {
          reader.cancel();
          throw new Error('too large');
        }
        chunks.push(step.value);
        return next();
      });
    }
    return next();
  }

  // The link to a match: deflated when that makes it shorter.
  function linkFor(bytes) {
    var base = location.href.split('#')[0] + '#match=';
    var plain = base + toBase64Url(bytes);
    if (typeof CompressionStream === 'undefined') {
      return Promise.resolve(plain);
    }
    return transform(bytes, new CompressionStream('deflate-raw')).then(function (packed) {
      var deflated = base + 'z.' + toBase64Url(packed);
      return deflated.length < plain.length ? deflated : plain;
    }, function () { return plain; });
  }

  // A match in the link: the game plays it instead of the keyboard, once it
  // is ready (inflating takes a moment; the game waits for it). What cannot be
  // decoded goes to the game as text, which refuses it with its reason like
  // any other damaged match.
  var fragment = /^#match=(z\.)?(.*)$/.exec(location.hash);
  if (fragment) {
    var undecodable = new TextEncoder().encode(fragment[2].slice(0, 64) || 'empty');
    var bytes = fromBase64Url(fragment[2]);
    var ready = bytes === null || bytes.length === 0 ? Promise.resolve(undecodable)
        : !fragment[1] ? Promise.resolve(bytes)
        : typeof DecompressionStream === 'undefined' ? Promise.resolve(undecodable)
        : transform(bytes, new DecompressionStream('deflate-raw')).catch(function () {
          return undecodable;
        });
    Module.skyhurlersMatchReady = ready.then(function (match) {
      Module.skyhurlersMatchToPlay = match;
    });
  }

  Module.skyhurlersOfferMatch = function (bytes) {
    current = bytes;
    shareButton.disabled = false;
    saveButton.disabled = false;
  };
  Module.skyhurlersTell = status;

  // The buttons join the page's own; the link box goes below them.
  var controls = document.getElementById('buttons') || document.querySelector('main');
  var linkPlace = document.getElementById('controls') || controls;
  function button(text) {
    var made = document.createElement('button');
    made.type = 'button';
    made.textContent = text;
    controls.appendChild(made);
    return made;
  }
  var shareButton = button('Share this match');
  var saveButton = button('Save match');
  var openButton = button('Open match');
  var linkField = document.createElement('input');
  linkField.id = 'match-link';
  linkField.readOnly = true;
  linkField.hidden = true;
  linkField.setAttribute('aria-label', 'The link to this match');
  linkPlace.appendChild(linkField);
  var fileInput = document.createElement('input');
  fileInput.type = 'file';
  fileInput.accept = '.skym';
  fileInput.hidden = true;
  controls.appendChild(fileInput);
  shareButton.disabled = true;
  saveButton.disabled = true;

  function backToGame() {
    document.getElementById('screen').focus();
  }

  shareButton.addEventListener('click', function () {
    if (!current) {
      return;
    }
    linkFor(current).then(function (link) {
      linkField.value = link;
      linkField.hidden = false;
      status('Copy the link to this match from the box.');
      if (navigator.clipboard) {
        navigator.clipboard.writeText(link).then(
          function () { status('The link to this match is copied.'); }, function () {});
      }
    });
    backToGame();
  });

  saveButton.addEventListener('click', function () {
    if (!current) {
      return;
    }
    var saved = document.createElement('a');
    saved.href = URL.createObjectURL(new Blob([current], { type: 'application/octet-stream' }));
    saved.download = 'skyhurlers-match.skym';
    saved.click();
    setTimeout(function () { URL.revokeObjectURL(saved.href); }, 1000);
    backToGame();
  });

  openButton.addEventListener('click', function () {
    fileInput.click();
  });
  fileInput.addEventListener('change', function () {
    var file = fileInput.files[0];
    if (!file) {
      return;
    }
    if (file.size > MAX_BYTES) {
      status('That file is too large to be a match.');
      return;
    }
    file.arrayBuffer().then(function (buffer) {
      return linkFor(new Uint8Array(buffer));
    }).then(function (link) {
      // The page starts again from the link, which plays the match.
      location.href = link;
      location.reload();
    });
  });
})();
