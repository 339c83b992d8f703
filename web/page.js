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
  const wasm = (() => {
    const text = atob(document.getElementById("wasm").textContent.trim());
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
    return bytes;
  })();
  performance.mark("konverter-decoded");
  const encoder = new TextEncoder();

  // Standard input: bytes handed over (a line with its line end, a pasted block), read in order.
  let queue = [];
  let inputEnded = false;
  let waiting = null; // the program's pending read: resolves with its bytes
  let decoder;
  let firstPrompt = true;

  // Text for the transcript goes in once a frame, and whenever the program waits or ends: a long
  // pasted dialogue is laid out a few times, not once for every piece the program writes.
  let pending = "";
  function show(text) {
    if (text === "") return;
    if (pending === "") requestAnimationFrame(flush);
    pending += text;
  }
  function flush() {
    if (pending === "") return;
    transcript.append(document.createTextNode(pending));
    pending = "";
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

  function wake() {
    if (waiting && (queue.length > 0 || inputEnded)) {
      const resolve = waiting.resolve;
      const n = waiting.n;
      waiting = null;
      document.body.dataset.state = "running";
      resolve(take(n));
    }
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

  line.addEventListener("input", fit);
  line.addEventListener("keydown", (event) => {
    if (event.key === "Enter") {
      event.preventDefault();
      const text = line.value;
      line.value = "";
      fit();
      hand(`${text}\n`);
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
  // stays to be typed on.
  line.addEventListener("paste", (event) => {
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
  endInput.addEventListener("click", () => {
    endOfInput();
    line.focus();
  });
  document.getElementById("terminal").addEventListener("click", () => {
    if (!line.disabled && window.getSelection().isCollapsed) line.focus();
  });
  again.addEventListener("click", start);

  // The program's end: once only (the runtime may report it again while it unwinds).
  function finish(message) {
    if (document.body.dataset.state === "ended") return;
    show(decoder.decode());
    flush();
    document.body.dataset.state = "ended";
    line.disabled = true;
    endInput.disabled = true;
    ended.textContent = message;
    ended.hidden = false;
    again.hidden = false;
    again.focus();
  }

  // The runtime stops a program that exits by throwing its ExitStatus: an expected end.
  window.addEventListener("unhandledrejection", (event) => {
    if (event.reason && event.reason.name === "ExitStatus") event.preventDefault();
  });
  window.addEventListener("error", (event) => {
    if (event.error && event.error.name === "ExitStatus") event.preventDefault();
  });

  function start() {
    queue = [];
    inputEnded = false;
    waiting = null;
    decoder = new TextDecoder("utf-8");
    pending = "";
    transcript.textContent = "";
    ended.hidden = true;
    again.hidden = true;
    line.value = "";
    fit();
    line.disabled = false;
    endInput.disabled = false;
    document.body.dataset.state = "running";
    line.focus();
    createKonverter({
      wasmBinary: wasm,
      konverterInput: (n) =>
        new Promise((resolve) => {
          if (firstPrompt) {
            firstPrompt = false;
            performance.mark("konverter-first-prompt");
          }
          waiting = { resolve, n };
          flush();
          document.body.dataset.state = "waiting";
          wake();
        }),
      konverterOutput: (fd, bytes) => show(decoder.decode(bytes, { stream: true })),
      onExit: (status) => finish(`Programm lõpetas töö, väljumiskood ${status}.`),
      onAbort: () => finish("Programm katkes."),
      print: (text) => show(`${text}\n`),
      printErr: (text) => show(`${text}\n`),
    }).catch(() => finish("Programm katkes."));
  }

  start();
})();
