#!/usr/bin/env python3
"""What the game's page sends to its audio output, captured in headless Chromium.

    capture-audio.py SITE 'index.html?seed=1&frames=480' OUT.raw [--autoplay] [--rate HZ]
        [--key SECONDS:KEY ...] [--seconds N] [--warm | --hold-music SECONDS]

SDL plays through Web Audio: a ScriptProcessorNode, connected to the context's destination,
whose audioprocess handler runs SDL's mixing callback, which fills the event's output buffer.
A script run in the page before any of its own (Page.addScriptToEvaluateOnNewDocument, in the
page's world, where SDL makes its nodes) wraps createScriptProcessor, so that every handler
set on a node it makes is followed by a copy of the buffer the handler filled. Those buffers,
in the order the audio thread asked for them, are what the page handed its output: a context
that is suspended asks for none, so a capture holds nothing for the time it was. What comes
after the node (Chromium's own mixing and conversion for the device) is not in it, and a
buffer played late is not told apart from one on time: like SDL's disk driver, the capture is
the mix, at the pace the output takes it.

OUT.raw gets the first channel's samples as 32-bit floats in the machine's byte order, at the
context's rate, from the device's opening (the node's creation) to the run's end or --seconds
after the opening, whichever comes first. Each --key is pressed that many seconds after the
opening, as a player's keyboard would (a trusted gesture). Standard output says, one line each:

    rate 44100               the context's sample rate
    key Space 44032 running  a key, the samples captured before it was pressed, the state then
    frame 2048               the samples captured before the page's first WebGL clear or draw
    sounds 33792 drawn       the samples captured before every sound was in (the page's
                             vorlane-sounds event), and where they came from
    channels 1               the node's output channels (only the first is written)
    end 352256 closed 0      samples in all, the context's state, the run's exit status
                             ('-' while it still runs)

and standard error has what the program wrote to its own. Without --autoplay Chromium keeps
its default policy, under which a page's audio waits for a gesture; --autoplay lets it play
from the start, as a scripted run needs. The context runs at the rate of Chromium's output
(44100 Hz headless, with no sound device), or at --rate's, as a device of that rate would have
it; SDL converts the mixer's 44100 Hz to it. Exits 1 when the device never opened, the run
ended before all the keys were pressed, or the page logged an error.

Each run is a browser of its own, a first visit: the page draws the sounds, the effects before
the program starts and the music while it runs. --warm visits the page once before (its sounds
drawn and kept), so that the page captured takes them all from its store at once, as on any
later visit. --hold-music keeps the page from hearing of the music until that many seconds
after the opening (the worker's messages after its first, held back and then handed on in
order), so that a key can be pressed before the music has come, whatever the machine's speed.
"""

import argparse
import base64
import json
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, BrowserError  # noqa: E402  pylint: disable=wrong-import-position

# The page's world holds it as window.vorlaneAudioCapture; nothing of the page reads it.
CAPTURE_SCRIPT = r'''
(() => {
  const capture = { opened: false, context: null, channels: 0, buffers: [], samples: 0,
    frame: null, sounds: null, holding: %(hold)s, held: [] };
  window.vorlaneAudioCapture = capture;
  window.addEventListener('vorlane-sounds', () => { capture.sounds = capture.samples; });
  // The first frame's drawing: WebGL's first clear or draw.
  const gl = WebGLRenderingContext.prototype;
  const watched = ['clear', 'drawArrays', 'drawElements'];
  const originals = watched.map((name) => gl[name]);
  watched.forEach((name, i) => {
    gl[name] = function (...args) {
      watched.forEach((other, j) => { gl[other] = originals[j]; });
      capture.frame = capture.samples;
      return originals[i].apply(this, args);
    };
  });
  // The sound worker's messages after its first are held while the capture holds them, and
  // then handed to whichever handler the page has set by then.
  const messageSetter = Object.getOwnPropertyDescriptor(Worker.prototype, 'onmessage').set;
  window.Worker = class extends window.Worker {
    constructor(...args) {
      super(...args);
      const worker = this;
      let messages = 0;
      let handler = null;
      const hand = (event) => { if (handler) handler.call(worker, event); };
      messageSetter.call(this, (event) => {
        messages += 1;
        if (capture.holding && messages > 1) {
          capture.held.push(() => hand(event));
          return;
        }
        hand(event);
      });
      Object.defineProperty(this, 'onmessage', {
        configurable: true,
        get: () => handler,
        set: (value) => { handler = value; },
      });
    }
  };
  capture.release = () => {
    capture.holding = false;
    capture.held.splice(0).forEach((handle) => handle());
  };
  const rate = %(rate)s;
  if (rate !== null) {
    // The rate a device of that rate would give the page's contexts.
    const NativeAudioContext = window.AudioContext;
    window.AudioContext = class extends NativeAudioContext {
      constructor(options) {
        super(Object.assign({ sampleRate: rate }, options));
      }
    };
  }
  const handlerSetter =
    Object.getOwnPropertyDescriptor(ScriptProcessorNode.prototype, 'onaudioprocess').set;
  const createScriptProcessor = BaseAudioContext.prototype.createScriptProcessor;
  BaseAudioContext.prototype.createScriptProcessor = function (...args) {
    const node = createScriptProcessor.apply(this, args);
    capture.opened = true;
    capture.context = this;
    capture.channels = node.channelCount;
    // SDL sets the handler as a property; the copy runs once the handler has filled the buffer.
    Object.defineProperty(node, 'onaudioprocess', {
      configurable: true,
      set(handler) {
        handlerSetter.call(node, handler && function (event) {
          const result = handler.call(this, event);
          const buffer = event.outputBuffer;
          capture.channels = buffer.numberOfChannels;
          capture.buffers.push(buffer.getChannelData(0).slice());
          capture.samples += buffer.length;
          return result;
        });
      },
    });
    return node;
  };
})();
'''

# A piece of the capture, from buffer `first` on, as base64 of its floats.
READ_SCRIPT = r'''
(() => {
  const buffers = window.vorlaneAudioCapture.buffers.slice(%d, %d);
  let text = '';
  for (const buffer of buffers) {
    const bytes = new Uint8Array(buffer.buffer, buffer.byteOffset, buffer.byteLength);
    for (let i = 0; i < bytes.length; i += 32768)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 32768));
  }
  return btoa(text);
})()
'''
BUFFERS_A_READ = 64


def state(browser):
    return browser.evaluate(
        '(c => c === null ? "none" : c.state)(window.vorlaneAudioCapture.context)')


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n', 1)[0])
    parser.add_argument('site', help='the folder to serve on 127.0.0.1')
    parser.add_argument('page', help="e.g. 'index.html?seed=1&frames=480'")
    parser.add_argument('out', help='the file for the samples')
    parser.add_argument('--autoplay', action='store_true',
                        help='let the page play sound before any gesture')
    parser.add_argument('--rate', type=int, help="the audio context's sample rate")
    parser.add_argument('--key', action='append', default=[], metavar='SECONDS:KEY',
                        help='press KEY this long after the device opened (repeatable)')
    parser.add_argument('--seconds', type=float, help='stop this long after the device opened')
    parser.add_argument('--after-music', type=float, metavar='SECONDS',
                        help='and not before this long after the music came (a first visit '
                        'draws it while the game runs, and a loaded machine draws it slowly)')
    parser.add_argument('--timeout', type=float, default=120, help='the longest a run may take')
    later = parser.add_mutually_exclusive_group()
    later.add_argument('--warm', action='store_true',
                       help='visit the page once before, so that its sounds come from its store')
    later.add_argument('--hold-music', type=float, metavar='SECONDS',
                       help='hand the page the music only this long after the device opened')
    arguments = parser.parse_args()
    keys = sorted((float(at), name) for at, name in (k.split(':', 1) for k in arguments.key))
    flags = ['--autoplay-policy=no-user-gesture-required'] if arguments.autoplay else []
    with Browser(arguments.site, flags=flags) as browser:
        if arguments.warm:
            browser.open('index.html?mute&frames=1')
            browser.wait_for('window.vorlane.ended && window.vorlane.soundsStored !== null',
                             timeout=arguments.timeout)
            if browser.evaluate('window.vorlane.soundsStored') is not True:
                print('the visit before did not keep the sounds\n' + browser.log_text(),
                      file=sys.stderr)
                return 1
        browser.send('Page.addScriptToEvaluateOnNewDocument', {
            'source': CAPTURE_SCRIPT % {'rate': json.dumps(arguments.rate),
                                        'hold': json.dumps(arguments.hold_music is not None)}})
        browser.open(arguments.page)
        browser.wait_for('window.vorlaneAudioCapture.opened || window.vorlane.ended',
                         timeout=arguments.timeout)
        opened = time.monotonic()
        if not browser.evaluate('window.vorlaneAudioCapture.opened'):
            print('the page never opened an audio device\n' + browser.log_text(), file=sys.stderr)
            return 1
        print('rate %d' % browser.evaluate('window.vorlaneAudioCapture.context.sampleRate'))
        deadline = opened + (arguments.seconds if arguments.seconds is not None
                             else arguments.timeout)
        hold = arguments.hold_music
        music_came = None  # when the capture saw the music come, with --after-music

        def capturing():
            nonlocal music_came
            now = time.monotonic()
            if now >= opened + arguments.timeout:
                return False
            if arguments.after_music is not None:
                if music_came is None and browser.evaluate(
                        'window.vorlaneAudioCapture.sounds !== null'):
                    music_came = now
                if music_came is None or now < music_came + arguments.after_music:
                    return True
            return now < deadline

        while capturing() and not browser.evaluate('window.vorlane.ended'):
            if hold is not None and time.monotonic() >= opened + hold:
                browser.evaluate('window.vorlaneAudioCapture.release()')
                hold = None
            if keys and time.monotonic() >= opened + keys[0][0]:
                name = keys.pop(0)[1]
                before = browser.evaluate('window.vorlaneAudioCapture.samples')
                context = state(browser)
                browser.key(name)
                print('key %s %d %s' % (name, before, context))
            time.sleep(0.01)
        ended = browser.evaluate('window.vorlane.ended && window.vorlane.status')
        context = state(browser)
        count = browser.evaluate('window.vorlaneAudioCapture.buffers.length')
        with open(arguments.out, 'wb') as out:
            for first in range(0, count, BUFFERS_A_READ):
                out.write(base64.b64decode(browser.evaluate(
                    READ_SCRIPT % (first, min(count, first + BUFFERS_A_READ)))))
            written = out.tell() // 4
        for what, where in (('frame', 'window.vorlaneAudioCapture.frame'),
                            ('sounds', 'window.vorlaneAudioCapture.sounds')):
            samples = browser.evaluate(where)
            if samples is not None:
                print('%s %d%s' % (what, samples, ' ' + browser.evaluate('window.vorlane.sounds')
                                   if what == 'sounds' else ''))
        print('channels %d' % browser.evaluate('window.vorlaneAudioCapture.channels'))
        print('end %d %s %s' % (written, context, '-' if ended is False else ended))
        # What the program wrote to its standard error, as it would on the desktop.
        for line in browser.evaluate('window.vorlane.errors'):
            print('page: ' + line, file=sys.stderr)
        errors = browser.errors()
        if keys:
            print('the run ended before the keys %s' % keys, file=sys.stderr)
        if errors:
            print('%d error(s) on the page\n%s' % (len(errors), browser.log_text()),
                  file=sys.stderr)
        return 1 if errors or keys else 0


if __name__ == '__main__':
    try:
        sys.exit(main())
    except BrowserError as failure:
        sys.exit('capture-audio.py: %s' % failure)
