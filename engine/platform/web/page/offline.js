// Makes the site play without the network once it has been visited: its service worker (sw.js)
// keeps the build's files, and gives them when the network cannot. A browser without service
// workers, or a page that is not secure (only https:// and 127.0.0.1 are), plays online only.
"use strict";

(function () {
  if (!("serviceWorker" in navigator)) return;
  navigator.serviceWorker.register("sw.js").catch((error) => {
    console.info("the site is not kept for playing offline: " + error.message);
  });
})();
