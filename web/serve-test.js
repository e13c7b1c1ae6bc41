// The server's encodings and caching, against a folder of its own: the precompressed copy the browser accepts,
// the file itself otherwise or when the copy is stale, an ETag per encoding, and hostile requests: a malformed
// escape, a NUL, a climb out of the folder and a plain miss each get their answer, and a good request after them.
//   node web/serve-test.js
'use strict';
const assert = require('assert');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const {serve, precompress} = require('./serve');

function get(port, target, headers = {}, method = 'GET') {
  return new Promise((resolve, reject) => {
    // A raw path: http.get would normalise "/../" away before the server saw it.
    const req = http.request({host: '127.0.0.1', port, path: target, headers, method}, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks)}));
    });
    req.on('error', reject);
    req.end();
  });
}

function decoded(res) {
  const encoding = res.headers['content-encoding'];
  if (encoding === 'br') return zlib.brotliDecompressSync(res.body);
  if (encoding === 'gzip') return zlib.gunzipSync(res.body);
  return res.body;
}

async function main() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'gd-serve-test-'));
  const secret = path.join(path.dirname(dir), path.basename(dir) + '-secret.txt');
  const server = await new Promise((resolve) => serve(dir, '127.0.0.1', 0, resolve));
  try {
    const port = server.address().port;
    const script = Buffer.from('console.log("gear dash");\n'.repeat(200));
    fs.writeFileSync(path.join(dir, 'geardash.js'), script);
    fs.writeFileSync(path.join(dir, 'icon.png'), Buffer.from([1, 2, 3]));
    fs.writeFileSync(secret, 'not served');
    const sizes = precompress(dir);
    assert.deepStrictEqual(sizes.map((s) => s.name), ['geardash.js'], 'only files worth compressing');
    assert.ok(sizes[0].br < sizes[0].gzip && sizes[0].gzip < sizes[0].raw);

    const cases = [
      {accept: 'gzip, deflate, br', encoding: 'br'},
      {accept: 'gzip', encoding: 'gzip'},
      {accept: 'br;q=0, gzip;q=0.5', encoding: 'gzip'},
      {accept: '*', encoding: 'br'},
      {accept: '*, br;q=0', encoding: 'gzip'},
      {accept: 'identity', encoding: undefined},
      {accept: undefined, encoding: undefined},
      {accept: 'br;q=nonsense, ;;;, ,', encoding: undefined},
      {accept: 'br'.repeat(1000), encoding: undefined},
    ];
    const tags = new Set();
    for (const c of cases) {
      const res = await get(port, '/geardash.js', c.accept === undefined ? {} : {'Accept-Encoding': c.accept});
      assert.strictEqual(res.status, 200, c.accept);
      assert.strictEqual(res.headers['content-encoding'], c.encoding, c.accept);
      assert.strictEqual(res.headers['content-type'], 'text/javascript; charset=utf-8', c.accept);
      assert.strictEqual(res.headers['vary'], 'Accept-Encoding', c.accept);
      assert.strictEqual(Number(res.headers['content-length']), res.body.length, c.accept);
      assert.ok(decoded(res).equals(script), c.accept);
      tags.add(`${c.encoding}:${res.headers.etag}`);
      // The tag of one encoding revalidates that encoding only.
      const again = await get(port, '/geardash.js', {'Accept-Encoding': c.accept || '', 'If-None-Match': res.headers.etag});
      assert.strictEqual(again.status, 304, c.accept);
    }
    assert.strictEqual(new Set([...tags].map((t) => t.split(':')[1])).size, 3, 'one ETag per encoding');
    const brTag = (await get(port, '/geardash.js', {'Accept-Encoding': 'br'})).headers.etag;
    assert.strictEqual((await get(port, '/geardash.js', {'Accept-Encoding': 'gzip', 'If-None-Match': brTag})).status,
                       200);

    const head = await get(port, '/geardash.js', {'Accept-Encoding': 'br'}, 'HEAD');
    assert.strictEqual(head.status, 200);
    assert.strictEqual(head.body.length, 0);
    assert.strictEqual(head.headers['content-encoding'], 'br');

    // A rebuilt file whose copies are older is sent as it is, never an old build's copy.
    const newer = Buffer.from('console.log("rebuilt");\n');
    fs.writeFileSync(path.join(dir, 'geardash.js'), newer);
    const future = new Date(Date.now() + 60000);
    fs.utimesSync(path.join(dir, 'geardash.js'), future, future);
    const fresh = await get(port, '/geardash.js', {'Accept-Encoding': 'br, gzip'});
    assert.strictEqual(fresh.headers['content-encoding'], undefined);
    assert.ok(fresh.body.equals(newer));

    const png = await get(port, '/icon.png', {'Accept-Encoding': 'br'});
    assert.strictEqual(png.headers['content-encoding'], undefined);
    assert.strictEqual(png.headers['vary'], undefined);

    for (const target of ['/../' + path.basename(secret), '/%2e%2e/' + path.basename(secret), '/%2e%2e%2f' +
                          path.basename(secret)]) {
      const res = await get(port, target, {'Accept-Encoding': 'br'});
      assert.ok(res.status === 403 || res.status === 404, `${target}: ${res.status}`);
      assert.ok(!res.body.toString().includes('not served'), target);
    }
    assert.strictEqual((await get(port, '/missing.js', {'Accept-Encoding': 'br'})).status, 404);
    for (const [target, status] of [['/%E0%A4%A', 400], ['/%', 400], ['/a%00b', 400], ['/icon.png', 200]])
      assert.strictEqual((await get(port, target)).status, status, target);
    console.log('serve-test: ok');
  } finally {
    server.close();
    fs.rmSync(dir, {recursive: true, force: true});
    fs.rmSync(secret, {force: true});
  }
}

main().catch((e) => {
  console.error('serve-test: FAILED\n' + (e.stack || e));
  process.exit(1);
});
