// The page's side of the game, run before main: progress loaded from IndexedDB, the audio
// context unlocked by the first touch, the back gesture as the back key, and write-backs of
// progress. The C++ side reaches these through Module.fixbench* (src/platform/web/).

// Progress: an IDBFS folder read from IndexedDB before main runs (kWebProgressFolder).
Module.preRun = [].concat(Module.preRun || [], [function () {
  FS.mkdir('/progress');
  FS.mount(IDBFS, {}, '/progress');
  addRunDependency('fixbench-progress');
  FS.syncfs(true, function (error) {
    if (error) err('fixbench: cannot read saved progress: ' + error);
    removeRunDependency('fixbench-progress');
  });
}]);

// One write-back at a time; a request during one runs once it ends. window.fixbenchProgress
// counts finished write-backs and says whether one is due, for tests.
(function () {
  var state = { busy: false, again: false };
  window.fixbenchProgress = { written: 0, pending: false };
  Module.fixbenchSyncProgress = function () {
    window.fixbenchProgress.pending = true;
    if (state.busy) { state.again = true; return; }
    state.busy = true;
    FS.syncfs(false, function (error) {
      state.busy = false;
      if (error) err('fixbench: cannot save progress: ' + error);
      else window.fixbenchProgress.written++;
      if (state.again) { state.again = false; Module.fixbenchSyncProgress(); }
      else window.fixbenchProgress.pending = false;
    });
  };
})();

// Sound: browsers keep a new context suspended until the player touches the page.
(function () {
  var Context = window.AudioContext || window.webkitAudioContext;
  var audio = { context: Context ? new Context() : null, buffers: new Map(), voices: new Map(), nextBuffer: 1,
                unlocked: false, paused: false };
  Module.fixbenchAudio = audio;
  if (!audio.context) return;
  var unlock = function () {
    audio.unlocked = true;
    if (!audio.paused) audio.context.resume();
    ['pointerdown', 'touchend', 'keydown'].forEach(function (name) { window.removeEventListener(name, unlock, true); });
  };
  ['pointerdown', 'touchend', 'keydown'].forEach(function (name) { window.addEventListener(name, unlock, true); });
})();

// A hidden page gets no frames, so the game cannot react to it itself: sound stops here, and
// progress (written to memory as the game plays) is written back, as the page may never return.
(function () {
  var audio = Module.fixbenchAudio;
  var hidden = function () {
    if (audio.context) audio.context.suspend();
    Module.fixbenchSyncProgress();
  };
  document.addEventListener('visibilitychange', function () {
    if (document.hidden) hidden();
    else if (audio.context && audio.unlocked && !audio.paused) audio.context.resume();
  });
  window.addEventListener('pagehide', hidden);
})();

// The back gesture: an extra history entry catches it, and it reaches the game as the back key.
// When the game quits, the page goes back past both entries.
(function () {
  var trapping = true;
  history.pushState({ fixbench: true }, '');
  window.addEventListener('popstate', function () {
    if (!trapping) return;
    history.pushState({ fixbench: true }, '');
    if (Module._fixbench_press_back) Module._fixbench_press_back();
  });
  Module.fixbenchQuit = function () {
    trapping = false;
    if (Module.onGameQuit) Module.onGameQuit();
    history.go(-2);
  };
})();

// For tests: where the shown UI object at PATH ("Canvas/Main/Play") is on the page, as {x, y}
// from the canvas's top left, or null when it is missing or hidden.
window.fixbenchFind = function (path) {
  var text = allocateUTF8(path);
  var found = Module._fixbench_find(text);
  _free(text);
  return found ? window.fixbenchPoint : null;
};
