// A long pasted dialogue in konverter's web page (headless Chromium), taken as a terminal takes
// it: the page goes on painting and answering while the program reads, the transcript keeps the
// last 10,000 lines as a terminal's scrollback, and a cycle costs no more late in a long input than
// early. Run by scripts/test-web.sh: node --test tests/web/paste.test.mjs
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { dialogue, ended, launch, openPage, pageUrl, paste } from "./browser.mjs";

const url = pageUrl(process.env.KONVERTER_PAGE ?? "build/web/konverter.html");
const SCROLLBACK = 10000;
let browser;

before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
});

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A look at the page while the program runs: its state, how many pieces the program has written
// so far, and the transcript's end.
const look = (page) =>
  page.evaluate(() => ({
    state: document.body.dataset.state,
    written: window.konverterTap.chunks.length,
    end: document.getElementById("transcript").textContent.slice(-200),
  }));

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

test("a pasted 200,000-cycle dialogue runs to its end as on a terminal, as fast a cycle as 10,000", async (t) => {
  const rates = {};
  for (const cycles of [10000, 200000]) {
    const { page, problems } = await openPage(browser, url);
    try {
      const start = performance.now();
      await paste(page, dialogue(cycles, "y"));
      let slowest = 0;
      let previous = null;
      if (cycles === 200000) {
        // While it runs: the page answers within a second, and the transcript moves on between
        // two looks a second apart. A line pasted meanwhile is read after the others: the end.
        for (let i = 0; ; i++) {
          const asked = performance.now();
          const now = await look(page);
          slowest = Math.max(slowest, performance.now() - asked);
          if (now.state === "ended") break;
          if (previous) {
            assert.ok(now.written > previous.written, "the program wrote nothing in a second");
            assert.notEqual(now.end, previous.end, "the transcript stood still for a second");
          }
          if (i === 0) await paste(page, LAST);
          previous = now;
          await sleep(1000);
        }
        assert.ok(previous, "the run ended before a second look");
      } else {
        await paste(page, LAST);
      }
      await ended(page);
      const seconds = (performance.now() - start) / 1000;
      rates[cycles] = (cycles + 1) / seconds;
      const end = await finalState(page);
      t.diagnostic(
        `${cycles} cycles: ${seconds.toFixed(2)} s, ${rates[cycles].toFixed(0)} cycles/s, ` +
          `${end.lines} lines kept` +
          (slowest ? `, the page answered within ${slowest.toFixed(0)} ms while running` : ""),
      );
      assert.equal(end.ended, "Programm lõpetas töö, väljumiskood 1.");
      // The bound, as the hint under the transcript states it.
      assert.match(await page.$eval(".hint", (h) => h.textContent), /viimased 10 000 rida/);
      assert.ok(end.lines <= SCROLLBACK, `${end.lines} lines kept`);
      assert.ok(end.lines > SCROLLBACK - 100, `${end.lines} lines kept`);
      assert.ok(end.endOfOutput, "the transcript is not the end of what the program wrote");
      assert.ok(slowest < 1000);
      assert.deepEqual(problems, []);
    } finally {
      await page.close();
    }
  }
  assert.ok(
    rates[200000] >= 0.7 * rates[10000],
    `200,000 cycles at ${rates[200000].toFixed(0)}/s, 10,000 at ${rates[10000].toFixed(0)}/s`,
  );
});

test("while a long paste is read, the end of input button still answers: the reprimand, status 0", async () => {
  const { page, problems } = await openPage(browser, url);
  try {
    await paste(page, dialogue(50000, "y"));
    await sleep(200);
    assert.equal(await page.evaluate(() => document.body.dataset.state), "running");
    await page.click("#end-input");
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
  const { page, problems } = await openPage(browser, url);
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
