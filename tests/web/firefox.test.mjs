// konverter's web page in a second engine: Debian's Firefox ESR, headless, driven over WebDriver
// BiDi by the same puppeteer-core. A session typed key by key, the golden sessions' bytes and
// statuses, Ctrl+D, a new run, and a pasted dialogue against the same program under Node; no page
// or console error anywhere. Run by scripts/test-web.sh: node --test tests/web/firefox.test.mjs
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { test } from "node:test";
import {
  SESSION,
  clickBeside,
  copy,
  dialogue,
  endText,
  ended,
  golden,
  openToPrompt,
  pageAddress as url,
  pressPaste,
  programOutput,
  readmeTranscript,
  runPasted,
  testBrowser,
  transcript,
  typedAhead,
  typeLine,
  waiting,
  withCheckedPage,
} from "./browser.mjs";

const t = golden.texts;
const browser = testBrowser({ firefox: true });

// Opens the page; at the end checks that nothing went wrong and nothing but the page was asked for
// (Firefox reports the page's inline icon, a data: address, as a request too).
const withPage = (body) =>
  withCheckedPage(
    browser(),
    url,
    async (page) => {
      await body(page);
      // Firefox reports what went wrong in the page a moment later, and in order: once a message
      // the page logs from a task of its own has come, every earlier report has (a wait by the
      // clock would miss a late one on a busy machine).
      const logged = new Promise((resolve, reject) => {
        page.on("console", (m) => m.text() === "konverter: checked" && resolve());
        setTimeout(() => reject(new Error("the page's last message never came")), 60000).unref();
      });
      await page.evaluate(() => setTimeout(() => console.info("konverter: checked")));
      await logged;
    },
    {
      requests: async (requests, page) => {
        const icon = await page.$eval('link[rel="icon"]', (l) => l.href);
        const others = requests.filter((r) => r !== url && r !== icon);
        assert.deepEqual(others, [], "the page asked for more than itself");
      },
    },
  );

test("Firefox: the README's session typed key by key, then a new run by keyboard", () =>
  withPage(async (page) => {
    assert.equal(await transcript(page), t.banner + t.askQuantity);
    for (const keys of ["5", "KB", "B", "N"]) await typeLine(page, keys);
    await ended(page);
    assert.equal(await transcript(page), readmeTranscript);
    assert.equal(await endText(page), "Programm lõpetas töö, väljumiskood 1.");
    assert.equal((await programOutput(page)).status, 1);
    // A new run, from the keyboard: a new run state, the first echo in general notation again.
    assert.equal(await page.evaluate(() => document.activeElement.id), "again");
    await page.keyboard.press("Enter");
    await waiting(page);
    assert.equal(await transcript(page), t.banner + t.askQuantity);
    await typeLine(page, "1 Kb B n");
    await ended(page);
    assert.ok((await transcript(page)).includes(`${t.echo}1Kb${t.echoEnd}`));
    assert.equal((await programOutput(page)).status, 1);
  }));

// From the first frame with the prompt, the program starting when it starts: the session typed
// (a line at a time, as the program asks) or pasted, at once or after a click beside the terminal.
const fromFirstFrame = {
  typed: { type: true },
  pasted: { type: false },
  "a click beside the terminal, then typed": { click: true, type: true },
  "a click beside the terminal, then pasted": { click: true, type: false },
};
test("Firefox: from the first frame with the prompt, typed or pasted wherever the focus is: the terminal's transcript, status 1", () =>
  withPage(async (page) => {
    await copy(page, SESSION);
    for (const [name, { click, type }] of Object.entries(fromFirstFrame)) {
      const { loaded } = await openToPrompt(page, url);
      if (click) await clickBeside(page);
      if (type) for (const keys of SESSION.split("\n").slice(0, -1)) await typeLine(page, keys);
      else await pressPaste(page);
      await loaded;
      await ended(page);
      assert.equal(await transcript(page), type ? readmeTranscript : typedAhead, name);
      assert.equal(await endText(page), "Programm lõpetas töö, väljumiskood 1.", name);
      assert.equal((await programOutput(page)).status, 1, name);
    }
  }));

test("Firefox: Ctrl-D ends the input: the reprimand and status 0", () =>
  withPage(async (page) => {
    await typeLine(page, "5");
    await page.keyboard.down("Control");
    await page.keyboard.press("d");
    await page.keyboard.up("Control");
    await ended(page);
    assert.ok((await transcript(page)).endsWith(t.unknown + t.question + t.reprimand));
    assert.equal(await endText(page), "Programm lõpetas töö, väljumiskood 0.");
  }));

test("Firefox: the golden sessions give the native program's bytes in UTF-8 and its status", async () => {
  for (const s of golden.sessions) {
    await withPage(async (page) => {
      const { bytes, status } = await runPasted(page, s.input);
      assert.deepEqual(bytes, Buffer.from(s.output, "utf8"), s.name);
      assert.equal(status, s.status, s.name);
    });
  }
});

test("Firefox: a pasted 2,000-cycle dialogue gives the bytes of the same program under Node", () =>
  withPage(async (page) => {
    const input = dialogue(2000);
    const { bytes, status } = await runPasted(page, input);
    let expected;
    let expectedStatus = 0;
    try {
      expected = execFileSync("node", ["tests/web/run-node.mjs", "build/web/obj/konverter.js"], {
        input,
        maxBuffer: 1 << 28,
      });
    } catch (e) {
      expected = e.stdout;
      expectedStatus = e.status;
    }
    assert.equal(status, expectedStatus);
    assert.ok(bytes.equals(expected), "the page's bytes differ from Node's");
  }));
