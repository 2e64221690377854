// Browser tests of the web build, in headless Chromium driven by
// puppeteer-core (the system's Chromium; no browser is downloaded). Run by
// scripts/test-web, which builds the site and the native reference first.
//
//   ORV_NPM_DIR=DIR node browser_test.mjs SITE_DIR REFERENCE_DIR
//
// SITE_DIR is build/web. REFERENCE_DIR holds the native build's captures:
// frame-N.png (demo frame N at 640 x 480) and sound-N.f32 (the native
// soundtrack's first samples from demo frame N on, mono float), one pair for
// each frame in reference.json's "frames".
//
// Checks: the page loads to its title with the music decoded, Play starts
// the demo at once, it plays to its end (its frame-time figures printed)
// and returns to the title, Escape does too, no console
// errors; the music the browser decoded lines up with the native decoding at
// every part start within 1 ms; nosound plays without an audio context; `m`
// asks its device question in the page; the demo's frames drawn on the
// virtual clock match the native ones (PSNR), and the `debug` token draws
// the debug text over one of them; a browser without WebGL 2 and
// a site whose archive is missing are told so with the desktop's words.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';

// puppeteer-core lives in the npm cache folder scripts/test-web installs it in.
const require = createRequire(path.join(process.env.ORV_NPM_DIR || process.cwd(), '/'));
const puppeteer = require('puppeteer-core');

const [siteArg, refDir] = process.argv.slice(2);
if (!siteArg || !refDir) {
  console.error('usage: node browser_test.mjs SITE_DIR REFERENCE_DIR');
  process.exit(2);
}
const siteDir = path.resolve(siteArg);
const reference = JSON.parse(fs.readFileSync(path.join(refDir, 'reference.json'), 'utf8'));

// Lowest PSNR (dB, over R, G and B) a web frame may have against the native
// one. Both draw the same geometry with the same shaders; the rasterisers
// differ (SwiftShader vs llvmpipe) in edge coverage and in rounding: the five
// frames checked come out at 44 to 53 dB.
const kMinPsnr = 40;
// Largest lag between the browser's and the native decoding of the music.
const kMaxLagSamples = 44; // 1 ms at 44.1 kHz

// ---- a static server; /noarchive/ is the site without its archive -------
const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.dat': 'application/octet-stream', '.png': 'image/png',
  '.txt': 'text/plain; charset=utf-8' };
const server = http.createServer((req, res) => {
  let url = decodeURIComponent(new URL(req.url, 'http://x').pathname);
  let missingArchive = false;
  if (url.startsWith('/noarchive/')) {
    url = url.slice('/noarchive'.length);
    missingArchive = true;
  }
  if (url.endsWith('/')) url += 'index.html';
  const file = path.join(siteDir, path.normalize(url));
  if (!file.startsWith(siteDir + path.sep) || (missingArchive && url === '/orvantika.dat') ||
      !fs.existsSync(file)) {
    res.writeHead(404, { 'Content-Type': 'text/plain' });
    res.end('not found');
    return;
  }
  // Compressed for a browser that accepts it, as a well-set server sends
  // the site (gzip -9, as for a server's precompressed files): what it sends
  // is the page weight the test checks.
  let body = fs.readFileSync(file);
  const headers = { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' };
  plainBytes.set(url, body.length);
  if (/\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
    if (!gzipped.has(file)) gzipped.set(file, execFileSync('gzip', ['-9nc', file], { maxBuffer: 1 << 26 }));
    body = gzipped.get(file);
    headers['Content-Encoding'] = 'gzip';
  }
  headers['Content-Length'] = body.length;
  sentBytes.set(url, body.length);
  res.writeHead(200, headers);
  res.end(body);
});
const gzipped = new Map();
const sentBytes = new Map(), plainBytes = new Map();
// The page weight a viewer transfers, with compression.
const kMaxPageBytes = 8000000;
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const base = `http://127.0.0.1:${server.address().port}`;

const browser = await puppeteer.launch({
  executablePath: process.env.ORV_CHROMIUM || '/usr/bin/chromium',
  headless: true,
  protocolTimeout: 600000, // the whole demo plays in one wait
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    '--autoplay-policy=no-user-gesture-required', '--mute-audio'],
});

let failures = 0;
function check(ok, what, detail = '') {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ': ' + detail : ''}`);
  if (!ok) failures++;
}

async function openPage(url, width = 640, height = 480) {
  const page = await browser.newPage();
  await page.setViewport({ width, height, deviceScaleFactor: 1 });
  const problems = [];
  page.on('console', (m) => { if (m.type() === 'error') problems.push(m.text()); });
  page.on('pageerror', (e) => problems.push(String(e)));
  await page.goto(base + url);
  return { page, problems };
}

const phase = (page) => page.evaluate(() => window.orvantika.phase);
async function waitPhase(page, wanted, seconds) {
  await page.waitForFunction((w) => w.includes(window.orvantika.phase), { timeout: seconds * 1000 },
    [].concat(wanted));
  return phase(page);
}

// The frame intervals of the last play, in ms, in order.
const frameIntervals = (page) =>
  page.evaluate(() => Array.from(window.orvantika.frameIntervals.slice(0, window.orvantika.frameCount)));
// The value at fraction p of sorted values (0 when there are none).
const percentile = (sorted, p) => (sorted.length ? sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))] : 0);
const ms = (v) => v.toFixed(1) + ' ms';

// Frames per second and percentiles of the intervals.
function frameFigures(a) {
  const s = a.slice().sort((x, y) => x - y);
  const sum = a.reduce((t, v) => t + v, 0);
  return { frames: a.length, fps: sum > 0 ? (1000 * a.length) / sum : 0, p50: percentile(s, 0.5),
    p95: percentile(s, 0.95), p99: percentile(s, 0.99), max: percentile(s, 1) };
}

// The same intervals by part (the part shown at each frame's time from the
// first frame on, by the part start frames): "part p50/p99" in ms, to tell a
// part that is slow throughout from a stall.
function framesByPart(a) {
  const starts = reference.frames;
  const parts = starts.map(() => []);
  let t = 0;
  for (const v of a) {
    t += v;
    const frame = Math.floor(t / 40);
    let part = 0;
    while (part + 1 < starts.length && starts[part + 1] <= frame) ++part;
    parts[part].push(v);
  }
  return parts.map((list, part) => {
    const s = list.sort((x, y) => x - y);
    return `${part} ${percentile(s, 0.5).toFixed(0)}/${percentile(s, 0.99).toFixed(0)}`;
  }).join(', ');
}

// Waits until the page offers Play with a run loaded behind it.
const waitReady = (page, seconds) =>
  page.waitForFunction(() => window.orvantika.ready || window.orvantika.phase === 'error', { timeout: seconds * 1000 });

// Presses the button (Play, or Yes to the device question), then waits for
// 20 demo frames; the page's state after them.
async function playFrames(page, button = '#play') {
  await page.click(button);
  await page.waitForFunction(() => window.orvantika.phase === 'playing' && window.orvantika.frameCount >= 20,
    { timeout: 120000 }).catch(() => {});
  return page.evaluate(() => ({ phase: window.orvantika.phase, frames: window.orvantika.frameCount }));
}

async function escapeToTitle(page) {
  await page.keyboard.press('Escape');
  await waitPhase(page, ['title'], 10).catch(() => {});
  return page.evaluate(() => ({ phase: window.orvantika.phase, ends: window.orvantika.ends }));
}

try {
  // ---- the whole demo: title, Play, the music, the stalls, the end --------
  {
    const { page, problems } = await openPage('/');
    await waitReady(page, 180);
    check((await phase(page)) === 'title', 'page loads to its title screen');
    const site = ['/index.html', '/page.js', '/page.css', '/orvantika.js', '/orvantika.wasm', '/orvantika.dat'];
    const sum = (m) => site.reduce((t, f) => t + (m.get(f) || 0), 0);
    const sent = sum(sentBytes);
    check(site.every((f) => sentBytes.has(f)) && sent <= kMaxPageBytes, 'page weight, compressed',
      `${sent} bytes transferred (${sum(plainBytes)} uncompressed; goal at most ${kMaxPageBytes})`);
    const licences = await page.evaluate(async () => {
      const r = await fetch(document.getElementById('licences').href);
      const text = await r.text();
      return ['zlib', 'libpng', 'libjpeg-turbo', 'libsdl2', 'DejaVu'].filter((n) => !text.includes(`==== ${n}`));
    });
    check(licences.length === 0, 'the title screen links the licences of what the site is made of',
      licences.length ? 'missing: ' + licences.join(', ') : '');
    const label = await page.$eval('#play', (b) => b.textContent.trim());
    check(label === 'Play', 'one "Play" button', label);
    // Everything is loaded and the music decoded before Play, so the clock
    // starts with the click.
    const musicBeforePlay = await page.evaluate(() =>
      Object.values(window.orvantika.module?.orvAudio?.buffers || {}).some((b) => b && b.duration > 60));
    check(musicBeforePlay, 'the music is decoded before Play');
    const clicked = Date.now();
    const playing = await playFrames(page);
    check(playing.phase === 'playing' && playing.frames >= 20, 'Play starts the demo at once',
      `${JSON.stringify(playing)} after ${((Date.now() - clicked) / 1000).toFixed(1)} s`);

    // The music clock: the browser's decoding of the archive's music against
    // the native decoding, at every part start.
    const lags = [];
    for (const start of reference.frames) {
      const native = new Float32Array(fs.readFileSync(path.join(refDir, `sound-${start}.f32`)).buffer.slice(0));
      const from = start * 1764 - 441;
      const web = await page.evaluate((from, count) => {
        const buffers = Object.values(window.orvantika.module.orvAudio.buffers).filter((b) => b);
        const music = buffers.reduce((a, b) => (b.duration > a.duration ? b : a));
        const out = new Array(count).fill(0);
        for (let c = 0; c < music.numberOfChannels; ++c) {
          const d = music.getChannelData(c);
          for (let i = 0; i < count; ++i) out[i] += (d[from + i] || 0) / music.numberOfChannels;
        }
        return { out, rate: music.sampleRate };
      }, from, native.length + 882);
      if (web.rate !== 44100) {
        check(false, 'the browser decodes the music at 44.1 kHz', String(web.rate));
        break;
      }
      lags.push({ start, ...bestLag(native, web.out, 441) });
    }
    const audible = lags.filter((l) => l.energy > 1e-4);
    const worst = audible.reduce((m, l) => Math.max(m, Math.abs(l.lag)), 0);
    check(audible.length >= reference.frames.length - 2 && worst <= kMaxLagSamples,
      'music lines up with the native decoding at every part start',
      `worst lag ${worst} samples (${(worst / 44.1).toFixed(2)} ms) over ${audible.length} audible part starts; ` +
      audible.map((l) => `${l.start}:${l.lag}`).join(' '));

    // The demo plays to its end (196.4 s) and the title screen comes back;
    // no frame of it may stall far beyond the others.
    await page.waitForFunction(() => window.orvantika.ends.length > 0, { timeout: 400000, polling: 1000 })
      .catch(() => {});
    // Its frame times are a figure beside the goal (p99 at most 3 x p50),
    // not a check: they follow the machine's load.
    const intervals = await frameIntervals(page);
    const f = frameFigures(intervals);
    console.log(`     whole demo in the browser: ${f.frames} frames, ${f.fps.toFixed(1)} fps; p50 ${ms(f.p50)}, ` +
      `p95 ${ms(f.p95)}, p99 ${ms(f.p99)} (${(f.p99 / f.p50).toFixed(1)} x p50; goal at most 3), longest ${ms(f.max)}`);
    console.log(`     by part, p50/p99 ms: ${framesByPart(intervals)}`);
    const end = await page.evaluate(() => ({ phase: window.orvantika.phase, ends: window.orvantika.ends }));
    check(end.phase === 'title' && end.ends[0] === 0 && f.frames > 100, 'the demo plays to its end and returns to the title screen',
      JSON.stringify(end));

    // The next run loads behind the title; Escape ends it.
    await waitReady(page, 180);
    const again = await playFrames(page);
    check(again.phase === 'playing' && again.frames >= 20, 'Play again after the end', JSON.stringify(again));
    const after = await escapeToTitle(page);
    check(after.phase === 'title' && after.ends[1] === 0, 'Escape returns to the title screen', JSON.stringify(after));
    check(problems.length === 0, 'no console errors in a normal run', problems.join(' | '));
    await page.close();
  }

  // ---- nosound: no audio at all, the demo on the page's clock --------------
  {
    const { page, problems } = await openPage('/?args=nosound');
    await waitReady(page, 180);
    const playing = await playFrames(page);
    const audio = await page.evaluate(() => ({ context: window.orvantika.audio, webAudio: !!window.orvantika.module.orvAudio }));
    check(playing.phase === 'playing' && playing.frames >= 20 && audio.context === null && !audio.webAudio,
      'nosound plays the demo without an audio context', JSON.stringify({ ...playing, ...audio }));
    const after = await escapeToTitle(page);
    check(after.phase === 'title' && after.ends[0] === 0 && problems.length === 0, 'nosound: Escape, no console errors',
      JSON.stringify(after) + ' ' + problems.join(' | '));
    await page.close();
  }

  // ---- m: the device question in the page, No and then Yes ------------------
  {
    const { page, problems } = await openPage('/?args=m');
    const question = async () => {
      await page.waitForFunction(() => !document.getElementById('question').hidden, { timeout: 120000 }).catch(() => {});
      return page.evaluate(() => ({
        caption: document.getElementById('question-caption').textContent,
        text: document.getElementById('question-text').textContent,
        buttons: Array.from(document.querySelectorAll('#question button')).map((b) => b.textContent),
      }));
    };
    const asked = await question();
    check(asked.caption === 'Use this device?' && asked.text.length > 0 && asked.buttons.join('/') === 'Yes/No',
      'm asks "Use this device?" with Yes and No', JSON.stringify(asked));
    await page.click('#no');
    await page.waitForFunction(() => window.orvantika.ends.length > 0, { timeout: 30000 }).catch(() => {});
    const declined = await page.evaluate(() => ({
      ends: window.orvantika.ends, caption: document.getElementById('caption').textContent,
      text: document.getElementById('text').textContent, shown: !document.getElementById('message').hidden }));
    check(declined.shown && declined.caption === 'Sorry' && declined.text === 'No device selected' && declined.ends[0] === 1,
      'No: "No device selected", as on the desktop', JSON.stringify(declined));
    await page.click('#play');
    await question();
    const accepted = await playFrames(page, '#yes');
    check(accepted.phase === 'playing' && problems.length === 0, 'Yes: the demo plays on the device',
      JSON.stringify(accepted) + ' ' + problems.join(' | '));
    await page.close();
  }

  // ---- a browser without WebGL 2 --------------------------------------------
  {
    const page = await browser.newPage();
    await page.setViewport({ width: 640, height: 480, deviceScaleFactor: 1 });
    await page.evaluateOnNewDocument(() => {
      const getContext = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
        return type === 'webgl2' ? null : getContext.call(this, type, ...rest);
      };
    });
    await page.goto(base + '/');
    await page.waitForFunction(() => window.orvantika.ends.length > 0 || window.orvantika.ready, { timeout: 120000 })
      .catch(() => {});
    const message = await page.evaluate(() => ({
      ends: window.orvantika.ends, ready: window.orvantika.ready, output: window.orvantika.output,
      caption: document.getElementById('caption').textContent,
      text: document.getElementById('text').textContent, shown: !document.getElementById('message').hidden }));
    // The desktop shows no box when no graphics context can be had: its
    // words are the line it writes, which the page shows as it stands.
    check(message.shown && !message.ready && message.text.startsWith('OpenGL context failed: ') &&
      message.output.includes(message.text) && message.ends[0] === 1,
      'without WebGL 2 the page shows the desktop\'s words', JSON.stringify(message));
    await page.close();
  }

  // ---- frames on the virtual clock against the native captures -----------
  const shots = {};
  async function shootFrame(query) {
    const { page, problems } = await openPage(`/?${query}`);
    await waitPhase(page, ['frame', 'title', 'error'], 180);
    const got = await phase(page);
    const shot = got === 'frame' ?
      await page.screenshot({ type: 'png', clip: { x: 0, y: 0, width: 640, height: 480 } }) : null;
    await page.close();
    return { shot, detail: got + ' ' + problems.join(' | ') };
  }
  for (const frame of reference.pictures) {
    const { shot, detail } = await shootFrame(`frame=${frame}`);
    if (!shot) {
      check(false, `frame ${frame} is drawn`, detail);
      continue;
    }
    shots[frame] = shot;
    fs.writeFileSync(path.join(refDir, `web-frame-${frame}.png`), shot);
    const nativePng = fs.readFileSync(path.join(refDir, `frame-${frame}.png`));
    const { psnr } = await comparePictures(shot, nativePng, 0);
    check(psnr >= kMinPsnr, `frame ${frame} matches the native frame`, `PSNR ${psnr.toFixed(1)} dB (at least ${kMinPsnr})`);
  }

  // ---- the debug text --------------------------------------------------------
  // The same frame with the desktop's `debug` token: its three lines of
  // white text with dark shadows over the top 56 rows, the rest unchanged.
  {
    const frame = reference.pictures[0];
    const { shot, detail } = await shootFrame(`frame=${frame}&args=debug`);
    if (!shot || !shots[frame]) {
      check(false, `frame ${frame} with debug text is drawn`, detail);
    } else {
      fs.writeFileSync(path.join(refDir, `web-frame-${frame}-debug.png`), shot);
      const { psnr, newWhite } = await comparePictures(shot, shots[frame], 56);
      check(newWhite >= 300 && psnr >= 60, 'debug text is drawn over the top of the frame and nowhere else',
        `${newWhite} pixels turned white in the top rows (at least 300), PSNR below them ${psnr.toFixed(1)} dB (at least 60)`);
    }
  }

  // ---- a missing archive ---------------------------------------------------
  {
    const { page } = await openPage('/noarchive/');
    await waitPhase(page, ['error', 'title'], 60);
    const message = await page.evaluate(() => ({
      phase: window.orvantika.phase,
      caption: document.getElementById('caption').textContent,
      text: document.getElementById('text').textContent,
      shown: !document.getElementById('message').hidden,
    }));
    check(message.shown && message.caption === 'Demo Problem Report' && message.text === 'Unable to mount data storage!',
      'a missing archive shows the load error', JSON.stringify(message));
    await page.close();
  }
} catch (e) {
  check(false, 'the browser tests ran to their end', String(e.stack || e));
} finally {
  await browser.close();
  server.close();
}
console.log(failures === 0 ? 'web: all checks passed' : `web: ${failures} check(s) failed`);
process.exit(failures === 0 ? 0 : 1);

// Compares two 640 x 480 PNG pictures (Buffers) in the browser. Rows from
// `fromRow` on give the PSNR (dB over R, G and B; 99 when equal); rows
// above it give newWhite, the pixels white in `a` and not in `b`.
async function comparePictures(a, b, fromRow) {
  const page = await browser.newPage();
  try {
    return await page.evaluate(async (a, b, fromRow) => {
      const pixels = async (b64) => {
        const blob = await (await fetch('data:image/png;base64,' + b64)).blob();
        const bitmap = await createImageBitmap(blob);
        const c = new OffscreenCanvas(bitmap.width, bitmap.height);
        const g = c.getContext('2d');
        g.drawImage(bitmap, 0, 0);
        return g.getImageData(0, 0, bitmap.width, bitmap.height);
      };
      const x = await pixels(a), y = await pixels(b);
      if (x.width !== y.width || x.height !== y.height) return { psnr: -1, newWhite: 0 };
      const white = (d, i) => d[i] >= 240 && d[i + 1] >= 240 && d[i + 2] >= 240;
      let sum = 0, newWhite = 0;
      const start = fromRow * x.width * 4;
      for (let i = 0; i < start; i += 4) if (white(x.data, i) && !white(y.data, i)) ++newWhite;
      for (let i = start; i < x.data.length; i += 4) {
        for (let c = 0; c < 3; ++c) {
          const d = x.data[i + c] - y.data[i + c];
          sum += d * d;
        }
      }
      const mse = sum / ((x.width * x.height - fromRow * x.width) * 3);
      return { psnr: mse === 0 ? 99 : 10 * Math.log10((255 * 255) / mse), newWhite };
    }, a.toString('base64'), b.toString('base64'), fromRow);
  } finally {
    await page.close();
  }
}

// The lag (in samples, within +-range) at which `web` (which starts `range`
// samples before `native`) best matches `native`, by normalised correlation.
function bestLag(native, web, range) {
  let energy = 0;
  for (const v of native) energy += v * v;
  energy /= native.length;
  let best = { lag: 0, score: -Infinity };
  for (let lag = -range; lag <= range; ++lag) {
    let dot = 0, ww = 0;
    for (let i = 0; i < native.length; ++i) {
      const w = web[i + range + lag];
      dot += native[i] * w;
      ww += w * w;
    }
    const score = dot / Math.sqrt(ww * energy * native.length + 1e-12);
    if (score > best.score) best = { lag, score };
  }
  return { lag: best.lag, score: best.score, energy };
}
