// konverter's web page in WebKit, the engine of Safari and of every browser on an iPhone: Debian's
// WebKitGTK (MiniBrowser in Xvfb, over WebDriver with selenium-webdriver: webkit.mjs). The README's
// session typed key by key and a new run, Ctrl+D, the golden sessions' bytes and statuses, the
// page on a 390x844 screen with a screenshot, the answer keys, and the web site offline once its
// server is gone; no error in any page. Run by scripts/test-web.sh:
// node --test tests/web/webkit.test.mjs
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { pathToFileURL } from "node:url";
import {
  SESSION,
  golden,
  keyWords,
  promptInView,
  readmeTranscript,
  serve,
  tap,
  tapped,
  typedAhead,
} from "./common.mjs";
import { By, Key, launchWebKit, watch } from "./webkit.mjs";

const url = pathToFileURL(path.resolve(process.env.KONVERTER_PAGE ?? "build/web/konverter.html"));
const site = path.resolve(process.env.KONVERTER_SITE ?? "build/web/site");
const t = golden.texts;
let webkit;
let driver;

before(async () => {
  webkit = await launchWebKit();
  driver = webkit.driver;
});
after(() => webkit?.close());

// Runs `fn` in the page with `args` (JSON values); resolves with what it returns.
const run = (fn, ...args) => driver.executeScript(fn, ...args);

// Waits until `fn` run in the page with `args` gives a true value (or a promise of one), and
// resolves with that value.
const until = (fn, args = [], timeout = 60000) =>
  driver.wait(() => run(fn, ...args), timeout, `waiting for ${fn}`, 10);

const find = (selector) => driver.findElement(By.css(selector));

// Sizes the window so that the page's viewport is `width` x `height` CSS pixels: WebDriver sizes
// the window, whose frame and toolbar take their share. The page learns its new size a frame or
// more after the window has it, later on a busy machine: each try waits for a frame of the page
// before it looks, and the tries go on until the viewport is right or a minute has gone.
async function viewport(width, height) {
  const deadline = Date.now() + 60000;
  let rect = { width, height };
  for (;;) {
    await driver.manage().window().setRect(rect);
    const [inner, outer] = await run(
      () =>
        new Promise((resolve) =>
          requestAnimationFrame(() =>
            requestAnimationFrame(() =>
              resolve([
                [innerWidth, innerHeight],
                [outerWidth, outerHeight],
              ]),
            ),
          ),
        ),
    );
    if (inner[0] === width && inner[1] === height) return;
    if (Date.now() > deadline) throw new Error(`the viewport stays ${inner}`);
    rect = { width: outer[0] + width - inner[0], height: outer[1] + height - inner[1] };
  }
}

// What the window shows, once the page has been laid out and painted as it stands: WebKit takes
// the last frame it painted.
async function screenshot(file) {
  await until(
    () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))),
  );
  writeFileSync(file, Buffer.from(await driver.takeScreenshot(), "base64"));
}

const state = () => run(() => document.body.dataset.state);
const waiting = () =>
  until(() => ["waiting", "ended"].includes(document.body.dataset.state));
const ended = () => until(() => document.body.dataset.state === "ended");
const transcript = () => run(() => document.getElementById("transcript").textContent);
const endText = () =>
  run(() => {
    const ended = document.getElementById("ended");
    return ended.hidden ? "" : ended.textContent;
  });

// Types where a person's keys go, into what has the focus.
const type = (...keys) => driver.actions().sendKeys(...keys).perform();

async function typeLine(keys) {
  await type(keys, Key.ENTER);
  await waiting();
}

async function programOutput() {
  const { base64, status } = await run(tapped);
  return { bytes: Buffer.from(base64, "base64"), status };
}

// Opens `address`, watches it, waits for the prompt, and at the end checks that nothing went
// wrong in the page. A fault before the watch, while the page's scripts start the program,
// leaves no prompt: the tests wait for the prompt and compare the transcript.
async function withPage(body, address = url.href) {
  await driver.get(address);
  await run(watch);
  await waiting();
  await body();
  assert.deepEqual(await run(() => window.konverterProblems), [], "errors in the page");
  assert.notEqual(await endText(), "Programm katkes.");
}

test("WebKit: the README's session typed key by key, then a new run by keyboard", (context) =>
  withPage(async () => {
    context.diagnostic(webkit.version);
    assert.equal(await transcript(), t.banner + t.askQuantity);
    assert.equal(await run(() => document.activeElement.id), "line");
    for (const keys of ["5", "KB", "B", "N"]) await typeLine(keys);
    await ended();
    assert.equal(await transcript(), readmeTranscript);
    assert.equal(await endText(), "Programm lõpetas töö, väljumiskood 1.");
    // A new run, from the keyboard: a new run state, the first echo in general notation again.
    assert.equal(await run(() => document.activeElement.id), "again");
    await driver.actions().sendKeys(Key.ENTER).perform();
    await waiting();
    assert.equal(await transcript(), t.banner + t.askQuantity);
    await typeLine("1 Kb B n");
    await ended();
    assert.ok((await transcript()).includes(`${t.echo}1Kb${t.echoEnd}`));
    assert.equal(await endText(), "Programm lõpetas töö, väljumiskood 1.");
  }));

// The README's session as a person pastes it, copied as a person copies it: selected in a text
// box of a page of its own (build/web/copied.html) with Ctrl+A, and Ctrl+C.
async function copySession() {
  const file = path.resolve("build/web/copied.html");
  writeFileSync(file, `<!doctype html><title>copied</title><textarea>${SESSION}</textarea>`);
  await driver.get(pathToFileURL(file).href);
  await find("textarea").click();
  await driver.actions().keyDown(Key.CONTROL).sendKeys("a", "c").keyUp(Key.CONTROL).perform();
}

// From the first frame with the prompt (the page loaded: its parsing done, before its first
// frame), the program starting when it starts: the session typed (a line at a time, as the
// program asks) or pasted with Ctrl+V, at once or after a click beside the terminal.
const fromFirstFrame = {
  typed: { type: true },
  pasted: { type: false },
  "a click beside the terminal, then typed": { click: true, type: true },
  "a click beside the terminal, then pasted": { click: true, type: false },
};
test("WebKit: from the first frame with the prompt, typed or pasted wherever the focus is: the terminal's transcript, status 1", async () => {
  await copySession();
  for (const [name, { click, type: typed }] of Object.entries(fromFirstFrame)) {
    await driver.get(url.href);
    await run(watch);
    await until(
      (prompt) => document.getElementById("transcript").textContent.endsWith(prompt),
      [t.askQuantity],
    );
    if (click) await driver.actions().move({ x: 4, y: 100 }).click().perform();
    if (typed) for (const keys of SESSION.split("\n").slice(0, -1)) await typeLine(keys);
    else await driver.actions().keyDown(Key.CONTROL).sendKeys("v").keyUp(Key.CONTROL).perform();
    await ended();
    assert.equal(await transcript(), typed ? readmeTranscript : typedAhead, name);
    assert.equal(await endText(), "Programm lõpetas töö, väljumiskood 1.", name);
    assert.deepEqual(await run(() => window.konverterProblems), [], name);
  }
});

test("WebKit: Ctrl-D ends the input: the reprimand and status 0", () =>
  withPage(async () => {
    await typeLine("5");
    await driver.actions().keyDown(Key.CONTROL).sendKeys("d").keyUp(Key.CONTROL).perform();
    await ended();
    const text = await transcript();
    assert.ok(text.endsWith(t.unknown + t.question + t.reprimand), text);
    assert.equal(await endText(), "Programm lõpetas töö, väljumiskood 0.");
  }));

// WebDriver runs a script only once the page has loaded and its first run has started: the tap
// goes in after the first run has ended, and each session is a new run of the page's own.
test("WebKit: the golden sessions typed line by line, run after run: the native program's bytes and status", () =>
  withPage(async () => {
    await find("#end-input").click();
    await ended();
    await run(tap);
    for (const s of golden.sessions) {
      await find("#again").click();
      await waiting();
      const lines = s.input.split("\n");
      const last = lines.pop();
      for (const line of lines) {
        if ((await state()) === "ended") break;
        await typeLine(line);
      }
      if ((await state()) !== "ended") {
        if (last !== "") await type(last);
        await find("#end-input").click();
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
  await viewport(390, 844);
  try {
    await withPage(async () => {
      for (const line of ["5 KB B y", "1e300 TB b y", "1 Kb B y"]) await typeLine(line);
      await type("7");
      const view = await run(promptInView);
      assert.deepEqual(view, { sideways: false, inside: true });
      await screenshot("build/web/webkit-390x844.png");
    });
  } finally {
    await viewport(1280, 800);
  }
});

// The answer keys show where the primary pointer is coarse; MiniBrowser on an X display has a
// mouse. So the test gives the page's rules for a coarse pointer to every device (their media
// rule's list gains "all", through the CSSOM, which the page's policy leaves to scripts), and
// clicks the keys as a mouse does.
test("WebKit: the answer keys, hidden for a mouse; shown, they answer the README's session: status 1", async (context) => {
  const keys = keyWords;
  const key = (word) => `#keys button[data-key="${word}"]`;
  const looks = () =>
    run(() => {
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
    await find(key(word)).click();
    await until(
      (before) =>
        document.getElementById("transcript").textContent.length > before &&
        ["waiting", "ended"].includes(document.body.dataset.state),
      [before],
    );
  };
  await viewport(390, 844);
  try {
    await withPage(async () => {
      assert.equal(await run(() => matchMedia("(pointer: coarse)").matches), false);
      const hidden = await looks();
      assert.equal(hidden.shown, false, "keys shown for a mouse");
      assert.deepEqual(
        hidden.keys.map((k) => [k.word, k.disabled]),
        keys.map((word) => [word, false]),
      );
      assert.equal(
        await run(() => document.getElementById("keys").getAttribute("role")),
        "group",
      );
      await run(() => {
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
      await type("5");
      await click("KB");
      assert.equal(await run(() => document.activeElement.id), "line");
      await click("B");
      await screenshot("build/web/webkit-390x844-keys.png");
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
    await viewport(1280, 800);
  }
});

test("WebKit: the site's worker controls the page; with the server gone, it runs the README's session", async () => {
  const server = await serve(() => site);
  try {
    await withPage(async () => {
      await until(() => navigator.serviceWorker.controller !== null);
      const stores = await until(() => caches.keys().then((k) => k.length > 0 && k));
      assert.equal(stores.length, 1);
    }, `${server.origin}/`);
  } finally {
    await server.close();
  }
  await withPage(async () => {
    assert.ok(await run(() => navigator.serviceWorker.controller !== null));
    assert.equal(await transcript(), t.banner + t.askQuantity);
    for (const keys of ["5", "KB", "B", "N"]) await typeLine(keys);
    await ended();
    assert.equal(await transcript(), readmeTranscript);
    assert.equal(await endText(), "Programm lõpetas töö, väljumiskood 1.");
  }, `${server.origin}/`);
});
