// The development server under hostile paths: a malformed escape, a NUL, a climb out of the folder and a plain
// miss each get their answer, and the server still answers a good request after them.
//   node web/serve-test.js
'use strict';
const assert = require('assert');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const {serve} = require('./serve');

const root = fs.mkdtempSync(path.join(os.tmpdir(), 'gd-serve-'));
fs.writeFileSync(path.join(root, 'index.html'), '<!doctype html>ok');
fs.writeFileSync(path.join(os.tmpdir(), 'gd-serve-outside.txt'), 'outside');

function get(port, rawPath) {
  return new Promise((resolve, reject) => {
    // The raw path goes out as written: no client-side normalising.
    const req = http.request({host: '127.0.0.1', port, path: rawPath, method: 'GET'}, (res) => {
      let body = '';
      res.on('data', (d) => (body += d));
      res.on('end', () => resolve({status: res.statusCode, body}));
    });
    req.on('error', reject);
    req.end();
  });
}

serve(root, '127.0.0.1', 0, async (server) => {
  const port = server.address().port;
  try {
    const cases = [
      ['/%E0%A4%A', 400],
      ['/%', 400],
      ['/a%00b', 400],
      ['/..%2f..%2fgd-serve-outside.txt', 403],
      ['/missing.js', 404],
      ['/', 200],
    ];
    for (const [p, status] of cases) {
      const r = await get(port, p);
      assert.strictEqual(r.status, status, `${p}: ${r.status} ${r.body}`);
      if (status === 403 || status === 404) assert.ok(!r.body.includes('outside'), p);
    }
    console.log(`serve-test: ${cases.length} paths answered as expected`);
  } catch (e) {
    console.error('serve-test: ' + e.message);
    process.exitCode = 1;
  } finally {
    server.close();
    fs.rmSync(root, {recursive: true, force: true});
  }
});
