// The page around a program on the framework: loads it with its data (progress in
// the bar), passes the address's arguments to its command line, keeps the files it
// writes (its settings) in IndexedDB and puts them back on the next load, shows its message boxes in the page, starts sound on the
// first gesture and scales the canvas sharply. A page with MIDI (fluidsynth.js
// before this file) starts the program once the synthesizer has started or failed,
// with its SoundFont (data-soundfont) in place. window.omTest is the tests' view.
//
// Address: index.html?args=--frames+600  the program's arguments (split at blanks)
//          &script=TEXT                 a launcher script, given to --script
//          &hold=N                      stop after frame N until omTest.release()
//          &env=NAME=VALUE              an environment variable of the program (repeatable)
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
    frameMs: [],  // each frame's script time (from the page's turn back to the program until its next wait)
  };
  let resumedAt = 0;
  const holdAt = Number(params.get('hold')) || 0;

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
      // Browsers hold it back until a gesture in the page; the prompt stays until
      // the page's first one (where a browser lets it run sooner, as well).
      if (!started) gesture.style.display = 'flex';
      return c;
    };
    Tracked.prototype = Native.prototype;
    window.AudioContext = window.webkitAudioContext = Tracked;
  }
  let started = false;
  function startSound() {
    started = true;
    gesture.style.display = 'none';
    for (const c of contexts) if (c.state !== 'running' && c.state !== 'closed') c.resume();
    test.audioStarted = contexts.length > 0;
    test.audioTime = function () { return Math.max.apply(null, contexts.map(function (c) { return c.currentTime; })); };
    test.audioRunning = function () { return contexts.length > 0 && contexts.every(function (c) { return c.state === 'running'; }); };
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
    const now = performance.now();
    if (resumedAt) {
      test.frameMs.push(now - resumedAt);
      if (test.frameMs.length > 100000) test.frameMs.length = 0;
    }
    const resume = wakeUp;
    wakeUp = function () { resumedAt = performance.now(); resume(); };
    if (++test.frames === holdAt) {
      test.held = true;
      test.release = function () { test.held = false; test.release = null; wakeUp(); };
      return;
    }
    if (mode === 0) { requestAnimationFrame(function () { wakeUp(); }); return; }
    turn = wakeUp;  // a turn for the page without waiting for the display (no timer clamping)
    channel.port2.postMessage(0);
  }
  // ---- the files the program writes, kept in IndexedDB by path ----
  const storeName = 'files';
  function openStore(done) {
    let request;
    try {
      request = indexedDB.open('om-' + program, 1);
    } catch (e) { done(null, String(e && e.message || e)); return; }
    request.onupgradeneeded = function () { request.result.createObjectStore(storeName); };
    request.onsuccess = function () { done(request.result, null); };
    request.onerror = function () { done(null, String(request.error && request.error.message || 'IndexedDB cannot be opened')); };
  }
  function keepFiles(paths, done) {
    openStore(function (db, why) {
      if (!db) { persistFailed(why); done(false); return; }
      let tx;
      try {
        tx = db.transaction(storeName, 'readwrite');
        const store = tx.objectStore(storeName);
        for (const p of paths) {
          let bytes = null;
          try { bytes = FS.readFile(p); } catch (e) { /* removed */ }
          if (bytes) store.put(bytes, p); else store.delete(p);
        }
      } catch (e) { db.close(); persistFailed(String(e && e.message || e)); done(false); return; }
      tx.oncomplete = function () { db.close(); done(true); };
      tx.onerror = tx.onabort = function () { db.close(); persistFailed(String(tx.error && tx.error.message || 'not stored')); done(false); };
    });
  }
  let restored = [];
  function loadKept(done) {
    openStore(function (db, why) {
      if (!db) { persistFailed(why); done(); return; }
      try {
        const tx = db.transaction(storeName, 'readonly'), store = tx.objectStore(storeName);
        const keys = store.getAllKeys(), values = store.getAll();
        tx.oncomplete = function () {
          restored = keys.result.map(function (k, i) { return [k, values.result[i]]; });
          db.close();
          done();
        };
        tx.onerror = tx.onabort = function () { db.close(); persistFailed(String(tx.error && tx.error.message || 'not read')); done(); };
      } catch (e) { db.close(); persistFailed(String(e && e.message || e)); done(); }
    });
  }

  function persistFailed(why) {
    test.persistErrors.push(why);
    note('The settings could not be kept in this browser (' + why + '); they are lost when the page reloads.');
  }
  window.OmPage = { showBox: showBox, waitFrame: waitFrame, keepFiles: keepFiles };

  // A page file that cannot be loaded (the data bundle, say) stops the start with
  // an error thrown from its loader: the box the desktop shows for a missing file,
  // then exit status 1, rather than a page loading for ever.
  window.addEventListener('error', function (e) {
    if (test.running || test.exitStatus !== null || box.style.display === 'flex') return;
    const what = String(e.message || e.error || 'an error');
    const file = /([\w.-]+\.(?:data|wasm|js))\b/.exec(what.replace(/^.*\//, ''));
    const text = file ? 'The page could not load ' + file[1] + ' (' + what.replace(/^Uncaught Error: /, '') + ').'
                      : 'The page could not start: ' + what;
    note(text);
    showBox('エラー発生', text, false, function () {
      test.exitStatus = 1;
      note('The program did not start (exit status 1).');
    });
  });

  // ---- loading: the bar shows the bytes of every download together ----
  const loads = {};
  function loaded(name, got, total) {
    loads[name] = [got, total];
    let sum = 0, all = 0;
    for (const k in loads) { sum += loads[k][0]; all += loads[k][1]; }
    progress.max = Math.max(1, all);
    progress.value = Math.min(sum, all);
    test.loaded = { got: sum, total: all };
  }

  // ---- MIDI: the SoundFont, fetched beside the bundle, and the synthesizer's start ----
  // General MIDI SoundFonts are some megabytes; a larger file is refused, not held in memory.
  const soundFont = document.body.dataset.soundfont, soundFontLimit = 256 << 20;
  const soundFontBytes = !soundFont ? null : fetch(soundFont).then(function (response) {
    if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
    const total = Number(response.headers.get('Content-Length')) || 0;
    if (total > soundFontLimit) throw new Error('larger than ' + (soundFontLimit >> 20) + ' MB');
    if (!response.body) {
      return response.arrayBuffer().then(function (b) {
        if (b.byteLength > soundFontLimit) throw new Error('larger than ' + (soundFontLimit >> 20) + ' MB');
        loaded('soundfont', b.byteLength, b.byteLength);
        return new Uint8Array(b);
      });
    }
    const reader = response.body.getReader(), parts = [];
    let got = 0;
    function next() {
      return reader.read().then(function (r) {
        if (r.done) {
          const all = new Uint8Array(got);
          let at = 0;
          for (const p of parts) { all.set(p, at); at += p.length; }
          return all;
        }
        parts.push(r.value);
        got += r.value.length;
        if (got > (total || soundFontLimit)) {
          reader.cancel();
          throw new Error(total ? 'longer than its announced ' + total + ' bytes' : 'larger than ' + (soundFontLimit >> 20) + ' MB');
        }
        loaded('soundfont', got, total || got);
        return next();
      });
    }
    return next();
  }).catch(function (e) {
    // The program reports the missing SoundFont through its MIDI error path.
    log('the SoundFont ' + soundFont + ' could not be loaded: ' + (e && e.message || e), false);
    return null;
  });
  function midiReady(done) {
    const steps = [];
    if (soundFontBytes) steps.push(soundFontBytes.then(function (bytes) {
      if (!bytes) return;
      mkdirs('/soundfont');
      FS.writeFile('/soundfont/default.sf2', bytes);
    }));
    if (window.OmFluid) {
      // Its start is bounded: past the limit the program starts, and MIDI reports it not ready.
      steps.push(new Promise(function (resolve) {
        const limit = setTimeout(function () { log('the MIDI synthesizer did not start in time', false); resolve(); }, 30000);
        OmFluid.omWhenSettled(function (state) {
          clearTimeout(limit);
          if (state !== 'ready') log('the MIDI synthesizer could not start in this browser', false);
          resolve();
        });
      }));
    }
    Promise.all(steps).then(done, function (e) { log('MIDI set-up: ' + (e && e.message || e), false); done(); });
  }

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
      if (m) loaded('data', Number(m[1]), Number(m[2]));
      if (text) note(text.replace(/\(\d.*\)/, '').trim() || 'Loading…');
    },
    preRun: [function () {
      ENV.SDL_VIDEODRIVER = 'emscripten';  // the page is the display
      for (const pair of params.getAll('env')) {
        const eq = pair.indexOf('=');
        if (eq > 0) ENV[pair.slice(0, eq)] = pair.slice(eq + 1);
      }
      mkdirs('/' + program);  // the program's folder, with or without data
      if (script !== null) { mkdirs('/tmp'); FS.writeFile('/tmp/page-script.txt', script); }
      // The program finds its folder as a Linux program does.
      mkdirs('/proc/self');
      try { FS.symlink('/' + program + '/' + program, '/proc/self/exe'); } catch (e) { /* there */ }
      addRunDependency('om-kept-files');
      loadKept(function () { removeRunDependency('om-kept-files'); });
      if (soundFontBytes || window.OmFluid) {
        addRunDependency('om-midi');
        midiReady(function () { removeRunDependency('om-midi'); });
      }
    }],
    onRuntimeInitialized: function () {
      // The files kept from earlier runs, over the data bundle (now unpacked).
      for (const [file, bytes] of restored) {
        try {
          mkdirs(file.slice(0, file.lastIndexOf('/')));
          FS.writeFile(file, bytes);
        } catch (e) { persistFailed('cannot restore ' + file + ': ' + (e && e.message || e)); }
      }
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
