// What the browser tests share whatever drives the browser (puppeteer in browser.mjs, classic
// WebDriver in webkit.mjs): the npm packages of the build tree, the golden sessions, the tap on
// the page's program and its reader, which run in the page, a static web server, and generated
// dialogues.
import { existsSync, readFileSync } from "node:fs";
import http from "node:http";
import { createRequire } from "node:module";
import path from "node:path";

// The packages pinned in tests/web/package-lock.json, as scripts/test-web.sh installs them in the
// build tree; fromBuildTree("name") loads one of them.
export const modules =
  process.env.KONVERTER_NODE_MODULES ?? path.resolve("build/web/npm/node_modules");
export const fromBuildTree = createRequire(path.join(modules, "noop.js"));

// The golden sessions and the program's texts (tests/dialogue.json).
export const golden = JSON.parse(readFileSync(new URL("../dialogue.json", import.meta.url)));

// The README's session as the page's transcript shows it, its answers typed a line each: 5, KB, B
// and N.
const t = golden.texts;
export const readmeTranscript =
  `${t.banner}${t.askQuantity}5\n${t.askUnit}KB\n${t.echo}5KB${t.echoEnd}${t.askUnit}B\n` +
  `5.00KB${t.same}5120.00B${t.resultEnd}${t.question}N\n`;

// The README's session as a person pastes it: its answers, a line each.
export const SESSION = "5\nKB\nB\nN\n";

// The same session typed (or pasted) ahead, before the program reads: the lines echoed at once
// after the first prompt, as a terminal echoes them, and what the program writes after them.
export const typedAhead =
  `${t.banner}${t.askQuantity}5\nKB\nB\nN\n${t.askUnit}${t.echo}5KB${t.echoEnd}${t.askUnit}` +
  `5.00KB${t.same}5120.00B${t.resultEnd}${t.question}`;

// The units as the tests know them (tests/units.json): name, exponent and Estonian name, the bit
// units, then the byte units.
export const units = JSON.parse(readFileSync(new URL("../units.json", import.meta.url))).units;
// The answer keys' words in the page's order: each bit unit beside the byte unit of its row in the
// banner, then Y and N.
const rows = units.length / 2;
export const keyWords = [
  ...units.slice(0, rows).flatMap((bits, i) => [bits.name, units[rows + i].name]),
  "Y",
  "N",
];

// Runs in the page: wraps the program's factory so that the test sees every byte the program
// writes and its exit status, untouched by the page. Run before the page's scripts, it taps every
// run; run after them, the runs that start from then on.
export function tap() {
  const wrap = (factory) => (module) => {
    const tapped = { chunks: [], status: null };
    window.konverterTap = tapped;
    const output = module.konverterOutput;
    const onExit = module.onExit;
    module.konverterOutput = (fd, bytes) => {
      if (fd === 1) tapped.chunks.push(bytes.slice());
      output(fd, bytes);
    };
    module.onExit = (status) => {
      tapped.status = status;
      onExit(status);
    };
    return factory(module);
  };
  window.konverterTap = { chunks: [], status: null };
  if (typeof window.createKonverter === "function") {
    window.createKonverter = wrap(window.createKonverter);
    return;
  }
  let factory;
  Object.defineProperty(window, "createKonverter", {
    configurable: true,
    get: () => factory && wrap(factory),
    set: (value) => {
      factory = value;
    },
  });
}

// Runs in the page: what the tapped run wrote to standard output (base64) and its exit status.
export function tapped() {
  const { chunks, status } = window.konverterTap;
  let binary = "";
  for (const chunk of chunks) {
    for (let i = 0; i < chunk.length; i += 0x8000) {
      binary += String.fromCharCode(...chunk.subarray(i, i + 0x8000));
    }
  }
  return { base64: btoa(binary), status };
}

// A static web server on 127.0.0.1 at a free port, serving the folder that `root()` names at the
// time of each request (a test may switch it to a new release), as a static host does. Logs the
// paths asked for. Close it with `close()`.
const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".webmanifest": "application/manifest+json",
  ".png": "image/png",
  ".svg": "image/svg+xml",
};
export async function serve(root) {
  const asked = [];
  const server = http.createServer((req, res) => {
    const file = decodeURIComponent(new URL(req.url, "http://host").pathname).replace(
      /\/$/,
      "/index.html",
    );
    asked.push(file);
    const at = path.join(root(), path.normalize(file));
    if (!at.startsWith(root()) || !existsSync(at)) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { "content-type": types[path.extname(at)] ?? "application/octet-stream" });
    res.end(readFileSync(at));
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return {
    origin: `http://127.0.0.1:${server.address().port}`,
    asked,
    close: () =>
      new Promise((resolve) => {
        server.close(resolve);
        server.closeAllConnections();
      }),
  };
}

// A dialogue of `cycles` conversions (quantity, two units, and "y" to go on), as a person might
// paste it, every ordered pair of units in turn: the source unit cycles through the list each
// cycle, the target each round of it. The last answer is `last` ("n" ends the program).
export function dialogue(cycles, last = "n") {
  const names = units.map((u) => u.name);
  const lines = [];
  for (let i = 1; i <= cycles; i++) {
    const quantity = `${(i * 7919) % 100000}.${String(i % 100).padStart(2, "0")}`;
    const from = names[i % names.length];
    const to = names[Math.floor(i / names.length) % names.length];
    lines.push(`${quantity} ${from} ${to} ${i < cycles ? "y" : last}\n`);
  }
  return lines.join("");
}

// Runs in the page: whether it scrolls sideways, and whether the input line is inside the window.
export function promptInView() {
  const input = document.getElementById("line").getBoundingClientRect();
  const root = document.documentElement;
  return {
    sideways: root.scrollWidth > root.clientWidth,
    inside:
      input.top >= 0 &&
      input.bottom <= window.innerHeight &&
      input.left >= 0 &&
      input.right <= window.innerWidth,
  };
}
