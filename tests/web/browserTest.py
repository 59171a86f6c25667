#!/usr/bin/env python3
"""Tests of browser.py, the headless Chromium driver of the browser tests, against small pages
of its own written into a temporary folder."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402  pylint: disable=wrong-import-position

PAGES = {
    # Loads a script, a WebAssembly module (compiled while streaming, which Chromium allows only
    # for application/wasm) and a .data file, as the game's page does.
    'index.html': '''<!doctype html><meta charset="utf-8"><title>load</title>
<link rel="icon" href="data:,">
<script src="app.js"></script>''',
    'app.js': '''window.loaded = (async () => {
  const wasm = await WebAssembly.instantiateStreaming(fetch('empty.wasm'));
  const data = await fetch('game.data');
  return {wasm: wasm.instance instanceof WebAssembly.Instance, query: location.search,
          data: data.headers.get('content-type'), bytes: (await data.arrayBuffer()).byteLength};
})();
console.log('ready', 3);''',
    'empty.wasm': b'\0asm\1\0\0\0',
    'game.data': bytes(range(256)) * 4,
    'errors.html': '''<!doctype html><meta charset="utf-8"><script>
console.warn('careful');
console.error('bad thing', 42);
setTimeout(() => { throw new Error('boom'); });
Promise.reject(new Error('refused'));
</script><script src="missing.js"></script>''',
    # Keeps every key event; the keys named in ?prevent=... have their default action prevented
    # (window.prevent can change them). Tall and wide, so that arrows and Space would scroll.
    'keys.html': '''<!doctype html><meta charset="utf-8">
<body style="width:5000px;height:5000px">
<script>
window.keys = [];
window.prevent = new URLSearchParams(location.search).get('prevent')?.split(',') ?? [];
for (const type of ['keydown', 'keypress', 'keyup'])
  addEventListener(type, event => {
    keys.push([type, event.key, event.code, event.keyCode, event.isTrusted, event.repeat]);
    if (prevent.includes(event.code)) event.preventDefault();
  });
</script>''',
    # A WebGL canvas over the whole viewport in device pixels, cleared to one colour, with its
    # bottom-left device pixel red.
    'webgl.html': '''<!doctype html><meta charset="utf-8">
<style>
html, body {margin: 0; overflow: hidden}
canvas {display: block; width: 100vw; height: 100vh}
</style>
<canvas></canvas>
<script>
const canvas = document.querySelector('canvas');
canvas.width = innerWidth * devicePixelRatio;
canvas.height = innerHeight * devicePixelRatio;
const gl = canvas.getContext('webgl');
gl.clearColor(0.2, 0.4, 0.8, 1);
gl.clear(gl.COLOR_BUFFER_BIT);
gl.enable(gl.SCISSOR_TEST);
gl.scissor(0, 0, 1, 1);
gl.clearColor(1, 0, 0, 1);
gl.clear(gl.COLOR_BUFFER_BIT);
const info = gl.getExtension('WEBGL_debug_renderer_info');
window.renderer = gl.getParameter(info.UNMASKED_RENDERER_WEBGL);
</script>''',
    'focus.html': '''<!doctype html><meta charset="utf-8"><script>
window.seen = [];
addEventListener('blur', () => seen.push('blur'));
addEventListener('focus', () => seen.push('focus'));
addEventListener('pagehide', () => seen.push('pagehide'));
document.addEventListener('visibilitychange', () => seen.push(document.visibilityState));
</script>''',
    # Keeps every pointer and touch event: the pointers numbered in the order they came, the
    # touches by their identifiers. Two halves, so that a finger's target says where it landed.
    'touch.html': '''<!doctype html><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<style>body {margin: 0} div {height: 50vh; touch-action: none}</style>
<div id="top"></div><div id="bottom"></div>
<script>
window.seen = [];
const pointers = [];
for (const type of ['pointerdown', 'pointermove', 'pointerup', 'pointercancel'])
  addEventListener(type, event => {
    if (!pointers.includes(event.pointerId)) pointers.push(event.pointerId);
    seen.push([type, pointers.indexOf(event.pointerId), event.pointerType, event.clientX,
               event.clientY, event.target.id]);
  });
// Chromium numbers the touches itself: how many changed is what a test can know.
for (const type of ['touchstart', 'touchmove', 'touchend'])
  addEventListener(type, event => seen.push([type, event.changedTouches.length]));
</script>''',
    # Offers bytes as a file to save, as the game offers a recording.
    'save.html': '''<!doctype html><meta charset="utf-8"><script>
function save(name, length) {
  const bytes = new Uint8Array(length).map((_, i) => i * 7);
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
  link.download = name;
  link.click();
}
addEventListener('keydown', event => { if (event.code === 'KeyR') save('by key.bin', 3); });
</script>''',
}


def write_site(folder):
    for name, content in PAGES.items():
        mode = 'wb' if isinstance(content, bytes) else 'w'
        with open(os.path.join(folder, name), mode) as file:
            file.write(content)


def scroll_by_key(b, code, moved):
    """Presses the key `code` until the page scrolls as the condition `moved` says, and returns
    the scroll position once it has come to rest: scrolling is animated, and at rest two
    readings a fifth of a second apart are alike."""
    b.scroll_by_key(code, moved)
    return b.wait_for('(() => { const now = [scrollX, scrollY];'
                      ' const same = String(now) === String(window.last);'
                      ' window.last = now; return same && now; })()', interval=0.2)


class PageTest(unittest.TestCase):
    """What a test sees of a page: its load, log, keys, pixels, focus and downloads. One
    browser for all, each test on a page of its own."""

    @classmethod
    def setUpClass(cls):
        cls.site = tempfile.mkdtemp(prefix='browser-test-')
        write_site(cls.site)
        cls.browser = browser.Browser(cls.site)
        cls.browser.start()

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        shutil.rmtree(cls.site)

    def test_a_page_loads_with_its_query_and_files_and_no_error(self):
        b = self.browser
        b.open('index.html?seed=2&frames=600')
        self.assertEqual(b.evaluate('window.loaded', await_promise=True), {
            'wasm': True, 'query': '?seed=2&frames=600', 'data': 'application/octet-stream',
            'bytes': 1024})
        self.assertEqual(b.errors(), [], b.log_text())
        self.assertIn(browser.Message('log', 'console-api', 'ready 3'), b.log())
        self.assertIn('GET /index.html?seed=2&frames=600 HTTP/1.1', b.server.requests())

    def test_console_errors_exceptions_and_missing_files_are_errors(self):
        b = self.browser
        b.open('errors.html')
        b.wait_for('true')
        deadline = time.monotonic() + 10
        while len(b.errors()) < 4 and time.monotonic() < deadline:
            time.sleep(0.05)
        errors = b.errors()
        self.assertEqual(len(errors), 4, b.log_text())
        self.assertIn(browser.Message('error', 'console-api', 'bad thing 42'), errors)
        exceptions = sorted(e.text.splitlines()[0] for e in errors if e.source == 'exception')
        self.assertEqual(exceptions, ['Error: boom', 'Error: refused'])
        self.assertTrue(any(e.source == 'network' and 'missing.js' in e.text for e in errors))
        self.assertIn(browser.Message('warning', 'console-api', 'careful'), b.log())
        # A new page starts a new log.
        b.open('index.html')
        self.assertEqual(b.errors(), [])

    def test_evaluate_and_wait_for(self):
        b = self.browser
        b.open('index.html')
        self.assertEqual(b.evaluate('[1, "two", {three: 3}, null]'), [1, 'two', {'three': 3}, None])
        self.assertEqual(b.evaluate('new Promise(done => setTimeout(() => done(7), 50))',
                                    await_promise=True), 7)
        with self.assertRaisesRegex(browser.JavaScriptError, 'no such thing'):
            b.evaluate('(() => { throw new Error("no such thing"); })()')
        b.evaluate('setTimeout(() => window.late = "here", 200)')
        self.assertEqual(b.wait_for('window.late', timeout=5), 'here')
        b.evaluate('console.log("said before the wait")')
        with self.assertRaisesRegex(browser.BrowserError, '(?s)window.never.*said before the wait'):
            b.wait_for('window.never', timeout=0.3)

    def test_keys_arrive_as_a_keyboard_sends_them(self):
        b = self.browser
        # F11's default would make Chromium's window fullscreen: the page keeps it.
        b.open('keys.html?prevent=F11')
        # The DOM key, code and keyCode of a US keyboard; only keys with text give a keypress,
        # whose keyCode is the character's.
        table = [('ArrowUp', 'ArrowUp', 38, None), ('ArrowDown', 'ArrowDown', 40, None),
                 ('ArrowLeft', 'ArrowLeft', 37, None), ('ArrowRight', 'ArrowRight', 39, None),
                 ('Space', ' ', 32, 32), ('KeyR', 'r', 82, 114), ('KeyP', 'p', 80, 112),
                 ('KeyM', 'm', 77, 109), ('Pause', 'Pause', 19, None),
                 ('Escape', 'Escape', 27, None), ('F11', 'F11', 122, None)]
        for code, key, keycode, charcode in table:
            with self.subTest(code):
                b.evaluate('keys = []')
                b.key(code)
                # key() returns once the page has handled the events.
                expected = [['keydown', key, code, keycode, True, False]]
                if charcode:
                    expected.append(['keypress', key, code, charcode, True, False])
                expected.append(['keyup', key, code, keycode, True, False])
                self.assertEqual(b.evaluate('keys'), expected)
        # A key held down stays down until let go.
        b.evaluate('keys = []')
        b.key('ArrowLeft', 'down')
        self.assertEqual(b.evaluate('keys.map(k => k[0])'), ['keydown'])
        b.key('ArrowLeft', 'up')
        self.assertEqual(b.evaluate('keys.map(k => k[0])'), ['keydown', 'keyup'])
        with self.assertRaises(ValueError):
            b.key('Hyper')

    def test_arrows_and_space_scroll_unless_the_page_prevents_it(self):
        b = self.browser
        # Without preventDefault the keys scroll the page, as in any browser: they are real.
        b.open('keys.html')
        # Space scrolls by most of the page. Waited for as such: on a loaded machine the
        # animation may stall long enough mid-way to look at rest.
        self.assertGreater(scroll_by_key(b, 'Space', 'scrollY > 300')[1], 300)
        self.assertGreater(scroll_by_key(b, 'ArrowRight', 'scrollX > 0')[0], 0)
        # Prevented, they do not: after them an ArrowDown let through scrolls by its own step
        # of 40 pixels alone (Space would scroll by most of the page).
        b.open('keys.html?prevent=ArrowUp,ArrowDown,ArrowLeft,ArrowRight,Space')
        for code in ('ArrowDown', 'Space', 'ArrowRight', 'ArrowDown', 'Space'):
            b.key(code)
        b.evaluate('prevent = []')
        x, y = scroll_by_key(b, 'ArrowDown', 'scrollY > 0')
        self.assertEqual(x, 0)
        self.assertLess(y, 300)

    def test_webgl_shows_in_the_screenshot_at_the_device_pixel_ratio(self):
        b = self.browser
        self.addCleanup(b.set_viewport, 800, 600)
        for scale in (1, 2):
            with self.subTest(scale=scale):
                b.set_viewport(160, 100, scale)
                b.open('webgl.html')
                self.assertEqual(b.errors(), [], b.log_text())
                self.assertIn('SwiftShader', b.evaluate('renderer'))
                self.assertEqual(b.evaluate('[devicePixelRatio, innerWidth, innerHeight]'),
                                 [scale, 160, 100])
                width, height, rows = browser.decode_png(b.screenshot())
                self.assertEqual((width, height), (160 * scale, 100 * scale))

                def pixel(x, y):
                    return tuple(rows[y][4 * x:4 * x + 4])

                blue, red = (0x33, 0x66, 0xcc, 255), (255, 0, 0, 255)
                self.assertEqual(pixel(width // 2, height // 2), blue)
                self.assertEqual(pixel(width - 1, 0), blue)
                # One red device pixel: the canvas is drawn at the device's resolution.
                self.assertEqual(pixel(0, height - 1), red)
                self.assertEqual(pixel(1, height - 1), blue)
                self.assertEqual(pixel(0, height - 2), blue)

    def test_fingers_land_slide_and_lift_as_on_a_touch_screen(self):
        b = self.browser
        self.addCleanup(b.set_viewport, 800, 600)
        b.set_viewport(400, 600, 2, touch=True)
        b.open('touch.html')
        # A phone's page: laid out at its width, a finger its pointer.
        self.assertEqual(b.evaluate('[innerWidth, devicePixelRatio, matchMedia("(pointer: coarse)")'
                                    '.matches, navigator.maxTouchPoints >= 2]'), [400, 2, True, True])
        moves = [({1: (50, 100)}, [['pointerdown', 0, 'touch', 50, 100, 'top'], ['touchstart', 1]]),
                 # A second finger while the first stays.
                 ({1: (50, 100), 2: (300, 500)},
                  [['pointerdown', 1, 'touch', 300, 500, 'bottom'], ['touchstart', 1]]),
                 # The first slides onto the other half: its target is where it landed.
                 ({1: (60, 400), 2: (300, 500)},
                  [['pointermove', 0, 'touch', 60, 400, 'top'], ['touchmove', 1]]),
                 # The first lifts, the second stays; then the second lifts.
                 ({2: (300, 500)}, [['pointerup', 0, 'touch', 60, 400, 'top'], ['touchend', 1]]),
                 ({}, [['pointerup', 1, 'touch', 300, 500, 'bottom'], ['touchend', 1]])]
        for fingers, expected in moves:
            with self.subTest(fingers=fingers):
                b.evaluate('seen = []')
                b.touch(fingers)
                # touch() returns once the page has handled the events.
                self.assertEqual(b.evaluate('seen'), expected)
        # A tap is a finger's own, beside those held; then back to a desktop and its mouse.
        b.touch({5: (50, 100)})
        b.evaluate('seen = []')
        b.tap(200, 450)
        self.assertEqual([event[:2] for event in b.evaluate('seen') if event[0].startswith('p')],
                         [['pointerdown', 3], ['pointerup', 3]])
        b.touch({})
        b.set_viewport(800, 600)
        self.assertFalse(b.evaluate('matchMedia("(pointer: coarse)").matches'))

    def test_losing_and_regaining_focus_hides_and_shows_the_page(self):
        b = self.browser
        b.open('focus.html')
        self.assertEqual(b.evaluate('[document.visibilityState, document.hasFocus()]'),
                         ['visible', True])
        # The driver watches from a world of its own: the page's has nothing of it.
        self.assertEqual(b.evaluate('typeof ' + browser.WATCH_BINDING), 'undefined')
        for _ in range(2):
            b.evaluate('seen = []')
            b.lose_focus()
            # Chromium sends the two in either order.
            self.assertEqual(sorted(b.evaluate('seen')), ['blur', 'hidden'])
            self.assertEqual(b.evaluate('[document.hidden, document.hasFocus()]'), [True, False])
            b.evaluate('seen = []')
            b.gain_focus()
            self.assertEqual(sorted(b.evaluate('seen')), ['focus', 'visible'])
            self.assertEqual(b.evaluate('[document.hidden, document.hasFocus()]'), [False, True])
        # The page still takes keys after coming back.
        b.evaluate('seen = []; addEventListener("keydown", e => seen.push(e.code))')
        b.key('KeyP')
        self.assertEqual(b.evaluate('seen'), ['KeyP'])

    def test_a_file_offered_for_saving_is_caught_whole(self):
        b = self.browser
        b.open('save.html')
        b.key('KeyR')
        self.assertEqual(b.download(), browser.Download('by key.bin', bytes([0, 7, 14])))
        b.evaluate('save("first.vorrec", 100000); save("second.vorrec", 1)')
        first, second = b.download(), b.download()
        self.assertEqual(first.name, 'first.vorrec')
        self.assertEqual(first.data, bytes(i * 7 % 256 for i in range(100000)))
        self.assertEqual(second, browser.Download('second.vorrec', b'\0'))
        with self.assertRaisesRegex(browser.BrowserError, 'a download'):
            b.download(timeout=0.3)


def alive(pid):
    try:
        with open('/proc/%d/stat' % pid, 'rb') as file:
            return file.read().rsplit(b')', 1)[1].split()[0] != b'Z'
    except FileNotFoundError:
        return False


class ProcessTest(unittest.TestCase):
    """No Chromium process outlives its test, however the test ends."""

    def setUp(self):
        self.site = tempfile.mkdtemp(prefix='browser-test-')
        self.addCleanup(shutil.rmtree, self.site)
        write_site(self.site)

    def test_closing_leaves_no_process_and_no_folder(self):
        with browser.Browser(self.site) as b:
            b.open('webgl.html')
            running = b.processes()
            # The browser, its renderer and its GPU process at least.
            self.assertIn(b.pid, running)
            self.assertGreaterEqual(len(running), 3)
        self.assertEqual(b.processes(), [])
        # Nor any of those it had, by pid, in case one left the session.
        self.assertEqual([pid for pid in running if alive(pid)], [])
        self.assertFalse(os.path.exists(b.folder))

    def test_a_browser_that_dies_fails_the_next_call_at_once_and_is_cleaned_up(self):
        b = browser.Browser(self.site, timeout=60)
        b.start()
        self.addCleanup(b.close)
        b.open('index.html')
        os.kill(b.pid, signal.SIGKILL)
        # Not after the 60 s timeout: the pipe's end is seen.
        with self.assertRaisesRegex(browser.BrowserError, 'closed its DevTools pipe'):
            b.open('index.html')
        b.close()
        self.assertEqual(b.processes(), [])

    def test_a_killed_test_takes_its_browser_with_it(self):
        script = ('import sys; sys.path.insert(0, %r); import browser, os, signal\n'
                  'b = browser.Browser(%r); b.start(); b.open("webgl.html")\n'
                  'print(b.pid, b.folder, flush=True); os.kill(os.getpid(), signal.SIGKILL)\n'
                  % (os.path.dirname(os.path.abspath(__file__)), self.site))
        result = subprocess.run([sys.executable, '-c', script], stdout=subprocess.PIPE,
                                timeout=60, check=False)
        self.assertEqual(result.returncode, -signal.SIGKILL)
        pid, folder = result.stdout.decode().split()
        self.addCleanup(shutil.rmtree, folder, True)
        deadline = time.monotonic() + 10
        while browser.browser_processes(int(pid), folder) and time.monotonic() < deadline:
            time.sleep(0.05)
        left = browser.browser_processes(int(pid), folder)
        for process in left:
            os.kill(process, signal.SIGKILL)
        self.assertEqual(left, [])


class CommandLineTest(unittest.TestCase):
    def test_a_page_tried_by_hand(self):
        site = tempfile.mkdtemp(prefix='browser-test-')
        self.addCleanup(shutil.rmtree, site)
        write_site(site)
        tool = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'browser.py')
        shot = os.path.join(site, 'shot.png')
        ok = subprocess.run([sys.executable, tool, site, 'webgl.html?seed=2', '--wait',
                             'window.renderer', '--screenshot', shot], capture_output=True,
                            text=True, timeout=60, check=False)
        self.assertEqual(ok.returncode, 0, ok.stdout + ok.stderr)
        self.assertIn('SwiftShader', ok.stdout)
        with open(shot, 'rb') as file:
            self.assertEqual(browser.decode_png(file.read())[:2], (800, 600))
        # A page with errors, or a condition never met, fails the run and says why.
        failed = subprocess.run([sys.executable, tool, site, 'errors.html', '--wait',
                                 'window.never', '--timeout', '0.5'], capture_output=True,
                                text=True, timeout=60, check=False)
        self.assertEqual(failed.returncode, 1)
        self.assertIn('bad thing 42', failed.stderr)


if __name__ == '__main__':
    unittest.main()
