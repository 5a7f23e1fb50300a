// The browser tests: the web pages (build-web/GAME/) in Debian's headless Chromium,
// checked against the native build's headless runs of the same scripts.
//
//   node run.js --pages DIR --native DIR [CASE...]
//   node run.js --pages DIR --native RELEASE-BUILD bench   (the speed table)
//
// --pages is the folder of the pages (build-web), --native the native build
// folder (its src/game/pilefall). Every wait is for a condition (a frame, the
// program's end, a box); the time limits only turn a hang into a failure.
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { execFileSync } = require('child_process');
const puppeteer = require('puppeteer-core');

const HANG = 180000;  // a page that has not got there by now is hung

function option(name, fallback) {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : fallback;
}
const pagesDir = path.resolve(option('--pages', 'build-web'));
const nativeDir = path.resolve(option('--native', 'build-ci'));
const chosen = process.argv.slice(2).filter((a, i, all) => !a.startsWith('--') && !(all[i - 1] || '').startsWith('--'));
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'om-web-'));

// ---- a static server for the pages ----
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream' };
function serve() {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://x');
    let file = path.join(pagesDir, decodeURIComponent(url.pathname));
    if (!file.startsWith(pagesDir)) { res.writeHead(403); res.end(); return; }
    if (file.endsWith('/')) file += 'index.html';
    fs.readFile(file, (err, body) => {
      if (err) { res.writeHead(404); res.end(); return; }
      res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'Content-Length': body.length });
      res.end(body);
    });
  });
  return new Promise(resolve => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// ---- pictures: the native BMP captures and the page's screenshots as RGB rows ----
function readBmp(bytes) {
  const b = Buffer.from(bytes);
  if (b.toString('latin1', 0, 2) !== 'BM') throw new Error('not a BMP file');
  const offset = b.readUInt32LE(10), width = b.readInt32LE(18), height = b.readInt32LE(22);
  if (b.readUInt16LE(28) !== 24) throw new Error('not a 24-bit BMP');
  const rows = Math.abs(height), pitch = (width * 3 + 3) & ~3, rgb = Buffer.alloc(width * rows * 3);
  for (let y = 0; y < rows; ++y) {
    const src = offset + (height > 0 ? rows - 1 - y : y) * pitch;
    for (let x = 0; x < width; ++x) {
      rgb[(y * width + x) * 3] = b[src + x * 3 + 2];
      rgb[(y * width + x) * 3 + 1] = b[src + x * 3 + 1];
      rgb[(y * width + x) * 3 + 2] = b[src + x * 3];
    }
  }
  return { width, height: rows, rgb };
}

function readPng(bytes) {  // 8-bit RGB or RGBA, not interlaced: what Chromium's screenshots are
  const b = Buffer.from(bytes);
  let at = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (at < b.length) {
    const length = b.readUInt32BE(at), type = b.toString('latin1', at + 4, at + 8), body = b.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0); height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0 || (body[9] !== 2 && body[9] !== 6)) throw new Error('unexpected PNG form');
      channels = body[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') idat.push(body);
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat)), stride = width * channels, rgb = Buffer.alloc(width * height * 3);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)], line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? line[i - channels] : 0, up = prev[i], c = i >= channels ? prev[i - channels] : 0;
      let p = 0;
      if (filter === 1) p = a; else if (filter === 2) p = up; else if (filter === 3) p = (a + up) >> 1;
      else if (filter === 4) { const q = a + up - c, pa = Math.abs(q - a), pb = Math.abs(q - up), pc = Math.abs(q - c); p = pa <= pb && pa <= pc ? a : pb <= pc ? up : c; }
      line[i] = (line[i] + p) & 255;
    }
    for (let x = 0; x < width; ++x) for (let k = 0; k < 3; ++k) rgb[(y * width + x) * 3 + k] = line[x * channels + k];
    prev = line;
  }
  return { width, height, rgb };
}

// The largest difference of one channel between two pictures of one size.
function largestDifference(a, b) { return compare(a, b).most; }
// ... and the share of pixels with a channel more than `step` apart.
function compare(a, b, step = 8) {
  if (a.width !== b.width || a.height !== b.height) throw new Error(`sizes differ: ${a.width}x${a.height} and ${b.width}x${b.height}`);
  let most = 0, beyond = 0;
  for (let i = 0; i < a.rgb.length; i += 3) {
    const d = Math.max(Math.abs(a.rgb[i] - b.rgb[i]), Math.abs(a.rgb[i + 1] - b.rgb[i + 1]), Math.abs(a.rgb[i + 2] - b.rgb[i + 2]));
    most = Math.max(most, d);
    if (d > step) beyond++;
  }
  return { most, beyond: beyond / (a.width * a.height) };
}

// OM_WEB_KEEP=DIR keeps the pictures of a failed comparison there.
function keep(name, bytes) {
  const dir = process.env.OM_WEB_KEEP;
  if (dir) fs.writeFileSync(path.join(dir, name), bytes);
}

// The box holding every pixel in which two pictures differ; null when they are equal.
function differingBox(a, b) {
  let x0 = a.width, y0 = a.height, x1 = -1, y1 = -1;
  for (let y = 0; y < a.height; ++y) {
    for (let x = 0; x < a.width; ++x) {
      const i = (y * a.width + x) * 3;
      if (a.rgb[i] === b.rgb[i] && a.rgb[i + 1] === b.rgb[i + 1] && a.rgb[i + 2] === b.rgb[i + 2]) continue;
      x0 = Math.min(x0, x); y0 = Math.min(y0, y); x1 = Math.max(x1, x); y1 = Math.max(y1, y);
    }
  }
  return x1 < 0 ? null : { x0, y0, x1, y1 };
}
function blank(p, box) {
  for (let y = box.y0; y <= box.y1; ++y) p.rgb.fill(0, (y * p.width + box.x0) * 3, (y * p.width + box.x1 + 1) * 3);
}

// ---- the native program ----
function native(program, args, env = {}, dir = nativeDir) {
  execFileSync(path.join(dir, program), args, { stdio: ['ignore', 'ignore', 'pipe'], env: { ...process.env, SDL_AUDIODRIVER: 'dummy', ...env } });
}
function nativeCapture(script, frame, extra = []) {
  const scriptFile = path.join(work, `native-${frame}-${Math.random().toString(36).slice(2)}.txt`);
  fs.writeFileSync(scriptFile, script);
  const out = scriptFile.replace(/\.txt$/, '.bmp');
  native('src/game/pilefall', ['--headless', '--no-sound', '--frames', String(frame), '--script', scriptFile, '--capture', `${frame}:${out}`, ...extra]);
  return fs.readFileSync(out);
}

// ---- pages ----
let browser, server, base;
async function open(pathAndQuery, { context, before } = {}) {
  const page = await (context || browser.defaultBrowserContext()).newPage();
  await page.setViewport({ width: 800, height: 600, deviceScaleFactor: 1 });
  const errors = [];
  page.on('console', m => { if (m.type() === 'error') errors.push(m.text()); });
  page.on('pageerror', e => errors.push(e.message));
  if (before) await before(page);
  await page.goto(base + pathAndQuery);
  return { page, errors };
}
// Waits for the condition; a program that stopped (abort) fails at once.
async function until(page, condition, arg) {
  await page.waitForFunction(`(window.omTest && omTest.exitStatus === 'abort') || (${condition})(${JSON.stringify(arg)})`,
    { timeout: HANG, polling: 50 });
  if (await page.evaluate(() => omTest.exitStatus === 'abort')) {
    throw new Error('the program stopped: ' + await page.evaluate(() => document.getElementById('status').textContent));
  }
}
const ended = page => until(page, () => window.omTest && omTest.exitStatus !== null).then(() => page.evaluate(() => omTest.exitStatus));
async function readPageFile(page, file) {
  const text = await page.evaluate(f => {
    const bytes = FS.readFile(f);
    let s = '';
    for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(s);
  }, file);
  return Buffer.from(text, 'base64');
}
async function shownPicture(page) {  // the canvas as shown, at its on-page size
  const box = await (await page.$('#canvas')).boundingBox();
  const png = await page.screenshot({ clip: box, type: 'png' });
  return readPng(png);
}
const query = (params) => '?' + Object.entries(params).map(([k, v]) => `${k}=${encodeURIComponent(v)}`).join('&');

// ---- the cases ----
// A script with moves and drops, so the frames depend on every input being on time.
const PLAY = ['25 key down LEFT', '26 key up LEFT', '40 key down RIGHT', '41 key up RIGHT', '43 key down RIGHT', '44 key up RIGHT',
  '60 key down DOWN', '170 key up DOWN', '230 key down LEFT', '231 key up LEFT', '232 key down LEFT', '233 key up LEFT',
  '300 key down DOWN', '377 key up DOWN', '420 mouse move 333 217'].join('\n') + '\n';

// A 16-bit PCM WAV file: its length in seconds and its level (RMS, dB of full scale).
function wavLevel(bytes, upTo = Infinity) {  // upTo: only the first seconds
  const b = Buffer.from(bytes);
  let at = 12, rate = 0, channels = 0, samples = null;
  while (at + 8 <= b.length) {
    const id = b.toString('latin1', at, at + 4), size = b.readUInt32LE(at + 4);
    if (id === 'fmt ') { channels = b.readUInt16LE(at + 10); rate = b.readUInt32LE(at + 12); }
    if (id === 'data') samples = b.subarray(at + 8, at + 8 + Math.min(size, b.length - at - 8));
    at += 8 + size + (size & 1);
  }
  if (!samples || !rate) throw new Error('not a WAV file');
  let sum = 0;
  const n = Math.min(samples.length >> 1, Math.floor(upTo * rate) * channels);
  for (let i = 0; i < n; ++i) { const v = samples.readInt16LE(i * 2) / 32768; sum += v * v; }
  return { seconds: n / channels / rate, db: 10 * Math.log10(sum / Math.max(1, n) || 1e-12) };
}

const cases = {
  // The page loads without a console error and shows the game's first frames as
  // the native run does (the canvas on the page, through the browser's scaling).
  async load() {
    const frame = 47;
    const { page, errors } = await open('pilefall/' + query({ args: '--virtual-clock --no-sound', hold: frame }));
    await until(page, () => omTest.held);
    const shown = await shownPicture(page);
    const wanted = readBmp(nativeCapture('', frame));
    const most = largestDifference(shown, wanted);
    // The GPU widens 5-6-5 to 8 bits its own way: within one 5-bit step.
    if (most > 8) throw new Error(`the canvas at frame ${frame} differs from the native frame by ${most} in a channel`);
    await page.evaluate(() => omTest.release());
    if (errors.length) throw new Error('console errors: ' + errors.join(' | '));
    await page.close();
    return `canvas = native frame ${frame} within ${most}`;
  },

  // The launcher's script and virtual clock in the address give the native
  // headless run's frames: the captures are the same bytes.
  async script() {
    const frames = [211, 437];
    const args = `--virtual-clock --no-sound --frames ${frames[1]} ` + frames.map(f => `--capture ${f}:/tmp/f${f}.bmp`).join(' ');
    const { page, errors } = await open('pilefall/' + query({ args, script: PLAY }));
    const status = await ended(page);
    if (status !== 0) throw new Error(`exit status ${status}`);
    for (const f of frames) {
      const got = await readPageFile(page, `/tmp/f${f}.bmp`);
      const want = nativeCapture(PLAY, f);
      if (!got.equals(want)) {
        keep(`script-${f}-page.bmp`, got);
        keep(`script-${f}-native.bmp`, want);
        throw new Error(`frame ${f} of the page differs from the native capture`);
      }
    }
    if (errors.length) throw new Error('console errors: ' + errors.join(' | '));
    await page.close();
    return `frames ${frames.join(', ')} byte-identical`;
  },

  // Real key presses in the page reach the game as its virtual keys at their
  // frames: the session's recording replayed natively gives the page's frame,
  // and that frame shows the piece moved (unlike the same run without keys).
  async keys() {
    const last = 150;
    const args = `--no-sound --record /tmp/rec.txt --frames ${last} --capture ${last}:/tmp/last.bmp`;
    const { page, errors } = await open('pilefall/' + query({ args }));
    await until(page, () => omTest.running && omTest.frames >= 20);
    for (const key of ['ArrowRight', 'ArrowRight', 'ArrowLeft', 'ArrowRight']) {
      const at = await page.evaluate(() => omTest.frames);
      await page.keyboard.down(key);
      await until(page, n => omTest.frames > n + 2, at);  // held over frames, then let go
      await page.keyboard.up(key);
      await until(page, n => omTest.frames > n + 4, at);
    }
    const status = await ended(page);
    if (status !== 0) throw new Error(`exit status ${status}`);
    const recording = (await readPageFile(page, '/tmp/rec.txt')).toString();
    const downs = (recording.match(/key down (LEFT|RIGHT)/g) || []).length;
    if (downs !== 4) throw new Error(`the recording holds ${downs} arrow presses, not 4:\n${recording}`);
    const shown = await readPageFile(page, '/tmp/last.bmp');
    const replay = nativeCapture(recording, last);
    if (!shown.equals(replay)) throw new Error('the native replay of the recording differs from the page\'s frame');
    const still = nativeCapture(recording.split('\n').filter(l => !/key /.test(l)).join('\n') + '\n', last);
    if (shown.equals(still)) throw new Error('the piece did not move');
    if (errors.length) throw new Error('console errors: ' + errors.join(' | '));
    await page.close();
    return `${downs} presses recorded, replayed natively to the same frame`;
  },

  // A tap shorter than a frame (down and up while the program waits between two
  // frames) is still a press: the piece moves one column, as on the desktop.
  async tap() {
    const at = 30, last = 60;
    const args = `--virtual-clock --no-sound --record /tmp/rec.txt --frames ${last} --capture ${last}:/tmp/last.bmp`;
    const { page, errors } = await open('pilefall/' + query({ args, hold: at }));
    await until(page, () => omTest.held);
    await page.keyboard.press('ArrowRight');
    await page.evaluate(() => omTest.release());
    if (await ended(page) !== 0) throw new Error('the run failed');
    const recording = (await readPageFile(page, '/tmp/rec.txt')).toString();
    const down = /(\d+) key down RIGHT/.exec(recording), up = /(\d+) key up RIGHT/.exec(recording);
    if (!down || !up || down[1] !== up[1]) throw new Error('the tap is not one frame\'s down and up:\n' + recording);
    const shown = await readPageFile(page, '/tmp/last.bmp');
    if (!shown.equals(nativeCapture(recording, last))) throw new Error('the native replay of the tap differs from the page\'s frame');
    if (shown.equals(nativeCapture('', last))) throw new Error('the tap did not move the piece');
    if (errors.length) throw new Error('console errors: ' + errors.join(' | '));
    await page.close();
    return `down and up at frame ${down[1]}, the piece moved as in the native replay`;
  },

  // A settings file written, the page reloaded, is read back; where the browser
  // cannot keep it, the page says so and the program's stderr reports it.
  async settings() {
    const context = await browser.createBrowserContext();
    const url = 'webprobe/' + query({ args: '--frames 3 -- settings' });
    const { page, errors } = await open(url, { context });
    for (const run of [1, 2, 3]) {
      if (run > 1) await page.reload();
      const status = await ended(page);
      const log = await page.evaluate(() => omTest.log.join('\n'));
      if (status !== 0 || !log.includes(`runs ${run}`)) throw new Error(`run ${run}: exit ${status}, output:\n${log}`);
    }
    if (errors.length) throw new Error('console errors: ' + errors.join(' | '));
    await context.close();

    const blocked = await browser.createBrowserContext();
    const denied = await open(url, { context: blocked, before: p => p.evaluateOnNewDocument(() => {
      const failing = { open() { const r = {}; setTimeout(() => { r.error = new Error('storage denied'); if (r.onerror) r.onerror({ preventDefault() {} }); }); return r; } };
      Object.defineProperty(window, 'indexedDB', { get: () => failing });
    }) });
    const status = await ended(denied.page);
    const state = await denied.page.evaluate(() => ({ errors: omTest.persistErrors, log: omTest.log.join('\n'), status: document.getElementById('status').textContent }));
    if (!state.errors.length) throw new Error('a browser that cannot keep the settings was not reported');
    if (!/could not be kept/.test(state.log + state.status)) throw new Error('the failure to keep the settings is not shown: ' + state.status);
    await blocked.close();
    return `runs 1, 2, 3 across reloads; a failing store is reported (exit ${status}): ${state.errors[0]}`;
  },

  // A missing picture: the framework's error box in the page (not alert()), which
  // waits for the player; then the run ends with exit status 1, as on the desktop.
  async missing() {
    const { page } = await open('webprobe/' + query({ args: '--frames 3 -- missing' }));
    let dialogs = 0;
    page.on('dialog', d => { dialogs++; d.dismiss(); });
    await until(page, () => document.getElementById('box').style.display === 'flex');
    const text = await page.$eval('#box .text', e => e.textContent);
    // The framework's own report, as the desktop's box shows it.
    if (!text.includes('omDraw::LoadObject') || !text.includes('BMP')) throw new Error('the box is not the framework\'s report: ' + text);
    const waiting = await page.evaluate(() => omTest.exitStatus);
    if (waiting !== null) throw new Error('the program ended before the box was answered');
    await page.click('#box button');
    const status = await ended(page);
    if (status !== 1) throw new Error(`exit status ${status}, not 1`);
    if (dialogs) throw new Error('the page used the browser\'s own dialog');
    await page.close();
    return `box "${text.split('\n')[0]}", exit status 1`;
  },

  // Sound waits for a gesture ("click or press a key to start"); after the click
  // the same mixer plays through the browser's audio: the capture of a soundtoy
  // run is not silent, lasts as long as the browser's audio played,
  // and has the level of the native capture of as many frames (MIDI music included).
  async audio() {
    const frames = 300;
    const { page, errors } = await open('soundtoy/' + query({ args: `--frames ${frames} --audio-capture /tmp/mix.wav`, hold: 2 }));
    await until(page, () => omTest.held);
    const prompt = await page.$eval('#gesture', e => getComputedStyle(e).display !== 'none' ? e.textContent.trim() : '');
    if (prompt !== 'click or press a key to start') throw new Error(`before a gesture the page shows "${prompt}"`);
    await page.click('#canvas');
    await until(page, () => omTest.audioStarted && omTest.audioRunning());
    if (await page.$eval('#gesture', e => getComputedStyle(e).display !== 'none')) throw new Error('the prompt stays after the click');
    await page.evaluate(() => { omTest.release(); });
    const status = await ended(page);
    if (status !== 0) throw new Error(`exit status ${status}`);
    const played = await page.evaluate(() => omTest.audioTime());  // the seconds the browser's audio played
    const web = wavLevel(await readPageFile(page, '/tmp/mix.wav'));
    const out = path.join(work, 'soundtoy.wav');
    native('examples/soundtoy/soundtoy', ['--headless', '--frames', String(frames), '--audio-capture', out]);
    const desk = wavLevel(fs.readFileSync(out));
    const figures = `${web.seconds.toFixed(2)} s (the browser played ${played.toFixed(2)} s) at ${web.db.toFixed(2)} dB, native ${desk.seconds.toFixed(2)} s at ${desk.db.toFixed(2)} dB`;
    if (web.db < -45) throw new Error('the browser\'s mix is silent: ' + figures);
    // The audio clock and the page's clock agree to about one of SDL's buffers (4096 samples, 93 ms) either side.
    if (Math.abs(web.seconds - played) > 0.25) throw new Error('the capture is not as long as what the browser played: ' + figures);
    if (Math.abs(web.db - desk.db) > 1) throw new Error('the levels differ by more than 1 dB: ' + figures);
    if (errors.length) throw new Error('console errors: ' + errors.join(' | '));
    await page.close();
    return figures;
  },

  // Every scene of the tour in the page against the native run of it: within one
  // 5-bit step (8) in every channel. Scenes with random drawing (the framework seeds
  // rand() with the time) are compared outside the box in which two native runs
  // seeded in different seconds already differ.
  async tour() {
    const tourDir = 'examples/tour/tour';
    const list = execFileSync(path.join(nativeDir, tourDir), ['--headless', '--frames', '1'], { env: process.env }).toString();
    const scenes = (/scenes: (.*)/.exec(list) || [])[1].trim().split(/\s+/);
    const frames = [23, 61];
    const results = [];
    const nativeRun = (scene, tag) => {
      const outs = frames.map(f => path.join(work, `tour-${scene}-${f}-${tag}.bmp`));
      native(tourDir, ['--headless', '--no-sound', '--frames', String(frames[1]), ...frames.flatMap((f, i) => ['--capture', `${f}:${outs[i]}`]), '--', `scene=${scene}`]);
      return outs.map(o => readBmp(fs.readFileSync(o)));
    };
    for (const scene of scenes) {
      const args = `--virtual-clock --no-sound --frames ${frames[1]} ` + frames.map(f => `--capture ${f}:/tmp/t${f}.bmp`).join(' ') + ` -- scene=${scene}`;
      const { page, errors } = await open('tour/' + query({ args }));
      const first = nativeRun(scene, 'a');
      // Runs seeded in later seconds; three, as two can agree by chance where a
      // random choice has few outcomes (the flicker of a ray).
      const others = [];
      for (const tag of ['b', 'c']) {
        const at = Math.floor(Date.now() / 1000);
        while (Math.floor(Date.now() / 1000) === at) await new Promise(r => setImmediate(r));  // the next second: another seed
        others.push(nativeRun(scene, tag));
      }
      const status = await ended(page);
      if (status !== 0) throw new Error(`${scene}: exit status ${status}`);
      // One box for the scene's frames, a few pixels wider (a random offset moves its whole picture).
      let box = null;
      for (const other of others) {
        for (let i = 0; i < frames.length; ++i) {
          const b = differingBox(first[i], other[i]);
          if (b) box = box ? { x0: Math.min(box.x0, b.x0), y0: Math.min(box.y0, b.y0), x1: Math.max(box.x1, b.x1), y1: Math.max(box.y1, b.y1) } : b;
        }
      }
      if (box) {
        const w = first[0].width, h = first[0].height;
        box = { x0: Math.max(0, box.x0 - 8), y0: Math.max(0, box.y0 - 8), x1: Math.min(w - 1, box.x1 + 8), y1: Math.min(h - 1, box.y1 + 8) };
      }
      let most = 0;
      const random = box !== null;
      for (let i = 0; i < frames.length; ++i) {
        const got = readBmp(await readPageFile(page, `/tmp/t${frames[i]}.bmp`));
        if (box) { blank(got, box); blank(first[i], box); }
        const c = compare(got, first[i]);
        if (c.most > 8) throw new Error(`${scene}: frame ${frames[i]} differs from the native frame by ${c.most} in a channel (${(c.beyond * 100).toFixed(2)} % of its pixels)`);
        most = Math.max(most, c.most);
      }
      if (errors.length) throw new Error(`${scene}: console errors: ` + errors.join(' | '));
      await page.close();
      results.push(`${scene} ${most}${random ? ' (random part left out)' : ''}`);
    }
    return 'largest difference per scene: ' + results.join(', ');
  },

  // A game built against the installed package (om_web_program) runs in its page:
  // its picture is drawn where it puts it, and the run ends cleanly.
  async installed() {
    const { page, errors } = await open('tinygame/' + query({ args: '--virtual-clock --frames 20 --capture 20:/tmp/tiny.bmp' }));
    const status = await ended(page);
    if (status !== 0) throw new Error(`exit status ${status}`);
    const shot = readBmp(await readPageFile(page, '/tmp/tiny.bmp'));
    const at = (x, y) => shot.rgb.subarray((y * shot.width + x) * 3, (y * shot.width + x) * 3 + 3);
    const inside = at(115, 115), outside = at(300, 400);
    if (Math.max(...inside) < 40 || Math.max(...outside) !== 0) throw new Error(`no picture at (115,115): ${[...inside]}, background ${[...outside]}`);
    if (errors.length) throw new Error('console errors: ' + errors.join(' | '));
    await page.close();
    return `the tile is drawn (${[...inside].join(',')})`;
  },

  // MIDI with the same SoundFont through FluidSynth's browser build, driven by the
  // same sequencer: soundtoy's music before its first sound effect is within 1 dB
  // of the native music (and far above the run without a SoundFont); a page whose
  // synthesizer cannot start takes MIDI's normal error path and plays on.
  async midi() {
    const frames = 240;
    const webRun = async (env, before) => {
      const q = { args: `--frames ${frames} --audio-capture /tmp/mix.wav`, hold: 2 };
      if (env) q.env = env;
      const { page, errors } = await open('soundtoy/' + query(q), { before });
      await until(page, () => omTest.held);
      await page.click('#canvas');
      await until(page, () => omTest.audioStarted && omTest.audioRunning());
      await page.evaluate(() => { omTest.release(); });
      const status = await ended(page);
      const log = await page.evaluate(() => omTest.log.join('\n'));
      if (status !== 0) throw new Error(`exit status ${status}:\n${log}`);
      const wav = await readPageFile(page, '/tmp/mix.wav');
      if (errors.length) throw new Error('console errors: ' + errors.join(' | '));
      await page.close();
      return { wav, log };
    };
    const nativeRun = (env) => {
      const out = path.join(work, `midi-${Math.random().toString(36).slice(2)}.wav`);
      native('examples/soundtoy/soundtoy', ['--headless', '--frames', String(frames), '--audio-capture', out], env);
      return fs.readFileSync(out);
    };
    const music = await webRun(null);
    if (/no MIDI music/.test(music.log)) throw new Error('the page did not play MIDI:\n' + music.log);
    const silent = await webRun('OM_SOUNDFONT=/nowhere/none.sf2');
    if (!/no MIDI music: no SoundFont at \/nowhere\/none\.sf2/.test(silent.log)) throw new Error('a missing SoundFont is not reported as on the desktop:\n' + silent.log);
    // The music alone: it starts with the audio, the first sound effect comes at
    // frame 20 (a third of a second natively, later in the page, held at frame 2
    // until the click).
    const deskWav = nativeRun({}), deskSilentWav = nativeRun({ OM_SOUNDFONT: path.join(work, 'no-soundfont.sf2') });
    const span = 0.3;
    music.level = wavLevel(music.wav, span);
    silent.level = wavLevel(silent.wav, span);
    const deskMusic = wavLevel(deskWav, span), deskSilent = wavLevel(deskSilentWav, span);
    const figures = `music over the first ${span} s: ${music.level.db.toFixed(2)} dB in the page, ${deskMusic.db.toFixed(2)} dB native (without a SoundFont ${silent.level.db.toFixed(2)} / ${deskSilent.db.toFixed(2)} dB)`;
    if (!(music.level.db > silent.level.db + 20)) throw new Error('the page\'s music is too quiet to be there: ' + figures);
    if (Math.abs(music.level.db - deskMusic.db) > 1) throw new Error('the music\'s level differs from native by more than 1 dB: ' + figures);

    // A browser where the synthesizer cannot start: MCI's error, the program goes on.
    const failing = await webRun(null, p => p.evaluateOnNewDocument(() => {
      let module;
      Object.defineProperty(window, 'OmFluid', { configurable: true, get: () => module, set: v => { module = v; v.omState = 'failed'; } });
    }));
    if (!/no MIDI music: the page's MIDI synthesizer could not start/.test(failing.log)) throw new Error('a synthesizer that did not start is not reported:\n' + failing.log);
    failing.level = wavLevel(failing.wav, span);
    if (Math.abs(failing.level.db - silent.level.db) > 1) throw new Error(`without the synthesizer the mix is ${failing.level.db.toFixed(2)} dB, not ${silent.level.db.toFixed(2)}`);
    return figures + '; a synthesizer that cannot start: "no MIDI music", exit 0';
  },

  // The canvas at the largest whole scale that fits, centred with black around,
  // every game pixel a sharp square; the mouse reaches the game in its own pixels.
  async scaling() {
    const frame = 47;
    const { page, errors } = await open('pilefall/' + query({ args: `--virtual-clock --no-sound --record /tmp/rec.txt --frames ${frame + 1}`, hold: frame }),
      { before: p => p.setViewport({ width: 1400, height: 1000, deviceScaleFactor: 1 }) });
    await until(page, () => omTest.held);
    const box = await (await page.$('#canvas')).boundingBox();
    const stage = await (await page.$('#stage')).boundingBox();
    // 1400 × 972 around a 640 × 480 canvas: 2 (2.19 across, 2.03 down), not 2.03.
    if (box.width !== 1280 || box.height !== 960) throw new Error(`canvas shown at ${box.width} × ${box.height}, not 1280 × 960`);
    const left = box.x - stage.x, right = stage.x + stage.width - box.x - box.width;
    const top = box.y - stage.y, bottom = stage.y + stage.height - box.y - box.height;
    if (Math.abs(left - right) > 1 || Math.abs(top - bottom) > 1) throw new Error(`not centred: ${left} ${right} ${top} ${bottom}`);
    const shown = await shownPicture(page);
    const small = { width: 640, height: 480, rgb: Buffer.alloc(640 * 480 * 3) };
    let blurred = 0;
    for (let y = 0; y < 480; ++y) {
      for (let x = 0; x < 640; ++x) {
        const at = (dx, dy) => ((2 * y + dy) * shown.width + 2 * x + dx) * 3;
        for (let k = 0; k < 3; ++k) {
          const v = shown.rgb[at(0, 0) + k];
          if (shown.rgb[at(1, 0) + k] !== v || shown.rgb[at(0, 1) + k] !== v || shown.rgb[at(1, 1) + k] !== v) blurred++;
          small.rgb[(y * 640 + x) * 3 + k] = v;
        }
      }
    }
    if (blurred) throw new Error(`${blurred} channel values of 2 × 2 squares are not one colour: the scaling is not sharp`);
    const most = largestDifference(small, readBmp(nativeCapture('', frame)));
    if (most > 8) throw new Error(`the enlarged frame differs from the native frame by ${most}`);
    const margin = await page.screenshot({ clip: { x: stage.x, y: stage.y, width: Math.max(1, left), height: stage.height }, type: 'png' });
    if (readPng(margin).rgb.some(v => v !== 0)) throw new Error('the bars beside the canvas are not black');
    // Page pixel (2x + 1, 2y + 1) is the game's (x, y).
    await page.mouse.move(box.x + 2 * 201 + 1, box.y + 2 * 133 + 1);
    await page.evaluate(() => omTest.release());
    if (await ended(page) !== 0) throw new Error('the run failed');
    const recording = (await readPageFile(page, '/tmp/rec.txt')).toString();
    const moves = recording.match(/mouse move \d+ \d+/g) || [];
    if (moves[moves.length - 1] !== 'mouse move 201 133') throw new Error('the game saw the mouse at ' + (moves.pop() || 'no place'));
    if (errors.length) throw new Error('console errors: ' + errors.join(' | '));
    await page.close();
    return `1280 × 960 at (${left}, ${top}), sharp squares, native within ${most}, the mouse at (201, 133)`;
  },

  // The full screen button puts the stage in full screen; the canvas is scaled again
  // to fit. 1290 × 985: the page's stage (957 high above the bar) fits scale 1, the
  // whole screen scale 2.
  async fullscreen() {
    const { page, errors } = await open('pilefall/' + query({ args: '--no-sound --frames 100000' }),
      { before: p => p.setViewport({ width: 1290, height: 985, deviceScaleFactor: 1 }) });
    await until(page, () => omTest.running && omTest.frames > 2);
    const before = await page.evaluate(() => canvas.style.width);
    await page.click('#fullscreen');
    await until(page, () => document.fullscreenElement && document.fullscreenElement.id === 'stage');
    // The canvas is fitted again to the stage, now the whole screen.
    const fitted = () => {
      const r = document.getElementById('stage').getBoundingClientRect();
      const s = Math.max(1, Math.floor(Math.min(r.width / 640, r.height / 480)));
      return canvas.style.width === 640 * s + 'px' && canvas.style.height === 480 * s + 'px';
    };
    await until(page, fitted);
    const size = await page.evaluate(() => [innerWidth, innerHeight, canvas.style.width, canvas.style.height, document.activeElement && document.activeElement.id]);
    if (size[4] !== 'canvas') throw new Error('the keys go to ' + size[4] + ' after full screen, not the canvas');
    if (before !== '640px' || size[2] !== '1280px') throw new Error(`the canvas is ${before} wide in the page and ${size[2]} in full screen, not 640px and 1280px`);
    await page.evaluate(() => document.exitFullscreen());
    await until(page, () => !document.fullscreenElement);
    await until(page, fitted);
    await page.keyboard.press('Escape');
    if (await ended(page) !== 0) throw new Error('Escape did not end the game cleanly');
    if (errors.length) throw new Error('console errors: ' + errors.join(' | '));
    await page.close();
    return `full screen ${size[0]} × ${size[1]}: canvas ${size[2]} × ${size[3]} (${before} wide in the page)`;
  },

  // Gamepads through the browser's gamepad support are the framework's joysticks.
  async gamepad() {
    const { page, errors } = await open('webprobe/' + query({ args: '--no-sound --frames 100000 -- joystick' }), { before: p => p.evaluateOnNewDocument(() => {
      const pad = { id: 'Test pad', index: 0, connected: true, mapping: 'standard', timestamp: 1, axes: [0, 0, 0, 0],
        buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })) };
      navigator.getGamepads = () => [pad, null, null, null];
      window.testPad = (buttons, axes) => {
        buttons.forEach((b, i) => { pad.buttons[i] = { pressed: !!b, touched: !!b, value: b ? 1 : 0 }; });
        axes.forEach((a, i) => { pad.axes[i] = a; });
        pad.timestamp++;
      };
    }) });
    const seen = async want => {
      await until(page, w => omTest.log.includes(w), want);
    };
    await seen('joy 0 0 0 0');
    const steps = [[[1, 0], [0, 0], 'joy 1 0 0 0'], [[0, 1], [1, 0], 'joy 0 1 1 0'], [[0, 0], [0, -1], 'joy 0 0 0 -1'], [[0, 0], [-1, 1], 'joy 0 0 -1 1']];
    for (const [buttons, axes, want] of steps) {
      await page.evaluate((b, a) => window.testPad(b, a), buttons, axes);
      await seen(want);
    }
    await page.keyboard.press('Escape');
    await ended(page);
    if (errors.length) throw new Error('console errors: ' + errors.join(' | '));
    await page.close();
    return steps.map(s => s[2]).join(', ');
  },

  // The bar counts the page's downloads (the data bundle and the SoundFont) up to their full size.
  async progress() {
    const { page, errors } = await open('soundtoy/' + query({ args: '--no-sound --frames 3' }));
    const status = await ended(page);
    if (status !== 0) throw new Error(`exit status ${status}`);
    const bar = await page.evaluate(() => ({ value: document.getElementById('progress').value, max: document.getElementById('progress').max, loaded: omTest.loaded }));
    const sizes = ['soundtoy.data', 'soundfont.sf2'].map(f => fs.existsSync(path.join(pagesDir, 'soundtoy', f)) ? fs.statSync(path.join(pagesDir, 'soundtoy', f)).size : 0);
    const want = sizes[0] + sizes[1];
    if (!bar.loaded || bar.loaded.total !== want || bar.loaded.got !== want) throw new Error(`the bar counted ${JSON.stringify(bar.loaded)}, the files are ${want} bytes`);
    if (bar.value !== bar.max) throw new Error(`the bar stops at ${bar.value} of ${bar.max}`);
    if (errors.length) throw new Error('console errors: ' + errors.join(' | '));
    await page.close();
    return `${want} bytes counted (bundle ${sizes[0]}, SoundFont ${sizes[1]})`;
  },

  // The page's data bundle missing on the server: the same box, then exit status 1, no endless loading.
  async nodata() {
    const { page } = await open('pilefall/', { before: async p => {
      await p.setRequestInterception(true);
      p.on('request', r => (r.url().endsWith('/pilefall.data') ? r.respond({ status: 404, body: 'Not Found' }) : r.continue()));
    } });
    await until(page, () => document.getElementById('box').style.display === 'flex');
    const text = await page.$eval('#box .text', e => e.textContent);
    if (!text.includes('pilefall.data')) throw new Error('the box does not name the missing file: ' + text);
    if (await page.evaluate(() => omTest.exitStatus) !== null) throw new Error('the page ended before the box was answered');
    await page.click('#box button');
    const status = await ended(page);
    if (status !== 1) throw new Error(`exit status ${status}, not 1`);
    await page.close();
    return `box "${text}", exit status 1`;
  },

  // A question box answered with the keyboard: Escape is No, as on the desktop.
  async ask() {
    const results = [];
    for (const [key, want] of [['Escape', 'no'], ['Enter', 'yes']]) {
      const { page, errors } = await open('webprobe/' + query({ args: '--frames 3 -- ask' }));
      await until(page, () => document.getElementById('box').style.display === 'flex');
      await page.keyboard.press(key);
      const status = await ended(page);
      const log = await page.evaluate(() => omTest.log.join('\n'));
      if (status !== 0 || !log.includes('answer ' + want)) throw new Error(`${key}: exit ${status}, output:\n${log}`);
      if (errors.length) throw new Error('console errors: ' + errors.join(' | '));
      await page.close();
      results.push(`${key} ${want}`);
    }
    return results.join(', ');
  },
};

// Benchmarks, run only when named: `bench` times every tour scene and the practice
// frame in the page (script time a frame, Asyncify's unwinding included) and in the
// native build (OM_FRAME_TIMES of a headless run; give a Release build as --native).
const median = v => { const s = [...v].sort((a, b) => a - b); return s.length ? s[s.length >> 1] : NaN; };
const benchCases = {
  // The README's picture: Pilefall in the page at frame 300 of the scripted game (OM_WEB_SHOT=FILE.png).
  async screenshot() {
    const file = process.env.OM_WEB_SHOT;
    if (!file) throw new Error('OM_WEB_SHOT names no file');
    const { page } = await open('pilefall/' + query({ args: '--virtual-clock --no-sound', script: PLAY, hold: 300 }),
      { before: p => p.setViewport({ width: 760, height: 560, deviceScaleFactor: 1 }) });
    await until(page, () => omTest.held);
    await page.screenshot({ path: file, type: 'png' });
    await page.evaluate(() => omTest.release());
    await page.close();
    return file;
  },
  async bench() {
    const frames = 360, skip = 60;
    // --native, and OM_WEB_BENCH_ALSO=DIR[:DIR] for more native builds timed in the same run.
    const natives = [nativeDir, ...(process.env.OM_WEB_BENCH_ALSO || '').split(':').filter(Boolean).map(d => path.resolve(d))];
    const programs = [];
    const list = execFileSync(path.join(nativeDir, 'examples/tour/tour'), ['--headless', '--frames', '1'], { env: process.env }).toString();
    for (const scene of (/scenes: (.*)/.exec(list) || [])[1].trim().split(/\s+/)) programs.push(['tour', 'examples/tour/tour', scene, ['--', `scene=${scene}`]]);
    programs.push(['pilefall', 'src/game/pilefall', 'pilefall', [], PLAY]);
    const rows = [];
    for (const [page, exe, name, extra, script] of programs) {
      const args = `--virtual-clock --no-sound --frames ${frames} ${extra.join(' ')}`;
      const env = process.env.OM_WEB_BENCH_ENV;  // e.g. SDL_RENDER_DRIVER=software, to compare presents
      const opened = await open(`${page}/` + query({ args, ...(script ? { script } : {}), ...(env ? { env } : {}) }));
      if (await ended(opened.page) !== 0) throw new Error(`${name}: the page's run failed`);
      const web = median((await opened.page.evaluate(() => omTest.frameMs)).slice(skip));
      await opened.page.close();
      const times = path.join(work, `times-${name}.txt`), nativeArgs = ['--headless', '--no-sound', '--frames', String(frames)];
      if (script) { fs.writeFileSync(path.join(work, 'bench.txt'), script); nativeArgs.push('--script', path.join(work, 'bench.txt')); }
      const cells = [];
      for (const dir of natives) {
        native(exe, [...nativeArgs, ...extra], { OM_FRAME_TIMES: times }, dir);
        const desk = median(fs.readFileSync(times, 'utf8').trim().split('\n').map(Number).slice(skip)) / 1000;
        cells.push(`${desk.toFixed(3)} | ${(web / desk).toFixed(2)}`);
      }
      rows.push(`| ${name} | ${web.toFixed(3)} | ${cells.join(' | ')} |`);
    }
    const heads = natives.map(d => `native ${path.basename(d)} ms/frame | ratio`);
    const table = [`| scene | browser ms/frame | ${heads.join(' | ')} |`, `|---|---:|${natives.map(() => '---:|---:|').join('')}`, ...rows].join('\n');
    console.log(table);
    return `${rows.length} programs timed (median of frames ${skip + 1}..${frames})`;
  },
};

(async () => {
  server = await serve();
  base = `http://127.0.0.1:${server.address().port}/`;
  browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: 'new',
    // Sound held back until a gesture, as a browser on a desktop does.
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--window-size=800,600', '--autoplay-policy=user-gesture-required'],
  });
  let failed = 0;
  for (const name of chosen.length ? chosen : Object.keys(cases)) {
    const start = Date.now();
    try {
      const run = cases[name] || benchCases[name];
      if (!run) throw new Error('no such case');
      const what = await run();
      console.log(`ok   ${name} (${((Date.now() - start) / 1000).toFixed(1)} s): ${what}`);
    } catch (e) {
      failed++;
      console.log(`FAIL ${name}: ${e.message}`);
    }
  }
  await browser.close();
  server.close();
  fs.rmSync(work, { recursive: true, force: true });
  process.exit(failed ? 1 : 0);
})();
