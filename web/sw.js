// Keeps Gear Dash playable without a network: the page, the program, the content and the icons of one build in a
// cache of that build's own, served from there first. The build's stamp below is written when the site is built
// (web/stamp-build.cmake: a digest of the files), so a new build is a new worker.
//
// Updates: a new build's worker installs beside the running one and fills its own cache; the page that found it
// keeps running the build it started with, and the next start is served from the new cache. Each page is served
// from one build only, the one its start was served from, so a program never meets another build's content.
'use strict';
const BUILD = '@GD_BUILD@';
const PREFIX = 'geardash-';
const CACHE = PREFIX + BUILD;
const NEWEST = PREFIX + 'newest';  // which cache a start is served from: the newest that holds a whole build
const FILES = ['index.html', 'page.js', 'geardash.js', 'geardash.wasm', 'geardash.data', 'manifest.webmanifest',
               'icon.svg', 'icon-192.png', 'icon-512.png', 'icon-maskable-512.png'];
const root = new URL('./', self.location).href;
const servedFrom = new Map();  // page (client id) -> the cache its start was served from

// Only a whole build counts: the newest mark moves once every file is in.
self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    await cache.addAll(FILES);
    const marks = await caches.open(NEWEST);
    await marks.put(root + 'newest', new Response(CACHE));
  })());
});

// Once no page runs an older build, its cache goes.
self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith(PREFIX) && name !== CACHE && name !== NEWEST) await caches.delete(name);
  })());
});

async function newestCache() {
  const marks = await caches.open(NEWEST);
  const mark = await marks.match(root + 'newest');
  const name = mark ? await mark.text() : CACHE;
  return (await caches.has(name)) ? name : CACHE;
}

// The site's file a request asks for ("" for the start page), or null for anything else.
function fileOf(request) {
  const url = new URL(request.url);
  const path = (url.origin + url.pathname).slice(root.length);
  if (request.mode === 'navigate') return path === '' || path === 'index.html' ? 'index.html' : null;
  return !url.search && FILES.includes(path) ? path : null;
}

async function serve(event, file) {
  const navigation = event.request.mode === 'navigate';
  let name = !navigation && servedFrom.get(event.clientId);
  if (!name) {
    name = await newestCache();
    servedFrom.set(navigation ? event.resultingClientId : event.clientId, name);
  }
  const hit = await (await caches.open(name)).match(root + file);
  return hit || fetch(event.request);
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  // Only this site's own files; whatever else the page asks (analytics, remote settings) goes to the network as is.
  if (request.method !== 'GET' || !request.url.startsWith(root)) return;
  const file = fileOf(request);
  if (file) event.respondWith(serve(event, file));
});

// The page asks which build it runs (window.gearDash.build()).
self.addEventListener('message', (event) => {
  if (!event.data || event.data.type !== 'build' || !event.ports[0]) return;
  const name = (event.source && servedFrom.get(event.source.id)) || null;
  event.ports[0].postMessage({build: name ? name.slice(PREFIX.length) : null});
});
