// konverter's web site (build/web/site) in headless Chromium, served by a static server on
// 127.0.0.1 that each test starts on a port of its own (a new origin, with nothing stored): an
// installable app, its service worker, offline use, a new release replacing the old one. Run by
// scripts/test-web.sh: node --test tests/web/site.test.mjs
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import path from "node:path";
import { test } from "node:test";
import {
  SESSION,
  copy,
  ended,
  golden,
  launch,
  loadLimit,
  openToPrompt,
  pageUrl,
  paste,
  pressPaste,
  programOutput,
  readmeTranscript,
  serve,
  testBrowser,
  transcript,
  typedAhead,
  waiting,
  watchPage,
  withCheckedPage,
} from "./browser.mjs";

const site = path.resolve(process.env.KONVERTER_SITE ?? "build/web/site");
const t = golden.texts;
const browser = testBrowser();

// Opens the site at a server of its own; at the end checks that every request stayed on the
// site's origin and that nothing went wrong in the page.
async function withSite(body, root = () => site) {
  const server = await serve(root);
  try {
    await withCheckedPage(browser(), `${server.origin}/`, (page) => body(page, server), {
      requests: (requests) => {
        const away = requests.filter((r) => !r.startsWith(`${server.origin}/`));
        assert.deepEqual(away, [], "requests left the site's origin");
      },
    });
  } finally {
    await server.close();
  }
}

// Waits until the site's worker controls the page and has its store; returns the stores' names.
async function controlled(page) {
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 30000 });
  return page.evaluate(() => caches.keys());
}

const footer = (page) => page.$eval("footer", (f) => f.textContent);

async function reload(page) {
  await page.reload({ timeout: loadLimit });
  await waiting(page);
}

test("the site is an installable app: no installability errors, a manifest without errors", () =>
  withSite(async (page) => {
    const cdp = await page.createCDPSession();
    const manifest = await cdp.send("Page.getAppManifest");
    assert.deepEqual(manifest.errors, []);
    const fields = JSON.parse(manifest.data);
    assert.equal(fields.name, "Pelmorastik konverter");
    assert.equal(fields.lang, "et");
    assert.equal(fields.display, "standalone");
    const sizes = fields.icons.filter((i) => i.type === "image/png").map((i) => i.sizes);
    assert.deepEqual(sizes, ["192x192", "512x512"]);
    await controlled(page);
    const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
    assert.deepEqual(installabilityErrors, []);
    // The icons are PNG images of their stated sizes.
    for (const size of [192, 512]) {
      const png = readFileSync(path.join(site, `icon-${size}.png`));
      assert.equal(png.subarray(1, 4).toString(), "PNG");
      assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [size, size]);
    }
    const csp = await page.$eval("meta[http-equiv=Content-Security-Policy]", (m) => m.content);
    assert.match(csp, /default-src 'none'/);
    for (const own of ["manifest-src", "worker-src", "img-src"]) {
      assert.match(csp, new RegExp(`${own} 'self'(;|$)`));
    }
    assert.doesNotMatch(csp, /unsafe-inline|data:|https?:|\*/);
  }));

test("offline after the first visit: the README's session typed key by key, and pasted, from the first frame with the prompt: status 1", () =>
  withSite(async (page, server) => {
    assert.equal((await controlled(page)).length, 1);
    await copy(page, SESSION);
    const before = server.asked.length;
    await page.setOfflineMode(true);
    let { loaded } = await openToPrompt(page, `${server.origin}/`);
    assert.equal(await transcript(page), t.banner + t.askQuantity);
    for (const keys of ["5", "KB", "B", "N"]) {
      await page.keyboard.type(keys);
      await page.keyboard.press("Enter");
      await waiting(page);
    }
    await loaded;
    await ended(page);
    assert.equal(await transcript(page), readmeTranscript);
    assert.equal((await programOutput(page)).status, 1);
    ({ loaded } = await openToPrompt(page, `${server.origin}/`));
    await pressPaste(page);
    await loaded;
    await ended(page);
    assert.equal(await transcript(page), typedAhead, "pasted");
    assert.equal((await programOutput(page)).status, 1, "pasted");
    // Nothing the page asked for reached the server. After a navigation the browser itself looks
    // for a new worker (sw.js), outside the page's offline mode, at a moment of its own: offline
    // that look fails and changes nothing, so whether it came yet is no part of the verdict.
    // Any address in the site's scope is the page, offline too.
    await page.goto(`${server.origin}/start?from=app`, { timeout: loadLimit });
    await waiting(page);
    assert.equal(await transcript(page), t.banner + t.askQuantity);
    const asked = server.asked.slice(before).filter((file) => file !== "/sw.js");
    assert.deepEqual(asked, [], "the server was asked while offline");
    await page.setOfflineMode(false);
  }));

test("a new release at the same address replaces the old within two loads; the old store goes", async () => {
  // The next release: the same site made again with another version.
  const next = path.resolve("build/web/site-next");
  execFileSync("python3", [
    "scripts/web-site.py",
    "99.0.0",
    "build/web/obj/konverter.js",
    "build/web/obj/konverter.wasm",
    next,
  ]);
  let root = site;
  await withSite(
    async (page) => {
      const [old] = await controlled(page);
      const version = (await footer(page)).match(/konverter (\S+)/)[1];
      root = next;
      const shown = [];
      for (let load = 1; load <= 2; load++) {
        await reload(page);
        shown.push(await footer(page));
        // The new worker takes over and removes the old store (the browser looks for it after the
        // load, at a moment of its own: a busy machine may take seconds).
        await page.waitForFunction(
          (old) => caches.keys().then((k) => !k.includes(old)),
          { timeout: 120000 },
          old,
        );
      }
      assert.match(shown[1], /konverter 99\.0\.0 /, `two loads showed ${shown}`);
      assert.notEqual(version, "99.0.0");
      const stores = await page.evaluate(() => caches.keys());
      assert.equal(stores.length, 1);
      assert.match(stores[0], /^konverter-99\.0\.0-/);
      assert.notEqual(stores[0], old);
    },
    () => root,
  );
});

test("the single page registers no service worker, from file:// or from a web server", async () => {
  const server = await serve(() => path.resolve("build/web"));
  try {
    const single = [pageUrl("build/web/konverter.html"), `${server.origin}/konverter.html`];
    for (const address of single) {
      const page = await browser().newPage();
      // Counts the page's attempts to register a worker (from file:// there is no worker API).
      await page.evaluateOnNewDocument(() => {
        window.registrations = 0;
        const container = navigator.serviceWorker;
        if (container) {
          const register = container.register.bind(container);
          container.register = (...args) => {
            window.registrations++;
            return register(...args);
          };
        }
      });
      await page.goto(address, { timeout: loadLimit });
      await waiting(page);
      assert.equal(await page.evaluate(() => window.registrations), 0, address);
      await page.close();
    }
    assert.ok(!server.asked.includes("/sw.js"));
  } finally {
    await server.close();
  }
});

test("as an installed app, in its own window, on a 390x844 phone screen in dark: a screenshot", async () => {
  const server = await serve(() => site);
  const app = await launch({ app: `${server.origin}/` });
  try {
    const [page] = await app.pages();
    const { problems } = watchPage(page);
    await page.setViewport({
      width: 390,
      height: 844,
      isMobile: true,
      hasTouch: true,
      deviceScaleFactor: 2,
    });
    await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "dark" }]);
    await waiting(page);
    assert.ok(await page.evaluate(() => matchMedia("(display-mode: standalone)").matches));
    await page.screenshot({ path: "build/web/konverter-app-390x844-dark-start.png" });
    await paste(page, "5 KB B y\n1e300 TB b y\n");
    await waiting(page);
    await page.keyboard.type("7");
    const background = await page.evaluate(
      () => getComputedStyle(document.documentElement).backgroundColor,
    );
    const theme = await page.$eval('meta[name="theme-color"][media*="dark"]', (m) => m.content);
    assert.equal(background, "rgb(22, 22, 21)");
    assert.equal(theme, "#161615");
    await page.screenshot({ path: "build/web/konverter-app-390x844-dark.png" });
    assert.deepEqual(problems, []);
  } finally {
    await app.close();
    await server.close();
  }
});
