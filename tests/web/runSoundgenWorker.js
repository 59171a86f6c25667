// Runs the site's sound worker (soundgenWorker.js, with the soundgen.js and soundgen.wasm it
// loads) in node, as a browser's worker runs it, and writes the files it posts into a folder:
//
//   node --no-experimental-fetch runSoundgenWorker.js SITE OUT_DIR
//
// The worker's scope is a context of its own holding what a worker has and the worker uses:
// self and its location, importScripts, fetch and postMessage, the last three reading the
// site's folder and taking the messages. Fails, saying why, when the worker posts no sounds,
// posts sounds after its last ones (those with `more` false), posts a file twice, posts an error
// line or a status other than 0, or ends without saying it is done.
'use strict';

const fs = require('fs');
const path = require('path');
const vm = require('vm');

const [site, out] = process.argv.slice(2);
if (site === undefined || out === undefined) {
  console.error('usage: runSoundgenWorker.js SITE OUT_DIR');
  process.exit(2);
}
const siteUrl = new URL('file://' + path.resolve(site) + '/');

function fail(why) {
  console.error('runSoundgenWorker.js: ' + why);
  process.exit(1);
}

// A file of the site, by its address relative to the worker; nothing outside the site. null
// when the site has no such file, as a server answers 404.
function siteFile(address) {
  const url = new URL(address, siteUrl);
  if (url.protocol !== 'file:' || !url.pathname.startsWith(siteUrl.pathname)) {
    fail('the worker asked for ' + address + ', which is not in the site');
  }
  return fs.existsSync(url.pathname) ? fs.readFileSync(url.pathname) : null;
}

function siteScript(name) {
  const text = siteFile(name);
  // importScripts throws when a script does not load.
  if (text === null) throw new Error('no ' + name + ' in the site');
  return text.toString();
}

let last = false;
let done = false;
const written = new Set();
function take(message) {
  if (done) fail('the worker posted after it was done');
  if (message.done) {
    if (!last) fail('the worker was done before its last sounds');
    done = true;
    return;
  }
  if (last) fail('the worker posted sounds after its last ones');
  const { files, status, errors, more } = message;
  last = !more;
  fs.mkdirSync(out, { recursive: true });
  for (const file of files) {
    if (written.has(file.name)) fail('the worker posted ' + file.name + ' twice');
    written.add(file.name);
    fs.writeFileSync(path.join(out, file.name), file.bytes);
  }
  if (errors.length > 0) fail('the worker said:\n' + errors.join('\n'));
  if (status !== 0) fail('the generator ended with status ' + status);
  console.log('the worker drew ' + files.map((file) => file.name).join(', ') +
    (more ? ', more to come' : ''));
}

const scope = {
  location: { href: new URL('soundgenWorker.js', siteUrl).href },
  console: console,
  importScripts: (...names) => {
    for (const name of names) vm.runInContext(siteScript(name), scope, { filename: name });
  },
  fetch: (address) => {
    const bytes = siteFile(address);
    if (bytes === null) return Promise.resolve({ ok: false, status: 404 });
    const buffer = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length);
    return Promise.resolve({ ok: true, status: 200, arrayBuffer: () => Promise.resolve(buffer) });
  },
  postMessage: take,
  close: () => {},
};
scope.self = scope;
vm.createContext(scope);
vm.runInContext(siteScript('soundgenWorker.js'), scope, { filename: 'soundgenWorker.js' });

// Node has nothing left to run: the worker had its one chance to post.
process.on('beforeExit', () => {
  if (written.size === 0) fail('the worker posted no sounds');
  if (!done) fail('the worker never said it was done');
});
