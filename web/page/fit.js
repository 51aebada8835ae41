// The form fitted to the view: the whole form scaled to the viewport, or,
// held upright, the picture across its width with the panel below; and the
// picture resampled for the screen where a pixel of it does not get a
// whole number of device pixels.

// The page's own items in the viewport's bottom corners: each stands in the
// band beside or below the form where it fits there, and otherwise a band
// at the bottom is kept free for them. Returns the band's height.
function cornerBand(formWidth, formHeight) {
  const sideMargin = (window.innerWidth - formWidth) / 2;
  const bottomMargin = (window.innerHeight - formHeight) / 2;
  let band = 0;
  for (const selector of ['#Licence > summary', '#LanguageSwitch']) {
    const element = document.querySelector(selector);
    if (!element || element.closest('[hidden]')) continue;
    const box = element.getBoundingClientRect();
    if (box.width <= sideMargin || box.height <= bottomMargin) continue;
    band = Math.max(band, Math.ceil(box.height));
  }
  return band;
}

// Landscape (and every desktop): the whole form at the largest scale that
// fits, centred. Portrait (a tablet or a phone held upright): the picture
// takes the full width and the panel's controls flow below it (page.css).
function fit() {
  if (!form) return;
  const width = form.width, height = form.height;
  if (width <= 0 || height <= 0) return;
  const portrait = window.innerHeight > window.innerWidth;
  const style = form.element.style;
  const ratio = window.devicePixelRatio || 1;
  form.element.classList.toggle('Portrait', portrait);
  if (portrait) {
    style.transform = '';
    const band = cornerBand(window.innerWidth, window.innerHeight);
    style.setProperty('--corner-band', band + 'px');
    for (const control of controls) {
      if (!control || control.kind !== 'image' || !control.element.width) continue;
      const scale = window.innerWidth / control.element.width;
      style.setProperty('--picture-width', window.innerWidth + 'px');
      style.setProperty('--picture-height', control.element.height * scale + 'px');
      placeResampled(control, scale, ratio);
    }
    coverContent();
    return;
  }
  let scale = Math.min(window.innerWidth / width, window.innerHeight / height);
  const band = cornerBand(width * scale, height * scale);
  if (band) scale = Math.min(window.innerWidth / width, (window.innerHeight - band) / height);
  let left = (window.innerWidth - width * scale) / 2;
  let top = (window.innerHeight - band - height * scale) / 2;
  // Where the picture is magnified by a factor that is not whole, it
  // starts on a device pixel, so that each of its pixels is one of the
  // screen's.
  if (scale * ratio > 1 && !wholeFactor(scale * ratio, width)) {
    left = Math.round(left * ratio) / ratio;
    top = Math.round(top * ratio) / ratio;
  }
  style.transform = 'translate(' + left + 'px,' + top + 'px) scale(' + scale + ')';
  for (const control of controls)
    if (control && control.kind === 'image') placeResampled(control, scale, ratio);
}
window.addEventListener('resize', fit);

// The device's pixels per CSS pixel change without a resize when the window
// moves to another screen: the picture is fitted again.
function watchRatio() {
  const query = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
  query.addEventListener('change', () => { fit(); watchRatio(); }, {once: true});
}
watchRatio();

// Held upright the form scrolls: the shield (which takes the clicks given
// during a step) covers all the form holds, not only the part in view
// before it is scrolled. It follows the panel's height as captions wrap.
const contentWatch = typeof ResizeObserver === 'function' ? new ResizeObserver(() => coverContent()) : null;
function coverContent() {
  if (!form || !form.element.classList.contains('Portrait')) return;
  let bottom = 0;
  for (const child of form.element.children) {
    if (child === form.shield || child.hidden) continue;
    if (contentWatch && child.classList.contains('Panel')) contentWatch.observe(child);
    bottom = Math.max(bottom, child.offsetTop + child.offsetHeight);
  }
  form.element.style.setProperty('--content-height', bottom + 'px');
}

// Whether FACTOR device pixels per picture pixel is a whole number, as near
// as a hundredth of a device pixel across the picture's SIZE shows.
function wholeFactor(factor, size) {
  return Math.abs(factor - Math.round(factor)) * size < 0.01 && Math.round(factor) >= 1;
}

// How the picture reaches the screen at FACTOR device pixels per picture
// pixel (SCALE CSS pixels per picture pixel, RATIO device pixels per CSS
// pixel). At a whole factor it is the picture's own canvas, magnified
// nearest-neighbour (sharp squares). Otherwise a canvas of its own over the
// picture holds it at the screen's resolution, resampled by area: every
// picture pixel covers the same share of the screen, so that every line
// keeps one thickness. Below one device pixel per picture pixel the
// browser's high-quality filter reduces it (every line stays, lighter);
// above, the page's own box filter (resampleEven) magnifies it.
function placeResampled(control, scale, ratio) {
  const picture = control.element;
  const factor = scale * ratio;
  if (!(picture.width > 0) || wholeFactor(factor, picture.width)) {
    if (control.resampled) control.resampled.element.hidden = true;
    return;
  }
  const reduced = factor < 1;
  // A canvas for each way: the reduced one keeps the context it always had.
  if (control.resampled && control.resampled.reduced !== reduced) {
    control.resampled.element.remove();
    control.resampled = null;
  }
  if (!control.resampled) {
    const element = document.createElement('canvas');
    element.className = reduced ? 'Resampled Reduced' : 'Resampled';
    control.resampled = {element: element, factor: 0, reduced: reduced,
                         context: reduced ? element.getContext('2d') : element.getContext('2d', {willReadFrequently: true})};
  }
  const resampled = control.resampled;
  const element = resampled.element;
  // Above the picture and its layer, which the resampled picture holds too.
  if (!element.isConnected) (control.layer ? control.layer.element : picture).after(element);
  element.hidden = false;
  const width = Math.max(1, Math.round(picture.width * factor));
  const height = Math.max(1, Math.round(picture.height * factor));
  for (const side of ['left', 'top', 'width', 'height', 'transform']) element.style.removeProperty(side);
  if (reduced) {
    for (const side of ['left', 'top', 'width', 'height']) element.style[side] = picture.style[side];
  } else {
    // One canvas pixel on each device pixel: the canvas is as large as its
    // pixels, whatever the rounding of the picture's size left over, and
    // the form's scale is undone on it, so that no engine scales its pixels
    // with the form's (WebKit draws a scaled form's canvas at the form's
    // own size, then magnifies it). Held upright the form is not scaled.
    // Its size is given in whole CSS pixels, one a canvas pixel, and the
    // transform brings it to the device's: a size of WIDTH / RATIO CSS
    // pixels (928 / 3) would be rounded by the layout to its own unit (a
    // 64th of a pixel), a hair short of the canvas, and the browser would
    // then drop a row of its pixels or show it twice.
    const portrait = form.element.classList.contains('Portrait');
    const undo = 1 / (portrait ? ratio : scale * ratio);
    element.style.left = picture.style.left;
    element.style.top = picture.style.top;
    element.style.setProperty('width', width + 'px', 'important');
    element.style.setProperty('height', height + 'px', 'important');
    element.style.transformOrigin = '0 0';
    element.style.transform = undo === 1 ? '' : 'scale(' + undo + ')';
  }
  if (element.width !== width || element.height !== height || resampled.factor !== factor) {
    element.width = width;
    element.height = height;
    resampled.factor = factor;
    // Where the page's tests read it: the screen's pixels are the program's
    // at this factor.
    element.dataset.factor = factor;
    // The whole picture is resampled once the screen has shown this layout
    // (a full pass costs tens of milliseconds): until then the cleared
    // canvas lets the picture under it show through, as it is the first
    // time the form appears, when the picture is still blank.
    requestAnimationFrame(() => setTimeout(() => {
      resampleLater(control, [0, 0, picture.width, picture.height]);
      present();
    }, 0));
  }
}

// Images whose resampled picture waits for the areas that changed.
const resampledPending = new Set();
function resampleLater(control, area) {
  if (!control.resampled || control.resampled.element.hidden) return;
  (control.resampledAreas || (control.resampledAreas = [])).push(area);
  resampledPending.add(control);
}

// Brings the resampled pictures up to date over the areas that changed:
// once, over the box that holds them all, or each on its own where they
// are scattered (a few segments far apart), when that is less to do.
function resampleChanged() {
  for (const control of resampledPending) {
    const areas = control.resampledAreas;
    control.resampledAreas = [];
    if (areas.length === 0) continue;
    const union = areas.reduce((u, a) => [Math.min(u[0], a[0]), Math.min(u[1], a[1]), Math.max(u[2], a[2]),
                                          Math.max(u[3], a[3])]);
    const size = (a) => Math.max(0, a[2] - a[0] + 2) * Math.max(0, a[3] - a[1] + 2);
    if (!control.resampled.reduced && areas.length > 1 && areas.length <= 64 &&
        areas.reduce((sum, a) => sum + size(a), 0) * 2 < size(union)) {
      for (const area of areas) resampleArea(control, area);
    } else {
      resampleArea(control, union);
    }
  }
  resampledPending.clear();
}

// Brings the resampled picture up to date over Area [left, top, right,
// bottom] of the picture, the picture and its layer together.
function resampleArea(control, area) {
  const resampled = control.resampled;
  if (!resampled || resampled.element.hidden) return;
  if (resampled.reduced) reduceArea(control, area);
  else magnifyArea(control, area);
}

// Reduced: the picture and its layer drawn by the browser's high-quality
// filter, which averages the pixels a reduced pixel covers. The whole
// picture is drawn each time, clipped to the area, so that a partial update
// shows what a full one would.
function reduceArea(control, area) {
  const resampled = control.resampled;
  const canvas = resampled.element, context = resampled.context, picture = control.element;
  const scaleX = canvas.width / picture.width, scaleY = canvas.height / picture.height;
  const left = Math.max(0, Math.floor(area[0] * scaleX) - 1);
  const top = Math.max(0, Math.floor(area[1] * scaleY) - 1);
  const right = Math.min(canvas.width, Math.ceil(area[2] * scaleX) + 1);
  const bottom = Math.min(canvas.height, Math.ceil(area[3] * scaleY) + 1);
  if (right <= left || bottom <= top) return;
  context.save();
  context.beginPath();
  context.rect(left, top, right - left, bottom - top);
  context.clip();
  context.clearRect(left, top, right - left, bottom - top);
  context.imageSmoothingEnabled = true;
  context.imageSmoothingQuality = 'high';
  context.drawImage(picture, 0, 0, canvas.width, canvas.height);
  if (control.layer && control.layer.element.width) context.drawImage(control.layer.element, 0, 0, canvas.width, canvas.height);
  context.restore();
}

// The most screen pixels the program resamples in one call: a larger area
// is taken in bands of rows, so that its buffer for them stays small in the
// page's fixed memory.
const kPresentPixels = 1 << 16;

// Magnified by a factor that is not whole: each device pixel of the
// resampled canvas is the average of the picture (its layer over it) over
// the area the device pixel covers, so that every picture pixel gives the
// screen the same ink. The program computes it (TorumikaPresent), as the
// window does; the script only puts its pixels on the canvas.
function magnifyArea(control, area) {
  const resampled = control.resampled, picture = control.element, canvas = resampled.element;
  const inWidth = picture.width, inHeight = picture.height, factor = resampled.factor;
  const front = control.front;
  if (!front || front.image.width !== inWidth || front.image.height !== inHeight) return;
  const layer = control.layer && control.layer.front;
  const layerAddress = layer && layer.image.width === inWidth && layer.image.height === inHeight ? layer.address : 0;
  // The device pixels whose area meets the changed area.
  const left = Math.max(0, Math.floor(area[0] * factor));
  const right = Math.min(canvas.width, Math.ceil(area[2] * factor));
  const top = Math.max(0, Math.floor(area[1] * factor));
  const bottom = Math.min(canvas.height, Math.ceil(area[3] * factor));
  if (right <= left || bottom <= top) return;
  const width = right - left, band = Math.max(1, Math.floor(kPresentPixels / width));
  for (let y = top; y < bottom; y += band) {
    const rows = Math.min(band, bottom - y);
    const address = Module._TorumikaPresent(front.address, layerAddress, inWidth, inHeight, factor, left, y, right,
                                            y + rows);
    if (!address) return;
    const bytes = new Uint8ClampedArray(Module.HEAPU8.buffer, address, width * rows * 4);
    resampled.context.putImageData(new ImageData(bytes, width, rows), left, y);
  }
}

// The picture's pixel under the point (X, Y) of the viewport, however the
// page magnifies or reduces the picture; outside it when the point is.
function picturePixel(picture, x, y) {
  const box = picture.getBoundingClientRect();
  if (!(box.width > 0 && box.height > 0)) return [0, 0];
  return [Math.floor((x - box.left) * picture.width / box.width),
          Math.floor((y - box.top) * picture.height / box.height)];
}
