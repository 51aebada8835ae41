// The picture's pixels: the program's front buffers (the picture's and its
// overlay's, in the program's memory) put on their canvases, at once or at
// the browser's next display frame.

// Images whose front buffer has changes not yet on the canvas, and
// whether a display frame is asked for to put them there.
const pending = new Set();
let presentAsked = false;

// TARGET (an image, or its layer) has a front buffer of WIDTH x HEIGHT
// pixels at ADDRESS in the program's memory, changed over AREA (left, top,
// right, bottom); CONTROL is the image.
function frontChanged(target, control, address, width, height, area) {
  const front = target.front;
  if (!front || front.address !== address || front.image.width !== width || front.image.height !== height) {
    const bytes = new Uint8ClampedArray(Module.HEAPU8.buffer, address, width * height * 4);
    target.front = {address: address, image: new ImageData(bytes, width, height)};
  }
  const d = target.dirty;
  target.dirty = d ? [Math.min(d[0], area[0]), Math.min(d[1], area[1]), Math.max(d[2], area[2]),
                      Math.max(d[3], area[3])]
                   : area;
  pending.add(target);
  resampleLater(control, area);
}

// The overlay's canvas lies exactly over the picture's, at its size.
function placeLayer(control) {
  const from = control.element, to = control.layer.element;
  for (const side of ['left', 'top', 'width', 'height']) to.style[side] = from.style[side];
  if (to.width !== from.width || to.height !== from.height) {
    to.width = from.width;
    to.height = from.height;
    control.layer.context = null;
  }
}

// Puts what changed in the front buffers on the canvases: called when
// the program waits for the user, so that what a step leaves is on the
// canvas by the time its handler has returned.
function flush() {
  for (const control of pending) {
    const d = control.dirty;
    control.dirty = null;
    if (control.element.width === 0) continue;
    // A canvas in the program's memory, not the graphics card's: it only
    // ever takes whole pixels from the program, and WebKit would put a
    // card canvas on a layer of its own and redraw the scaled form's
    // text beside it from a magnified copy, blurred.
    if (!control.context) {
      control.context = control.element.getContext('2d', {alpha: control.kind === 'layer',
                                                             willReadFrequently: true});
    }
    control.context.putImageData(control.front.image, 0, 0, d[0], d[1], d[2] - d[0], d[3] - d[1]);
  }
  pending.clear();
  // The resampled pictures, over the areas that changed.
  resampleChanged();
}

// The same at the browser's next display frame: called when a step
// waits out a frame. A step may repaint several times within one display
// frame (step 3 turns PH 46 times in 10 ms); the canvas takes only what
// the screen can show, once a display frame, which spares the browser
// work that no one would see.
function present() {
  if (pending.size === 0 && resampledPending.size === 0) return;
  if (presentAsked) return;
  presentAsked = true;
  requestAnimationFrame(() => {
    presentAsked = false;
    flush();
  });
}
