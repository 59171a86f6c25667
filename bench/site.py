#!/usr/bin/env python3
"""The browser's site beside its floor, in headless Chromium (SwiftShader's WebGL), the pages
served from 127.0.0.1 and every run in a browser of its own (a fresh profile: nothing cached).

The floor is bench/minimalPage.cpp in bench/minimalPage.html: the site's canvas, WebGL context
and page layout, built in the site's configuration, that only clears the canvas at each of the
display's refreshes. The second floor is bench/plainPage.html, the same layout drawing what a
frame of the busy game draws (its line segments, from bench/busy-segments.sh) as a page written
for a GPU would: a quad of the line width for each segment, all in one draw. The site (build-web/site) is measured at its title screen (no options)
and in a busy game (bench/virtual-display.sh's busy_game_press as ?seed=1&press=...).

    bench/site.py [--web build-web] [--native build] [--perf]    # about 4 minutes

Each browser first shows a page of another origin (a browser's very first frame takes some
250 ms more than any after it, whatever the page), then the page measured.

- Load to first frame: from the navigation's start to the first frame presented with the
  program's drawing in it, taken as a performance.mark in the animation frame after the one
  in which the page's WebGL first clears or draws (the first frame's drawing has been handed
  to the compositor by then). The site is loaded three ways: as it is, its sounds drawn in a
  worker, the effects before the program may start and the music while it runs (page.js,
  drawSounds); with that worker replaced by one
  that hands over the same sounds (the native build's snd/, byte for byte what the generator
  draws) as soon as they are fetched from 127.0.0.1, as a site keeping them between visits
  would have them; and so again after a page that started the browser's audio.
- CPU per frame: utime + stime of every process of the browser (/proc/PID/stat: the browser,
  its GPU process, renderers, network, storage and audio services, zygotes, crash handlers)
  over a window of frames once the page has run a while, divided by the frames the page's own
  requestAnimationFrame counted in that window.
- Memory: the proportional set size of all those processes (/proc/PID/smaps_rollup) at the
  window's end, and their private pages; the page's JavaScript heap in use
  (Runtime.getHeapUsage) and its wasm memory.
- --perf: one more run of each kind sampled by perf, the GPU process's and the renderers' CPU
  per frame by thread and by the file of the code run.

Kinds of run alternate, one run of each in turn, each round in another order, so that a change in the machine's load weighs
on each alike; medians with the lowest and highest. Nothing is added to the shipped site: the
marks and the frame count come from a script the driver adds to each page before its own.
"""

import argparse
import collections
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, 'tests', 'web'))
from browser import Browser, BrowserError  # noqa: E402  pylint: disable=wrong-import-position

CLOCK_TICKS = os.sysconf('SC_CLK_TCK')

# The kinds of run measured once running, in the order their columns are shown.
KINDS = ('minimal', 'plain', 'title', 'busy')

# Set in each page before its own scripts. It counts animation frames; marks the first frame
# with the program's drawing in it (WebGL's clear and draws are watched until the first of
# them, then given back untouched); and marks, as bench/siteStart.js does, when the program's
# wasm is compiled, when the sound worker posts the effects (on a first visit) and all its
# sounds, when the page has written those the program starts on,
# and when the program's main is called. With SOUNDS set (a list of file names) the page's
# sound worker is replaced by one that fetches those files from ../snd/ and hands them over.
MARKS = r'''(() => {
  const mark = (name) => performance.mark(name);
  const bench = { frames: 0 };
  window.siteBench = bench;
  const count = () => {
    bench.frames++;
    requestAnimationFrame(count);
  };
  requestAnimationFrame(count);

  const gl = WebGLRenderingContext.prototype;
  const watched = ["clear", "drawArrays", "drawElements"];
  const originals = watched.map((name) => gl[name]);
  watched.forEach((name, i) => {
    gl[name] = function (...args) {
      watched.forEach((other, j) => { gl[other] = originals[j]; });
      mark("first drawing");
      requestAnimationFrame(() => mark("first frame"));
      return originals[i].apply(this, args);
    };
  });

  const sounds = SOUNDS;
  const PageWorker = window.Worker;
  window.Worker = class extends PageWorker {
    constructor(url, ...rest) {
      if (sounds !== null && String(url).endsWith("soundgenWorker.js")) {
        // Not a worker: an object that answers as the sound worker does, with the files.
        const stand = { onmessage: null, onerror: null, terminate: () => {} };
        mark("worker started");
        Promise.all(sounds.map((name) => fetch("../snd/" + name, { cache: "no-store" })
          .then((response) => response.arrayBuffer())
          .then((bytes) => ({ name: name, bytes: new Uint8Array(bytes) }))))
          .then((files) => {
            mark("sounds posted");
            stand.onmessage({ data: { files: files, status: 0, errors: [] } });
          });
        return stand;
      }
      super(url, ...rest);
      mark("worker started");
      // On a first visit the effects come first, and the program may start on them; the music
      // comes in the last of the sounds (a message marked done follows, of the store).
      this.addEventListener("message", (event) => {
        if (!event.data.done) mark(event.data.more ? "effects posted" : "sounds posted");
      });
    }
  };

  let module;
  const instantiate = WebAssembly.instantiateStreaming;
  WebAssembly.instantiateStreaming = (...args) => instantiate(...args).then((result) => {
    mark("program compiled");
    const remove = module.removeRunDependency;
    if (remove !== undefined) {
      module.removeRunDependency = (id) => {
        if (id === "sounds") mark("sounds written");
        remove(id);
      };
    }
    return result;
  });
  Object.defineProperty(window, "Module", {
    configurable: true,
    get: () => module,
    set: (value) => {
      module = value;
      value.onRuntimeInitialized = () => mark("main called");
      // The program's main returns once it has set up and handed its frames to the browser.
      value.postRun = [() => mark("main returned")].concat(value.postRun ?? []);
    },
  });
})();'''

# Where each browser is before the page measured: a page of another origin, drawn; or one that
# has also started the browser's audio (its first AudioContext starts Chromium's audio service,
# some 35 ms, which a later one in the same browser does not wait for).
WARM_PAGE = 'data:text/html,<body style="background:%23000;color:%23fff">another page</body>'
WARM_AUDIO_PAGE = WARM_PAGE + '<script>new AudioContext()</script>'

# The marks a run reports, in ms from the navigation's start.
MARK_NAMES = ('program compiled', 'worker started', 'effects posted', 'sounds posted',
              'sounds written',
              'main called', 'main returned', 'first drawing', 'first frame')

REPORT = '''(() => {
  const at = (name) => {
    const entry = performance.getEntriesByName(name)[0];
    return entry === undefined ? null : entry.startTime;
  };
  const arrived = (file) => {
    const entry = performance.getEntriesByType("resource").find((e) => e.name.endsWith("/" + file));
    return entry === undefined ? null : entry.responseEnd;
  };
  const marks = {};
  for (const name of %s) marks[name] = at(name);
  marks["page arrived"] = performance.getEntriesByType("navigation")[0].responseEnd;
  marks["script arrived"] = arrived("vorlane.js") ?? arrived("minimalPage.js");
  marks["wasm arrived"] = arrived("vorlane.wasm") ?? arrived("minimalPage.wasm");
  marks["data arrived"] = arrived("vorlane.data");
  return marks;
})()''' % repr(list(MARK_NAMES)).replace("'", '"')


def process_kind(pid):
    """What a process of the browser is: browser, gpu-process, renderer, zygote, the utility's
    service (network, storage, audio), crashpad."""
    try:
        with open('/proc/%d/cmdline' % pid, 'rb') as file:
            # Chromium's child processes write their command line back as one string.
            arguments = file.read().decode(errors='replace').replace('\0', ' ').split()
    except OSError:
        return 'gone'
    if not arguments:
        return 'gone'
    if 'crashpad' in os.path.basename(arguments[0]):
        return 'crashpad'
    kind = 'browser'
    for argument in arguments:
        if argument.startswith('--type='):
            kind = argument[len('--type='):]
        elif argument.startswith('--utility-sub-type='):
            return argument.split('=', 1)[1].split('.')[0]
    return kind


# The kinds reported on their own; the rest (network and storage services, zygotes, crash
# handlers) together.
SHOWN_KINDS = ('gpu-process', 'renderer', 'browser', 'audio')


def shown_kind(kind):
    return kind if kind in SHOWN_KINDS else 'other'


def cpu_seconds(pid):
    """utime + stime of a process (its threads, live and ended), in seconds; None if gone."""
    try:
        with open('/proc/%d/stat' % pid, 'rb') as file:
            fields = file.read().rsplit(b')', 1)[1].split()
    except OSError:
        return None
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def thread_seconds(pid):
    """utime + stime of each live thread of a process, by its thread id: (name, seconds)."""
    threads = {}
    try:
        tasks = os.listdir('/proc/%d/task' % pid)
    except OSError:
        return threads
    for task in tasks:
        try:
            with open('/proc/%d/task/%s/stat' % (pid, task), 'rb') as file:
                text = file.read()
        except OSError:
            continue
        name = text[text.index(b'(') + 1:text.rindex(b')')].decode(errors='replace')
        fields = text.rsplit(b')', 1)[1].split()
        threads[int(task)] = (name, (int(fields[11]) + int(fields[12])) / CLOCK_TICKS)
    return threads


def memory_kib(pid):
    """A process's proportional set size and its private pages alone (USS), in KiB. Pages
    shared with other processes count in the PSS in shares, among the browser's own processes
    and any other Chromium's on the machine alike; the private ones are the process's alone."""
    pss = private = 0
    try:
        with open('/proc/%d/smaps_rollup' % pid) as file:
            for line in file:
                if line.startswith('Pss:'):
                    pss = int(line.split()[1])
                elif line.startswith(('Private_Clean:', 'Private_Dirty:')):
                    private += int(line.split()[1])
    except OSError:
        pass
    return pss, private


class Sample:
    """The browser's processes' CPU times, and their threads', at one moment."""

    def __init__(self, browser):
        self.cpu = {}
        self.kinds = {}
        self.threads = {}
        for pid in browser.processes():
            seconds = cpu_seconds(pid)
            if seconds is None:
                continue
            self.cpu[pid] = seconds
            self.kinds[pid] = process_kind(pid)
            self.threads[pid] = thread_seconds(pid)


def window_cpu(start, end):
    """CPU seconds spent between two samples, by process kind and by (kind, thread name), the
    threads of one pool together (their names' numbers dropped: SwiftShader's Thread<00>,
    Thread<01>, ... are Thread<#>). A process that started in between counts from nothing."""
    by_kind = collections.Counter()
    by_thread = collections.Counter()
    for pid, seconds in end.cpu.items():
        kind = shown_kind(end.kinds[pid])
        by_kind[kind] += seconds - start.cpu.get(pid, 0.0)
        before = start.threads.get(pid, {})
        for tid, (name, spent) in end.threads[pid].items():
            earlier = before.get(tid)
            by_thread[(kind, re.sub(r'[0-9]+', '#', name))] += spent - (
                earlier[1] if earlier else 0.0)
    return by_kind, by_thread


def perf_profile(pids, seconds, folder):
    """Samples the processes' threads with perf for that long: samples by (pid, thread name
    with its numbers dropped, the file of the code sampled)."""
    data = os.path.join(folder, 'perf.data')
    subprocess.run(['perf', 'record', '-q', '-F', str(PERF_HZ), '-o', data, '-p',
                    ','.join(str(pid) for pid in pids), '--', 'sleep', str(seconds)],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    lines = subprocess.run(['perf', 'script', '-i', data, '-F', 'pid,comm,ip,dso'], check=True,
                           capture_output=True, text=True).stdout.splitlines()
    samples = collections.Counter()
    for line in lines:
        # "THREAD NAME PID IP (FILE)": the thread's name and the file's may hold spaces.
        sample = re.match(r'\s*(.*?)\s+([0-9]+)\s+[0-9a-f]+\s+\((.*)\)$', line)
        if sample:
            name, pid, dso = sample.groups()
            samples[(int(pid), re.sub(r'[0-9]+', '#', name), os.path.basename(dso))] += 1
    return samples


# perf's sampling rate: each sample stands for 1/PERF_HZ s of a thread's CPU.
PERF_HZ = 997


def run_page(root, page, sounds=None, warm_up=0.0, seconds=0.0, profile=None,
             before=WARM_PAGE, viewport=None):
    """One load of `page` in a browser of its own: its marks, and, when `seconds` is given, the
    CPU, frames and memory of a window of that long starting `warm_up` s after the first
    frame. With `profile` (a folder), the window is sampled by perf instead, and the result is
    the GPU process's and renderers' CPU per frame by thread and by the file of the code
    run."""
    script = MARKS.replace('SOUNDS', 'null' if sounds is None else repr(list(sounds)))
    with Browser(root) as browser:
        if viewport is not None:
            browser.set_viewport(*viewport)
        browser.send('Page.addScriptToEvaluateOnNewDocument', {'source': script})
        # A browser's first frame ever takes some 250 ms more than any after it, whatever the
        # page (its compositor and GPU side starting): the page is opened from another one,
        # already shown, as from a link in a browser already running.
        browser.send('Page.navigate', {'url': before})
        browser.wait_for('window.siteBench && window.siteBench.frames >= 10')
        browser.open(page)
        browser.wait_for('performance.getEntriesByName("first frame").length > 0', timeout=60)
        # And, with the sound worker, its last sounds (the music, on a first visit).
        browser.wait_for('performance.getEntriesByName("worker started").length === 0 ||'
                         ' performance.getEntriesByName("sounds posted").length > 0', timeout=60)
        result = {'marks': browser.evaluate(REPORT)}
        if profile is not None:
            time.sleep(warm_up)
            pids = {pid: process_kind(pid) for pid in browser.processes()}
            pids = {pid: kind for pid, kind in pids.items() if kind in ('gpu-process', 'renderer')}
            frames_before = browser.evaluate('window.siteBench.frames')
            samples = perf_profile(pids, seconds, profile)
            frames = browser.evaluate('window.siteBench.frames') - frames_before
            result['profile'] = collections.Counter()
            for (pid, thread, dso), count in samples.items():
                result['profile'][(pids[pid], thread, dso)] += count / PERF_HZ / frames * 1000
        elif seconds > 0:
            time.sleep(warm_up)
            frames_before = browser.evaluate('window.siteBench.frames')
            before = Sample(browser)
            started = time.monotonic()
            time.sleep(seconds)
            frames_after = browser.evaluate('window.siteBench.frames')
            after = Sample(browser)
            elapsed = time.monotonic() - started
            frames = frames_after - frames_before
            by_kind, by_thread = window_cpu(before, after)
            pss = collections.Counter()
            private = 0
            for pid in browser.processes():
                shares, own = memory_kib(pid)
                pss[shown_kind(process_kind(pid))] += shares
                private += own
            heap = browser.send('Runtime.getHeapUsage')
            result.update(
                frames=frames, fps=frames / elapsed,
                cpu=sum(by_kind.values()) / frames * 1000,
                cpu_by_kind={kind: spent / frames * 1000 for kind, spent in by_kind.items()},
                cpu_by_thread={key: spent / frames * 1000 for key, spent in by_thread.items()},
                pss=sum(pss.values()) / 1024,
                pss_by_kind={kind: kib / 1024 for kind, kib in pss.items()},
                private=private / 1024,
                js_heap=heap['usedSize'] / 2**20,
                wasm=browser.evaluate('window.Module && Module.HEAP8 ? Module.HEAP8.length : 0')
                / 2**20)
        missing = [line for line in browser.evaluate('window.vorlane ? window.vorlane.errors : []')
                   if 'cannot' in line]
        if missing:
            raise BrowserError('%s: %s' % (page, '; '.join(missing)))
        failures = browser.errors()
        if failures:
            raise BrowserError('%s: errors on the page\n%s' % (page, browser.log_text()))
        if browser.evaluate('window.vorlane ? window.vorlane.ended : false'):
            raise BrowserError('%s: the program ended\n%s' % (page, browser.log_text()))
    return result


def busy_press(frames):
    """bench/virtual-display.sh's busy game of that many frames, as a --press script."""
    return subprocess.run(
        ['bash', '-c', 'source "$0"; busy_game_press "$1"',
         os.path.join(ROOT, 'bench', 'virtual-display.sh'), str(frames)],
        check=True, capture_output=True, text=True).stdout.strip()


def spread(values):
    """Median, lowest and highest."""
    return statistics.median(values), min(values), max(values)


def cell(values, digits=1):
    middle, low, high = spread(values)
    return '%.*f (%.*f-%.*f)' % (digits, middle, digits, low, digits, high)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--web', default=os.path.join(ROOT, 'build-web'),
                        help='the site\'s build (emcmake), holding site/')
    parser.add_argument('--native', default=os.path.join(ROOT, 'build'),
                        help='a native build, whose snd/ holds the sounds the page draws')
    parser.add_argument('--site', help='the site\'s folder to measure, if not the web build\'s '
                        'site/ (a copy of an earlier build, to measure before and after a '
                        'change in turns); the floor is still the web build\'s')
    parser.add_argument('--starts-only', action='store_true',
                        help='measure the loads to the first frame alone, not the frames')
    parser.add_argument('--starts', type=int, default=7, help='loads of each kind for start-up')
    parser.add_argument('--repeats', type=int, default=5, help='runs of each kind for CPU')
    parser.add_argument('--warm-up', type=float, default=3.0,
                        help='seconds from the first frame to the measured window')
    parser.add_argument('--seconds', type=float, default=10.0, help='the measured window')
    parser.add_argument('--threads', type=int, default=12,
                        help='show the threads that take the most CPU, this many')
    parser.add_argument('--viewport', nargs=3, type=float, metavar=('WIDTH', 'HEIGHT', 'RATIO'),
                        help='the page\'s size in CSS pixels and its device pixel ratio '
                        '(800 600 1 unless given)')
    parser.add_argument('--touch', action='store_true',
                        help='with --viewport: a phone\'s or a tablet\'s page, its touch '
                        'controls shown')
    parser.add_argument('--perf', action='store_true',
                        help='then sample one more run of each kind with perf: where the GPU '
                        'process\'s and the renderers\' CPU goes, by thread and by file')
    arguments = parser.parse_args()

    if arguments.perf and shutil.which('perf') is None:
        sys.exit('site.py: --perf wants perf (Debian: linux-perf)')
    site = arguments.site or os.path.join(arguments.web, 'site')
    sounds_folder = os.path.join(arguments.native, 'snd')
    for needed in (os.path.join(site, 'index.html'), sounds_folder):
        if not os.path.exists(needed):
            sys.exit('site.py: missing %s: build the site and the native build first' % needed)
    environment = dict(os.environ)
    environment.setdefault('NODE_PATH', '/usr/share/nodejs')
    subprocess.run(['cmake', '--build', arguments.web, '--target', 'vorlane_minimal_page'],
                   check=True, env=environment, stdout=subprocess.DEVNULL)
    minimal = os.path.join(arguments.web, 'bench', 'minimal-page')
    for needed in ('bin/vorlane', 'bench/vorlane_gl_replay', 'bench/libvorlane_gl_recorder.so'):
        if not os.path.exists(os.path.join(arguments.native, needed)):
            sys.exit('site.py: missing %s in %s: build the native build first'
                     % (needed, arguments.native))
    sounds = sorted(name for name in os.listdir(sounds_folder) if name.endswith('.wav'))

    # One folder served for all: the site, the floor, and the sounds the stand-in hands over.
    root = tempfile.mkdtemp(prefix='vorlane-site-bench-')
    try:
        os.symlink(os.path.abspath(site), os.path.join(root, 'site'))
        os.symlink(os.path.abspath(minimal), os.path.join(root, 'minimal'))
        os.symlink(os.path.abspath(sounds_folder), os.path.join(root, 'snd'))
        # The plain page's segments: the busy game's frame in the middle of the measured window.
        plain = os.path.join(root, 'plain')
        os.mkdir(plain)
        os.symlink(os.path.join(ROOT, 'bench', 'plainPage.html'), os.path.join(plain, 'index.html'))
        middle = int((arguments.warm_up + arguments.seconds / 2) * 60)
        print('plain page: frame %d of the busy game, %s' % (middle, subprocess.run(
            ['bash', os.path.join(ROOT, 'bench', 'busy-segments.sh'), arguments.native,
             str(middle), os.path.join(plain, 'segments.json')],
            check=True, capture_output=True, text=True).stdout.strip()))
        frames = int((arguments.warm_up + arguments.seconds + 10) * 60)
        busy = 'site/index.html?seed=1&press=' + busy_press(frames)
        measure(root, busy, sounds, arguments)
    finally:
        shutil.rmtree(root)


def viewport_of(arguments):
    """set_viewport's arguments for --viewport and --touch, or None for the driver's own."""
    if arguments.viewport is None:
        return None
    width, height, ratio = arguments.viewport
    return int(width), int(height), ratio, arguments.touch


def rotated(kinds, by):
    by %= len(kinds)
    return kinds[by:] + kinds[:by]


def measure(root, busy, sounds, arguments):
    starts = collections.defaultdict(list)
    runs = collections.defaultdict(list)
    start_kinds = (('minimal', 'minimal/index.html', None, WARM_PAGE),
                   ('site', 'site/index.html', None, WARM_PAGE),
                   ('site, sounds at once', 'site/index.html', sounds, WARM_PAGE),
                   ('site, sounds at once, audio up', 'site/index.html', sounds,
                    WARM_AUDIO_PAGE))
    run_kinds = (('minimal', 'minimal/index.html'), ('plain', 'plain/index.html'),
                 ('title', 'site/index.html'), ('busy', busy))
    load = os.getloadavg()[0]
    if arguments.starts_only:
        arguments.repeats = 0
        arguments.perf = False
    total = arguments.starts * len(start_kinds) + arguments.repeats * len(run_kinds)
    done = 0
    print('Chromium headless, SwiftShader WebGL, 127.0.0.1; %d loads of each kind, then %d runs '
          'of each of %.0f s after %.0f s' % (arguments.starts, arguments.repeats,
                                              arguments.seconds, arguments.warm_up))
    # Each round in another order, so that a load rising or falling through the run weighs on
    # no kind more than on another.
    for round_ in range(arguments.starts):
        for kind, page, handed, before in rotated(start_kinds, round_):
            starts[kind].append(run_page(root, page, handed, before=before)['marks'])
            done += 1
            print('\r%d/%d' % (done, total), end='', file=sys.stderr, flush=True)
    for round_ in range(arguments.repeats):
        for kind, page in rotated(run_kinds, round_):
            runs[kind].append(run_page(root, page, None, arguments.warm_up, arguments.seconds,
                                       viewport=viewport_of(arguments)))
            done += 1
            print('\r%d/%d' % (done, total), end='', file=sys.stderr, flush=True)
    profiles = {}
    if arguments.perf:
        folder = tempfile.mkdtemp(prefix='vorlane-site-perf-')
        try:
            for kind, page in run_kinds:
                profiles[kind] = run_page(root, page, None, arguments.warm_up, arguments.seconds,
                                          folder)['profile']
                print('\rperf: %s' % kind, end='', file=sys.stderr, flush=True)
        finally:
            shutil.rmtree(folder)
    print(file=sys.stderr)
    print('load average %.1f at the start, %.1f at the end; %d cores for this process'
          % (load, os.getloadavg()[0], len(os.sched_getaffinity(0))))
    report(starts, runs, arguments)
    if profiles:
        print('\nperf, one run of each, ms of CPU per frame by process, thread and file of code:')
        print('  %-60s %9s %9s %9s %9s' % ('', *KINDS))
        keys = set().union(*profiles.values())
        for key in sorted(keys, key=lambda key: -profiles['busy'].get(key, 0.0))[:20]:
            print('  %-60s %9.2f %9.2f %9.2f %9.2f' % (
                '%s: %s: %s' % key, *(profiles[kind].get(key, 0.0) for kind in KINDS)))
        print('  %-60s %9.2f %9.2f %9.2f %9.2f' % ('all sampled', *(sum(profiles[kind].values())
                                                                    for kind in KINDS)))


def report(starts, runs, arguments):
    def first(kind):
        return [marks['first frame'] for marks in starts[kind]]

    floor = statistics.median(first('minimal'))
    print('\nLoad to first frame, ms from the navigation\'s start: median (lowest-highest)')
    print('  %-44s %-22s %s' % ('', 'first frame', 'x floor'))
    for kind, name in (('minimal', 'minimal page'), ('site', 'site, sounds drawn (as it is)'),
                       ('site, sounds at once', 'site, sounds handed over at once'),
                       ('site, sounds at once, audio up', '  and the browser\'s audio started')):
        print('  %-44s %-22s %.2fx' % (name, cell(first(kind)),
                                        statistics.median(first(kind)) / floor))
    print('\nWhere the site\'s start goes (ms from the navigation\'s start, medians):')
    names = ('page arrived', 'script arrived', 'wasm arrived', 'data arrived',
             'program compiled', 'worker started', 'effects posted', 'sounds written',
             'main called', 'main returned', 'first drawing', 'first frame', 'sounds posted')
    print('  %-22s %14s %14s %14s %14s' % ('', 'minimal', 'sounds drawn', 'sounds at once',
                                            'audio up'))
    for name in names:
        row = []
        for kind in ('minimal', 'site', 'site, sounds at once', 'site, sounds at once, audio up'):
            values = [marks[name] for marks in starts[kind] if marks.get(name) is not None]
            row.append('%.0f' % statistics.median(values) if values else '-')
        print('  %-22s %14s %14s %14s %14s' % (name, *row))

    if not runs:
        return
    print('\nA frame, once running (%d runs of %.0f s each): median (lowest-highest)'
          % (arguments.repeats, arguments.seconds))
    print('  %-34s %-20s %-20s %-20s %-20s %7s %7s %7s' % (
        '', 'minimal', 'plain GPU page', 'title', 'busy game', 'title', 'busy', 'busy'))
    print('  %-34s %-20s %-20s %-20s %-20s %7s %7s %7s' % ('', '', '', '', '', '/min', '/min',
                                                          '/plain'))

    def row(name, values_of, digits=2):
        def median(kind):
            return statistics.median([values_of(run) for run in runs[kind]])
        cells = [cell([values_of(run) for run in runs[kind]], digits) for kind in KINDS]
        ratios = ['%.2fx' % (median(kind) / median(floor)) if median(floor) else '-'
                  for kind, floor in (('title', 'minimal'), ('busy', 'minimal'),
                                      ('busy', 'plain'))]
        print('  %-34s %-20s %-20s %-20s %-20s %7s %7s %7s' % (name, *cells, *ratios))

    row('CPU per frame, all processes, ms', lambda run: run['cpu'])
    for kind in SHOWN_KINDS + ('other',):
        row('  of which ' + kind, lambda run, kind=kind: run['cpu_by_kind'].get(kind, 0.0))
    row('frames a second', lambda run: run['fps'])
    row('memory (PSS), all processes, MiB', lambda run: run['pss'], 1)
    for kind in SHOWN_KINDS + ('other',):
        row('  of which ' + kind, lambda run, kind=kind: run['pss_by_kind'].get(kind, 0.0), 1)
    row('memory (private), all processes, MiB', lambda run: run['private'], 1)
    row('JavaScript heap in use, MiB', lambda run: run['js_heap'], 1)
    row('wasm memory, MiB', lambda run: run['wasm'], 1)

    if arguments.threads > 0:
        print('\nThe threads taking the most CPU, ms per frame (medians):')
        keys = collections.Counter()
        for kind_runs in runs.values():
            for run in kind_runs:
                keys.update(run['cpu_by_thread'])
        top = sorted(keys, key=lambda key: -statistics.median(
            [run['cpu_by_thread'].get(key, 0.0) for run in runs['busy']]))[:arguments.threads]
        print('  %-44s %9s %9s %9s %9s' % ('', *KINDS))
        for key in top:
            values = [statistics.median([run['cpu_by_thread'].get(key, 0.0) for run in runs[kind]])
                      for kind in KINDS]
            print('  %-44s %9.2f %9.2f %9.2f %9.2f' % ('%s: %s' % key, *values))


if __name__ == '__main__':
    try:
        main()
    except (BrowserError, subprocess.CalledProcessError) as failure:
        sys.exit('site.py: %s' % failure)
