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
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.parse
import urllib.request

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


def desktop_refusal(name, data=None):
    """The line the desktop program refuses the replay `name` with: a file holding `data` (a
    sparse file of that many bytes when it is a number), or a folder when there is no data."""
    with tempfile.TemporaryDirectory() as folder:
        if data is None:
            os.makedirs(os.path.join(folder, name), exist_ok=True)
        elif isinstance(data, int):
            os.truncate(os.open(os.path.join(folder, name), os.O_CREAT | os.O_WRONLY), data)
        else:
            with open(os.path.join(folder, name), 'wb') as file:
                file.write(data)
        desktop = subprocess.run([PROGRAM, '--replay', name], cwd=folder, capture_output=True,
                                 text=True, timeout=30, check=False)
    assert desktop.returncode == 2, desktop.stderr
    return desktop.stderr.strip()


class SiteFolder:
    """The built site with extra files beside it (replays to fetch), in a temporary folder."""

    def __init__(self, extra):
        self.folder = tempfile.mkdtemp(prefix='vorlane-site-')
        for name in os.listdir(SITE):
            # A file of the site's own name is written in its place, not through the link.
            if name in extra:
                continue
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

    def test_a_first_visits_recording_is_the_desktops_byte_for_byte(self):
        # The music comes while the game runs (the page draws it after the start): the sound is
        # no part of the game, and the recording is the same bytes as the desktop's. The frames
        # go unpaced, as fast as the machine draws them, and a minute of them usually outlasts
        # the music's drawing; where a loaded machine drew the music more slowly still, the run
        # is made four times as long.
        for frames in (3600, 14400):
            options = ['--seed', '5', '--fixed-dt', '0.0166667', '--frames', str(frames),
                       '--press', '10:start,30:left:20,60:fire,90:thrust:30,150:fire,200:right:20']
            run, files = page_run(SITE, options + ['--record', 'game.rpl'], timeout=240)
            self.assertEqual(run['status'], 0, run['errors'])
            with tempfile.TemporaryDirectory() as folder:
                recording = os.path.join(folder, 'game.rpl')
                status, errors, _ = desktop_run(options + ['--record', recording], folder)
                self.assertEqual(status, 0, errors)
                with open(recording, 'rb') as file:
                    desktop = file.read()
            self.assertEqual(files['game.rpl'], desktop)
            if run['sounds'] == 'drawn':
                break
        self.assertEqual(run['sounds'], 'drawn', 'the music did not come while the game ran')

    def test_the_recording_is_offered_to_save_on_s_and_at_the_end(self):
        with Browser(SITE) as browser:
            # A page has nothing to quit to: this run ends by its frames, 4 s of them.
            browser.open('index.html?seed=4&record=mine.rpl&frames=240')
            browser.wait_for('document.title === %r' % GAME_TITLE, timeout=30)
            browser.key('Space')
            time.sleep(0.5)
            browser.key('KeyS')
            so_far = browser.download()
            browser.wait_for('window.vorlane.ended', timeout=20)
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
        # Escaped dots and a backslash are dots and a slash to the browser: the name is held to
        # the address it makes of them.
        for name in ('http://example.invalid/x.rpl', '../x.rpl', '/etc/passwd', '%2e%2e/x.rpl',
                     '.%2e/x.rpl', '..\\x.rpl'):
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

    def test_a_replay_named_by_a_folder_is_refused_with_the_desktops_line(self):
        with SiteFolder({'a b/one.rpl': b'qe replay\n'}) as site:
            for name in ('.', './', 'a b/'):
                with self.subTest(name=name):
                    with Browser(site) as browser:
                        browser.open('index.html?replay=' + urllib.parse.quote(name, safe=''))
                        browser.wait_for('window.vorlane.ended', timeout=30)
                        run = browser.evaluate('window.vorlane')
                        shown = browser.evaluate('document.getElementById("message").textContent')
                        self.assertEqual(browser.errors(), [])
                    line = desktop_refusal(name)
                    self.assertEqual((run['status'], run['errors'], shown), (2, [line], line))

    def test_a_replay_too_large_is_refused_before_it_is_fetched_whole(self):
        # The program's limit: the desktop refuses a file past it before reading it, by its
        # length; the page does too when the server gives the length, else once more has come.
        largest, size = 64 << 20, 2600000000
        for told, line in ((True, desktop_refusal('big.rpl', size)),
                           (False, 'vorlane: cannot play the replay big.rpl: it is larger than '
                                   '64 MiB')):
            with self.subTest(told=told):
                zeros = Zeros(size, told, most=4 * largest)
                with Browser(SITE, routes={'/big.rpl': zeros}) as browser:
                    browser.open('index.html?replay=big.rpl')
                    browser.wait_for('window.vorlane.ended', timeout=60)
                    run = browser.evaluate('window.vorlane')
                    shown = browser.evaluate('document.getElementById("message").textContent')
                    self.assertTrue(zeros.done.wait(10))
                self.assertEqual((run['status'], run['errors'], shown), (2, [line], line))
                self.assertLess(zeros.sent, (1 if told else 1.25) * largest)

    def test_an_option_given_twice_counts_by_its_last_value_as_on_the_command_line(self):
        # The page offers the file the program wrote, which is the last one named.
        for kind, first, last in (('record', 'a.rpl', 'b.rpl'), ('screenshot', 'a.png', 'b.png')):
            with self.subTest(option=kind):
                with Browser(SITE) as browser:
                    browser.open('index.html?frames=5&%s=%s&%s=%s' % (kind, first, kind, last))
                    browser.wait_for('window.vorlane.ended', timeout=30)
                    run = browser.evaluate('window.vorlane')
                    offered = browser.evaluate('document.getElementById("save").download')
                    written = read_page_file(browser, last)
                self.assertEqual(run['status'], 0, run['errors'])
                self.assertIsNotNone(written)
                self.assertEqual(offered, last)
        # The page fetches the replay the program plays.
        damaged = b'qe replay\nformat 2\n'
        with SiteFolder({'last.rpl': damaged}) as site, Browser(site) as browser:
            browser.open('index.html?replay=first.rpl&replay=last.rpl')
            browser.wait_for('window.vorlane.ended', timeout=30)
            run = browser.evaluate('window.vorlane')
            requests = browser.server.requests()
        self.assertEqual(run['errors'], [desktop_refusal('last.rpl', damaged)])
        self.assertFalse([r for r in requests if r.startswith('GET /first.rpl')], requests)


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

    def test_a_game_ended_before_its_sound_could_start_leaves_no_error(self):
        # Esc is no key that lets a page play sound: the run ends by its frames with the audio
        # closed still waiting.
        with Browser(SITE) as browser:
            browser.open('index.html?frames=120')
            browser.wait_for('document.title === %r' % GAME_TITLE, timeout=30)
            browser.key('Escape')
            time.sleep(0.5)
            browser.key('Escape')
            browser.wait_for('window.vorlane.ended', timeout=10)
            time.sleep(0.5)
            self.assertEqual(browser.evaluate('window.vorlane.status'), 0)
            self.assertEqual(browser.errors(), [], browser.log_text())

    def test_a_run_stopped_short_says_why_on_the_page_and_draws_no_more(self):
        # An error nothing catches, from the GL the program draws with, and emscripten's abort,
        # as a damaged download of the program brings it.
        gone = ('window.clears = 0; WebGLRenderingContext.prototype.clear = () => {'
                ' clears += 1; throw new Error("the GPU is gone"); };')
        for why, script, extra, said in (
                ('an uncaught error', gone, {}, 'Error: the GPU is gone'),
                ("emscripten's abort", 'window.clears = 0;', {'vorlane.wasm': b'\0asm\1'},
                 'CompileError')):
            with self.subTest(why), SiteFolder(extra) as site, Browser(site) as browser:
                browser.send('Page.addScriptToEvaluateOnNewDocument', {'source': script})
                browser.open('index.html')
                browser.wait_for('window.vorlane.ended', timeout=30)
                clears = browser.evaluate('clears')
                time.sleep(0.5)
                self.assertEqual(browser.evaluate('clears'), clears)
                run = browser.evaluate('window.vorlane')
                shown = browser.evaluate('document.getElementById("message").textContent')
                self.assertEqual(run['status'], -1)
                self.assertTrue(shown.startswith('vorlane: the game stopped: '), shown)
                self.assertIn(said, shown)
                self.assertIn(shown, run['errors'])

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


def lit_box(width, height, rows):
    """The first and last columns and rows of a picture's pixels that are not black, as
    [left, top, right, bottom]."""
    xs, ys = [], []
    for y, row in enumerate(rows[:height]):
        lit = [x // 4 for x in range(0, 4 * width, 4) if any(row[x:x + 3])]
        if lit:
            xs += [lit[0], lit[-1]]
            ys.append(y)
    return [min(xs), min(ys), max(xs), max(ys)]


# lit_box in the page, of a PNG the program wrote into its file system (too large to decode
# here), with its size: [width, height, left, top, right, bottom].
PAGE_LIT_BOX = '''createImageBitmap(new Blob([Module.FS.readFile(%r)], { type: "image/png" }))
  .then((bitmap) => {
    const context = new OffscreenCanvas(bitmap.width, bitmap.height).getContext("2d");
    context.drawImage(bitmap, 0, 0);
    const pixels = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
    const box = [Infinity, Infinity, -1, -1];
    for (let y = 0, at = 0; y < bitmap.height; ++y) {
      for (let x = 0; x < bitmap.width; ++x, at += 4) {
        if (pixels[at] | pixels[at + 1] | pixels[at + 2]) {
          box[0] = Math.min(box[0], x);
          box[1] = Math.min(box[1], y);
          box[2] = Math.max(box[2], x);
          box[3] = Math.max(box[3], y);
        }
      }
    }
    return [bitmap.width, bitmap.height].concat(box);
  })'''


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
                     % (width * scale, height * scale), timeout=20)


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
        # The title, which stands still, paced by the display: 10 s, time enough for a loaded
        # machine to take a screenshot and resize twice before the run's end.
        options = ['--frames', '600']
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
            # The same CSS size at twice the pixels, as on a window moved to another screen.
            fit(browser, 1000, 600, 2)
            browser.wait_for('window.vorlane.ended', timeout=60)
            run = browser.evaluate('window.vorlane')
            end = read_page_file(browser, 'end.png')
        differing, most = rows_differences(columns(wider, 100, 900), columns(before, 0, 800))
        self.assertLessEqual(most, MOST_TEXT_DIFFERENCE, '%d pixels differ' % differing)
        self.assertLessEqual(differing, MOST_DIFFERING_SHARE * 800 * 600)
        self.assertEqual(lit_columns(wider, 0, 100) + lit_columns(wider, 900, 1000), 0)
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

    def test_a_page_larger_than_webgl_draws_to_is_letterboxed_in_what_it_gives(self):
        # 50000 device pixels a side, more than any WebGL draws to: the drawing buffer is the
        # largest of the canvas's shape the browser gives, and the picture fits in it as in a
        # window of that size, its lit pixels where the desktop's are, scaled.
        with tempfile.TemporaryDirectory() as folder:
            status, errors, shot = desktop_run(SCREENS['title'], folder)
            self.assertEqual(status, 0, errors)
            with open(shot, 'rb') as file:
                desktop = lit_box(*decode_png(file.read()))
        with Browser(SITE, 10000, 10000, 5) as browser:
            browser.open(query(SCREENS['title'] + ['--screenshot', 'shot.png']))
            browser.wait_for('window.vorlane.ended', timeout=120)
            run = browser.evaluate('window.vorlane')
            sizes = browser.evaluate(
                '(gl => [canvas.width, canvas.height, GLctx.drawingBufferWidth,'
                ' GLctx.drawingBufferHeight, Math.min(gl.getParameter(gl.MAX_VIEWPORT_DIMS)[0],'
                ' gl.getParameter(gl.MAX_RENDERBUFFER_SIZE))])'
                '(document.createElement("canvas").getContext("webgl"))')
            page = browser.evaluate(PAGE_LIT_BOX % 'shot.png', await_promise=True, timeout=60)
            self.assertEqual(browser.errors(), [])
        self.assertEqual(run['status'], 0, run['errors'])
        width, height, buffer_width, buffer_height, most = sizes
        self.assertEqual((width, height), (buffer_width, buffer_height))
        self.assertEqual(width, height)
        self.assertLessEqual(width, most)
        self.assertEqual(page[:2], [width, height])
        scale = width / 800
        top = (height - 600 * scale) / 2
        expected = [desktop[0] * scale, top + desktop[1] * scale,
                    desktop[2] * scale, top + desktop[3] * scale]
        for got, wanted in zip(page[2:], expected):
            self.assertLessEqual(abs(got - wanted), 2 * scale, (page, expected))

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
                                     timeout=20)
                    # Nothing of the page's own over the picture.
                    self.assertEqual(browser.evaluate(
                        'getComputedStyle(document.getElementById("corner")).display'), 'none')
                    browser.key(out)
                    browser.wait_for('document.fullscreenElement === null', timeout=20)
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

class Zeros:
    """A server's answer of `size` zero bytes, with their length or without it (then they end
    as the connection does), as a file too large to fetch whole: it counts what it sent before
    the browser stopped taking it, and sends no more than `most`, whatever the browser takes."""

    def __init__(self, size, told, most):
        self.size, self.told, self.most = size, told, most
        self.sent = 0
        self.done = threading.Event()

    def __call__(self, handler):
        try:
            handler.send_response(200)
            handler.send_header('Content-Type', 'application/octet-stream')
            if self.told:
                handler.send_header('Content-Length', str(self.size))
            handler.end_headers()
            chunk = bytes(1 << 20)
            while self.sent < min(self.size, self.most):
                handler.wfile.write(chunk)
                self.sent += len(chunk)
        except OSError:
            pass
        finally:
            self.done.set()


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

    # What a store may come to hold, as a change to the files kept: the sounds are then drawn
    # again, and kept anew.
    DAMAGES = [
        ('a name with a folder', 'files.concat([{ name: "x/y.wav",'
         ' bytes: files[0].bytes.slice() }])'),
        ('an empty name', 'files.concat([{ name: "",'
         ' bytes: files[0].bytes.slice() }])'),
        ('the name of a folder', 'files.concat([{ name: ".",'
         ' bytes: files[0].bytes.slice() }])'),
        ('a file of the site, elsewhere',
         'files.concat([{ name: "../img/victor28pt.tga", bytes: new Uint8Array(100) }])'),
        ('no entry', 'files.concat([null])'),
        ('a file missing', 'files.slice(1)'),
        ('a file twice', 'files.slice(1).concat([files[1]])'),
        ('garbage', 'files.map((f, i) => i ? f : { name: f.name, bytes: f.bytes.map(() => 7) })'),
        ('other samples under its header', 'files.map((f, i) => i ? f :'
         ' { name: f.name, bytes: f.bytes.map((b, at) => at < 44 ? b : 7) })'),
        ('a cut file', 'files.map((f, i) => i ? f :'
         ' { name: f.name, bytes: f.bytes.slice(0, f.bytes.length >> 1) })'),
        ('an empty file', 'files.map((f, i) => i ? f :'
         ' { name: f.name, bytes: new Uint8Array(0) })'),
    ]

    def test_a_store_damaged_in_any_way_is_drawn_again_and_kept(self):
        with open(os.path.join(SITE, 'soundgen.wasm'), 'rb') as file:
            key = hashlib.sha256(file.read()).hexdigest()
        for why, change in self.DAMAGES:
            with self.subTest(why), Browser(SITE) as browser:
                sounds = self.visit(browser, 'drawn')
                font = read_page_file(browser, '/img/victor28pt.tga')
                self.change(browser, key, change)
                self.assertEqual(self.visit(browser, 'drawn'), sounds)
                self.assertEqual(read_page_file(browser, '/img/victor28pt.tga'), font)
                self.assertEqual(self.visit(browser, 'store'), sounds)

    def change(self, browser, key, files):
        """Changes the files kept under `key` to what the JavaScript expression `files` makes of
        them, from the page, which shares the worker's origin."""
        browser.evaluate('''new Promise((resolve, reject) => {
            const opening = indexedDB.open(%r, 1);
            opening.onerror = () => reject(opening.error);
            opening.onsuccess = () => {
              const writing = opening.result.transaction(%r, "readwrite");
              const store = writing.objectStore(%r);
              const reading = store.get(%r);
              reading.onsuccess = () => {
                const files = reading.result.files;
                store.put({ files: %s }, %r);
              };
              writing.oncomplete = () => { opening.result.close(); resolve(true); };
              writing.onerror = () => reject(writing.error);
            };
          })''' % (self.DATABASE, self.STORE, self.STORE, key, files, key), await_promise=True)

    @staticmethod
    def quota(browser, size):
        """Gives the site's origin a quota of `size` bytes, or the browser's own with None."""
        origin = {'origin': browser.url('').rstrip('/')}
        if size is not None:
            origin['quotaSize'] = size
        browser.send('Storage.overrideQuotaForOrigin', origin)

    def visit(self, browser, came):
        """Loads the page for a few frames; once every sound is in (on a first visit the music
        comes after the run's end) and the worker has done with the store, checks where they
        came from and returns them, by name."""
        browser.open('index.html?frames=5')
        browser.wait_for('window.vorlane.ended && window.vorlane.sounds !== null &&'
                         ' window.vorlane.soundsStored !== null', timeout=30)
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

# What the help's lines say of the options, by the desktop's --help: each option's term, as the
# command line spells it ('--seed N', '--help, -h').
DESKTOP_OPTION = re.compile(r'^  (--[a-z-]+)((?:, -[a-z])?)((?: [A-Z]+)?)  ')

# Words of the desktop's help that only a terminal or a window manager makes sense of.
TERMINAL_ONLY = ('Ctrl-C', 'terminal', 'exit status', 'minimised', 'usage: vorlane', '--',
                 'quit', 'fullscreen')


def address_term(option, alias, value):
    """How the page's address spells an option of the desktop's help: seed=N, mute, help, h."""
    return option[2:] + ('=' + value.strip() if value else '') + alias.replace('-', '')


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
    def test_the_help_shows_whole_in_the_page_in_the_addresss_terms(self):
        desktop = subprocess.run([PROGRAM, '--help'], capture_output=True, text=True,
                                 timeout=30, check=False)
        self.assertEqual(desktop.returncode, 0, desktop.stderr)
        # The desktop's options, but full screen, which a page cannot start in.
        terms = [address_term(*found.groups()) for found in
                 map(DESKTOP_OPTION.match, desktop.stdout.splitlines())
                 if found and found.group(1) != '--fullscreen']
        self.assertIn('seed=N', terms)
        self.assertIn('replay=FILE', terms)
        for name in ('help', 'h'):
            with self.subTest(name=name), Browser(SITE) as browser:
                browser.open('index.html?' + name)
                browser.wait_for('window.vorlane.ended', timeout=30)
                run = browser.evaluate('window.vorlane')
                self.assertEqual(run['status'], 0, run['errors'])
                shown = browser.evaluate('document.getElementById("message").textContent')
                self.assertEqual(shown, '\n'.join(run['output']))
                self.assertIn("page's address", shown)
                lines = shown.split('\n')
                for term in terms:
                    self.assertTrue([line for line in lines if line.startswith('  ' + term)],
                                    term + ' in\n' + shown)
                for words in TERMINAL_ONLY:
                    self.assertNotIn(words, shown)
                # The keys, the pad and the touch controls, as on the desktop but Esc.
                for heading in ('Keys:', 'Gamepad:', 'Touch:'):
                    self.assertIn(heading, lines)
                self.assertIn('  Esc       pause, and resume', lines)
                # The touch controls' rows are the README's, which DocsTest holds to the table.
                touch = lines.index('Touch:')
                rows = [[cell.strip() for cell in row.split('  ') if cell.strip()]
                        for row in lines[touch + 1:lines.index('', touch)]]
                self.assertEqual(rows, readme_touch_rows())
                box = browser.evaluate('''((m, box) => {
                    const style = getComputedStyle(m), rect = box.getBoundingClientRect();
                    const before = box.scrollTop;
                    return { lines: m.scrollHeight / parseFloat(style.lineHeight),
                             inside: rect.top >= 0 && rect.left >= 0 && rect.bottom <= innerHeight
                                     && rect.right <= innerWidth,
                             scrolls: box.scrollHeight > box.clientHeight, before: before,
                             focused: document.activeElement.id };
                  })(document.getElementById("message"), document.getElementById("ending"))''')
                # No line broken in two, and the whole box in the window, from its first line;
                # Play again focused, and the keys scroll the words above it.
                self.assertAlmostEqual(box['lines'], len(lines), delta=0.5)
                self.assertTrue(box['inside'], box)
                self.assertTrue(box['scrolls'], box)
                self.assertEqual(box['before'], 0, box)
                self.assertEqual(box['focused'], 'again')
                browser.scroll_by_key('ArrowDown',
                                      'document.getElementById("ending").scrollTop > 0')
                self.assertEqual(browser.errors(), [])

    def test_a_mistyped_option_is_refused_pointing_to_the_help_in_the_address(self):
        for address, line in (
                ('sed=2', 'vorlane: unknown option sed (see ?help)'),
                ('mute=yes', 'vorlane: mute takes no value (see ?help)'),
                ('seed=two', 'vorlane: seed=N needs a whole number from 0 to 4294967295 '
                             '(see ?help)')):
            with self.subTest(address), Browser(SITE) as browser:
                browser.open('index.html?' + address)
                browser.wait_for('window.vorlane.ended', timeout=30)
                run = browser.evaluate('window.vorlane')
                shown = browser.evaluate('document.getElementById("message").textContent')
                self.assertEqual((run['status'], run['errors'], shown), (2, [line], line))
                self.assertEqual(browser.evaluate('document.activeElement.id'), 'again')


# What the page shows at a run's end: each element of the page's own, and whether it is
# rendered at all.
SHOWN = '''["canvas", "fullscreen", "ending", "again"].map((id) => {
    const element = document.getElementById(id);
    return [id, element.getClientRects().length > 0 && getComputedStyle(element).visibility
                === "visible"];
  })'''


class DesktopWindow:
    """The desktop program running with `options` in its window on a display of its own, which
    a test presses keys in (xdotool) and grabs pictures of (ImageMagick's import), as a player's
    keyboard and eyes would."""

    def __init__(self, options):
        self.display = Xvfb()
        environment = dict(os.environ, DISPLAY=self.display.display, SDL_AUDIODRIVER='dummy')
        self.environment = environment
        self.process = subprocess.Popen([PROGRAM] + options, env=environment,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        found = subprocess.run(['xdotool', 'search', '--sync', '--name', GAME_TITLE],
                               env=environment, capture_output=True, text=True, timeout=30,
                               check=True)
        self.window = found.stdout.split()[0]
        # Without a window manager the window may stick out of the screen, where import cannot
        # read it.
        subprocess.run(['xdotool', 'windowmove', '--sync', self.window, '0', '0'],
                       env=environment, capture_output=True, timeout=30, check=True)

    def grab(self):
        return subprocess.run(['import', '-window', self.window, 'PNG24:-'], env=self.environment,
                              capture_output=True, timeout=30, check=True).stdout

    def press(self, key):
        subprocess.run(['xdotool', 'key', '--window', self.window, key], env=self.environment,
                       capture_output=True, timeout=30, check=True)

    def close(self):
        self.process.terminate()
        self.process.communicate(timeout=30)
        self.display.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def wait_for_picture(grab, test, timeout=10.0):
    """The first picture grab() gives that passes test, within the timeout, or None."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        picture = grab()
        if test(picture):
            return picture
        time.sleep(0.02)
    return None


def title_muted_and_paused(grab, press):
    """What a player sees of the title, as PNGs: standing still; with M's notice over it, and
    once it has gone; paused; with M's notice on the pause screen, and once it has gone. And how
    long each notice lasted. press(key) presses 'm' or 'p'."""
    time.sleep(0.5)
    seen, lasted = {'title': grab()}, []
    for key, before, name in (('', 'title', 'title'), ('p', 'title', 'paused')):
        if key:
            press(key)
            seen[name] = wait_for_picture(grab, lambda p, b=seen[before]: p != b)
            time.sleep(0.3)
        press('m')
        seen[name + ' noticed'] = wait_for_picture(grab, lambda p, b=seen[name]: p != b)
        start = time.monotonic()
        seen[name + ' gone'] = wait_for_picture(grab, lambda p, b=seen[name + ' noticed']: p != b)
        lasted.append(time.monotonic() - start)
    return seen, lasted


def masked(png, box):
    """A picture's rows of RGBA with a box of it (left, top, right, bottom) blacked out."""
    _, _, rows = decode_png(png)
    left, top, right, bottom = box
    rows = [bytearray(row) for row in rows]
    for row in rows[top:bottom]:
        row[4 * left:4 * right] = bytes(4 * (right - left))
    return rows


def grey_in(png, box):
    """How many pixels of a box are neither black nor bright: what a sign's band, black under
    white strokes, lets through of the picture behind it."""
    _, _, rows = decode_png(png)
    left, top, right, bottom = box
    return sum(1 for row in rows[top:bottom] for x in range(4 * left, 4 * right, 4)
               if 0 < row[x] <= 200)


class Notice(unittest.TestCase):
    # The pause sign's band at 800 x 600, as the desktop draws it: the page's sign names no key
    # to quit by (a page has nothing to quit to), so its band is narrower, within this one.
    PAUSE_BAND = (208, 69, 593, 103)
    PAGE_PAUSE_BAND = (268, 69, 533, 103)

    def test_the_mute_keys_notice_and_the_pause_screen_are_the_desktops(self):
        # The title stands still, so what changes on it is the notice, and the pause.
        with DesktopWindow([]) as desktop:
            expected, _ = title_muted_and_paused(desktop.grab, desktop.press)
        with Browser(SITE) as browser:
            browser.open('index.html')
            browser.wait_for('document.title === %r' % GAME_TITLE, timeout=30)
            canvas_alone(browser)
            keys = {'m': 'KeyM', 'p': 'KeyP'}
            seen, lasted = title_muted_and_paused(browser.screenshot,
                                                  lambda key: browser.key(keys[key]))
            self.assertEqual(browser.errors(), [])
        for name, picture in expected.items():
            with self.subTest(picture=name):
                self.assertIsNotNone(picture, 'not seen on the desktop')
                self.assertIsNotNone(seen[name], 'not seen in the page')
                if not name.startswith('paused'):
                    assert_alike(self, seen[name], picture)
                    continue
                # Paused: the same pixels but for the sign's words, on a band that hides the
                # title's letters behind it.
                differing, most = rows_differences(masked(seen[name], self.PAUSE_BAND),
                                                   masked(picture, self.PAUSE_BAND))
                self.assertLessEqual(most, MOST_TEXT_DIFFERENCE, '%d pixels differ' % differing)
                self.assertLessEqual(differing, MOST_DIFFERING_SHARE * 800 * 600)
                self.assertEqual(grey_in(seen[name], self.PAGE_PAUSE_BAND), 0)
                self.assertIsNotNone(Sizes.sign(seen[name]), 'no pause sign')
        # Each notice went after two seconds, leaving the picture as it was.
        for name in ('title', 'paused'):
            self.assertEqual(pixels(seen[name + ' gone']), pixels(seen[name]))
        for seconds in lasted:
            self.assertGreater(seconds, 1.5)
            self.assertLess(seconds, 6)

    def test_a_page_started_muted_shows_nothing_until_m(self):
        pictures = {}
        for address in ('index.html', 'index.html?mute'):
            with Browser(SITE) as browser:
                browser.open(address)
                browser.wait_for('document.title === %r' % GAME_TITLE, timeout=30)
                canvas_alone(browser)
                time.sleep(0.5)
                pictures[address] = browser.screenshot()
                if address.endswith('mute'):
                    browser.key('KeyM')
                    noticed = wait_for_picture(browser.screenshot,
                                               lambda p: p != pictures['index.html?mute'])
        self.assertEqual(pixels(pictures['index.html?mute']), pixels(pictures['index.html']))
        self.assertIsNotNone(noticed, 'M showed nothing')


class Ending(unittest.TestCase):
    def test_esc_twice_in_the_page_pauses_and_resumes_and_never_ends_the_run(self):
        with Browser(SITE) as browser:
            browser.open('index.html?seed=3')
            browser.wait_for('document.title === %r' % GAME_TITLE, timeout=30)
            canvas_alone(browser)
            browser.key('Space')
            time.sleep(0.5)
            playing = browser.screenshot()
            # Each picture waited for as long as a loaded machine may take to draw it.
            def comes(dimmed):
                return wait_for_picture(browser.screenshot,
                                        lambda p: self.dimmed(p, playing) == dimmed, 20)
            browser.key('Escape')
            paused = comes(True)
            # Paused under the sign: the picture dimmed, the sign's white strokes over it.
            self.assertIsNotNone(paused, 'Esc did not pause the game')
            self.assertIsNotNone(Sizes.sign(paused))
            browser.key('Escape')
            self.assertIsNotNone(comes(False), 'Esc did not resume the game')
            self.assertFalse(browser.evaluate('window.vorlane.ended'))
            # And again: Esc pauses the game it resumed.
            browser.key('Escape')
            again = comes(True)
            self.assertIsNotNone(again, 'Esc did not pause the game it resumed')
            self.assertIsNotNone(Sizes.sign(again))
            self.assertFalse(browser.evaluate('window.vorlane.ended'))
            self.assertEqual(browser.errors(), [])

    @staticmethod
    def dimmed(picture, playing):
        """Whether a screenshot is the paused picture of the game `playing` showed."""
        return Keys.brightness(pixels(picture)) < 0.6 * Keys.brightness(pixels(playing))

    def test_a_run_that_ends_shows_its_words_alone_and_play_again_starts_a_new_run(self):
        # Ended by its frames, by its replay's end, or refused before it starts; Play again
        # opens the page afresh, without what ended it, muted still if it was and not refused.
        with open(os.path.join(REPLAYS, 'turnsAndShots.rpl'), 'rb') as file:
            replay = first_frames(file.read(), 30)
        for address, words, again in (
                ('frames=30&mute', 'The game has ended.', '?mute'),
                ('replay=one.rpl', 'The game has ended.', ''),
                ('frames=0&mute', 'vorlane: frames=N needs a whole number of frames, 1 or more '
                                  '(see ?help)', '')):
            with self.subTest(address), SiteFolder({'one.rpl': replay}) as site, \
                    Browser(site) as browser:
                browser.open('index.html?' + address)
                browser.wait_for('window.vorlane.ended', timeout=30)
                time.sleep(0.3)
                shown = browser.evaluate('document.getElementById("message").textContent')
                self.assertEqual(shown, words)
                self.assertEqual(dict(browser.evaluate(SHOWN)), {
                    'canvas': False, 'fullscreen': False, 'ending': True, 'again': True})
                self.assertEqual(browser.evaluate('document.activeElement.id'), 'again')
                self.assertEqual(browser.evaluate('document.activeElement.textContent'),
                                 'Play again')
                # Nothing but the box is lit: no picture of the game behind it or around it.
                box = browser.evaluate('(r => [Math.floor(r.left), Math.floor(r.top),'
                                       ' Math.ceil(r.right), Math.ceil(r.bottom)])(document.'
                                       'getElementById("ending").getBoundingClientRect())')
                width, height, rows = decode_png(browser.screenshot())
                left, top, right, bottom = lit_box(width, height, rows)
                self.assertGreaterEqual((left, top), tuple(box[:2]))
                self.assertLessEqual((right, bottom), (box[2], box[3]))
                # Enter on the focused button plays again.
                loads = browser.loads
                browser.key('Enter')
                browser.wait_for('document.readyState === "complete" && '
                                 'location.search === %r' % again, timeout=30)
                browser.wait_for('document.title === %r' % GAME_TITLE, timeout=30)
                self.assertGreater(browser.loads, loads)
                time.sleep(1)
                self.assertFalse(browser.evaluate('window.vorlane.ended'))
                self.assertEqual(dict(browser.evaluate(SHOWN))['canvas'], True)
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


def first_frames(recording, count):
    """A replay of the first `count` frames of another, as a run stopped then would leave it."""
    head, body = recording.split(b'\nframes\n', 1)
    at = 0
    for _ in range(count):
        at += 10 + body[at + 9]
    return head + b'\nframes\n' + body[:at]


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
            self.assertTrue(self.wait_for_dimmed(browser, playing, False), 'P did not resume')
            # Esc pauses and resumes, as P does: a page has nothing to quit to.
            browser.key('Escape')
            self.assertTrue(self.wait_for_dimmed(browser, playing), 'Esc did not pause the game')
            browser.key('Escape')
            self.assertTrue(self.wait_for_dimmed(browser, playing, False), 'Esc did not resume')
            self.assertFalse(browser.evaluate('window.vorlane.ended'))
            # The recording so far ends at a whole frame.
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
            # Some 50 frames before the tab is left, the rest after it.
            browser.open('index.html?seed=3&record=tab.rpl&screenshot=tab.png&frames=150')
            browser.wait_for('document.title === %r' % GAME_TITLE, timeout=30)
            browser.key('Space')
            time.sleep(0.5)
            browser.lose_focus()
            time.sleep(3)
            browser.gain_focus()
            time.sleep(0.5)
            # Paused by the tab left; P resumes, and the run ends by its frames.
            browser.key('KeyP')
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

    def wait_for_dimmed(self, browser, playing, dimmed=True):
        """Whether the picture comes to be dimmed against `playing` (or, with dimmed False, to
        be no longer dimmed) within a time that a loaded machine is given."""
        return wait_for_picture(lambda: pixels(browser.screenshot()),
                                lambda p: self.dimmed(p, playing) == dimmed, 20) is not None



WEB_SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'engine',
                          'platform', 'web')


def rebuild_worker(site):
    """Makes the site's service worker again over what `site` holds now, as the build does."""
    subprocess.run(['cmake', '-DFOLDER=' + site,
                    '-DTEMPLATE=' + os.path.join(WEB_SOURCE, 'page', 'sw.js.in'),
                    '-P', os.path.join(WEB_SOURCE, 'site-worker.cmake')], check=True, timeout=60)
    with open(os.path.join(site, 'sw.js'), encoding='utf-8') as file:
        return re.search(r'const Build = "([^"]+)"', file.read()).group(1)


# The service worker the page runs once it is active, and the caches of the site's origin.
WORKER_READY = '''navigator.serviceWorker.ready.then((r) => r.active.state === "activated" ?
  r.active.state : new Promise((done) => r.active.addEventListener("statechange",
                                                                  () => done(r.active.state))))'''
CACHES = 'caches.keys()'


class App(unittest.TestCase):
    def test_the_manifest_parses_and_names_icons_of_its_sizes(self):
        with Browser(SITE) as browser:
            browser.open('index.html?frames=1')
            address = browser.evaluate('document.querySelector("link[rel=manifest]").href')
            with urllib.request.urlopen(address, timeout=10) as answer:
                manifest = json.loads(answer.read())
            self.assertEqual(manifest['name'], 'Vorlane Homage')
            self.assertIn(manifest['display'], ('fullscreen', 'standalone'))
            self.assertEqual(manifest['orientation'], 'landscape')
            black = browser.evaluate('getComputedStyle(document.body).backgroundColor')
            self.assertEqual(black, 'rgb(0, 0, 0)')
            self.assertEqual((manifest['theme_color'], manifest['background_color']),
                             ('#000000', '#000000'))
            # The start is the page itself.
            start = urllib.parse.urljoin(address, manifest['start_url'])
            with urllib.request.urlopen(start, timeout=10) as answer:
                self.assertIn(b'<canvas id="canvas">', answer.read())
            sizes = set()
            for icon in manifest['icons']:
                with self.subTest(icon=icon['src']):
                    with urllib.request.urlopen(urllib.parse.urljoin(address, icon['src']),
                                                timeout=10) as answer:
                        self.assertEqual(answer.headers['Content-Type'], icon['type'])
                        width, height, _ = decode_png(answer.read())
                    self.assertEqual('%dx%d' % (width, height), icon['sizes'])
                    sizes.add(width)
            self.assertLessEqual({192, 512}, sizes)

    def test_after_one_visit_the_game_starts_and_plays_without_the_network(self):
        with Browser(SITE) as browser:
            browser.open('index.html?seed=3')
            self.assertEqual(browser.evaluate(WORKER_READY, await_promise=True), 'activated')
            address = browser.url('index.html?seed=3')
            browser.server.close()
            browser.server = None
            browser.open(address)
            browser.wait_for('document.title === %r' % GAME_TITLE, timeout=30)
            canvas_alone(browser)
            time.sleep(0.5)
            # The title has nothing at the picture's left edge; a game, its playfield's border.
            self.assertEqual(lit_columns(browser.screenshot(), 0, 20), 0)
            browser.key('Space')
            time.sleep(1)
            self.assertGreater(lit_columns(browser.screenshot(), 0, 20), 100)
            self.assertFalse(browser.evaluate('window.vorlane.ended'))
            self.assertEqual(browser.errors(), [])

    def test_a_new_build_is_played_at_the_next_visit_and_kept_in_place_of_the_old(self):
        with open(os.path.join(SITE, 'page.js'), 'rb') as file:
            page = file.read()
        with SiteFolder({'page.js': page}) as site, Browser(site) as browser:
            first = rebuild_worker(site)
            browser.open('index.html')
            self.assertEqual(browser.evaluate(WORKER_READY, await_promise=True), 'activated')
            self.assertEqual(browser.evaluate(CACHES, await_promise=True), [first])
            self.assertIsNone(browser.evaluate('window.rebuilt'))
            with open(os.path.join(site, 'page.js'), 'ab') as file:
                file.write(b'\nwindow.rebuilt = true;\n')
            second = rebuild_worker(site)
            self.assertNotEqual(second, first)
            browser.open('index.html')
            self.assertTrue(browser.evaluate('window.rebuilt'))
            # Its worker installed, and the old one's cache gone.
            deadline = time.monotonic() + 30
            while browser.evaluate(CACHES, await_promise=True) != [second]:
                self.assertLess(time.monotonic(), deadline, 'the new build is not kept')
                time.sleep(0.1)
            # Without the network, the new build's files.
            address = browser.url('index.html')
            browser.server.close()
            browser.server = None
            browser.open(address)
            browser.wait_for('document.title === %r' % GAME_TITLE, timeout=30)
            self.assertTrue(browser.evaluate('window.rebuilt'))
            self.assertEqual(browser.errors(), [])

    def test_the_screen_is_kept_awake_in_a_game_and_let_sleep_on_the_title_paused_and_hidden(
            self):
        with Browser(SITE) as browser:
            browser.open('index.html?seed=3')
            browser.wait_for('document.title === %r' % GAME_TITLE, timeout=30)
            time.sleep(1)
            self.assertFalse(browser.evaluate('window.vorlane.awake'), 'awake on the title')
            browser.key('Space')
            browser.wait_for('window.vorlane.awake', timeout=20)
            browser.key('KeyP')
            browser.wait_for('!window.vorlane.awake', timeout=20)
            browser.key('KeyP')
            browser.wait_for('window.vorlane.awake', timeout=20)
            browser.lose_focus()
            browser.wait_for('!window.vorlane.awake', timeout=20)
            # Back, but paused by the tab left.
            browser.gain_focus()
            time.sleep(1)
            self.assertFalse(browser.evaluate('window.vorlane.awake'))
            browser.key('KeyP')
            browser.wait_for('window.vorlane.awake', timeout=20)
            self.assertEqual(browser.errors(), [])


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
            time.sleep(0.3)
            # Still going: the recording so far ends at a whole frame.
            run = browser.evaluate('window.vorlane')
            self.assertFalse(run['ended'], run['errors'])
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
            # The recording is written through, frame by frame, as the run goes on.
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
                        % TOUCH_PLACES, timeout=20)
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
                self.assertTrue(self.wait_for_dimmed(browser, playing, False),
                                'the game did not resume')
                # The recording is written through, frame by frame, as the run goes on.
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
            # The recording is written through, frame by frame, as the run goes on.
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
            # The recording is written through, frame by frame, as the run goes on.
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
                browser.wait_for('%s === "running"' % state, timeout=20)

    def test_a_game_played_by_touch_replays_on_the_desktop_to_its_picture(self):
        with Browser(SITE) as browser:
            open_touch_page(browser, (390, 844, 2),
                            '?seed=5&frames=480&record=touch.rpl&screenshot=touch.png')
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
            # The pause button resumes, and the run ends by its frames.
            browser.tap(*at['pause'])
            browser.wait_for('window.vorlane.ended', timeout=30)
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

    def test_a_game_is_played_to_its_end_by_touch_and_a_tap_starts_another(self):
        # Time goes by a fixed step, as fast as frames draw, so the ships' lives pass in seconds.
        with Browser(SITE) as browser:
            open_touch_page(browser, (390, 844, 1), '?seed=1&fixed-dt=0.05&record=over.rpl')
            places = browser.evaluate(TOUCH_PLACES)
            at = {name: centre(place) for name, place in places['places'].items()}
            self.assertTrue(self.wait_for_big_words(browser, True), 'no title')
            browser.tap(*self.picture_centre(browser))
            self.assertTrue(self.wait_for_big_words(browser, False), 'the tap started no game')
            # Thrust held: each ship flies into the rocks, and the last one's end is the game's.
            browser.touch({1: at['up']})
            self.assertTrue(self.wait_for_big_words(browser, True, timeout=90), 'no game over')
            browser.touch({})
            time.sleep(0.3)
            browser.tap(*self.picture_centre(browser))
            self.assertTrue(self.wait_for_big_words(browser, False), 'the tap started no game')
            changes = replay_changes(read_page_file(browser, 'over.rpl'))
        starts = [(source, down) for _, button, source, down in changes if button == self.START]
        self.assertEqual(starts, [(self.TOUCH, True), (self.TOUCH, False)] * 2)

    def wait_for_big_words(self, browser, shown, timeout=15.0):
        """Waits until the band of the picture where the title's and GAME OVER's large letters
        stand is lit by them (`shown`), or holds none (a game in play, where a rock passing
        lights little of it)."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            width, height, rows = self.picture_of(browser)
            band = rows[int(height * 0.22):int(height * 0.37)]
            columns = range(4 * int(width * 0.1), 4 * int(width * 0.9), 4)
            lit = sum(1 for row in band for x in columns if row[x] > 160)
            share = lit / max(1, len(band) * int(width * 0.8))
            if (share > 0.06) == shown:
                return True
            time.sleep(0.2)
        return False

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

    def wait_for_dimmed(self, browser, playing, dimmed=True):
        """As Keys.wait_for_dimmed, on the picture without the controls."""
        return wait_for_picture(lambda: self.picture_of(browser),
                                lambda p: self.dimmed(p, playing) == dimmed, 20) is not None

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
