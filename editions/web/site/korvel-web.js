// KORVEL's page: the main thread's half of the browser edition. The player runs in a
// worker (korvel.js, korvel.wasm); this script owns the document, the canvas, the audio
// context and localStorage, and answers the player's calls (window.korvelWeb).
//
// Scripted runs: ?movie=URL plays a movie served beside the site without the dialog,
// ?args=... is the command line (e.g. "-np -nl -ns"); window.korvelPresentLog holds the
// present log's lines and window.korvelDone becomes true when the program has ended.
// ?capture=1 keeps the bytes the worklet played (korvelAudioCaptureCrc).
'use strict';

(function () {
  const params = new URLSearchParams(location.search);
  const $ = (id) => document.getElementById(id);
  const CONFIG_PATH = '/home/web_user/.config/korvel/.korvel';
  const STORE_PREFIX = 'korvel:';
  const CONFIG_KEYS = ['FILE_PATH', 'SCREEN_X', 'SCREEN_Y', 'SIZE', 'OVERLAY', 'RATE', 'EFFECT', 'DELAY',
                       'SOUND', 'PAUSE', 'LOOP', 'BLT_WAIT'];
  const EVENT = { keyDown: 2, left: 3, right: 4, focusGained: 5, focusLost: 6 };
  const KEY = { other: 0, escape: 1, space: 2, q: 3 };

  window.korvelPresentLog = [];
  window.korvelMessages = [];
  window.korvelDone = false;
  window.korvelFirstPictureMs = null;

  let M = null;                 // the emscripten module once it runs
  let playerShown = false;
  let dialogOpen = false;
  let pendingFiles = [];        // File objects chosen in the dialog
  let panel = null;
  let audio = null;             // { ctx, node, rate }
  let audioBlock = 0;
  let soundWanted = false;      // the player's output is running (playPrimary)
  const captured = [];
  let capturedBytes = 0;

  // ---- settings: localStorage <-> the configuration file --------------------------------

  function configFromStorage() {
    let text = '';
    for (const key of CONFIG_KEYS) {
      const value = localStorage.getItem(STORE_PREFIX + key);
      if (value !== null) text += key + ' = ' + value + '\r\n';
    }
    return new TextEncoder().encode(text);
  }

  function storeConfig(path) {
    let bytes;
    try { bytes = M.FS.readFile(path); } catch (e) { return; }
    for (const line of new TextDecoder('utf-8', { fatal: false }).decode(bytes).split('\r\n')) {
      const m = /^([A-Z_]+)\s*=\s?(.*)$/.exec(line);
      if (m && CONFIG_KEYS.includes(m[1])) localStorage.setItem(STORE_PREFIX + m[1], m[2]);
    }
  }

  // ---- the picture: three slots in shared memory --------------------------------------

  const canvas = $('screen');
  const context = canvas.getContext('2d', { alpha: false });
  let image = null;
  let frontSlot = 2;
  let slots = 0;
  // 5-6-5 to RGBA with each channel's top bits repeated: 31 and 63 become 255.
  const rgba = new Uint32Array(65536);
  for (let p = 0; p < 65536; p++) {
    const r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
    rgba[p] = (255 << 24 | ((b << 3) | (b >> 2)) << 16 | ((g << 2) | (g >> 4)) << 8 | ((r << 3) | (r >> 2))) >>> 0;
  }

  function drawLatest() {
    requestAnimationFrame(drawLatest);
    if (!slots) return;
    const H = M.HEAP32, base = slots >> 2;
    if ((Atomics.load(H, base) & 4) === 0) return;
    while (Atomics.compareExchange(H, base + 1, 0, 1) !== 0) {}
    frontSlot = Atomics.exchange(H, base, frontSlot) & 3;
    const slot = M.HEAPU32[base + 3 + frontSlot];
    const w = H[slot >> 2], h = H[(slot >> 2) + 1];
    if (w > 0 && h > 0) {
      if (!image || image.width !== w || image.height !== h) {
        canvas.width = w;
        canvas.height = h;
        image = context.createImageData(w, h);
      }
      const px = new Uint32Array(image.data.buffer);
      const src = M.HEAPU16, from = (slot + 8) >> 1, n = w * h;
      for (let i = 0; i < n; i++) px[i] = rgba[src[from + i]];
    }
    Atomics.store(H, base + 1, 0);
    if (w > 0 && h > 0) {
      context.putImageData(image, 0, 0);
      if (window.korvelFirstPictureMs === null && playerShown) window.korvelFirstPictureMs = performance.now();
    }
  }

  // For tests: the picture drawn last as the player handed it over (16-bit pixels, low
  // byte first) and as the canvas shows it (RGBA), each base64-coded.
  window.korvelShownPicture = () => {
    const slot = M.HEAPU32[(slots >> 2) + 3 + frontSlot];
    const w = M.HEAP32[slot >> 2], h = M.HEAP32[(slot >> 2) + 1];
    const code = (bytes) => {
      let text = '';
      for (let i = 0; i < bytes.length; i += 32768) text += String.fromCharCode(...bytes.subarray(i, i + 32768));
      return btoa(text);
    };
    const pixels = M.HEAPU8.slice(slot + 8, slot + 8 + w * h * 2);
    const shown = context.getImageData(0, 0, canvas.width, canvas.height).data;
    return { width: w, height: h, pixels: code(pixels), canvas: code(new Uint8Array(shown.buffer)) };
  };

  // ---- sound ---------------------------------------------------------------------------

  function needClick() {
    if (!audio || !soundWanted || audio.ctx.state === 'running') return;
    $('click-to-play').hidden = false;
  }

  // Sound is wanted: the context resumes, or (when the browser holds it back until a
  // gesture, leaving resume pending) the page asks for a click.
  function startSound() {
    audio.ctx.resume();
    setTimeout(needClick, 250);
  }

  let clicked = null;  // resolves the click-to-play box's wait
  $('play-sound').addEventListener('click', () => {
    $('click-to-play').hidden = true;
    if (clicked) clicked();
    clicked = null;
    if (audio) startSound();
  });

  // Before a movie starts: a browser lets sound start only after a gesture on the page.
  // When there has been none and a context would be held back, the page asks for a click
  // first, so that the movie starts with its sound instead of waiting on a silent clock.
  async function soundAllowed() {
    if (!(startupFlags() & 1) || (navigator.userActivation && navigator.userActivation.hasBeenActive)) return;
    const probe = new AudioContext();
    probe.resume();
    await new Promise((done) => setTimeout(done, 100));
    const running = probe.state === 'running';
    probe.close();
    if (running) return;
    $('click-to-play').hidden = false;
    await new Promise((done) => { clicked = done; });
  }

  async function openAudio(rate, block) {
    audioBlock = block;
    if (audio && audio.rate === rate) return;
    if (audio) audio.ctx.close();
    const ctx = new AudioContext({ sampleRate: rate, latencyHint: 'interactive' });
    ctx.onstatechange = () => { if (ctx.state === 'running') $('click-to-play').hidden = true; };
    audio = { ctx, node: null, rate };
    await ctx.audioWorklet.addModule('korvel-audio.js');
    if (audio.ctx !== ctx) return;
    const node = new AudioWorkletNode(ctx, 'korvel-stream', { numberOfInputs: 0, outputChannelCount: [2] });
    node.port.onmessage = (e) => { captured.push(e.data); capturedBytes += e.data.length; };
    node.port.postMessage({ memory: M.HEAPU8.buffer, block: audioBlock, capture: params.get('capture') === '1' });
    node.connect(ctx.destination);
    audio.node = node;
    if (soundWanted) startSound();
  }

  window.korvelAudioCaptured = () => capturedBytes;
  // CRC-32 of the first n bytes the worklet played (all of them without n).
  window.korvelAudioCaptureCrc = (n) => {
    if (n === undefined) n = capturedBytes;
    let c = ~0 >>> 0;
    const table = crcTable();
    for (const chunk of captured) {
      for (let i = 0; i < chunk.length && n > 0; i++, n--) c = table[(c ^ chunk[i]) & 255] ^ (c >>> 8);
      if (n === 0) break;
    }
    return ((~c) >>> 0).toString(16).padStart(8, '0');
  };
  let crcTableCache = null;
  function crcTable() {
    if (crcTableCache) return crcTableCache;
    crcTableCache = new Uint32Array(256);
    for (let n = 0; n < 256; n++) {
      let c = n;
      for (let k = 0; k < 8; k++) c = (c & 1) ? (0xEDB88320 ^ (c >>> 1)) : (c >>> 1);
      crcTableCache[n] = c >>> 0;
    }
    return crcTableCache;
  }

  // ---- input ---------------------------------------------------------------------------

  function push(kind, key) { if (M) M._korvel_web_push_event(kind, key || 0); }

  document.addEventListener('keydown', (e) => {
    if (!playerShown || !$('box').hidden) return;
    const key = e.key === 'Escape' ? KEY.escape : e.key === ' ' ? KEY.space
              : (e.key === 'q' || e.key === 'Q') ? KEY.q : KEY.other;
    push(EVENT.keyDown, key);
    e.preventDefault();
  });
  $('player').addEventListener('mousedown', (e) => {
    if (e.button === 0) push(EVENT.left);
    else if (e.button === 2) push(EVENT.right);
    e.preventDefault();
  });
  $('player').addEventListener('contextmenu', (e) => e.preventDefault());
  window.addEventListener('focus', () => push(EVENT.focusGained));
  window.addEventListener('blur', () => push(EVENT.focusLost));
  function tellSize() { if (M) M._korvel_web_page_size(innerWidth, innerHeight); }
  window.addEventListener('resize', tellSize);

  // ---- the Open File dialog and its panel ----------------------------------------------

  function cString(text) {
    const n = M.lengthBytesUTF8(text) + 1;
    const p = M._malloc(n);
    M.stringToUTF8(text, p, n);
    return p;
  }

  // A movie's bytes into the program's memory, where the player reads them; false when
  // there is no room for it.
  function addMovie(path, bytes) {
    const at = M._malloc(Math.max(bytes.length, 1));
    if (at === 0) {
      $('status').textContent = path.slice(8) + ': too large for the page\'s memory';
      return false;
    }
    M.HEAPU8.set(bytes, at);
    const p = cString(path);
    M._korvel_web_add_file(p, at, bytes.length);
    M._free(p);
    return true;
  }

  function buildPanel() {
    const table = JSON.parse(M.UTF8ToString(M._korvel_web_panel_json()));
    const ux = 1.5, uy = 1.875;  // pixels per dialog unit across and down
    const root = $('panel');
    root.style.width = table.width * ux + 'px';
    root.style.height = table.height * uy + 'px';
    const inputs = new Map();
    for (const c of table.controls) {
      const el = document.createElement(c.kind === 'placeholder' ? 'div' : c.kind === 'group' ? 'div' : 'label');
      el.className = 'control ' + c.kind;
      Object.assign(el.style, { left: c.x * ux + 'px', top: c.y * uy + 'px', width: c.w * ux + 'px',
                                height: c.h * uy + 'px' });
      el.dataset.id = c.id;
      if (c.tooltip) el.title = c.tooltip;
      if (c.kind === 'placeholder') {
        el.appendChild(document.querySelector('#dialog .chooser'));
      } else if (c.kind === 'radio' || c.kind === 'check') {
        const input = document.createElement('input');
        input.type = c.kind === 'radio' ? 'radio' : 'checkbox';
        if (c.kind === 'radio') input.name = 'group-' + c.group;
        input.id = 'panel-' + c.id;
        el.appendChild(input);
        inputs.set(c.id, input);
        el.appendChild(document.createTextNode(c.label));
      } else if (c.kind === 'group') {
        const legend = document.createElement('span');
        legend.textContent = c.label;
        el.appendChild(legend);
      } else {
        el.textContent = c.label;
      }
      root.appendChild(el);
    }
    return inputs;
  }

  function showChosen() {
    $('chosen').textContent = pendingFiles.length
      ? pendingFiles.map((f) => f.name).join('\n')
      : 'Choose movies, or drop one or several anywhere on the page.';
    $('open').disabled = pendingFiles.length === 0;
  }

  function openDialog(selected, startFile) {
    takePresentLines();  // the log of the movies before it comes first
    if (!panel) panel = buildPanel();
    for (const [id, input] of panel) input.checked = selected.includes(id);
    pendingFiles = [];
    $('files').value = '';  // the same movies may be chosen again
    showChosen();
    dialogOpen = true;
    $('dialog').hidden = false;
    $('status').textContent = startFile ? 'Last movie: ' + startFile : '';
  }

  async function confirmDialog(files) {
    if (!dialogOpen || files.length === 0) return;
    dialogOpen = false;
    $('dialog').hidden = true;
    await soundAllowed();  // a drop is no gesture that lets sound start
    // A gesture is here: sound may start, and the page may take the whole screen.
    if (audio) audio.ctx.resume();
    if ($('fullscreen').checked && !document.fullscreenElement) {
      document.documentElement.requestFullscreen().catch(() => {});
    }
    M._korvel_web_forget_files();
    for (const file of files) {
      const path = '/movies/' + file.name.replace(/\//g, '_');
      if (!addMovie(path, new Uint8Array(await file.arrayBuffer()))) continue;
      const p = cString(path);
      M._korvel_web_dialog_file(p);
      M._free(p);
    }
    for (const [id, input] of panel) if (input.checked) M._korvel_web_dialog_button(id);
    M._korvel_web_answer(1);
  }

  $('files').addEventListener('change', (e) => { pendingFiles = Array.from(e.target.files); showChosen(); });
  $('all-files').addEventListener('change', (e) => {
    $('files').accept = e.target.checked ? '' : '.qem,.gor,.tam,.lub';
  });
  $('open').addEventListener('click', () => confirmDialog(pendingFiles));
  $('cancel').addEventListener('click', () => {
    if (!dialogOpen) return;
    dialogOpen = false;
    $('dialog').hidden = true;
    M._korvel_web_answer(0);
  });
  // One or several movies dropped anywhere on the page: chosen and opened at once.
  document.addEventListener('dragover', (e) => { e.preventDefault(); document.body.classList.add('dropping'); });
  document.addEventListener('dragleave', () => document.body.classList.remove('dropping'));
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    document.body.classList.remove('dropping');
    const files = Array.from(e.dataTransfer.files || []);
    if (files.length) confirmDialog(files);
  });

  // ---- message boxes ------------------------------------------------------------------

  function messageBox(caption, text) {
    takePresentLines();
    window.korvelMessages.push(text);
    $('box-caption').textContent = caption;
    $('box-text').textContent = text;
    $('box').hidden = false;
    $('box-ok').focus();
  }
  $('box-ok').addEventListener('click', () => {
    $('box').hidden = true;
    M._korvel_web_answer(1);
  });

  // ---- the player's calls -------------------------------------------------------------

  function takePresentLines() {
    if (!M) return;
    const text = M.UTF8ToString(M._korvel_web_take_present_lines());
    if (text) for (const line of text.slice(0, -1).split('\n')) window.korvelPresentLog.push(line);
  }

  function startupFlags() {
    const sound = typeof AudioWorkletNode !== 'undefined' && params.get('nosound') !== '1';
    const log = params.get('log') === '1' || (params.has('movie') && params.get('log') !== '0');
    return (sound ? 1 : 0) | (log ? 2 : 0);
  }

  window.korvelWeb = {
    startupFlags,
    storeConfig,
    done(result) {
      takePresentLines();
      window.korvelDone = true;
      window.korvelResult = result;
      $('player').hidden = true;
      $('dialog').hidden = true;
      $('status').textContent = 'KORVEL has ended. Reload the page to start it again.';
    },
    openAudio,
    // The player may ask for sound before the context is ready; it starts once it is.
    resumeAudio() {
      soundWanted = true;
      if (audio && audio.node) startSound();
    },
    suspendAudio() {
      soundWanted = false;
      $('click-to-play').hidden = true;
      if (audio && audio.node) audio.ctx.suspend();
    },
    showPlayer() {
      playerShown = true;
      $('dialog').hidden = true;
      $('player').hidden = false;
    },
    hidePlayer() {
      playerShown = false;
      $('player').hidden = true;
    },
    showCursor(visible) { $('player').style.cursor = visible ? 'auto' : 'none'; },
    messageBox,
    openDialog,
  };

  // ---- start ---------------------------------------------------------------------------

  async function prepare() {
    const args = (params.get('args') || '').split(' ').filter((a) => a.length > 0);
    const movie = params.get('movie');
    M.FS.mkdirTree('/home/web_user/.config/korvel');
    M.FS.writeFile(CONFIG_PATH, configFromStorage());
    if (movie) {
      if (!args.includes('-ns') && !args.includes('-NS')) await soundAllowed();
      const response = await fetch(movie);
      if (!response.ok) throw new Error('cannot load ' + movie);
      const path = '/movies/' + movie.split('/').pop().split('?')[0];
      if (!addMovie(path, new Uint8Array(await response.arrayBuffer()))) throw new Error('cannot load ' + movie);
      args.push(path);  // after the options: -i counts only as the first argument
    }
    return args;
  }

  window.Module = {
    print: (t) => console.log(t),
    printErr: (t) => console.warn(t),
    onRuntimeInitialized() {
      M = window.Module;
      slots = M._korvel_web_frame_slots();
      tellSize();
      requestAnimationFrame(drawLatest);
      if (startupFlags() & 2) setInterval(takePresentLines, 50);
      prepare().then((args) => {
        $('status').textContent = '';
        window.korvelStartMs = performance.now();
        M.callMain(args);
      }).catch((e) => { $('status').textContent = String(e); window.korvelDone = true; });
    },
  };
})();
