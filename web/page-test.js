// The page's choice of analytics collector: the site's own meta tag, or ?analytics= naming the page's own origin;
// a link that names any other host (or tricks the parser) sends nothing there.
//   node web/page-test.js
'use strict';
const assert = require('assert');
const {gearDashCollector} = require('./page');

const page = 'https://play.example/game/index.html?x=1';
const site = 'https://play.example/collect';
const cases = [
  // [meta, ?analytics=, collector, ignored]
  ['', null, '', false],
  [site, null, site, false],
  [site, '/other-collector', 'https://play.example/other-collector', false],
  [site, 'https://play.example:443/in', 'https://play.example/in', false],
  ['', 'https://evil.example/in', '', true],
  [site, 'https://evil.example/in', site, true],
  [site, '//evil.example/in', site, true],
  [site, 'http://play.example/in', site, true],  // another scheme is another origin
  [site, 'https://play.example:8443/in', site, true],
  [site, 'https://play.example.evil.example/in', site, true],
  [site, 'https://play.example@evil.example/in', site, true],
  [site, 'data:text/plain,x', site, true],
  [site, 'http://[::1', site, true],  // not a URL
];
for (const [meta, override, url, ignored] of cases) {
  const got = gearDashCollector(meta, override, page);
  assert.deepStrictEqual(got, {url, ignored}, `meta ${JSON.stringify(meta)}, ?analytics=${override}`);
}
console.log(`page-test: ${cases.length} collector choices as expected`);
