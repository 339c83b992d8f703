// A long pasted dialogue in konverter's web page (headless Chromium), taken as a terminal takes
// it: the page goes on painting and answering while the program reads, the transcript keeps the
// last 10,000 lines as a terminal's scrollback, and a cycle costs no more late in a long input than
// early. Run by scripts/test-web.sh: node --test tests/web/paste.test.mjs
import assert from "node:assert/strict";
import { test } from "node:test";
import {
  dialogue,
  ended,
  loadLimit,
  openPage,
  pageAddress as url,
  paste,
  testBrowser,
  waiting,
  watchPage,
} from "./browser.mjs";
import { tap } from "./common.mjs";

const SCROLLBACK = 10000;
const browser = testBrowser();

// What a run costs is counted in this machine's own terms, so that every verdict holds on a fast,
// a slow and a loaded machine alike: the work done as the bytes the program has written, and its
// price as the CPU time of the page's main thread (Chromium's ThreadTime), which processes
// competing for the cores do not change. Wall-clock times go into the diagnostics only.
async function mainThreadSeconds(page) {
  const cdp = await page.createCDPSession();
  await cdp.send("Performance.enable");
  return async () => {
    const { metrics } = await cdp.send("Performance.getMetrics");
    return metrics.find((m) => m.name === "ThreadTime").value;
  };
}

// The page watches itself: every 50 ms, as far as it is free to, it looks at the bytes the program
// has written so far (a look is a task of the page, as a key pressed or a script run is), and it
// notes the bytes written whenever the transcript changes. konverterWritten() says the bytes now.
const watch = (page) =>
  page.evaluate(() => {
    let counted = 0;
    let bytes = 0;
    const written = () => {
      const { chunks } = window.konverterTap;
      for (; counted < chunks.length; counted++) bytes += chunks[counted].length;
      return bytes;
    };
    window.konverterWritten = written;
    const looks = (window.konverterLooks = []);
    const changes = (window.konverterChanges = []);
    new MutationObserver(() => changes.push(written())).observe(
      document.getElementById("transcript"),
      { childList: true, characterData: true, subtree: true },
    );
    const look = () => {
      looks.push(written());
      if (document.body.dataset.state !== "ended") setTimeout(look, 50);
    };
    look();
  });

// The most bytes written between two successive figures.
const largestStep = (figures) => Math.max(0, ...figures.slice(1).map((f, i) => f - figures[i]));

// The page is free, and the transcript moves on, at least once per BUSIEST_SECONDS of the main
// thread's work (a second's worth of bytes at the run's own cost a byte). A long paste is
// LONG_SECONDS of work at the rate of a shorter one measured first (the cycles of a long one come
// cheaper, about half), so that a page busy with it from start to end fails, however fast the
// machine.
const BUSIEST_SECONDS = 1;
const LONG_SECONDS = 6;

// The last line, pasted while the program reads the rest. The transcript shows it where it was
// pasted, as a terminal echoes what is typed ahead.
const LAST = "1 KB B n\n";

// After the end: the transcript's lines, the exit message, and whether the transcript is the
// end of what the program wrote, from the start of a line (only the page's copy is trimmed),
// once the echo of the last line is taken out of it.
const finalState = (page) =>
  page.evaluate((last) => {
    const shown = document.getElementById("transcript").textContent;
    const text = shown.replace(last, "");
    const { chunks } = window.konverterTap;
    const tail = [];
    for (let i = chunks.length - 1, size = 0; i >= 0 && size <= 4 * text.length + 4; i--) {
      tail.unshift(chunks[i]);
      size += chunks[i].length;
    }
    const written = new TextDecoder().decode(new Uint8Array(tail.flatMap((c) => [...c])));
    const at = written.length - text.length;
    return {
      lines: shown.split("\n").length,
      ended: document.getElementById("ended").textContent,
      endOfOutput: written.endsWith(text) && at > 0 && written[at - 1] === "\n",
    };
  }, LAST);

// Pastes a dialogue of `cycles` conversions ending in "y", then the last line, into a new page, and
// checks the end as a terminal shows it. Returns its figures: the cycles a second of the main
// thread's work, that work in seconds, and, in seconds of it at the run's own cost a byte, the
// longest the page was busy between two looks, the longest the transcript stood still, and how long
// a script sent just after the paste waited; whether that script found the program running.
async function pasteRun(t, cycles) {
  const { page, problems } = await openPage(browser(), url);
  try {
    const threadTime = await mainThreadSeconds(page);
    await watch(page);
    const before = await page.evaluate(() => window.konverterWritten());
    const [cpu, clock] = [await threadTime(), performance.now()];
    await paste(page, dialogue(cycles, "y"));
    const [state, answeredAt] = await page.evaluate(() => [
      document.body.dataset.state,
      window.konverterWritten(),
    ]);
    await paste(page, LAST);
    await ended(page);
    const seconds = (await threadTime()) - cpu;
    const clockSeconds = (performance.now() - clock) / 1000;
    const end = await finalState(page);
    const { looks, changes, total } = await page.evaluate(() => ({
      looks: window.konverterLooks,
      changes: window.konverterChanges,
      total: window.konverterWritten(),
    }));
    const perSecond = (total - before) / seconds;
    const run = {
      rate: (cycles + 1) / seconds,
      seconds,
      running: state === "running",
      busiest: largestStep([...looks, total]) / perSecond,
      still: largestStep([before, ...changes, total]) / perSecond,
      answered: (answeredAt - before) / perSecond,
    };
    const ms = (s) => `${(s * 1000).toFixed(0)} ms`;
    t.diagnostic(
      `${cycles} cycles: ${seconds.toFixed(2)} s of the main thread's work ` +
        `(${clockSeconds.toFixed(2)} s by the clock), ${run.rate.toFixed(0)} cycles a second ` +
        `of it, ${end.lines} lines kept; at most ${ms(run.busiest)} of work between ` +
        `${looks.length} looks and ${ms(run.still)} between ${changes.length} changes of the ` +
        `transcript; a script answered after ${ms(run.answered)}`,
    );
    assert.equal(end.ended, "Programm lõpetas töö, väljumiskood 1.");
    // The bound, as the hint under the transcript states it.
    assert.match(await page.$eval(".hint", (h) => h.textContent), /viimased 10 000 rida/);
    assert.ok(end.lines <= SCROLLBACK, `${end.lines} lines kept`);
    assert.ok(end.lines > SCROLLBACK - 100, `${end.lines} lines kept`);
    assert.ok(end.endOfOutput, "the transcript is not the end of what the program wrote");
    assert.deepEqual(problems, []);
    return run;
  } finally {
    await page.close();
  }
}

test("a pasted dialogue of 200,000 cycles or more runs to its end as on a terminal, as cheap a cycle as 10,000", async (t) => {
  const short = await pasteRun(t, 10000);
  const cycles = Math.max(200000, Math.ceil((short.rate * LONG_SECONDS) / 1e4) * 1e4);
  const long = await pasteRun(t, cycles);
  // Long enough that a page busy from its start to its end would fail the checks below.
  assert.ok(long.seconds > BUSIEST_SECONDS, `${cycles} cycles cost ${long.seconds} s of work`);
  // While it ran the page answered a script, and a line pasted meanwhile was read after the
  // others: the end.
  assert.ok(long.running, "the page answered a script only after the paste was read");
  for (const [figure, what] of [
    ["answered", "a script waited"],
    ["busiest", "the page was not free"],
    ["still", "the transcript stood still"],
  ]) {
    assert.ok(long[figure] < BUSIEST_SECONDS, `${what} for ${long[figure]} s of work`);
  }
  // A cycle late in a long input costs no more than early: a long paste's cycles come about twice
  // as cheap as a short one's (which is mostly the program warming up), but the page yields by
  // the clock, so on a busy machine it paints more often a cycle, and that costs the long paste
  // more: 1.4 times the short one's rate was seen beside two CPU-bound processes and other builds
  // on two cores. A transcript whose cost grew with the input would cost many times more.
  assert.ok(
    long.rate >= 0.5 * short.rate,
    `${cycles} cycles at ${long.rate.toFixed(0)} a second of work, 10,000 at ` +
      `${short.rate.toFixed(0)}`,
  );
});

test("while a long paste is read, the end of input button still answers: the reprimand, status 0", async () => {
  const { page, problems } = await openPage(browser(), url);
  try {
    // Long enough that the program still reads it when the button is clicked, however fast the
    // machine: LONG_SECONDS of the main thread's work at the rate of 10,000 cycles pasted first
    // into the same run. While it runs each call to the page waits for the program's next pause,
    // so the state and where the button is come in one look, and the click is the mouse's own: a
    // few calls in all.
    const threadTime = await mainThreadSeconds(page);
    const cpu = await threadTime();
    await paste(page, dialogue(10000, "y"));
    await waiting(page);
    const rate = 10000 / ((await threadTime()) - cpu);
    const cycles = Math.max(400000, Math.ceil((rate * LONG_SECONDS) / 1e4) * 1e4);
    await paste(page, dialogue(cycles, "y"));
    const before = await page.evaluate(() => {
      const box = document.getElementById("end-input").getBoundingClientRect();
      const [x, y] = [box.x + box.width / 2, box.y + box.height / 2];
      return { state: document.body.dataset.state, x, y };
    });
    assert.equal(before.state, "running");
    await page.mouse.click(before.x, before.y);
    // The click is taken at once, while the program goes on reading what was pasted; the focus
    // goes back to the input line, as before the click.
    assert.deepEqual(
      await page.evaluate(() => [
        document.getElementById("end-input").disabled,
        document.body.dataset.state,
        document.activeElement.id,
      ]),
      [true, "running", "line"],
    );
    await ended(page);
    const end = await finalState(page);
    assert.equal(end.ended, "Programm lõpetas töö, väljumiskood 0.");
    assert.ok(end.lines <= SCROLLBACK);
    assert.deepEqual(problems, []);
  } finally {
    await page.close();
  }
});

test("the transcript's rendered text, as a copy takes it, is what was written: no line added", async () => {
  const { page, problems } = await openPage(browser(), url);
  try {
    await paste(page, dialogue(300));
    await ended(page);
    // Selected, as for a copy: the page lays out every line, far from the view or not.
    await page.evaluate(() => {
      const range = document.createRange();
      range.selectNodeContents(document.getElementById("terminal"));
      getSelection().removeAllRanges();
      getSelection().addRange(range);
      return new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    });
    const [rendered, text] = await page.evaluate(() => [
      document.getElementById("terminal").innerText,
      document.getElementById("transcript").textContent,
    ]);
    // What follows the transcript in the terminal: the input's hidden label.
    assert.ok(rendered.startsWith(text), "the rendered transcript differs from its text");
    assert.deepEqual(problems, []);
  } finally {
    await page.close();
  }
});

test("lines far from the view keep their height: the page scrolls over the whole transcript", async () => {
  const { page, problems } = await openPage(browser(), url);
  try {
    await paste(page, dialogue(300));
    await ended(page);
    const { lines, height, lineHeight, far } = await page.evaluate(() => {
      const terminal = document.getElementById("terminal");
      return {
        lines: document.getElementById("transcript").textContent.split("\n").length,
        height: terminal.getBoundingClientRect().height,
        lineHeight: parseFloat(getComputedStyle(terminal).lineHeight),
        far: document.querySelectorAll("#transcript .lines.far").length,
      };
    });
    assert.ok(far > 0, "no block of lines is far from the view");
    // No line is wider than the screen here: the terminal is as high as its lines, laid out or not.
    assert.ok(height >= (lines - 2) * lineHeight, `${height} px for ${lines} lines of ${lineHeight}`);
    assert.deepEqual(problems, []);
  } finally {
    await page.close();
  }
});

// A quantity or a source unit tens of megabytes long, pasted, is read as the native program reads
// it: the program's memory grows for it (it once ended with "Programm katkes." from 6 MB on). Each
// run ends with the native program's status, and its output ends with the native program's last
// lines (for the unit, with the whole unit echoed).
const LONG = 32 << 20;
const UNKNOWN = "Tundmatu laiend! Kasuta b, Kb, Mb, Gb, Tb, B, KB, MB, GB või TB.\n\n\n\n";
const QUESTION = "Kas soovid veel midagi konvertida? (Y/N)";
const ASK_UNIT = "Sisesta laiend (b, B, KB, jne): ";

// The program's status and exit message, whether its output ends with `tail`, and the transcript's
// end, once it has ended.
const endOfRun = (page, tail) =>
  page.evaluate((tail) => {
    const { chunks, status } = window.konverterTap;
    const want = new TextEncoder().encode(tail);
    const last = [];
    for (let i = chunks.length - 1, size = 0; i >= 0 && size < want.length; i--) {
      last.unshift(chunks[i]);
      size += chunks[i].length;
    }
    const bytes = new Uint8Array(last.reduce((size, c) => size + c.length, 0));
    last.reduce((at, c) => (bytes.set(c, at), at + c.length), 0);
    const end = bytes.subarray(bytes.length - want.length);
    return {
      status,
      ended: document.getElementById("ended").textContent,
      outputEnds: bytes.length >= want.length && end.every((b, i) => b === want[i]),
      shown: document.getElementById("transcript").textContent.slice(-100),
    };
  }, tail);

test("a quantity or a source unit of 32 MB pasted ends as the native program ends it", async (t) => {
  const word = "K".repeat(LONG);
  const rows = [
    {
      name: "a quantity out of range",
      input: `5${"0".repeat(LONG)} KB B N\n`,
      status: 0,
      tail: `\nTahad konvertida 0 milleks:\n${ASK_UNIT}${UNKNOWN}${QUESTION}Kirjuta kas Y või N!`,
    },
    {
      name: "a quantity in range",
      input: `${"0".repeat(LONG)}5 KB B N\n`,
      status: 1,
      tail: `\nTahad konvertida 5KB milleks:\n${ASK_UNIT}5.00KB on sama, mis 5120.00B\n\n\n\n${QUESTION}`,
    },
    {
      name: "a source unit",
      input: `5 ${word} B N\n`,
      status: 1,
      tail: `\nTahad konvertida 5${word} milleks:\n${ASK_UNIT}${UNKNOWN}${QUESTION}`,
    },
  ];
  for (const r of rows) {
    const { page, problems } = await openPage(browser(), url);
    try {
      const start = performance.now();
      await paste(page, r.input);
      const pasted = performance.now();
      await ended(page);
      const done = performance.now();
      const end = await endOfRun(page, r.tail);
      t.diagnostic(
        `${r.name}: pasted in ${((pasted - start) / 1000).toFixed(1)} s, ended ` +
          `${((done - pasted) / 1000).toFixed(1)} s later, checked in ` +
          `${((performance.now() - done) / 1000).toFixed(1)} s`,
      );
      assert.equal(end.status, r.status, r.name);
      assert.equal(end.ended, `Programm lõpetas töö, väljumiskood ${r.status}.`, r.name);
      assert.ok(end.outputEnds, `${r.name}: the output does not end as the native program's`);
      assert.ok(r.tail.endsWith(end.shown), `${r.name}: the transcript ends in ${end.shown}`);
      assert.deepEqual(problems, [], r.name);
    } finally {
      await page.close();
    }
  }
});

// Where the browser grants the program no more memory, the run ends as the native program's does
// when its memory runs out, what was written before kept on the screen, and the page says why.
test("where the browser grants no more memory, the page says that the program ran out of it", async () => {
  const page = await browser().newPage();
  const { problems } = watchPage(page);
  try {
    // A browser that grants the program at most 32 MiB, as a small device may.
    await page.evaluateOnNewDocument(() => {
      const grow = WebAssembly.Memory.prototype.grow;
      WebAssembly.Memory.prototype.grow = function (pages) {
        if (this.buffer.byteLength + pages * 65536 > 32 << 20) throw new RangeError("no memory");
        return grow.call(this, pages);
      };
    });
    await page.evaluateOnNewDocument(tap);
    await page.goto(url, { timeout: loadLimit });
    await waiting(page);
    await paste(page, `5 ${"K".repeat(LONG)} B N\n`);
    await ended(page);
    const end = await endOfRun(page, `Sisesta kogus (arv):            ${ASK_UNIT}`);
    assert.equal(end.status, 2);
    assert.equal(end.ended, "Programmil sai mälu otsa.");
    assert.ok(end.outputEnds, "what was written before is not all there");
    assert.ok(end.shown.endsWith(`K B N\n${ASK_UNIT}konverter: memory exhausted\n`), end.shown);
    assert.deepEqual(problems, []);
  } finally {
    await page.close();
  }
});
