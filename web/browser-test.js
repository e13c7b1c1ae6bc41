// The browser test: serves the build, plays it in Debian's headless Chromium through playwright-core, and fails
// with a message naming the step that went wrong.
//   node web/browser-test.js build/web/site [--screenshot docs/web-screenshot.png]
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const {chromium} = require('playwright-core');
const {serve} = require('./serve');

const args = process.argv.slice(2);
const site = path.resolve(args[0] || path.join(__dirname, '..', 'build', 'web', 'site'));
const shotAt = args.indexOf('--screenshot');
const screenshot = path.resolve(shotAt >= 0 ? args[shotAt + 1] : path.join(__dirname, '..', 'docs', 'web-screenshot.png'));
const chromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';
// A loaded CI machine renders WebGL in software on two cores: every wait is minutes, not seconds. A whole run that
// still has not ended after kRunMinutes is stopped with the step it was at.
const kWaitSeconds = 180;
const kRunMinutes = 15;
let currentStep = 'set-up';

function fail(step, detail) {
  const error = new Error(`${step}: ${detail}`);
  error.step = step;
  throw error;
}

async function waitFor(page, step, seconds, predicate, arg) {
  currentStep = step;
  try {
    return await page.waitForFunction(predicate, arg, {timeout: seconds * 1000, polling: 50});
  } catch (e) {
    const status = await page.evaluate(() => window.gearDash && window.gearDash.status()).catch(() => null);
    fail(step, `not within ${seconds} s (status ${JSON.stringify(status)})`);
  }
}

const status = (page) => page.evaluate(() => window.gearDash.status());

// Touches through the DevTools protocol: playwright's touchscreen only taps.
async function touch(cdp, type, points) {
  await cdp.send('Input.dispatchTouchEvent', {type, touchPoints: points.map((p) => ({x: p.x, y: p.y, id: p.id}))});
}

// A picture is blank when it is one colour: its decompressed rows then hold next to no distinct bytes.
function pngLooksBlank(buffer) {
  const chunks = [];
  for (let at = 8; at < buffer.length;) {
    const length = buffer.readUInt32BE(at);
    const type = buffer.toString('ascii', at + 4, at + 8);
    if (type === 'IDAT') chunks.push(buffer.subarray(at + 8, at + 8 + length));
    at += 12 + length;
  }
  const pixels = zlib.inflateSync(Buffer.concat(chunks));
  const seen = new Set();
  for (let i = 0; i < pixels.length; i += 7) seen.add(pixels[i]);
  return seen.size < 24;
}

// Loads the page and waits until the game takes a tap: the start screen or, on a fresh record, the tutorial's
// first view with its BACK button. Returns how many milliseconds after the navigation it came to rest, and prints
// where that time went.
async function openGame(page, url, step) {
  await page.goto(url, {timeout: kWaitSeconds * 1000});
  await waitFor(page, step + ': the page starts the game', kWaitSeconds,
                () => document.body.dataset.state !== 'loading');
  const state = await page.evaluate(() => document.body.dataset.state);
  if (state !== 'running') {
    fail(step, 'the page shows "' + await page.evaluate(() => document.body.innerText.trim()) + '"');
  }
  // The loading screen must have gone and the button must stay where it is for a moment: in the first frames a
  // button can be tappable before the splash covers it, and BACK slides in. The time counts from the navigation to
  // the moment it came to rest.
  const handle = await waitFor(page, step + ': the start screen (or the first tutorial view) shows', kWaitSeconds,
                               () => {
    const s = window.gearDash.status();
    const button = s && !s.splash && (s.start || s.back);
    const key = button ? `${s.start ? 'start' : 'back'} ${button.x.toFixed(0)} ${button.y.toFixed(0)}` : null;
    const now = performance.now();
    if (!window.steady || window.steady.key !== key) window.steady = {key, since: now};
    return key !== null && now - window.steady.since >= 250 ? window.steady.since : false;
  });
  const ms = Math.round(await handle.jsonValue());
  const s = await status(page);
  const what = s.start !== null ? 'the start screen' : 'the tutorial\'s first view (BACK)';
  console.log(`browser-test: ${step}: ${what} interactive after ${ms} ms (${s.time.toFixed(1)} s of game time at ` +
              `${(s.frame / Math.max(s.time, 0.001)).toFixed(0)} frames/s)`);
  console.log(`browser-test: ${step}: ${await breakdown(page)}`);
  return ms;
}

// The start's steps in milliseconds from the navigation: the downloads (from the browser's resource timing) and the
// page's and the game's own marks.
async function breakdown(page) {
  const t = await page.evaluate(() => {
    const out = Object.assign({}, window.gearDash.timeline);
    for (const e of performance.getEntriesByType('resource')) {
      const name = e.name.replace(/^.*\//, '');
      if (/^geardash\.(js|wasm|data)$/.test(name)) out[name] = [Math.round(e.startTime), Math.round(e.responseEnd)];
    }
    return out;
  });
  const parts = [];
  for (const file of ['geardash.js', 'geardash.wasm', 'geardash.data']) {
    if (t[file]) parts.push(`${file} ${t[file][0]}-${t[file][1]}`);
  }
  for (const [name, label] of [['page', 'page script'], ['script', 'geardash.js run'], ['wasm', 'wasm compiled'],
                               ['runtime', 'runtime ready'], ['booted', 'content loaded'],
                               ['frame', 'first frame'], ['splash hidden', 'splash hidden']]) {
    if (t[name] !== undefined) parts.push(`${label} ${t[name]}`);
  }
  return 'ms from the navigation: ' + parts.join(', ');
}

// A first-time player leaves the tutorial's showroom view with BACK; then the start screen shows.
async function reachStart(page, step) {
  const s = await status(page);
  if (s.start !== null) return s;
  if (s.back === null) fail(step, `neither start nor BACK shows (status ${JSON.stringify(s)})`);
  await page.touchscreen.tap(s.back.x, s.back.y);
  await waitFor(page, step + ': BACK leads to the start screen', kWaitSeconds, () => window.gearDash.status().start !== null);
  return status(page);
}

function launch(extraArgs) {
  return chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    timeout: kWaitSeconds * 1000,
    // No GPU here: WebGL 2 through the software renderer.
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
           '--autoplay-policy=user-gesture-required', ...extraArgs],
  });
}

// A browser that has WebGL 2 switched off gets the page's message, not a loading bar that never ends.
async function checkWithoutWebGl(url) {
  const step = 'WebGL 2 switched off';
  currentStep = step;
  const browser = await launch(['--disable-webgl2']);
  try {
    const page = await browser.newPage();
    await page.goto(url, {timeout: kWaitSeconds * 1000});
    await waitFor(page, step + ': the page gives up loading', kWaitSeconds,
                  () => document.body.dataset.state !== 'loading');
    const shown = await page.evaluate(() => document.body.dataset.state + ': ' + document.body.innerText.trim());
    if (!/^failed: .*needs WebGL 2/.test(shown)) fail(step, `the page shows "${shown}"`);
    console.log('browser-test: without WebGL 2 the page says so');
  } finally {
    await browser.close();
  }
}

async function main() {
  let server = null;
  let browser = null;
  const console_ = [];
  const watchdog = setTimeout(() => {
    console.error(`browser-test: FAILED at ${currentStep}: the test did not end within ${kRunMinutes} minutes`);
    printConsole(console_);
    if (server) server.close();
    process.exit(1);
  }, kRunMinutes * 60 * 1000);
  try {
    if (!fs.existsSync(path.join(site, 'geardash.js'))) fail('set-up', `no build in ${site}; run make web`);
    server = await new Promise((resolve, reject) => serve(site, '127.0.0.1', 0, resolve).on('error', reject));
    const url = `http://127.0.0.1:${server.address().port}/`;
    currentStep = 'start Chromium';
    if (!fs.existsSync(chromiumPath)) fail(currentStep, `no ${chromiumPath} (set CHROMIUM to the browser's path)`);
    browser = await launch([]);
    const context = await browser.newContext({viewport: {width: 405, height: 720}, deviceScaleFactor: 2,
                                              hasTouch: true, isMobile: true});
    context.setDefaultTimeout(kWaitSeconds * 1000);
    const page = await context.newPage();
    page.on('console', (m) => console_.push(`[${m.type()}] ${m.text()}`));
    page.on('pageerror', (e) => console_.push(`[pageerror] ${e.message}`));

    // A fresh record: the first visit also measures the frame rate under the splash.
    await openGame(page, url, 'first visit');
    const size = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      return {w: c.width, h: c.height, cssW: c.clientWidth, ratio: devicePixelRatio};
    });
    if (size.w !== Math.round(size.cssW * size.ratio)) fail('pixel ratio', `canvas ${JSON.stringify(size)}`);
    let s = await reachStart(page, 'first visit');

    // Tap start, as a finger would.
    await page.touchscreen.tap(s.start.x, s.start.y);
    await waitFor(page, 'tap start: the start screen closes', kWaitSeconds, () => window.gearDash.status().start === null);
    const before = await status(page);
    await waitFor(page, 'the run begins', kWaitSeconds, (z) => window.gearDash.status().runnerZ > z + 2, before.runnerZ);

    // Drag to steer with the first finger; a second finger lands and lifts meanwhile and must change nothing.
    // The finger stays down until the runner has moved, however slowly the frames come.
    currentStep = 'drag right to steer';
    const cdp = await context.newCDPSession(page);
    const y = 500;
    await touch(cdp, 'touchStart', [{x: 200, y, id: 1}]);
    for (let i = 1; i <= 12; ++i) {
      const points = [{x: 200 + i * 12, y, id: 1}];
      if (i >= 4 && i <= 6) points.push({x: 60, y: 300, id: 2});
      await touch(cdp, 'touchMove', points);
      await page.waitForTimeout(30);
    }
    await waitFor(page, 'drag right to steer', kWaitSeconds, (x) => window.gearDash.status().runnerX > x + 0.1,
                  before.runnerX);
    await touch(cdp, 'touchEnd', []);
    const steered = (await status(page)).runnerX - before.runnerX;

    await waitFor(page, 'the run progresses', kWaitSeconds, (z) => window.gearDash.status().runnerZ > z + 5,
                  before.runnerZ);
    await page.waitForTimeout(1500);
    s = await status(page);
    console.log(`browser-test: ran from z ${before.runnerZ.toFixed(1)} to ${s.runnerZ.toFixed(1)}, ` +
                `steered ${steered.toFixed(2)} to the right, money ${s.money}`);

    const shot = await page.screenshot();
    if (pngLooksBlank(shot)) fail('screenshot', 'the picture is one colour');
    fs.mkdirSync(path.dirname(screenshot), {recursive: true});
    fs.writeFileSync(screenshot, shot);

    // The record lives in localStorage under "player_data" as the record's JSON text. A run's money is saved only
    // when the level ends; the first visit's frame-rate measurement saves at once, so the stored record says it
    // was done, and the reload loads that record and does not measure again.
    const stored = await page.evaluate(() => localStorage.getItem('player_data'));
    let record;
    try {
      record = JSON.parse(stored);
    } catch (e) {
      fail('the record in localStorage', `"player_data" is ${JSON.stringify(stored)}`);
    }
    if (record.isPerformanceMeasured !== true)
      fail('the record in localStorage', `the frame-rate measurement is not saved: ${stored}`);
    await openGame(page, url, 'reload');
    const after = await status(page);
    if (after.tutorialSteps !== record.completedTutorialStepCount || after.money !== record.money ||
        after.level !== record.levelIndex)
      fail('reload keeps the record', `stored ${stored}, the game has ${JSON.stringify(after)}`);
    const measuredAgain = await page.evaluate(() => window.gearDash.log.some((l) => l.includes('Benchmark Started')));
    if (measuredAgain) fail('reload keeps the record', 'the frame rate was measured again');
    console.log(`browser-test: after the reload the record still holds tutorial steps ${after.tutorialSteps}, ` +
                `money ${after.money}, level ${after.level}`);
    await reachStart(page, 'reload');

    const errors = console_.filter((l) => l.startsWith('[error]') || l.startsWith('[pageerror]'));
    if (errors.length) fail('console', errors.join('\n'));
    await checkWithoutWebGl(url);
    console.log(`browser-test: passed; screenshot ${path.relative(process.cwd(), screenshot)}`);
  } catch (e) {
    // Our own failures name their step; anything else (a crashed page, a lost browser) gets the step it was at.
    console.error(`browser-test: FAILED at ${e.step ? e.message : currentStep + ': ' + (e.stack || e)}`);
    printConsole(console_);
    process.exitCode = 1;
  } finally {
    clearTimeout(watchdog);
    if (browser) await browser.close().catch((e) => console.error(`browser-test: closing Chromium: ${e.message}`));
    if (server) {
      server.closeAllConnections();
      server.close();
    }
  }
}

function printConsole(lines) {
  if (lines.length) console.error('browser console (last lines):\n  ' + lines.slice(-60).join('\n  '));
}

main().catch((e) => {
  console.error(`browser-test: ${e.stack || e}`);
  process.exit(1);
});
