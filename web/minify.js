// Shortens JS with Debian's terser: local names and dead code. The build runs it on the program's JS glue after each
// link (in place) and on the page's script as it copies it to the site. Top-level names are kept: the page and the
// code the program carries as JS text reach them by name.
//   node web/minify.js FILE.js [OUT.js]
'use strict';
const fs = require('fs');
const {minify} = require('terser');

async function main() {
  const [file, out = file] = process.argv.slice(2);
  if (!file) throw new Error('usage: node web/minify.js FILE.js [OUT.js]');
  const source = fs.readFileSync(file, 'utf8');
  const result = await minify(source, {compress: {passes: 2}, mangle: true, toplevel: false});
  if (!result.code) throw new Error(`terser gave nothing for ${file}`);
  fs.writeFileSync(out, result.code);
}

main().catch((e) => {
  console.error(`minify: ${e.message}`);
  process.exit(1);
});
