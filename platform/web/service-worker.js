// The page's files kept for use offline. The build writes into this script the list of the
// files it keeps and their version, a digest of them all (page_files.cmake), so that a changed
// file changes the script and the browser takes it for a new worker. Each version has a cache
// of its own, named by that digest, and a load is answered wholly from one version.
//
// A new version installs beside the old one and waits. It takes over at the next load after
// it is found: each page of the old version, once it has all of its files (its program
// started), tells the waiting worker so, and when every open page has told it, the worker
// takes over; pages already running keep what they have, and the next load is the new
// version's. With no page open it takes over at once.
'use strict';
const version = 'unbuilt';
const files = [];
const cacheName = 'rainfield-' + version;

// The digest of the files as the build made it: the SHA-256 of each file's name, a space and
// the hex SHA-256 of its bytes, a line each, in the list's order.
async function Digest(responses) {
  const Hex = function (buffer) {
    return [...new Uint8Array(buffer)].map(function (b) {
      return b.toString(16).padStart(2, '0');
    }).join('');
  };
  let lines = '';
  for (let i = 0; i < files.length; ++i) {
    const bytes = await responses[i].clone().arrayBuffer();
    lines += files[i] + ' ' + Hex(await crypto.subtle.digest('SHA-256', bytes)) + '\n';
  }
  return Hex(await crypto.subtle.digest('SHA-256', new TextEncoder().encode(lines)));
}

// The files, kept only if they are all of this version: a server half way through an update,
// or the browser's HTTP cache, would otherwise give two versions' files. They come from the
// HTTP cache where it has them, as the page has just loaded them, so that the first visit does
// not fetch them twice; and past it when those are not all of this version.
async function Fetch(mode) {
  const responses = await Promise.all(files.map(function (f) {
    return fetch(f, { cache: mode });
  }));
  const bad = responses.findIndex(function (r) { return !r.ok; });
  if (bad >= 0) throw new Error(files[bad] + ': ' + responses[bad].status);
  return (await Digest(responses)) === version ? responses : null;
}
self.addEventListener('install', function (e) {
  e.waitUntil((async function () {
    const responses = (await Fetch('default')) || (await Fetch('reload'));
    if (!responses) throw new Error('the files are not those of ' + version);
    const cache = await caches.open(cacheName);
    await Promise.all(files.map(function (f, i) { return cache.put(f, responses[i]); }));
    const open = await self.clients.matchAll({ type: 'window', includeUncontrolled: true });
    if (open.length === 0) await self.skipWaiting();
  })());
});

// The pages that have all their files, as they say (the page's "loaded"): the waiting worker
// takes over once every open page is among them. (The active worker is never told; its
// skipWaiting would do nothing.)
const loaded = new Set();
self.addEventListener('message', function (e) {
  if (e.data !== 'loaded' || !e.source) return;
  loaded.add(e.source.id);
  e.waitUntil((async function () {
    const open = await self.clients.matchAll({ type: 'window', includeUncontrolled: true });
    if (open.every(function (c) { return loaded.has(c.id); })) await self.skipWaiting();
  })());
});

// Taken over: the other versions' caches go, as no page still loads from them. (No claim of
// the pages open: the first page, loaded from the server, has what it needs, and a claim
// would drop a page from the browser's back-forward cache.)
self.addEventListener('activate', function (e) {
  e.waitUntil((async function () {
    const names = await caches.keys();
    await Promise.all(names.filter(function (n) {
      return n.startsWith('rainfield-') && n !== cacheName;
    }).map(function (n) { return caches.delete(n); }));
  })());
});

// The page's files from this version's cache, the page itself for any address in its folder
// (a query, the folder's own URL); anything else from the network.
self.addEventListener('fetch', function (e) {
  const request = e.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  const name = url.pathname.slice(scope.pathname.length);
  const file = request.mode === 'navigate' && (name === '' || name === 'index.html')
    ? 'index.html' : name;
  if (!files.includes(file)) return;
  e.respondWith(caches.open(cacheName).then(function (cache) {
    return cache.match(file);
  }).then(function (kept) {
    return kept || fetch(request);
  }));
});
