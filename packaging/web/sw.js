"use strict";
// Keeps one version of Kelumo for loads without the network. Its own name
// is that version's (sw.<hash>.js): the page registers the worker of the
// version it is, once its program runs, and the new worker takes over from
// the old one and drops the old files. The page itself comes from the
// server whenever the server answers with a page of this site within
// PATIENCE, so that a new version is taken on the next load; otherwise
// (no answer, a slow one, an error, another page) the kept one. The
// program's files, named by their content, come from here. Each copy of the
// site on a server (its scope) keeps its own files.

const VERSION = self.location.pathname.split("/").pop().replace(/\.js$/, "");
const SCOPE = " " + self.registration.scope;
const KEPT = "kelumo-" + VERSION + SCOPE;
const PATIENCE = 2000;
const FILES = /* @FILES@ */ [];
const PICTURES = /* @PICTURES@ */ [];

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(KEPT);
    // The page must be the one that names this worker: a page of another
    // version on the server by now would be kept beside files it does not
    // load. Those the page fetched itself are here already: it names this
    // cache as KEPT does and puts them in as they come, before it registers
    // this worker. The others are in the browser's cache, from that load.
    // One kept already is not asked for again.
    let page = await cache.match("index.html");
    if (!page || !(await page.clone().text()).includes('data-sw="' + VERSION + '.js"')) {
      page = await fetch("index.html", { cache: "no-cache" });
      if (!page.ok || !(await page.clone().text()).includes('data-sw="' + VERSION + '.js"'))
        throw new Error("index.html is not of " + VERSION);
      await cache.put("index.html", page);
    }
    const splash = new URL(self.location.href).searchParams.get("splash");
    for (const name of FILES.concat(PICTURES.includes(splash) ? [splash] : [])) {
      if (!(await cache.match(name)))
        await cache.add(name);
    }
    await self.skipWaiting();
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith("kelumo-") && name.endsWith(SCOPE) && name !== KEPT)
        await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

function isPage(request, url) {
  return request.mode === "navigate" || url.pathname.endsWith("/") || url.pathname.endsWith("/index.html");
}

// The server's page, when it is one of this site's (a page of this or
// another version names its worker); the kept one when the server says it
// is unchanged (304 to its ETag).
async function sitePage(request, kept) {
  const tag = kept.headers.get("ETag");
  const reply = await fetch(request.url, { cache: "no-store", headers: tag ? { "If-None-Match": tag } : {} });
  if (reply.status === 304)
    return kept;
  const type = reply.headers.get("Content-Type") || "";
  if (!reply.ok || !type.startsWith("text/html") ||
      !/data-sw="sw\.[0-9a-f]{12}\.js"/.test(await reply.clone().text()))
    throw new Error("not a page of this site: " + reply.status + " " + type);
  return reply;
}

async function page(request) {
  const kept = await caches.match("index.html", { cacheName: KEPT });
  if (!kept)
    return fetch(request);
  const patience = new Promise((resolve) => setTimeout(resolve, PATIENCE, null));
  const served = await Promise.race([sitePage(request, kept).catch(() => null), patience]);
  return served || kept;
}

self.addEventListener("fetch", (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== "GET" || url.origin !== self.location.origin)
    return;
  if (isPage(request, url)) {
    event.respondWith(page(request));
    return;
  }
  event.respondWith((async () => {
    const kept = await caches.match(request, { cacheName: KEPT, ignoreSearch: true, ignoreVary: true });
    return kept || fetch(request);
  })());
});
