// The page around the game: the loading bar, the message when the browser cannot run it, sound after the first
// gesture, and window.gearDash, the game's status for the browser test.
// Where analytics go beyond the page's own storage: the site names its collector in the page
// (<meta name="geardash-analytics" content="URL">); none by default. ?analytics=URL may point this visit at a
// collector of the page's own origin only: a link from anywhere must never send a player's events to a host the
// site did not name. The game accepts http(s) URLs only. Node's tests take it as a module (web/page-test.js).
function gearDashCollector(metaContent, override, pageHref) {
  'use strict';
  var url = metaContent || '';
  if (!override) return {url: url, ignored: false};
  var page, named;
  try {
    page = new URL(pageHref);
    named = new URL(override, pageHref);
  } catch (e) {
    return {url: url, ignored: true};
  }
  // An opaque origin ("null": file:, data:) is nobody's own.
  if (named.origin === 'null' || named.origin !== page.origin) return {url: url, ignored: true};
  return {url: named.href, ignored: false};
}
if (typeof module === 'object' && module.exports) module.exports = {gearDashCollector: gearDashCollector};

(function () {
  'use strict';
  if (typeof document === 'undefined') return;  // loaded by node for the collector alone
  var loading = document.getElementById('loading');
  var fill = document.getElementById('fill');
  var statusLine = document.getElementById('status');
  document.body.dataset.state = 'loading';

  // Milliseconds from the navigation to each step of the start, for the browser test's breakdown.
  var timeline = {page: Math.round(performance.now())};
  function mark(name) {
    if (!(name in timeline)) timeline[name] = Math.round(performance.now());
  }

  function fail(text) {
    document.body.dataset.state = 'failed';
    loading.classList.add('hidden');
    document.getElementById('message').textContent = text;
    document.getElementById('failure').classList.remove('hidden');
  }

  // The program compiles while it streams in (served as application/wasm), from before the WebGL check and the
  // download of geardash.js, rather than after them; the game takes the compiled module in instantiateWasm.
  function compileFromBytes() {
    return fetch('geardash.wasm', {credentials: 'same-origin'}).then(function (response) {
      if (!response.ok) throw new Error('geardash.wasm: HTTP ' + response.status);
      return response.arrayBuffer();
    }).then(function (bytes) { return WebAssembly.compile(bytes); });
  }
  var compiling = null;
  if (typeof WebAssembly === 'object' && WebAssembly.compileStreaming) {
    compiling = WebAssembly.compileStreaming(fetch('geardash.wasm', {credentials: 'same-origin'}));
    compiling.catch(function () {});  // the game's request below handles a failure
  }

  // The packed content comes down beside the program, not after geardash.js has run: the game's loader takes it
  // from getPreloadedPackage, and geardash.js runs once it is here (its own start needs it anyway).
  var content = fetch('geardash.data', {credentials: 'same-origin'}).then(function (response) {
    if (!response.ok) throw new Error('geardash.data: HTTP ' + response.status);
    var total = Number(response.headers.get('Content-Length')) || 0;
    if (!response.body || !total) return response.arrayBuffer();
    var reader = response.body.getReader(), parts = [], loaded = 0;
    return (function pump() {
      return reader.read().then(function (step) {
        if (step.done) {
          var bytes = new Uint8Array(loaded), at = 0;
          parts.forEach(function (part) { bytes.set(part, at); at += part.length; });
          return bytes.buffer;
        }
        parts.push(step.value);
        loaded += step.value.length;
        fill.style.width = Math.min(100, 100 * loaded / total) + '%';
        return pump();
      });
    })();
  });
  content.catch(function () {});  // reported where the game's script is started, below

  // The game draws with WebGL 2 only; say so in words a player understands rather than showing a black page. A
  // browser without it at all is told at once; one that has it switched off is told when the game's own context
  // fails (a test context of our own here would cost a second context's start, a few hundred ms on a first visit).
  var noWebGl = 'Gear Dash needs WebGL 2, which this browser does not offer or has switched off. ' +
                'Try a current Chrome, Firefox, Safari or Edge, and check that hardware acceleration is on.';
  if (typeof WebGL2RenderingContext === 'undefined') {
    fail(noWebGl);
    return;
  }

  // Browsers keep sound off until a gesture: keep every audio context the game opens, resume them on the first one.
  var contexts = [];
  ['AudioContext', 'webkitAudioContext'].forEach(function (name) {
    var Original = window[name];
    if (!Original) return;
    var Tracked = function (options) {
      var context = new Original(options);
      contexts.push(context);
      return context;
    };
    Tracked.prototype = Original.prototype;
    window[name] = Tracked;
  });
  function resumeAudio() {
    contexts.forEach(function (c) { if (c.state === 'suspended') c.resume(); });
  }
  ['touchstart', 'touchend', 'mousedown', 'keydown'].forEach(function (type) {
    window.addEventListener(type, resumeAudio, {capture: true, passive: true});
  });

  // No pinch zoom, double-tap zoom or pull-to-refresh while playing (iOS ignores user-scalable=no).
  ['gesturestart', 'dblclick'].forEach(function (type) {
    document.addEventListener(type, function (e) { e.preventDefault(); }, {passive: false});
  });
  document.addEventListener('touchmove', function (e) { e.preventDefault(); }, {passive: false});

  var log = [];
  function keep(text) {
    log.push(text);
    if (log.length > 200) log.shift();
  }

  var analyticsMeta = document.querySelector('meta[name="geardash-analytics"]');
  var collector = gearDashCollector(analyticsMeta && analyticsMeta.content,
                                    new URLSearchParams(location.search).get('analytics'), location.href);
  if (collector.ignored) console.warn('geardash: ?analytics= names another origin than the page\'s own; it is ignored');
  var analyticsUrl = collector.url;

  var canvas = document.getElementById('canvas');
  var contentBytes = null;
  window.Module = {
    canvas: canvas,
    analyticsUrl: analyticsUrl,
    getPreloadedPackage: function () {
      var bytes = contentBytes;
      contentBytes = null;  // the loader copies it into its files; the page keeps no second copy
      return bytes;
    },
    // The notch, rounded corners and gesture bar over the canvas, in CSS pixels: 0 left, 1 bottom, 2 right, 3 top.
    safeInset: safeInset,
    onPlaying: onPlaying,
    print: function (text) { keep(text); console.log(text); },
    // The game logs every line to stderr, its level in front: the console gets each at its own level, so a normal
    // start shows no warnings and an error is one.
    printErr: function (text) {
      keep(text);
      if (/^error: /.test(text)) console.error(text);
      else if (/^warning: /.test(text)) console.warn(text);
      else console.log(text);
    },
    // Emscripten reports the packed files' download as "Downloading data... (done/total)".
    setStatus: function (text) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
      if (m) fill.style.width = (100 * Number(m[1]) / Math.max(1, Number(m[2]))) + '%';
      if (text) statusLine.textContent = text.replace(/\s*\(.*\)$/, '');
    },
    instantiateWasm: function (imports, receive) {
      var compiled = compiling ? compiling.catch(function (e) {
        console.warn('geardash.wasm: streaming compile failed (' + e + '); compiling from the downloaded bytes');
        return compileFromBytes();
      }) : compileFromBytes();
      compiled.then(function (module) {
        return WebAssembly.instantiate(module, imports).then(function (instance) {
          mark('wasm');
          receive(instance, module);
        });
      }).catch(function (e) {
        fail('Gear Dash could not start: ' + e + '. Reload the page to try again.');
      });
      return {};  // the exports arrive through receive
    },
    onRuntimeInitialized: function () { mark('runtime'); },
    onGameMark: mark,
    onGameStarted: function () {
      mark('booted');
      fill.style.width = '100%';
      loading.classList.add('hidden');
      document.body.dataset.state = 'running';
      canvas.focus();
      pauseIfLandscape();
      setTimeout(keepForOffline, 0);
    },
    onGameFailed: function (kind, message) {
      fail(kind === 'webgl' ? noWebGl : 'Gear Dash could not start (' + message + '). Reload the page to try again.');
    },
    onAbort: function (what) {
      fail('Gear Dash stopped: ' + what + '. Reload the page to try again.');
    },
  };
  window.addEventListener('error', function (e) {
    if (document.body.dataset.state === 'loading') fail('Gear Dash could not start: ' + e.message);
  });

  // env(safe-area-inset-*) as a hidden element's padding, measured against where the canvas lies on the page.
  var safeProbe = document.getElementById('safe-area');
  function safeInset(side) {
    var style = getComputedStyle(safeProbe), box = canvas.getBoundingClientRect();
    var width = document.documentElement.clientWidth, height = document.documentElement.clientHeight;
    var inset = [
      parseFloat(style.paddingLeft) - box.left,
      box.bottom - (height - parseFloat(style.paddingBottom)),
      box.right - (width - parseFloat(style.paddingRight)),
      parseFloat(style.paddingTop) - box.top,
    ][side];
    return inset > 0 ? inset : 0;
  }

  // The screen stays awake while a level is played (the game says when) and the page shows; the browser drops the
  // lock itself when the page is hidden, and it is asked for again when the page comes back mid-level.
  var playing = false, wakeLock = null, askingForWake = false;
  function holdScreen() {
    if (!playing || wakeLock || askingForWake || document.visibilityState !== 'visible' || !navigator.wakeLock) return;
    askingForWake = true;
    navigator.wakeLock.request('screen').then(function (lock) {
      askingForWake = false;
      wakeLock = lock;
      lock.addEventListener('release', function () { if (wakeLock === lock) wakeLock = null; });
      if (!playing || document.visibilityState !== 'visible') releaseScreen();
    }, function (e) {
      askingForWake = false;
      keep('wake lock refused: ' + e.message);
    });
  }
  function releaseScreen() {
    var lock = wakeLock;
    wakeLock = null;
    if (lock) lock.release().catch(function () {});
  }
  function onPlaying(on) {
    playing = on;
    if (on) holdScreen();
    else releaseScreen();
  }
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'visible') holdScreen();
    else releaseScreen();
  });

  // The files are kept by the service worker (sw.js), by build: a second visit starts without a network, and a new
  // build is taken at the start after the one that found it. Registered once the game runs: nothing the first
  // frame needs waits for it.
  function keepForOffline() {
    if (!('serviceWorker' in navigator)) return;
    navigator.serviceWorker.register('sw.js').catch(function (e) { keep('offline copy unavailable: ' + e.message); });
  }
  // Which build this page runs, as the service worker that served it says; null when none did (a first visit).
  function build() {
    var worker = navigator.serviceWorker && navigator.serviceWorker.controller;
    if (!worker) return Promise.resolve(null);
    return new Promise(function (resolve) {
      var channel = new MessageChannel();
      channel.port1.onmessage = function (e) { resolve(e.data && e.data.build || null); };
      worker.postMessage({type: 'build'}, [channel.port2]);
      setTimeout(function () { resolve(null); }, 3000);
    });
  }

  function call(name, args) {
    if (document.body.dataset.state !== 'running') return null;
    var types = args.map(function () { return 'string'; });
    return JSON.parse(Module.ccall(name, 'string', types, args));
  }
  window.gearDash = {
    timeline: timeline,
    status: function () { return call('gd_status', []); },
    button: function (name) { return call('gd_button', [name]); },
    // The play so far as base64, for `geardash --headless --replay` (docs/input.md); null before the game runs.
    recording: function () {
      if (document.body.dataset.state !== 'running') return null;
      return Module.ccall('gd_recording', 'string', [], []);
    },
    log: log,
    build: build,
    // Whether the page holds the screen awake now, and whether the game says a level is being played.
    wakeLock: function () { return {held: !!wakeLock && !wakeLock.released, playing: playing}; },
  };

  // A page being hidden may never come back (a phone closes background tabs): the queued analytics go out in a
  // keep-alive request the browser finishes on its own.
  function flushAnalytics() {
    if (document.body.dataset.state === 'running' && Module._gd_analytics_page_hidden) Module._gd_analytics_page_hidden();
  }
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') flushAnalytics();
  });
  window.addEventListener('pagehide', flushAnalytics);

  // A phone turned landscape shows the "turn your phone" cover (index.html); the game pauses under it, and a tap
  // resumes it once the phone is upright again.
  var landscape = window.matchMedia('(orientation: landscape) and (pointer: coarse)');
  function pauseIfLandscape() {
    if (landscape.matches && document.body.dataset.state === 'running' && Module._gd_pause) Module._gd_pause(1);
  }
  if (landscape.addEventListener) landscape.addEventListener('change', pauseIfLandscape);
  else if (landscape.addListener) landscape.addListener(pauseIfLandscape);

  // A long press (0.8 s) in the top-left corner saves the play so far, to replay a fault headless: out of every
  // control's way, and nothing drawn over the header for it.
  var kCornerPixels = 56, kLongPressMs = 800;
  var cornerTimer = null;
  function cornerUp() {
    if (cornerTimer !== null) clearTimeout(cornerTimer);
    cornerTimer = null;
  }
  function cornerDown(x, y, fingers) {
    cornerUp();
    if (fingers === 1 && x <= kCornerPixels && y <= kCornerPixels && document.body.dataset.state === 'running')
      cornerTimer = setTimeout(function () {
        cornerTimer = null;
        saveRecording();
      }, kLongPressMs);
  }
  window.addEventListener('touchstart', function (e) {
    var t = e.touches[0];
    cornerDown(t.clientX, t.clientY, e.touches.length);
  }, {capture: true, passive: true});
  window.addEventListener('mousedown', function (e) { cornerDown(e.clientX, e.clientY, 1); }, {capture: true});
  ['touchend', 'touchcancel', 'mouseup'].forEach(function (type) {
    window.addEventListener(type, cornerUp, {capture: true, passive: true});
  });
  window.addEventListener('touchmove', function (e) {
    var t = e.touches[0];
    if (t.clientX > kCornerPixels || t.clientY > kCornerPixels) cornerUp();
  }, {capture: true, passive: true});
  function saveRecording() {
    var text = window.gearDash.recording();
    if (!text) return;
    var raw = atob(text), bytes = new Uint8Array(raw.length);
    for (var i = 0; i < raw.length; i++) bytes[i] = raw.charCodeAt(i);
    var link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
    link.download = 'geardash-' + new Date().toISOString().replace(/[:.]/g, '-') + '.gdrec';
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 1000);
  }

  var downloadFailed = 'Gear Dash could not be downloaded. Check the connection and reload.';
  content.then(function (bytes) {
    mark('data');
    contentBytes = bytes;
    var script = document.createElement('script');
    script.src = 'geardash.js';  // preloaded by index.html meanwhile
    script.onload = function () { mark('script'); };
    script.onerror = function () { fail(downloadFailed); };
    document.body.appendChild(script);
  }, function (e) {
    console.warn(String(e));
    fail(downloadFailed);
  });
})();
