// The browser test: serves the build, plays it in Debian's headless Chromium through playwright-core, and fails
// with a message naming the step that went wrong. A fresh record plays a whole level through the page's real input
// path (the tutorial's first view, start, steering by touch, the on-screen joystick into a ring, shift and nitrous
// taps, the end screen, the claim), the reload must keep the record, and the next level is played with the CPU
// throttled. Each level's timeline is printed; a failure keeps its screenshot and the play's recording in
// build/browser-test-failure/ (play.gdrec replays with `geardash --headless --replay`).
//   node web/browser-test.js build/web/site [--screenshot FILE]   # default build/web/web-screenshot.png
// (make docs copies that picture to docs/web-screenshot.png)
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const {chromium} = require('playwright-core');
const {serve} = require('./serve');

const args = process.argv.slice(2);
const site = path.resolve(args[0] || path.join(__dirname, '..', 'build', 'web', 'site'));
const shotAt = args.indexOf('--screenshot');
// Under build/, so a run leaves the checkout as it was; make docs takes the tracked copy in docs/ from here.
const screenshot = path.resolve(shotAt >= 0 ? args[shotAt + 1] : path.join(__dirname, '..', 'build', 'web', 'web-screenshot.png'));
const chromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';
// A loaded CI machine renders WebGL in software on two cores: every wait is minutes, not seconds. A whole run that
// still has not ended after kRunMinutes is stopped with the step it was at.
const kWaitSeconds = 180;
const kRunMinutes = 25;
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
// The result platform: whether the runner walks freely, the cheapest ring it can pay for and a pulsing pad's scale.
const platform = (page) => page.evaluate(() => JSON.parse(Module.ccall('gd_platform', 'string', [], [])));
const button = (page, name) => page.evaluate((n) => window.gearDash.button(n), name);

// What a level's play went through, in milliseconds since it began and seconds of game time, printed at its end.
class Timeline {
  constructor(name) {
    this.name = name;
    this.start = Date.now();
    this.lines = [];
  }
  async mark(page, what) {
    const s = await status(page).catch(() => null);
    const game = s ? `${s.time.toFixed(1)} s game time, frame ${s.frame}` : 'no status';
    if (s) {
      if (!this.first) this.first = s;
      this.last = s;
    }
    this.lines.push(`${String(Date.now() - this.start).padStart(7)} ms  ${what} (${game})`);
  }
  print() {
    let rate = '';
    if (this.first && this.last && this.last.time > this.first.time)
      rate = ` (${((this.last.frame - this.first.frame) / (this.last.time - this.first.time)).toFixed(0)} frames/s)`;
    console.log(`browser-test: ${this.name}, the whole level${rate}:\n  ` + this.lines.join('\n  '));
  }
}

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

// Taps a button that shows, and says whether it did.
async function tapIfShown(page, name) {
  const at = await button(page, name);
  if (!at) return false;
  await page.touchscreen.tap(at.x, at.y);
  return true;
}

// A whole level through the page's real input path: start, steer by touch, walk into a ring with the on-screen
// joystick by touch, the race with taps on the shift and nitrous buttons, the end screen, the claim, and the next
// level's start screen. The tutorial's OK is tapped wherever it shows. Returns the start status.
async function playLevel(page, cdp, startStatus, timeline) {
  const level = startStatus.level;
  await timeline.mark(page, `level ${level}: the start screen`);
  await page.touchscreen.tap(startStatus.start.x, startStatus.start.y);
  await waitFor(page, 'tap start: the start screen closes', kWaitSeconds, () => window.gearDash.status().start === null);
  const before = await status(page);
  await waitFor(page, 'the run begins', kWaitSeconds, (z) => window.gearDash.status().runnerZ > z + 2, before.runnerZ);
  await timeline.mark(page, 'the run begins');

  // Drag to steer with the first finger; a second finger lands and lifts meanwhile and must change nothing.
  // The finger stays down until the runner has moved, however slowly the frames come.
  currentStep = 'drag right to steer';
  const y = 500;
  const x0 = (await status(page)).runnerX;
  await touch(cdp, 'touchStart', [{x: 200, y, id: 1}]);
  for (let i = 1; i <= 12; ++i) {
    const points = [{x: 200 + i * 12, y, id: 1}];
    if (i >= 4 && i <= 6) points.push({x: 60, y: 300, id: 2});
    await touch(cdp, 'touchMove', points);
    await page.waitForTimeout(30);
  }
  await waitFor(page, 'drag right to steer', kWaitSeconds, (x) => window.gearDash.status().runnerX > x + 0.1, x0);
  await touch(cdp, 'touchEnd', []);
  const steered = (await status(page)).runnerX - x0;
  await timeline.mark(page, `steered ${steered.toFixed(2)} to the right`);
  if (timeline.onRun) await timeline.onRun();

  // The run ends by itself on the result platform; the tutorial may stop it with a view to close.
  currentStep = 'the run reaches the result platform';
  const deadline = Date.now() + kWaitSeconds * 1000;
  while (!(await platform(page)).free) {
    if (Date.now() > deadline) fail(currentStep, `not within ${kWaitSeconds} s (status ${JSON.stringify(await status(page))})`);
    if (!(await tapIfShown(page, 'OkButton'))) await page.waitForTimeout(200);
  }
  await timeline.mark(page, `on the result platform, money ${(await status(page)).money}`);
  await page.waitForTimeout(500);
  while (await tapIfShown(page, 'OkButton')) await page.waitForTimeout(500);

  // The pads pulse 5 % and back (a tween on a Vector3): over one beat the scale moves, and no further than that.
  currentStep = 'the pads pulse';
  const pads = [];
  for (const end = Date.now() + 2200; Date.now() < end; await page.waitForTimeout(50)) {
    const pad = (await platform(page)).pad;
    if (pad !== null) pads.push(pad);
  }
  const [low, high] = [Math.min(...pads), Math.max(...pads)];
  if (pads.length < 3 || !(low > 0 && high / low > 1.01 && high / low < 1.0505))
    fail(currentStep, `${pads.length} samples of a pad's scale from ${low} to ${high}, not a 5 % pulse`);
  await timeline.mark(page, `a pad pulses ${low.toFixed(3)} to ${high.toFixed(3)}`);

  // Walk into the cheapest ring with the joystick: a finger down anywhere free centres it; its offset steers.
  currentStep = 'walk into a ring with the joystick';
  const centre = {x: 200, y: 560};
  const reach = 40;  // CSS pixels: about the joystick's full deflection on this screen
  let down = false;
  for (const end = Date.now() + kWaitSeconds * 1000; ;) {
    if (Date.now() > end) fail(currentStep, `not within ${kWaitSeconds} s (platform ${JSON.stringify(await platform(page))})`);
    const p = await platform(page);
    if (p.carSelected || (p.ring && p.ring.counting)) break;
    if (!p.ring) fail(currentStep, 'no ring the player can pay for');
    const s = await status(page);
    const dx = p.ring.x - s.runnerX, dz = p.ring.z - s.runnerZ;
    const d = Math.hypot(dx, dz);
    const k = Math.min(1, d / 1.5) * reach / Math.max(d, 1e-3);
    const at = {x: centre.x + dx * k, y: centre.y - dz * k, id: 3};  // up the screen is along the track
    if (!down) await touch(cdp, 'touchStart', [{x: centre.x, y: centre.y, id: 3}]);
    down = true;
    await touch(cdp, 'touchMove', [at]);
    await page.waitForTimeout(50);
  }
  // Walk on to the middle, then stand still and let go.
  for (let i = 0; i < 40; ++i) {
    const p = await platform(page);
    const s = await status(page);
    if (!p.ring) break;
    const dx = p.ring.x - s.runnerX, dz = p.ring.z - s.runnerZ;
    const d = Math.hypot(dx, dz);
    if (d < 0.4) break;
    const k = Math.min(1, d / 1.5) * reach / d;
    await touch(cdp, 'touchMove', [{x: centre.x + dx * k, y: centre.y - dz * k, id: 3}]);
    await page.waitForTimeout(50);
  }
  await touch(cdp, 'touchEnd', []);
  await timeline.mark(page, 'standing in the ring');
  await waitFor(page, 'the ring chooses its car', kWaitSeconds,
                () => JSON.parse(Module.ccall('gd_platform', 'string', [], [])).carSelected);
  const exits = await page.evaluate(() => window.gearDash.log.filter((l) => l.includes('Exited in')).length);
  await timeline.mark(page, `the car is chosen (${exits} exits from a ring logged so far)`);

  // The race: close the tutorial's race step if it shows, shift whenever the button allows, nitrous once.
  currentStep = 'the race';
  let shifts = 0, nitrous = false, raceSeen = false, lastShift = 0;
  for (const end = Date.now() + kWaitSeconds * 1000; ;) {
    if (Date.now() > end) fail(currentStep, `no end screen within ${kWaitSeconds} s (${shifts} shifts)`);
    if ((await status(page)).claim) break;
    if (await tapIfShown(page, 'OkButton')) {
      await page.waitForTimeout(300);
      continue;
    }
    if ((await tapIfShown(page, 'ShiftButton')) || (await tapIfShown(page, 'GearUpButton'))) {
      if (!raceSeen) await timeline.mark(page, 'the race: first shift');
      raceSeen = true;
      ++shifts;
      lastShift = Date.now();
      await page.waitForTimeout(150);
      continue;
    }
    // Nitrous once in top gear: when the shift button has not come back for a while after the last shift.
    if (shifts > 0 && Date.now() - lastShift > 2500 && !nitrous && (await tapIfShown(page, 'NitrousButton'))) {
      nitrous = true;
      await timeline.mark(page, `nitrous after ${shifts} shifts`);
    }
    await page.waitForTimeout(30);
  }
  if (shifts === 0) fail(currentStep, 'the end screen came without a single shift');
  const end = await status(page);
  await timeline.mark(page, `the end screen after ${shifts} shifts${nitrous ? ' and nitrous' : ''}`);

  currentStep = 'claim';
  await page.touchscreen.tap(end.claim.x, end.claim.y);
  // Won: the next level's start screen; lost: the same level's again (after its regeneration).
  await waitFor(page, 'claim: a start screen', kWaitSeconds, () => {
    const s = window.gearDash.status();
    return s.start !== null && !s.splash && s.claim === null && s.runnerZ < 0;
  });
  const next = await status(page);
  const won = next.level === level + 1;
  if (!won && next.level !== level) fail('claim', `level ${level} was claimed; the start screen is of level ${next.level}`);
  await timeline.mark(page, won ? `level ${next.level}'s start screen` : `lost: level ${level}'s start screen again`);
  return {level, next, won, steered};
}

// A level until it is won, at most three attempts (a lost race replays it); each attempt's timeline is printed.
async function winLevel(page, cdp, startStatus, timeline) {
  let s = startStatus;
  const name = timeline.name;
  for (let attempt = 1; attempt <= 3; ++attempt) {
    activeTimeline = timeline;
    const result = await playLevel(page, cdp, s, timeline);
    timeline.print();
    if (result.won) return result;
    s = result.next;
    timeline = new Timeline(`${name}, attempt ${attempt + 1}`);
  }
  fail('the level', `level ${s.level} not won in three attempts`);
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

// The page of the run, so a failure can keep what it showed and what was played, and the level being played.
let livePage = null;
let activeTimeline = null;
const failureDir = path.join(__dirname, '..', 'build', 'browser-test-failure');

// Beside the failure's screenshot, the play's recording (the page keeps it in memory), which
// `geardash --headless --replay FILE` plays back.
async function keepFailure(page) {
  if (!page) return;
  try {
    fs.mkdirSync(failureDir, {recursive: true});
    fs.writeFileSync(path.join(failureDir, 'screen.png'), await page.screenshot());
    const recording = await page.evaluate(() => window.gearDash.recording ? window.gearDash.recording() : null);
    if (recording) {
      fs.writeFileSync(path.join(failureDir, 'play.gdrec'), Buffer.from(recording, 'base64'));
      console.error(`browser-test: the failure's screenshot and recording are in ${failureDir}`);
    } else {
      console.error(`browser-test: the failure's screenshot is in ${failureDir} (the page keeps no recording)`);
    }
  } catch (e) {
    console.error(`browser-test: could not keep the failure: ${e.message}`);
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
    livePage = page;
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

    const cdp = await context.newCDPSession(page);
    const firstTimeline = new Timeline('first level, fresh record');
    // The picture of the run, taken mid-track.
    firstTimeline.onRun = async () => {
      await page.waitForTimeout(1500);
      const shot = await page.screenshot();
      if (pngLooksBlank(shot)) fail('screenshot', 'the picture is one colour');
      fs.mkdirSync(path.dirname(screenshot), {recursive: true});
      fs.writeFileSync(screenshot, shot);
    };
    const first = await winLevel(page, cdp, s, firstTimeline);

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
    // The claim saved the next level and the tutorial's end: a fresh record would say level 0 and no steps.
    if (record.levelIndex !== first.level + 1 || record.tutorialCompleted !== true)
      fail('the record in localStorage', `after the claim of level ${first.level} it is ${stored}`);
    await openGame(page, url, 'reload');
    const after = await status(page);
    if (after.tutorialSteps !== record.completedTutorialStepCount || after.money !== record.money ||
        after.level !== record.levelIndex)
      fail('reload keeps the record', `stored ${stored}, the game has ${JSON.stringify(after)}`);
    if (after.start === null) fail('reload keeps the record', 'the tutorial shows again instead of the start screen');
    const measuredAgain = await page.evaluate(() => window.gearDash.log.some((l) => l.includes('Benchmark Started')));
    if (measuredAgain) fail('reload keeps the record', 'the frame rate was measured again');
    console.log(`browser-test: after the reload the record still holds tutorial steps ${after.tutorialSteps}, ` +
                `money ${after.money}, level ${after.level}`);
    s = await reachStart(page, 'reload');

    // The next level on a slow phone: the CPU throttled through the debugging protocol.
    const slowCdp = await context.newCDPSession(page);
    await slowCdp.send('Emulation.setCPUThrottlingRate', {rate: 8});
    // Won or lost (it is played with the free car and no parts), it must reach the end screen and a start screen.
    const slowTimeline = new Timeline('second level, CPU throttled 8x');
    activeTimeline = slowTimeline;
    const slow = await playLevel(page, slowCdp, s, slowTimeline);
    slowTimeline.print();
    console.log(`browser-test: the throttled level was ${slow.won ? 'won' : 'lost'}`);
    await slowCdp.send('Emulation.setCPUThrottlingRate', {rate: 1});

    const errors = console_.filter((l) => l.startsWith('[error]') || l.startsWith('[pageerror]'));
    if (errors.length) fail('console', errors.join('\n'));
    await checkWithoutWebGl(url);
    console.log(`browser-test: passed; screenshot ${path.relative(process.cwd(), screenshot)}`);
  } catch (e) {
    // Our own failures name their step; anything else (a crashed page, a lost browser) gets the step it was at.
    console.error(`browser-test: FAILED at ${e.step ? e.message : currentStep + ': ' + (e.stack || e)}`);
    if (activeTimeline) activeTimeline.print();
    printConsole(console_);
    await keepFailure(livePage);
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
