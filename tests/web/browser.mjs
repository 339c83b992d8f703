// Shared by the browser tests, the page runner and the benchmark: Debian's Chromium, headless,
// driven with puppeteer-core from the build tree (scripts/test-web.sh installs it there), with the
// tap of common.mjs on the page's program that records its output bytes and exit status.
import assert from "node:assert/strict";
import path from "node:path";
import { after, before } from "node:test";
import { pathToFileURL } from "node:url";
import { fromBuildTree, golden, tap, tapped } from "./common.mjs";

export {
  SESSION,
  dialogue,
  golden,
  keyWords,
  modules,
  readmeTranscript,
  serve,
  typedAhead,
  units,
} from "./common.mjs";

export const puppeteer = fromBuildTree("puppeteer-core");

// As root Chromium needs --no-sandbox; the other flags keep it off this machine's closed network.
// With { app: url }, Chromium opens `url` as an installed app opens, in a window of its own
// (--app=). With { firefox: true }, Debian's Firefox ESR over WebDriver BiDi, in a fresh profile
// whose preferences keep it off the network too.
// A browser may take two minutes to start: far above what a busy machine needs (Firefox takes
// seconds there), unlike puppeteer's 30 s.
export function launch({ firefox = false, app = null } = {}) {
  const timeout = 120000;
  if (firefox) {
    return puppeteer.launch({
      timeout,
      browser: "firefox",
      executablePath: process.env.FIREFOX ?? "/usr/bin/firefox-esr",
      headless: true,
      extraPrefsFirefox: {
        "app.update.enabled": false,
        "browser.safebrowsing.downloads.remote.enabled": false,
        "network.captive-portal-service.enabled": false,
        "network.connectivity-service.enabled": false,
        "datareporting.policy.dataSubmissionEnabled": false,
        "toolkit.telemetry.enabled": false,
        // The tests put pasted text on the clipboard from the page.
        "dom.events.testing.asyncClipboard": true,
      },
    });
  }
  return puppeteer.launch({
    timeout,
    executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
    headless: true,
    args: [
      "--no-sandbox",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      ...(app ? [`--app=${app}`] : []),
    ],
  });
}

export const pageUrl = (file) => pathToFileURL(path.resolve(file)).href;

// The single page the tests open, and its file:// address.
export const pageFile = process.env.KONVERTER_PAGE ?? "build/web/konverter.html";
export const pageAddress = pageUrl(pageFile);

// The browser that a test file's tests share: launched as launch(`options`) before them and
// closed after them. Returns a function that gives it.
export function testBrowser(options) {
  let browser;
  before(async () => {
    browser = await launch(options);
  });
  after(async () => {
    await browser?.close();
  });
  return () => browser;
}

// A page may take two minutes to load: far above what a busy machine needs (Firefox beside two
// CPU-bound processes on two cores once took over 30 s, puppeteer's own limit).
export const loadLimit = 120000;

// Collects from `page` from now on console errors and page errors in `problems`, and the address
// of every request in `requests`.
export function watchPage(page) {
  const problems = [];
  const requests = [];
  page.on("console", (m) => m.type() === "error" && problems.push(`console: ${m.text()}`));
  page.on("pageerror", (e) => problems.push(`page error: ${e.message}`));
  page.on("request", (r) => requests.push(r.url()));
  return { problems, requests };
}

// A new tab on `url` with the tap, collecting console errors, page errors and every request.
export async function openPage(browser, url, viewport = { width: 1280, height: 800 }) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  const { problems, requests } = watchPage(page);
  await page.evaluateOnNewDocument(tap);
  await page.goto(url, { timeout: loadLimit });
  await waiting(page);
  return { page, problems, requests };
}

// Opens `url` as openPage() does (at `viewport`) and runs `body` with the page; at the end checks
// that nothing went wrong in the browser's console, and the requests with `requests(list, page)`:
// by default, that the page asked for nothing but itself.
export async function withCheckedPage(browser, url, body, { viewport, requests: check } = {}) {
  const { page, problems, requests } = await openPage(browser, url, viewport);
  try {
    await body(page);
    assert.deepEqual(problems, [], "errors in the browser's console");
    if (check) await check(requests, page);
    else assert.deepEqual(requests, [url], "the page asked for more than itself");
  } finally {
    await page.close();
  }
}

// How long a test waits for the program to wait or to end: far above what a busy machine needs
// (under a second, and seconds for a long paste). Mutation testing (scripts/mutate.py), which
// knows its machine, takes a quarter (KONVERTER_WAIT_SCALE=0.25), so that a mutant that stops the
// program fails in seconds.
export const waitLimit = (ms) => ms * Number(process.env.KONVERTER_WAIT_SCALE ?? 1);

// Waits until the program waits for input, or has ended.
export function waiting(page) {
  return page.waitForFunction(
    () => ["waiting", "ended"].includes(document.body.dataset.state),
    { timeout: waitLimit(60000) },
  );
}

// Types `keys` and Enter, then waits until the program waits again or ends.
export async function typeLine(page, keys) {
  await page.keyboard.type(keys);
  await page.keyboard.press("Enter");
  await waiting(page);
}

// What the page says when the program has ended, or "" while it runs.
export const endText = (page) =>
  page.$eval("#ended", (e) => (e.hidden ? "" : e.textContent));

export function ended(page) {
  return page.waitForFunction(() => document.body.dataset.state === "ended", {
    timeout: waitLimit(300000),
  });
}

// Puts `text` on the clipboard, as a copy elsewhere does, from the page open in `page` (its
// script may write the clipboard while it has the focus): Ctrl+V pastes it, on that page or the
// next one in the tab.
export const copy = (page, text) => page.evaluate((t) => navigator.clipboard.writeText(t), text);

// Presses Ctrl+V, where a person's keys go.
export async function pressPaste(page) {
  await page.keyboard.down("Control");
  await page.keyboard.press("v");
  await page.keyboard.up("Control");
}

// Pastes `text` where a person's paste goes: into what has the focus (the page itself when
// nothing has it). Firefox gives a paste event that a script makes no data: there the text goes to
// the clipboard and Ctrl+V pastes it. Elsewhere returns whether the browser's own paste would have
// gone ahead (false: the page prevented it).
export async function paste(page, text) {
  if ((await page.browser().version()).toLowerCase().startsWith("firefox")) {
    await copy(page, text);
    await pressPaste(page);
    return;
  }
  return page.evaluate((t) => {
    const data = new DataTransfer();
    data.setData("text/plain", t);
    return (document.activeElement ?? document.body).dispatchEvent(
      new ClipboardEvent("paste", { clipboardData: data, cancelable: true, bubbles: true }),
    );
  }, text);
}

// Clicks the page beside the terminal: its margin on the left.
export const clickBeside = (page) => page.mouse.click(4, 100);

// Opens `url` in `page` as a person opens it, and resolves as soon as the program's first prompt
// shows, in the first frame that has it, whether the program has started or not: with
// { loaded }, the load itself, for the caller to await once done.
export async function openToPrompt(page, url) {
  const loaded = page.goto(url, { timeout: loadLimit });
  await page.waitForFunction(
    (prompt) => document.getElementById("transcript")?.textContent.endsWith(prompt),
    { timeout: loadLimit, polling: "raf" },
    golden.texts.askQuantity,
  );
  return { loaded };
}

// Pastes `text` as the whole input, as a pipe gives it: when the program still waits after it,
// the input ends. Returns the program's output bytes and exit status.
export async function runPasted(page, text) {
  await paste(page, text);
  await waiting(page);
  if ((await page.evaluate(() => document.body.dataset.state)) !== "ended") {
    await page.click("#end-input");
  }
  await ended(page);
  return programOutput(page);
}

// The bytes the program wrote to standard output and its exit status, once it has ended.
export async function programOutput(page) {
  const { base64, status } = await page.evaluate(tapped);
  return { bytes: Buffer.from(base64, "base64"), status };
}

export const transcript = (page) =>
  page.$eval("#transcript", (t) => t.textContent);
