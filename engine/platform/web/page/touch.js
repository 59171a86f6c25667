// The touch controls, on a phone or a tablet: two arrows under the left thumb, an up arrow and a
// round button under the right, a pause button, and the picture itself, a tap on which starts a
// game. Shown where the device's pointer is a finger, or from its first touch; a desktop with a
// mouse alone never sees them.
//
// The page draws them, not the program. They are sized in the page's CSS pixels, as a thumb is,
// whatever the screen's pixels; each needs a hit area and a look while held, which elements have
// for free; and they stand outside the 4:3 picture, below it on a phone held upright and at its
// sides held sideways, where the program's canvas has nothing to draw on. The program only hears
// which control has a finger on it: vorlaneTouch(control, down) (engine/platform/web/touch.cpp),
// as a control gains its first finger and loses its last.
//
// Every finger is followed by its pointer's id, so that several work at once (turning while firing
// and thrusting). A finger holds the control it is on: slid off one it lets go, slid onto another
// it holds that one. The picture is held only by a finger that lands on it, so that a thumb
// slipping off the round button never starts a game.
"use strict";

(function () {
  // Each control by the number the program knows it by (touch.cpp's PageControls, in order),
  // what it is called, and its drawing: strokes in a box of 100 by 100.
  const Controls = [
    { name: "left", label: "turn left", drawing: '<polygon points="64,24 30,50 64,76"/>' },
    { name: "right", label: "turn right", drawing: '<polygon points="36,24 70,50 36,76"/>' },
    { name: "up", label: "thrust", drawing: '<polygon points="24,64 50,30 76,64"/>' },
    { name: "fire", label: "fire", drawing: '<circle cx="50" cy="50" r="16"/>' },
    { name: "pause", label: "pause", drawing: '<path d="M40 32 V68 M60 32 V68"/>' },
  ];
  const Picture = Controls.length;

  // Sizes in CSS pixels. A control is at least Smallest across (a fingertip's width), as much
  // as Largest where the screen is big enough; two of one thumb's stand a quarter of one apart.
  // The pause button is reached for now and then, not held: Smallest will do.
  const Smallest = 48;
  const Largest = 76;
  const Margin = 12; // from the screen's edges
  const Lift = 24; // from its bottom edge, which a thumb holding the phone does not reach

  const canvas = document.getElementById("canvas");
  const corner = document.getElementById("corner");
  const panel = document.createElement("div");
  panel.id = "touch";
  panel.hidden = true;
  const elements = Controls.map((control) => {
    const element = document.createElement("div");
    element.dataset.control = control.name;
    element.setAttribute("role", "button");
    element.setAttribute("aria-label", control.label);
    element.innerHTML = '<svg viewBox="0 0 100 100" aria-hidden="true">' + control.drawing +
      "</svg>";
    panel.appendChild(element);
    return element;
  });
  document.body.appendChild(panel);

  // The fingers on the glass, by pointer id: the control each holds (null for none), and
  // whether it landed on the picture. How many fingers are on each control.
  const fingers = new Map();
  const fingersOn = new Array(Controls.length + 1).fill(0);
  let shown = false;

  function tell(control, down) {
    const run = window.vorlane;
    if (run.ended || !Module.calledRun || typeof Module._vorlaneTouch !== "function") return;
    Module._vorlaneTouch(control, down ? 1 : 0);
  }

  function count(control, by) {
    const before = fingersOn[control];
    fingersOn[control] += by;
    if ((before === 0) === (fingersOn[control] === 0)) return;
    const down = fingersOn[control] > 0;
    if (control !== Picture) elements[control].classList.toggle("held", down);
    tell(control, down);
  }

  function hold(finger, control) {
    if (finger.control === control) return;
    if (finger.control !== null) count(finger.control, -1);
    finger.control = control;
    if (control !== null) count(control, 1);
  }

  // The control under a point, the picture only for a finger that landed on it, or null.
  function controlAt(x, y, onPicture) {
    const element = document.elementFromPoint(x, y);
    if (element === null) return null;
    const control = element.closest("[data-control]");
    if (control !== null) return elements.indexOf(control);
    return element === canvas && onPicture ? Picture : null;
  }

  function letGo(finger) {
    hold(finger, null);
  }

  function letGoOfAll() {
    fingers.forEach(letGo);
    fingers.clear();
  }

  // Where everything goes in a window of width by height, and how large. On a screen taller
  // than the picture and its controls (a phone held upright), the picture fills the width at
  // the top and the controls stand under it, each thumb's pair at its bottom corner; the canvas
  // is then the picture's box alone. Otherwise (held sideways, a tablet) the canvas fills the
  // window, the picture in the middle as ever, and the controls stand at the window's corners:
  // in the bars beside the picture where they are wide enough, over the picture's edges where
  // they are not (a screen of the picture's own shape has no bars at all).
  function layout(width, height) {
    const size = Math.max(Smallest, Math.min(Largest, Math.floor(Math.min(width, height) / 6)));
    const gap = Math.round(size / 4);
    const pairWidth = 2 * size + gap;
    const pictureHeight = Math.round((width * 3) / 4);
    const below = height - pictureHeight >= Margin + Smallest + gap + size + Lift;
    const places = {};
    const pairs = [["left", "right", Margin], ["up", "fire", width - Margin - pairWidth]];
    for (const [first, second, x] of pairs) {
      const y = height - Lift - size;
      places[first] = { x: x, y: y, size: size };
      places[second] = { x: x + size + gap, y: y, size: size };
    }
    // The pause button at the top right: of the space under the picture, or of the window.
    const top = below ? pictureHeight + Margin : Margin;
    places.pause = { x: width - Margin - Smallest, y: top, size: Smallest };
    // The page's own buttons (full screen, a file to save) across from it; but over the
    // picture, where that is the score, at the bottom between the thumbs' pairs instead, below
    // the title's last line.
    const over = !below && width - (height * 4) / 3 < 2 * (Margin + pairWidth);
    places.corner = over
      ? { x: (width - corner.offsetWidth) / 2, y: height - Margin - corner.offsetHeight }
      : { x: Margin, y: top + (Smallest - corner.offsetHeight) / 2 };
    return { canvasHeight: below ? pictureHeight : height, places: places, over: over };
  }

  function place() {
    const width = window.innerWidth;
    const height = window.innerHeight;
    const where = layout(width, height);
    canvas.style.width = width + "px";
    canvas.style.height = where.canvasHeight + "px";
    Controls.forEach((control, index) => {
      const spot = where.places[control.name];
      const style = elements[index].style;
      style.left = spot.x + "px";
      style.top = spot.y + "px";
      style.width = style.height = spot.size + "px";
    });
    panel.classList.toggle("over", where.over);
    corner.style.left = where.places.corner.x + "px";
    corner.style.top = where.places.corner.y + "px";
  }

  function show() {
    if (shown) return;
    shown = true;
    document.documentElement.classList.add("touch");
    panel.hidden = false;
    place();
    window.addEventListener("resize", place);
  }

  const coarse = window.matchMedia("(pointer: coarse)");
  if (coarse.matches) {
    show();
  } else {
    coarse.addEventListener("change", () => {
      if (coarse.matches) show();
    });
  }

  window.addEventListener("pointerdown", (event) => {
    if (event.pointerType === "touch") show();
    if (!shown) return;
    // A mouse may press the controls (a laptop with a touch screen has both), but only a finger
    // or a pen taps the picture: a click into the page is no start of a game.
    const control = controlAt(event.clientX, event.clientY, event.pointerType !== "mouse");
    if (control === null) return;
    event.preventDefault();
    const finger = { control: null, onPicture: control === Picture };
    fingers.set(event.pointerId, finger);
    hold(finger, control);
  });

  window.addEventListener("pointermove", (event) => {
    const finger = fingers.get(event.pointerId);
    if (finger === undefined) return;
    hold(finger, controlAt(event.clientX, event.clientY, finger.onPicture));
  });

  function lifted(event) {
    const finger = fingers.get(event.pointerId);
    if (finger === undefined) return;
    letGo(finger);
    fingers.delete(event.pointerId);
  }
  window.addEventListener("pointerup", lifted);
  window.addEventListener("pointercancel", lifted);

  // The program lets go of every control as the page loses the focus or is hidden; so do the
  // fingers here, or one still down would hold nothing when the page comes back.
  window.addEventListener("blur", letGoOfAll);
  document.addEventListener("visibilitychange", () => {
    if (document.hidden) letGoOfAll();
  });

  // A finger held still is a long press: no menu over the controls or the picture.
  window.addEventListener("contextmenu", (event) => {
    if (shown && (event.target === canvas || panel.contains(event.target))) event.preventDefault();
  });

  // emscripten's helper asks the browser to let SDL's audio play at the first key, mouse button
  // or finger landing (touchstart); but a browser lets a page play sound only from a finger's
  // lifting, and a request made as it lands is never granted. So each lifting asks again until
  // the sound plays, as the first key does.
  function startSound() {
    const sdl = Module.SDL2;
    const audio = sdl && sdl.audioContext;
    if (audio && audio.state === "suspended") audio.resume().catch(() => {});
  }
  window.addEventListener("pointerup", (event) => {
    if (event.pointerType !== "mouse") startSound();
  });
  window.addEventListener("touchend", startSound);
})();
