#!/usr/bin/env python3
"""What the site hands WebGL in a frame of the busy game, at two sizes of the page.

The site (build-web/site, as `make web` builds it) plays bench/site.py's busy game in Debian's
headless Chromium, its page 800 x 600 and 3840 x 2160 CSS pixels at a device pixel ratio of 1,
so its drawing buffer is that size. A script added to the page before its own counts, for each
animation frame, the draws (drawArrays, drawElements), the vertices they draw and the bytes
handed to buffers (bufferData, bufferSubData). Over the animation frames 240 to 600 of the
page, in the game whatever the size and however fast it draws, the script prints the median
frame's, the largest, and the frames a second.

With --without-highp the page's WebGL answers that its fragment shaders have no highp floats,
as some GPUs' do, and the site draws as it does there: rectangles of whole pixels, rasterised
on the CPU.

    bench/siteDraws.py [--web build-web] [--without-highp]
"""
import argparse
import importlib.util
import os
import statistics
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, 'tests', 'web'))
from browser import Browser  # noqa: E402  pylint: disable=wrong-import-position

# bench/site.py, by its path: Python's own `site` module has the name.
_SPEC = importlib.util.spec_from_file_location('site_bench', os.path.join(ROOT, 'bench', 'site.py'))
SITE_BENCH = importlib.util.module_from_spec(_SPEC)
_SPEC.loader.exec_module(SITE_BENCH)

SIZES = ((800, 600), (3840, 2160))

COUNTS = r'''(() => {
  const bench = { frames: [], draws: 0, vertices: 0, bytes: 0 };
  window.siteDraws = bench;
  const frame = () => {
    bench.frames.push([bench.draws, bench.vertices, bench.bytes]);
    bench.draws = bench.vertices = bench.bytes = 0;
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
  const gl = WebGLRenderingContext.prototype;
  if (WITHOUT_HIGHP) {
    const precision = gl.getShaderPrecisionFormat;
    gl.getShaderPrecisionFormat = function (shader, kind) {
      const format = precision.call(this, shader, kind);
      if (shader !== this.FRAGMENT_SHADER || kind !== this.HIGH_FLOAT) return format;
      return { rangeMin: 0, rangeMax: 0, precision: 0 };
    };
  }
  const drawArrays = gl.drawArrays, drawElements = gl.drawElements;
  const bufferData = gl.bufferData, bufferSubData = gl.bufferSubData;
  gl.drawArrays = function (mode, first, count) {
    bench.draws++;
    bench.vertices += count;
    return drawArrays.call(this, mode, first, count);
  };
  gl.drawElements = function (mode, count, type, offset) {
    bench.draws++;
    bench.vertices += count;
    return drawElements.call(this, mode, count, type, offset);
  };
  const size = (data) => (typeof data === 'number' ? data : data ? data.byteLength : 0);
  gl.bufferData = function (target, data, ...rest) {
    bench.bytes += size(data);
    return bufferData.call(this, target, data, ...rest);
  };
  gl.bufferSubData = function (target, offset, data, ...rest) {
    bench.bytes += size(data);
    return bufferSubData.call(this, target, offset, data, ...rest);
  };
})();'''


FIRST, LAST = 240, 600


def frames_at(site, width, height, without_highp):
    """Each frame's draws, vertices and bytes, in a window of the busy game at that size, and
    the frames a second."""
    root = tempfile.mkdtemp(prefix='vorlane-site-draws-')
    os.symlink(os.path.abspath(site), os.path.join(root, 'site'))
    with Browser(root, width=width, height=height) as browser:
        script = COUNTS.replace('WITHOUT_HIGHP', 'true' if without_highp else 'false')
        browser.send('Page.addScriptToEvaluateOnNewDocument', {'source': script})
        browser.open('site/index.html?seed=1&press=' + SITE_BENCH.busy_press(LAST + 600))
        browser.wait_for('window.siteDraws && window.siteDraws.frames.length >= %d' % FIRST,
                         timeout=120)
        started = time.monotonic()
        browser.wait_for('window.siteDraws.frames.length >= %d' % LAST, timeout=300)
        fps = (LAST - FIRST) / (time.monotonic() - started)
        counted = browser.evaluate('window.siteDraws.frames.slice(%d, %d)' % (FIRST, LAST))
        buffer = browser.evaluate('[document.querySelector("canvas").width, '
                                  'document.querySelector("canvas").height]')
    os.unlink(os.path.join(root, 'site'))
    os.rmdir(root)
    return buffer, fps, [f for f in counted if f[0] > 0]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--web', default=os.path.join(ROOT, 'build-web'),
                        help='the site\'s build (emcmake), holding site/')
    parser.add_argument('--without-highp', action='store_true',
                        help='the page\'s WebGL without highp floats in fragment shaders')
    arguments = parser.parse_args()
    site = os.path.join(arguments.web, 'site')
    if not os.path.exists(os.path.join(site, 'index.html')):
        sys.exit('siteDraws.py: missing %s: build the site first' % site)
    print('%-12s %7s %5s %22s %24s %24s' % ('buffer', 'frames', 'fps', 'draws (median, most)',
                                             'vertices (median, most)', 'bytes (median, most)'))
    for width, height in SIZES:
        buffer, fps, frames = frames_at(site, width, height, arguments.without_highp)
        cells = []
        for i in range(3):
            values = [f[i] for f in frames]
            cells.append('%11d %12d' % (statistics.median(values), max(values)))
        print('%-12s %7d %5.1f %s %s %s' % ('%dx%d' % tuple(buffer), len(frames), fps, *cells))


if __name__ == '__main__':
    main()
