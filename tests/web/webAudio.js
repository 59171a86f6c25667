// What of a browser SDL's audio and gamepad code reach for, for running the check's program
// in node: an AudioContext whose ScriptProcessor nodes are kept, so pullAudio() can ask the
// newest for one buffer, as the browser would when it wants sound, and hand back its loudest
// sample; a window and a document that take listeners and have no elements; a navigator
// with no gamepads.
'use strict';

const nodes = [];

class AudioContext {
  constructor() {
    this.sampleRate = 44100;
    this.state = 'running';
    this.destination = {};
  }
  createScriptProcessor(length, inputs, channels) {
    const node = { length, channels, onaudioprocess: null, connect() {}, disconnect() {} };
    nodes.push(node);
    return node;
  }
  resume() { return Promise.resolve(); }
  suspend() { return Promise.resolve(); }
  close() { return Promise.resolve(); }
}

globalThis.AudioContext = AudioContext;
const listeners = { addEventListener() {}, removeEventListener() {} };
globalThis.document = { ...listeners, getElementById: () => null, querySelector: () => null };
globalThis.window = Object.assign(globalThis, listeners);
if (globalThis.navigator === undefined) globalThis.navigator = {};
globalThis.navigator.getGamepads = () => [];

globalThis.pullAudio = () => {
  const node = nodes[nodes.length - 1];
  if (node === undefined || node.onaudioprocess === null) return -1;
  const data = Array.from({ length: node.channels }, () => new Float32Array(node.length));
  node.onaudioprocess({ outputBuffer: { numberOfChannels: node.channels, getChannelData: (c) => data[c] } });
  return Math.max(...data.map((channel) => channel.reduce((peak, v) => Math.max(peak, Math.abs(v)), 0)));
};
