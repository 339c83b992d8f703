// konverter's web page in WebKit, the engine of Safari and of every browser on an iPhone: Debian's
// WebKitGTK (MiniBrowser in Xvfb, over classic WebDriver: webkit.mjs). The README's session typed
// key by key and a new run, Ctrl+D, the golden sessions' bytes and statuses, the page on a 390x844
// screen with a screenshot, the answer keys, and the web site offline once its server is gone; no
// error in any page. Run by scripts/test-web.sh: node --test tests/web/webkit.test.mjs
import assert from "node:assert/strict";
import path from "node:path";
import { after, before, test } from "node:test";
import { pathToFileURL } from "node:url";
import { golden, promptInView, serve, tap, tapped } from "./common.mjs";
import { CONTROL, ENTER, launchWebKit } from "./webkit.mjs";

const url = pathToFileURL(path.resolve(process.env.KONVERTER_PAGE ?? "build/web/konverter.html"));
const site = path.resolve(process.env.KONVERTER_SITE ?? "build/web/site");
const t = golden.texts;
const readme =
  `${t.banner}${t.askQuantity}5\n${t.askUnit}KB\n${t.echo}5KB${t.echoEnd}${t.askUnit}B\n` +
  `5.00KB${t.same}5120.00B${t.resultEnd}${t.question}N\n`;
let webkit;
let page;

before(async () => {
  webkit = await launchWebKit();
  page = webkit.page;
});
after(() => webkit?.close());

// Runs in the page as soon as WebDriver can run anything there (once it has loaded): records what
// the page leaves unhandled, as a browser's console would show it: errors and rejections the page
// did not handle (it handles the runtime's expected end itself), resources that failed to load,
// what its policy blocked, and console errors. A fault before this, while the page's scripts
// start the program, leaves no prompt: the tests wait for the prompt and compare the transcript.
function watch() {
  const problems = (window.konverterProblems = []);
  const unhandled = (event, what) =>
    setTimeout(() => event.defaultPrevented || problems.push(what));
  addEventListener("error", (e) => e.target === window && unhandled(e, `error: ${e.message}`));
  addEventListener(
    "error",
    (e) => e.target !== window && problems.push(`not loaded: ${e.target.src ?? e.target.href}`),
    true,
  );
  addEventListener("unhandledrejection", (e) => unhandled(e, `rejection: ${e.reason}`));
  document.addEventListener("securitypolicyviolation", (e) =>
    problems.push(`policy: ${e.violatedDirective} ${e.blockedURI}`),
  );
  const error = console.error;
  console.error = (...args) => {
    problems.push(`console: ${args.join(" ")}`);
    error.apply(console, args);
  };
}

const state = () => page.run(() => document.body.dataset.state);
const waiting = () =>
  page.until(() => ["waiting", "ended"].includes(document.body.dataset.state));
const ended = () => page.until(() => document.body.dataset.state === "ended");
const transcript = () => page.run(() => document.getElementById("transcript").textContent);
const endText = () =>
  page.run(() => {
    const ended = document.getElementById("ended");
    return ended.hidden ? "" : ended.textContent;
  });

async function typeLine(keys) {
  await page.type("#line", keys + ENTER);
  await waiting();
}

async function programOutput() {
  const { base64, status } = await page.run(tapped);
  return { bytes: Buffer.from(base64, "base64"), status };
}

// Opens `address`, watches it, waits for the prompt, and at the end checks that nothing went
// wrong in the page.
async function withPage(body, address = url.href) {
  await page.goto(address);
  await page.run(watch);
  await waiting();
  await body();
  assert.deepEqual(await page.run(() => window.konverterProblems), [], "errors in the page");
  assert.notEqual(await endText(), "Programm katkes.");
}

test("WebKit: the README's session typed key by key, then a new run by keyboard", (context) =>
  withPage(async () => {
    context.diagnostic(webkit.version);
    assert.equal(await transcript(), t.banner + t.askQuantity);
    assert.equal(await page.run(() => document.activeElement.id), "line");
    for (const keys of ["5", "KB", "B", "N"]) await typeLine(keys);
    await ended();
    assert.equal(await transcript(), readme);
    assert.equal(await endText(), "Programm lõpetas töö, väljumiskood 1.");
    // A new run, from the keyboard: a new run state, the first echo in general notation again.
    assert.equal(await page.run(() => document.activeElement.id), "again");
    await page.press(ENTER);
    await waiting();
    assert.equal(await transcript(), t.banner + t.askQuantity);
    await typeLine("1 Kb B n");
    await ended();
    assert.ok((await transcript()).includes(`${t.echo}1Kb${t.echoEnd}`));
    assert.equal(await endText(), "Programm lõpetas töö, väljumiskood 1.");
  }));

test("WebKit: Ctrl-D ends the input: the reprimand and status 0", () =>
  withPage(async () => {
    await typeLine("5");
    await page.press(CONTROL, "d");
    await ended();
    const text = await transcript();
    assert.ok(text.endsWith(t.unknown + t.question + t.reprimand), text);
    assert.equal(await endText(), "Programm lõpetas töö, väljumiskood 0.");
  }));

// WebDriver runs a script only once the page has loaded and its first run has started: the tap
// goes in after the first run has ended, and each session is a new run of the page's own.
test("WebKit: the golden sessions typed line by line, run after run: the native program's bytes and status", () =>
  withPage(async () => {
    await page.click("#end-input");
    await ended();
    await page.run(tap);
    for (const s of golden.sessions) {
      await page.click("#again");
      await waiting();
      const lines = s.input.split("\n");
      const last = lines.pop();
      for (const line of lines) {
        if ((await state()) === "ended") break;
        await typeLine(line);
      }
      if ((await state()) !== "ended") {
        if (last !== "") await page.type("#line", last);
        await page.click("#end-input");
        await ended();
      }
      const { bytes, status } = await programOutput();
      assert.equal(bytes.toString("utf8"), s.output, s.name);
      assert.deepEqual(bytes, Buffer.from(s.output, "utf8"), s.name);
      assert.equal(status, s.status, s.name);
      assert.equal(await endText(), `Programm lõpetas töö, väljumiskood ${s.status}.`, s.name);
    }
  }));

test("WebKit: on a 390x844 screen nothing scrolls sideways and the prompt is in view: a screenshot", async () => {
  await page.viewport(390, 844);
  try {
    await withPage(async () => {
      for (const line of ["5 KB B y", "1e300 TB b y", "1 Kb B y"]) await typeLine(line);
      await page.type("#line", "7");
      const view = await page.run(promptInView);
      assert.deepEqual(view, { sideways: false, inside: true });
      await page.screenshot("build/web/webkit-390x844.png");
    });
  } finally {
    await page.viewport(1280, 800);
  }
});

// The answer keys show where the primary pointer is coarse; MiniBrowser on an X display has a
// mouse. So the test gives the page's rules for a coarse pointer to every device (their media
// rule's list gains "all", through the CSSOM, which the page's policy leaves to scripts), and
// clicks the keys as a mouse does.
test("WebKit: the answer keys, hidden for a mouse; shown, they answer the README's session: status 1", async (context) => {
  const keys = ["b", "B", "Kb", "KB", "Mb", "MB", "Gb", "GB", "Tb", "TB", "Y", "N"];
  const key = (word) => `#keys button[data-key="${word}"]`;
  const looks = () =>
    page.run(() => {
      const group = document.getElementById("keys");
      const root = document.documentElement;
      return {
        shown: getComputedStyle(group).display !== "none",
        sideways: root.scrollWidth > root.clientWidth,
        keys: [...group.querySelectorAll("button")].map((k) => {
          const r = k.getBoundingClientRect();
          return { word: k.dataset.key, disabled: k.disabled, width: r.width, height: r.height };
        }),
      };
    });
  // Clicks the key of `word`, then waits until what it handed over is in the transcript and the
  // program waits again or has ended.
  const click = async (word) => {
    const before = (await transcript()).length;
    await page.click(key(word));
    await page.until(
      (before) =>
        document.getElementById("transcript").textContent.length > before &&
        ["waiting", "ended"].includes(document.body.dataset.state),
      [before],
    );
  };
  await page.viewport(390, 844);
  try {
    await withPage(async () => {
      assert.equal(await page.run(() => matchMedia("(pointer: coarse)").matches), false);
      const hidden = await looks();
      assert.equal(hidden.shown, false, "keys shown for a mouse");
      assert.deepEqual(
        hidden.keys.map((k) => [k.word, k.disabled]),
        keys.map((word) => [word, false]),
      );
      assert.equal(
        await page.run(() => document.getElementById("keys").getAttribute("role")),
        "group",
      );
      await page.run(() => {
        for (const sheet of document.styleSheets) {
          for (const rule of sheet.cssRules) {
            if (rule.media?.mediaText.includes("pointer: coarse")) rule.media.appendMedium("all");
          }
        }
      });
      const shown = await looks();
      assert.equal(shown.shown, true);
      assert.equal(shown.sideways, false, "the page scrolls sideways");
      for (const k of shown.keys) {
        assert.ok(k.width >= 44 && k.height >= 44, `${k.word}: ${k.width}x${k.height}`);
      }
      const sizes = new Set(shown.keys.map((k) => `${k.width.toFixed(1)}x${k.height.toFixed(1)}`));
      context.diagnostic(`the keys on a 390x844 screen: ${[...sizes].join(", ")} CSS pixels`);
      // Typing 5 and clicking KB hands over "5 KB" and a line end, as typed; a click leaves the
      // focus in the input line.
      await page.type("#line", "5");
      await click("KB");
      assert.equal(await page.run(() => document.activeElement.id), "line");
      await click("B");
      await page.screenshot("build/web/webkit-390x844-keys.png");
      await click("N");
      await ended();
      assert.equal(
        await transcript(),
        `${t.banner}${t.askQuantity}5 KB\n${t.askUnit}${t.echo}5KB${t.echoEnd}${t.askUnit}B\n` +
          `5.00KB${t.same}5120.00B${t.resultEnd}${t.question}N\n`,
      );
      assert.equal(await endText(), "Programm lõpetas töö, väljumiskood 1.");
      assert.ok((await looks()).keys.every((k) => k.disabled), "keys enabled after the end");
    });
  } finally {
    await page.viewport(1280, 800);
  }
});

test("WebKit: the site's worker controls the page; with the server gone, it runs the README's session", async () => {
  const server = await serve(() => site);
  try {
    await withPage(async () => {
      await page.until(() => navigator.serviceWorker.controller !== null);
      const stores = await page.until(() => caches.keys().then((k) => k.length > 0 && k));
      assert.equal(stores.length, 1);
    }, `${server.origin}/`);
  } finally {
    await server.close();
  }
  await withPage(async () => {
    assert.ok(await page.run(() => navigator.serviceWorker.controller !== null));
    assert.equal(await transcript(), t.banner + t.askQuantity);
    for (const keys of ["5", "KB", "B", "N"]) await typeLine(keys);
    await ended();
    assert.equal(await transcript(), readme);
    assert.equal(await endText(), "Programm lõpetas töö, väljumiskood 1.");
  }, `${server.origin}/`);
});
