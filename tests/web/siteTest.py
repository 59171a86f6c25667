#!/usr/bin/env python3
"""The game's site in a real browser: headless Chromium (tests/web/browser.py) on the folder
`make web` builds, held to the desktop program's pictures and behaviour.

    VORLANE_SITE=build-web/site VORLANE_PROGRAM=build/bin/vorlane \\
        python3 -m unittest tests/web/siteTest.py

The desktop program runs on a private Xvfb display of its own for the pictures it is compared
with. Every run of the page reads back what the program wrote into the page's file system (its
screenshot, its recording) through the page's Module.FS, as a test reads files on the desktop.
"""

import base64
import hashlib
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, decode_png  # noqa: E402  pylint: disable=wrong-import-position

SITE = os.environ.get('VORLANE_SITE', 'build-web/site')
PROGRAM = os.path.abspath(os.environ.get('VORLANE_PROGRAM', 'build/bin/vorlane'))
REPLAYS = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'replays')

# The screens a player sees, as the README's commands draw them: each run's options, the same
# for the desktop program and the page.
SCREENS = {
    'title': ['--frames', '10'],
    'play': ['--seed', '1', '--fixed-dt', '0.0166667', '--press', '10:start', '--frames', '600'],
    'over': ['--seed', '1', '--fixed-dt', '0.05', '--press', '4:start,6:thrust:100000',
             '--frames', '900'],
}

# Where the page's pictures may differ from the desktop's, and by how much. Lines, polygons,
# wire spheres and the pause screen are the same pixels: the web platform's GL rasterises them
# by the desktop renderer's (llvmpipe's) rules. The text is a texture filtered by the GPU,
# whose arithmetic is not llvmpipe's fixed point (texture coordinates stepped in 16.16 along a
# span, 8-bit weights): its edge pixels come out 1 of 255 apart, about 1.4 % of the picture
# at the title. A line pixel out of place would differ by far more than 1.
MOST_TEXT_DIFFERENCE = 1
MOST_DIFFERING_SHARE = 0.03

GAME_TITLE = 'Vorlane Homage - by Quillon'


def query(options):
    """The page's address for the program's options: --name value as name=value."""
    parts, index = [], 0
    while index < len(options):
        name = options[index][2:]
        if index + 1 < len(options) and not options[index + 1].startswith('--'):
            parts.append('%s=%s' % (name, urllib.parse.quote(options[index + 1], safe=':/,')))
            index += 2
        else:
            parts.append(name)
            index += 1
    return 'index.html?' + '&'.join(parts)


class Xvfb:
    """A private X display for the desktop program, on a display number the server picks, its
    screen `size` ('1024x768') big."""

    def __init__(self, size='1024x768'):
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ['Xvfb', '-displayfd', str(write), '-screen', '0', size + 'x24', '-nolisten', 'tcp'],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as numbers:
            number = numbers.readline().strip()
        if not number:
            self.close()
            raise RuntimeError('Xvfb did not start')
        self.display = ':' + number

    def close(self):
        self.process.terminate()
        self.process.wait()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def desktop_run(options, folder, screen=None):
    """Runs the desktop program with `options` and returns its status, its standard error and
    the path of its screenshot. With a `screen` size ('1600x1200') it runs full screen on a
    screen that big: its window is the screen's size, as the page's canvas is the browser's."""
    shot = os.path.join(folder, 'desktop.png')
    if screen:
        options = options + ['--fullscreen']
    with Xvfb(screen or '1024x768') as display:
        done = subprocess.run([PROGRAM] + options + ['--screenshot', shot],
                              env=dict(os.environ, DISPLAY=display.display, SDL_AUDIODRIVER='dummy'),
                              capture_output=True, text=True, timeout=120, check=False)
    return done.returncode, done.stderr, shot


def read_page_file(browser, name):
    """A file the program wrote into the page's file system, or None."""
    data = browser.evaluate(
        '(() => { try { const b = Module.FS.readFile(%r); let s = "";'
        ' for (let i = 0; i < b.length; i += 32768)'
        ' s += String.fromCharCode.apply(null, b.subarray(i, i + 32768));'
        ' return btoa(s); } catch (e) { return null; } })()' % name)
    return None if data is None else base64.b64decode(data)


def page_run(site, options, timeout=90, viewport=(800, 600, 1)):
    """Runs the page with `options` to its end in a viewport of (width, height, device pixel
    ratio). Returns the page's run record (output, errors, status) and the files the program
    wrote."""
    browser = Browser(site, *viewport)
    browser.start()
    try:
        browser.open(query(options))
        browser.wait_for('window.vorlane.ended', timeout=timeout)
        run = browser.evaluate('window.vorlane')
        run['console_errors'] = browser.errors()
        files = {}
        for option in ('--screenshot', '--record'):
            if option in options:
                name = options[options.index(option) + 1]
                files[name] = read_page_file(browser, name)
        return run, files
    finally:
        browser.close()


def pixels(png):
    width, height, rows = decode_png(png)
    return width, height, rows


def differences(a, b):
    """How many pixels differ between two PNGs of one size, and the most any channel differs."""
    wa, ha, ra = pixels(a)
    wb, hb, rb = pixels(b)
    if (wa, ha) != (wb, hb):
        raise AssertionError('sizes differ: %dx%d and %dx%d' % (wa, ha, wb, hb))
    return rows_differences(ra, rb) + (wa * ha,)


def rows_differences(ra, rb):
    """How many pixels differ between two pictures' rows of RGBA, and the most any channel
    differs."""
    differing, most = 0, 0
    for row_a, row_b in zip(ra, rb):
        if row_a == row_b:
            continue
        for x in range(0, len(row_a), 4):
            delta = max(abs(row_a[x + c] - row_b[x + c]) for c in range(3))
            if delta:
                differing += 1
                most = max(most, delta)
    return differing, most


class SiteFolder:
    """The built site with extra files beside it (replays to fetch), in a temporary folder."""

    def __init__(self, extra):
        self.folder = tempfile.mkdtemp(prefix='vorlane-site-')
        for name in os.listdir(SITE):
            os.symlink(os.path.abspath(os.path.join(SITE, name)), os.path.join(self.folder, name))
        for name, data in extra.items():
            path = os.path.join(self.folder, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, 'wb') as file:
                file.write(data)

    def __enter__(self):
        return self.folder

    def __exit__(self, *exc):
        shutil.rmtree(self.folder)


class Screens(unittest.TestCase):
    def test_the_three_screens_are_the_desktops(self):
        with tempfile.TemporaryDirectory() as folder:
            for name, options in SCREENS.items():
                with self.subTest(screen=name):
                    status, errors, shot = desktop_run(options, folder)
                    self.assertEqual(status, 0, errors)
                    run, files = page_run(SITE, options + ['--screenshot', 'screen.png'])
                    self.assertEqual(run['status'], 0, run['errors'])
                    self.assertEqual(run['console_errors'], [])
                    with open(shot, 'rb') as file:
                        desktop = file.read()
                    differing, most, total = differences(files['screen.png'], desktop)
                    self.assertLessEqual(most, MOST_TEXT_DIFFERENCE,
                                         '%d pixels differ, by up to %d' % (differing, most))
                    self.assertLessEqual(differing, MOST_DIFFERING_SHARE * total)


class KeptReplays(unittest.TestCase):
    def test_the_kept_replays_end_on_their_pictures(self):
        # Recorded by keys on the desktop: the browser draws glibc's random numbers too, so
        # the games play alike to their last frame.
        names = sorted(n[:-4] for n in os.listdir(REPLAYS) if n.endswith('.rpl'))
        self.assertTrue(names, 'no replays in ' + REPLAYS)
        for name in names:
            with self.subTest(replay=name):
                with open(os.path.join(REPLAYS, name + '.rpl'), 'rb') as file:
                    replay = file.read()
                with open(os.path.join(REPLAYS, name + '.png'), 'rb') as file:
                    picture = file.read()
                with SiteFolder({'games/' + name + '.rpl': replay}) as site:
                    run, files = page_run(site, ['--replay', 'games/%s.rpl' % name, '--unpaced',
                                                 '--screenshot', 'end.png'], timeout=240)
                self.assertEqual(run['status'], 0, run['errors'])
                differing, most, total = differences(files['end.png'], picture)
                self.assertLessEqual(most, MOST_TEXT_DIFFERENCE, '%d pixels differ' % differing)
                self.assertLessEqual(differing, MOST_DIFFERING_SHARE * total)


class Replays(unittest.TestCase):
    def test_a_game_recorded_in_the_browser_replays_to_its_picture(self):
        options = ['--seed', '7', '--fixed-dt', '0.0166667', '--frames', '420',
                   '--press', '10:start,40:left:30,80:fire,120:thrust:40,200:fire,260:right:20']
        run, files = page_run(SITE, options + ['--record', 'game.rpl', '--screenshot', 'a.png'])
        self.assertEqual(run['status'], 0, run['errors'])
        recording = files['game.rpl']
        self.assertTrue(recording.startswith(b'qe replay\nformat 2\n'), recording[:40])
        self.assertIn(b'\nrandom glibc\n', recording)
        with SiteFolder({'one.rpl': recording}) as site:
            again, replayed = page_run(site, ['--replay', 'one.rpl', '--unpaced',
                                              '--screenshot', 'b.png'])
        self.assertEqual(again['status'], 0, again['errors'])
        self.assertEqual(replayed['b.png'], files['a.png'])

    def test_the_recording_is_offered_to_save_on_s_and_at_the_end(self):
        with Browser(SITE) as browser:
            browser.open('index.html?seed=4&record=mine.rpl')
            browser.wait_for('document.title === %r' % GAME_TITLE, timeout=30)
            browser.key('Space')
            time.sleep(0.5)
            browser.key('KeyS')
            so_far = browser.download()
            time.sleep(0.3)
            # Esc pauses; Esc on the pause ends the run.
            browser.key('Escape')
            time.sleep(0.5)
            browser.key('Escape')
            browser.wait_for('window.vorlane.ended', timeout=10)
            whole = browser.download()
            kept = read_page_file(browser, 'mine.rpl')
        self.assertEqual(so_far.name, 'mine.rpl')
        self.assertEqual(whole.name, 'mine.rpl')
        self.assertEqual(whole.data, kept)
        # The recording so far is the start of the whole one, itself a replay to its last frame.
        self.assertTrue(so_far.data.startswith(b'qe replay\n'))
        self.assertTrue(whole.data.startswith(so_far.data))
        self.assertGreater(len(whole.data), len(so_far.data))

    def test_a_damaged_replay_is_refused_with_the_desktops_line(self):
        with open(os.path.join(REPLAYS, sorted(
                n for n in os.listdir(REPLAYS) if n.endswith('.rpl'))[0]), 'rb') as file:
            good = file.read()
        damaged = good[:60]  # cut inside its header
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, 'bad.rpl')
            with open(path, 'wb') as file:
                file.write(damaged)
            desktop = subprocess.run([PROGRAM, '--replay', 'bad.rpl'], cwd=folder,
                                     capture_output=True, text=True, timeout=30, check=False)
        self.assertEqual(desktop.returncode, 2)
        with SiteFolder({'bad.rpl': damaged}) as site:
            browser = Browser(site)
            with browser:
                browser.open('index.html?replay=bad.rpl')
                browser.wait_for('window.vorlane.ended', timeout=30)
                run = browser.evaluate('window.vorlane')
                shown = browser.evaluate('document.getElementById("message").textContent')
                self.assertEqual(browser.errors(), [])
        self.assertEqual(run['status'], 2)
        self.assertEqual(run['errors'], desktop.stderr.splitlines())
        self.assertEqual(shown, desktop.stderr.strip())

    def test_a_replay_from_elsewhere_is_not_fetched(self):
        for name in ('http://example.invalid/x.rpl', '../x.rpl', '/etc/passwd'):
            with self.subTest(name=name):
                with Browser(SITE) as browser:
                    browser.open('index.html?replay=' + urllib.parse.quote(name, safe=''))
                    browser.wait_for('window.vorlane.ended', timeout=30)
                    run = browser.evaluate('window.vorlane')
                    requests = browser.server.requests()
                self.assertEqual(run['status'], 2)
                self.assertEqual(len(run['errors']), 1, run['errors'])
                self.assertIn('cannot play the replay ' + name, run['errors'][0])
                fetched = [r for r in requests if not r.startswith('GET /index.html')]
                self.assertFalse([r for r in fetched if 'x.rpl' in r or 'passwd' in r], requests)


class Page(unittest.TestCase):
    def test_it_loads_as_the_game_with_its_icon_and_no_error(self):
        with Browser(SITE, scale=2) as browser:
            browser.open('index.html')
            browser.wait_for('document.title === %r' % GAME_TITLE, timeout=30)
            time.sleep(0.5)
            self.assertEqual(browser.errors(), [], browser.log_text())
            # Sharp on a screen of twice the pixels: the canvas has the screen's own.
            size = browser.evaluate('[canvas.width, canvas.height, innerWidth, innerHeight]')
            self.assertEqual(size, [1600, 1200, 800, 600])
            icon = browser.evaluate(
                'fetch(document.querySelector("link[rel=icon]").href)'
                '.then(r => [r.status, r.headers.get("content-type")])', await_promise=True)
            self.assertEqual(icon, [200, 'image/png'])

    def test_a_game_quit_before_its_sound_could_start_leaves_no_error(self):
        # Esc is no key that lets a page play sound: the audio is closed still waiting.
        with Browser(SITE) as browser:
            browser.open('index.html')
            browser.wait_for('document.title === %r' % GAME_TITLE, timeout=30)
            browser.key('Escape')
            time.sleep(0.5)
            browser.key('Escape')
            browser.wait_for('window.vorlane.ended', timeout=10)
            time.sleep(0.5)
            self.assertEqual(browser.evaluate('window.vorlane.status'), 0)
            self.assertEqual(browser.errors(), [], browser.log_text())

    def test_the_games_keys_never_reach_the_page(self):
        with Browser(SITE) as browser:
            browser.open('index.html')
            browser.wait_for('document.title === %r' % GAME_TITLE, timeout=30)
            browser.evaluate('window.seen = []; window.addEventListener("keydown",'
                             ' e => seen.push([e.code, e.defaultPrevented]))')
            keys = ['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Space', 'KeyP', 'KeyM',
                    'KeyR', 'KeyS']
            for key in keys:
                browser.key(key)
            seen = dict(map(tuple, browser.evaluate('seen')))
            for key in keys:
                # S is the page's own: it offers a recording to save.
                self.assertEqual(seen[key], key != 'KeyS', key)
            self.assertEqual(browser.evaluate('scrollY'), 0)



def assert_alike(test, page, desktop):
    """The page's picture is the desktop's, but for the text's edges (see MOST_TEXT_DIFFERENCE)."""
    differing, most, total = differences(page, desktop)
    test.assertLessEqual(most, MOST_TEXT_DIFFERENCE, '%d pixels differ, by up to %d'
                         % (differing, most))
    test.assertLessEqual(differing, MOST_DIFFERING_SHARE * total)


def lit_columns(png, left, right):
    """How many pixels are not black in the columns from left up to right."""
    _, _, rows = decode_png(png)
    return sum(1 for row in rows for x in range(4 * left, 4 * right, 4) if any(row[x:x + 3]))


def columns(png, left, right):
    _, _, rows = decode_png(png)
    return [row[4 * left:4 * right] for row in rows]


def canvas_alone(browser):
    """Hides the page's own corner (its buttons), so that a screenshot shows the canvas alone."""
    browser.evaluate('document.getElementById("corner").style.display = "none"')


def fit(browser, width, height, scale):
    """Sizes the viewport and waits for the canvas to follow, in device pixels."""
    browser.set_viewport(width, height, scale)
    browser.wait_for('canvas.width === %d && canvas.height === %d'
                     % (width * scale, height * scale), timeout=5)


class Sizes(unittest.TestCase):
    # The page's viewport (CSS pixels and device pixel ratio), and the desktop's screen of as
    # many pixels, which its program fills running full screen.
    VIEWPORTS = [((800, 600, 2), '1600x1200'), ((1000, 600, 1), '1000x600')]

    def test_sharp_at_the_screens_pixels_and_letterboxed_as_on_the_desktop(self):
        with tempfile.TemporaryDirectory() as folder:
            for viewport, screen in self.VIEWPORTS:
                for name in ('title', 'play'):
                    with self.subTest(viewport=viewport, screen=name):
                        status, errors, shot = desktop_run(SCREENS[name], folder, screen)
                        self.assertEqual(status, 0, errors)
                        run, files = page_run(SITE, SCREENS[name] + ['--screenshot', 'shot.png'],
                                              viewport=viewport)
                        self.assertEqual(run['status'], 0, run['errors'])
                        picture = files['shot.png']
                        width, height, scale = viewport
                        self.assertEqual(pixels(picture)[:2], (width * scale, height * scale))
                        with open(shot, 'rb') as file:
                            assert_alike(self, picture, file.read())
                        # The bars beside a picture of 4:3 are black to the last pixel.
                        across = width * scale
                        bar = (across - height * scale * 4 // 3) // 2
                        self.assertEqual(lit_columns(picture, 0, bar), 0)
                        self.assertEqual(lit_columns(picture, across - bar, across), 0)

    def test_a_resize_while_running_redraws_at_the_new_size(self):
        # The title, which stands still, paced by the display: 5 s.
        options = ['--frames', '300']
        with Browser(SITE) as browser:
            browser.open(query(options + ['--screenshot', 'end.png']))
            browser.wait_for('document.title === %r' % GAME_TITLE, timeout=30)
            canvas_alone(browser)
            time.sleep(0.3)
            before = browser.screenshot()
            # Wider: the same picture, between bars of 100 pixels.
            fit(browser, 1000, 600, 1)
            time.sleep(0.2)
            wider = browser.screenshot()
            differing, most = rows_differences(columns(wider, 100, 900), columns(before, 0, 800))
            self.assertLessEqual(most, MOST_TEXT_DIFFERENCE, '%d pixels differ' % differing)
            self.assertLessEqual(differing, MOST_DIFFERING_SHARE * 800 * 600)
            self.assertEqual(lit_columns(wider, 0, 100) + lit_columns(wider, 900, 1000), 0)
            # The same CSS size at twice the pixels, as on a window moved to another screen.
            fit(browser, 1000, 600, 2)
            browser.wait_for('window.vorlane.ended', timeout=30)
            run = browser.evaluate('window.vorlane')
            end = read_page_file(browser, 'end.png')
        self.assertEqual(run['status'], 0, run['errors'])
        with tempfile.TemporaryDirectory() as folder:
            status, errors, shot = desktop_run(options, folder, '2000x1200')
            self.assertEqual(status, 0, errors)
            with open(shot, 'rb') as file:
                assert_alike(self, end, file.read())

    def test_a_paused_picture_is_redrawn_at_the_new_size(self):
        with Browser(SITE) as browser:
            browser.open('index.html')
            browser.wait_for('document.title === %r' % GAME_TITLE, timeout=30)
            canvas_alone(browser)
            time.sleep(0.3)
            browser.key('KeyP')
            time.sleep(0.3)
            for width, height, scale in ((800, 600, 1), (1000, 600, 1), (1000, 600, 2)):
                with self.subTest(viewport=(width, height, scale)):
                    if (width, height, scale) != (800, 600, 1):
                        fit(browser, width, height, scale)
                    time.sleep(0.3)
                    picture = browser.screenshot()
                    # A resized canvas is cleared: the kept picture, dimmed, is drawn again,
                    # the sign centred over it.
                    span = self.sign(picture)
                    self.assertIsNotNone(span, 'no pause sign')
                    left, right = span
                    self.assertLessEqual(abs((left + right) / 2 - width * scale / 2), 1,
                                         (left, right))
                    self.assertGreater(lit_columns(picture, 0, left), 1000 * scale * scale)

    @staticmethod
    def sign(picture):
        """The columns the pause sign's white strokes span, near the picture's top; the
        picture under it is dimmed to a third."""
        width, height, rows = decode_png(picture)
        xs = [x // 4 for row in rows[:height // 5] for x in range(0, 4 * width, 4)
              if min(row[x:x + 3]) > 150]
        return (min(xs), max(xs)) if xs else None


class FullScreen(unittest.TestCase):
    # How the page goes full screen, and how it comes back. Esc comes last: it reaches the game
    # too, in headless Chromium (a browser's own window may keep it), and pauses it.
    WAYS = [('F11', 'F11'), ('button', 'F11'), ('button', 'Escape')]

    def test_f11_and_the_button_go_full_screen_and_f11_and_esc_come_back(self):
        with Browser(SITE) as browser:
            browser.open('index.html')
            browser.wait_for('document.title === %r' % GAME_TITLE, timeout=30)
            browser.evaluate('window.f11 = []; addEventListener("keydown", e => {'
                             ' if (e.code === "F11") f11.push(e.defaultPrevented); })')
            for into, out in self.WAYS:
                with self.subTest(into=into, out=out):
                    if into == 'button':
                        self.click(browser, 'fullscreen')
                    else:
                        browser.key('F11')
                    browser.wait_for('document.fullscreenElement === document.documentElement',
                                     timeout=5)
                    # Nothing of the page's own over the picture.
                    self.assertEqual(browser.evaluate(
                        'getComputedStyle(document.getElementById("corner")).display'), 'none')
                    browser.key(out)
                    browser.wait_for('document.fullscreenElement === null', timeout=5)
                    self.assertNotEqual(browser.evaluate(
                        'getComputedStyle(document.getElementById("corner")).display'), 'none')
            # F11 is the game's: the browser never has it.
            self.assertEqual(set(browser.evaluate('f11')), {True})
            self.assertEqual(browser.errors(), [])

    @staticmethod
    def click(browser, element):
        """Clicks the middle of an element of the page with the mouse's left button."""
        x, y = browser.evaluate('(r => [r.x + r.width / 2, r.y + r.height / 2])('
                                'document.getElementById(%r).getBoundingClientRect())' % element)
        for kind in ('mousePressed', 'mouseReleased'):
            browser.send('Input.dispatchMouseEvent', {'type': kind, 'x': x, 'y': y,
                                                      'button': 'left', 'clickCount': 1})

def another_build(wasm):
    """A WebAssembly module as another build would make it: the same code, other bytes (a custom
    section at its end)."""
    section = b'\x07vorlane' + b'another build'
    return wasm + b'\x00' + bytes([len(section)]) + section


class SoundStore(unittest.TestCase):
    # Where the page keeps the sounds: the worker's IndexedDB database and its one object store.
    DATABASE, STORE = 'vorlane-sounds', 'files'

    def test_the_sounds_are_drawn_once_and_kept_for_later_visits(self):
        with open(os.path.join(SITE, 'soundgen.wasm'), 'rb') as file:
            built = file.read()
        other = another_build(built)
        with SiteFolder({}) as site, Browser(site) as browser:
            generator = os.path.join(site, 'soundgen.wasm')
            os.remove(generator)  # a link to the build's own, which stays as it is

            def serve(wasm):
                with open(generator, 'wb') as file:
                    file.write(wasm)

            # The first visits with no room in the store: drawn, and drawn again.
            self.quota(browser, 1000)
            serve(built)
            sounds = self.visit(browser, 'drawn')
            self.assertTrue(sounds)
            for why, wasm, before, came in (
                    ('the store still full', built, None, 'drawn'),
                    ('room in the store', built, 'room', 'drawn'),
                    ('a later visit', built, None, 'store'),
                    ('another build', other, None, 'drawn'),
                    ('its later visit', other, None, 'store'),
                    ('the first build again, its files replaced', built, None, 'drawn'),
                    ('a damaged record', built, 'damage', 'drawn'),
                    ('the record drawn again', built, None, 'store')):
                with self.subTest(why):
                    serve(wasm)
                    if before == 'damage':
                        self.damage(browser, hashlib.sha256(wasm).hexdigest())
                    elif before == 'room':
                        self.quota(browser, None)
                    self.assertEqual(self.visit(browser, came), sounds)

    @staticmethod
    def quota(browser, size):
        """Gives the site's origin a quota of `size` bytes, or the browser's own with None."""
        origin = {'origin': browser.url('').rstrip('/')}
        if size is not None:
            origin['quotaSize'] = size
        browser.send('Storage.overrideQuotaForOrigin', origin)

    def visit(self, browser, came):
        """Loads the page for a few frames; checks where its sounds came from and returns them,
        by name."""
        browser.open('index.html?frames=5')
        browser.wait_for('window.vorlane.ended', timeout=30)
        run = browser.evaluate('window.vorlane')
        self.assertEqual(run['status'], 0, run['errors'])
        self.assertEqual(run['sounds'], came)
        self.assertEqual(browser.errors(), [])
        names = browser.evaluate('Module.FS.readdir("/snd").filter(n => !n.startsWith("."))')
        return {name: read_page_file(browser, '/snd/' + name) for name in names}

    def damage(self, browser, key):
        """Puts a record that holds no files under `key`, from the page, which shares the
        worker's origin."""
        browser.evaluate('''new Promise((resolve, reject) => {
            const opening = indexedDB.open(%r, 1);
            opening.onerror = () => reject(opening.error);
            opening.onsuccess = () => {
              const writing = opening.result.transaction(%r, "readwrite");
              writing.objectStore(%r).put({ files: "none" }, %r);
              writing.oncomplete = () => { opening.result.close(); resolve(true); };
              writing.onerror = () => reject(writing.error);
            };
          })''' % (self.DATABASE, self.STORE, self.STORE, key), await_promise=True)

def readme_touch_rows():
    """The README's table of the touch controls (which DocsTest holds to the engine's), as
    [control, what it does] rows."""
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..',
                           'README.md')) as file:
        table = file.read().split('<!-- touch:', 1)[1].split('<!-- end touch -->', 1)[0]
    rows = [[cell.strip() for cell in line.strip('|').split('|')]
            for line in table.splitlines() if line.startswith('|')]
    return rows[2:]


class Help(unittest.TestCase):
    def test_the_help_shows_whole_in_the_page(self):
        desktop = subprocess.run([PROGRAM, '--help'], capture_output=True, text=True,
                                 timeout=30, check=False)
        self.assertEqual(desktop.returncode, 0, desktop.stderr)
        for name in ('help', 'h'):
            with self.subTest(name=name), Browser(SITE) as browser:
                browser.open('index.html?' + name)
                browser.wait_for('window.vorlane.ended', timeout=30)
                run = browser.evaluate('window.vorlane')
                self.assertEqual(run['status'], 0, run['errors'])
                # The desktop's, and the touch controls' rows, which only the page has.
                output = run['output']
                touch = output.index('Touch:')
                end = output.index('', touch)
                self.assertEqual(output[:touch - 1] + output[end:], desktop.stdout.splitlines())
                columns = [[cell.strip() for cell in row.split('  ') if cell.strip()]
                           for row in output[touch + 1:end]]
                self.assertEqual(columns, readme_touch_rows())
                # The program's words, under the page's on where its options go.
                shown = browser.evaluate('document.getElementById("message").textContent')
                note, usage = shown.split('\n\n', 1)
                self.assertIn('address', note)
                self.assertEqual(usage, '\n'.join(output))
                box = browser.evaluate('''(m => {
                    const style = getComputedStyle(m), box = m.getBoundingClientRect();
                    const pad = parseFloat(style.paddingTop) + parseFloat(style.paddingBottom);
                    const before = m.scrollTop;
                    m.scrollTop = m.scrollHeight;
                    return { lines: (m.scrollHeight - pad) / parseFloat(style.lineHeight),
                             inside: box.top >= 0 && box.left >= 0 && box.bottom <= innerHeight
                                     && box.right <= innerWidth,
                             before: before, end: m.scrollTop + m.clientHeight - m.scrollHeight,
                             focused: document.activeElement === m };
                  })(document.getElementById("message"))''')
                # No line broken in two, and the whole box in the window, its end scrolled to
                # within it, from its first line; focused, so that the keys scroll it too.
                self.assertAlmostEqual(box['lines'], len(shown.split('\n')), delta=0.5)
                self.assertTrue(box['inside'], box)
                self.assertEqual((box['before'], box['end']), (0, 0), box)
                self.assertTrue(box['focused'])
                self.assertEqual(browser.errors(), [])

def replay_changes(recording):
    """The button changes of a replay, as (frame, button, source, pressed)."""
    body = recording.split(b'\nframes\n', 1)[1]
    changes, frame, at = [], 0, 0
    while at < len(body) and body[at:at + 1] == b'F':
        frame += 1
        count = body[at + 9]
        for change in body[at + 10:at + 10 + count]:
            changes.append((frame, change & 31, (change >> 5) & 3, bool(change & 128)))
        at += 10 + count
    return changes


def frame_times(recording):
    """Each frame's time in a replay's bytes, in order."""
    body = recording[recording.index(b'\nframes\n') + 8:]
    times, at = [], 0
    while at < len(body) and body[at:at + 1] == b'F':
        times.append(struct.unpack('<d', body[at + 1:at + 9])[0])
        at += 10 + body[at + 9]
    return times


class Keys(unittest.TestCase):
    FIRE, THRUST, LEFT, RIGHT, START = 1, 2, 3, 4, 21
    KEYBOARD = 0

    def test_keys_start_fire_and_turn_and_pause_and_resume(self):
        with Browser(SITE) as browser:
            browser.open('index.html?seed=3&record=keys.rpl')
            browser.wait_for('document.title === %r' % GAME_TITLE, timeout=30)
            time.sleep(0.3)
            for key, hold in (('Space', 0.1), ('ArrowLeft', 0.3), ('ArrowUp', 0.1),
                              ('ArrowRight', 0.3), ('ArrowDown', 0.2)):
                browser.key(key, 'down')
                time.sleep(hold)
                browser.key(key, 'up')
                time.sleep(0.2)
            playing = pixels(browser.screenshot())
            browser.key('KeyP')
            paused = self.wait_for_dimmed(browser, playing)
            self.assertTrue(paused, 'P did not pause the game')
            browser.key('KeyP')
            time.sleep(0.3)
            self.assertFalse(self.dimmed(pixels(browser.screenshot()), playing))
            # Esc pauses, Esc again ends the run, and the recording is whole.
            browser.key('Escape')
            self.wait_for_dimmed(browser, playing)
            browser.key('Escape')
            browser.wait_for('window.vorlane.ended', timeout=10)
            recording = read_page_file(browser, 'keys.rpl')
        pressed = [(button, source) for _, button, source, down in replay_changes(recording)
                   if down]
        for button in (self.START, self.LEFT, self.FIRE, self.RIGHT, self.THRUST):
            self.assertIn((button, self.KEYBOARD), pressed)

    def test_leaving_the_tab_pauses_the_game(self):
        with Browser(SITE) as browser:
            browser.open('index.html?seed=3')
            browser.wait_for('document.title === %r' % GAME_TITLE, timeout=30)
            browser.key('Space')
            time.sleep(0.5)
            playing = pixels(browser.screenshot())
            browser.lose_focus()
            browser.gain_focus()
            self.assertTrue(self.wait_for_dimmed(browser, playing),
                            'the game went on after the tab was left')

    def test_a_hidden_tab_holds_the_clock_and_its_recording_plays_on_the_desktop(self):
        # No frames run while the tab is hidden, so its hiding and its showing come in one turn
        # after it: the game's clock holds through the gap, and the game goes on where it was.
        with Browser(SITE) as browser:
            browser.open('index.html?seed=3&record=tab.rpl&screenshot=tab.png')
            browser.wait_for('document.title === %r' % GAME_TITLE, timeout=30)
            browser.key('Space')
            time.sleep(0.5)
            browser.lose_focus()
            time.sleep(3)
            browser.gain_focus()
            time.sleep(0.5)
            # Paused by the tab left; Esc ends the run from the pause.
            browser.key('Escape')
            browser.wait_for('window.vorlane.ended', timeout=10)
            recording = read_page_file(browser, 'tab.rpl')
            shot = read_page_file(browser, 'tab.png')
        times = frame_times(recording)
        self.assertGreater(len(times), 20)
        steps = [later - earlier for earlier, later in zip(times, times[1:])]
        self.assertLessEqual(max(steps), 0.25, 'a frame stepped over the hidden time')
        with tempfile.TemporaryDirectory() as folder:
            replay = os.path.join(folder, 'tab.rpl')
            with open(replay, 'wb') as file:
                file.write(recording)
            status, errors, desktop_shot = desktop_run(['--replay', replay, '--unpaced'], folder)
            self.assertEqual(status, 0, errors)
            with open(desktop_shot, 'rb') as file:
                desktop = file.read()
        differing, most, total = differences(shot, desktop)
        self.assertLessEqual(most, MOST_TEXT_DIFFERENCE, '%d pixels differ' % differing)
        self.assertLessEqual(differing, MOST_DIFFERING_SHARE * total)

    @staticmethod
    def brightness(picture):
        _, _, rows = picture
        return sum(sum(row[0::4]) for row in rows)

    def dimmed(self, picture, playing):
        # The paused picture is the game's at a third of its brightness, under a sign.
        return self.brightness(picture) < 0.6 * self.brightness(playing)

    def wait_for_dimmed(self, browser, playing, timeout=5.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.dimmed(pixels(browser.screenshot()), playing):
                return True
            time.sleep(0.1)
        return False



# A gamepad at the browser's boundary, for a browser that has none: navigator.getGamepads gives
# it, in the standard layout, once it is shown, and window hears `gamepadconnected` then and
# `gamepaddisconnected` when it goes. Each read of it is a copy, stamped with the time it last
# changed, as Chromium gives a pad. The test drives it through window.testPad.
PAD_STAND_IN = """
(() => {
  const pad = { id: 'Test pad (STANDARD GAMEPAD Vendor: 0001 Product: 0002)', index: 0,
    connected: false, mapping: 'standard', timestamp: 0, axes: [0, 0, 0, 0],
    buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })) };
  const read = () => Object.assign({}, pad, { axes: pad.axes.slice(),
    buttons: pad.buttons.map((button) => Object.assign({}, button)) });
  Navigator.prototype.getGamepads = () => [pad.connected ? read() : null, null, null, null];
  const announce = (type) => {
    const event = new Event(type);
    event.gamepad = read();
    window.dispatchEvent(event);
  };
  window.testPad = {
    button(index, down) {
      pad.buttons[index] = { pressed: down, touched: down, value: down ? 1 : 0 };
      pad.timestamp = performance.now();
    },
    axis(index, value) {
      pad.axes[index] = value;
      pad.timestamp = performance.now();
    },
    plug(connected) {
      pad.connected = connected;
      announce(connected ? 'gamepadconnected' : 'gamepaddisconnected');
    },
  };
})();
"""

# The standard layout's buttons and axes.
PAD_SOUTH, PAD_EAST, PAD_BACK, PAD_START, PAD_LEFT, PAD_RIGHT, PAD_STICK_X = 0, 1, 8, 9, 14, 15, 0


class Pads(unittest.TestCase):
    FIRE, THRUST, LEFT, RIGHT, RESET, START = 1, 2, 3, 4, 18, 21
    PAD = 2

    # What the player does after the press of Start that shows the pad: each a control of the
    # pad, pushed and let go, and the game's button it holds meanwhile.
    MOVES = [
        (('button', PAD_SOUTH, True), FIRE),
        (('button', PAD_EAST, True), THRUST),
        # The stick's first push since the pad was shown.
        (('axis', PAD_STICK_X, -1), LEFT),
        (('button', PAD_RIGHT, True), RIGHT),
        (('axis', PAD_STICK_X, 0.8), RIGHT),
        (('button', PAD_LEFT, True), LEFT),
        (('button', PAD_BACK, True), RESET),
    ]

    def test_a_pad_starts_fires_thrusts_turns_and_resets_as_on_the_desktop(self):
        # A browser shows a pad once one of its buttons is pressed: here Start, held as the
        # page learns of the pad, before the program starts or while it runs.
        for shown in ('before the start', 'while running'):
            with self.subTest(shown=shown):
                changes = self.play(shown)
                pressed = [button for _, button, source, down in changes if down]
                # Last, East is held as the pad is unplugged.
                self.assertEqual(pressed, [self.START] + [button for _, button in self.MOVES] +
                                 [self.THRUST], changes)
                self.assertEqual({source for _, _, source, _ in changes}, {self.PAD}, changes)
                # Each control let go before the next, and the last with the pad: every press
                # has its release, right after it.
                self.assertEqual([(button, down) for _, button, _, down in changes],
                                 [(button, down) for button in pressed for down in (True, False)])

    def play(self, shown):
        with Browser(SITE) as browser:
            start_held = 'testPad.button(%d, true); testPad.plug(true);' % PAD_START
            browser.send('Page.addScriptToEvaluateOnNewDocument', {
                'source': PAD_STAND_IN + (start_held if shown == 'before the start' else '')})
            browser.open('index.html?seed=3&record=pad.rpl')
            browser.wait_for('document.title === %r' % GAME_TITLE, timeout=30)
            time.sleep(0.3)
            if shown == 'while running':
                browser.evaluate(start_held)
            time.sleep(0.2)
            browser.evaluate('testPad.button(%d, false)' % PAD_START)
            time.sleep(0.2)
            for (kind, control, value), _ in self.MOVES:
                browser.evaluate('testPad.%s(%d, %s)' % (kind, control, str(value).lower()))
                time.sleep(0.2)
                browser.evaluate('testPad.%s(%d, %s)' % (kind, control,
                                                         'false' if kind == 'button' else '0'))
                time.sleep(0.2)
            browser.evaluate('testPad.button(%d, true)' % PAD_EAST)
            time.sleep(0.2)
            browser.evaluate('testPad.plug(false)')
            time.sleep(0.2)
            browser.key('Escape')
            time.sleep(0.3)
            browser.key('Escape')
            browser.wait_for('window.vorlane.ended', timeout=10)
            run = browser.evaluate('window.vorlane')
            self.assertEqual(run['status'], 0, run['errors'])
            self.assertIn('gamepad: Standard Gamepad plugged in', run['errors'])
            self.assertIn('gamepad: Standard Gamepad unplugged', run['errors'])
            return replay_changes(read_page_file(browser, 'pad.rpl'))

# Phones and a tablet, in CSS pixels and device pixels to one: a phone held upright and
# sideways, and a tablet of the picture's own shape.
UPRIGHT, SIDEWAYS, TABLET = (390, 844, 3), (844, 390, 3), (1024, 768, 2)

# The touch controls' rectangles by name, (left, top, right, bottom) in CSS pixels, None for one
# not shown; the canvas's box, its drawing buffer and the device pixel ratio.
TOUCH_PLACES = """(() => {
  const places = {};
  for (const element of document.querySelectorAll("[data-control]")) {
    const r = element.getBoundingClientRect();
    places[element.dataset.control] = r.width > 0 ? [r.left, r.top, r.right, r.bottom] : null;
  }
  const box = canvas.getBoundingClientRect();
  return { places: places, canvas: [box.left, box.top, box.width, box.height],
           buffer: [canvas.width, canvas.height], ratio: devicePixelRatio };
})()"""


def open_touch_page(browser, viewport, options=''):
    """Opens the game's page on a touch screen of `viewport`, and waits for the program."""
    browser.set_viewport(*viewport, touch=True)
    browser.open('index.html' + options)
    browser.wait_for('document.title === %r' % GAME_TITLE, timeout=30)


def picture_rectangle(canvas, buffer, ratio):
    """Where the engine draws the picture, in CSS pixels (left, top, right, bottom): the game's
    4:3 fitted into the canvas's drawing buffer as the core's letterbox fits it (centred, halves
    rounded up), within the canvas's box."""
    width, height = buffer
    if width * 3 >= height * 4:
        inner_width, inner_height = (2 * height * 4 + 3) // 6, height
    else:
        inner_width, inner_height = width, (2 * width * 3 + 4) // 8
    left = canvas[0] + (width - inner_width) // 2 / ratio
    top = canvas[1] + (height - inner_height) // 2 / ratio
    return (left, top, left + inner_width / ratio, top + inner_height / ratio)


def centre(rectangle):
    left, top, right, bottom = rectangle
    return ((left + right) / 2, (top + bottom) / 2)


def apart(a, b):
    """The gap between two rectangles, negative where they overlap."""
    return max(b[0] - a[2], a[0] - b[2], b[1] - a[3], a[1] - b[3])


class Touch(unittest.TestCase):
    FIRE, THRUST, LEFT, RIGHT, START = 1, 2, 3, 4, 21
    TOUCH = 3
    # A thumb's fingertip, in CSS pixels: no control is smaller, and two stand this far apart.
    SMALLEST, GAP = 48, 12
    # Where each control stands: under the left thumb, under the right, and the pause button.
    THUMBS = {'left': 'left', 'right': 'left', 'up': 'right', 'fire': 'right'}

    # Each screen in turn, in one page as a player turns the phone and moves to a tablet, and
    # where the controls stand on it: below the picture, in the bars beside it, or over its
    # edges, where the screen has no room beside it.
    LAYOUTS = [(UPRIGHT, 'below'), (SIDEWAYS, 'beside'), (TABLET, 'over'), (UPRIGHT, 'below')]

    def test_the_controls_stand_beside_the_picture_and_follow_the_screen_but_need_touch(self):
        # A desktop's page, its pointer a mouse, shows none, and a click is no tap.
        with Browser(SITE) as browser:
            browser.open('index.html?record=mouse.rpl')
            browser.wait_for('document.title === %r' % GAME_TITLE, timeout=30)
            FullScreen.click(browser, 'canvas')
            time.sleep(0.5)
            shown = browser.evaluate(TOUCH_PLACES)
            self.assertEqual([name for name, place in shown['places'].items() if place], [])
            self.assertEqual(shown['canvas'], [0, 0, 800, 600])
            browser.key('Escape')
            time.sleep(0.3)
            browser.key('Escape')
            browser.wait_for('window.vorlane.ended', timeout=10)
            self.assertEqual(replay_changes(read_page_file(browser, 'mouse.rpl')), [])
        with Browser(SITE) as browser:
            open_touch_page(browser, self.LAYOUTS[0][0])
            for viewport, where in self.LAYOUTS:
                with self.subTest(viewport=viewport, where=where):
                    browser.set_viewport(*viewport, touch=True)
                    # The page lays itself out anew, and the drawing buffer follows the canvas's
                    # box, at the screen's pixels.
                    layout = browser.wait_for(
                        '(t => t.places.left && t.canvas[2] === innerWidth'
                        ' && t.buffer[0] === Math.round(t.canvas[2] * t.ratio)'
                        ' && t.buffer[1] === Math.round(t.canvas[3] * t.ratio) && t)(%s)'
                        % TOUCH_PLACES, timeout=5)
                    picture = picture_rectangle(layout['canvas'], layout['buffer'],
                                                layout['ratio'])
                    self.check_layout(layout['places'], picture, viewport, where)
                    self.check_drawn_within(browser, picture, viewport[2])

    def check_layout(self, places, picture, viewport, where):
        width, height, _ = viewport
        self.assertEqual(set(places), {'left', 'right', 'up', 'fire', 'pause'})
        for name, place in places.items():
            left, top, right, bottom = place
            self.assertGreaterEqual(min(right - left, bottom - top), self.SMALLEST, name)
            self.assertTrue(left >= 0 and top >= 0 and right <= width and bottom <= height, name)
            for other, there in places.items():
                if other < name:
                    self.assertGreaterEqual(apart(place, there), self.GAP, (name, other))
            if name in self.THUMBS:
                # Under the thumbs: in the screen's lower half, on their own side.
                self.assertGreaterEqual(top, height / 2, name)
                side = left if self.THUMBS[name] == 'right' else width - right
                self.assertGreaterEqual(side, width / 2, name)
        self.assertLess(places['left'][2], places['right'][0])
        self.assertLess(places['up'][2], places['fire'][0])
        pause = places['pause']
        self.assertGreaterEqual(pause[0], width * 3 / 4)
        self.assertLess(pause[3], min(places[name][1] for name in self.THUMBS))
        if where == 'below':
            # The picture across the top, every control under it.
            self.assertAlmostEqual(picture[0], 0, delta=1)
            self.assertAlmostEqual(picture[1], 0, delta=1)
            self.assertAlmostEqual(picture[2], width, delta=1)
            for name, place in places.items():
                self.assertGreaterEqual(place[1], picture[3], name)
        elif where == 'beside':
            for name, place in places.items():
                if self.THUMBS.get(name) == 'left':
                    self.assertLessEqual(place[2], picture[0], name)
                else:
                    self.assertGreaterEqual(place[0], picture[2], name)
        else:
            # No room beside the picture: the controls lie over its edges.
            self.assertEqual(picture, (0, 0, width, height))
            for name, (left, top, right, bottom) in places.items():
                self.assertLessEqual(min(left, top, width - right, height - bottom), 24, name)

    def check_drawn_within(self, browser, picture, ratio):
        """The game is drawn in the picture's rectangle, and nothing of it outside: the page's
        own elements hidden, the screenshot is black outside it."""
        browser.evaluate('for (const id of ["touch", "corner"])'
                         ' document.getElementById(id).style.visibility = "hidden"')
        try:
            width, height, rows = pixels(browser.screenshot())
        finally:
            browser.evaluate('for (const id of ["touch", "corner"])'
                             ' document.getElementById(id).style.visibility = ""')
        # A device pixel's leeway: GL counts the letterbox's rows from the bottom.
        left, top, right, bottom = (round(edge * ratio) + grow for edge, grow
                                    in zip(picture, (-1, -1, 1, 1)))
        inside = outside = 0
        for y, row in enumerate(rows):
            lit = [x // 4 for x in range(0, 4 * width, 4) if any(row[x:x + 3])]
            within = top <= y < bottom
            inside += sum(1 for x in lit if within and left <= x < right)
            outside += sum(1 for x in lit if not within or not left <= x < right)
        self.assertGreater(inside, 0)
        self.assertEqual(outside, 0, (picture, width, height))

    def test_a_tap_starts_and_fingers_turn_fire_and_thrust_together_and_pause(self):
        for viewport in (UPRIGHT, SIDEWAYS):
            with self.subTest(viewport=viewport), Browser(SITE) as browser:
                open_touch_page(browser, viewport, '?seed=3&record=touch.rpl')
                places = browser.evaluate(TOUCH_PLACES)['places']
                at = {name: centre(place) for name, place in places.items()}
                time.sleep(0.3)
                browser.tap(*self.picture_centre(browser))
                time.sleep(0.5)
                # Turning while firing, and lit while held.
                rest = self.look(browser, 'left')
                browser.touch({1: at['left'], 2: at['fire']})
                time.sleep(0.5)
                self.assertNotEqual(self.look(browser, 'left'), rest)
                browser.touch({1: at['left']})
                time.sleep(0.2)
                browser.touch({})
                self.assertEqual(self.look(browser, 'left'), rest)
                browser.touch({3: at['up']})
                time.sleep(0.3)
                browser.touch({})
                time.sleep(0.2)
                playing = self.picture_of(browser)
                browser.tap(*at['pause'])
                self.assertTrue(self.wait_for_dimmed(browser, playing), 'the game did not pause')
                browser.tap(*at['pause'])
                time.sleep(0.4)
                self.assertFalse(self.dimmed(self.picture_of(browser), playing),
                                 'the game did not resume')
                browser.key('Escape')
                time.sleep(0.3)
                browser.key('Escape')
                browser.wait_for('window.vorlane.ended', timeout=10)
                changes = replay_changes(read_page_file(browser, 'touch.rpl'))
                self.assertEqual({source for _, _, source, _ in changes}, {self.TOUCH}, changes)
                held = self.holds(changes)
                for button in (self.START, self.LEFT, self.FIRE, self.THRUST):
                    self.assertIn(button, held, changes)
                # The left arrow and the round button held at once.
                (left_from, left_to), = held[self.LEFT]
                (fire_from, fire_to), = held[self.FIRE]
                self.assertLess(max(left_from, fire_from), min(left_to, fire_to), changes)

    def test_a_finger_holds_the_control_it_slides_onto(self):
        # Each finger's path over the controls, and the game's buttons it holds in turn: off one
        # control onto another, and off it onto the picture, which holds only a finger that
        # landed there; one that landed there slides onto the round button.
        paths = [(['left', 'right', 'picture'], [self.LEFT, self.RIGHT]),
                 (['picture', 'fire', 'up'], [self.START, self.FIRE, self.THRUST])]
        with Browser(SITE) as browser:
            open_touch_page(browser, UPRIGHT, '?seed=3&record=slide.rpl')
            places = browser.evaluate(TOUCH_PLACES)['places']
            at = {name: centre(place) for name, place in places.items()}
            at['picture'] = self.picture_centre(browser)
            time.sleep(0.3)
            browser.tap(*at['picture'])
            time.sleep(0.3)
            for path, _ in paths:
                for name in path:
                    browser.touch({1: at[name]})
                    time.sleep(0.2)
                browser.touch({})
                time.sleep(0.2)
            browser.key('Escape')
            time.sleep(0.3)
            browser.key('Escape')
            browser.wait_for('window.vorlane.ended', timeout=10)
            changes = replay_changes(read_page_file(browser, 'slide.rpl'))
        pressed = [(button, down) for _, button, _, down in changes]
        expected = [(self.START, True), (self.START, False)]
        for _, buttons in paths:
            expected += [(button, down) for button in buttons for down in (True, False)]
        self.assertEqual(pressed, expected)

    def test_a_lost_focus_lets_go_of_the_fingers(self):
        with Browser(SITE) as browser:
            open_touch_page(browser, UPRIGHT, '?seed=3&record=focus.rpl')
            places = browser.evaluate(TOUCH_PLACES)['places']
            at = {name: centre(place) for name, place in places.items()}
            time.sleep(0.3)
            browser.tap(*self.picture_centre(browser))
            time.sleep(0.3)
            held = {1: at['left'], 2: at['fire']}
            browser.touch(held)
            time.sleep(0.3)
            browser.lose_focus()
            browser.gain_focus()
            time.sleep(0.3)
            # Paused by the lost focus, with the fingers still on the glass; the pause button
            # resumes. A finger on the round button beside the one left there holds it anew.
            browser.tap(*at['pause'])
            time.sleep(0.3)
            browser.touch({**held, 3: at['fire']})
            time.sleep(0.3)
            browser.touch(held)
            time.sleep(0.3)
            browser.touch({})
            time.sleep(0.2)
            browser.key('Escape')
            time.sleep(0.3)
            browser.key('Escape')
            browser.wait_for('window.vorlane.ended', timeout=10)
            changes = replay_changes(read_page_file(browser, 'focus.rpl'))
        self.assertEqual([(button, down) for _, button, _, down in changes],
                         [(self.START, True), (self.START, False), (self.LEFT, True),
                          (self.FIRE, True), (self.LEFT, False), (self.FIRE, False),
                          (self.FIRE, True), (self.FIRE, False)])

    def test_the_page_neither_scrolls_nor_zooms_nor_opens_a_menu(self):
        with Browser(SITE) as browser:
            open_touch_page(browser, UPRIGHT)
            places = browser.evaluate(TOUCH_PLACES)['places']
            x, y = self.picture_centre(browser)
            # Two fingers spread apart, on the picture and on the controls: a pinch.
            for a, b in ((x - 20, y), (x + 20, y)), (centre(places['right']), centre(places['up'])):
                browser.touch({1: a, 2: b})
                for step in range(1, 11):
                    browser.touch({1: (a[0] - 10 * step, a[1] - 15 * step),
                                   2: (b[0] + 10 * step, b[1] + 15 * step)})
                browser.touch({})
            # A swipe down the page, and a double tap.
            browser.touch({1: (x, 700)})
            for step in range(1, 11):
                browser.touch({1: (x, 700 - 60 * step)})
            browser.touch({})
            browser.tap(x, y)
            browser.tap(x, y)
            time.sleep(0.5)
            self.assertEqual(browser.evaluate(
                '[scrollX, scrollY, visualViewport.scale, visualViewport.pageLeft,'
                ' visualViewport.pageTop]'), [0, 0, 1, 0, 0])
            # A long press asks for a menu: none over the controls or the picture.
            refused = browser.evaluate(
                'Array.from(document.querySelectorAll("[data-control], canvas"), element =>'
                ' !element.dispatchEvent(new MouseEvent("contextmenu",'
                ' { bubbles: true, cancelable: true })))')
            self.assertEqual(refused, [True] * 6)
            self.assertEqual(browser.errors(), [])

    def test_the_first_touch_starts_the_sound(self):
        # Chromium's own autoplay policy: a page's sound waits for a gesture, which a finger
        # makes as it lifts. The first touch may be a tap, or fingers held on the controls
        # (which no browser takes for a click).
        firsts = {'a tap on the picture': [['picture']],
                  'the round button held': [['fire'], ['fire'], ['fire'], []],
                  'two thumbs at once': [['left', 'fire'], ['left', 'fire'], []]}
        for first, steps in firsts.items():
            with self.subTest(first=first), Browser(SITE) as browser:
                open_touch_page(browser, UPRIGHT)
                at = {name: centre(place)
                      for name, place in browser.evaluate(TOUCH_PLACES)['places'].items()}
                at['picture'] = self.picture_centre(browser)
                state = 'Module.SDL2.audioContext.state'
                self.assertEqual(browser.wait_for('Module.SDL2 && %s' % state, timeout=10),
                                 'suspended')
                for names in steps:
                    browser.touch({finger: at[name] for finger, name in enumerate(names, 1)})
                    time.sleep(0.3)
                browser.touch({})
                browser.wait_for('%s === "running"' % state, timeout=5)

    def test_a_game_played_by_touch_replays_on_the_desktop_to_its_picture(self):
        with Browser(SITE) as browser:
            open_touch_page(browser, (390, 844, 2), '?seed=5&record=touch.rpl&screenshot=touch.png')
            places = browser.evaluate(TOUCH_PLACES)
            at = {name: centre(place) for name, place in places['places'].items()}
            time.sleep(0.3)
            browser.tap(*self.picture_centre(browser))
            time.sleep(0.3)
            for fingers, hold in (({1: at['left'], 2: at['fire']}, 0.4), ({1: at['up']}, 0.3),
                                  ({1: at['right'], 2: at['up'], 3: at['fire']}, 0.3)):
                browser.touch(fingers)
                time.sleep(hold)
            browser.touch({})
            time.sleep(0.3)
            browser.tap(*at['pause'])
            time.sleep(0.3)
            # Esc on the pause ends the run.
            browser.key('Escape')
            browser.wait_for('window.vorlane.ended', timeout=10)
            recording = read_page_file(browser, 'touch.rpl')
            shot = read_page_file(browser, 'touch.png')
        sources = {source for _, _, source, _ in replay_changes(recording)}
        self.assertEqual(sources, {self.TOUCH})
        width, height = places['buffer']
        with tempfile.TemporaryDirectory() as folder:
            replay = os.path.join(folder, 'touch.rpl')
            with open(replay, 'wb') as file:
                file.write(recording)
            status, errors, desktop_shot = desktop_run(['--replay', replay, '--unpaced'], folder,
                                                       '%dx%d' % (width, height))
            self.assertEqual(status, 0, errors)
            with open(desktop_shot, 'rb') as file:
                assert_alike(self, shot, file.read())

    @staticmethod
    def picture_centre(browser):
        layout = browser.evaluate(TOUCH_PLACES)
        return centre(picture_rectangle(layout['canvas'], layout['buffer'], layout['ratio']))

    @staticmethod
    def look(browser, name):
        """How a control looks now: its border's and its background's colours."""
        return browser.evaluate('(s => [s.borderColor, s.backgroundColor])(getComputedStyle('
                                'document.querySelector("[data-control=%s]")))' % name)

    @staticmethod
    def picture_of(browser):
        """The screenshot's rows within the canvas: the picture without the controls."""
        layout = browser.evaluate(TOUCH_PLACES)
        width, height, rows = pixels(browser.screenshot())
        left, top, box_width, box_height = (round(edge * layout['ratio'])
                                            for edge in layout['canvas'])
        return (box_width, box_height,
                [row[4 * left:4 * (left + box_width)] for row in rows[top:top + box_height]])

    @staticmethod
    def dimmed(picture, playing):
        return Keys.brightness(picture) < 0.6 * Keys.brightness(playing)

    def wait_for_dimmed(self, browser, playing, timeout=5.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.dimmed(self.picture_of(browser), playing):
                return True
            time.sleep(0.1)
        return False

    @staticmethod
    def holds(changes):
        """Each button's holds in a replay's changes: {button: [(from frame, to frame)]}."""
        holds, since = {}, {}
        for frame, button, _, down in changes:
            if down:
                since[button] = frame
            else:
                holds.setdefault(button, []).append((since.pop(button), frame))
        return holds


if __name__ == '__main__':
    unittest.main()
