// The web site's service worker: keeps the site's files in a store named by the release and
// answers from it, so that the page opens and runs offline once it has been visited. A new release
// comes with a new worker (this file differs): it fills its own store, takes over at once and
// removes the stores of earlier releases; the load after that shows the new release.
// scripts/web-site.py fills in STORE and FILES.
const STORE = "@STORE@";
const FILES = @FILES@;

self.addEventListener("install", (event) => {
  event.waitUntil(
    caches
      .open(STORE)
      // From the server, not from the browser's HTTP cache: the files of this release.
      .then((store) => store.addAll(FILES.map((file) => new Request(file, { cache: "reload" }))))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) =>
        Promise.all(
          names
            .filter((name) => name.startsWith("konverter-") && name !== STORE)
            .map((name) => caches.delete(name)),
        ),
      )
      .then(() => self.clients.claim()),
  );
});

// The site's own files from the store (the page at any address in the site's scope is the page);
// anything else as the network gives it.
self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    (async () => {
      const store = await caches.open(STORE);
      const hit =
        (await store.match(request, { ignoreSearch: true })) ??
        (request.mode === "navigate" ? await store.match("./") : undefined);
      return hit ?? fetch(request);
    })(),
  );
});
