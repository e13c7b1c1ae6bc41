// Shortens the program's JS glue in place with Debian's terser: local names and dead code (the build runs it after
// each link). Top-level names are kept: the page (web/page.js) and the code the program carries as JS text reach
// them by name. node web/minify.js build/web/site/geardash.js
'use strict';
const fs = require('fs');
const {minify} = require('terser');

async function main() {
  const file = process.argv[2];
  if (!file) throw new Error('usage: node web/minify.js FILE.js');
  const source = fs.readFileSync(file, 'utf8');
  const result = await minify(source, {compress: {passes: 2}, mangle: true, toplevel: false});
  if (!result.code) throw new Error(`terser gave nothing for ${file}`);
  fs.writeFileSync(file, result.code);
}

main().catch((e) => {
  console.error(`minify: ${e.message}`);
  process.exit(1);
});
