// The state the parts of the page's script share: the controls the program
// made, by handle, and the queue of the user's actions it reads, in order.
//
// The page's script is the files of web/page/, joined by make_page.py in a
// fixed order into one closure whose value is the bridge (TorumikaPage,
// bridge.js), with the loader (loader.js) after it; each part uses the
// names the others declare.
//
// The page side of the lesson window. The program (WebAssembly) creates the
// form's controls here as DOM elements and reads the user's actions from one
// queue, in order, also while a step runs: the form holds what it does not
// act on during a step (step_input.js). Controls that act during a step
// stand above the shield that covers the form meanwhile.

// Kinds of event the program reads (TWebEventKind in platform/web/WebBridge.h),
// and their names in the page's performance measures.
const kClick = 1;
const kItem = 2;
const kPaint = 3;
const kCheck = 4;
const kMove = 5;
const kTrackKey = 6;
const kPointer = 7;
const kEscape = 8;
const kHeldClick = 9;
const kHeldKey = 10;
// Held clicks and keys have no measure of their own: they are measured as
// what they become when the form acts on them.
const kEventNames = [null, 'click', 'item', 'paint', 'check', 'move', 'key', 'pointer', 'escape'];
// A track bar's keys, by their TTrackKey, and the flag added with Shift.
const kTrackKeys = ['ArrowLeft', 'ArrowRight', 'PageUp', 'PageDown', 'Home', 'End'];
const kShiftKey = 0x100;
// The pointer on the picture (TImage::TPointer).
const kPointerDown = 0;
const kPointerMove = 1;
const kPointerUp = 2;

const stage = document.getElementById('Stage');
// Handle -> { kind, element, ... }; handle 0 is none.
const controls = [null];
const queue = [];
let form = null;
let busy = false;
let ended = false;

function post(event) {
  queue.push(event);
  pumpSoon();
}

// The program's pump (TorumikaPump): it takes the actions queued, draws the
// frames of a running step that are due when it runs at a display frame,
// and says when the next one is. It runs soon after an action is given, and
// at every display frame while a step runs; the pictures go onto the
// canvases at the display frame (at once when no step runs).
let pumpAsked = false;
let frameAsked = false;
function pump(atFrame) {
  const next = Module._TorumikaPump(atFrame ? 1 : 0);
  if (next >= 0 && !frameAsked && !ended) {
    frameAsked = true;
    requestAnimationFrame(() => {
      frameAsked = false;
      pump(true);
    });
  }
  // By the bridge's names, as the program calls them.
  if (next < 0 || atFrame) TorumikaPage.flush();
  else TorumikaPage.present();
}
function pumpSoon() {
  if (pumpAsked) return;
  pumpAsked = true;
  queueMicrotask(() => {
    pumpAsked = false;
    pump(false);
  });
}

// A move (of a track bar's thumb, of the pointer on the picture) takes the
// place of the one before it that the program has not read yet: only where
// it is now counts, and a fast drag costs the program one handler a frame.
function postMove(event) {
  const last = queue[queue.length - 1];
  const moves = (e) => e.kind === kMove || (e.kind === kPointer && e.index === kPointerMove);
  if (last && moves(last) && moves(event) && last.kind === event.kind && last.handle === event.handle) {
    queue[queue.length - 1] = event;
  } else {
    post(event);
  }
}

// The way a press at X (a client coordinate) on a track bar goes, as the
// page keys: 'PageUp' beyond the thumb, 'PageDown' before it, none on the
// thumb, which the press drags. The thumb is taken as browsers draw it, 16
// CSS pixels wide, its middle travelling 8 pixels within each end.
function trackPageKey(control, x) {
  const input = control.input;
  const box = input.getBoundingClientRect();
  // CSS pixels of the input on the screen, the form magnified or reduced.
  const scale = input.offsetWidth > 0 ? box.width / input.offsetWidth : 1;
  const min = Number(input.min), max = Number(input.max);
  const along = max > min ? (control.position - min) / (max - min) : 0;
  const thumb = box.left + 8 * scale + along * Math.max(0, box.width - 16 * scale);
  return x > thumb + 10 * scale ? 'PageUp' : x < thumb - 10 * scale ? 'PageDown' : null;
}

// A track bar's range input: the keys the form moves the thumb by are the
// form's (the browser's own handling of them is kept back), and so is a
// press on the track beside the thumb, which moves it as Page Up or Page
// Down does; the rest of what moves the thumb (a drag, the arrow keys up
// and down, a screen reader) reaches the program as the position. While a
// step the shield takes the clicks and the keys are kept from it
// (step_input.js); a move by another road goes to the form, which holds it
// unless the bar acts during a step.
function listenToTrackBar(control, handle) {
  const input = control.input;
  control.besideThumb = false;
  input.addEventListener('pointerdown', (e) => {
    const key = trackPageKey(control, e.clientX);
    if (!key || !e.isPrimary || e.button !== 0 || input.disabled || ended) return;
    e.preventDefault();
    control.besideThumb = e.pointerType === 'touch';
    input.focus({preventScroll: true});
    post({kind: kTrackKey, handle: handle, index: kTrackKeys.indexOf(key)});
  });
  // A finger's press comes to the engine's own handling as a touch too:
  // kept back as well when the press went beside the thumb.
  input.addEventListener('touchstart', (e) => {
    if (control.besideThumb) e.preventDefault();
    control.besideThumb = false;
  }, {passive: false});
  const released = () => { control.besideThumb = false; };
  input.addEventListener('pointerup', released);
  input.addEventListener('pointercancel', released);
  input.addEventListener('input', () => {
    if (ended) return;
    postMove({kind: kMove, handle: handle, index: Number(input.value)});
  });
  input.addEventListener('keydown', (e) => {
    const key = kTrackKeys.indexOf(e.key);
    if (key < 0 || e.ctrlKey || e.altKey || e.metaKey || ended) return;
    e.preventDefault();
    post({kind: kTrackKey, handle: handle, index: key | (e.shiftKey ? kShiftKey : 0)});
  });
}

// The pointer pressed on the picture, moved while pressed (captured, so
// that a drag goes on beyond the picture's edge) and let go: each at the
// picture's pixel under it. A finger drags as the mouse does (the picture
// keeps one finger's moves from the browser, page.css).
function listenToPointer(control, handle) {
  const picture = control.element;
  const pointerAt = (kind, e) => {
    const [x, y] = picturePixel(picture, e.clientX, e.clientY);
    return {kind: kPointer, handle: handle, index: kind, x: x, y: y};
  };
  control.pointer = null;
  picture.addEventListener('pointerdown', (e) => {
    if (ended || busy || !e.isPrimary || e.button !== 0 || control.pointer !== null) return;
    control.pointer = e.pointerId;
    picture.setPointerCapture(e.pointerId);
    post(pointerAt(kPointerDown, e));
  });
  picture.addEventListener('pointermove', (e) => {
    if (e.pointerId === control.pointer && !ended && !busy) postMove(pointerAt(kPointerMove, e));
  });
  const up = (e) => {
    if (e.pointerId !== control.pointer) return;
    control.pointer = null;
    if (!ended) post(pointerAt(kPointerUp, e));
  };
  picture.addEventListener('pointerup', up);
  picture.addEventListener('pointercancel', up);
}
