// The page around a program on the framework: loads it with its data (progress in
// the bar), passes the address's arguments to its command line, keeps its settings
// folder in IndexedDB, shows its message boxes in the page, starts sound on the
// first gesture and scales the canvas sharply. window.omTest is the tests' view.
//
// Address: index.html?args=--frames+600  the program's arguments (split at blanks)
//          &script=TEXT                 a launcher script, given to --script
//          &hold=N                      stop after frame N until omTest.release()
'use strict';
(function () {
  const params = new URLSearchParams(location.search);
  const program = document.body.dataset.program;
  const canvas = document.getElementById('canvas');
  const statusLine = document.getElementById('status');
  const progress = document.getElementById('progress');
  const gesture = document.getElementById('gesture');
  const test = window.omTest = {
    exitStatus: null, boxes: [], log: [], persistErrors: [], audioStarted: false, running: false,
    frames: 0, held: false, release: null,
  };
  const holdAt = Number(params.get('hold')) || 0;
  const settingsRoot = '/home/web_user/.local/share/om';

  function note(text) { statusLine.textContent = text; }
  function log(text, error) {
    test.log.push(text);
    if (test.log.length > 2000) test.log.splice(0, 1000);
    if (error) note(text);
    console.log(text);  // the program's stderr holds notes as well as errors
  }

  // ---- sound: browsers hold audio back until a gesture ----
  const contexts = [];
  const Native = window.AudioContext || window.webkitAudioContext;
  if (Native) {
    const Tracked = function (options) {
      const c = new Native(options);
      contexts.push(c);
      if (c.state !== 'running') gesture.style.display = 'flex';
      return c;
    };
    Tracked.prototype = Native.prototype;
    window.AudioContext = window.webkitAudioContext = Tracked;
  }
  function startSound() {
    gesture.style.display = 'none';
    for (const c of contexts) if (c.state !== 'running' && c.state !== 'closed') c.resume();
    test.audioStarted = contexts.length > 0;
  }
  for (const type of ['keydown', 'mousedown', 'touchstart']) window.addEventListener(type, startSound, true);

  // ---- the canvas at the largest integer scale that fits, black bars around ----
  function fit() {
    const stage = document.getElementById('stage').getBoundingClientRect();
    const w = canvas.width || 640, h = canvas.height || 480;
    const s = Math.max(1, Math.floor(Math.min(stage.width / w, stage.height / h)));
    canvas.style.setProperty('width', (w * s) + 'px', 'important');
    canvas.style.setProperty('height', (h * s) + 'px', 'important');
  }
  window.addEventListener('resize', fit);
  new MutationObserver(fit).observe(canvas, { attributes: true, attributeFilter: ['width', 'height'] });
  fit();
  document.getElementById('fullscreen').addEventListener('click', function () {
    (document.getElementById('stage').requestFullscreen || function () {}).call(document.getElementById('stage'));
    canvas.focus();
  });
  document.addEventListener('fullscreenchange', fit);

  // ---- message boxes in the page (alert() would hold the audio too) ----
  const box = document.getElementById('box');
  function showBox(title, text, yesNo, done) {
    test.boxes.push({ title: title, text: text });
    box.querySelector('.title').textContent = title;
    box.querySelector('.text').textContent = text;
    const buttons = box.querySelector('.buttons');
    buttons.textContent = '';
    const choices = yesNo ? [['Yes', 6], ['No', 7]] : [['OK', 1]];
    const escape = yesNo ? 7 : 1, enter = yesNo ? 6 : 1;
    function answer(value) {
      window.removeEventListener('keydown', onKey, true);
      box.style.display = 'none';
      canvas.focus();
      done(value);
    }
    function onKey(e) {
      if (e.key === 'Enter') answer(enter);
      else if (e.key === 'Escape') answer(escape);
      else return;
      e.preventDefault();
      e.stopPropagation();
    }
    for (const [label, value] of choices) {
      const b = document.createElement('button');
      b.type = 'button';
      b.textContent = label;
      b.addEventListener('click', function () { answer(value); });
      buttons.appendChild(b);
    }
    window.addEventListener('keydown', onKey, true);
    box.style.display = 'flex';
    buttons.firstChild.focus();
  }

  // ---- the frame waits (layer/host_web.cpp) ----
  const channel = new MessageChannel();
  let turn = null;
  channel.port1.onmessage = function () { const t = turn; turn = null; if (t) t(); };
  // One wait a frame: the count is the frames shown. ?hold=N stops after frame N
  // until omTest.release() (the tests look at the page then).
  function waitFrame(mode, wakeUp) {
    if (++test.frames === holdAt) {
      test.held = true;
      test.release = function () { test.held = false; test.release = null; wakeUp(); };
      return;
    }
    if (mode === 0) { requestAnimationFrame(function () { wakeUp(); }); return; }
    turn = wakeUp;  // a turn for the page without waiting for the display (no timer clamping)
    channel.port2.postMessage(0);
  }
  function persistFailed(why) {
    test.persistErrors.push(why);
    note('The settings could not be kept in this browser (' + why + '); they are lost when the page reloads.');
  }
  window.OmPage = { showBox: showBox, waitFrame: waitFrame, persistFailed: persistFailed };

  // ---- the program ----
  const args = ['--scale', '1'];
  for (const a of (params.get('args') || '').split(/\s+/)) if (a) args.push(a);
  const script = params.get('script');
  if (script !== null) args.push('--script', '/tmp/page-script.txt');

  function mkdirs(path) {
    let at = '';
    for (const part of path.split('/').filter(Boolean)) {
      at += '/' + part;
      try { FS.mkdir(at); } catch (e) { /* exists */ }
    }
  }

  window.Module = {
    arguments: args,
    canvas: canvas,
    print: function (text) { log(text, false); },
    printErr: function (text) { log(text, true); },
    setStatus: function (text) {
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text);
      if (m) { progress.max = Number(m[2]); progress.value = Number(m[1]); }
      if (text) note(text.replace(/\(\d.*\)/, '').trim() || 'Loading…');
    },
    preRun: [function () {
      ENV.OM_PROGRAM = '/' + program + '/' + program;
      ENV.SDL_VIDEODRIVER = 'emscripten';  // the page is the display
      mkdirs('/' + program);  // the program's folder, with or without data
      if (script !== null) { mkdirs('/tmp'); FS.writeFile('/tmp/page-script.txt', script); }
      mkdirs(settingsRoot);
      try {
        FS.mount(IDBFS, {}, settingsRoot);
      } catch (e) {
        persistFailed(String(e && e.message || e));
        return;
      }
      addRunDependency('om-settings');
      FS.syncfs(true, function (error) {
        if (error) persistFailed(String(error.message || error.errno || error));
        removeRunDependency('om-settings');
      });
    }],
    onRuntimeInitialized: function () {
      // The data bundle is the program's folder, as an installed game's is: read only,
      // so its settings go to the user's data folder (kept in IndexedDB).
      try { FS.chmod('/' + program, 0o555); } catch (e) { /* a program without data */ }
      progress.value = progress.max;
      note('Running');
      test.running = true;
      canvas.focus();
    },
    onExit: function (status) {
      test.exitStatus = status;
      test.running = false;
      note('The program ended (exit status ' + status + ').');
    },
    onAbort: function (what) {
      test.exitStatus = 'abort';
      test.running = false;
      console.error('the program stopped: ' + what);
      note('The program stopped: ' + what);
    },
  };
})();
