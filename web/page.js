// The page around the web build. It loads the program (orvantika.wasm) and
// the demo's archive (orvantika.dat), then starts a run behind the title
// screen: the run loads its scenes, warms up its drawing and has its sounds
// decoded while the progress bar moves, so "Play" starts the music and the
// demo at once (browsers play sound only after a click, so the AudioContext
// is made in it). Each play has a fresh module on a fresh canvas (as the
// desktop starts a fresh process); the end of the demo or Escape brings the
// title screen back, and the next run loads behind it. Failures are shown in
// the page with the desktop's words.
//
// Address options: ?part=N starts at part N; ?args=TOKENS passes the
// desktop's command-line tokens (such as nosound, m); ?frame=N draws demo
// frame N on the demo's virtual clock and holds it (used by the browser
// tests).
//
// window.orvantika exposes the page's state for tests: phase ("loading",
// "title", "playing", "holding", "frame", "error"), ready (Play starts at
// once), the ends of runs, the program's output lines, the frame intervals of
// the last play and the audio context (null without sound).
'use strict';

(function () {
  const params = new URLSearchParams(location.search);
  const $ = (id) => document.getElementById(id);
  const stage = $('stage'), title = $('title'), play = $('play');
  const frameMode = params.has('frame');
  const page = (window.orvantika = {
    phase: 'loading',
    ready: false,
    ends: [],
    output: [],
    frameIntervals: new Float64Array(1 << 16),
    frameCount: 0,
    module: null,
    audio: null,
  });

  function setPhase(phase) {
    page.phase = phase;
    document.body.dataset.phase = phase;
    document.body.classList.toggle('playing', phase === 'playing' || phase === 'frame' || phase === 'holding');
  }

  function showMessage(caption, text, detail) {
    $('caption').textContent = caption;
    $('text').textContent = text;
    $('detail').textContent = detail || '';
    $('message').hidden = false;
  }

  // The desktop's tokens after the program's name.
  function commandLine() {
    const args = ['w']; // the page is the window; fullscreen is the page's button
    const frame = params.get('frame');
    if (frame !== null && /^\d+$/.test(frame)) {
      args.push('--bench', '--frames=' + frame + '-' + frame);
    } else if (params.has('part') && /^\d+$/.test(params.get('part'))) {
      args.push(params.get('part'));
    }
    const extra = params.get('args');
    if (extra) args.push(...extra.split(' ').filter((a) => a.length > 0));
    return args;
  }
  const silent = frameMode || commandLine().some((a) => a.toLowerCase() === 'nosound');

  // ---- the progress bar: the downloads, then the run's start-up steps ----

  const progress = { done: {}, total: {}, steps: 0, stepCount: 1 };
  let downloading = true;
  function showProgress() {
    let done = 0, total = 0;
    for (const k in progress.total) {
      done += progress.done[k] || 0;
      total += progress.total[k];
    }
    const fetched = total > 0 ? Math.min(1, done / total) : 0;
    const loaded = progress.steps / progress.stepCount;
    const share = downloading ? 0.7 * fetched + 0.3 * loaded : loaded;
    const percent = Math.round(100 * share);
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

  function loadFailed(caption, text, detail) {
    setPhase('error');
    $('loading').hidden = $('status').hidden = true;
    showMessage(caption, text, detail);
  }

  async function load() {
    setPhase('loading');
    progress.total['orvantika.wasm'] = 1.5e6;
    progress.total['orvantika.dat'] = 5.6e6;
    const program = fetchBytes('orvantika.wasm', 1.5e6).then((bytes) => WebAssembly.compile(bytes));
    const data = fetchBytes('orvantika.dat', 5.6e6);
    try {
      archive = await data;
    } catch (e) {
      loadFailed('Demo Problem Report', 'Unable to mount data storage!', e.message);
      return;
    }
    try {
      wasmModule = await program;
    } catch (e) {
      loadFailed('Demo Problem Report', 'The program could not be loaded.', String(e.message || e));
      return;
    }
    prepare();
  }

  // ---- one run: loaded behind the title, started by Play ------------------

  let canvas = null, lastFrame = 0, wantPlay = false, run = null;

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
    if (!canvas || !run || page.phase === 'holding' || page.phase === 'frame') return;
    fitCanvas();
    if (page.phase === 'playing') {
      if (lastFrame > 0 && page.frameCount < page.frameIntervals.length) {
        page.frameIntervals[page.frameCount++] = now - lastFrame;
      }
      lastFrame = now;
    }
    requestAnimationFrame(watch);
  }

  function showQuestion(caption, text, answer) {
    $('question-caption').textContent = caption;
    $('question-text').textContent = text;
    $('question').hidden = false;
    const reply = (yes) => {
      $('question').hidden = true;
      $('yes').onclick = $('no').onclick = null;
      answer(yes);
    };
    $('yes').onclick = () => reply(1);
    $('no').onclick = () => reply(0);
    $('yes').focus();
  }

  // Starts a run behind the title screen; Play is offered once it is ready.
  async function prepare() {
    page.ready = false;
    play.disabled = true;
    $('loading').hidden = $('status').hidden = false;
    progress.steps = 0;
    showProgress();
    dropCanvas();
    canvas = document.createElement('canvas');
    canvas.id = 'canvas';
    // A frame asked for is shown as soon as drawn; a run that waits for
    // Play loads behind the title screen.
    if (frameMode) title.hidden = true;
    canvas.tabIndex = -1;
    canvas.addEventListener('contextmenu', (e) => e.preventDefault());
    stage.appendChild(canvas);
    fitCanvas();
    const output = [];
    page.output = output;
    const thisRun = (run = { module: null, played: false });
    requestAnimationFrame(watch);
    const config = {
      canvas: canvas,
      print: (line) => output.push(line),
      printErr: (line) => output.push(line),
      instantiateWasm: (imports, done) => {
        WebAssembly.instantiate(wasmModule, imports).then((instance) => done(instance, wasmModule));
        return {};
      },
      onLoadProgress: (done, total) => {
        progress.steps = done;
        progress.stepCount = Math.max(1, total);
        showProgress();
      },
      onQuestion: (caption, text) => showQuestion(caption, text, (yes) => thisRun.module._orv_answer(yes)),
      onReady: () => ready(thisRun),
      onDemoEnd: (code) => ended(thisRun, code),
    };
    let module;
    try {
      module = await createOrvantika(config);
    } catch (e) {
      run = null;
      dropCanvas();
      loadFailed('Demo Problem Report', 'The program could not start.', String(e.message || e));
      return;
    }
    thisRun.module = page.module = module;
    module.FS.writeFile('/orvantika.dat', archive);
    module.callMain(commandLine());
  }

  function ready(thisRun) {
    if (thisRun !== run) return;
    downloading = false;
    page.ready = true;
    $('loading').hidden = $('status').hidden = true;
    play.disabled = false;
    setPhase('title');
    if (wantPlay) start();
    else play.focus();
  }

  // Made inside the click: the browser lets it play.
  function makeAudio() {
    if (silent) return;
    if (!page.audio) page.audio = new AudioContext({ latencyHint: 'interactive', sampleRate: 44100 });
    if (page.audio.state === 'suspended') page.audio.resume().catch(() => {});
  }

  function onPlay() {
    makeAudio();
    $('message').hidden = true;
    if (!page.ready) {
      // After a failed run: load another, which starts when it is ready.
      wantPlay = true;
      play.disabled = true;
      if (!run) prepare();
      return;
    }
    start();
  }

  function start() {
    wantPlay = false;
    page.ready = false;
    play.disabled = true;
    const module = run.module;
    run.played = true;
    if (!silent) module.audioContext = page.audio;
    title.hidden = true;
    canvas.focus();
    page.frameCount = 0;
    lastFrame = 0;
    setPhase('playing');
    module._orv_play();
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

  function ended(thisRun, code) {
    if (thisRun !== run) return;
    page.ends.push(code);
    const module = thisRun.module;
    if (module && module.stopSound) module.stopSound();
    $('question').hidden = true;
    if (frameMode && code === 0) {
      // The frame stays on the canvas; it is on screen once the browser has
      // composited a frame after it.
      setPhase('holding');
      requestAnimationFrame(() => requestAnimationFrame(() => setPhase('frame')));
      return;
    }
    run = null;
    page.ready = false;
    dropCanvas();
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    title.hidden = false;
    if (code !== 0) {
      // A failure shows the desktop's box, or the line the desktop's program
      // writes where it shows none; Play tries again.
      const box = failureBox(page.output);
      const lines = page.output.filter((l) => l.trim().length > 0);
      if (box) showMessage(box[0], box[1]);
      else showMessage('', lines.length > 0 ? lines[lines.length - 1] : 'The demo stopped (code ' + code + ').');
      $('loading').hidden = $('status').hidden = true;
      wantPlay = false;
      play.disabled = frameMode;
      setPhase(frameMode ? 'error' : 'title');
      if (!frameMode) play.focus();
      return;
    }
    // The next run loads behind the title screen at once, after a play. A
    // run that ended by itself before it (--help) waits for Play.
    setPhase('title');
    if (thisRun.played) {
      prepare();
    } else {
      $('loading').hidden = $('status').hidden = true;
      play.disabled = false;
    }
  }

  // ---- controls -----------------------------------------------------------

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else document.documentElement.requestFullscreen?.().catch(() => {});
  }
  $('fullscreen').addEventListener('click', () => {
    toggleFullscreen();
    // The demo's keys (Escape) reach it from its canvas only.
    if (canvas && page.phase === 'playing') canvas.focus();
  });
  document.addEventListener('fullscreenchange', () => setTimeout(fitCanvas, 0));
  window.addEventListener('keydown', (e) => {
    if (e.target instanceof HTMLButtonElement && (e.key === 'Enter' || e.key === ' ')) return;
    if ((e.key === 'f' || e.key === 'F') && !e.ctrlKey && !e.altKey && !e.metaKey) toggleFullscreen();
  });
  play.addEventListener('click', onPlay);

  load();
})();
