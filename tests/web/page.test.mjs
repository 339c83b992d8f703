// konverter's web page in headless Chromium, as a person and as a pipe use it.
// Run by scripts/test-web.sh: node --test tests/web/page.test.mjs (the page in build/web).
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import http from "node:http";
import { test } from "node:test";
import {
  SESSION,
  clickBeside,
  copy,
  dialogue,
  endText,
  ended,
  golden,
  keyWords,
  loadLimit,
  openToPrompt,
  pageAddress as url,
  pageFile as file,
  pageUrl,
  paste,
  pressPaste,
  programOutput,
  readmeTranscript,
  runPasted,
  testBrowser,
  transcript,
  typedAhead,
  typeLine,
  waiting,
  watchPage,
  withCheckedPage,
} from "./browser.mjs";
import { promptInView, tap } from "./common.mjs";

const t = golden.texts;
const browser = testBrowser();

// Opens the page, checks at the end that nothing went to the network and nothing went wrong.
const withPage = (body, { viewport, address = url } = {}) =>
  withCheckedPage(browser(), address, body, { viewport });

// Where the caret is against the end of what the program wrote: the input starts right there.
const caretAfterText = (page) =>
  page.evaluate(() => {
    const last = document.getElementById("transcript").lastChild;
    const range = document.createRange();
    range.setStart(last, last.length - 1);
    range.setEnd(last, last.length);
    const text = range.getBoundingClientRect();
    const input = document.getElementById("line").getBoundingClientRect();
    return Math.abs(text.right - input.left) < 2 && Math.abs(text.top - input.top) < 4;
  });

// How many lines of the screen the transcript takes, from the terminal's top to the input line's
// (at 1280 px no line of the program wraps): a terminal's lines, one a line end.
const screenLines = (page) =>
  page.evaluate(() => {
    const terminal = document.getElementById("terminal");
    const pitch = parseFloat(getComputedStyle(terminal).lineHeight);
    const top = document.getElementById("line").getBoundingClientRect().top;
    return Math.round((top - terminal.getBoundingClientRect().top) / pitch);
  });

test("the README's session typed key by key shows a terminal's transcript, status 1", () =>
  withPage(async (page) => {
    assert.equal(await transcript(page), t.banner + t.askQuantity);
    assert.ok(await caretAfterText(page), "typing starts right after the quantity prompt");
    assert.equal(await page.evaluate(() => document.activeElement.id), "line");
    await typeLine(page, "5");
    assert.ok(await caretAfterText(page), "typing starts right after the unit prompt");
    await typeLine(page, "KB");
    await typeLine(page, "B");
    await typeLine(page, "N");
    await ended(page);
    assert.equal(await transcript(page), readmeTranscript);
    // Each answer beside its prompt, each line on a line of the screen of its own.
    assert.equal(await screenLines(page), readmeTranscript.split("\n").length - 1);
    assert.equal(await endText(page), "Programm lõpetas töö, väljumiskood 1.");
    assert.equal((await programOutput(page)).status, 1);
  }));

// Opens the page in a new tab with the tap and `prepare` run before the page's own scripts, and
// runs `body` with it; at the end, no error in the browser's console. With `clipboard`, the
// clipboard holds that text before the page opens (copied from a load of it before).
async function withPreparedPage(prepare, body, { viewport, clipboard } = {}) {
  const page = await browser().newPage();
  try {
    if (viewport) await page.setViewport(viewport);
    const { problems } = watchPage(page);
    await page.evaluateOnNewDocument(tap);
    await page.evaluateOnNewDocument(prepare);
    if (clipboard !== undefined) {
      await page.goto(url, { timeout: loadLimit });
      await copy(page, clipboard);
    }
    await page.goto(url, { timeout: loadLimit });
    await body(page);
    assert.deepEqual(problems, [], "errors in the browser's console");
  } finally {
    await page.close();
  }
}

// Holds the page's animation frames until releaseFrames(): the program starts after the first.
// firstFrame is then what that frame shows: the transcript and the page's state.
function holdFrames() {
  const held = [];
  const request = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => held.push(callback);
  window.releaseFrames = () => {
    window.requestAnimationFrame = request;
    for (const callback of held.splice(0)) request(callback);
    // What that frame shows, after the page's own callbacks.
    request(() => {
      window.firstFrame = [
        document.getElementById("transcript").textContent,
        document.body.dataset.state ?? "not started",
      ];
    });
  };
}

test("the first frame shows the banner and prompt before the program runs; what is typed meanwhile waits for it", () =>
  // The page's animation frames are held until released: the program starts after the first.
  withPreparedPage(holdFrames, async (page) => {
    assert.equal(await transcript(page), t.banner + t.askQuantity, "in the page as it comes");
    assert.equal(await page.evaluate(() => document.body.dataset.state), undefined);
    // Two lines, read by the program's first read together.
    for (const keys of ["5", "KB"]) {
      await page.keyboard.type(keys);
      await page.keyboard.press("Enter");
    }
    await page.evaluate(() => window.releaseFrames());
    await waiting(page);
    // The lines typed are echoed in the frame the program starts after, as a terminal echoes at
    // once.
    assert.deepEqual(await page.evaluate(() => window.firstFrame), [
      `${t.banner}${t.askQuantity}5\nKB\n`,
      "not started",
    ]);
    await typeLine(page, "B");
    await typeLine(page, "N");
    await ended(page);
    const [opening, rest] = readmeTranscript.split(`5\n${t.askUnit}KB\n`);
    assert.equal(
      await transcript(page),
      `${opening}5\nKB\n${t.askUnit}${rest}`,
      "the opening once, then the session",
    );
    assert.equal((await programOutput(page)).status, 1);
  }));

// Where the focus is: an element's id or key, "(none)" when nothing has it.
const focused = (page) =>
  page.evaluate(() => {
    const e = document.activeElement;
    return e === document.body ? "(none)" : e.id || e.dataset.key || e.tagName;
  });
// The README's session typed, with no wait between its lines.
const typeSession = async (page) => {
  for (const keys of SESSION.split("\n").slice(0, -1)) {
    await page.keyboard.type(keys);
    await page.keyboard.press("Enter");
  }
};
const PHONE = { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };
async function ctrlD(page) {
  await page.keyboard.down("Control");
  await page.keyboard.press("d");
  await page.keyboard.up("Control");
}

// What a person may do before the program starts, from the first frame with the prompt on (the
// page's frames held: the program starts after all of it), and where that leaves the focus.
const beforeStart = {
  "pasted (Ctrl+V)": { act: pressPaste, focus: "line" },
  "a click beside the terminal, then typed": {
    act: clickBeside,
    then: typeSession,
    focus: "(none)",
  },
  "a click beside the terminal, then pasted": {
    act: clickBeside,
    then: pressPaste,
    focus: "(none)",
  },
  // Tab goes on from a key to the next: it is not the line's.
  "two Tabs onto the second answer key, then typed": {
    viewport: PHONE,
    act: async (page) => {
      await page.keyboard.press("Tab");
      await page.keyboard.press("Tab");
    },
    then: typeSession,
    focus: keyWords[1],
  },
  // The end of the input at once: the program reads nothing, and its transcript is what it writes.
  "a click beside the terminal, then Ctrl+D": {
    act: clickBeside,
    then: ctrlD,
    focus: "(none)",
    status: 0,
  },
};
test("before the program starts, what is typed and pasted goes in whole and in order, wherever a click or a Tab left the focus", async () => {
  for (const [name, { viewport, act, then, focus, status = 1 }] of Object.entries(beforeStart)) {
    await withPreparedPage(
      holdFrames,
      async (page) => {
        assert.equal(await transcript(page), t.banner + t.askQuantity, name);
        await act(page);
        assert.equal(await focused(page), focus, name);
        if (then) await then(page);
        await page.evaluate(() => window.releaseFrames());
        await ended(page);
        const output = await programOutput(page);
        const expected = status === 1 ? typedAhead : output.bytes.toString("utf8");
        assert.equal(await transcript(page), expected, name);
        assert.equal(await endText(page), `Programm lõpetas töö, väljumiskood ${status}.`, name);
        assert.equal(output.status, status, name);
      },
      { viewport, clipboard: SESSION },
    );
  }
});

test("from the first frame with the prompt, typed or pasted, the program starting when it starts: the terminal's transcript, status 1", async () => {
  const page = await browser().newPage();
  try {
    const { problems } = watchPage(page);
    await page.evaluateOnNewDocument(tap);
    await page.goto(url, { timeout: loadLimit });
    await copy(page, SESSION);
    // Typed: the first answer at once, the others as the program asks for them.
    let { loaded } = await openToPrompt(page, url);
    for (const keys of ["5", "KB", "B", "N"]) await typeLine(page, keys);
    await loaded;
    await ended(page);
    assert.equal(await transcript(page), readmeTranscript, "typed");
    assert.equal((await programOutput(page)).status, 1, "typed");
    // Pasted: the whole session at once.
    ({ loaded } = await openToPrompt(page, url));
    await pressPaste(page);
    await loaded;
    await ended(page);
    assert.equal(await transcript(page), typedAhead, "pasted");
    assert.equal((await programOutput(page)).status, 1, "pasted");
    assert.deepEqual(problems, [], "errors in the browser's console");
  } finally {
    await page.close();
  }
});

test("Enter is the input line's wherever the focus is, but a button keeps its own; Ctrl+C copies the selected transcript; after the end nothing takes the keys", () =>
  withPage(async (page) => {
    // After a click beside the terminal, Enter alone hands the program an empty line.
    await clickBeside(page);
    await page.keyboard.press("Enter");
    await waiting(page);
    assert.ok((await transcript(page)).startsWith(`${t.banner}${t.askQuantity}\n`), "no empty line");
    assert.equal(await focused(page), "line");
    // Lines of the transcript selected with the mouse and copied with Ctrl+C: the focus and the
    // selection stay.
    const { x, y } = await page.$eval("#terminal", (e) => e.getBoundingClientRect().toJSON());
    await page.mouse.move(x + 2, y + 2);
    await page.mouse.down();
    await page.mouse.move(x + 300, y + 60);
    await page.mouse.up();
    await page.keyboard.down("Control");
    await page.keyboard.press("c");
    await page.keyboard.up("Control");
    assert.deepEqual(
      await page.evaluate(() => [document.activeElement.id, window.getSelection().isCollapsed]),
      ["", false],
    );
    // Tab onto Sisendi lõpp and Enter end the input, as its click does.
    await page.focus("#line");
    await page.keyboard.press("Tab");
    assert.equal(await focused(page), "end-input");
    await page.keyboard.press("Enter");
    assert.equal(await page.$eval("#end-input", (b) => b.disabled), true, "the input goes on");
    await ended(page);
    assert.equal(await endText(page), "Programm lõpetas töö, väljumiskood 0.");
    // Typed or pasted after the end with the focus beside the terminal, also after a run that
    // ended by itself with its input open: nothing is shown.
    await page.click("#again");
    await waiting(page);
    await typeLine(page, "5 KB B N");
    await ended(page);
    const shown = await transcript(page);
    await clickBeside(page);
    await typeLine(page, "5");
    await paste(page, "5\n");
    // What is shown comes in the next frame.
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r))));
    assert.equal(await transcript(page), shown);
  }));

// Browsers that differ from this one: each runs the README's session all the same.
const otherBrowsers = {
  // Compiles and instantiates no module on its main thread: the page does it meanwhile.
  "no module on the main thread": () => {
    const refuse = () => {
      throw new RangeError("not on the main thread");
    };
    WebAssembly.Module = refuse;
    WebAssembly.Instance = refuse;
  },
  "no paint timing": () =>
    Object.defineProperty(PerformanceObserver, "supportedEntryTypes", { value: ["mark"] }),
  "no report of the first paint": () => {
    PerformanceObserver.prototype.observe = () => {};
  },
};
test("a browser that compiles no module on its main thread, reports no paint timing, or never the first paint, runs the program all the same", async () => {
  for (const [name, prepare] of Object.entries(otherBrowsers)) {
    await withPreparedPage(prepare, async (page) => {
      await waiting(page);
      for (const keys of ["5", "KB", "B", "N"]) await typeLine(page, keys);
      await ended(page);
      assert.equal(await transcript(page), readmeTranscript, name);
      assert.equal((await programOutput(page)).status, 1, name);
    });
  }
});

test("a run that stops before its opening ends as any run, and a new run shows the opening", () =>
  // The first two instantiations fail: those runs stop before they write anything.
  withPreparedPage(
    () => {
      WebAssembly.Instance = () => {
        throw new RangeError("not on the main thread");
      };
      const instantiate = WebAssembly.instantiate;
      let calls = 0;
      WebAssembly.instantiate = (...args) =>
        calls++ < 2 ? Promise.reject(new Error("refused")) : instantiate(...args);
    },
    async (page) => {
      for (let run = 0; run < 2; run++) {
        if (run > 0) await page.click("#again");
        await ended(page);
        assert.equal(await endText(page), "Programm katkes.", `run ${run + 1}`);
      }
      await page.click("#again");
      await waiting(page);
      assert.equal(await transcript(page), t.banner + t.askQuantity);
    },
  ));

test("a page whose opening is not the program's shows the program's bytes", async () => {
  const html = readFileSync(file, "utf8");
  const opening = /(<span id="transcript"[^>]*>)([^<]*)</;
  assert.equal(html.match(opening)[2], t.banner + t.askQuantity);
  // Another opening, and one that goes on after the program's.
  for (const [name, other] of [
    ["other", t.banner.replace("Pelmorastik", "Pelmorastiq") + t.askQuantity],
    ["longer", `${t.banner}${t.askQuantity}~`],
  ]) {
    const stale = path.join(path.dirname(file), `konverter-opening-${name}.html`);
    writeFileSync(stale, html.replace(opening, (_, span) => `${span}${other}<`));
    await withPage(
      async (page) => {
        await page.keyboard.down("Control");
        await page.keyboard.press("d");
        await page.keyboard.up("Control");
        await ended(page);
        const { bytes, status } = await programOutput(page);
        assert.equal(await transcript(page), bytes.toString("utf8"), name);
        assert.equal(status, 0);
      },
      { address: pageUrl(stale) },
    );
  }
});

test("the golden sessions give the native program's bytes in UTF-8, from file:// and http://", async () => {
  // A static web server on loopback, serving the page whatever the path and query.
  const html = readFileSync(file);
  const server = http.createServer((_, res) => {
    res.writeHead(200, { "content-type": "text/html; charset=utf-8" });
    res.end(html);
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const served = `http://127.0.0.1:${server.address().port}/konverter.html?--help#--version`;
  try {
    for (const address of [url, served]) {
      for (const s of golden.sessions) {
        await withPage(
          async (page) => {
            const { bytes, status } = await runPasted(page, s.input);
            assert.equal(bytes.toString("utf8"), s.output, `${s.name} (${address})`);
            assert.deepEqual(bytes, Buffer.from(s.output, "utf8"), s.name);
            assert.equal(status, s.status, s.name);
          },
          { address },
        );
      }
    }
  } finally {
    server.close();
  }
});

// The input line's text and width, and whether the program still waits with its input open.
const inputLine = (page) =>
  page.evaluate(() => {
    const line = document.getElementById("line");
    const open =
      document.body.dataset.state === "waiting" && !document.getElementById("end-input").disabled;
    return { value: line.value, width: line.style.width, open };
  });

test("Ctrl-D ends the input: the reprimand and status 0", () =>
  withPage(async (page) => {
    // A paste goes in once, after what was typed before the caret; its last line stays on the line.
    await page.keyboard.type("5dd");
    await page.keyboard.press("ArrowLeft");
    await page.keyboard.press("ArrowLeft");
    // The browser's own paste prevented: the page puts the text on the line itself.
    assert.equal(await paste(page, "\n"), false, "the browser's own paste was not prevented");
    await waiting(page);
    assert.deepEqual(await inputLine(page), { value: "dd", width: "3ch", open: true });
    assert.ok((await transcript(page)).endsWith(`${t.askQuantity}5\n${t.askUnit}`));
    // Ctrl alone, another Ctrl key and a plain d do not act as Ctrl-D.
    await page.keyboard.down("Control");
    await page.keyboard.press("b");
    await page.keyboard.up("Control");
    await page.keyboard.type("d");
    assert.deepEqual(await inputLine(page), { value: "ddd", width: "4ch", open: true });
    // Ctrl-D with text hands it over as it stands, the browser's own Ctrl+D prevented.
    await page.evaluate(() => {
      window.ctrlD = [];
      document.addEventListener("keydown", (e) => {
        if (e.ctrlKey && e.key === "d") window.ctrlD.push(e.defaultPrevented);
      });
    });
    await page.keyboard.down("Control");
    await page.keyboard.press("d");
    await page.keyboard.up("Control");
    await waiting(page);
    assert.deepEqual(await inputLine(page), { value: "", width: "2ch", open: true });
    assert.ok((await transcript(page)).endsWith(`${t.askUnit}ddd`));
    await page.keyboard.down("Control");
    await page.keyboard.press("d");
    await page.keyboard.up("Control");
    await ended(page);
    const text = await transcript(page);
    assert.ok(text.endsWith(t.unknown + t.question + t.reprimand), text);
    assert.equal(await endText(page), "Programm lõpetas töö, väljumiskood 0.");
    assert.deepEqual(await page.evaluate(() => window.ctrlD), [true, true]);
  }));

// The transcript's bound, as the hint under it states it: a terminal's scrollback.
const SCROLLBACK = 10000;
// The transcript's text and lines, and whether it is the end of all the page has shown (every
// piece added to it since the test began to count them), from the start of one of its lines.
const kept = (page) =>
  page.evaluate(() => {
    const text = document.getElementById("transcript").textContent;
    const whole = window.konverterShown.join("");
    const at = whole.length - text.length;
    const end = whole.endsWith(text) && whole[at - 1] === "\n";
    return { text, lines: text.split("\n").length, end };
  });

test("the transcript keeps the last 10,000 lines exactly: none more, none fewer, in order", () =>
  withPage(async (page) => {
    await page.evaluate(() => {
      const transcript = document.getElementById("transcript");
      const shown = (window.konverterShown = [transcript.textContent]);
      new MutationObserver((records) => {
        for (const r of records) for (const n of r.addedNodes) shown.push(n.textContent);
      }).observe(transcript, { childList: true });
    });
    const enter = async () => {
      await page.keyboard.press("Enter");
      await waiting(page);
    };
    // A dialogue short of the bound, then 5 handed over without a line end (Ctrl+D), then empty
    // lines up to the bound: all of it stays.
    await paste(page, dialogue(1300, "y"));
    await waiting(page);
    await page.keyboard.type("5");
    await page.keyboard.down("Control");
    await page.keyboard.press("d");
    await page.keyboard.up("Control");
    await waiting(page);
    const short = await kept(page);
    assert.ok(short.lines < SCROLLBACK - 100, `${short.lines} lines`);
    await paste(page, "\n".repeat(SCROLLBACK - short.lines));
    await waiting(page);
    assert.equal((await kept(page)).lines, SCROLLBACK);
    // One more line: the oldest lines leave, a whole block of them at most.
    await enter();
    let end = await kept(page);
    assert.ok(end.lines <= SCROLLBACK && end.lines > SCROLLBACK - 100, `${end.lines} lines`);
    assert.ok(end.end, "the transcript is not the end of what was shown");
    // From here on no frame is painted: what comes is shown when the program waits, at once. A
    // piece longer than the bound by itself leaves its last 10,000 lines: it begins with two empty
    // lines, of which the second is the oldest kept.
    await page.evaluate(() => {
      window.requestAnimationFrame = () => 0;
    });
    // Lines of blanks only, which the program skips, each of its own: a number in spaces and tabs.
    const blank = (n) => ` ${n.toString(2).replaceAll("0", " ").replaceAll("1", "\t")}`;
    const blanks = (from, count) => Array.from({ length: count }, (_, i) => blank(from + i));
    const long = ["", "", ...blanks(0, SCROLLBACK - 2)].map((l) => `${l}\n`).join("");
    await paste(page, long);
    await waiting(page);
    assert.ok((await kept(page)).text === long.slice(1), "not the piece's last 10,000 lines");
    await enter();
    end = await kept(page);
    assert.ok(end.lines <= SCROLLBACK && end.lines > SCROLLBACK - 100, `${end.lines} lines`);
    assert.ok(end.end, "the transcript is not the end of what was shown");
    // A long session in pieces short of the bound: more than 4096 blocks of lines leave in all.
    for (let piece = 0; piece < 30; piece++) {
      await paste(page, blanks(SCROLLBACK * (piece + 1), SCROLLBACK - 100).join("\n"));
      await enter();
    }
    end = await kept(page);
    assert.ok(end.lines <= SCROLLBACK && end.lines > SCROLLBACK - 100, `${end.lines} lines`);
    assert.ok(end.end, "the transcript is not the end of what was shown");
  }));

test("an unknown unit typed with õ is echoed as typed; markup typed stays text", () =>
  withPage(async (page) => {
    await typeLine(page, "5 kõ B y");
    await typeLine(page, "1 <img src=x onerror=alert(1)> B x");
    await ended(page);
    const text = await transcript(page);
    assert.ok(text.includes(`${t.echo}5kõ${t.echoEnd}${t.askUnit}${t.unknown}`), text);
    assert.ok(text.includes(`${t.echo}1.00<img${t.echoEnd}`), text);
    assert.ok(text.endsWith(t.reprimand), text);
    assert.equal(await page.$$eval("img", (images) => images.length), 0);
  }));

test("after the end the page starts again by keyboard, with a new run state", () =>
  withPage(async (page) => {
    // A paste that leaves text on the line, and more than a read takes unread, as the program ends.
    await paste(page, `1 Kb B x\n${"5 KB B y\n".repeat(600)}ab`);
    await ended(page);
    assert.equal(await page.evaluate(() => document.activeElement.id), "again");
    // A new run, nothing of the last one's left: the end's message, its button, the input line.
    const anew = async () => {
      await page.keyboard.press("Enter");
      await waiting(page);
      const state = await page.evaluate(() => ({
        state: document.body.dataset.state,
        ended: document.getElementById("ended").hidden,
        again: document.getElementById("again").hidden,
        endInput: document.getElementById("end-input").disabled,
      }));
      assert.deepEqual(state, { state: "waiting", ended: true, again: true, endInput: false });
      assert.equal(await focused(page), "line", "the focus is not on the input line");
      assert.deepEqual(await inputLine(page), { value: "", width: "2ch", open: true });
      assert.equal(await transcript(page), t.banner + t.askQuantity);
    };
    await anew();
    // A paste without a line end waits on the line for more: the program is handed nothing.
    await paste(page, "1 Kb");
    assert.deepEqual(await inputLine(page), { value: "1 Kb", width: "5ch", open: true });
    await typeLine(page, " B n");
    await ended(page);
    // Enter leaves the line empty, as narrow as an empty line.
    assert.deepEqual(await inputLine(page), { value: "", width: "2ch", open: false });
    // A new run: the first echo in general notation again.
    assert.ok((await transcript(page)).includes(`${t.echo}1Kb${t.echoEnd}`));
    assert.equal(await endText(page), "Programm lõpetas töö, väljumiskood 1.");
    const session = await programOutput(page);
    // A run whose input was ended, then a new one with its input open.
    await anew();
    // The end button hands over what is typed, and the line is left empty.
    await page.keyboard.type("abc");
    await page.click("#end-input");
    await ended(page);
    assert.ok((await transcript(page)).startsWith(`${t.banner}${t.askQuantity}abc`));
    assert.deepEqual(await inputLine(page), { value: "", width: "2ch", open: false });
    // That session as one line over a read's 4 KiB, ended by the button: all of it is read.
    await page.focus("#again");
    await anew();
    await paste(page, `1${" ".repeat(5000)}Kb B n`);
    await page.click("#end-input");
    await ended(page);
    assert.deepEqual(await programOutput(page), session);
    await page.focus("#again");
    await anew();
    // A click in the terminal puts the focus on the input line; one between the keys does nothing.
    await page.evaluate(() => document.activeElement.blur());
    const { x, y } = await page.$eval("#terminal", (e) => e.getBoundingClientRect().toJSON());
    await page.mouse.click(x + 2, y + 2);
    assert.equal(await page.evaluate(() => document.activeElement.id), "line");
    // Not while text of the transcript is selected, to be copied.
    const selected = await page.evaluate(() => {
      document.activeElement.blur();
      window.getSelection().selectAllChildren(document.getElementById("transcript"));
      document.getElementById("terminal").dispatchEvent(new MouseEvent("click", { bubbles: true }));
      return [document.activeElement.id, window.getSelection().isCollapsed];
    });
    assert.deepEqual(selected, ["", false]);
    await page.evaluate(() =>
      document.getElementById("keys").dispatchEvent(new MouseEvent("click", { bubbles: true })),
    );
    assert.deepEqual(await inputLine(page), { value: "", width: "2ch", open: true });
  }));

test("light and dark follow the system", () =>
  withPage(async (page) => {
    const colours = async (scheme) => {
      await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: scheme }]);
      return page.evaluate(() => {
        const style = getComputedStyle(document.documentElement);
        return [style.backgroundColor, style.color];
      });
    };
    const light = await colours("light");
    const dark = await colours("dark");
    assert.notDeepEqual(light, dark);
    // Dark text on a light page, and the other way round.
    const luminance = (rgb) => rgb.match(/\d+/g).slice(0, 3).reduce((a, b) => a + Number(b), 0);
    assert.ok(luminance(light[0]) > luminance(light[1]));
    assert.ok(luminance(dark[0]) < luminance(dark[1]));
  }));

test("the page's own policy allows no connection; its icon is inline, the desktop icon", () =>
  withPage(async (page) => {
    const csp = await page.$eval("meta[http-equiv=Content-Security-Policy]", (m) => m.content);
    assert.match(csp, /default-src 'none'/);
    // Images from data: addresses, for the icon, and nothing else from anywhere.
    assert.match(csp, /; img-src data:(;|$)/);
    assert.doesNotMatch(csp.replace("; img-src data:", ""), /unsafe-inline|data:|https?:/);
    const svg = readFileSync("desktop/io.github.konverter.konverter.svg").toString("base64");
    const icon = await page.$eval('link[rel="icon"]', (l) => l.href);
    assert.equal(icon, `data:image/svg+xml;base64,${svg}`);
    const fetched = await page.evaluate(() =>
      fetch("data:text/plain,x").then(
        () => "fetched",
        () => "blocked",
      ),
    );
    assert.equal(fetched, "blocked");
  }).catch((e) => {
    // The blocked fetch is itself reported in the console: the one expected problem.
    if (!/Content Security Policy/.test(e.message)) throw e;
  }));

for (const [name, viewport] of [
  ["desktop", { width: 1280, height: 800 }],
  ["phone", { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 2 }],
]) {
  test(`on a ${viewport.width}x${viewport.height} screen nothing scrolls sideways and the prompt is in view`, () =>
    withPage(
      async (page) => {
        await paste(page, "5 KB B y\n1e300 TB b y\n1 Kb B y\n");
        await waiting(page);
        await page.keyboard.type("7");
        const view = await page.evaluate(promptInView);
        assert.equal(view.sideways, false, "the page scrolls sideways");
        assert.equal(view.inside, true, "the prompt's input is out of view");
        assert.ok(await caretAfterText(page));
        await page.screenshot({
          path: `build/web/konverter-${viewport.width}x${viewport.height}.png`,
        });
      },
      { viewport },
    ));
}

test("the differential test through the page: an exact oracle on pasted dialogues", async () => {
  const cycles = process.env.KONVERTER_WEB_CYCLES ?? "200";
  const runs = process.env.KONVERTER_WEB_RUNS ?? "10";
  const args = ["tests/differential.py", "--utf8", "--runs", runs, "--cycles", cycles, "--"];
  // Not a synchronous spawn: this process's connection must go on serving the shared browser.
  const run = await new Promise((resolve) =>
    execFile(
      "python3",
      [...args, "node", "tests/web/run-page.mjs", file],
      { env: { ...process.env, KONVERTER_BROWSER: browser().wsEndpoint() } },
      (error, stdout, stderr) => resolve({ status: error ? error.code : 0, stdout, stderr }),
    ),
  );
  process.stdout.write(run.stdout);
  assert.equal(run.status, 0, run.stdout + run.stderr);
});
