// Figures for konverter's web page in headless Chromium: load to the first prompt (median of
// `loads` loads) and, for each length given, cycles per second for a pasted dialogue of that many
// cycles, with the longest the page took to answer a script meanwhile and the lines it kept.
// Usage: node bench/web.mjs build/web/konverter.html [loads] [cycles...]
import { dialogue, ended, launch, openPage, pageUrl, paste } from "../tests/web/browser.mjs";

const [file, loads = "10", ...lengths] = process.argv.slice(2);

const browser = await launch();
const times = [];
for (let i = 0; i < Number(loads); i++) {
  const { page } = await openPage(browser, pageUrl(file));
  times.push(
    await page.evaluate(() => performance.getEntriesByName("konverter-first-prompt")[0].startTime),
  );
  await page.close();
}
times.sort((a, b) => a - b);
console.log(
  `load to the first prompt: median ${times[times.length >> 1].toFixed(0)} ms ` +
    `(min ${times[0].toFixed(0)}, max ${times[times.length - 1].toFixed(0)}; ${loads} loads)`,
);

for (const cycles of (lengths.length > 0 ? lengths : ["10000"]).map(Number)) {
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
