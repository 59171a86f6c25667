// How long the site takes to start in headless Chromium, and what of it the sounds take: serves
// a site's folder on 127.0.0.1, gzipped as a web server would send it, loads its page some
// times over and prints, for each load, when (in ms from the page's start) the program's wasm
// and data had arrived, when the wasm was compiled, when the sound worker posted the effects
// (a first visit's, before the music) and all its sounds, when those the program starts on
// were written, and when the program's main was called.
//
//   node siteStart.js SITE [LOADS] [DOWNLOAD_KBIT_S LATENCY_MS]
//
// The first load is on an empty cache, the others reload with what it cached. A download rate
// throttles every load to it, as a slower line would. The page is driven over Chromium's
// DevTools protocol on a pipe; the times come from marks that a script run before the page's
// own sets, on the page's clock. A site without the sound worker (its sounds in its data) has
// no sound times. Every load must end with the program started and no sound missing.
'use strict';

const { spawn } = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const zlib = require('zlib');

const [site, loadsText = '3', rateText, latencyText] = process.argv.slice(2);
if (site === undefined) {
  console.error('usage: siteStart.js SITE [LOADS] [DOWNLOAD_KBIT_S LATENCY_MS]');
  process.exit(2);
}
const loads = Number(loadsText);

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.png': 'image/png', '.data': 'application/octet-stream' };

// The site's files, each gzipped once (-9), sent gzipped to a client that takes it. Every
// file is cached for a minute, so the reloads are from the cache.
function serve() {
  const root = path.resolve(site);
  const gzipped = new Map();
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    const file = path.join(root, name === '/' ? 'index.html' : name);
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    if (!gzipped.has(file)) gzipped.set(file, zlib.gzipSync(fs.readFileSync(file), { level: 9 }));
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] ?? 'application/octet-stream',
      'Content-Encoding': 'gzip', 'Cache-Control': 'max-age=60' });
    response.end(gzipped.get(file));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// Set before the page's own scripts run: marks at the moments the page and the program do not
// mark themselves. The program's wasm is compiled when its instantiation resolves (the sound
// worker's is another scope's); the page removes its "sounds" run dependency once the sounds
// are written; the program calls onRuntimeInitialized just before its main.
const marks = `(() => {
  const mark = (name) => performance.mark(name);
  const PageWorker = window.Worker;
  window.Worker = class extends PageWorker {
    constructor(...args) {
      super(...args);
      mark("worker started");
      // On a first visit the effects come first, and the program may start on them; the music
      // comes in the last of the sounds (a message marked done follows, of the store).
      this.addEventListener("message", (event) => {
        if (!event.data.done) mark(event.data.more ? "effects posted" : "sounds posted");
      });
    }
  };
  let module;
  const instantiate = WebAssembly.instantiateStreaming;
  WebAssembly.instantiateStreaming = (...args) => instantiate(...args).then((result) => {
    mark("program compiled");
    const remove = module.removeRunDependency;
    module.removeRunDependency = (id) => {
      if (id === "sounds") mark("sounds written");
      remove(id);
    };
    return result;
  });
  Object.defineProperty(window, "Module", {
    configurable: true,
    get: () => module,
    set: (value) => {
      module = value;
      value.onRuntimeInitialized = () => mark("main called");
    },
  });
})();`;

// What a load reports once the program has started.
const report = `(() => {
  const at = (name) => {
    const entry = performance.getEntriesByName(name)[0];
    return entry === undefined ? null : Math.round(entry.startTime ?? 0);
  };
  const arrived = (file) => {
    const entry = performance.getEntriesByType("resource").find((e) => e.name.endsWith("/" + file));
    return entry === undefined ? null : Math.round(entry.responseEnd);
  };
  return {
    wasmArrived: arrived("vorlane.wasm"),
    dataArrived: arrived("vorlane.data"),
    programCompiled: at("program compiled"),
    workerStarted: at("worker started"),
    effectsPosted: at("effects posted"),
    soundsPosted: at("sounds posted"),
    soundsWritten: at("sounds written"),
    mainCalled: at("main called"),
    missing: window.vorlane.errors.filter((line) => line.includes("cannot load")),
  };
})()`;

function chromium() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'site-start-'));
  const browser = spawn('chromium', ['--headless=new', '--use-angle=swiftshader',
    '--enable-unsafe-swiftshader', '--remote-debugging-pipe', '--no-first-run',
    // As root (a container, CI) Chromium runs only without its sandbox.
    ...(process.getuid() === 0 ? ['--no-sandbox'] : []),
    '--user-data-dir=' + profile, 'about:blank'],
    { stdio: ['ignore', 'ignore', 'ignore', 'pipe', 'pipe'] });
  const waiting = new Map();
  let next = 1;
  let pending = '';
  browser.stdio[4].on('data', (chunk) => {
    pending += chunk.toString();
    let end;
    while ((end = pending.indexOf('\0')) >= 0) {
      const message = JSON.parse(pending.slice(0, end));
      pending = pending.slice(end + 1);
      const answer = waiting.get(message.id);
      if (answer === undefined) continue;
      waiting.delete(message.id);
      if (message.error) answer.reject(new Error(JSON.stringify(message.error)));
      else answer.resolve(message.result);
    }
  });
  const send = (method, params = {}, sessionId = undefined) => new Promise((resolve, reject) => {
    const id = next++;
    waiting.set(id, { resolve, reject });
    browser.stdio[3].write(JSON.stringify({ id, method, params, sessionId }) + '\0');
  });
  // Closed as a user closes it, so that it has stopped writing to its profile when it exits.
  const close = () => new Promise((resolve) => {
    const killer = setTimeout(() => browser.kill('SIGKILL'), 10000);
    browser.on('exit', () => {
      clearTimeout(killer);
      fs.rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
      resolve();
    });
    send('Browser.close').catch(() => browser.kill());
  });
  return { send, close };
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function main() {
  const server = await serve();
  const url = 'http://127.0.0.1:' + server.address().port + '/index.html';
  const browser = chromium();
  try {
    const { targetId } = await browser.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await browser.send('Target.attachToTarget', { targetId, flatten: true });
    const send = (method, params) => browser.send(method, params, sessionId);
    await send('Page.enable');
    await send('Network.enable');
    if (rateText !== undefined) {
      const bytesPerSecond = (Number(rateText) * 1000) / 8;
      await send('Network.emulateNetworkConditions', { offline: false,
        latency: Number(latencyText ?? 0), downloadThroughput: bytesPerSecond,
        uploadThroughput: bytesPerSecond });
    }
    await send('Page.addScriptToEvaluateOnNewDocument', { source: marks });
    for (let load = 0; load < loads; ++load) {
      await send('Page.navigate', { url });
      let times = null;
      for (let tries = 0; tries < 600 && times === null; ++tries) {
        await sleep(50);
        const { result } = await send('Runtime.evaluate', { returnByValue: true,
          expression: 'performance.getEntriesByName("main called").length > 0 && ' + report });
        if (result.value) times = result.value;
      }
      if (times === null) {
        // What there is to go on: the marks set so far, and what the program wrote.
        const { result } = await send('Runtime.evaluate', { returnByValue: true,
          expression: 'JSON.stringify([performance.getEntriesByType("mark").map((m) => m.name), ' +
            'window.vorlane])' });
        throw new Error('the program did not start within 30 s: ' + result.value);
      }
      console.log(JSON.stringify({ load: load === 0 ? 'cold' : 'warm', ...times }));
      if (times.missing.length > 0) throw new Error('sounds missing: ' + times.missing.join('; '));
    }
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch((error) => {
  console.error('siteStart.js: ' + error.message);
  process.exit(1);
});
