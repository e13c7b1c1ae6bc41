// Serves the browser build: node web/serve.js [folder] [--host 127.0.0.1] [--port 8080].
//                   node web/serve.js --precompress folder   (make web: writes each file's .br and .gz beside it)
// Used by `make serve` and by the browser test. Sends the right types for .wasm and .data. The browser keeps the
// files but asks again on each load (no-cache with an ETag): a reload gets the latest build, or a short "not
// modified" and the wasm code it compiled last time. As a CDN does, it sends the brotli or gzip copy made at build
// time when the browser accepts it (Vary: Accept-Encoding, an ETag per encoding), and the file itself otherwise or
// when the copy is missing or older than the file.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');
const os = require('os');
const zlib = require('zlib');

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.webmanifest': 'application/manifest+json', '.svg': 'image/svg+xml',
  '.png': 'image/png',
};

// Precompressed copies, best first: the file name's suffix and the Content-Encoding it is sent with.
const encodings = [{name: 'br', suffix: '.br'}, {name: 'gzip', suffix: '.gz'}];
const compressible = new Set(['.html', '.js', '.wasm', '.data', '.webmanifest', '.svg']);

// The encodings an Accept-Encoding header allows, as a set of names ("br;q=0" refuses br). Whatever the header
// holds, the answer is a set: an unknown or malformed part is left out, never an error.
function acceptedEncodings(header) {
  const accepted = new Set();
  const refused = new Set();
  if (typeof header !== 'string' || header.length > 1024) return accepted;
  for (const part of header.split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    const weight = q === undefined ? 1 : Number(q.slice(2));
    if (!name || !Number.isFinite(weight)) continue;
    (weight > 0 ? accepted : refused).add(name.trim());
  }
  if (accepted.has('*')) for (const e of encodings) if (!refused.has(e.name)) accepted.add(e.name);
  for (const name of refused) accepted.delete(name);
  return accepted;
}

// Writes `<file>.br` (quality 11) and `<file>.gz` (level 9) beside every file worth compressing under `root`.
function precompress(root) {
  const sizes = [];
  for (const name of fs.readdirSync(root)) {
    const file = path.join(root, name);
    if (!compressible.has(path.extname(name)) || !fs.statSync(file).isFile()) continue;
    const body = fs.readFileSync(file);
    const br = zlib.brotliCompressSync(body, {
      params: {
        [zlib.constants.BROTLI_PARAM_QUALITY]: 11,
        [zlib.constants.BROTLI_PARAM_SIZE_HINT]: body.length,
        [zlib.constants.BROTLI_PARAM_LGWIN]: 24,
      },
    });
    const gz = zlib.gzipSync(body, {level: 9});
    fs.writeFileSync(file + '.br', br);
    fs.writeFileSync(file + '.gz', gz);
    sizes.push({name, raw: body.length, gzip: gz.length, br: br.length});
  }
  return sizes;
}

function serve(root, host, port, onReady) {
  root = path.resolve(root);
  const server = http.createServer((req, res) => {
    // A path that is not valid percent-encoding, or holds a NUL, is a bad request, never an uncaught exception.
    let url;
    try {
      url = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    } catch (e) {
      url = null;
    }
    if (url === null || url.includes('\0')) {
      res.writeHead(400, {'Content-Type': 'text/plain'}).end('bad request: the path is not a valid URL path');
      return;
    }
    const file = path.join(root, url.endsWith('/') ? url + 'index.html' : url);
    if (!file.startsWith(root + path.sep) && file !== root) {
      res.writeHead(403).end('forbidden');
      return;
    }
    fs.stat(file, (err, stat) => {
      if (err || !stat.isFile()) {
        res.writeHead(404, {'Content-Type': 'text/plain'}).end('not found: ' + url);
        return;
      }
      const ext = path.extname(file);
      const headers = {
        'Content-Type': types[ext] || 'application/octet-stream',
        'Cache-Control': 'no-cache',
      };
      let send = file;
      let tag = `${stat.size.toString(16)}-${Math.floor(stat.mtimeMs).toString(16)}`;
      if (compressible.has(ext)) {
        headers['Vary'] = 'Accept-Encoding';
        const accepted = acceptedEncodings(req.headers['accept-encoding']);
        for (const e of encodings) {
          if (!accepted.has(e.name)) continue;
          let copy = null;
          try {
            copy = fs.statSync(file + e.suffix);
          } catch (_) {
            continue;
          }
          if (!copy.isFile() || copy.mtimeMs < stat.mtimeMs) continue;  // a stale copy of an older build
          send = file + e.suffix;
          headers['Content-Encoding'] = e.name;
          tag += '-' + e.name;
          break;
        }
      }
      headers['ETag'] = `"${tag}"`;
      if (req.headers['if-none-match'] === headers.ETag) {
        res.writeHead(304, headers).end();
        return;
      }
      fs.readFile(send, (readErr, body) => {
        if (readErr) {
          res.writeHead(500, {'Content-Type': 'text/plain'}).end(`cannot read ${url}: ${readErr.message}`);
          return;
        }
        headers['Content-Length'] = body.length;
        res.writeHead(200, headers).end(req.method === 'HEAD' ? undefined : body);
      });
    });
  });
  server.listen(port, host, () => onReady && onReady(server));
  return server;
}

module.exports = {serve, precompress, acceptedEncodings};

if (require.main === module) {
  const args = process.argv.slice(2);
  if (args[0] === '--precompress') {
    if (!args[1] || !fs.existsSync(args[1])) {
      console.error(`serve: --precompress needs the build folder (got ${args[1] || 'nothing'})`);
      process.exit(1);
    }
    for (const s of precompress(args[1]))
      console.log(`web: ${s.name.padEnd(14)} ${String(s.raw).padStart(9)} bytes, ${String(s.gzip).padStart(9)} gzip, ` +
                  `${String(s.br).padStart(9)} brotli`);
    process.exit(0);
  }
  const option = (name, fallback) => {
    const i = args.indexOf(name);
    return i >= 0 ? args.splice(i, 2)[1] : fallback;
  };
  const host = option('--host', '127.0.0.1');
  const port = Number(option('--port', '8080'));
  const root = args[0] || path.join(__dirname, '..', 'build', 'web', 'site');
  if (!fs.existsSync(path.join(root, 'geardash.js'))) {
    console.error(`serve: no build in ${root}; run \`make web\` first`);
    process.exit(1);
  }
  serve(root, host, port, () => {
    console.log(`Gear Dash: http://${host}:${port}/  (serving ${root}; Ctrl-C stops)`);
    if (host === '127.0.0.1' || host === 'localhost') {
      const lan = Object.values(os.networkInterfaces()).flat().find((a) => a && a.family === 'IPv4' && !a.internal);
      console.log('To try it on a phone on the same network: make serve HOST=0.0.0.0, then open ' +
                  `http://${lan ? lan.address : '<this machine\'s address>'}:${port}/ on the phone.`);
      console.log('(Browsers allow sound and vibration there; installing to the home screen needs https.)');
    }
  }).on('error', (e) => {
    console.error(`serve: cannot listen on ${host}:${port}: ${e.message}`);
    process.exit(1);
  });
}
