// Runs the web build's program (konverter.js with konverter.wasm beside it) under Node as a
// command: standard input in, the program's output bytes out, its exit status as this process's.
// Usage: node run-node.mjs build/web/obj/konverter.js
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";

const script = path.resolve(process.argv[2]);
const createKonverter = createRequire(import.meta.url)(script);
let input = readFileSync(0);
const output = [];

createKonverter({
  wasmBinary: readFileSync(script.replace(/\.js$/, ".wasm")),
  konverterInput: async (n) => {
    const chunk = input.subarray(0, n);
    input = input.subarray(chunk.length);
    return chunk;
  },
  konverterOutput: (fd, bytes) => (fd === 2 ? process.stderr.write(bytes) : output.push(bytes)),
  print: (line) => process.stderr.write(`${line}\n`),
  printErr: (line) => process.stderr.write(`${line}\n`),
  // The program's end. Not process.exit, which would cut the output short: Node ends when the
  // output has gone out.
  onExit: (status) => {
    process.exitCode = status;
    process.stdout.write(Buffer.concat(output));
  },
  // Stops the program where it exits (it is also called, without an end, when the program first
  // waits for input); the module's own handler drops the thrown ExitStatus.
  quit: (status, toThrow) => {
    throw toThrow;
  },
}).catch(() => {});
