// The page around the game: the options from the page's address, a replay named there fetched
// into the program's file system before it starts, what the program writes to its standard
// streams, and, once the run ends, its message and the files it wrote, offered to save.
//
//   index.html?seed=2&frames=600&mute&replay=games/one.rpl&unpaced&record=mine.rpl
//
// Each parameter is the program's option of that name: `name=value` is --name=value, a bare
// `name` is --name (and a name of one letter a short option: `h` is -h). The program parses
// them as it parses its command line, where an option given twice takes its last value: so does
// the page, for the files it fetches and offers. The program knows it runs in a page: its help
// and its refusals speak of the address.
//
// A run that ends shows its last words alone, with Play again (ending below).
"use strict";

(function () {
  const program = "vorlane";
  const message = document.getElementById("message");
  const ending = document.getElementById("ending");
  const again = document.getElementById("again");
  const save = document.getElementById("save");
  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById("canvas");

  // What the tests and a curious player can look at: the run's streams and its end.
  // status: the program's exit status once it has ended; 2 when the page refused to start it
  // (a replay it would not fetch), as the program refuses one; -1 when it stopped short.
  // sounds: where the sounds came from, "store" (kept from an earlier visit) or "drawn", once
  // every one is in (soundsAt: when, on the page's clock); soundsStored: whether the store holds
  // them now, once the worker has said.
  const run = { output: [], errors: [], ended: false, status: null, sounds: null,
    soundsAt: null, soundsStored: null };
  window.vorlane = run;

  // The value of an option as the program reads it, the last given, or null.
  function option(name) {
    const values = params.getAll(name);
    return values.length === 0 ? null : values[values.length - 1];
  }

  const args = [];
  for (const [name, value] of params) {
    if (name.length === 1) {
      // A name of one letter is a short option: ?h is -h.
      args.push("-" + name);
      if (value !== "") args.push(value);
    } else {
      // One argument, so that a value given to a flag is refused as the flag's.
      args.push("--" + name + (value !== "" ? "=" + value : ""));
    }
  }

  // Play again starts a game afresh: the page with none of the options that ended this run
  // (frames, a replay, help) or that would end the next one as they ended this (a refused
  // one); of the rest, which describe one run rather than a player (seed, record, the tests'),
  // only a player's mute is kept, unless the run was refused.
  function playAgain(status) {
    const keep = status !== 2 && params.has("mute") ? "?mute" : "";
    location.assign(location.pathname + keep);
  }

  // The run's last words, alone: the canvas (and the paused picture on it) and the Full screen
  // button hidden, and Play again focused, under the words, which scroll with the keys too.
  function show(text, status) {
    message.textContent = text;
    canvas.hidden = true;
    document.getElementById("fullscreen").hidden = true;
    ending.hidden = false;
    again.onclick = () => playAgain(status);
    again.focus({ preventScroll: true });
  }

  // The page's folder, from which replays are named.
  const pageFolder = location.pathname.substring(0, location.pathname.lastIndexOf("/") + 1);

  // A replay is a file of this site, in the page's folder or below it, named relative to the
  // page; it is put at that path in the program's file system. The name is held to the address
  // the browser makes of it, which must be in the page's folder and spell that very path, so
  // that nothing in the name (an escaped dot, a backslash, a '?') reads otherwise to the browser
  // than to the program. Returns where to fetch it and where to put it, or why it is refused,
  // in the program's words where it has some.
  function replayPlace(name) {
    const last = name.substring(name.lastIndexOf("/") + 1);
    if (last === "" || last === "." || last === "..") return { refused: "a directory, not a file" };
    let named = null;
    let url = null;
    try {
      url = new URL(name, location.href);
      if (url.origin === location.origin && url.search === "" && url.hash === "" &&
          url.pathname.startsWith(pageFolder)) {
        named = decodeURIComponent(url.pathname.substring(pageFolder.length));
      }
    } catch (error) {
      named = null;
    }
    if (named !== name) {
      return { refused: "only a file of this site, named from the page's folder, can be played" };
    }
    return { url: url.href, path: "/" + name };
  }

  // The program's own limit on a replay (LargestFile in engine/core/replay.h): a larger one is
  // refused before it is all fetched, as the program refuses it before reading it.
  const LargestReplay = 64 * 1024 * 1024;

  // The replay at `url` as { bytes }, its bytes or null when there are none to fetch, or as
  // { refused: why } once it is known to be too large: by its length, when the server gives
  // the length of the bytes as they are, else by the bytes that have come.
  async function fetchReplayBytes(url) {
    const stop = new AbortController();
    const response = await fetch(url, { cache: "no-store", signal: stop.signal });
    if (!response.ok) return { bytes: null };
    const length = response.headers.get("Content-Length");
    const encoding = response.headers.get("Content-Encoding");
    if ((encoding === null || encoding === "identity") && length !== null &&
        /^[0-9]+$/.test(length) && Number(length) > LargestReplay) {
      stop.abort();
      return { refused: length + " bytes, more than the " + LargestReplay + " allowed" };
    }
    const reader = response.body.getReader();
    const chunks = [];
    let size = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      size += value.length;
      if (size > LargestReplay) {
        stop.abort();
        return { refused: "it is larger than " + LargestReplay / (1024 * 1024) + " MiB" };
      }
      chunks.push(value);
    }
    const bytes = new Uint8Array(size);
    let at = 0;
    for (const chunk of chunks) {
      bytes.set(chunk, at);
      at += chunk.length;
    }
    return { bytes: bytes };
  }

  function fetchReplay() {
    const name = option("replay");
    if (name === null || name === "") return;
    const cannot = (why) => refused(program + ": cannot play the replay " + name + ": " + why);
    const place = replayPlace(name);
    if (place.refused) {
      cannot(place.refused);
      return;
    }
    Module.addRunDependency("replay");
    fetchReplayBytes(place.url)
      .catch(() => ({ bytes: null }))
      .then((fetched) => {
        if (fetched.refused) {
          cannot(fetched.refused);
          return;
        }
        // A missing file is left missing: the program says so in its own words.
        if (fetched.bytes !== null) {
          try {
            const folder = place.path.substring(0, place.path.lastIndexOf("/"));
            if (folder !== "") Module.FS.mkdirTree(folder);
            Module.FS.writeFile(place.path, fetched.bytes);
          } catch (error) {
            cannot("the page cannot keep it under that name");
            return;
          }
        }
        Module.removeRunDependency("replay");
      });
  }

  // The sounds are not in the site's data: the page draws them, with the generator the build
  // runs, in a worker (soundgenWorker.js) started at once, so that the program's download and
  // compiling go on meanwhile. The worker keeps what it drew for later visits, and takes it
  // from there when it can, all at once. Else it draws the effects first, in some 30 ms: they
  // are written at /snd before the program starts. The music, most of the drawing, is written
  // once it is drawn, the program running meanwhile, and the program is told (vorlaneSoundsCame)
  // if it waits for it: until then it takes the music's file as one on its way. Nothing is heard
  // before the player's first key or touch anyway. A sound that was not drawn is left missing,
  // and the program says which, as of any missing file.
  function drawSounds() {
    let first = null;
    let rest = null;
    const firstSounds = new Promise((resolve) => (first = resolve));
    const restSounds = new Promise((resolve) => (rest = resolve));
    // Whatever stops the worker is the end of its sounds: no more are coming, none kept.
    const failed = (why) => {
      const sounds = { files: [], errors: ["soundgen: cannot run: " + why], more: false };
      first(sounds);
      rest(sounds);
      if (run.soundsStored === null) run.soundsStored = false;
    };
    try {
      const worker = new Worker("soundgenWorker.js");
      let firstCame = false;
      worker.onmessage = (event) => {
        const message = event.data;
        if (message.done) {
          run.soundsStored = message.stored;
          // The store is a convenience: its trouble is no error of the game's.
          if (message.store) console.info("sounds drawn, not kept: " + message.store);
        } else if (!firstCame) {
          firstCame = true;
          first(message);
        } else {
          rest(message);
        }
      };
      worker.onerror = (event) => {
        worker.terminate();
        failed(event.message || "the worker did not start");
      };
    } catch (error) {
      failed(error.message);
    }

    function write(sounds) {
      sounds.errors.forEach((line) => Module.printErr(line));
      Module.FS.mkdirTree("/snd");
      for (const file of sounds.files) {
        // A file of /snd's own, or none: no sound is written over another file.
        const plain = /^[^/]+$/.test(file.name) && file.name !== "." && file.name !== "..";
        try {
          if (plain) Module.FS.writeFile("/snd/" + file.name, file.bytes);
        } catch (error) {
          Module.printErr("soundgen: cannot write " + file.name + ": " + error);
        }
      }
    }

    // Every sound is in: where they came from, when, and an event for whoever listens.
    function allIn(from) {
      run.sounds = from || "drawn";
      run.soundsAt = performance.now();
      window.dispatchEvent(new Event("vorlane-sounds"));
    }

    return () => {
      Module.addRunDependency("sounds");
      firstSounds.then((sounds) => {
        write(sounds);
        if (!sounds.more) {
          allIn(sounds.from);
        } else {
          // Read by the program as it starts (lateSounds.cpp).
          Module.soundsToCome = true;
          restSounds.then((more) => {
            write(more);
            Module.soundsToCome = false;
            if (Module.soundsAwaited && !run.ended) Module._vorlaneSoundsCame();
            allIn(sounds.from);
          });
        }
        Module.removeRunDependency("sounds");
      });
    };
  }

  function refused(line) {
    run.errors.push(line);
    console.warn(line);
    run.ended = true;
    run.status = 2;
    show(line, 2);
    // The program is never started: this dependency is never met.
    Module.addRunDependency("refused");
  }

  // What the run wrote and named by option, offered as a file to save.
  function offer(kind) {
    const name = option(kind);
    if (name === null || name === "") return;
    let bytes;
    try {
      bytes = Module.FS.readFile(name);
    } catch (error) {
      return;
    }
    const type = kind === "screenshot" ? "image/png" : "application/octet-stream";
    if (save.href) URL.revokeObjectURL(save.href);
    save.href = URL.createObjectURL(new Blob([bytes], { type: type }));
    save.download = name.substring(name.lastIndexOf("/") + 1);
    save.textContent = "Save " + save.download;
    save.hidden = false;
  }

  function ended(status) {
    run.ended = true;
    run.status = status;
    const lines = status === 0 ? run.output : run.errors;
    let text = lines.join("\n");
    if (lines.length === 0) text = "The game has ended.";
    show(text, status);
    offer("screenshot");
    offer("record");
    if (params.has("record") && !save.hidden) save.click();
  }

  // Whatever stops the program short, emscripten's abort or an error nothing caught, ends the
  // run with its message on the page, and its frames: a game going on under the message would
  // play from whatever state the error left.
  function stopped(what) {
    if (run.ended) return;
    const line = program + ": the game stopped: " + what;
    run.errors.push(line);
    run.ended = true;
    run.status = -1;
    if (Module.pauseMainLoop) Module.pauseMainLoop();
    show(line, -1);
  }

  window.addEventListener("error", (event) => stopped(event.message || String(event.error)));

  // Until a key lets the page play sound, each key asks the browser to resume the game's audio
  // (emscripten's helper does, for SDL), and a key the browser does not count, Esc, leaves the
  // request pending. A run ended meanwhile (by frames=N) closes the audio, and the browser then
  // rejects the request: no fault of the game's, so it is not reported as one.
  window.addEventListener("unhandledrejection", (event) => {
    const reason = event.reason;
    if (run.ended && reason instanceof DOMException && reason.name === "InvalidStateError" &&
        /AudioContext closed/.test(reason.message)) {
      event.preventDefault();
      return;
    }
    stopped(reason instanceof Error ? reason.name + ": " + reason.message : String(reason));
  });

  // S offers the recording so far: it ends at the last whole frame at any moment.
  window.addEventListener("keydown", (event) => {
    if (event.code === "KeyS" && !event.ctrlKey && !event.metaKey && !event.altKey &&
        params.has("record") && !run.ended) {
      offer("record");
      if (!save.hidden) save.click();
    }
  });

  document.getElementById("fullscreen").addEventListener("click", (event) => {
    event.currentTarget.blur();
    document.documentElement.requestFullscreen().catch(() => {});
  });

  window.Module = {
    arguments: args,
    canvas: canvas,
    preRun: [fetchReplay, drawSounds()],
    print: (line) => {
      run.output.push(line);
      console.log(line);
    },
    printErr: (line) => {
      run.errors.push(line);
      console.warn(line);
    },
    onExit: ended,
    onAbort: stopped,
  };
})();
