// The page as a terminal: runs konverter (createKonverter, the WebAssembly build) and is its
// standard input and output. What the program writes and what is typed go into the page as
// text, never as markup. Each run is a new instance of the program, with a new run state.
(() => {
  "use strict";

  const transcript = document.getElementById("transcript");
  const line = document.getElementById("line");
  const endInput = document.getElementById("end-input");
  const again = document.getElementById("again");
  const ended = document.getElementById("ended");
  const keys = document.getElementById("keys");
  // The program's WebAssembly, in the page as a character for each byte (scripts/web-page.py
  // says how), compiled once for every run, when the first run starts. Compiled and instantiated
  // at once; where a browser allows no module this size to be compiled so on its main thread, it
  // is compiled meanwhile. The program's runtime (createKonverter) is in the page as text that the
  // parser does not run, and is run here with it, after the first frame, which so waits for none
  // of it; as an inline script of its own, it is allowed by its hash in the page's policy.
  let program = null;
  function compiled() {
    if (program) return program;
    const runtime = document.createElement("script");
    runtime.textContent = document.getElementById("runtime").textContent;
    document.head.append(runtime);
    const text = document.getElementById("wasm").textContent;
    const wasm = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) wasm[i] = (text.charCodeAt(i) - 1) & 255;
    try {
      program = new WebAssembly.Module(wasm);
    } catch {
      program = WebAssembly.compile(wasm);
    }
    performance.mark("konverter-decoded");
    return program;
  }
  const encoder = new TextEncoder();

  // Standard input: bytes handed over (a line with its line end, a pasted block), read in order.
  // What is typed before the program first reads waits here for it.
  let queue = [];
  let inputEnded = false;
  let waiting = null; // the program's pending read: resolves with its bytes
  let decoder = new TextDecoder("utf-8");
  let firstPrompt = true;

  // Text for the transcript goes in once a frame, and whenever the program waits or ends: a long
  // pasted dialogue is laid out a few times a second, not once for every piece the program writes.
  let pending = "";
  function show(text) {
    if (text === "") return;
    if (pending === "") requestAnimationFrame(flush);
    pending += text;
  }

  // The transcript is bounded as a terminal's scrollback: it keeps at most the last SCROLLBACK
  // lines (the hint under it says so), and the oldest lines leave as whole nodes. The live region
  // only ever gains nodes at its end and loses them at its start: what the program writes is
  // announced once, as it comes. Whole lines go in as blocks of at most BLOCK_LINES lines, laid
  // out on their own; the line being written stays inline, with the input after it. So a flush
  // costs what it adds, however long the run has been.
  const SCROLLBACK = 10000;
  const BLOCK_LINES = 64;
  const NEAR_BLOCKS = 4; // the last blocks, always laid out: the end of the transcript in view
  let near = [];
  let kept = []; // the transcript's nodes, oldest first: { node, lines, lineStart }
  let first = 0; // kept[first] is the oldest node still in the transcript
  let lines = 1; // lines in the transcript: its line ends and the line being written
  let atLineStart = true;

  function clear() {
    transcript.textContent = "";
    kept = [];
    near = [];
    first = 0;
    lines = 1;
    atLineStart = true;
  }

  // The program's opening, its banner and first prompt, is in the page as it comes
  // (scripts/web-page.py has the program write it), so that the first frame shows it while the
  // program itself starts after that frame. The program's own writing of it is matched against it
  // and not shown again; anything else it writes replaces it.
  let opening = transcript.textContent;
  let openingMatched = "";
  if (opening !== "") {
    const ends = opening.split("\n").length - 1;
    kept.push({ node: transcript.firstChild, lines: ends, lineStart: true });
    lines += ends;
    atLineStart = opening.endsWith("\n");
  }

  // What the program writes, for the transcript.
  function written(text) {
    if (opening !== "") {
      if (opening.startsWith(text)) {
        opening = opening.slice(text.length);
        openingMatched += text;
        return;
      }
      // Not the opening in the page (a page built from another program): the program's bytes win.
      clear();
      text = openingMatched + text;
      opening = "";
    }
    show(text);
  }

  // Where the last `count` line ends of `text` begin: its start when it has fewer.
  function lastLines(text, count) {
    let at = text.length;
    for (let i = 0; i <= count; i++) {
      at = at > 0 ? text.lastIndexOf("\n", at - 1) : -1;
      if (at < 0) return 0;
    }
    return at + 1;
  }

  // Appends `text` (holding `ends` line ends) to `into`: as a block of whole lines when `whole`,
  // else inline.
  function add(into, text, ends, whole) {
    let node = document.createTextNode(text);
    if (whole) {
      const block = document.createElement("span");
      block.className = "lines";
      block.style.setProperty("--lines", ends);
      block.append(node);
      node = block;
      near.push(block);
      if (near.length > NEAR_BLOCKS) near.shift().classList.add("far");
    }
    into.append(node);
    kept.push({ node, lines: ends, lineStart: atLineStart });
    lines += ends;
    atLineStart = text.endsWith("\n");
  }

  function flush() {
    if (pending === "") return;
    let text = pending;
    pending = "";
    const cut = lastLines(text, SCROLLBACK - 1);
    if (cut > 0) {
      // What comes now fills the scrollback by itself: nothing before it stays.
      clear();
      text = text.slice(cut);
    }
    const added = document.createDocumentFragment();
    let at = 0;
    if (!atLineStart) {
      // The rest of the line being written, inline after its start.
      at = text.indexOf("\n") + 1 || text.length;
      add(added, text.slice(0, at), text[at - 1] === "\n" ? 1 : 0, false);
    }
    const whole = text.lastIndexOf("\n") + 1;
    while (at < whole) {
      let end = at;
      let ends = 0;
      for (; ends < BLOCK_LINES && end < whole; ends++) end = text.indexOf("\n", end) + 1;
      add(added, text.slice(at, end), ends, true);
      at = end;
    }
    if (at < text.length) add(added, text.slice(at), 0, false);
    transcript.append(added);
    // The oldest nodes leave until the bound holds, and with them the rest of a line they begin.
    while (lines > SCROLLBACK || (first < kept.length - 1 && !kept[first].lineStart)) {
      const oldest = kept[first++];
      oldest.node.remove();
      lines -= oldest.lines;
    }
    if (first > 4096) {
      kept = kept.slice(first);
      first = 0;
    }
    // The end of the transcript stays in view with the button under it, so that "Sisendi lõpp"
    // can be clicked while a long input is read; the input line wins on a very short screen.
    endInput.scrollIntoView({ block: "nearest" });
    line.scrollIntoView({ block: "nearest" });
  }

  // Takes up to `n` bytes of what was handed over; none at the end of the input.
  function take(n) {
    const bytes = [];
    let size = 0;
    while (queue.length > 0 && size < n) {
      const chunk = queue[0];
      const part = chunk.subarray(0, n - size);
      bytes.push(part);
      size += part.length;
      if (part.length === chunk.length) queue.shift();
      else queue[0] = chunk.subarray(part.length);
    }
    const out = new Uint8Array(size);
    let at = 0;
    for (const part of bytes) {
      out.set(part, at);
      at += part.length;
    }
    return out;
  }

  // The program runs until it reads. A read that finds input waiting is answered at once, but at
  // least every YIELD_MS the answer comes in a task of its own: in between, the browser paints
  // the transcript and handles what is typed or clicked, as a terminal goes on while a long input
  // is read. A message to the page's own port is such a task, without a timer's delay. A read
  // takes at most READ_MAX bytes, a few milliseconds of cycles: the program asks for 64 KiB, whose
  // cycles alone would outlast YIELD_MS, and the time is looked at only between reads.
  const YIELD_MS = 40;
  const READ_MAX = 4096;
  let ranSince = performance.now();
  let yielding = false;
  const yieldPort = new MessageChannel();
  yieldPort.port1.onmessage = () => {
    yielding = false;
    ranSince = performance.now();
    wake();
  };

  function wake() {
    if (!waiting || yielding) return;
    if (queue.length === 0 && !inputEnded) {
      // Nothing to read: the program waits, and the browser has the time until input comes.
      flush();
      document.body.dataset.state = "waiting";
      ranSince = Infinity;
      return;
    }
    const now = performance.now();
    if (ranSince === Infinity) ranSince = now;
    if (now - ranSince > YIELD_MS) {
      yielding = true;
      yieldPort.port2.postMessage(null);
      return;
    }
    const { resolve, n } = waiting;
    waiting = null;
    document.body.dataset.state = "running";
    resolve(take(Math.min(n, READ_MAX)));
  }

  // Text typed or pasted: it stays in the transcript as a terminal echoes it, and the program
  // reads its bytes (UTF-8, as a UTF-8 terminal types).
  function hand(text) {
    if (inputEnded || text === "") return;
    show(text);
    queue.push(encoder.encode(text));
    wake();
  }

  function endOfInput() {
    if (inputEnded) return;
    hand(line.value);
    line.value = "";
    fit();
    inputEnded = true;
    endInput.disabled = true;
    wake();
  }

  function fit() {
    line.style.width = `${Math.max(2, [...line.value].length + 1)}ch`;
  }

  // Enter: the line as it stands and a line end go to the program; the input line starts empty.
  function enter(text) {
    line.value = "";
    fit();
    hand(`${text}\n`);
  }

  // The input line and the answer keys take input together, and only while the program runs.
  function takeInput(on) {
    line.disabled = !on;
    for (const key of keys.querySelectorAll("button")) key.disabled = !on;
  }

  line.addEventListener("input", fit);
  // Typing goes to the program whatever has the focus, as on a terminal: a key or a paste for the
  // input line that comes while something else has it (the page before the line has it, a click
  // beside the terminal, a Tab away) moves the focus to the line and acts there, in order. Keys
  // that act on what has the focus stay with it: Tab and the like, and a button's Enter and Space.
  function forLine(event) {
    // Of the shortcuts (Ctrl or Cmd with a key), paste and Ctrl-D. Ctrl+Alt is none: on Windows
    // that is AltGr, which types.
    if ((event.ctrlKey || event.metaKey) && !event.altKey) return /^[dv]$/i.test(event.key);
    if ((event.key === "Enter" || event.key === " ") && event.target.closest?.("button")) {
      return false;
    }
    return event.key === "Enter" || [...event.key].length === 1;
  }
  document.addEventListener("keydown", (event) => {
    if (line.disabled || event.isComposing) return;
    if (event.target !== line) {
      if (!forLine(event)) return;
      // What the key types or pastes goes where the focus is once it is handled: the line.
      line.focus();
    }
    if (event.key === "Enter") {
      event.preventDefault();
      enter(line.value);
    } else if (event.ctrlKey && (event.key === "d" || event.key === "D")) {
      // As on a terminal: Ctrl-D hands over what is typed so far, and on an empty line ends
      // the input.
      event.preventDefault();
      if (line.value === "") {
        endOfInput();
      } else {
        hand(line.value);
        line.value = "";
        fit();
      }
    }
  });
  // A pasted block is read as piped input is: every whole line at once; a last unfinished line
  // stays to be typed on. Pasted with the focus elsewhere, it goes to the line as typing does.
  document.addEventListener("paste", (event) => {
    if (line.disabled) return;
    event.preventDefault();
    const pasted = event.clipboardData.getData("text/plain").replace(/\r\n?/g, "\n");
    const start = line.selectionStart ?? line.value.length;
    const end = line.selectionEnd ?? line.value.length;
    const text = line.value.slice(0, start) + pasted + line.value.slice(end);
    const cut = text.lastIndexOf("\n") + 1;
    line.value = text.slice(cut);
    fit();
    hand(text.slice(0, cut));
  });
  // An answer key types its word after what is typed, a space between as a person types words,
  // and presses Enter. It takes no focus (browsers move it on the one or the other event): the
  // input line keeps it or stays without it, so a soft keyboard stays open or shut as it was.
  for (const type of ["pointerdown", "mousedown"]) {
    keys.addEventListener(type, (event) => event.preventDefault());
  }
  keys.addEventListener("click", (event) => {
    const key = event.target.closest("button");
    if (!key || key.disabled) return;
    const typed = line.value;
    const space = typed === "" || /\s$/.test(typed) ? "" : " ";
    enter(typed + space + key.dataset.key);
  });
  endInput.addEventListener("click", () => {
    endOfInput();
    line.focus();
  });
  document.getElementById("terminal").addEventListener("click", () => {
    if (!line.disabled && window.getSelection().isCollapsed) line.focus();
  });

  // The program's end: once only (the runtime may report it again while it unwinds).
  function finish(message) {
    if (document.body.dataset.state === "ended") return;
    show(decoder.decode());
    flush();
    document.body.dataset.state = "ended";
    takeInput(false);
    endInput.disabled = true;
    ended.textContent = message;
    ended.hidden = false;
    again.hidden = false;
    again.focus();
  }

  // A run of the program. The first takes the page as it is, with what was typed meanwhile and the
  // focus where it is; each one after starts anew, with the focus on the input line.
  function start(anew) {
    if (anew) {
      queue = [];
      inputEnded = false;
      waiting = null;
      decoder = new TextDecoder("utf-8");
      pending = "";
      opening = "";
      clear();
      ended.hidden = true;
      again.hidden = true;
      line.value = "";
      fit();
      takeInput(true);
      endInput.disabled = false;
      line.focus();
    }
    document.body.dataset.state = "running";
    const module = compiled();
    createKonverter({
      instantiateWasm: (imports, receive) => {
        let instance;
        try {
          instance = new WebAssembly.Instance(module, imports);
        } catch {
          Promise.resolve(module)
            .then((module) => WebAssembly.instantiate(module, imports))
            .then(receive, () => finish("Programm katkes."));
          return {};
        }
        receive(instance);
        return {};
      },
      konverterInput: (n) =>
        new Promise((resolve) => {
          if (firstPrompt) {
            firstPrompt = false;
            performance.mark("konverter-first-prompt");
          }
          waiting = { resolve, n };
          wake();
        }),
      konverterOutput: (fd, bytes) => written(decoder.decode(bytes, { stream: true })),
      // The page's input and output never fail: status 2 is the program's memory running out,
      // past what the browser grants it.
      onExit: (status) =>
        finish(
          status === 2 ? "Programmil sai mälu otsa." : `Programm lõpetas töö, väljumiskood ${status}.`,
        ),
      onAbort: () => finish("Programm katkes."),
      print: (text) => show(`${text}\n`),
      printErr: (text) => show(`${text}\n`),
    }).catch(() => finish("Programm katkes."));
  }

  again.addEventListener("click", () => start(true));
  // The page takes input from its first frame on: what is typed before the program reads waits.
  // The input line has the focus from then on, where a person's keys go; given without a tap, as
  // the program's start gave it before, it opens no soft keyboard on a phone.
  takeInput(true);
  endInput.disabled = false;
  line.focus();
  // The first run starts once the page's first frame is on the screen: after that frame's paint
  // (a task queued from its animation callback runs after it), when the browser reports the
  // frame's first contentful paint. So the frame needs none of the program's work (the runtime,
  // compiling, the run to its first read), nor does that work hold the painted frame up on its
  // way to the screen, as it did when it came right after the paint. A browser that reports no
  // paint timing starts after the paint, and one that has not reported it in FIRST_PAINT_MS
  // starts all the same. A hidden page paints no frame, and starts at once.
  const FIRST_PAINT_MS = 500;
  function afterFirstPaint(run) {
    let ran = false;
    const once = () => {
      if (ran) return;
      ran = true;
      run();
    };
    if (!PerformanceObserver.supportedEntryTypes?.includes("paint")) {
      setTimeout(once);
      return;
    }
    const painted = new PerformanceObserver((list) => {
      if (list.getEntriesByName("first-contentful-paint").length === 0) return;
      painted.disconnect();
      once();
    });
    painted.observe({ type: "paint", buffered: true });
    setTimeout(once, FIRST_PAINT_MS);
  }
  if (document.visibilityState === "hidden") start(false);
  else requestAnimationFrame(() => setTimeout(() => afterFirstPaint(() => start(false))));

  // Served as the web site (its page links the manifest), the page has its service worker keep the
  // site for use offline and as an installed app. The single page, from a file or from anywhere,
  // registers none. Without the worker the page works all the same: a refusal changes nothing.
  if (document.querySelector('link[rel="manifest"]') && "serviceWorker" in navigator) {
    navigator.serviceWorker.register("sw.js").catch(() => {});
  }
})();
