// Figures for konverter's web page in headless Chromium.
//
// Size: the page gzipped (-9), and what each of its inline pieces costs in it.
//
// Start-up: the time from navigation start to the first prompt's text in the page (or to the
// page's first contentful paint, when the text was there before it), against the first
// contentful paint of a blank page that shows one line of text, in the same browser, at 1x
// and at 4x CPU throttling (CDP Emulation.setCPUThrottlingRate: 4x as a mid-range phone), in
// `rounds` alternating rounds (each loads both pages at both rates, which comes first taking
// turns), each one's median and their ratio. Then where the time goes, from Chromium's trace of
// more loads of both: what the renderer's main thread did until the prompt (until the first paint
// on the blank page), as the CPU time of each part (median of the loads): the navigation (as for
// any page), reading the HTML, the scripts (with the program's run up to its prompt), compiling
// and instantiating the WebAssembly, style, layout, paint, the icon and the rest.
//
// Then, for each length given, cycles per second for a pasted dialogue of that many cycles, with
// the longest the page took to answer a script meanwhile and the lines it kept.
// Figures only: this is no test. Usage: node bench/web.mjs PAGE [rounds (0: none)] [cycles...]
import { execFileSync } from "node:child_process";
import { readFileSync, rmSync, writeFileSync } from "node:fs";
import path from "node:path";
import { dialogue, ended, launch, openPage, pageUrl, paste } from "../tests/web/browser.mjs";

const [file, rounds = "9", ...lengths] = process.argv.slice(2);
const PROMPT = "Sisesta kogus (arv):";
const RATES = [1, 4];

const gzipped = (text) => execFileSync("gzip", ["-9", "-c"], { input: text }).length;
const bytes = (n) => n.toLocaleString("en");

// What each inline piece of the page costs gzipped, alone.
{
  const html = readFileSync(file, "utf8");
  // The page's data blocks (the WebAssembly, the runtime that the page's script runs) by id.
  const block = (id) => html.match(new RegExp(`<script type="[^"]*" id="${id}">(.*?)</script>`, "s"))[1];
  const pieces = [
    ["WebAssembly", block("wasm")],
    ["runtime script", block("runtime")],
    ["page's script", html.match(/<script>(.*?)<\/script>/s)[1]],
    ["style", html.match(/<style>(.*?)<\/style>/s)[1]],
    ["icon", html.match(/<link rel="icon" href="(data:[^"]*)"/)?.[1] ?? ""],
  ];
  let rest = html;
  const costs = pieces.map(([name, text]) => {
    rest = rest.replace(text, "");
    return `${name} ${bytes(gzipped(text))}`;
  });
  console.log(
    `page: ${bytes(Buffer.byteLength(html))} bytes, ${bytes(gzipped(html))} gzip -9; ` +
      `alone, gzipped: ${costs.join(", ")}, the rest of the HTML ${bytes(gzipped(rest))}`,
  );
}

// The blank page: one line of text, as small as a page gets, beside the page measured.
const blankFile = path.join(path.dirname(path.resolve(file)), "blank.html");
writeFileSync(
  blankFile,
  '<!doctype html>\n<html lang="et">\n<head>\n<meta charset="utf-8">\n' +
    '<meta name="viewport" content="width=device-width, initial-scale=1">\n' +
    "<title>Tühi leht</title>\n</head>\n<body>\n<p>Pelmorastik konverter</p>\n</body>\n</html>\n",
);

// Runs in the page before its scripts: the time (from navigation start) at which the prompt's text
// is first in the transcript, whoever put it there.
function watchPrompt(prompt) {
  const observer = new MutationObserver(() => {
    const transcript = document.getElementById("transcript");
    if (transcript && transcript.textContent.includes(prompt)) {
      window.benchPrompt = performance.now();
      observer.disconnect();
    }
  });
  observer.observe(document, { childList: true, subtree: true, characterData: true });
}

const firstContentfulPaint = () =>
  new Promise((resolve) => {
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) {
        if (entry.name === "first-contentful-paint") resolve(entry.startTime);
      }
    }).observe({ type: "paint", buffered: true });
  });

const TRACE_CATEGORIES = [
  "blink.user_timing",
  "devtools.timeline",
  "disabled-by-default-devtools.timeline",
  "v8",
  "v8.execute",
  "v8.wasm",
  "blink",
  "loading",
];

// One load of `url` in a new tab at CPU throttling `rate`: the page's prompt time, or the blank
// page's first contentful paint. With `trace`, Chromium's trace of the load goes to that file.
async function load(browser, url, rate, { prompt = false, trace = null } = {}) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 800 });
  await page.emulateCPUThrottling(rate);
  // The blank page carries the same watcher (it never sees a prompt there), so that its cost is
  // on both sides of the ratio.
  await page.evaluateOnNewDocument(watchPrompt, PROMPT);
  if (trace) await page.tracing.start({ path: trace, categories: TRACE_CATEGORIES });
  await page.goto(url);
  let time = await page.evaluate(firstContentfulPaint);
  if (prompt) {
    // The prompt is seen at the page's first paint when it was in the page before it; after it,
    // from when it is in the page.
    await page.waitForFunction(() => window.benchPrompt !== undefined, { timeout: 60000 });
    time = Math.max(time, await page.evaluate(() => window.benchPrompt));
  }
  if (trace) await page.tracing.stop();
  await page.close();
  return time;
}

const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];
const ms = (value) => `${value.toFixed(0)} ms`;

// The parts of a load, by the trace events of the main thread. An event counts in the first part
// that names it, less the events of other parts inside it.
const PARTS = [
  ["navigation", ["DocumentLoader::CommitNavigation", "Frame::Detach", "LocalWindowProxy::Initialize"]],
  ["HTML", ["ParseHTML", "TextResourceDecoder::Decode", "HTMLDocumentParser::append"]],
  ["scripts", ["EvaluateScript", "v8.compile", "v8.run", "FunctionCall", "v8.callFunction", "RunMicrotasks"]],
  ["WebAssembly", ["wasm.SyncCompile", "wasm.SyncInstantiate", "wasm.CompileLazy", "wasm.AsyncInstantiate", "wasm.CompileStreaming"]],
  ["style", ["UpdateLayoutTree", "CSSParserImpl::parseStyleSheet"]],
  ["layout", ["Layout"]],
  ["paint", ["PrePaint", "Paint", "Layerize", "Commit"]],
  ["icon", ["SVGImage::DataChanged"]],
];

// The main thread's CPU time (the trace's thread time) in each part, from navigation start to
// `until` ms after it; "other" is what no part names.
function breakdown(traceFile, until) {
  const events = JSON.parse(readFileSync(traceFile, "utf8")).traceEvents;
  const navigation = events.findLast(
    (e) => e.name === "navigationStart" && JSON.stringify(e.args).includes("file://"),
  );
  const main = events.find(
    (e) => e.name === "thread_name" && e.args.name === "CrRendererMain" && e.pid === navigation.pid,
  );
  const start = navigation.ts;
  const end = start + until * 1000;
  const slices = events
    .filter((e) => e.pid === main.pid && e.tid === main.tid && e.ph === "X" && e.dur > 0)
    .filter((e) => e.ts >= start && e.ts < end)
    .sort((a, b) => a.ts - b.ts || b.dur - a.dur);
  const sums = Object.fromEntries([...PARTS.map(([name]) => [name, 0]), ["other", 0]]);
  const stack = [];
  for (const e of slices) {
    while (stack.length > 0 && e.ts >= stack.at(-1).ts + stack.at(-1).dur) stack.pop();
    const own = PARTS.find(([, names]) => names.includes(e.name))?.[0];
    const part = own ?? stack.findLast((s) => s.part)?.part ?? "other";
    const cpu = (e.tdur ?? 0) / 1000;
    // The time of an event inside another goes from its parent's part to its own.
    if (stack.length > 0) sums[stack.at(-1).part] -= cpu;
    sums[part] += cpu;
    stack.push({ ts: e.ts, dur: e.dur, part });
  }
  return sums;
}

const browser = await launch();

const times = {};
const startUp = Number(rounds) > 0; // rounds 0: only the pasted dialogues
for (let round = 0; round < Number(rounds); round++) {
  for (const rate of round % 2 ? [...RATES].reverse() : RATES) {
    const pair = [
      ["page", () => load(browser, pageUrl(file), rate, { prompt: true })],
      ["blank", () => load(browser, pageUrl(blankFile), rate)],
    ];
    if (round % 2) pair.reverse();
    for (const [name, run] of pair) (times[`${name} ${rate}`] ??= []).push(await run());
  }
}
for (const rate of startUp ? RATES : []) {
  const page = times[`page ${rate}`];
  const blank = times[`blank ${rate}`];
  console.log(
    `${rate}x CPU: the first prompt ${ms(median(page))} (${ms(Math.min(...page))} to ` +
      `${ms(Math.max(...page))}), the blank page's first paint ${ms(median(blank))} ` +
      `(${ms(Math.min(...blank))} to ${ms(Math.max(...blank))}): ` +
      `${(median(page) / median(blank)).toFixed(2)}x (medians of ${rounds})`,
  );
}

// Where the time goes, from traced loads (tracing slows a load down: the parts are CPU time).
const traces = Math.max(3, Number(rounds) >> 1);
const traceFile = path.join(path.dirname(path.resolve(file)), "bench-trace.json");
for (const rate of startUp ? RATES : []) {
  for (const [name, url, prompt] of [
    ["the page, to its first prompt", pageUrl(file), true],
    ["the blank page, to its first paint", pageUrl(blankFile), false],
  ]) {
    const parts = {};
    for (let i = 0; i < traces; i++) {
      const until = await load(browser, url, rate, { prompt, trace: traceFile });
      for (const [part, time] of Object.entries(breakdown(traceFile, until))) {
        (parts[part] ??= []).push(time);
      }
    }
    const medians = Object.entries(parts).map(([part, values]) => [part, median(values)]);
    console.log(
      `${rate}x CPU, ${name}, main thread CPU time (medians of ${traces} traced loads): ` +
        `${ms(medians.reduce((sum, [, time]) => sum + time, 0))}: ` +
        medians.map(([part, time]) => `${part} ${time.toFixed(1)}`).join(", "),
    );
  }
}
rmSync(traceFile, { force: true });

for (const cycles of lengths.map(Number)) {
  const { page } = await openPage(browser, pageUrl(file));
  const text = dialogue(cycles);
  const start = performance.now();
  await paste(page, text);
  // Asks the page for its state every 250 ms until the end: how long does it take to answer?
  let slowest = 0;
  for (;;) {
    const asked = performance.now();
    const state = await page.evaluate(() => document.body.dataset.state);
    slowest = Math.max(slowest, performance.now() - asked);
    if (state === "ended") break;
    await new Promise((resolve) => setTimeout(resolve, 250));
  }
  await ended(page);
  const seconds = (performance.now() - start) / 1000;
  const lines = await page.$eval("#transcript", (t) => t.textContent.split("\n").length);
  console.log(
    `pasted ${cycles} cycles: ${seconds.toFixed(2)} s, ${(cycles / seconds).toFixed(0)} cycles/s ` +
      "(the program and the page's transcript); " +
      `the page answered within ${slowest.toFixed(0)} ms while it ran; ${lines} lines kept`,
  );
  await page.close();
}
await browser.close();
