// Keeps the screen awake while a game is being played, with the Screen Wake Lock where the
// browser has one. The program says when a game is being played and when it no longer is (the
// vorlane-playing event: frames running, unpaused, a control used lately); the browser lets go
// of the lock by itself when the page is hidden, and the page asks again once it is seen, if the
// game is still being played. Without the API, or refused, the screen sleeps as it would.
"use strict";

(function () {
  const run = window.vorlane;
  run.awake = false;  // whether the page holds the screen awake now
  let wanted = false;
  let lock = null;
  let asking = false;

  function follow() {
    if (wanted && lock === null && !asking && document.visibilityState === "visible" &&
        navigator.wakeLock) {
      asking = true;
      navigator.wakeLock.request("screen").then((sentinel) => {
        asking = false;
        lock = sentinel;
        run.awake = true;
        sentinel.addEventListener("release", () => {
          if (lock === sentinel) lock = null;
          run.awake = lock !== null;
        });
        // Played no longer while it was asked for.
        follow();
      }).catch((error) => {
        asking = false;
        console.info("the screen may sleep: " + error.message);
      });
    } else if (!wanted && lock !== null) {
      const held = lock;
      lock = null;
      run.awake = false;
      held.release().catch(() => {});
    }
  }

  window.addEventListener("vorlane-playing", (event) => {
    wanted = event.detail.playing;
    follow();
  });
  document.addEventListener("visibilitychange", follow);
})();
