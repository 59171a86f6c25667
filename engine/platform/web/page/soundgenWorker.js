// The game's sounds, drawn in a worker, off the page's thread: the build's own generator
// (tools/soundgen) built for the browser as soundgen.js and soundgen.wasm, run once into its own
// file system. What it wrote goes to the page in one message, the files' bytes handed over
// rather than copied:
//
//   { files: [{ name, bytes }], status, errors: [line, ...] }
//
// status is the generator's exit status, null when it could not run to its end; errors are the
// lines it wrote to its standard error, and why it did not run, if it did not.
"use strict";

const folder = "/snd";
const errors = [];

async function draw() {
  importScripts("soundgen.js");
  const generator = await VorlaneSoundgen({ printErr: (line) => errors.push(line) });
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

draw()
  .catch((error) => {
    errors.push("soundgen: cannot run: " + error);
    return { files: [], status: null };
  })
  .then((drawn) => {
    const message = { files: drawn.files, status: drawn.status, errors: errors };
    postMessage(message, drawn.files.map((file) => file.bytes.buffer));
  });
