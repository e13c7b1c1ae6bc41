// The browser's recording replays natively: plays the start of a first level in headless Chromium by touch (BACK,
// start, a drag each way with the GL context lost and restored between them), takes the page's recording
// (gearDash.recording()), and replays it with the native program headless, which checks that it ends where the
// browser's play ended (frames, game time, the runner's position to the bit, the saved record). Exit 0 when it does.
//
//   node web/recording-test.js build/web/site build/asan/geardash [out.gdrec]
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const {execFileSync} = require('child_process');
const {chromium} = require('playwright-core');
const {serve} = require('./serve');

const [site, geardash, keep] = process.argv.slice(2);
const chromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';
const kWaitMs = 180000;

function fail(what) {
  console.error('recording-test: ' + what);
  process.exit(1);
}

async function waitFor(page, what, fn, arg) {
  try {
    return await page.waitForFunction(fn, arg, {timeout: kWaitMs, polling: 50});
  } catch (e) {
    fail(what + ': not within ' + kWaitMs / 1000 + ' s');
  }
}

async function main() {
  if (!site || !geardash) fail('usage: node web/recording-test.js SITE GEARDASH [out.gdrec]');
  const server = await new Promise((resolve, reject) => serve(site, '127.0.0.1', 0, resolve).on('error', reject));
  const browser = await chromium.launch({
    executablePath: chromiumPath, headless: true, timeout: kWaitMs,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
  });
  let bytes;
  try {
    const context = await browser.newContext({viewport: {width: 390, height: 844}, deviceScaleFactor: 3,
                                              hasTouch: true, isMobile: true});
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', {type, touchPoints: points});
    await page.goto(`http://127.0.0.1:${server.address().port}/`, {timeout: kWaitMs});
    await waitFor(page, 'the game runs', () => document.body.dataset.state === 'running');
    await waitFor(page, 'the first screen takes a tap', () => {
      const s = window.gearDash.status();
      return s && !s.splash && (s.start || s.back);
    });
    let s = await page.evaluate(() => window.gearDash.status());
    if (!s.start) {
      await page.touchscreen.tap(s.back.x, s.back.y);
      await waitFor(page, 'BACK leads to the start screen', () => window.gearDash.status().start !== null);
      s = await page.evaluate(() => window.gearDash.status());
    }
    await page.touchscreen.tap(s.start.x, s.start.y);
    await waitFor(page, 'the run begins', (z) => window.gearDash.status().runnerZ > z + 2, s.runnerZ);
    // A drag right, a hold, a drag left, at the browser's own frame times; between them the GL context is lost for a
    // second and given back, which must change nothing the native replay (that loses nothing) does not also reach.
    const y = 500;
    for (const [from, to] of [[150, 300], [300, 120]]) {
      if (from === 300) {
        await page.evaluate(() => {
          window.loseGl = document.getElementById('canvas').getContext('webgl2').getExtension('WEBGL_lose_context');
          window.loseGl.loseContext();
        });
        await page.waitForTimeout(1000);
        await page.evaluate(() => window.loseGl.restoreContext());
        await waitFor(page, 'the GL context comes back', () => window.gearDash.log.some((l) => l.includes('GL context came back')));
      }
      await touch('touchStart', [{x: from, y, id: 1}]);
      for (let i = 1; i <= 10; ++i) {
        await touch('touchMove', [{x: from + (to - from) * i / 10, y, id: 1}]);
        await page.waitForTimeout(40);
      }
      await page.waitForTimeout(300);
      await touch('touchEnd', []);
      await page.waitForTimeout(500);
    }
    await page.waitForTimeout(2000);
    const text = await page.evaluate(() => window.gearDash.recording());
    if (!text) fail('gearDash.recording() gave nothing');
    bytes = Buffer.from(text, 'base64');
  } finally {
    await browser.close();
    server.close();
  }

  const file = keep || path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'gd-recording-')), 'browser.gdrec');
  fs.writeFileSync(file, bytes);
  console.log(`recording-test: the browser recorded ${bytes.length} bytes (${file})`);
  let out;
  try {
    out = execFileSync(geardash, ['--headless', '--replay', file, '--log-level', 'warning'],
                       {encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe']});
  } catch (e) {
    fail(`the native replay of ${file} did not end where the browser's play ended (exit ${e.status}):\n` +
         (e.stdout || '') + (e.stderr || ''));
  }
  console.log('recording-test: the native replay ends where the browser\'s play ended' + (out ? '\n' + out : ''));
}

main().catch((e) => fail(String(e && e.stack || e)));
