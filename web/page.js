// The page around the web build. It loads the program (orvantika.wasm) and
// the demo's archive (orvantika.dat) with one progress bar, then shows the
// title screen with its one "Play" button: the browser plays sound only after
// a click. Each play starts a fresh module on a fresh canvas (as the desktop
// starts a fresh process), and the end of the demo or Escape brings the title
// screen back. Failures are shown in the page with the desktop's box words.
//
// Address options: ?part=N starts at part N; ?frame=N draws demo frame N on
// the demo's virtual clock and holds it (used by the browser tests).
//
// window.orvantika exposes the page's state for tests: phase ("loading",
// "title", "playing", "frame", "error"), the ends of runs, the program's
// output lines and the frame intervals of the last play.
'use strict';

(function () {
  const params = new URLSearchParams(location.search);
  const $ = (id) => document.getElementById(id);
  const stage = $('stage'), title = $('title'), play = $('play');
  const page = (window.orvantika = {
    phase: 'loading',
    ends: [],
    output: [],
    frameIntervals: new Float64Array(1 << 16),
    frameCount: 0,
    module: null,
  });

  function setPhase(phase) {
    page.phase = phase;
    document.body.dataset.phase = phase;
    document.body.classList.toggle('playing', phase === 'playing' || phase === 'frame');
  }

  function showMessage(caption, text, detail) {
    $('caption').textContent = caption;
    $('text').textContent = text;
    $('detail').textContent = detail || '';
    $('message').hidden = false;
  }

  function hasWebGL2() {
    try {
      const gl = document.createElement('canvas').getContext('webgl2');
      if (gl) gl.getExtension('WEBGL_lose_context')?.loseContext();
      return !!gl;
    } catch (e) {
      return false;
    }
  }

  // ---- loading ----------------------------------------------------------

  const progress = { done: {}, total: {} };
  function showProgress() {
    let done = 0, total = 0;
    for (const k in progress.total) {
      done += progress.done[k] || 0;
      total += progress.total[k];
    }
    const percent = total > 0 ? Math.min(100, Math.round((done * 100) / total)) : 0;
    $('bar').style.width = percent + '%';
    $('loading').setAttribute('aria-valuenow', String(percent));
  }

  // The file's bytes, counted into the progress bar as they arrive. Throws
  // an Error saying why when the file cannot be had.
  async function fetchBytes(url, guess) {
    let response;
    try {
      response = await fetch(url);
    } catch (e) {
      throw new Error(url + ' could not be fetched');
    }
    if (!response.ok) throw new Error(url + ': HTTP ' + response.status + ' ' + response.statusText);
    const length = Number(response.headers.get('Content-Length')) || guess;
    progress.total[url] = length;
    if (!response.body) {
      const all = new Uint8Array(await response.arrayBuffer());
      progress.done[url] = all.length;
      showProgress();
      return all;
    }
    const reader = response.body.getReader();
    const chunks = [];
    let received = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      chunks.push(value);
      received += value.length;
      progress.done[url] = Math.min(received, length);
      showProgress();
    }
    const all = new Uint8Array(received);
    let at = 0;
    for (const c of chunks) {
      all.set(c, at);
      at += c.length;
    }
    progress.done[url] = progress.total[url] = received;
    showProgress();
    return all;
  }

  let wasmModule = null, archive = null;

  async function load() {
    setPhase('loading');
    if (!hasWebGL2()) {
      // The desktop's words when no graphics device can be had.
      setPhase('error');
      $('loading').hidden = $('status').hidden = true;
      showMessage('Sorry', 'No device selected', 'This browser offers no WebGL 2, which the demo draws with.');
      return;
    }
    progress.total['orvantika.wasm'] = 1.5e6;
    progress.total['orvantika.dat'] = 5.6e6;
    const program = fetchBytes('orvantika.wasm', 1.5e6).then((bytes) => WebAssembly.compile(bytes));
    const data = fetchBytes('orvantika.dat', 5.6e6);
    try {
      archive = await data;
    } catch (e) {
      setPhase('error');
      $('loading').hidden = $('status').hidden = true;
      showMessage('Demo Problem Report', 'Unable to mount data storage!', e.message);
      return;
    }
    try {
      wasmModule = await program;
    } catch (e) {
      setPhase('error');
      $('loading').hidden = $('status').hidden = true;
      showMessage('Demo Problem Report', 'The program could not be loaded.', String(e.message || e));
      return;
    }
    $('loading').hidden = $('status').hidden = true;
    if (params.has('frame')) {
      start();
      return;
    }
    play.disabled = false;
    setPhase('title');
    play.focus();
  }

  // ---- one run ----------------------------------------------------------

  let audio = null, canvas = null, lastFrame = 0;

  function commandLine() {
    const args = ['w']; // the page is the window; fullscreen is the page's button
    const frame = params.get('frame');
    if (frame !== null && /^\d+$/.test(frame)) {
      args.push('--bench', '--frames=' + frame + '-' + frame);
    } else if (params.has('part') && /^\d+$/.test(params.get('part'))) {
      args.push(params.get('part'));
    }
    const extra = params.get('args');
    if (extra) args.push(...extra.split(' ').filter((a) => a.startsWith('--')));
    return args;
  }

  // The drawing buffer follows the canvas's size on screen at the display's
  // own pixel density; the program letterboxes its 4:3 picture inside it.
  function fitCanvas() {
    if (!canvas) return;
    const ratio = window.devicePixelRatio || 1;
    const w = Math.max(1, Math.round(canvas.clientWidth * ratio));
    const h = Math.max(1, Math.round(canvas.clientHeight * ratio));
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
    }
  }
  // After the program's own resize handling, which sizes in CSS pixels.
  window.addEventListener('resize', () => setTimeout(fitCanvas, 0));

  function dropCanvas() {
    if (!canvas) return;
    // The context goes with its canvas: browsers keep only a few alive.
    const gl = canvas.getContext('webgl2');
    gl?.getExtension('WEBGL_lose_context')?.loseContext();
    canvas.remove();
    canvas = null;
  }

  // Every animation frame of a run: the canvas keeps the window's size (the
  // program sets its own size when it makes its window), and a play records
  // its frame intervals. A held frame is left alone: resizing would clear it.
  function watch(now) {
    if (!canvas || (page.phase !== 'playing' && page.phase !== 'starting')) return;
    fitCanvas();
    if (page.phase === 'playing') {
      if (lastFrame > 0 && page.frameCount < page.frameIntervals.length) {
        page.frameIntervals[page.frameCount++] = now - lastFrame;
      }
      lastFrame = now;
    }
    requestAnimationFrame(watch);
  }

  async function start() {
    $('message').hidden = true;
    play.disabled = true;
    const frameMode = params.has('frame');
    // Made inside the click: the browser lets it play.
    if (!audio) audio = new AudioContext({ latencyHint: 'interactive', sampleRate: 44100 });
    if (audio.state === 'suspended') audio.resume().catch(() => {});
    dropCanvas();
    canvas = document.createElement('canvas');
    canvas.id = 'canvas';
    canvas.tabIndex = -1;
    canvas.addEventListener('contextmenu', (e) => e.preventDefault());
    stage.appendChild(canvas);
    fitCanvas();
    title.hidden = true;
    // The browser decodes the music before the demo starts: a few seconds.
    $('preparing').hidden = frameMode;
    setPhase(frameMode ? 'starting' : 'playing');
    page.frameCount = 0;
    lastFrame = 0;
    requestAnimationFrame(watch);
    const output = [];
    page.output = output;
    let module = null;
    const config = {
      canvas: canvas,
      audioContext: audio,
      print: (line) => output.push(line),
      printErr: (line) => output.push(line),
      instantiateWasm: (imports, done) => {
        WebAssembly.instantiate(wasmModule, imports).then((instance) => done(instance, wasmModule));
        return {};
      },
      onDemoStart: () => { $('preparing').hidden = true; },
      onDemoEnd: (code) => ended(module, code, frameMode),
    };
    try {
      module = await createOrvantika(config);
    } catch (e) {
      ended(null, 1, false);
      showMessage('Demo Problem Report', 'The program could not start.', String(e.message || e));
      return;
    }
    page.module = module;
    module.FS.writeFile('/orvantika.dat', archive);
    module.callMain(commandLine());
  }

  // The box a failed start-up showed on the desktop: its caption and text,
  // as the program wrote them to stderr ("Caption: text").
  const boxCaptions = ['Demo Problem Report', 'DEMO - FMOD error', 'DEMO - FMOD LOAD error', 'Sorry'];
  function failureBox(lines) {
    for (let i = lines.length - 1; i >= 0; --i) {
      for (const caption of boxCaptions) {
        if (lines[i].startsWith(caption + ': ')) return [caption, lines[i].slice(caption.length + 2)];
      }
    }
    return null;
  }

  function ended(module, code, frameMode) {
    page.ends.push(code);
    $('preparing').hidden = true;
    if (module && module.stopSound) module.stopSound();
    if (frameMode && code === 0) {
      // The frame stays on the canvas; it is on screen once the browser has
      // composited a frame after it.
      setPhase('holding');
      requestAnimationFrame(() => requestAnimationFrame(() => setPhase('frame')));
      return;
    }
    dropCanvas();
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    title.hidden = false;
    if (code !== 0) {
      const box = failureBox(page.output);
      if (box) showMessage(box[0], box[1], 'The demo could not start.');
      else showMessage('Demo Problem Report', 'The demo stopped (code ' + code + ').', page.output.slice(-3).join(' '));
    }
    play.disabled = false;
    setPhase('title');
    play.focus();
  }

  // ---- controls -----------------------------------------------------------

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else document.documentElement.requestFullscreen?.().catch(() => {});
  }
  $('fullscreen').addEventListener('click', toggleFullscreen);
  document.addEventListener('fullscreenchange', () => setTimeout(fitCanvas, 0));
  window.addEventListener('keydown', (e) => {
    if ((e.key === 'f' || e.key === 'F') && !e.ctrlKey && !e.altKey && !e.metaKey) toggleFullscreen();
  });
  play.addEventListener('click', start);

  load();
})();
