// The browser test: serves the build, plays it in Debian's headless Chromium through playwright-core as a phone
// (390 x 844 CSS pixels at 3 device pixels each, touch, a notch of 47 px and a gesture bar of 34 px), and fails
// with a message naming the step that went wrong. A fresh record plays a whole level through the page's real input
// path (the tutorial's first view, start, steering by touch, the on-screen joystick into a ring, shift taps on the
// big button's spot and a nitrous tap, the end screen, the claim); mid-race the GL context is lost and given back,
// and the race must go on from where it stood; before that the page is hidden mid-race (the game pauses, a tap resumes
// it after a countdown), and a lost level's money and keys must survive a reload. Every screen of the level is checked for controls under the notch or
// the gesture bar. Then the network goes: the reload starts from the service worker's copy, must keep the record,
// and the next level is played offline with the CPU throttled. Last, a deploy: a changed build on the same origin
// is seen at the second start after it, not the first; the manifest and installability are checked there. Each start's time to the first tap is printed, split into download, compile,
// start and splash; a failure keeps its screenshot and the play's recording in build/browser-test-failure/
// (play.gdrec replays with `geardash --headless --replay`). With --native, the first level's recording (the hidden
// page and the lost GL context in it) is replayed by the native program, which loses nothing: it must end where
// the browser ended (frames, game time, the runner's position to the bit, the saved record with the race's result).
//   node web/browser-test.js build/web/site [--native build/asan/geardash] [--screenshot FILE]
//   # the screenshot by default in build/web/web-screenshot.png
// (make docs copies that picture to docs/web-screenshot.png)
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const {execFileSync} = require('child_process');
const zlib = require('zlib');
const {chromium} = require('playwright-core');
const {serve} = require('./serve');
const {untilTappable, startSplit, describeSplit} = require('./start-timing');

const args = process.argv.slice(2);
const site = path.resolve(args[0] || path.join(__dirname, '..', 'build', 'web', 'site'));
const shotAt = args.indexOf('--screenshot');
// Under build/, so a run leaves the checkout as it was; make docs takes the tracked copy in docs/ from here.
const screenshot = path.resolve(shotAt >= 0 ? args[shotAt + 1] : path.join(__dirname, '..', 'build', 'web', 'web-screenshot.png'));
const nativeAt = args.indexOf('--native');
const native = nativeAt >= 0 ? path.resolve(args[nativeAt + 1]) : null;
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

// An async predicate (one that asks the service worker or the caches) is polled from here: waitForFunction takes
// the promise it returns for a truthy answer and would end at once.
async function waitFor(page, step, seconds, predicate, arg) {
  currentStep = step;
  try {
    if (predicate.constructor.name !== 'AsyncFunction')
      return await page.waitForFunction(predicate, arg, {timeout: seconds * 1000, polling: 50});
    for (const end = Date.now() + seconds * 1000; Date.now() < end; await page.waitForTimeout(50)) {
      const value = await page.evaluate(predicate, arg).catch(() => false);  // a navigation may be under way
      if (value) return value;
    }
    throw new Error('timed out');
  } catch (e) {
    const status = await page.evaluate(() => window.gearDash && window.gearDash.status()).catch(() => null);
    fail(step, `not within ${seconds} s (status ${JSON.stringify(status)})`);
  }
}

const status = (page) => page.evaluate(() => window.gearDash.status());
// The result platform: whether the runner walks freely, the cheapest ring it can pay for and a pulsing pad's scale.
const platform = (page) => page.evaluate(() => JSON.parse(Module.ccall('gd_platform', 'string', [], [])));
const button = (page, name) => page.evaluate((n) => window.gearDash.button(n), name);

// The phone's notch and gesture bar, in CSS pixels (Chromium's safe-area emulation feeds env(safe-area-inset-*)).
const kSafeArea = {top: 47, bottom: 34};
const kPhone = {viewport: {width: 390, height: 844}, deviceScaleFactor: 3, hasTouch: true, isMobile: true};

// No button and no UI text the last frame drew may reach into the notch or the gesture bar.
async function checkSafeArea(page, where) {
  currentStep = `safe area: ${where}`;
  const {boxes, height} = await page.evaluate(() => ({
    boxes: JSON.parse(Module.ccall('gd_layout', 'string', [], [])),
    height: document.getElementById('canvas').clientHeight,
  }));
  // What lies wholly off the screen (a view sliding out) is not under anything.
  const bottom = height - kSafeArea.bottom;
  const inside = boxes.filter((b) => b.w > 0 && b.h > 0 && ((b.y < kSafeArea.top - 0.5 && b.y + b.h > 0) ||
                                                            (b.y + b.h > bottom + 0.5 && b.y < height)));
  if (inside.length)
    fail(currentStep, 'under the notch or the gesture bar: ' +
         inside.map((b) => `${b.kind} ${b.name} y ${b.y.toFixed(1)}-${(b.y + b.h).toFixed(1)}`).join(', '));
  if (!boxes.some((b) => b.kind === 'button')) fail(currentStep, 'no button drawn to check');
  return boxes.length;
}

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
  // The time counts from the navigation to the moment the first tap is taken.
  currentStep = step + ': the start screen (or the first tutorial view) shows';
  const ms = await untilTappable(page, kWaitSeconds * 1000).catch(async () => {
    fail(currentStep, `not within ${kWaitSeconds} s (status ${JSON.stringify(await status(page).catch(() => null))})`);
  });
  const s = await status(page);
  const what = s.start !== null ? 'the start screen' : 'the tutorial\'s first view (BACK)';
  console.log(`browser-test: ${step}: ${what} interactive after ${ms} ms (${s.time.toFixed(1)} s of game time at ` +
              `${(s.frame / Math.max(s.time, 0.001)).toFixed(0)} frames/s)`);
  console.log(`browser-test: ${step}: ${describeSplit(await startSplit(page, ms))}`);
  return ms;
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

// START's place once the start screen shows with no splash over it, and still does a moment later.
async function settledStart(page, step) {
  for (let tries = 0; tries < 20; ++tries) {
    await waitFor(page, step + ': START shows, no splash over it', kWaitSeconds, () => {
      const s = window.gearDash.status();
      return s.start !== null && !s.splash;
    });
    await page.waitForTimeout(300);
    const s = await status(page);
    if (s.start !== null && !s.splash) return s.start;
  }
  fail(step, 'START kept being covered');
}

// Taps a button that shows, and says whether it did.
async function tapIfShown(page, name) {
  const at = await button(page, name);
  if (!at) return false;
  await page.touchscreen.tap(at.x, at.y);
  return true;
}

// Hides the page as a browser does (visibilityState and hidden, then the event); false shows it again. The frames
// go on here, so a game that only waits for missing frames would still be caught running.
async function setPageHidden(page, hidden) {
  await page.evaluate((h) => {
    Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => (h ? 'hidden' : 'visible')});
    Object.defineProperty(document, 'hidden', {configurable: true, get: () => h});
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

// Mid-race the page is hidden for 1.5 s: the game clock stands still over the frames; shown again, a tap on the
// pause screen resumes the race after its 3-2-1.
async function hideMidRace(page, timeline) {
  currentStep = 'hide the page mid-race';
  await setPageHidden(page, true);
  const a = await status(page);
  if (!a.paused) fail(currentStep, `the game did not pause (status ${JSON.stringify(a)})`);
  await page.waitForTimeout(1500);
  const b = await status(page);
  if (b.time !== a.time) fail(currentStep, `the game clock ran from ${a.time} to ${b.time} s while hidden`);
  await setPageHidden(page, false);
  await timeline.mark(page, `hidden 1.5 s: the game clock stood at ${a.time.toFixed(3)} s over ${b.frame - a.frame} frames`);
  currentStep = 'a tap resumes the race after the countdown';
  if (!(await tapIfShown(page, 'PauseOverlay'))) fail(currentStep, 'the pause screen does not show');
  const tapped = Date.now();
  await waitFor(page, currentStep, kWaitSeconds, () => !window.gearDash.status().paused);
  const countdown = Date.now() - tapped;
  const c = await status(page);
  if (countdown < 1500 || c.time - b.time > 0.1)
    fail(currentStep, `resumed ${countdown} ms after the tap, the clock at ${c.time} s (stood at ${b.time} s)`);
  await waitFor(page, 'the race goes on', kWaitSeconds, (t) => window.gearDash.status().time > t + 0.5, c.time);
  await timeline.mark(page, `resumed ${countdown} ms after the tap`);
}

// A whole level through the page's real input path: start, steer by touch, walk into a ring with the on-screen
// joystick by touch, the race with taps on the shift and nitrous buttons, the end screen, the claim, and the next
// level's start screen. The tutorial's OK is tapped wherever it shows. Returns the start status.
async function playLevel(page, cdp, startStatus, timeline) {
  const level = startStatus.level;
  // The start screen the caller saw may have had a splash laid over it since (a level's loading screen comes a
  // frame after the screen under it): START is taken where it shows once nothing covers it.
  const startAt = await settledStart(page, `level ${level}: the start screen`);
  await timeline.mark(page, `level ${level}: the start screen`);
  await checkSafeArea(page, 'the start screen');
  await page.touchscreen.tap(startAt.x, startAt.y);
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
  await checkSafeArea(page, 'the run');
  if (timeline.onRun) await timeline.onRun();

  // The run ends by itself on the result platform; the tutorial may stop it with a view to close.
  currentStep = 'the run reaches the result platform';
  const deadline = Date.now() + kWaitSeconds * 1000;
  while (!(await platform(page)).free) {
    if (Date.now() > deadline) fail(currentStep, `not within ${kWaitSeconds} s (status ${JSON.stringify(await status(page))})`);
    // The fourth gate the runner cannot pay for restarts the level: start again and keep to the other side.
    if (await tapIfShown(page, 'StartButton')) {
      await timeline.mark(page, 'the level restarted (four gates refused): start again, steering left');
      const z = (await status(page)).runnerZ;
      await waitFor(page, 'the run begins again', kWaitSeconds, (z0) => window.gearDash.status().runnerZ > z0 + 2, z);
      await touch(cdp, 'touchStart', [{x: 200, y, id: 4}]);
      for (let i = 1; i <= 12; ++i) {
        await touch(cdp, 'touchMove', [{x: 200 - i * 12, y, id: 4}]);
        await page.waitForTimeout(30);
      }
      await page.waitForTimeout(300);
      await touch(cdp, 'touchEnd', []);
      continue;
    }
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

  // The race: close the tutorial's race step if it shows, shift whenever the button allows, nitrous once. The thumb
  // stays on the big button's spot, where it first lit up: every gear, the last one (which only the gear-up button
  // takes) included, shifts from there.
  currentStep = 'the race';
  let shifts = 0, nitrous = false, raceSeen = false, lastShift = 0, spot = null;
  // What the thumb sees in one look: the big button, the gear-up button and the car's gear.
  const shiftState = () => page.evaluate(() => ({
    big: window.gearDash.button('ShiftButton'),
    up: window.gearDash.button('GearUpButton'),
    gear: JSON.parse(Module.ccall('gd_platform', 'string', [], [])).gear,
  }));
  for (const end = Date.now() + kWaitSeconds * 1000; ;) {
    if (Date.now() > end) fail(currentStep, `no end screen within ${kWaitSeconds} s (${shifts} shifts)`);
    if (timeline.noShift) {
      if ((await status(page)).claim) break;
      if (!(await tapIfShown(page, 'OkButton'))) await page.waitForTimeout(100);
      continue;
    }
    const shift = await shiftState();
    if (shift.big && !spot) spot = shift.big;
    if (spot && (shift.big || shift.up)) {
      if (!raceSeen) {
        // Before the first shift: a tap that lands as the page is hidden goes to the pause screen, as a player's would.
        raceSeen = true;
        await timeline.mark(page, 'the race: the shift button shows');
        await checkSafeArea(page, 'the race');
        if (timeline.onRace) {
          await timeline.onRace();
          continue;
        }
      }
      await page.touchscreen.tap(spot.x, spot.y);
      ++shifts;
      // Frame by frame in the page: the gear rises when the shift's glide ends, which is when the next one is due.
      currentStep = `the tap on the big button's spot shifts from gear ${shift.gear}`;
      await page.waitForFunction((g) => {
        const p = JSON.parse(Module.ccall('gd_platform', 'string', [], []));
        return p.gear > g && (p.gear >= p.gears || window.gearDash.button('ShiftButton') !== null ||
                              window.gearDash.button('GearUpButton') !== null);
      }, shift.gear, {timeout: kWaitSeconds * 1000, polling: 'raf'}).catch(() => fail(currentStep, 'it did not'));
      currentStep = 'the race';
      lastShift = Date.now();
      continue;
    }
    if ((await status(page)).claim) break;
    if (await tapIfShown(page, 'OkButton')) {
      await page.waitForTimeout(300);
      continue;
    }
    // Nitrous once in top gear: when the shift button has not come back for a while after the last shift.
    if (shifts > 0 && Date.now() - lastShift > 2500 && !nitrous && (await tapIfShown(page, 'NitrousButton'))) {
      nitrous = true;
      await timeline.mark(page, `nitrous after ${shifts} shifts`);
    }
    await page.waitForTimeout(30);
  }
  if (!timeline.noShift) {
    if (shifts === 0) fail(currentStep, 'the end screen came without a single shift');
    const {gear, gears} = await platform(page);
    if (gears === 0 || gear !== gears) fail(currentStep, `the big button's spot reached gear ${gear} of ${gears}`);
  }
  const end = await status(page);
  await timeline.mark(page, `the end screen after ${shifts} shifts${nitrous ? ' and nitrous' : ''}`);
  await page.waitForTimeout(1200);  // the end screen slides in
  await checkSafeArea(page, 'the end screen');
  const said = await page.evaluate(() => JSON.parse(Module.ccall('gd_layout', 'string', [], []))
      .filter((b) => b.kind === 'text' && /Title|Coach|RaceTime|Margin/.test(b.name)).map((b) => b.text).join(' | '));
  await timeline.mark(page, `the end screen says: ${said}`);
  timeline.said = said;
  const awake = await page.evaluate(() => window.gearDash.wakeLock());
  if (awake.held || awake.playing) fail('wake lock', `still held on the end screen: ${JSON.stringify(awake)}`);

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

// A level until it is won, at most five attempts (a lost race replays it; on a loaded machine's slow frames a race is
// won or lost by a tenth of a second); each attempt's timeline is printed.
async function winLevel(page, cdp, startStatus, timeline) {
  let s = startStatus;
  const name = timeline.name;
  for (let attempt = 1; attempt <= 5; ++attempt) {
    activeTimeline = timeline;
    const result = await playLevel(page, cdp, s, timeline);
    timeline.print();
    if (result.won) return result;
    // A first-time player's replay may open on the tutorial's overview once its camera has moved: look again
    // after that, and go back to the start screen if it shows.
    await page.waitForTimeout(2500);
    s = await reachStart(page, `${name}, attempt ${attempt + 1}`);
    timeline = new Timeline(`${name}, attempt ${attempt + 1}`);
  }
  fail('the level', `level ${s.level} not won in five attempts`);
}

// Headless Chromium asks before it keeps the screen awake; a phone's browser grants it to a visible page.
async function grantWakeLock(browser) {
  const session = await browser.newBrowserCDPSession();
  await session.send('Browser.setPermission', {permission: {name: 'screen-wake-lock'}, setting: 'granted'});
  await session.detach();
}

// The GL context goes mid-race, as on a phone under memory pressure: the game must stand still while it is gone
// (no frame, no game time), draw again once it is back, and the race go on from where it stood.
async function loseContextMidRace(page) {
  currentStep = 'GL context lost mid-race';
  await page.evaluate(() => {
    window.loseGl = document.getElementById('canvas').getContext('webgl2').getExtension('WEBGL_lose_context');
    window.loseGl.loseContext();
  });
  await waitFor(page, currentStep + ': the game notices', 30,
                () => window.gearDash.log.some((l) => l.includes('GL context was lost')));
  const during = await status(page);
  await page.waitForTimeout(1500);
  const later = await status(page);
  if (later.frame !== during.frame || later.time !== during.time || later.runnerZ !== during.runnerZ)
    fail(currentStep, `the game went on without its context: ${JSON.stringify(during)} then ${JSON.stringify(later)}`);
  currentStep = 'GL context restored mid-race';
  await page.evaluate(() => window.loseGl.restoreContext());
  await waitFor(page, currentStep + ': the renderer makes its objects again', 30,
                () => window.gearDash.log.some((l) => l.includes('GL context came back')));
  await waitFor(page, currentStep + ': the frames go on', 60, (f) => window.gearDash.status().frame > f + 10, later.frame);
  if (pngLooksBlank(await page.screenshot())) fail(currentStep, 'the picture after the restore is one colour');
  // The lost context paused the game as a hidden page does: a tap goes on after the countdown.
  currentStep = 'GL context restored: a tap resumes the race';
  if (!(await tapIfShown(page, 'PauseOverlay'))) fail(currentStep, 'the pause screen does not show');
  await waitFor(page, currentStep, kWaitSeconds, () => !window.gearDash.status().paused);
  const after = await status(page);
  if (Math.abs(after.time - during.time) > 0.1)
    fail(currentStep, `the clock moved from ${during.time} to ${after.time} s while the context was away`);
  console.log(`browser-test: the GL context was lost at frame ${during.frame} (${during.time.toFixed(2)} s of game ` +
              `time), nothing moved for 1.5 s, and frame ${after.frame} is drawn again`);
}

// The browser's play so far (the first level: hidden mid-race, its GL context lost and restored) replayed by the
// native program, which neither hides nor loses a context: ending where the browser ended, frame for frame and with
// the same saved record, says the race finished as a play without the loss does.
async function replayNatively(page, raceEnd) {
  currentStep = 'the first level replayed natively';
  if (!fs.existsSync(native)) fail(currentStep, `no native program at ${native}`);
  const bytes = Buffer.from(await page.evaluate(() => window.gearDash.recording()), 'base64');
  const file = path.join(__dirname, '..', 'build', 'web', 'first-level.gdrec');
  fs.writeFileSync(file, bytes);
  try {
    execFileSync(native, ['--headless', '--replay', file, '--log-level', 'warning'],
                 {encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'], timeout: kWaitSeconds * 1000});
  } catch (e) {
    fail(currentStep, `${path.relative(process.cwd(), file)} did not end where the browser's play ended (exit ` +
         `${e.status}):\n${e.stdout || ''}${e.stderr || ''}`);
  }
  console.log(`browser-test: the first level's play (${bytes.length} bytes; the race hidden and its GL context ` +
              `lost and restored ended "${raceEnd}") replays natively to the same end, frames, game time, the ` +
              'runner and the saved record alike');
}

// A deploy to the same origin: a player who has the old build cached gets it on the next start (the new one is
// fetched meanwhile) and the new one on the start after. On a browser profile of its own (as an installed app has
// one), where the manifest and installability are checked too.
async function checkDeployAndInstall(console_) {
  currentStep = 'deploy: set-up';
  const deployed = fs.mkdtempSync(path.join(os.tmpdir(), 'geardash-deploy-'));
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'geardash-profile-'));
  fs.cpSync(site, deployed, {recursive: true});
  const server = await new Promise((resolve, reject) => serve(deployed, '127.0.0.1', 0, resolve).on('error', reject));
  const url = `http://127.0.0.1:${server.address().port}/`;
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath, headless: true, timeout: kWaitSeconds * 1000, ...kPhone, args: kBrowserArgs,
  });
  try {
    const page = context.pages()[0] || await context.newPage();
    livePage = page;
    page.on('console', (m) => console_.push(`[${m.type()}] ${m.text()}`));
    page.on('pageerror', (e) => console_.push(`[pageerror] ${e.message}`));
    const start = async (what) => {
      currentStep = `deploy: ${what}`;
      await page.goto(url, {timeout: kWaitSeconds * 1000});
      await waitFor(page, currentStep, kWaitSeconds, () => document.body.dataset.state === 'running');
        return page.evaluate(async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        const mark = await (await caches.open('geardash-newest')).match(new URL('newest', location.href).href);
        return {build: await window.gearDash.build(), deploy: document.querySelector('meta[name="deploy"]') !== null,
                newest: mark ? await mark.text() : null, caches: await caches.keys(),
                waiting: !!(registration && registration.waiting)};
      });
    };
    await start('first visit');
    await waitFor(page, 'deploy: the first build is kept', kWaitSeconds, async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      return !!(registration && registration.active && registration.active.state === 'activated');
    });
    await checkManifest(page, url);
    const old = await start('the old build from its cache');
    if (!old.build || old.deploy) fail(currentStep, `served ${JSON.stringify(old)}`);

    // The new build: a changed page, stamped as the build step stamps one.
    const index = path.join(deployed, 'index.html');
    fs.writeFileSync(index, fs.readFileSync(index, 'utf8').replace('<title>', '<meta name="deploy" content="2">\n<title>'));
    execFileSync('cmake', ['-DSITE=' + deployed, '-DTEMPLATE=' + path.join(__dirname, 'sw.js'),
                           '-P', path.join(__dirname, 'stamp-build.cmake')], {stdio: 'ignore'});
    const next = await start('the next start after the deploy');
    if (next.build !== old.build || next.deploy) fail(currentStep, `expected the old build ${old.build}, got ${JSON.stringify(next)}`);
    // The new worker has filled its cache and marked it the newest: that is what the next start is served from.
    await waitFor(page, 'deploy: the new build is fetched in the background', kWaitSeconds, async (oldBuild) => {
      const registration = await navigator.serviceWorker.getRegistration();
      const mark = await (await caches.open('geardash-newest')).match(new URL('newest', location.href).href);
      const newest = mark ? await mark.text() : '';
      return !!(registration && registration.waiting) && newest !== '' && newest !== 'geardash-' + oldBuild &&
             (await caches.keys()).includes(newest);
    }, old.build);
    const newer = await start('the start after that');
    if (!newer.build || newer.build === old.build || !newer.deploy)
      fail(currentStep, `expected the new build, got ${JSON.stringify(newer)} (old ${old.build})`);
    console.log(`browser-test: deploy: build ${old.build} on the start after the deploy, ${newer.build} on the one after`);
  } finally {
    await context.close().catch(() => {});
    server.closeAllConnections();
    server.close();
    fs.rmSync(deployed, {recursive: true, force: true});
    fs.rmSync(profile, {recursive: true, force: true});
  }
}

// The size a PNG says it has (its IHDR), or null when it is none.
function pngSize(buffer) {
  if (buffer.length < 24 || buffer.toString('ascii', 1, 4) !== 'PNG') return null;
  return `${buffer.readUInt32BE(16)}x${buffer.readUInt32BE(20)}`;
}

// Installable as a phone app: the manifest's fields, icons that are what they say, and Chromium's own verdict.
async function checkManifest(page, url) {
  currentStep = 'the manifest';
  const manifest = await page.evaluate(async () => (await fetch(document.querySelector('link[rel=manifest]').href)).json());
  const splash = JSON.parse(fs.readFileSync(path.join(__dirname, '..', 'assets', 'Scenes', 'Main.scene.json'), 'utf8'));
  const splashColour = findSplashColour(splash);
  const problems = [];
  if (manifest.display !== 'fullscreen' && manifest.display !== 'standalone') problems.push(`display ${manifest.display}`);
  if (manifest.orientation !== 'portrait') problems.push(`orientation ${manifest.orientation}`);
  if (new URL(manifest.start_url, url).href !== url) problems.push(`start_url ${manifest.start_url}`);
  for (const key of ['theme_color', 'background_color'])
    if (String(manifest[key]).toLowerCase() !== splashColour) problems.push(`${key} ${manifest[key]}, the splash is ${splashColour}`);
  for (const [size, purpose] of [['192x192', 'any'], ['512x512', 'any'], ['512x512', 'maskable']]) {
    const icon = (manifest.icons || []).find((i) => i.sizes === size && (i.purpose || 'any').split(' ').includes(purpose));
    if (!icon) {
      problems.push(`no ${purpose} icon of ${size}`);
      continue;
    }
    const bytes = Buffer.from(await page.evaluate(async (src) => Array.from(new Uint8Array(
        await (await fetch(src)).arrayBuffer())), new URL(icon.src, url).href));
    if (pngSize(bytes) !== size) problems.push(`${icon.src} is ${pngSize(bytes)}, not ${size}`);
  }
  const session = await page.context().newCDPSession(page);
  const {installabilityErrors} = await session.send('Page.getInstallabilityErrors');
  for (const e of installabilityErrors) problems.push(`not installable: ${e.errorId} ${e.errorArguments.map((a) => a.value).join(' ')}`);
  if (problems.length) fail(currentStep, problems.join('; '));
  console.log(`browser-test: the manifest: ${manifest.display}, ${manifest.orientation}, icons 192/512/maskable, ` +
              `colours ${splashColour} as the splash; Chromium finds the page installable`);
}

// The splash's colour as the scene authors it.
function findSplashColour(node) {
  if (Array.isArray(node)) {
    for (const child of node) {
      const found = findSplashColour(child);
      if (found) return found;
    }
    return null;
  }
  if (!node || typeof node !== 'object') return null;
  if (node.name === 'SplashView') {
    const image = (node.components || []).find((c) => c.type === 'Image');
    if (image) return String(image.color).toLowerCase();
  }
  return findSplashColour(node.objects || node.children || []);
}

// No GPU here: WebGL 2 through the software renderer; sound waits for a gesture, as a phone's browser has it.
const kBrowserArgs = ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
                      '--autoplay-policy=user-gesture-required'];

function launch(extraArgs) {
  return chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    timeout: kWaitSeconds * 1000,
    args: [...kBrowserArgs, ...extraArgs],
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
    const context = await browser.newContext(kPhone);
    context.setDefaultTimeout(kWaitSeconds * 1000);
    const page = await context.newPage();
    livePage = page;
    page.on('console', (m) => console_.push(`[${m.type()}] ${m.text()}`));
    page.on('pageerror', (e) => console_.push(`[pageerror] ${e.message}`));
    await grantWakeLock(browser);
    // The notch and the gesture bar, for every page of this tab.
    const cdp = await context.newCDPSession(page);
    await cdp.send('Emulation.setSafeAreaInsetsOverride', {insets: kSafeArea});

    // A fresh record: the first visit also measures the frame rate under the splash.
    await openGame(page, url, 'first visit');
    // A normal start says nothing alarming: no error, no warning, nothing from a library or the browser's WebGL.
    const startLines = console_.slice();
    const loud = startLines.filter((l) => /^\[(error|warning|pageerror)\]/.test(l));
    if (loud.length) fail('the console of a normal start', loud.join('\n'));
    console.log(`browser-test: first visit: ${startLines.length} console lines to the first tap, none an error or a ` +
                'warning');
    const size = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      return {w: c.width, h: c.height, cssW: c.clientWidth, ratio: devicePixelRatio};
    });
    // The drawing buffer takes the device's pixels, at most two per CSS pixel (a phone's fill rate).
    if (size.w !== Math.round(size.cssW * Math.min(size.ratio, 2))) fail('pixel ratio', `canvas ${JSON.stringify(size)}`);
    let s = await reachStart(page, 'first visit');

    const firstTimeline = new Timeline('first level, fresh record');
    // The picture of the run, taken mid-track.
    firstTimeline.onRun = async () => {
      await page.waitForTimeout(1500);
      const shot = await page.screenshot();
      if (pngLooksBlank(shot)) fail('screenshot', 'the picture is one colour');
      fs.mkdirSync(path.dirname(screenshot), {recursive: true});
      fs.writeFileSync(screenshot, shot);
    };
    firstTimeline.onRun = ((shot) => async () => {
      await shot();
      currentStep = 'the wake lock while playing';
      await waitFor(page, currentStep, 30, () => window.gearDash.wakeLock().held);
    })(firstTimeline.onRun);
    firstTimeline.onRace = async () => {
      await hideMidRace(page, firstTimeline);
      await loseContextMidRace(page);
    };
    const first = await winLevel(page, cdp, s, firstTimeline);
    if (native) await replayNatively(page, firstTimeline.said);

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
    // The network goes: the reload must start from the service worker's copy of this build.
    currentStep = 'the offline copy';
    await waitFor(page, 'the offline copy is complete', kWaitSeconds, async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      return !!(registration && registration.active) && (await caches.keys()).some((k) => /^geardash-[0-9a-f]{16}$/.test(k));
    });
    await context.setOffline(true);
    await openGame(page, url, 'reload offline');
    if (!await page.evaluate(() => window.gearDash.build())) fail('reload offline', 'the page was not served by the service worker');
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
    console.log(`browser-test: the throttled level was ${slow.won ? 'won' : 'lost'}, offline`);
    await slowCdp.send('Emulation.setCPUThrottlingRate', {rate: 1});
    await context.setOffline(false);

    // A lost level's money and keys are the player's (the replay starts from them): a reload must find them. The
    // throttled level, if it was lost, or else one raced without a single shift.
    let lost = slow;
    if (slow.won) {
      const idle = new Timeline('third level, never shifting');
      idle.noShift = true;
      activeTimeline = idle;
      lost = await playLevel(page, slowCdp, slow.next, idle);
      idle.print();
      if (lost.won) fail('a race without a shift', 'was won');
    }
    const kept = lost.next;
    await openGame(page, url, 'reload after a lost level');
    const back = await status(page);
    if (back.money !== kept.money || back.keys !== kept.keys || back.level !== kept.level)
      fail('a lost level survives a reload', `before the reload ${JSON.stringify(kept)}, after it ${JSON.stringify(back)}`);
    console.log(`browser-test: after a lost level and a reload: money ${back.money}, keys ${back.keys}, level ${back.level}`);

    await checkWithoutWebGl(url);
    await checkDeployAndInstall(console_);
    const errors = console_.filter((l) => l.startsWith('[error]') || l.startsWith('[pageerror]'));
    if (errors.length) fail('console', errors.join('\n'));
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
