// The browser bench: serves the build, lets the game's bot play it in Debian's headless Chromium as a phone
// (390 x 844 CSS pixels unless --width / --height say otherwise, 3 device pixels each, touch) and prints, for each
// phase of the level (start screen, run, result platform, race, end screen): the main loop's requestAnimationFrame
// callback p50 / p99, and the WebGL draw calls and all GL calls of a frame; then the download, raw / gzip / brotli
// (the copies `make web` writes).
// Two plays: one times the callbacks untouched, the other counts the GL calls through a wrapper (which costs time
// of its own, so its timings are not used).
//   node web/bench-browser.js build/web/site [--seconds 90] [--dpr 3] [--width 390 --height 844] [--no-count] [--calls] [--profile N]
// --no-count: the timed play alone (no GL call counts), for comparing builds.
// --floor: no game; the callback time of a frame that only clears a WebGL 2 canvas of the same size, and of one that
// does nothing, timed the same way: what this machine's browser costs before the game does anything.
// --calls: with the counted play, which GL calls make up the median frame of the run, the race and the end screen.
// --profile N: a third play under Chromium's sampling profiler instead, printing the N functions that took the most
// of the main thread's time in the frames (self time; wasm functions carry names in a build linked with
// --profiling-funcs) and the share of wasm, WebGL and other work.
'use strict';
const fs = require('fs');
const path = require('path');
const {chromium} = require('playwright-core');
const {serve} = require('./serve');

const args = process.argv.slice(2);
const site = path.resolve(args.find((a) => !a.startsWith('--')) || path.join(__dirname, '..', 'build', 'web', 'site'));
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at >= 0 ? Number(args[at + 1]) : fallback;
};
const kSeconds = option('--seconds', 90);  // of each play, wall time
const kDpr = option('--dpr', 3);
const kViewport = {width: option('--width', 390), height: option('--height', 844)};  // CSS pixels
const kProfile = option('--profile', 0);
const chromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';
const kPhases = ['start screen', 'run', 'platform', 'car chosen', 'race', 'finish screen'];

// Runs in the page before its scripts: wraps requestAnimationFrame (and, when counting, every WebGL 2 call) so each
// callback's time and GL calls are kept with the phase the game was in.
function instrument(counting) {
  const bench = {frames: [], gl: 0, draws: 0, names: {}, on: false};
  window.__bench = bench;
  if (counting) {
    const proto = WebGL2RenderingContext.prototype;
    for (const name of Object.getOwnPropertyNames(proto)) {
      const d = Object.getOwnPropertyDescriptor(proto, name);
      if (!d || typeof d.value !== 'function' || name === 'constructor') continue;
      const f = d.value;
      const draw = name.startsWith('draw');
      proto[name] = function (...a) {
        ++bench.gl;
        bench.names[name] = (bench.names[name] || 0) + 1;
        if (draw) ++bench.draws;
        return f.apply(this, a);
      };
    }
  }
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => raf((t) => {
    bench.gl = 0;
    bench.draws = 0;
    bench.names = {};
    const start = performance.now();
    callback(t);
    const ms = performance.now() - start;
    if (!bench.on || !window.Module || !Module._gd_bench_frame) return;
    const frame = JSON.parse(Module.ccall('gd_bench_frame', 'string', [], []));
    bench.frames.push([ms, bench.gl, bench.draws, frame.phase, frame.drawCalls, counting ? bench.names : null]);
  });
}

function percentile(values, p) {
  if (!values.length) return NaN;
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(p * (sorted.length - 1) + 0.5))];
}

async function play(browser, url, counting, profiling = false) {
  const context = await browser.newContext({viewport: kViewport, deviceScaleFactor: kDpr,
                                            hasTouch: true, isMobile: true});
  try {
    const page = await context.newPage();
    await page.addInitScript(instrument, counting);
    await page.goto(url, {timeout: 180000});
    await page.waitForFunction(() => document.body.dataset.state !== 'loading', null, {timeout: 180000});
    const state = await page.evaluate(() => document.body.dataset.state);
    if (state !== 'running') throw new Error(`the page shows "${state}"`);
    await page.waitForFunction(() => { const s = window.gearDash.status(); return s && !s.splash; }, null,
                               {timeout: 180000, polling: 100});
    await page.evaluate(() => { Module.ccall('gd_bench_bot', null, ['number'], [1]); window.__bench.on = true; });
    let cdp = null;
    if (profiling) {
      cdp = await context.newCDPSession(page);
      await cdp.send('Profiler.enable');
      await cdp.send('Profiler.setSamplingInterval', {interval: 50});
      await cdp.send('Profiler.start');
    }
    // Until the second level's run has begun, or the time is up.
    const started = Date.now();
    while (Date.now() - started < kSeconds * 1000) {
      await page.waitForTimeout(1000);
      const level = await page.evaluate(() => window.gearDash.status().level);
      const frames = await page.evaluate(() => window.__bench.frames.length);
      if (level >= 1 && frames > 0) {
        const last = await page.evaluate(() => window.__bench.frames[window.__bench.frames.length - 1][3]);
        if (last === 'run') break;
      }
    }
    if (cdp) {
      const {profile} = await cdp.send('Profiler.stop');
      if (process.env.GD_PROFILE_OUT) fs.writeFileSync(process.env.GD_PROFILE_OUT, JSON.stringify(profile));
      return profile;
    }
    return await page.evaluate(() => window.__bench.frames);
  } finally {
    await context.close();
  }
}

function sizes() {
  let raw = 0, gz = 0, br = 0;
  for (const f of ['geardash.wasm', 'geardash.js', 'geardash.data', 'index.html', 'page.js', 'sw.js']) {
    const file = path.join(site, f);
    if (!fs.existsSync(file)) continue;
    raw += fs.statSync(file).size;
    gz += fs.existsSync(file + '.gz') ? fs.statSync(file + '.gz').size : 0;
    br += fs.existsSync(file + '.br') ? fs.statSync(file + '.br').size : 0;
  }
  return {raw, gz, br};
}

// Self time by function over the profile's samples, leaving out the idle time between frames.
function printProfile(profile, count) {
  const nodes = new Map(profile.nodes.map((n) => [n.id, n]));
  const self = new Map();
  let total = 0;
  const idle = new Set(['(idle)', '(program)', '(garbage collector)']);
  const kinds = {wasm: 0, webgl: 0, other: 0};
  for (let i = 0; i < profile.samples.length; ++i) {
    const node = nodes.get(profile.samples[i]);
    const dt = profile.timeDeltas[i + 1] || 0;
    const f = node.callFrame;
    if (idle.has(f.functionName)) continue;
    const name = f.functionName || `(anonymous ${path.basename(f.url)}:${f.lineNumber})`;
    self.set(name, (self.get(name) || 0) + dt);
    total += dt;
    const kind = f.url.includes('wasm') ? 'wasm' : /^_?(emscripten_)?gl[A-Z]|^(draw|uniform|bind|buffer|vertexAttrib|enable|disable|use|active|blend|depth|cull|front|polygon|clear|viewport)/.test(f.functionName) ? 'webgl' : 'other';
    kinds[kind] += dt;
  }
  console.log(`\nprofile: ${(total / 1000).toFixed(0)} ms busy; wasm ${(100 * kinds.wasm / total).toFixed(0)} %, ` +
              `GL entry points ${(100 * kinds.webgl / total).toFixed(0)} %, other ${(100 * kinds.other / total).toFixed(0)} %`);
  const top = [...self.entries()].sort((a, b) => b[1] - a[1]).slice(0, count);
  for (const [name, us] of top) console.log(`${(100 * us / total).toFixed(1).padStart(5)} %  ${name.slice(0, 140)}`);
}

async function floor(browser) {
  const context = await browser.newContext({viewport: kViewport, deviceScaleFactor: kDpr,
                                            hasTouch: true, isMobile: true});
  try {
    const page = await context.newPage();
    await page.setContent('<canvas id="c" style="width:100vw;height:100vh"></canvas>');
    const result = await page.evaluate((dpr) => new Promise((resolve) => {
      const canvas = document.getElementById('c');
      canvas.width = Math.round(390 * Math.min(dpr, 2));
      canvas.height = Math.round(844 * Math.min(dpr, 2));
      const gl = canvas.getContext('webgl2');
      const times = {clear: [], nothing: []};
      let n = 0;
      const frame = () => {
        const kind = n < 300 ? 'clear' : 'nothing';
        const start = performance.now();
        requestAnimationFrame(frame);
        if (kind === 'clear') {
          gl.clearColor(0.2, 0.3, 0.4, 1);
          gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
        }
        times[kind].push(performance.now() - start);
        if (++n === 600) resolve(times);
      };
      requestAnimationFrame(frame);
    }), kDpr);
    const load = fs.readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
    console.log(`\nFloor, no game, ${kViewport.width}x${kViewport.height} at DPR ${kDpr} (load ${load}): rAF p50 / p99, a WebGL clear ` +
                `${percentile(result.clear, 0.5).toFixed(2)} / ${percentile(result.clear, 0.99).toFixed(2)} ms, ` +
                `nothing ${percentile(result.nothing, 0.5).toFixed(2)} / ${percentile(result.nothing, 0.99).toFixed(2)} ms`);
  } finally {
    await context.close();
  }
}

async function main() {
  if (!fs.existsSync(path.join(site, 'geardash.js'))) throw new Error(`no build in ${site}; run make web`);
  const server = await new Promise((resolve, reject) => serve(site, '127.0.0.1', 0, resolve).on('error', reject));
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await chromium.launch({
    executablePath: chromiumPath, headless: true, timeout: 180000,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
  });
  try {
    if (args.includes('--floor')) {
      await floor(browser);
      return;
    }
    if (kProfile > 0) {
      printProfile(await play(browser, url, false, true), kProfile);
      return;
    }
    const timed = await play(browser, url, false);
    const counted = args.includes('--no-count') ? [] : await play(browser, url, true);
    const load = fs.readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
    console.log(`\nBrowser, ${kViewport.width}x${kViewport.height} at DPR ${kDpr}, the bot playing (load ${load})\n`);
    console.log('| phase          | frames | rAF p50  | rAF p99  | draws p50 | draws max | GL calls p50 |');
    console.log('|----------------|--------|----------|----------|-----------|-----------|--------------|');
    for (const phase of kPhases) {
      const t = timed.filter((f) => f[3] === phase).map((f) => f[0]);
      const c = counted.filter((f) => f[3] === phase);
      if (!t.length && !c.length) continue;
      const draws = c.map((f) => f[2]);
      console.log(`| ${phase.padEnd(14)} | ${String(t.length).padStart(6)} | ${percentile(t, 0.5).toFixed(2).padStart(5)} ms` +
                  ` | ${percentile(t, 0.99).toFixed(2).padStart(5)} ms | ${String(percentile(draws, 0.5)).padStart(9)}` +
                  ` | ${String(Math.max(...draws)).padStart(9)} | ${String(percentile(c.map((f) => f[1]), 0.5)).padStart(12)} |`);
    }
    if (args.includes('--calls'))
      for (const phase of ['run', 'race', 'finish screen']) {
        const c = counted.filter((f) => f[3] === phase).sort((a, b) => a[1] - b[1]);
        const median = c[Math.floor(c.length / 2)];
        if (median) console.log(`${phase}, a median frame's ${median[1]} GL calls: ` +
                                Object.entries(median[5]).map(([n, k]) => `${n} ${k}`).join(', '));
      }
    const s = sizes();
    console.log(`\ndownload: ${(s.raw / 1e6).toFixed(2)} MB raw, ${(s.gz / 1e3).toFixed(0)} KB gzip, ` +
                `${(s.br / 1e3).toFixed(0)} KB brotli`);
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch((e) => {
  console.error(`bench-browser: ${e.message}`);
  process.exit(1);
});
