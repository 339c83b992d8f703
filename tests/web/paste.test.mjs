// A long pasted dialogue in konverter's web page (headless Chromium), taken as a terminal takes
// it: the page goes on painting and answering while the program reads, the transcript keeps the
// last 10,000 lines as a terminal's scrollback, and a cycle costs no more late in a long input than
// early. Run by scripts/test-web.sh: node --test tests/web/paste.test.mjs
import assert from "node:assert/strict";
import { test } from "node:test";
import { dialogue, ended, openPage, pageAddress as url, paste, testBrowser } from "./browser.mjs";

const SCROLLBACK = 10000;
const browser = testBrowser();

// The page looks at itself every 50 ms, as far as it is free to: when, the state, how many
// pieces the program has written and the transcript's end. However fast the machine, the
// looks cover the whole run.
const selfSample = (page) =>
  page.evaluate(() => {
    const samples = [];
    window.konverterSamples = samples;
    const take = () => {
      const state = document.body.dataset.state;
      samples.push({
        at: performance.now(),
        state,
        written: window.konverterTap.chunks.length,
        end: document.getElementById("transcript").textContent.slice(-200),
      });
      if (state !== "ended") setTimeout(take, 50);
    };
    take();
  });

// While the program ran, the page was free at least every second, and the transcript moved on
// between any two of its looks 150 ms or more apart.
async function checkSamples(page) {
  const samples = (await page.evaluate(() => window.konverterSamples)).filter(
    (s) => s.state === "running",
  );
  let pairs = 0;
  for (let i = 0; i + 1 < samples.length; i++) {
    const gap = samples[i + 1].at - samples[i].at;
    assert.ok(gap < 1000, `the page was not free for ${gap.toFixed(0)} ms`);
    const later = samples.find((s) => s.at - samples[i].at >= 150);
    if (!later) continue;
    pairs++;
    assert.ok(later.written > samples[i].written, "the program wrote nothing in 150 ms");
    assert.notEqual(later.end, samples[i].end, "the transcript stood still for 150 ms");
  }
  assert.ok(pairs > 0, `${samples.length} looks while the program ran: too few to compare`);
  return samples.length;
}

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
    const { page, problems } = await openPage(browser(), url);
    try {
      if (cycles === 200000) await selfSample(page);
      const start = performance.now();
      await paste(page, dialogue(cycles, "y"));
      let slowest = 0;
      if (cycles === 200000) {
        // While it runs the page answers a script within a second; a line pasted meanwhile is
        // read after the others: the end.
        const asked = performance.now();
        assert.equal(await page.evaluate(() => document.body.dataset.state), "running");
        slowest = performance.now() - asked;
      }
      await paste(page, LAST);
      await ended(page);
      const seconds = (performance.now() - start) / 1000;
      rates[cycles] = (cycles + 1) / seconds;
      const end = await finalState(page);
      const looks = cycles === 200000 ? await checkSamples(page) : 0;
      t.diagnostic(
        `${cycles} cycles: ${seconds.toFixed(2)} s, ${rates[cycles].toFixed(0)} cycles/s, ` +
          `${end.lines} lines kept` +
          (looks
            ? `, the page answered within ${slowest.toFixed(0)} ms while running and looked at ` +
              `itself ${looks} times`
            : ""),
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
  const { page, problems } = await openPage(browser(), url);
  try {
    // Long enough (a second or more of reading) that the program still reads it when the button
    // is clicked, however fast the machine. While it runs each call to the page waits for the
    // program's next pause, so the state and where the button is come in one look, and the click
    // is the mouse's own: a few calls in all.
    await paste(page, dialogue(400000, "y"));
    const before = await page.evaluate(() => {
      const box = document.getElementById("end-input").getBoundingClientRect();
      const [x, y] = [box.x + box.width / 2, box.y + box.height / 2];
      return { state: document.body.dataset.state, x, y };
    });
    assert.equal(before.state, "running");
    await page.mouse.click(before.x, before.y);
    // The click is taken at once, while the program goes on reading what was pasted.
    assert.deepEqual(
      await page.evaluate(() => [
        document.getElementById("end-input").disabled,
        document.body.dataset.state,
      ]),
      [true, "running"],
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
