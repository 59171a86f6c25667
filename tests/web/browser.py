#!/usr/bin/env python3
"""Drives headless Chromium for the browser tests, with Python's standard library alone.

Browser(site) serves the folder `site` over HTTP on 127.0.0.1 (a free port, from a thread) and
starts Debian's Chromium headless with a fresh profile in a temporary folder, speaking the
DevTools protocol over --remote-debugging-pipe: JSON messages separated by NUL bytes, commands
on the browser's fd 3 and answers and events on its fd 4, so no port is opened for DevTools.
WebGL runs on SwiftShader, Chromium's own software renderer, so no GPU is needed and every
machine draws the same pixels.

    with Browser('build-web/site') as browser:
        browser.open('index.html?seed=2&frames=600')
        browser.key('Space')
        browser.wait_for('window.frameCount >= 600', timeout=20)
        assert not browser.errors(), browser.log_text()
        png = browser.screenshot()

Every wait has a timeout; a Chromium that dies or hangs fails the call with the end of its
own log. Leaving the `with` block closes the browser, and kills its whole process group when
it does not close by itself, so no Chromium process outlives the test. Should the test's
process be killed outright, Chromium sees its DevTools pipe close and quits on its own.

From the command line, to try a page by hand:

    python3 tests/web/browser.py SITE_FOLDER 'index.html?seed=2' --wait 'window.ready' \
        --screenshot out.png
"""

import argparse
import atexit
import base64
import collections
import http.server
import json
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

CHROMIUM_CANDIDATES = (
    # Debian's /usr/bin/chromium is a shell script that adds flags of its own (remote
    # extensions, Google's API keys) and then runs this binary; the tests want only theirs.
    '/usr/lib/chromium/chromium',
    '/usr/bin/chromium',
)

# Why each flag is there:
CHROMIUM_FLAGS = (
    '--headless=new',
    '--remote-debugging-pipe',
    # WebGL on SwiftShader, Chromium's software Vulkan under ANGLE, whatever GPU the machine
    # has: the same renderer, and so the same pixels, everywhere. Headless Chromium picks it by
    # itself where there is no GPU; these make it so where there is one, and let WebGL use it
    # where Chromium would otherwise refuse a software fallback for WebGL.
    '--use-angle=swiftshader',
    '--enable-unsafe-swiftshader',
    # A fresh profile every time asks nothing and shows nothing on its first run.
    '--no-first-run',
    '--no-default-browser-check',
    '--disable-default-apps',
    '--disable-extensions',
    '--disable-component-extensions-with-background-pages',
    '--disable-sync',
    '--password-store=basic',
    # Nothing is fetched from outside: no background requests, component updates, crash or
    # usage reports, network time.
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-domain-reliability',
    '--disable-breakpad',
    '--metrics-recording-only',
    '--no-pings',
    '--disable-features=Translate,OptimizationHints,MediaRouter,DialMediaRouteProvider,'
    'AutofillServerCommunication,NetworkTimeServiceQuerying',
    # Chromium still asks for component updates and the signed-in accounts now and then,
    # whatever the flags: those requests, and any other that is not for 127.0.0.1, fail at
    # resolving the host, on this machine.
    '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1',
    # Chromium's prompts (e.g. "this site wants to download several files") would block.
    '--deny-permission-prompts',
)

DEFAULT_TIMEOUT = 30.0

# What a real keyboard sends for each key the game reads: the DOM `key`, the DOM `code`, the
# Windows virtual key code (the legacy keyCode/which) and the text a keypress carries, if any.
Key = collections.namedtuple('Key', 'key code keycode text')
KEYS = {
    'ArrowUp': Key('ArrowUp', 'ArrowUp', 38, ''),
    'ArrowDown': Key('ArrowDown', 'ArrowDown', 40, ''),
    'ArrowLeft': Key('ArrowLeft', 'ArrowLeft', 37, ''),
    'ArrowRight': Key('ArrowRight', 'ArrowRight', 39, ''),
    'Space': Key(' ', 'Space', 32, ' '),
    'Enter': Key('Enter', 'Enter', 13, '\r'),
    'Escape': Key('Escape', 'Escape', 27, ''),
    'Pause': Key('Pause', 'Pause', 19, ''),
    'F11': Key('F11', 'F11', 122, ''),
}
# Letters unshifted, as the game's keys R, P and M are pressed: KeyR gives key 'r', keyCode 82.
KEYS.update({'Key' + c: Key(c.lower(), 'Key' + c, ord(c), c.lower())
             for c in 'ABCDEFGHIJKLMNOPQRSTUVWXYZ'})

# One message from the page: level is 'error', 'warning', 'info', 'log', 'debug' or
# 'verbose'; source says where it came from ('console-api' for console.*, 'exception' for an
# uncaught exception or rejected promise, else what Chromium's Log names: 'network', ...).
Message = collections.namedtuple('Message', 'level source text')

# A file the page offered for saving: the name it suggested and what was in it.
Download = collections.namedtuple('Download', 'name data')

# console.* calls by type, to the levels Chromium's own log uses.
CONSOLE_LEVELS = {'error': 'error', 'assert': 'error', 'warning': 'warning', 'debug': 'debug',
                  'info': 'info', 'trace': 'verbose'}


# The driver's own watch on the page's focus and visibility, in a JavaScript world of its own
# beside the page's (same document, other globals), so the page sees nothing of it. It reports
# each change through a binding that only that world has.
WATCH_WORLD = 'browser.py'
WATCH_BINDING = 'browserPyWatch'
WATCH_SCRIPT = '''
addEventListener('blur', event => { if (event.target === window) %(binding)s('blur'); });
addEventListener('focus', event => { if (event.target === window) %(binding)s('focus'); });
document.addEventListener('visibilitychange', () => %(binding)s(document.visibilityState));
''' % {'binding': WATCH_BINDING}


class BrowserError(Exception):
    """Chromium failed, died, or did not answer in time."""


class JavaScriptError(BrowserError):
    """A script evaluated in the page threw."""


def find_chromium():
    for path in CHROMIUM_CANDIDATES:
        if os.access(path, os.X_OK):
            return path
    raise BrowserError('no Chromium: install the chromium package (scripts/install-deps.sh test)')


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        '.wasm': 'application/wasm',
        '.js': 'text/javascript',
        '.mjs': 'text/javascript',
        '.html': 'text/html',
        '.data': 'application/octet-stream',
        '.json': 'application/json',
        '.png': 'image/png',
        '.wav': 'audio/wav',
    }

    def end_headers(self):
        # A file rebuilt between two loads in one browser is fetched anew.
        self.send_header('Cache-Control', 'no-store')
        super().end_headers()

    def do_GET(self):
        route = self.server.routes.get(self.path.split('?', 1)[0])
        if route is None:
            super().do_GET()
        else:
            route(self)

    def log_request(self, code='-', size='-'):
        self.server.requests.append(self.requestline)

    def log_message(self, format, *args):  # pylint: disable=redefined-builtin
        pass

    def handle(self):
        # A browser closing while a request is under way is no error of the page's.
        try:
            super().handle()
        except (ConnectionError, BrokenPipeError):
            pass


class SiteServer:
    """A folder served over HTTP on 127.0.0.1, on a port the system picks, from a thread.
    `routes` maps a path ('/big.rpl') to a function that answers a GET of it itself, given the
    request's handler, as a server of another kind would."""

    def __init__(self, folder, routes=None):
        handler = lambda *args, **kwargs: _QuietHandler(*args, directory=folder, **kwargs)
        self.httpd = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
        self.httpd.daemon_threads = True
        self.httpd.requests = []
        self.httpd.routes = dict(routes or {})
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever,
                                       kwargs={'poll_interval': 0.1}, name='site-server',
                                       daemon=True)
        self.thread.start()

    def url(self, path):
        return 'http://127.0.0.1:%d/%s' % (self.port, path.lstrip('/'))

    def requests(self):
        """The request lines served so far, e.g. 'GET /index.html?seed=2 HTTP/1.1'."""
        return list(self.httpd.requests)

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()
        self.thread.join(5)


class _Pipe:
    """The DevTools connection: NUL-separated JSON both ways, answers matched to commands by id,
    events handed to a listener from a reader thread."""

    def __init__(self, write_fd, read_fd, on_event):
        self.write_fd = write_fd
        self.read_fd = read_fd
        self.on_event = on_event
        self.lock = threading.Condition()
        self.write_lock = threading.Lock()
        self.next_id = 0
        self.answers = {}
        self.closed = None  # why the pipe closed, once it has
        self.reader = threading.Thread(target=self._read, name='devtools-pipe', daemon=True)
        self.reader.start()

    def _read(self):
        pending = b''
        why = 'Chromium closed its DevTools pipe'
        try:
            while True:
                chunk = os.read(self.read_fd, 1 << 20)
                if not chunk:
                    break
                pending += chunk
                if b'\0' not in chunk:
                    continue
                *messages, pending = pending.split(b'\0')
                for raw in messages:
                    message = json.loads(raw)
                    if 'id' in message:
                        with self.lock:
                            self.answers[message['id']] = message
                            self.lock.notify_all()
                    else:
                        self.on_event(message)
        except Exception as error:  # pylint: disable=broad-except
            why = 'the DevTools pipe failed: %r' % error
        finally:
            with self.lock:
                self.closed = why
                self.lock.notify_all()

    def send(self, method, params=None, session=None, timeout=DEFAULT_TIMEOUT):
        with self.lock:
            if self.closed:
                raise BrowserError('%s: %s' % (method, self.closed))
            self.next_id += 1
            number = self.next_id
        message = {'id': number, 'method': method, 'params': params or {}}
        if session:
            message['sessionId'] = session
        data = json.dumps(message).encode() + b'\0'
        try:
            with self.write_lock:
                while data:
                    data = data[os.write(self.write_fd, data):]
        except OSError as error:
            raise BrowserError('%s: cannot write to Chromium: %s' % (method, error)) from error
        deadline = time.monotonic() + timeout
        with self.lock:
            while number not in self.answers:
                left = deadline - time.monotonic()
                if self.closed:
                    raise BrowserError('%s: %s' % (method, self.closed))
                if left <= 0:
                    raise BrowserError('%s: no answer from Chromium in %.1f s' % (method, timeout))
                self.lock.wait(left)
            answer = self.answers.pop(number)
        if 'error' in answer:
            raise BrowserError('%s: %s' % (method, answer['error'].get('message', answer['error'])))
        return answer.get('result', {})

    def close(self):
        # Chromium has gone: the reader has seen the pipe's end, or soon will.
        self.reader.join(5)
        for fd in (self.write_fd, self.read_fd):
            os.close(fd)


class Browser:
    """Headless Chromium on one page, with the folder `site` (if given) served to it.

    width, height and scale set the viewport (scale is the device pixel ratio). Extra Chromium
    flags go in `flags`; `routes` are the server's own answers to some paths (SiteServer). Console messages and uncaught exceptions are kept from the latest
    open() on."""

    def __init__(self, site=None, width=800, height=600, scale=1, flags=(), chromium=None,
                 timeout=DEFAULT_TIMEOUT, routes=None):
        self.site = site
        self.routes = routes
        self.size = (width, height, scale)
        self.flags = tuple(flags)
        self.chromium = chromium or find_chromium()
        self.timeout = timeout
        self.server = None
        self.process = None
        self.pipe = None
        self.session = None
        self.target = None
        self.other_target = None
        self.folder = None
        self.stderr = None
        self.events = threading.Condition()
        self.messages = []
        self.loads = 0
        self.focus_changes = []  # 'blur', 'focus', 'hidden', 'visible' as the page saw them
        self.downloads = collections.OrderedDict()  # guid -> [name, state]
        self.taken_downloads = set()
        self.fingers = {}  # id -> (x, y): the fingers on an emulated touch screen

    # Starting and stopping.

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.close()

    def start(self):
        try:
            self._start()
        except BaseException:
            self.close()
            raise

    def _start(self):
        if self.site is not None:
            if not os.path.isdir(self.site):
                raise BrowserError('no such folder to serve: %s' % self.site)
            self.server = SiteServer(self.site, self.routes)
        self.folder = tempfile.mkdtemp(prefix='vorlane-chromium-')
        self.download_folder = os.path.join(self.folder, 'downloads')
        os.mkdir(self.download_folder)
        self.stderr = open(os.path.join(self.folder, 'chromium.log'), 'w+b')
        width, height, _ = self.size
        flags = list(CHROMIUM_FLAGS)
        flags.append('--user-data-dir=' + os.path.join(self.folder, 'profile'))
        flags.append('--window-size=%d,%d' % (width, height))
        if os.geteuid() == 0:
            # Chromium's sandbox refuses to run as root, as CI does.
            flags.append('--no-sandbox')
        flags.extend(self.flags)
        # Chromium keeps its crash database and a few caches under the home folder, whatever
        # the profile: they go in the temporary folder too, so no run leaves anything behind or
        # shares anything with another run.
        environment = dict(os.environ, HOME=self.folder,
                           XDG_CONFIG_HOME=os.path.join(self.folder, 'config'),
                           XDG_CACHE_HOME=os.path.join(self.folder, 'cache'))
        commands_read, commands_write = os.pipe()
        answers_read, answers_write = os.pipe()
        try:
            # Chromium reads commands on fd 3 and writes on fd 4. The pipe ends go in as stdin
            # and stdout, which subprocess places safely, and the shell moves them to 3 and 4
            # as it replaces itself with Chromium (same pid). A session of its own makes
            # Chromium and every process it starts one process group, to kill at once.
            self.process = subprocess.Popen(
                ['/bin/sh', '-c', 'exec "$0" "$@" 3<&0 4>&1 0</dev/null 1>&2', self.chromium,
                 *flags, 'about:blank'],
                stdin=commands_read, stdout=answers_write, stderr=self.stderr,
                start_new_session=True, env=environment)
        finally:
            os.close(commands_read)
            os.close(answers_write)
        atexit.register(self.close)
        self.pipe = _Pipe(commands_write, answers_read, self._event)
        self.send('Browser.setDownloadBehavior', {
            'behavior': 'allowAndName', 'downloadPath': self.download_folder,
            'eventsEnabled': True}, browser=True)
        targets = self.send('Target.getTargets', browser=True)['targetInfos']
        pages = [target['targetId'] for target in targets if target['type'] == 'page']
        self.target = pages[0] if pages else self.send('Target.createTarget', {
            'url': 'about:blank'}, browser=True)['targetId']
        self.session = self.send('Target.attachToTarget', {
            'targetId': self.target, 'flatten': True}, browser=True)['sessionId']
        for domain in ('Page', 'Runtime', 'Log'):
            self.send(domain + '.enable')
        self.send('Runtime.addBinding', {'name': WATCH_BINDING,
                                         'executionContextName': WATCH_WORLD})
        self.send('Page.addScriptToEvaluateOnNewDocument', {
            'source': WATCH_SCRIPT, 'worldName': WATCH_WORLD})
        self.set_viewport(*self.size)
        # A headless page starts without the focus; a player's page has it once clicked into.
        self.send('Page.bringToFront')

    def close(self):
        """Closes Chromium, kills what is left of it, and removes its temporary folder."""
        atexit.unregister(self.close)
        if self.pipe and self.process and not self._exited():
            try:
                self.send('Browser.close', browser=True, timeout=5)
            except BrowserError:
                pass
        if self.process and self.process.returncode is None:
            self._end_process(5)
        if self.pipe:
            self.pipe.close()
            self.pipe = None
        if self.server:
            self.server.close()
            self.server = None
        if self.stderr:
            self.stderr.close()
            self.stderr = None
        if self.folder:
            shutil.rmtree(self.folder, ignore_errors=True)

    def _end_process(self, grace):
        # Waits for the browser to exit without reaping it, so its pid, and so its process
        # group's id, cannot go to another process before the group is killed; then kills
        # whatever of the group is left (renderers, the GPU process) and reaps the browser.
        deadline = time.monotonic() + grace
        while not self._exited() and time.monotonic() < deadline:
            time.sleep(0.02)
        try:
            os.killpg(self.process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.process.wait()
        # Chromium's crash handlers run in sessions of their own, out of the group's reach;
        # they would quit soon after the browser, and are killed now rather than waited for.
        # A killed process takes a moment to be gone: close() returns when all are.
        deadline = time.monotonic() + 5
        while True:
            left = self.processes()
            if not left:
                return
            if time.monotonic() > deadline:
                print('browser.py: Chromium processes %s would not die' % left, file=sys.stderr)
                return
            for pid in left:
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            time.sleep(0.01)

    def _exited(self):
        # Whether the browser has exited, leaving it unreaped (see _end_process).
        if self.process.returncode is not None:
            return True
        return os.waitid(os.P_PID, self.process.pid,
                         os.WEXITED | os.WNOHANG | os.WNOWAIT) is not None

    def processes(self):
        """The pids of this browser's live processes (see browser_processes)."""
        return browser_processes(self.process.pid, self.folder) if self.process else []

    @property
    def pid(self):
        """The browser's pid, which is also its process group's and session's id."""
        return self.process.pid

    def url(self, path):
        if not self.server:
            raise BrowserError('no site folder is served')
        return self.server.url(path)

    # The protocol.

    def send(self, method, params=None, browser=False, timeout=None):
        """Sends one DevTools command to the page (or to the browser) and returns its result."""
        if not self.pipe:
            raise BrowserError('%s: the browser is not running' % method)
        try:
            return self.pipe.send(method, params, None if browser else self.session,
                                  timeout or self.timeout)
        except BrowserError as error:
            raise BrowserError('%s%s' % (error, self._chromium_log_tail())) from None

    def _chromium_log_tail(self, lines=15):
        if not self.stderr:
            return ''
        self.stderr.flush()
        self.stderr.seek(0)
        # Without a D-Bus, Chromium complains of it at every turn: those lines say nothing.
        tail = [line for line in self.stderr.read().decode(errors='replace').splitlines()
                if 'dbus' not in line][-lines:]
        self.stderr.seek(0, os.SEEK_END)
        return '\nChromium said:\n  ' + '\n  '.join(tail) if tail else ''

    def _event(self, message):
        method = message.get('method')
        params = message.get('params', {})
        with self.events:
            if method == 'Runtime.consoleAPICalled' and message.get('sessionId') == self.session:
                text = ' '.join(_remote_text(arg) for arg in params.get('args', []))
                self.messages.append(Message(CONSOLE_LEVELS.get(params['type'], 'log'),
                                             'console-api', text))
            elif method == 'Runtime.exceptionThrown' and message.get('sessionId') == self.session:
                details = params['exceptionDetails']
                exception = details.get('exception')
                text = exception.get('description') if exception else None
                self.messages.append(Message('error', 'exception', text or details.get('text')))
            elif method == 'Log.entryAdded' and message.get('sessionId') == self.session:
                entry = params['entry']
                text = entry['text'] + (' (%s)' % entry['url'] if entry.get('url') else '')
                self.messages.append(Message(entry['level'], entry['source'], text))
            elif method == 'Runtime.bindingCalled' and params['name'] == WATCH_BINDING:
                self.focus_changes.append(params['payload'])
            elif method == 'Page.loadEventFired' and message.get('sessionId') == self.session:
                self.loads += 1
            elif method == 'Browser.downloadWillBegin':
                self.downloads[params['guid']] = [params['suggestedFilename'], 'inProgress']
            elif method == 'Browser.downloadProgress' and params['guid'] in self.downloads:
                self.downloads[params['guid']][1] = params['state']
            else:
                return
            self.events.notify_all()

    def _wait_event(self, condition, timeout, what):
        deadline = time.monotonic() + timeout
        with self.events:
            while not condition():
                left = deadline - time.monotonic()
                if left <= 0:
                    raise BrowserError('%s: nothing in %.1f s\n%s'
                                       % (what, timeout, self.log_text()))
                if self._exited():
                    raise BrowserError('%s: Chromium exited%s' % (what, self._chromium_log_tail()))
                self.events.wait(min(left, 0.2))

    # The page.

    def open(self, path, timeout=None):
        """Loads `path` (and query) from the served folder, or a full URL, and waits for its
        load event. Clears the messages kept so far."""
        url = path if '://' in path or path.startswith('about:') else self.url(path)
        with self.events:
            self.messages = []
            loads = self.loads
        result = self.send('Page.navigate', {'url': url})
        if result.get('errorText'):
            raise BrowserError('cannot open %s: %s' % (url, result['errorText']))
        self._wait_event(lambda: self.loads > loads, timeout or self.timeout, 'loading ' + url)

    def log(self):
        """Every message since the latest open(), oldest first."""
        with self.events:
            return list(self.messages)

    def errors(self):
        """The error-level messages since the latest open(): console.error and console.assert
        calls, uncaught exceptions and rejections, and Chromium's own errors (a file that does
        not load, a blocked request). Chromium asks every site for /favicon.ico by itself; a
        site without one is no fault of the page's, and its 404 is left out here."""
        return [message for message in self.log() if message.level == 'error'
                and not (message.source == 'network' and message.text.endswith('/favicon.ico)'))]

    def log_text(self):
        return 'Page log:\n' + ('\n'.join('  %s [%s] %s' % message for message in self.log())
                                or '  (empty)')

    def evaluate(self, expression, await_promise=False, timeout=None):
        """The value of a JavaScript expression in the page (JSON-like values come back as
        Python's; others as None). A script that throws raises JavaScriptError."""
        result = self.send('Runtime.evaluate', {
            'expression': expression, 'returnByValue': True, 'awaitPromise': await_promise,
            'userGesture': False}, timeout=timeout)
        if 'exceptionDetails' in result:
            details = result['exceptionDetails']
            exception = details.get('exception', {})
            raise JavaScriptError('%s: %s' % (expression, exception.get('description')
                                              or details.get('text')))
        return result['result'].get('value')

    def wait_for(self, condition, timeout=10.0, interval=0.05):
        """Evaluates the JavaScript `condition` until it is truthy and returns its value; on
        timeout raises BrowserError with the page's log."""
        deadline = time.monotonic() + timeout
        while True:
            value = self.evaluate(condition)
            if value:
                return value
            if time.monotonic() >= deadline:
                raise BrowserError('waited %.1f s for %s; it is %r\n%s'
                                   % (timeout, condition, value, self.log_text()))
            time.sleep(interval)

    def key(self, name, action='press'):
        """Sends the key `name` (a DOM code: ArrowUp, Space, KeyR, Pause, Escape, F11, ...) as
        the keyboard would: 'down', 'up', or 'press' (down then up). Only a key with text
        (Space, Enter, letters) also gives a keypress, as on a real keyboard."""
        if name not in KEYS:
            raise ValueError('no key %r; there are %s' % (name, ', '.join(KEYS)))
        if action not in ('down', 'up', 'press'):
            raise ValueError('action is down, up or press, not %r' % action)
        key = KEYS[name]
        event = {'key': key.key, 'code': key.code, 'windowsVirtualKeyCode': key.keycode,
                 'nativeVirtualKeyCode': key.keycode}
        if action in ('down', 'press'):
            down = dict(event, type='keyDown' if key.text else 'rawKeyDown')
            if key.text:
                down.update(text=key.text, unmodifiedText=key.text)
            self.send('Input.dispatchKeyEvent', down)
        if action in ('up', 'press'):
            self.send('Input.dispatchKeyEvent', dict(event, type='keyUp'))

    def scroll_by_key(self, name, moved, tries=3):
        """Presses the key `name` until the JavaScript condition `moved` holds, at most `tries`
        times, and returns its value. The page always gets the key, but on a loaded machine
        Chromium now and then drops what the key does by default (its scrolling)."""
        for attempt in range(tries):
            self.key(name)
            try:
                return self.wait_for(moved, timeout=3)
            except BrowserError:
                if attempt == tries - 1:
                    raise
        raise ValueError('tries is at least 1, not %r' % tries)

    def set_viewport(self, width, height, scale=1, touch=False):
        """Sizes the page's viewport in CSS pixels; scale is the device pixel ratio, so a
        screenshot is width*scale by height*scale. With `touch` the page is a phone's or a
        tablet's: laid out as a mobile browser lays it out (its viewport meta tag heeded), with a
        touch screen for its one pointer (CSS's pointer: coarse), which touch() drives; without,
        a desktop's, whose pointer is a mouse."""
        self.size = (width, height, scale)
        self.send('Emulation.setDeviceMetricsOverride', {
            'width': width, 'height': height, 'deviceScaleFactor': scale, 'mobile': touch})
        self.send('Emulation.setTouchEmulationEnabled', {'enabled': touch, 'maxTouchPoints': 10})
        self.fingers = {}

    def touch(self, fingers):
        """Puts fingers on the touch screen of set_viewport(..., touch=True). `fingers` is where
        every finger on the glass is now, {id: (x, y)} in CSS pixels: a finger not there before
        lands, one no longer there lifts, one elsewhere slides there. The page gets them as a
        touch screen's pointer and touch events, several fingers at once, the lifts first, then
        the slides, then the landings. Returns once the page has handled them."""
        def points(ids, where):
            return [{'x': where[i][0], 'y': where[i][1], 'id': i} for i in sorted(ids)]
        before = self.fingers
        lifted = [i for i in before if i not in fingers]
        if lifted:
            # Chromium lifts the fingers a touchEnd names, or all of them when it names none;
            # a touchStart or a touchMove lifts none, whichever it leaves out.
            self.send('Input.dispatchTouchEvent', {
                'type': 'touchEnd',
                'touchPoints': points(lifted, before) if len(lifted) < len(before) else []})
        staying = [i for i in fingers if i in before]
        if any(fingers[i] != before[i] for i in staying):
            self.send('Input.dispatchTouchEvent', {'type': 'touchMove',
                                                   'touchPoints': points(staying, fingers)})
        if len(staying) < len(fingers):
            self.send('Input.dispatchTouchEvent', {'type': 'touchStart',
                                                   'touchPoints': points(fingers, fingers)})
        self.fingers = dict(fingers)

    def tap(self, x, y):
        """A finger of its own lands at (x, y) and lifts, whatever other fingers hold."""
        finger = max(self.fingers, default=0) + 1
        held = dict(self.fingers)
        self.touch({**held, finger: (x, y)})
        self.touch(held)

    def screenshot(self):
        """The viewport as PNG bytes, in device pixels."""
        data = self.send('Page.captureScreenshot', {'format': 'png'})['data']
        return base64.b64decode(data)

    # Focus.

    def lose_focus(self):
        """Switches away from the page as a player switching tab would: a second tab, opened
        in the same window the first time, is brought to the front. The page sees `blur` on
        its window and `visibilitychange` with document.visibilityState 'hidden', in either
        order; it stays loaded (no pagehide, no freeze), and Chromium treats it as any hidden
        tab: no animation frames at all, timers at most once a second. Returns once the page's
        listeners have had both events.

        Headless Chromium has no window focus of its own: another window brought to the front
        leaves the page focused and visible, so a blur without hiding cannot be had."""
        seen = len(self.focus_changes)
        focused = self.evaluate('document.hasFocus()')
        if self.other_target is None:
            self.other_target = self.send('Target.createTarget', {
                'url': 'about:blank', 'newWindow': False, 'background': False},
                browser=True)['targetId']
        self.send('Target.activateTarget', {'targetId': self.other_target}, browser=True)
        # document.hasFocus() turns false before the blur event has been sent: wait for the
        # events themselves, so the page's own listeners have run on return.
        self._wait_event(lambda: 'hidden' in self.focus_changes[seen:] and (
            'blur' in self.focus_changes[seen:] or not focused), self.timeout, 'losing the focus')

    def gain_focus(self):
        """Comes back to the page's tab: the page sees `visibilitychange` to 'visible' and
        `focus` on its window, in either order, and its animation frames start again. Returns
        once the page's listeners have had both events."""
        seen = len(self.focus_changes)
        self.send('Target.activateTarget', {'targetId': self.target}, browser=True)
        self.send('Page.bringToFront')
        self._wait_event(lambda: {'visible', 'focus'} <= set(self.focus_changes[seen:]),
                         self.timeout, 'regaining the focus')

    # Downloads.

    def download(self, timeout=10.0):
        """Waits for the next file the page offers for saving (an <a download> click, say)
        to finish, and returns it as Download(name, data)."""
        def finished():
            return any(state == 'completed' and guid not in self.taken_downloads
                       or state == 'canceled' for guid, (_, state) in self.downloads.items())
        self._wait_event(finished, timeout, 'a download')
        with self.events:
            for guid, (name, state) in self.downloads.items():
                if guid in self.taken_downloads:
                    continue
                self.taken_downloads.add(guid)
                if state == 'canceled':
                    raise BrowserError('the download of %s was canceled' % name)
                if state == 'completed':
                    with open(os.path.join(self.download_folder, guid), 'rb') as file:
                        return Download(name, file.read())
        raise AssertionError('unreachable')


def browser_processes(session, folder):
    """The pids of the live processes of a browser started by Browser, known by its pid (the
    id of its session) and its temporary folder: those of its session, and its crash handlers,
    which run in sessions of their own but have the folder on their command lines."""
    found = []
    for name in os.listdir('/proc'):
        if not name.isdigit():
            continue
        try:
            with open('/proc/%s/stat' % name, 'rb') as file:
                # The command's name, in parentheses, may hold spaces: fields follow the last ')'.
                fields = file.read().rsplit(b')', 1)[1].split()
            with open('/proc/%s/cmdline' % name, 'rb') as file:
                command = file.read()
        except OSError:
            continue
        state, own_session = fields[0], int(fields[3])
        if state != b'Z' and (own_session == session or folder.encode() + b'/' in command):
            found.append(int(name))
    return found


def _remote_text(value):
    """How a console.* argument reads: strings as they are, numbers and the like by value,
    objects by their description."""
    if value.get('type') == 'string':
        return value.get('value', '')
    if 'value' in value:
        return json.dumps(value['value'])
    if 'unserializableValue' in value:
        return value['unserializableValue']
    return value.get('description', value.get('type', ''))


def decode_png(data):
    """The pixels of a PNG as Chromium writes its screenshots (8 bits a channel, RGB or RGBA,
    not interlaced): (width, height, rows), each row a bytes of RGBA."""
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise ValueError('not a PNG')
    position, header, compressed = 8, None, b''
    while position < len(data):
        length, kind = struct.unpack('>I4s', data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        position += 12 + length
        if kind == b'IHDR':
            header = struct.unpack('>IIBBBBB', body)
        elif kind == b'IDAT':
            compressed += body
        elif kind == b'IEND':
            break
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError('a PNG of depth %d, colour type %d, interlace %d is not read here'
                         % (depth, colour, interlace))
    channels = 4 if colour == 6 else 3
    raw = zlib.decompress(compressed)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for x in range(stride):
            left = line[x - channels] if x >= channels else 0
            up = previous[x]
            if kind == 1:
                line[x] = (line[x] + left) & 255
            elif kind == 2:
                line[x] = (line[x] + up) & 255
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 255
            elif kind == 4:
                corner = previous[x - channels] if x >= channels else 0
                estimate = left + up - corner
                a, b, c = abs(estimate - left), abs(estimate - up), abs(estimate - corner)
                nearest = left if a <= b and a <= c else up if b <= c else corner
                line[x] = (line[x] + nearest) & 255
        previous = line
        if channels == 3:
            rgba = bytearray(width * 4)
            rgba[0::4], rgba[1::4], rgba[2::4] = line[0::3], line[1::3], line[2::3]
            rgba[3::4] = b'\xff' * width
            line = rgba
        rows.append(bytes(line))
    return width, height, rows


def main():
    parser = argparse.ArgumentParser(description='Opens a page of a folder in headless Chromium.')
    parser.add_argument('site', help='the folder to serve on 127.0.0.1')
    parser.add_argument('page', nargs='?', default='index.html', help="e.g. 'index.html?seed=2'")
    parser.add_argument('--wait', help='a JavaScript condition to wait for after loading')
    parser.add_argument('--timeout', type=float, default=30, help='seconds to wait for it')
    parser.add_argument('--screenshot', help='write the viewport to this PNG file')
    parser.add_argument('--size', default='800x600', help='the viewport, WIDTHxHEIGHT')
    parser.add_argument('--scale', type=float, default=1, help='the device pixel ratio')
    parser.add_argument('--key', action='append', default=[],
                        help='press this key after loading (repeatable), e.g. Space')
    arguments = parser.parse_args()
    width, height = (int(n) for n in arguments.size.split('x'))
    with Browser(arguments.site, width, height, arguments.scale) as browser:
        started = time.monotonic()
        browser.open(arguments.page)
        print('loaded %s in %.2f s' % (browser.url(arguments.page), time.monotonic() - started))
        for name in arguments.key:
            browser.key(name)
        failed = False
        if arguments.wait:
            try:
                value = browser.wait_for(arguments.wait, arguments.timeout)
                print('%s: %r' % (arguments.wait, value))
            except BrowserError as error:
                print(error, file=sys.stderr)
                failed = True
        if arguments.screenshot:
            with open(arguments.screenshot, 'wb') as file:
                file.write(browser.screenshot())
        print(browser.log_text())
        errors = browser.errors()
        if errors:
            print('%d error(s) on the page' % len(errors), file=sys.stderr)
        return 1 if failed or errors else 0


if __name__ == '__main__':
    try:
        sys.exit(main())
    except BrowserError as failure:
        sys.exit('browser.py: %s' % failure)
