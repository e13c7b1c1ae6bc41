// Where a start's time to the first tap goes, for the browser test and bench/web-start.js: the page's and the
// game's own marks (window.gearDash.timeline) and the browser's resource timing, split into download (the last of
// the page's files in), compile (the wasm compiled, counted from the start of its download), start (to the first
// frame: instantiation, the runtime, the content loaded into the scene) and splash (the designed loading screen, to
// the first tap).
'use strict';

const kFiles = ['geardash.js', 'geardash.wasm', 'geardash.data'];

// Waits until the game takes a tap: the start screen or, on a fresh record, the tutorial's first view with its BACK
// button, shown and at rest for 250 ms (in the first frames a button can be tappable before the splash covers it,
// and BACK slides in). Returns the milliseconds from the navigation to the moment it came to rest.
async function untilTappable(page, timeoutMs) {
  const handle = await page.waitForFunction(() => {
    const s = window.gearDash.status();
    const button = s && !s.splash && (s.start || s.back);
    const key = button ? `${s.start ? 'start' : 'back'} ${button.x.toFixed(0)} ${button.y.toFixed(0)}` : null;
    const now = performance.now();
    if (!window.steady || window.steady.key !== key) window.steady = {key, since: now};
    return key !== null && now - window.steady.since >= 250 ? window.steady.since : false;
  }, null, {timeout: timeoutMs, polling: 50});
  return Math.round(await handle.jsonValue());
}

// The split of a start that became tappable after `tappable` ms: {download, compile, start, splash, tappable,
// offline, marks}, marks being every step in ms from the navigation.
async function startSplit(page, tappable) {
  const t = await page.evaluate((files) => {
    const out = Object.assign({}, window.gearDash.timeline);
    for (const e of performance.getEntriesByType('resource')) {
      const name = e.name.replace(/^.*\//, '');
      if (files.includes(name) && !out[name]) out[name] = [Math.round(e.startTime), Math.round(e.responseEnd)];
    }
    const nav = performance.getEntriesByType('navigation')[0];
    out.document = nav ? Math.round(nav.responseEnd) : 0;
    out.offline = !!navigator.serviceWorker.controller;
    return out;
  }, kFiles);
  const download = Math.max(t.document, ...kFiles.map((f) => (t[f] ? t[f][1] : 0)));
  const compiled = t.wasm || download;
  return {
    download,
    compile: Math.max(0, compiled - (t['geardash.wasm'] ? t['geardash.wasm'][0] : 0)),
    compiledAt: compiled,
    start: t.frame - Math.max(download, compiled),
    splash: tappable - t.frame,
    tappable,
    offline: t.offline,
    marks: t,
  };
}

// One line of it, as the browser test prints each start.
function describeSplit(split) {
  const t = split.marks;
  const parts = [];
  for (const file of kFiles)
    if (t[file]) parts.push(`${file} ${t[file][0]}-${t[file][1]}`);
  for (const [name, label] of [['page', 'page script'], ['data', 'data in'], ['script', 'geardash.js run'],
                               ['wasm', 'wasm compiled'], ['runtime', 'runtime ready'], ['booted', 'content loaded'],
                               ['frame', 'first frame'], ['splash hidden', 'splash hidden']]) {
    if (t[name] !== undefined) parts.push(`${label} ${t[name]}`);
  }
  return `first tap after ${split.tappable} ms${split.offline ? ' (from the offline copy)' : ''}: download ` +
         `${split.download} ms, compile ${split.compile} ms (done at ${split.compiledAt}), start ${split.start} ms, ` +
         `splash ${split.splash} ms; ms from the navigation: ${parts.join(', ')}`;
}

module.exports = {untilTappable, startSplit, describeSplit};
