// Debian's WebKitGTK for the browser tests: its MiniBrowser in Xvfb, driven by WebKitWebDriver
// through selenium-webdriver (from the build tree: scripts/test-web.sh installs it there). Xvfb
// and the driver run from here and end with `close()` (also when this process exits early); what
// the browser keeps goes under build/web/webkit, never into HOME.
import { spawn } from "node:child_process";
import { existsSync, mkdirSync, openSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import path from "node:path";
import { fromBuildTree } from "./common.mjs";

const { Builder } = fromBuildTree("selenium-webdriver");
const { waitForServer } = fromBuildTree("selenium-webdriver/http/util");
const { findFreePort } = fromBuildTree("selenium-webdriver/net/portprober");
export const { By, Key } = fromBuildTree("selenium-webdriver");

// MiniBrowser is not on the PATH: it sits in WebKitGTK's library folder of this architecture.
function miniBrowser() {
  if (process.env.MINIBROWSER) return process.env.MINIBROWSER;
  for (const arch of readdirSync("/usr/lib")) {
    const binary = path.join("/usr/lib", arch, "webkit2gtk-4.1/MiniBrowser");
    if (existsSync(binary)) return binary;
  }
  throw new Error("no MiniBrowser (Debian's webkit2gtk-driver installs it)");
}

// A process in a process group of its own, its output in `log`: stopping the group also ends
// what it started (the driver's browser and WebKit's own processes). `ended` resolves when it
// has ended or could not start.
function start(command, args, log, options = {}) {
  const out = openSync(log, "w");
  const child = spawn(command, args, {
    detached: true,
    stdio: ["ignore", out, out, ...(options.extra ?? [])],
    env: options.env ?? process.env,
  });
  child.ended = new Promise((resolve) => {
    child.on("error", (e) => {
      child.failed = e;
      resolve();
    });
    child.on("exit", resolve);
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

// Runs in the page as soon as WebDriver can run anything there (once it has loaded): records what
// the page leaves unhandled in window.konverterProblems, as a browser's console would show it:
// errors and rejections the page did not handle (it handles the runtime's expected end itself),
// resources that failed to load, what its policy blocked, and console errors.
export function watch() {
  const problems = (window.konverterProblems = []);
  const unhandled = (event, what) =>
    setTimeout(() => event.defaultPrevented || problems.push(what));
  addEventListener("error", (e) => e.target === window && unhandled(e, `error: ${e.message}`));
  addEventListener(
    "error",
    (e) => e.target !== window && problems.push(`not loaded: ${e.target.src ?? e.target.href}`),
    true,
  );
  addEventListener("unhandledrejection", (e) => unhandled(e, `rejection: ${e.reason}`));
  document.addEventListener("securitypolicyviolation", (e) =>
    problems.push(`policy: ${e.violatedDirective} ${e.blockedURI}`),
  );
  const error = console.error;
  console.error = (...args) => {
    problems.push(`console: ${args.join(" ")}`);
    error.apply(console, args);
  };
}

// Starts Xvfb, WebKitWebDriver and a session with MiniBrowser; resolves with
// { driver (selenium-webdriver's), version, close }.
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
    const port = await findFreePort("127.0.0.1");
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
    const server = `http://127.0.0.1:${port}`;
    // Ready when it answers its status (within a minute: far above what a busy machine needs),
    // given up when it ends first.
    await waitForServer(server, 60000, driver.ended).catch((e) => {
      throw new Error(`WebKitWebDriver did not start: ${driver.failed ?? "see driver.log"}`, {
        cause: e,
      });
    });
    const session = await new Builder()
      .usingServer(server)
      .withCapabilities({
        browserName: "MiniBrowser",
        "webkitgtk:browserOptions": { binary: miniBrowser(), args: ["--automation"] },
      })
      .build();
    await session.manage().setTimeouts({ script: 300000, pageLoad: 60000 });
    const capabilities = await session.getCapabilities();
    return {
      driver: session,
      version: `WebKitGTK ${capabilities.getBrowserVersion()}`,
      close: async () => {
        await session.quit().catch(() => {});
        const ends = started.map((child) =>
          child.exitCode === null && child.signalCode === null ? child.ended : null,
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
