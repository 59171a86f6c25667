// The game's sounds, drawn in a worker, off the page's thread: the build's own generator
// (tools/soundgen) built for the browser as soundgen.js and soundgen.wasm. What it wrote goes to
// the page in messages, the files' bytes handed over rather than copied:
//
//   { files: [{ name, bytes }], status, errors: [line, ...], from, more }
//
// The effects are drawn first, in some 30 ms, and posted with `more` true: the page starts the
// program on them. Then the music, nearly all of the drawing's time, in the last such message
// (`more` false). Sounds taken from the store come in one message. status is the generator's
// exit status, null when it could not run to its end; errors are the lines it wrote to its
// standard error since the last message, and why it did not run, if it did not. The worker then
// says whether the store holds the sounds now, and ends:
//
//   { done: true, stored, store }
//
// Drawn once, the files are kept for later visits in the browser's IndexedDB, under the SHA-256
// of soundgen.wasm's bytes: the same generator draws the same bytes, and a new build's draws them
// anew, its files replacing the old. `from` says where the files came from, "store" or "drawn";
// `store` is null, or why the store was of no use (no IndexedDB here, an error of its own). Any
// trouble with the store only means the sounds are drawn, as they would be without it. A browser
// that holds no store of ours yet (a first visit) draws at once, and makes the store once the
// music is posted: opening it takes some 20 ms, which the effects do not wait for.
//
// The store is the browser's, and anything may be left in it: the files are taken from it only
// when they are the site's list of sounds (sounds.json: each file's name and the SHA-256 of the
// bytes the build's generator drew), each once, each with its bytes. Else they are drawn again,
// and kept in its place.
"use strict";

const folder = "/snd";
const errors = [];

const Store = { name: "vorlane-sounds", version: 1, files: "files" };
// A store that neither answers nor fails (a browser's IndexedDB can hang) is given up on.
const StoreSeconds = 3;

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (byte) => byte.toString(16).padStart(2, "0")).join("");
}

function within(promise, what) {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(what + ": no answer")), StoreSeconds * 1000);
    promise.then(
      (value) => {
        clearTimeout(timer);
        resolve(value);
      },
      (error) => {
        clearTimeout(timer);
        reject(error);
      },
    );
  });
}

function openStore() {
  return within(
    new Promise((resolve, reject) => {
      const opening = indexedDB.open(Store.name, Store.version);
      opening.onupgradeneeded = () => opening.result.createObjectStore(Store.files);
      opening.onsuccess = () => {
        const db = opening.result;
        // A later page wanting another version of the store is not held up by this one.
        db.onversionchange = () => db.close();
        resolve(db);
      };
      opening.onerror = () => reject(opening.error);
      opening.onblocked = () => reject(new Error("the store is held open by another page"));
    }),
    "opening the store",
  );
}

// The record kept under `key`, whatever it is, or undefined.
function keptRecord(db, key) {
  return within(
    new Promise((resolve, reject) => {
      const reading = db.transaction(Store.files, "readonly").objectStore(Store.files).get(key);
      reading.onsuccess = () => resolve(reading.result);
      reading.onerror = () => reject(reading.error);
    }),
    "reading the store",
  );
}

// The site's list of sounds: { name: SHA-256 in hex }.
async function soundList() {
  const response = await fetch("sounds.json", { credentials: "same-origin" });
  if (!response.ok) throw new Error("sounds.json: status " + response.status);
  const list = await response.json();
  const listed = (name) => /^[^/]+$/.test(name) && name !== "." && name !== ".." &&
    /^[0-9a-f]{64}$/.test(list[name]);
  if (list === null || typeof list !== "object" || !Object.keys(list).every(listed)) {
    throw new Error("sounds.json is no list of sounds");
  }
  return list;
}

// The record's files, as the list orders them, if it holds every sound of the list once, each
// with the bytes listed; else null.
async function listedFiles(record, list) {
  const names = Object.keys(list);
  if (!record || !Array.isArray(record.files) || record.files.length !== names.length) return null;
  const bytes = new Map();
  for (const file of record.files) {
    const named = file && typeof file.name === "string" && file.bytes instanceof Uint8Array &&
      Object.prototype.hasOwnProperty.call(list, file.name) && !bytes.has(file.name);
    if (!named) return null;
    bytes.set(file.name, file.bytes);
  }
  for (const name of names) {
    if (hex(await crypto.subtle.digest("SHA-256", bytes.get(name))) !== list[name]) return null;
  }
  return names.map((name) => ({ name: name, bytes: bytes.get(name) }));
}

// Keeps the files under `key` in place of whatever was kept: files drawn by another generator
// are never drawn on again.
function keep(db, key, files) {
  return within(
    new Promise((resolve, reject) => {
      const writing = db.transaction(Store.files, "readwrite");
      const store = writing.objectStore(Store.files);
      store.clear();
      store.put({ files: files.map((file) => ({ name: file.name, bytes: file.bytes })) }, key);
      writing.oncomplete = () => resolve();
      writing.onerror = () => reject(writing.error);
      writing.onabort = () => reject(writing.error || new Error("the write was abandoned"));
    }),
    "writing the store",
  );
}

// Each buffer handed over once, should two files share one.
function post(message) {
  const files = message.files || [];
  postMessage(message, Array.from(new Set(files.map((file) => file.bytes.buffer))));
}

// The lines written since the last message.
let erred = false;
function newErrors() {
  erred = erred || errors.length > 0;
  return errors.splice(0);
}

// The generator's settings: its standard error kept, and the module compiled once for both
// parts, each run in an instance of its own (a program's main runs once).
function settings(compiled) {
  const given = { printErr: (line) => errors.push(line) };
  if (compiled !== null) {
    given.instantiateWasm = (imports, done) => {
      WebAssembly.instantiate(compiled, imports).then((instance) => done(instance, compiled));
      return {};
    };
  }
  return given;
}

// One part of the sounds, drawn by the generator with `option` ("--effects", "--music").
async function draw(compiled, option) {
  const generator = await VorlaneSoundgen(settings(compiled));
  generator.FS.mkdir(folder);
  let status = null;
  try {
    status = generator.callMain([option, folder]);
  } catch (error) {
    // What it wrote before it stopped is handed over all the same.
    errors.push("soundgen: stopped: " + error);
  }
  const names = generator.FS.readdir(folder).filter((name) => name !== "." && name !== "..");
  return {
    files: names.map((name) => ({ name: name, bytes: generator.FS.readFile(folder + "/" + name) })),
    status: status,
  };
}

// Whether the browser holds a store of ours at all; true when it cannot tell. A first visit has
// none, and draws without first opening one (which would make it, in some 20 ms).
async function anyStore() {
  if (typeof indexedDB === "undefined" || typeof indexedDB.databases !== "function") return true;
  try {
    return (await indexedDB.databases()).some((database) => database.name === Store.name);
  } catch (error) {
    return true;
  }
}

// The store and what it is read and written by: the key of this generator's files and the
// site's list of sounds.
async function storeFor(wasm) {
  if (wasm === null) throw new Error("no generator to key the store by");
  if (typeof indexedDB === "undefined" || !self.crypto || !self.crypto.subtle) {
    throw new Error("no IndexedDB or no SHA-256 here");
  }
  const key = hex(await crypto.subtle.digest("SHA-256", wasm));
  const list = await soundList();
  return { key: key, list: list, db: await openStore() };
}

async function sounds() {
  // The bytes fetched for the key are the generator's: no second download.
  const fetched = fetch("soundgen.wasm", { credentials: "same-origin" }).then((response) => {
    if (!response.ok) throw new Error("soundgen.wasm: status " + response.status);
    return response.arrayBuffer();
  });
  // Asked meanwhile.
  const storeHeld = anyStore();
  let wasm = null;
  let store = null;
  let trouble = null;
  try {
    wasm = await fetched;
  } catch (error) {
    trouble = String(error);
  }
  if (trouble === null && (await storeHeld)) {
    try {
      store = await storeFor(wasm);
      const files = await listedFiles(await keptRecord(store.db, store.key), store.list);
      if (files !== null) {
        store.db.close();
        post({ files: files, status: 0, errors: newErrors(), from: "store", more: false });
        return { stored: true, store: null };
      }
    } catch (error) {
      trouble = String(error);
    }
  }
  importScripts("soundgen.js");
  // Without the bytes, each instance fetches them itself, and says so if it cannot.
  const compiled = wasm !== null ? await WebAssembly.compile(wasm) : null;
  const effects = await draw(compiled, "--effects");
  const drawn = effects.files.map((file) => ({ name: file.name, bytes: file.bytes.slice() }));
  post({ files: effects.files, status: effects.status, errors: newErrors(), from: "drawn",
    more: true });
  const music = await draw(compiled, "--music");
  drawn.push(...music.files.map((file) => ({ name: file.name, bytes: file.bytes.slice() })));
  const status = effects.status === 0 ? music.status : effects.status;
  post({ files: music.files, status: status, errors: newErrors(), from: "drawn", more: false });
  let kept = false;
  // Kept in a store that opened, or one made now on a first visit.
  if (status === 0 && !erred && drawn.length > 0 && (store !== null || trouble === null)) {
    try {
      // A first visit's store, made now that the sounds are drawn.
      if (store === null) store = await storeFor(wasm);
      // Kept only as the list has them, to be taken again.
      if ((await listedFiles({ files: drawn }, store.list)) === null) {
        throw new Error("the sounds drawn are not the site's list of them: not kept");
      }
      await keep(store.db, store.key, drawn);
      kept = true;
    } catch (error) {
      trouble = String(error);
    }
  }
  if (store !== null) store.db.close();
  return { stored: kept, store: trouble };
}

sounds()
  .catch((error) => {
    // The last of the sounds, whatever was posted before.
    errors.push("soundgen: cannot run: " + error);
    post({ files: [], status: null, errors: newErrors(), from: "drawn", more: false });
    return { stored: false, store: null };
  })
  .then((kept) => {
    postMessage({ done: true, stored: kept.stored, store: kept.store });
    close();
  });
