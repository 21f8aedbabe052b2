"use strict";
// Keeps one version of Kelumo for loads without the network. Its own name
// is that version's (sw.<hash>.js): the page registers the worker of the
// version it is, once its program runs, and the new worker takes over from
// the old one and drops the old files. The page itself comes from the
// server whenever the server answers, so that a new version is taken on
// the next load; the program's files, named by their content, come from
// here.

const VERSION = self.location.pathname.split("/").pop().replace(/\.js$/, "");
const KEPT = "kelumo-" + VERSION;
const FILES = /* @FILES@ */ [];
const PICTURES = /* @PICTURES@ */ [];

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    // The page must be the one that names this worker: a page of another
    // version on the server by now would be kept beside files it does not
    // load.
    const page = await fetch("index.html", { cache: "no-cache" });
    if (!page.ok || !(await page.clone().text()).includes('data-sw="' + VERSION + '.js"'))
      throw new Error("index.html is not of " + VERSION);
    const splash = new URL(self.location.href).searchParams.get("splash");
    const cache = await caches.open(KEPT);
    // All in the browser's cache already, from the load that registered it.
    await cache.addAll(FILES.concat(PICTURES.includes(splash) ? [splash] : []));
    await cache.put("index.html", page);
    await self.skipWaiting();
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith("kelumo-") && name !== KEPT)
        await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

function isPage(request, url) {
  return request.mode === "navigate" || url.pathname.endsWith("/") || url.pathname.endsWith("/index.html");
}

self.addEventListener("fetch", (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== "GET" || url.origin !== self.location.origin)
    return;
  if (isPage(request, url)) {
    event.respondWith(fetch(request).catch(async () => {
      const kept = await caches.match("index.html", { cacheName: KEPT });
      if (kept)
        return kept;
      throw new TypeError("no network, and no page kept");
    }));
    return;
  }
  event.respondWith((async () => {
    const kept = await caches.match(request, { cacheName: KEPT, ignoreSearch: true, ignoreVary: true });
    return kept || fetch(request);
  })());
});
