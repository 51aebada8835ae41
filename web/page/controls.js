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
// queue, in order. While a step runs, a shield over the form takes every
// click, touch and key; they wait in the queue as they were given and are
// acted on once the step has returned, against the controls as they are then.
// Controls that act during a step stand above the shield: what is done to
// them goes to a queue of its own, which the step's frame wait reads.

// Kinds of event the program reads (TWebEventKind in platform/web/WebBridge.h).
const kClick = 1;
const kItem = 2;
const kPaint = 3;
const kCheck = 4;

const stage = document.getElementById('Stage');
// Handle -> { kind, element, ... }; handle 0 is none.
const controls = [null];
const queue = [];
// Actions on controls that act during a step, given while one runs.
const liveQueue = [];
let resume = null;
let form = null;
let busy = false;
let ended = false;

function post(event) {
  queue.push(event);
  if (resume) {
    const go = resume;
    resume = null;
    go();
  }
}
