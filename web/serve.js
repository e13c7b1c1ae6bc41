// Serves the browser build: node web/serve.js [folder] [--host 127.0.0.1] [--port 8080].
// Used by `make serve` and by the browser test. Sends the right types for .wasm and .data. The browser keeps the
// files but asks again on each load (no-cache with an ETag): a reload gets the latest build, or a short "not
// modified" and the wasm code it compiled last time.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');
const os = require('os');

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.webmanifest': 'application/manifest+json', '.svg': 'image/svg+xml',
  '.png': 'image/png',
};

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
      const headers = {
        'Content-Type': types[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-cache',
        'ETag': `"${stat.size.toString(16)}-${Math.floor(stat.mtimeMs).toString(16)}"`,
      };
      if (req.headers['if-none-match'] === headers.ETag) {
        res.writeHead(304, headers).end();
        return;
      }
      fs.readFile(file, (readErr, body) => {
        if (readErr) {
          res.writeHead(500, {'Content-Type': 'text/plain'}).end(`cannot read ${url}: ${readErr.message}`);
          return;
        }
        res.writeHead(200, headers).end(body);
      });
    });
  });
  server.listen(port, host, () => onReady && onReady(server));
  return server;
}

module.exports = {serve};

if (require.main === module) {
  const args = process.argv.slice(2);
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
