// The curve heard in the page: the program renders the samples (the same
// generator as the window's and the exporter's) and the Web Audio API plays
// them. Nothing of Web Audio is made until "音" is checked: no AudioContext
// before. A script processor of the page's own script pulls the samples,
// so that the page needs no module of another address and stays one file
// under its Content-Security-Policy.

// Frames a pull: 256 at 48 kHz, the least a script processor takes, about
// 5 ms: the sound keeps as close to the picture as the browser lets it.
const kSoundFrames = 256;
const kSoundRate = 48000;
let soundContext = null;
let soundNode = null;
// Pulls of the program's samples so far, and when the latest were (for the
// page's tests and bench).
let soundPulls = 0;
const soundPullTimes = [];
const kPullTimesKept = 4096;

function pullSound(event) {
  const left = event.outputBuffer.getChannelData(0);
  const right = event.outputBuffer.getChannelData(1);
  const frames = left.length;
  const address = Module._TorumikaSoundRender(frames);
  const samples = new Float32Array(Module.HEAPF32.buffer, address, 2 * frames);
  for (let i = 0; i < frames; ++i) {
    left[i] = samples[2 * i];
    right[i] = samples[2 * i + 1];
  }
  ++soundPulls;
  if (soundPullTimes.length === kPullTimesKept) soundPullTimes.shift();
  soundPullTimes.push(performance.now());
}

// A browser lets sound start only after the user has acted on the page: a
// context made before (with ?sound=1) waits for the first key or press.
function resumeSoundOnAction() {
  const resume = () => {
    if (soundContext && soundNode && soundNode.connected) soundContext.resume();
  };
  for (const type of ['pointerdown', 'keydown']) window.addEventListener(type, resume, {once: true, capture: true});
}

function setSound(on) {
  if (!on) {
    if (soundNode && soundNode.connected) {
      soundNode.disconnect();
      soundNode.connected = false;
      soundContext.suspend();
    }
    return;
  }
  if (!soundContext) {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    try {
      // The least latency the browser can give (a hint of 0 seconds): its
      // graph then renders 128 frames at a time, where 'interactive' asked
      // for over 11 ms here and the host pulled the script processor
      // unevenly, skipping pulls.
      soundContext = new Context({sampleRate: kSoundRate, latencyHint: 0});
    } catch (e) {
      // No sound here: the lesson goes on silently.
      return;
    }
    soundNode = soundContext.createScriptProcessor(kSoundFrames, 0, 2);
    soundNode.onaudioprocess = pullSound;
    soundNode.connected = false;
  }
  if (!soundNode.connected) {
    soundNode.connect(soundContext.destination);
    soundNode.connected = true;
  }
  if (soundContext.state === 'suspended') {
    soundContext.resume();
    resumeSoundOnAction();
  }
}

// The page asks for the sound from the start with ?sound=1.
function soundAsked() {
  return new URLSearchParams(window.location.search).get('sound') === '1';
}
