// The form fitted to the view: the whole form scaled to the viewport, or,
// held upright, the picture across its width with the panel below; and the
// picture shown reduced where a pixel of it gets less than a device pixel.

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
      placeReduced(control, scale * window.devicePixelRatio);
    }
    return;
  }
  let scale = Math.min(window.innerWidth / width, window.innerHeight / height);
  const band = cornerBand(width * scale, height * scale);
  if (band) scale = Math.min(window.innerWidth / width, (window.innerHeight - band) / height);
  const left = (window.innerWidth - width * scale) / 2;
  const top = (window.innerHeight - band - height * scale) / 2;
  style.transform = 'translate(' + left + 'px,' + top + 'px) scale(' + scale + ')';
  for (const control of controls)
    if (control && control.kind === 'image') placeReduced(control, scale * window.devicePixelRatio);
}
window.addEventListener('resize', fit);

// Where a picture pixel gets less than one device pixel, the picture is
// shown reduced by area on a canvas of its own over it (every line stays,
// lighter); at one device pixel or more it is shown pixel for pixel.
function placeReduced(control, factor) {
  const picture = control.element;
  if (!(factor < 1 && picture.width > 0)) {
    if (control.reduced) control.reduced.element.hidden = true;
    return;
  }
  if (!control.reduced) {
    control.reduced = {element: document.createElement('canvas'), factor: 0};
    control.reduced.element.className = 'Reduced';
  }
  const reduced = control.reduced;
  const element = reduced.element;
  // Above the picture and its layer, which the reduced picture holds too.
  if (!element.isConnected) (control.layer ? control.layer.element : picture).after(element);
  element.hidden = false;
  for (const side of ['left', 'top', 'width', 'height']) element.style[side] = picture.style[side];
  const width = Math.max(1, Math.round(picture.width * factor));
  const height = Math.max(1, Math.round(picture.height * factor));
  if (element.width !== width || element.height !== height || reduced.factor !== factor) {
    element.width = width;
    element.height = height;
    reduced.factor = factor;
    reduced.context = element.getContext('2d');
    reduceArea(control, [0, 0, picture.width, picture.height]);
  }
}

// Images whose reduced picture waits for the areas that changed.
const reducedPending = new Set();
function reduceLater(control, area) {
  if (!control.reduced || control.reduced.element.hidden) return;
  (control.reducedAreas || (control.reducedAreas = [])).push(area);
  reducedPending.add(control);
}

// Brings the reduced picture up to date over Area [left, top, right, bottom]
// of the picture: the picture and its layer drawn reduced by the browser's
// high-quality filter, which averages the pixels a reduced pixel covers.
// The whole picture is drawn each time, clipped to the area, so that a
// partial update shows what a full one would.
function reduceArea(control, area) {
  const reduced = control.reduced;
  if (!reduced || reduced.element.hidden) return;
  const canvas = reduced.element, context = reduced.context, picture = control.element;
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

// The picture's pixel under the point (X, Y) of the viewport, however the
// page magnifies or reduces the picture; outside it when the point is.
function picturePixel(picture, x, y) {
  const box = picture.getBoundingClientRect();
  if (!(box.width > 0 && box.height > 0)) return [0, 0];
  return [Math.floor((x - box.left) * picture.width / box.width),
          Math.floor((y - box.top) * picture.height / box.height)];
}
