// konverter's web page checked for accessibility in headless Chromium: axe-core's WCAG 2.1 A and
// AA rules at a desktop and a phone size (a touch screen: with the answer keys), light and dark,
// while the program waits for input and after it has ended; and the transcript's live region, which must announce what comes, once.
// Run by scripts/test-web.sh: node --test tests/web/a11y.test.mjs
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";
import { test } from "node:test";
import {
  ended,
  modules,
  openPage,
  pageAddress as url,
  paste,
  testBrowser,
  transcript,
  waiting,
} from "./browser.mjs";

const axeSource = readFileSync(path.join(modules, "axe-core", "axe.min.js"), "utf8");
const browser = testBrowser();

// axe-core's WCAG 2.1 A and AA rules on the page as it is. Evaluated through the DevTools
// protocol, which the page's policy does not govern.
async function axe(page) {
  if (!(await page.evaluate(() => "axe" in window))) await page.evaluate(axeSource);
  return page.evaluate(() =>
    window.axe.run(document, {
      runOnly: { type: "tag", values: ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa"] },
      resultTypes: ["violations", "incomplete"],
    }),
  );
}

const nodes = (results) =>
  results.map((r) => `${r.id}: ${r.nodes.map((n) => n.target).join(", ")}`);

// WCAG's contrast ratio of two computed colours (rgb(...)).
function contrast(a, b) {
  const luminance = (colour) => {
    const [r, g, b] = colour.match(/[\d.]+/g).slice(0, 3).map((c) => {
      const s = Number(c) / 255;
      return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

for (const [name, viewport] of [
  ["desktop", { width: 1280, height: 800 }],
  ["phone", { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 2 }],
]) {
  for (const scheme of ["light", "dark"]) {
    test(`axe-core finds no WCAG 2.1 A or AA fault and leaves no rule undecided: ${name}, ${scheme}`, async (t) => {
      const { page, problems } = await openPage(browser(), url, viewport);
      try {
        await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: scheme }]);
        // The answer keys show on the touch screen only: there axe-core checks them too.
        const keys = await page.$eval("#keys", (k) => k.getClientRects().length > 0);
        assert.equal(keys, name === "phone", "the answer keys shown");
        await paste(page, "5 KB B y\n1e300 TB b y\n");
        await waiting(page);
        await page.keyboard.type("7");
        const states = { "waiting for input": await axe(page) };
        await page.keyboard.press("Enter");
        await paste(page, "KB MB n\n");
        await ended(page);
        states["after the end"] = await axe(page);
        for (const [state, results] of Object.entries(states)) {
          t.diagnostic(
            `${state}: ${results.passes.length} rules passed, ` +
              `${results.violations.length} failed, ${results.incomplete.length} undecided, ` +
              `${results.inapplicable.length} not applicable`,
          );
          assert.deepEqual(nodes(results.violations), [], `violations ${state}`);
          assert.deepEqual(nodes(results.incomplete), [], `undecided ${state}`);
        }
        // The line being written is text in no box of its own that axe-core could measure (the
        // transcript's element lays out no box): its colours, the terminal's, checked here.
        const [fg, bg] = await page.evaluate(() => [
          getComputedStyle(document.getElementById("terminal")).color,
          getComputedStyle(document.documentElement).backgroundColor,
        ]);
        assert.ok(contrast(fg, bg) >= 4.5, `the transcript's contrast ${contrast(fg, bg)}`);
        assert.deepEqual(problems, []);
      } finally {
        await page.close();
      }
    });
  }
}

test("the live region announces what comes as it comes, each piece once, never the whole again", async () => {
  const { page, problems } = await openPage(browser(), url);
  try {
    const log = await page.$eval("#transcript", (t) => [
      t.getAttribute("role"),
      t.getAttribute("aria-live"),
      t.getAttribute("aria-relevant"),
    ]);
    assert.deepEqual(log, ["log", "polite", "additions"]);
    // The accessibility tree has the log, with its name, although it lays out no box.
    const tree = await page.accessibility.snapshot({ interestingOnly: false });
    const find = (n) => (n.role === "log" ? n : n.children?.map(find).find(Boolean));
    assert.equal(find(tree)?.name, "Konverteri väljund");
    // From here on, every change to the live region: what was added, and any other change.
    await page.evaluate(() => {
      window.announced = [];
      window.otherChanges = [];
      const t = document.getElementById("transcript");
      new MutationObserver((records) => {
        for (const r of records) {
          if (r.type !== "childList") window.otherChanges.push(r.type);
          else if (r.addedNodes.length > 0) {
            if (r.nextSibling !== null) window.otherChanges.push("inserted before the end");
            window.announced.push([...r.addedNodes].map((n) => n.textContent).join(""));
          } else if (r.previousSibling !== null) {
            window.otherChanges.push("removed after the start");
          }
        }
      }).observe(t, { childList: true, characterData: true, subtree: true });
    });
    const before = await transcript(page);
    for (const keys of ["5", "KB", "B", "N"]) {
      await page.keyboard.type(keys);
      await page.keyboard.press("Enter");
      await waiting(page);
    }
    await ended(page);
    const { announced, otherChanges } = await page.evaluate(() => ({
      announced: window.announced,
      otherChanges: window.otherChanges,
    }));
    assert.deepEqual(otherChanges, []);
    // Each answer and what the program wrote after it, in the order they came, each once.
    assert.ok(announced.length >= 4, `${announced.length} announcements`);
    assert.equal(before + announced.join(""), await transcript(page));
    assert.ok(announced.every((a) => a.length < before.length), "a whole transcript announced");
    assert.deepEqual(problems, []);
  } finally {
    await page.close();
  }
});
