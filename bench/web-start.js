// The browser build's start as a phone sees it (390 x 844 at DPR 3, headless Chromium, WebGL in software): the time
// to the first tap of a first visit (a fresh browser profile: everything from the network, and the first frame-rate
// measurement under the splash) and of a later visit (the same profile, served by the service worker), each split
// into download, compile, start and splash; the median, minimum and maximum of each over the runs.
//   make web && node bench/web-start.js [build/web/site] [--runs 5]
'use strict';
const path = require('path');
const webDir = path.join(__dirname, '..', 'web');
const {chromium} = require(require.resolve('playwright-core', {paths: [webDir]}));
const {serve} = require(path.join(webDir, 'serve'));
const {untilTappable, startSplit} = require(path.join(webDir, 'start-timing'));

const args = process.argv.slice(2);
const runsAt = args.indexOf('--runs');
const runs = runsAt >= 0 ? Number(args[runsAt + 1]) : 5;
const site = path.resolve(args.find((a, i) => !a.startsWith('--') && (i === 0 || args[i - 1] !== '--runs')) ||
                          path.join(__dirname, '..', 'build', 'web', 'site'));
const kTimeoutMs = 180000;
const kPhone = {viewport: {width: 390, height: 844}, deviceScaleFactor: 3, hasTouch: true, isMobile: true};
const kParts = ['download', 'compile', 'start', 'splash', 'tappable'];

async function timedStart(page, url) {
  await page.goto(url, {timeout: kTimeoutMs});
  await page.waitForFunction(() => document.body.dataset.state !== 'loading', null, {timeout: kTimeoutMs});
  if ((await page.evaluate(() => document.body.dataset.state)) !== 'running')
    throw new Error('the page shows: ' + (await page.evaluate(() => document.body.innerText.trim())));
  return startSplit(page, await untilTappable(page, kTimeoutMs));
}

function summary(name, splits) {
  const line = kParts.map((part) => {
    const v = splits.map((s) => s[part]).sort((a, b) => a - b);
    return `${part === 'tappable' ? 'first tap' : part} ${v[Math.floor(v.length / 2)]} (${v[0]}-${v[v.length - 1]})`;
  });
  return `${name} (${splits.length} runs, ms, median (min-max)): ${line.join(', ')}`;
}

async function main() {
  if (!(runs >= 1)) throw new Error('--runs wants a number of at least 1');
  const server = await new Promise((resolve, reject) => serve(site, '127.0.0.1', 0, resolve).on('error', reject));
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, timeout: kTimeoutMs,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
  });
  const first = [], later = [];
  try {
    for (let run = 0; run < runs; ++run) {
      const context = await browser.newContext(kPhone);
      const page = await context.newPage();
      first.push(await timedStart(page, url));
      // The later visit once the offline copy is whole, as a player's next day's start finds it.
      // Polled from here: waitForFunction would take the async check's promise for a yes.
      for (const end = Date.now() + kTimeoutMs; ; await page.waitForTimeout(100)) {
        if (Date.now() > end) throw new Error('the offline copy was not complete in time');
        const whole = await page.evaluate(async () => {
          const registration = await navigator.serviceWorker.getRegistration();
          return !!(registration && registration.active && registration.active.state === 'activated') &&
                 (await caches.keys()).some((k) => /^geardash-[0-9a-f]{16}$/.test(k));
        });
        if (whole) break;
      }
      const again = await timedStart(page, url);
      if (!again.offline) throw new Error('the later visit was not served by the service worker');
      later.push(again);
      await context.close();
      process.stderr.write(`web-start: run ${run + 1}: first visit ${first[run].tappable} ms, later ${again.tappable} ms\n`);
    }
  } finally {
    await browser.close();
    server.close();
  }
  console.log(summary('first visit', first));
  console.log(summary('later visit', later));
}

main().catch((e) => {
  console.error(`web-start: ${e.stack || e}`);
  process.exit(1);
});
