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
// Checks: the page loads to its title with no console errors; Play starts
// the demo and Escape brings the title back; the demo's frames drawn on the
// virtual clock match the native ones (PSNR); the music the browser decoded
// lines up with the native decoding at every part start within 1 ms; a site
// whose archive is missing says so with the desktop's words.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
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
  '.wasm': 'application/wasm', '.dat': 'application/octet-stream', '.png': 'image/png' };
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
  const body = fs.readFileSync(file);
  res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
    'Content-Length': body.length });
  res.end(body);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const base = `http://127.0.0.1:${server.address().port}`;

const browser = await puppeteer.launch({
  executablePath: process.env.ORV_CHROMIUM || '/usr/bin/chromium',
  headless: true,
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

try {
  // ---- title, play, escape, no console errors ----------------------------
  {
    const { page, problems } = await openPage('/');
    await waitPhase(page, ['title', 'error'], 120);
    check((await phase(page)) === 'title', 'page loads to its title screen');
    const label = await page.$eval('#play', (b) => b.textContent.trim());
    check(label === 'Play', 'one "Play" button', label);
    await page.click('#play');
    await waitPhase(page, ['playing', 'title'], 10);
    // The browser decodes the music first (a few seconds), then the demo runs.
    const decoded = () => Object.values(window.orvantika.module?.orvAudio?.buffers || {}).some((b) => b && b.duration > 60);
    await page.waitForFunction(decoded, { timeout: 60000 }).catch(() => {});
    const before = await page.evaluate(() => window.orvantika.frameCount);
    await page.waitForFunction((n) => window.orvantika.frameCount >= n + 20, { timeout: 60000 }, before).catch(() => {});
    const playing = await page.evaluate(() => ({ phase: window.orvantika.phase, frames: window.orvantika.frameCount }));
    check(playing.phase === 'playing' && playing.frames >= 20, 'Play starts the demo', JSON.stringify(playing));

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

    await page.keyboard.press('Escape');
    await waitPhase(page, ['title'], 10).catch(() => {});
    const after = await page.evaluate(() => ({ phase: window.orvantika.phase, ends: window.orvantika.ends }));
    check(after.phase === 'title' && after.ends[0] === 0, 'Escape returns to the title screen', JSON.stringify(after));
    check(problems.length === 0, 'no console errors in a normal run', problems.join(' | '));
    await page.close();
  }

  // ---- frames on the virtual clock against the native captures -----------
  for (const frame of reference.pictures) {
    const { page, problems } = await openPage(`/?frame=${frame}`);
    await waitPhase(page, ['frame', 'title', 'error'], 180);
    const got = await phase(page);
    if (got !== 'frame') {
      check(false, `frame ${frame} is drawn`, got + ' ' + problems.join(' | '));
      await page.close();
      continue;
    }
    const shot = await page.screenshot({ type: 'png', clip: { x: 0, y: 0, width: 640, height: 480 } });
    fs.writeFileSync(path.join(refDir, `web-frame-${frame}.png`), shot);
    const nativePng = fs.readFileSync(path.join(refDir, `frame-${frame}.png`));
    const psnr = await page.evaluate(async (a, b) => {
      const pixels = async (b64) => {
        const blob = await (await fetch('data:image/png;base64,' + b64)).blob();
        const bitmap = await createImageBitmap(blob);
        const c = new OffscreenCanvas(bitmap.width, bitmap.height);
        const g = c.getContext('2d');
        g.drawImage(bitmap, 0, 0);
        return g.getImageData(0, 0, bitmap.width, bitmap.height);
      };
      const x = await pixels(a), y = await pixels(b);
      if (x.width !== y.width || x.height !== y.height) return -1;
      let sum = 0;
      for (let i = 0; i < x.data.length; i += 4) {
        for (let c = 0; c < 3; ++c) {
          const d = x.data[i + c] - y.data[i + c];
          sum += d * d;
        }
      }
      const mse = sum / (x.width * x.height * 3);
      return mse === 0 ? 99 : 10 * Math.log10((255 * 255) / mse);
    }, shot.toString('base64'), nativePng.toString('base64'));
    check(psnr >= kMinPsnr, `frame ${frame} matches the native frame`, `PSNR ${psnr.toFixed(1)} dB (at least ${kMinPsnr})`);
    await page.close();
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
