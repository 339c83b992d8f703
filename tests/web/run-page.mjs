// Runs konverter's web page as a command: standard input is pasted into the page at its first
// prompt, the program's output bytes go to standard output and its exit status is this
// process's. With KONVERTER_BROWSER (a DevTools WebSocket address) it opens a tab in that
// browser instead of starting one. Usage: node run-page.mjs build/web/konverter.html
import { readFileSync } from "node:fs";
import { launch, openPage, pageUrl, puppeteer, runPasted } from "./browser.mjs";

const input = readFileSync(0).toString("utf8");
const shared = process.env.KONVERTER_BROWSER;
const browser = shared
  ? await puppeteer.connect({ browserWSEndpoint: shared })
  : await launch();
const { page, problems } = await openPage(browser, pageUrl(process.argv[2]));
const { bytes, status } = await runPasted(page, input);
await page.close();
if (shared) await browser.disconnect();
else await browser.close();
for (const p of problems) process.stderr.write(`${p}\n`);
process.stdout.write(bytes);
process.exitCode = problems.length === 0 ? status : 125;
