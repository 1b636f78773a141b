// The PC speaker as Web Audio: one square-wave oscillator that runs all the
// time, through a gentle low-pass filter, an envelope and the mute switch.
// Browsers allow sound only after a gesture, so the audio starts on the first
// key press, click or touch; tones asked for before then are simply not heard.
// A phone suspends the audio in the background: it resumes on the way back.
(function () {
  var RAMP_SECONDS = 0.003;
  // Full loudness, the same as the desktop speaker's (platform/desktop/square_wave.cpp).
  var LEVEL = 0.24;
  var context = null;
  var oscillator = null;
  var envelope = null;
  var mute = null;
  var hertz = 0;
  var muted = false;

  function apply() {
    if (!context) {
      return;
    }
    var now = context.currentTime;
    var level = envelope.gain;
    level.cancelScheduledValues(now);
    level.setValueAtTime(level.value, now);
    if (hertz > 0) {
      oscillator.frequency.setValueAtTime(hertz, now);
    }
    level.linearRampToValueAtTime(hertz > 0 ? LEVEL : 0, now + RAMP_SECONDS);
  }

  function start() {
    if (context) {
      if (context.state !== 'running') {
        context.resume().catch(function () {});
      }
      return;
    }
    var AudioContextType = window.AudioContext || window.webkitAudioContext;
    if (!AudioContextType) {
      return;
    }
    context = new AudioContextType();
    oscillator = context.createOscillator();
    oscillator.type = 'square';
    var lowpass = context.createBiquadFilter();
    lowpass.type = 'lowpass';
    lowpass.frequency.value = 5000;
    lowpass.Q.value = 0.5;
    envelope = context.createGain();
    envelope.gain.value = 0;
    mute = context.createGain();
    mute.gain.value = muted ? 0 : 1;
    oscillator.connect(lowpass);
    lowpass.connect(envelope);
    envelope.connect(mute);
    mute.connect(context.destination);
    oscillator.start();
    window.skyhurlersAudio.context = context;
    window.skyhurlersAudio.output = envelope;
    apply();
  }

  function resumeIfVisible() {
    if (context && document.visibilityState === 'visible' && context.state !== 'running') {
      context.resume().catch(function () {});
    }
  }

  function toggleMute() {
    muted = !muted;
    if (mute) {
      mute.gain.setTargetAtTime(muted ? 0 : 1, context.currentTime, RAMP_SECONDS);
    }
    window.dispatchEvent(new CustomEvent('skyhurlers-mute', { detail: { muted: muted } }));
  }

  window.addEventListener('keydown', function (event) {
    if (event.key === 'F12') {
      event.preventDefault();
      toggleMute();
    }
    start();
  }, true);
  // A touch counts as a gesture only when it ends, so pointerup and touchend too.
  ['pointerdown', 'pointerup', 'touchend'].forEach(function (type) {
    window.addEventListener(type, start, true);
  });
  document.addEventListener('visibilitychange', resumeIfVisible);
  window.addEventListener('pageshow', resumeIfVisible);

  Module.skyhurlersToggleMute = toggleMute;

  // For the page's tests: the audio graph once it exists (output is the
  // speaker's signal before the mute switch) and a listener told of every tone
  // before it changes.
  window.skyhurlersAudio = { context: null, output: null, onTone: null };

  Module.skyhurlersTone = function (newHertz) {
    if (newHertz === hertz) {
      return;
    }
    if (window.skyhurlersAudio.onTone) {
      window.skyhurlersAudio.onTone(newHertz, hertz);
    }
    hertz = newHertz;
    apply();
  };
})();
