// The game's sounds, drawn in a worker, off the page's thread: the build's own generator
// (tools/soundgen) built for the browser as soundgen.js and soundgen.wasm, run once into its own
// file system. What it wrote goes to the page in one message, the files' bytes handed over
// rather than copied:
//
//   { files: [{ name, bytes }], status, errors: [line, ...], from, store }
//
// status is the generator's exit status, null when it could not run to its end; errors are the
// lines it wrote to its standard error, and why it did not run, if it did not.
//
// Drawn once, the files are kept for later visits in the browser's IndexedDB, under the SHA-256
// of soundgen.wasm's bytes: the same generator draws the same bytes, and a new build's draws them
// anew, its files replacing the old. `from` says where the files came from, "store" or "drawn";
// `store` is null, or why the store was of no use (no IndexedDB here, an error of its own). Any
// trouble with the store only means the sounds are drawn, as they would be without it.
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

async function draw(wasm) {
  importScripts("soundgen.js");
  const settings = { printErr: (line) => errors.push(line) };
  // The bytes fetched for the key are the generator's: no second download.
  if (wasm !== null) settings.wasmBinary = wasm;
  const generator = await VorlaneSoundgen(settings);
  generator.FS.mkdir(folder);
  let status = null;
  try {
    status = generator.callMain([folder]);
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

async function sounds() {
  let wasm = null;
  let db = null;
  let key = null;
  let list = null;
  let trouble = null;
  try {
    if (typeof indexedDB === "undefined" || !self.crypto || !self.crypto.subtle) {
      throw new Error("no IndexedDB or no SHA-256 here");
    }
    const response = await fetch("soundgen.wasm", { credentials: "same-origin" });
    if (!response.ok) throw new Error("soundgen.wasm: status " + response.status);
    wasm = await response.arrayBuffer();
    key = hex(await crypto.subtle.digest("SHA-256", wasm));
    list = await soundList();
    db = await openStore();
    const files = await listedFiles(await keptRecord(db, key), list);
    if (files !== null) {
      db.close();
      return { files: files, status: 0, from: "store", store: null };
    }
  } catch (error) {
    trouble = String(error);
  }
  const drawn = await draw(wasm);
  drawn.from = "drawn";
  if (db !== null) {
    if (drawn.status === 0 && errors.length === 0 && drawn.files.length > 0) {
      try {
        // Kept only as the list has them, to be taken again.
        if ((await listedFiles(drawn, list)) === null) {
          throw new Error("the sounds drawn are not the site's list of them: not kept");
        }
        await keep(db, key, drawn.files);
      } catch (error) {
        trouble = String(error);
      }
    }
    db.close();
  }
  drawn.store = trouble;
  return drawn;
}

sounds()
  .catch((error) => {
    errors.push("soundgen: cannot run: " + error);
    return { files: [], status: null, from: "drawn", store: null };
  })
  .then((sounds) => {
    const message = {
      files: sounds.files,
      status: sounds.status,
      errors: errors,
      from: sounds.from,
      store: sounds.store,
    };
    // Each buffer handed over once, should two files share one.
    postMessage(message, Array.from(new Set(sounds.files.map((file) => file.bytes.buffer))));
  });
