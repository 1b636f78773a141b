// Matches on the page: "Share this match" gives a link that holds the match in
// its fragment (#match= and the match file in base64url), "Save match" saves
// the file, "Open match" plays a saved one; a page opened with such a link
// plays that match at its own pace. The game hands over its match as it grows.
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

  function linkFor(bytes) {
    return location.href.split('#')[0] + '#match=' + toBase64Url(bytes);
  }

  // A match in the link: the game plays it instead of the keyboard.
  var fragment = /^#match=(.*)$/.exec(location.hash);
  if (fragment) {
    // Text that is not base64url goes to the game as it is, which refuses it
    // with its reason like any other damaged match.
    var bytes = fromBase64Url(fragment[1]);
    Module.skyhurlersMatchToPlay = bytes !== null && bytes.length > 0 ? bytes
        : new TextEncoder().encode(fragment[1].slice(0, 64) || 'empty');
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
    made.tabIndex = -1; // the keyboard stays with the game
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
  linkField.tabIndex = -1;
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
    linkField.value = linkFor(current);
    linkField.hidden = false;
    if (navigator.clipboard) {
      navigator.clipboard.writeText(linkField.value).then(
        function () { status('The link to this match is copied.'); },
        function () { status('Copy the link to this match from the box.'); });
    }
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
      // The page starts again from the link, which plays the match.
      location.href = linkFor(new Uint8Array(buffer));
      location.reload();
    });
  });
})();
