// Figures for konverter's web page in headless Chromium: load to the first prompt (median of
// `loads` loads) and cycles per second for a pasted dialogue of `cycles` cycles.
// Usage: node bench/web.mjs build/web/konverter.html [loads] [cycles]
import { launch, openPage, pageUrl, paste, ended } from "../tests/web/browser.mjs";

const [file, loads = "10", cycles = "10000"] = process.argv.slice(2);
const units = ["b", "Kb", "Mb", "Gb", "Tb", "B", "KB", "MB", "GB", "TB"];
let dialogue = "";
for (let i = 1; i <= Number(cycles); i++) {
  const quantity = `${(i * 7919) % 100000}.${String(i % 100).padStart(2, "0")}`;
  dialogue += `${quantity} ${units[i % 10]} ${units[(i * 3) % 10]} ${i < cycles ? "y" : "n"}\n`;
}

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

const { page } = await openPage(browser, pageUrl(file));
const start = Date.now();
await paste(page, dialogue);
await ended(page);
const seconds = (Date.now() - start) / 1000;
console.log(
  `pasted ${cycles} cycles: ${seconds.toFixed(2)} s, ${(cycles / seconds).toFixed(0)} cycles/s ` +
    "(the program and the page's transcript)",
);
await browser.close();
