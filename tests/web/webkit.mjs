// Debian's WebKitGTK for the browser tests: its MiniBrowser in Xvfb, driven by WebKitWebDriver
// over classic WebDriver (JSON over HTTP) with a client of its own. Xvfb and the driver run from
// here and end with `close()` (also when this process exits early); what the browser keeps goes
// under build/web/webkit, never into HOME.
import { spawn } from "node:child_process";
import { existsSync, mkdirSync, openSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import net from "node:net";
import path from "node:path";

const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";
export const ENTER = "\uE007";
export const CONTROL = "\uE009";

// MiniBrowser is not on the PATH: it sits in WebKitGTK's library folder of this architecture.
function miniBrowser() {
  if (process.env.MINIBROWSER) return process.env.MINIBROWSER;
  for (const arch of readdirSync("/usr/lib")) {
    const binary = path.join("/usr/lib", arch, "webkit2gtk-4.1/MiniBrowser");
    if (existsSync(binary)) return binary;
  }
  throw new Error("no MiniBrowser (Debian's webkit2gtk-driver installs it)");
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer().on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// A process in a process group of its own, its output in `log`: stopping the group also ends
// what it started (the driver's browser and WebKit's own processes).
function start(command, args, log, options = {}) {
  const out = openSync(log, "w");
  const child = spawn(command, args, {
    detached: true,
    stdio: ["ignore", out, out, ...(options.extra ?? [])],
    env: options.env ?? process.env,
  });
  child.on("error", (e) => {
    child.failed = e;
  });
  return child;
}

// Xvfb on the first free display; resolves with its number.
function display(xvfb) {
  return new Promise((resolve, reject) => {
    let text = "";
    xvfb.stdio[3].on("data", (data) => {
      text += data;
      if (text.includes("\n")) resolve(text.trim());
    });
    xvfb.on("error", reject);
    xvfb.on("exit", (code) => reject(new Error(`Xvfb ended (${code}) before it had a display`)));
  });
}

// A page in MiniBrowser, through a WebDriver session of the driver at `base`.
class Page {
  constructor(base) {
    this.base = base;
  }

  async command(method, where, body) {
    const response = await fetch(`${this.base}${where}`, {
      method,
      headers: { "content-type": "application/json; charset=utf-8" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const { value } = await response.json();
    if (!response.ok) {
      throw new Error(`WebDriver ${method} ${where}: ${value.error}: ${value.message}`);
    }
    return value;
  }

  // Starts the session: from then on, commands go to it.
  async open(capabilities) {
    const { sessionId, capabilities: granted } = await this.command("POST", "/session", {
      capabilities: { alwaysMatch: capabilities },
    });
    this.base += `/session/${sessionId}`;
    this.capabilities = granted;
    await this.command("POST", "/timeouts", { script: 300000, pageLoad: 60000 });
  }

  goto(url) {
    return this.command("POST", "/url", { url });
  }

  // Runs `fn` in the page with `args` (JSON values); resolves with what it returns.
  run(fn, ...args) {
    return this.command("POST", "/execute/sync", {
      script: `return (${fn}).apply(null, arguments);`,
      args,
    });
  }

  // Waits until `fn` run in the page with `args` gives a true value (or a promise of one), and
  // resolves with that value.
  async until(fn, args = [], timeout = 60000) {
    const { value, error } = await this.command("POST", "/execute/async", {
      script: `const done = arguments[arguments.length - 1];
        const args = [...arguments].slice(0, -1);
        const check = ${fn};
        const end = Date.now() + ${timeout};
        (function poll() {
          Promise.resolve()
            .then(() => check(...args))
            .then((value) => {
              if (value) done({ value });
              else if (Date.now() > end) done({ error: "timed out" });
              else setTimeout(poll, 10);
            }, (e) => done({ error: String(e) }));
        })();`,
      args,
    });
    if (error) throw new Error(`waiting for ${fn}: ${error}`);
    return value;
  }

  async find(selector) {
    const found = await this.command("POST", "/element", {
      using: "css selector",
      value: selector,
    });
    return found[ELEMENT];
  }

  // Types `text` into the element (WebDriver's key codes, such as ENTER, allowed).
  async type(selector, text) {
    await this.command("POST", `/element/${await this.find(selector)}/value`, { text });
  }

  async click(selector) {
    await this.command("POST", `/element/${await this.find(selector)}/click`, {});
  }

  // Presses `keys` together on the focused element, in order, and lets them go in reverse.
  async press(...keys) {
    const down = keys.map((value) => ({ type: "keyDown", value }));
    const up = keys.map((value) => ({ type: "keyUp", value })).reverse();
    await this.command("POST", "/actions", {
      actions: [{ type: "key", id: "keyboard", actions: [...down, ...up] }],
    });
  }

  // Sizes the window so that the page's viewport is `width` x `height` CSS pixels.
  async viewport(width, height) {
    let rect = { width, height };
    for (let i = 0; i < 3; i++) {
      await this.command("POST", "/window/rect", rect);
      const [inner, outer] = await this.run(() => [
        [innerWidth, innerHeight],
        [outerWidth, outerHeight],
      ]);
      if (inner[0] === width && inner[1] === height) return;
      rect = { width: outer[0] + width - inner[0], height: outer[1] + height - inner[1] };
    }
    throw new Error(`the viewport stays ${await this.run(() => [innerWidth, innerHeight])}`);
  }

  // What the window shows, once the page has been laid out and painted as it stands: WebKit
  // takes the last frame it painted.
  async screenshot(file) {
    await this.until(
      () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))),
    );
    writeFileSync(file, Buffer.from(await this.command("GET", "/screenshot"), "base64"));
  }

  close() {
    return this.command("DELETE", "");
  }
}

// Starts Xvfb, WebKitWebDriver and a session with MiniBrowser; resolves with
// { page, version, close }.
export async function launchWebKit(root = "build/web/webkit") {
  const dir = path.resolve(root);
  rmSync(dir, { recursive: true, force: true });
  const home = path.join(dir, "home");
  const runtime = path.join(dir, "runtime");
  mkdirSync(home, { recursive: true });
  mkdirSync(runtime, { mode: 0o700 });
  // MiniBrowser's toolbar buttons without their padding: its window narrows to a phone's width.
  mkdirSync(path.join(home, ".config/gtk-3.0"), { recursive: true });
  writeFileSync(path.join(home, ".config/gtk-3.0/gtk.css"), "button { min-width: 0; padding: 0; }");
  const started = [];
  const stop = () => {
    for (const child of started) {
      try {
        process.kill(-child.pid, "SIGTERM");
      } catch {
        // Already ended.
      }
    }
  };
  // Ended early (the test runner's timeout, Ctrl+C, which the groups of their own do not get),
  // this process takes them along.
  const interrupted = (signal) => {
    stop();
    process.kill(process.pid, signal);
  };
  process.once("exit", stop);
  process.once("SIGINT", interrupted);
  process.once("SIGTERM", interrupted);
  try {
    const xvfb = start(
      "Xvfb",
      ["-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
      path.join(dir, "xvfb.log"),
      { extra: ["pipe"] },
    );
    started.push(xvfb);
    const number = await display(xvfb);
    const port = await freePort();
    const env = {
      ...process.env,
      DISPLAY: `:${number}`,
      HOME: home,
      XDG_CONFIG_HOME: path.join(home, ".config"),
      XDG_CACHE_HOME: path.join(home, ".cache"),
      XDG_DATA_HOME: path.join(home, ".local/share"),
      XDG_STATE_HOME: path.join(home, ".local/state"),
      XDG_RUNTIME_DIR: runtime,
      // No accessibility bus to look for.
      NO_AT_BRIDGE: "1",
    };
    const driver = start("WebKitWebDriver", [`--port=${port}`], path.join(dir, "driver.log"), {
      env,
    });
    started.push(driver);
    const base = `http://127.0.0.1:${port}`;
    for (let i = 0; ; i++) {
      const ready = await fetch(`${base}/status`)
        .then((r) => r.json())
        .then((s) => s.value.ready, () => false);
      if (ready) break;
      if (i === 200 || driver.exitCode !== null || driver.failed) {
        throw new Error(`WebKitWebDriver did not start: ${driver.failed ?? "see driver.log"}`);
      }
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    const page = new Page(base);
    await page.open({
      "webkitgtk:browserOptions": { binary: miniBrowser(), args: ["--automation"] },
    });
    return {
      page,
      version: `WebKitGTK ${page.capabilities.browserVersion}`,
      close: async () => {
        await page.close().catch(() => {});
        const ends = started.map((child) =>
          child.exitCode === null && child.signalCode === null
            ? new Promise((resolve) => child.once("exit", resolve))
            : null,
        );
        stop();
        await Promise.all(ends);
        process.removeListener("exit", stop);
        process.removeListener("SIGINT", interrupted);
        process.removeListener("SIGTERM", interrupted);
      },
    };
  } catch (e) {
    stop();
    throw e;
  }
}
