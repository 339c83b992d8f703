// The answer keys of konverter's web page on a touch screen: headless Chromium emulating a
// 390x844 phone (touch, mobile). What a tap hands over, where it leaves the focus, the keys'
// place, size, names and state, the buttons under them as big and dimmed when disabled,
// screenshots light and dark in build/web; and on a 1280x800 desktop the page as it was,
// without the keys. Run by scripts/test-web.sh:
// node --test tests/web/keys.test.mjs
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { test } from "node:test";
import {
  endText,
  ended,
  golden,
  keyWords,
  pageAddress as url,
  pageFile as file,
  paste,
  programOutput,
  readmeTranscript,
  testBrowser,
  transcript,
  typeLine,
  units,
  waiting,
  waitLimit,
  withCheckedPage,
} from "./browser.mjs";

const t = golden.texts;
const PHONE = { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };
const UNITS = units.map((u) => u.name);
// The bit units, and the byte units, in the banner's order.
const BITS = UNITS.slice(0, UNITS.length / 2);
const BYTES = UNITS.slice(UNITS.length / 2);
const browser = testBrowser();

// Opens the page; at the end checks that nothing went wrong and nothing but the page was asked for.
const withPage = (body, viewport = PHONE) => withCheckedPage(browser(), url, body, { viewport });

const key = (word) => `#keys button[data-key="${word}"]`;

// Taps the key of `word` with a finger, then waits until what it handed over is in the
// transcript and the program waits again or has ended.
async function tap(page, word) {
  const before = (await transcript(page)).length;
  await page.tap(key(word));
  await page.waitForFunction(
    (before) =>
      document.getElementById("transcript").textContent.length > before &&
      ["waiting", "ended"].includes(document.body.dataset.state),
    { timeout: waitLimit(60000) },
    before,
  );
}

// What has the focus: an element's id or key, "(none)" when nothing has it.
const focused = (page) =>
  page.evaluate(() => {
    const e = document.activeElement;
    return e === document.body ? "(none)" : e.id || e.dataset.key || e.tagName;
  });
const keysDisabled = (page) =>
  page.$$eval("#keys button", (keys) => keys.map((k) => k.disabled));
// The buttons under the keys that are shown: state, look and size; a disabled key's look, if any.
const controls = (page) =>
  page.evaluate(() => {
    const look = (e) => {
      const s = getComputedStyle(e);
      return { opacity: s.opacity, color: s.color, border: s.borderColor };
    };
    const buttons = [...document.querySelectorAll(".controls button:not([hidden])")];
    const key = document.querySelector("#keys button:disabled");
    return {
      key: key && look(key),
      ...Object.fromEntries(
        buttons.map((b) => {
          const { width, height } = b.getBoundingClientRect();
          return [b.id, { disabled: b.disabled, look: look(b), width, height }];
        }),
      ),
    };
  });

// The same program under Node: its output bytes and exit status for `input`.
function underNode(input) {
  try {
    const bytes = execFileSync("node", ["tests/web/run-node.mjs", "build/web/obj/konverter.js"], {
      input,
    });
    return { bytes, status: 0 };
  } catch (e) {
    return { bytes: e.stdout, status: e.status };
  }
}

test("on a 390x844 touch screen: the units paired as in the banner, Y and N, under the input line, labelled, 44 px or more", (c) =>
  withPage(async (page) => {
    // Before the program starts, the page's keys take nothing, as the input line.
    const html = readFileSync(file, "utf8");
    const buttons = html.match(/<button [^>]*data-key=[^>]*>/g);
    assert.equal(buttons.length, keyWords.length);
    assert.ok(buttons.every((b) => / disabled>$/.test(b)), "a key enabled before the start");
    assert.match(html, /<input id="line"[^>]* autocapitalize="off" autocorrect="off" /);
    // A soft keyboard shrinks the layout (Chrome on Android): line and keys stay above it.
    assert.match(html, /<meta name="viewport" content="[^"]*\binteractive-widget=resizes-content\b/);
    const layout = await page.evaluate(() => {
      const box = (e) => e.getBoundingClientRect().toJSON();
      const root = document.documentElement;
      return {
        line: box(document.getElementById("line")),
        keys: [...document.querySelectorAll("#keys button")].map((k) => ({
          word: k.dataset.key,
          ...box(k),
        })),
        sideways: root.scrollWidth > root.clientWidth,
        inLiveRegion: document.querySelector("[aria-live] #keys, [aria-live] [data-key]") !== null,
      };
    });
    assert.equal(layout.sideways, false, "the page scrolls sideways");
    assert.equal(layout.inLiveRegion, false);
    // Two rows, bits over bytes as the banner pairs them, Y over N at their end.
    const tops = [...new Set(layout.keys.map((k) => Math.round(k.top)))].sort((a, b) => a - b);
    const words = tops.map((top) =>
      layout.keys
        .filter((k) => Math.round(k.top) === top)
        .sort((a, b) => a.left - b.left)
        .map((k) => k.word),
    );
    assert.deepEqual(words, [
      [...BITS, "Y"],
      [...BYTES, "N"],
    ]);
    for (const k of layout.keys) {
      assert.ok(k.width >= 44 && k.height >= 44, `${k.word}: ${k.width}x${k.height}`);
      assert.ok(k.left >= 0 && k.right <= PHONE.width && k.bottom <= PHONE.height, k.word);
      assert.ok(k.top > layout.line.bottom, `${k.word} is not under the input line`);
    }
    const sizes = new Set(layout.keys.map((k) => `${k.width.toFixed(1)}x${k.height.toFixed(1)}`));
    c.diagnostic(`keys at 390x844 (CSS px, width x height): ${[...sizes].join(", ")}`);
    // A group with its name, each key named by its word and what the word means.
    const tree = await page.accessibility.snapshot({ interestingOnly: false });
    const find = (n) => (n.role === "group" ? n : n.children?.map(find).find(Boolean));
    const group = find(tree);
    assert.equal(group?.name, "Vastuseklahvid");
    const names = group.children.map((n) => `${n.role}: ${n.name}`);
    // In the order the banner lists the units: in pairs, the bit beside the byte; each with its
    // Estonian name.
    const meaning = Object.fromEntries([
      ...units.map((u) => [u.name, u.estonian]),
      ["Y", "jah"],
      ["N", "ei"],
    ]);
    assert.deepEqual(
      names,
      keyWords.map((word) => `button: ${word} (${meaning[word]})`),
    );
  }));

test("the README's session answered by taps: its transcript, status 1; the focus stays where it was; keys and Sisendi lõpp disabled and dimmed after the end; the buttons 44 px or more", (c) =>
  withPage(async (page) => {
    assert.deepEqual(await keysDisabled(page), Array(keyWords.length).fill(false));
    const running = await controls(page);
    await typeLine(page, "5");
    for (const word of ["KB", "B"]) {
      await tap(page, word);
      // The input line keeps the focus: a soft keyboard stays open.
      assert.equal(await focused(page), "line", `after ${word}`);
    }
    await tap(page, "N");
    await ended(page);
    assert.equal(await transcript(page), readmeTranscript);
    assert.equal(await endText(page), "Programm lõpetas töö, väljumiskood 1.");
    const { bytes, status } = await programOutput(page);
    assert.equal(status, 1);
    assert.deepEqual(bytes, underNode("5\nKB\nB\nN\n").bytes);
    assert.deepEqual(await keysDisabled(page), Array(keyWords.length).fill(true));
    // Sisendi lõpp disabled looks as a disabled key, not as itself enabled; it and Alusta
    // uuesti as big to a thumb as the keys.
    const over = await controls(page);
    assert.equal(running["end-input"].disabled, false);
    assert.equal(over["end-input"].disabled, true);
    assert.notDeepEqual(over["end-input"].look, running["end-input"].look);
    assert.deepEqual(over["end-input"].look, over.key);
    for (const id of ["end-input", "again"]) {
      const b = over[id];
      assert.ok(b && b.width >= 44 && b.height >= 44, `#${id}: ${b?.width}x${b?.height}`);
      c.diagnostic(`#${id} at 390x844: ${b.width.toFixed(1)}x${b.height.toFixed(1)} CSS px`);
    }
    // A tap on a disabled key hands over nothing; a new run enables them again.
    const shown = await transcript(page);
    await page.tap(key("Y"));
    assert.equal(await transcript(page), shown);
    await page.tap("#again");
    await waiting(page);
    assert.deepEqual(await keysDisabled(page), Array(keyWords.length).fill(false));
  }));

test("a tap without the focus leaves the soft keyboard shut: nothing takes the focus", () =>
  withPage(async (page) => {
    await typeLine(page, "5");
    await page.$eval("#line", (l) => l.blur());
    await tap(page, "Kb");
    assert.equal(await focused(page), "(none)");
    assert.ok((await transcript(page)).endsWith(`${t.askUnit}Kb\n${t.echo}5Kb${t.echoEnd}${t.askUnit}`));
  }));

test("a tap after typed words hands them over with its word as one line: 5 and KB answer two prompts; every key's word", () =>
  withPage(async (page) => {
    await page.keyboard.type("5");
    await tap(page, "KB");
    assert.equal(
      await transcript(page),
      `${t.banner}${t.askQuantity}5 KB\n${t.askUnit}${t.echo}5KB${t.echoEnd}${t.askUnit}`,
    );
    assert.equal(await page.$eval("#line", (l) => l.value), "");
    assert.equal(await focused(page), "line");
    await tap(page, "B");
    await tap(page, "Y");
    // Every key once: a quantity typed (with a space after it or not) and a unit tapped, then
    // the other unit (the list cycled through from its fourth) and the answer tapped.
    const lines = ["5 KB\n", "B\n", "Y\n"];
    const others = [...UNITS.slice(3), ...UNITS.slice(0, 3)];
    for (const [i, unit] of UNITS.entries()) {
      const typed = i % 2 === 0 ? `${i + 1}` : `${i + 1} `;
      await page.keyboard.type(typed);
      await tap(page, unit);
      const other = others[i];
      await tap(page, other);
      const answer = i < UNITS.length - 1 ? "Y" : "N";
      await tap(page, answer);
      lines.push(`${i + 1} ${unit}\n`, `${other}\n`, `${answer}\n`);
    }
    await ended(page);
    const input = lines.join("");
    const shown = await transcript(page);
    for (const l of lines) assert.ok(shown.includes(l), `${JSON.stringify(l)} not shown as typed`);
    const { bytes, status } = await programOutput(page);
    const native = underNode(input);
    assert.deepEqual(bytes, native.bytes);
    assert.equal(status, native.status);
    assert.equal(status, 1);
  }));

// Answers a few prompts, part typed and part tapped, and types a quantity, for a screenshot.
async function someAnswers(page) {
  await paste(page, "5 KB B y\n1e300 TB b y\n");
  await waiting(page);
  await typeLine(page, "1");
  await tap(page, "Kb");
  await tap(page, "B");
  await tap(page, "Y");
  await page.keyboard.type("7");
}

for (const scheme of ["light", "dark"]) {
  test(`a screenshot with the keys at 390x844, ${scheme}: build/web/phone-keys-${scheme}.png`, () =>
    withPage(async (page) => {
      await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: scheme }]);
      await someAnswers(page);
      await page.screenshot({ path: `build/web/phone-keys-${scheme}.png` });
    }));
}

test("above a soft keyboard (390x400 left of the screen) the input line and the keys stay in view", () =>
  withPage(
    async (page) => {
      await someAnswers(page);
      const inView = await page.evaluate(() =>
        ["#line", "#keys"].every((s) => {
          const box = document.querySelector(s).getBoundingClientRect();
          return box.top >= 0 && box.bottom <= window.innerHeight;
        }),
      );
      await page.screenshot({ path: "build/web/phone-keys-keyboard.png" });
      assert.ok(inView, "the input line or the keys out of view");
    },
    { ...PHONE, height: 400 },
  ));

test("on a 1280x800 desktop the keys are not there: the page's pixels are the same without them", () =>
  withPage(
    async (page) => {
      await paste(page, "5 KB B y\n1e300 TB b y\n1 Kb B y\n");
      await waiting(page);
      await page.keyboard.type("7");
      assert.equal(await page.$eval("#keys", (k) => getComputedStyle(k).display), "none");
      const tree = await page.accessibility.snapshot({ interestingOnly: false });
      assert.ok(!JSON.stringify(tree).includes("Vastuseklahvid"), "the keys are in the tree");
      // Without the focus: a blinking caret differs from one screenshot to the next.
      await page.$eval("#line", (l) => l.blur());
      const withKeys = await page.screenshot();
      await page.$eval("#keys", (k) => k.remove());
      assert.ok(Buffer.from(withKeys).equals(Buffer.from(await page.screenshot())));
    },
    { width: 1280, height: 800 },
  ));
