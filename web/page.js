'use strict';
// The page side of the lesson window. The program (WebAssembly) creates the
// form's controls here as DOM elements and reads the user's actions from one
// queue, in order. While a step runs, a shield over the form takes every
// click, touch and key; they wait in the queue as they were given and are
// acted on once the step has returned, against the controls as they are then.
// Controls that act during a step stand above the shield: what is done to
// them goes to a queue of its own, which the step's frame wait reads.
var TorumikaPage = (function () {
  // Kinds of event the program reads (platform/web/WebEvents.h).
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
    reduceLater(control, area);
  }
  let form = null;
  let busy = false;
  let ended = false;
  // The language the page is shown in, and the name of each in itself.
  let language = '';
  let languageNames = [];

  // Says what the picture shows after a step, politely (it waits for the
  // screen reader to finish what it is saying).
  const stepStatus = document.createElement('div');
  stepStatus.id = 'StepStatus';
  stepStatus.className = 'Unseen';
  stepStatus.setAttribute('role', 'status');
  stepStatus.setAttribute('aria-live', 'polite');
  document.body.appendChild(stepStatus);
  // Texts that describe controls (their hints, the picture's description),
  // read by assistive technology through aria-describedby, never shown.
  const descriptions = document.createElement('div');
  descriptions.hidden = true;
  document.body.appendChild(descriptions);

  function describe(control, key, text) {
    const id = 'Description' + key + control.element.torumikaHandle;
    let element = document.getElementById(id);
    if (!element) {
      element = document.createElement('div');
      element.id = id;
      descriptions.appendChild(element);
    }
    element.textContent = text;
    const target = control.kind === 'checkbox' ? control.input : control.element;
    const ids = (target.getAttribute('aria-describedby') || '').split(' ').filter((i) => i && i !== id);
    if (text) ids.push(id);
    if (ids.length) target.setAttribute('aria-describedby', ids.join(' '));
    else target.removeAttribute('aria-describedby');
  }

  function post(event) {
    queue.push(event);
    if (resume) {
      const go = resume;
      resume = null;
      go();
    }
  }

  // ---- the form fitted to the viewport ----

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

  // ---- input held while a step runs ----

  function controlOf(element) {
    for (let node = element; node; node = node.parentElement) {
      if (node.torumikaHandle) return node.torumikaHandle;
    }
    return 0;
  }

  // The controls Tab visits, in order: enabled, with a positive tab index,
  // then those the keyboard reaches last (tab index 0); of a radio group only
  // the checked item.
  function tabStops() {
    const stops = Array.from(form.element.querySelectorAll('[tabindex]')).filter(
        (e) => e.tabIndex >= 0 && !e.disabled && (e.type !== 'radio' || e.checked));
    const order = (e) => (e.tabIndex > 0 ? e.tabIndex : Infinity);
    return stops.sort((a, b) => order(a) - order(b));
  }

  // The control (and of a radio group the item) under a point of the
  // shield, looking through it: what a click there was given to.
  function targetAt(x, y) {
    for (const element of document.elementsFromPoint(x, y)) {
      if (element === form.shield) continue;
      if (!form.element.contains(element)) return null;
      const handle = controlOf(element);
      const control = controls[handle];
      if (!control) return null;
      if (control.kind !== 'radiogroup') return {handle: handle, item: -1};
      const label = element.closest('label');
      const input = label ? label.querySelector('input') : null;
      return input ? {handle: handle, item: Number(input.value)} : null;
    }
    return null;
  }

  // A click the shield took, as if given now to the control it was given
  // to, wherever that stands now.
  function heldClick(target) {
    const control = target ? controls[target.handle] : null;
    if (!control) return null;
    if (control.kind === 'button' && !control.element.disabled) {
      control.element.focus({preventScroll: true});
      return {kind: kClick, handle: target.handle, index: 0};
    }
    if (control.kind === 'checkbox' && !control.input.disabled) {
      control.input.checked = !control.input.checked;
      control.input.focus({preventScroll: true});
      return {kind: kCheck, handle: target.handle, index: control.input.checked ? 1 : 0};
    }
    if (control.kind === 'radiogroup') {
      const input = control.inputs[target.item];
      if (input && !input.disabled) {
        input.checked = true;
        input.focus({preventScroll: true});
        return {kind: kItem, handle: target.handle, index: target.item};
      }
    }
    return null;
  }

  // A key the shield took, as the browser would have acted on it.
  function heldKey(key, shift) {
    const focused = document.activeElement;
    const handle = controlOf(focused);
    const control = controls[handle];
    if (key === 'Tab') {
      const stops = tabStops();
      if (stops.length === 0) return null;
      const at = stops.indexOf(focused);
      const next = at < 0 ? (shift ? stops.length - 1 : 0) : (at + (shift ? -1 : 1) + stops.length) % stops.length;
      stops[next].focus({preventScroll: true});
      return null;
    }
    if (!control) return null;
    if (control.kind === 'button' && (key === 'Enter' || key === ' ') && !control.element.disabled) {
      return {kind: kClick, handle: handle, index: 0};
    }
    if (control.kind === 'checkbox' && key === ' ' && !control.input.disabled) {
      control.input.checked = !control.input.checked;
      return {kind: kCheck, handle: handle, index: control.input.checked ? 1 : 0};
    }
    if (control.kind === 'radiogroup' && focused.type === 'radio') {
      const inputs = control.inputs;
      let index = Number(focused.value);
      if (key === 'ArrowRight' || key === 'ArrowDown') index = (index + 1) % inputs.length;
      else if (key === 'ArrowLeft' || key === 'ArrowUp') index = (index + inputs.length - 1) % inputs.length;
      else if (key !== ' ') return null;
      inputs[index].checked = true;
      inputs[index].focus({preventScroll: true});
      return {kind: kItem, handle: handle, index: index};
    }
    return null;
  }

  function hold(event) {
    if (!busy) return false;
    event.preventDefault();
    event.stopPropagation();
    return true;
  }

  // The keys the form acts on; others (reload, zoom, ...) stay the browser's.
  const kFormKeys = new Set(['Tab', 'Enter', ' ', 'ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown']);
  function holdKey(event) {
    if (event.ctrlKey || event.altKey || event.metaKey || !kFormKeys.has(event.key)) return false;
    // The focused control acts during a step: its keys are its own, but Tab
    // would move on among held controls.
    const focused = controls[controlOf(document.activeElement)];
    if (focused && focused.live && event.key !== 'Tab') return false;
    return hold(event);
  }
  window.addEventListener('keydown', (event) => {
    if (holdKey(event) && !ended) post({held: 'key', key: event.key, shift: event.shiftKey});
  }, true);
  for (const type of ['keyup', 'keypress']) window.addEventListener(type, holdKey, true);

  // A button's key (P, R) clicks it wherever the focus is: at once during a
  // step when the button acts during one, as a click on it would.
  window.addEventListener('keydown', (event) => {
    if (event.ctrlKey || event.altKey || event.metaKey || event.repeat || ended || event.key.length !== 1) return;
    const key = event.key.toUpperCase();
    const handle = controls.findIndex((c) => c && c.shortcut === key);
    if (handle < 0 || controls[handle].element.disabled) return;
    event.preventDefault();
    const click = {kind: kClick, handle: handle, index: 0};
    if (busy && controls[handle].live) liveQueue.push(click);
    else post(click);
  }, true);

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

  // ---- what the program calls ----

  const api = {
    create(kind, parentHandle, flag) {
      let element;
      const control = {kind: kind};
      if (kind === 'form') {
        element = document.createElement('div');
        element.className = 'Form';
        element.hidden = true;
        control.shield = document.createElement('div');
        control.shield.className = 'Shield';
        control.shield.hidden = true;
        // A press on the shield neither focuses nor selects; the click it
        // makes (from a mouse, a pen or a finger) is held.
        control.shield.addEventListener('pointerdown', (e) => e.preventDefault());
        control.shield.addEventListener('mousedown', (e) => e.preventDefault());
        control.shield.addEventListener('click', (e) => {
          e.preventDefault();
          if (!ended) post({held: 'click', target: targetAt(e.clientX, e.clientY)});
        });
        element.appendChild(control.shield);
        control.width = 0;
        control.height = 0;
        form = control;
        stage.appendChild(element);
      } else if (kind === 'panel') {
        element = document.createElement('div');
        element.className = flag ? 'Panel Raised' : 'Panel';
      } else if (kind === 'button') {
        element = document.createElement('button');
        element.type = 'button';
        element.tabIndex = -1;
      } else if (kind === 'radiogroup') {
        element = document.createElement('fieldset');
        control.legend = document.createElement('legend');
        element.appendChild(control.legend);
        control.inputs = [];
        control.labels = [];
        control.name = 'RadioGroup' + controls.length;
      } else if (kind === 'checkbox') {
        element = document.createElement('label');
        control.input = document.createElement('input');
        control.input.type = 'checkbox';
        control.input.tabIndex = -1;
        control.text = document.createTextNode('');
        element.appendChild(control.input);
        element.appendChild(control.text);
        control.live = false;
      } else if (kind === 'image') {
        element = document.createElement('canvas');
        element.width = 0;
        element.height = 0;
        if (!document.getElementById('QuorImage')) element.id = 'QuorImage';
        control.context = null;
        // The overlay's canvas, made when it is first shown.
        control.layer = null;
      } else {
        throw new Error('unknown control ' + kind);
      }
      control.element = element;
      const handle = controls.length;
      controls.push(control);
      element.torumikaHandle = handle;
      if (kind === 'button') {
        element.addEventListener('click', () => {
          if (ended) return;
          const event = {kind: kClick, handle: handle, index: 0};
          if (!busy) post(event);
          else if (control.live) liveQueue.push(event);
        });
      }
      if (kind === 'checkbox') {
        control.input.addEventListener('change', () => {
          if (ended) return;
          const event = {kind: kCheck, handle: handle, index: control.input.checked ? 1 : 0};
          if (!busy) post(event);
          else if (control.live) liveQueue.push(event);
        });
      }
      if (kind !== 'form') {
        const parent = controls[parentHandle];
        (parent ? parent.element : stage).insertBefore(element, parent && parent.shield ? parent.shield : null);
      }
      return handle;
    },

    setBounds(handle, left, top, width, height) {
      const control = controls[handle];
      const style = control.element.style;
      if (control.kind === 'form') {
        control.width = width;
        control.height = height;
        fit();
      } else {
        style.left = left + 'px';
        style.top = top + 'px';
      }
      style.width = width + 'px';
      style.height = height + 'px';
      if (control.kind === 'image' && (control.element.width !== width || control.element.height !== height)) {
        // The backing store is the picture: one canvas pixel per picture pixel.
        control.element.width = width;
        control.element.height = height;
        control.context = null;
      }
      if (control.kind === 'image' && control.layer) placeLayer(control);
      if (control.kind === 'radiogroup') api.layoutItems(handle);
    },

    setCaption(handle, text) {
      const control = controls[handle];
      if (control.kind === 'form') document.title = text;
      else if (control.kind === 'radiogroup') control.legend.textContent = text;
      else if (control.kind === 'button') control.element.textContent = text;
      else if (control.kind === 'checkbox') control.text.textContent = text;
    },

    setEnabled(handle, enabled) {
      const control = controls[handle];
      if (control.kind === 'radiogroup') {
        control.element.disabled = !enabled;
        for (const input of control.inputs) input.disabled = !enabled;
      } else if (control.kind === 'checkbox') {
        control.input.disabled = !enabled;
      } else if ('disabled' in control.element) {
        control.element.disabled = !enabled;
      }
    },

    setHint(handle, text) {
      const element = controls[handle].element;
      if (text) element.title = text;
      else element.removeAttribute('title');
      // Read with the control, also without a pointer to hover with.
      describe(controls[handle], 'Hint', text);
    },

    // What assistive technology calls the control: the picture is an image
    // with a name.
    setName(handle, text) {
      const control = controls[handle];
      if (control.kind === 'image') control.element.setAttribute('role', 'img');
      control.element.setAttribute('aria-label', text);
    },

    // What the control shows now; a change after the first is announced.
    setDescription(handle, text) {
      const control = controls[handle];
      if (control.described) stepStatus.textContent = text;
      control.described = true;
      describe(control, 'Text', text);
    },

    // The language among LANGUAGES ("ja\nen", the default first): the one
    // the address asks for (?lang=en), else the browser's first language
    // when the page has it ("en-GB" is English), else the default. Returns
    // its index.
    chooseLanguage(joined) {
      const codes = joined.split('\n');
      const asked = new URLSearchParams(window.location.search).get('lang');
      const browser = (navigator.languages && navigator.languages[0]) || navigator.language || '';
      const primary = browser.toLowerCase().split('-')[0];
      let index = codes.indexOf(asked);
      if (index < 0) index = Math.max(0, codes.indexOf(primary));
      language = codes[index];
      document.documentElement.lang = language;
      return index;
    },

    // Each language's name in itself ("ja\n日本語\nen\nEnglish"): the
    // switch offers the others, as links to this page in that language.
    setLanguageNames(joined) {
      const parts = joined.split('\n');
      languageNames = [];
      for (let i = 0; i + 1 < parts.length; i += 2) languageNames.push([parts[i], parts[i + 1]]);
      const nav = document.getElementById('LanguageSwitch');
      nav.replaceChildren();
      for (const [code, name] of languageNames) {
        if (code === language) continue;
        const link = document.createElement('a');
        link.href = '?lang=' + encodeURIComponent(code);
        link.lang = code;
        link.hreflang = code;
        link.textContent = name;
        nav.appendChild(link);
      }
    },

    // A text of the page outside the form, by its element's id; a list of
    // links gets it as its name.
    setPageText(id, text) {
      const element = document.getElementById(id);
      if (!element) return;
      if (element.tagName === 'NAV') element.setAttribute('aria-label', text);
      else element.textContent = text;
    },

    // Tab order: a position from 1 up, or 0 for no tab stop. A button
    // without a tab stop is still reached by the keyboard, after the others.
    setTabPosition(handle, position) {
      const control = controls[handle];
      const targets = control.kind === 'radiogroup' ? control.inputs
                    : control.kind === 'checkbox' ? [control.input] : [control.element];
      const none = control.kind === 'button' ? 0 : -1;
      for (const target of targets) target.tabIndex = position > 0 ? position : none;
      control.tabPosition = position;
    },

    setItems(handle, joined, columns) {
      const control = controls[handle];
      for (const label of control.labels) label.remove();
      control.inputs = [];
      control.labels = [];
      const items = joined.length ? joined.split('\n') : [];
      items.forEach((text, index) => {
        const label = document.createElement('label');
        const input = document.createElement('input');
        input.type = 'radio';
        input.name = control.name;
        input.value = String(index);
        input.tabIndex = control.tabPosition > 0 ? control.tabPosition : -1;
        input.disabled = control.element.disabled;
        input.addEventListener('change', () => {
          if (!input.checked || ended) return;
          const event = {kind: kItem, handle: handle, index: index};
          if (!busy) post(event);
          else if (control.live) liveQueue.push(event);
        });
        label.appendChild(input);
        label.appendChild(document.createTextNode(text));
        control.element.appendChild(label);
        control.inputs.push(input);
        control.labels.push(label);
      });
      control.columns = Math.max(1, columns);
      api.layoutItems(handle);
    },

    // Items run down each column in turn, evenly over the space below the caption.
    layoutItems(handle) {
      const control = controls[handle];
      const count = control.labels.length;
      if (count === 0) return;
      const width = parseFloat(control.element.style.width) || 0;
      const height = parseFloat(control.element.style.height) || 0;
      const kCaptionHeight = 14, kMargin = 8;
      const rows = Math.ceil(count / control.columns);
      const columnWidth = (width - 2 * kMargin) / control.columns;
      const rowHeight = (height - kCaptionHeight - 4) / rows;
      control.labels.forEach((label, index) => {
        const column = Math.floor(index / rows), row = index % rows;
        label.style.left = (kMargin + column * columnWidth) + 'px';
        label.style.top = (kCaptionHeight + row * rowHeight) + 'px';
        label.style.width = columnWidth + 'px';
        label.style.height = rowHeight + 'px';
      });
    },

    setItemIndex(handle, index) {
      const control = controls[handle];
      control.inputs.forEach((input, i) => { input.checked = i === index; });
    },

    setChecked(handle, checked) {
      controls[handle].input.checked = checked;
    },

    // The key (a capital letter's code) that clicks the button, with no
    // modifier, wherever the focus is.
    setShortcut(handle, key) {
      const control = controls[handle];
      control.shortcut = String.fromCharCode(key);
      control.element.setAttribute('aria-keyshortcuts', control.shortcut);
    },

    // Acting during a step, the control stands above the shield.
    setLive(handle, live) {
      const control = controls[handle];
      control.live = live;
      control.element.classList.toggle('Live', live);
    },

    show(handle) {
      controls[handle].element.hidden = false;
      document.getElementById('Licence').hidden = false;
      document.getElementById('LanguageSwitch').hidden = false;
      fit();
    },

    // The lesson has ended: the controls go inert and the page says so.
    close(handle) {
      ended = true;
      busy = false;
      queue.length = 0;
      const control = controls[handle];
      control.shield.hidden = true;
      control.element.inert = true;
      control.element.classList.add('Ended');
      for (const element of control.element.querySelectorAll('button, input, fieldset')) element.disabled = true;
      document.getElementById('Ended').hidden = false;
    },

    setBusy(handle, value) {
      busy = value;
      controls[handle].shield.hidden = !value;
      // What the step's last wait did not take is taken in order with the rest.
      if (!value) while (liveQueue.length) post(liveQueue.shift());
    },

    // The image's front buffer (Width x Height RGBA pixels from Address in
    // the program's memory) has changed over the given area.
    showPixels(handle, address, width, height, left, top, areaWidth, areaHeight) {
      const control = controls[handle];
      frontChanged(control, control, address, width, height, [left, top, left + areaWidth, top + areaHeight]);
    },

    // The same for the image's overlay, which goes onto its own canvas.
    showLayer(handle, address, width, height, left, top, areaWidth, areaHeight) {
      const control = controls[handle];
      if (!control.layer) {
        control.layer = {kind: 'layer', element: document.createElement('canvas'), context: null, front: null,
                         dirty: null};
        control.layer.element.id = 'TeachingLayer';
        control.element.after(control.layer.element);
        placeLayer(control);
      }
      frontChanged(control.layer, control, address, width, height, [left, top, left + areaWidth, top + areaHeight]);
    },

    // Puts what changed in the front buffers on the canvases: called when
    // the program waits for the user, so that what a step leaves is on the
    // canvas by the time its handler has returned.
    flush() {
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
      // The reduced pictures, over each area that changed.
      for (const control of reducedPending) {
        const areas = control.reducedAreas;
        control.reducedAreas = [];
        reduceArea(control, areas.reduce((u, a) => [Math.min(u[0], a[0]), Math.min(u[1], a[1]),
                                                     Math.max(u[2], a[2]), Math.max(u[3], a[3])]));
      }
      reducedPending.clear();
    },

    // The same at the browser's next display frame: called when a step
    // waits out a frame. A step may repaint several times within one display
    // frame (step 3 turns PH 46 times in 10 ms); the canvas takes only what
    // the screen can show, once a display frame, which spares the browser
    // work that no one would see.
    present() {
      if (pending.size === 0 && reducedPending.size === 0) return;
      if (presentAsked) return;
      presentAsked = true;
      requestAnimationFrame(() => {
        presentAsked = false;
        api.flush();
      });
    },

    // The next action on a control that acts during a step, or null.
    pollLive() {
      return liveQueue.length ? liveQueue.shift() : null;
    },

    // The next event for the program, or null. Held input is resolved here,
    // against the controls as they are when the program is ready for it.
    poll() {
      while (queue.length) {
        const entry = queue.shift();
        if (!entry.held) return entry;
        const event = entry.held === 'click' ? heldClick(entry.target) : heldKey(entry.key, entry.shift);
        if (event) return event;
      }
      return null;
    },

    // Calls Then after Ms milliseconds or a little less. Not setTimeout from
    // the program's last timer: a chain of timers, each set from the one
    // before, waits at least 4 ms each, and a frame's wait would overshoot.
    sleep(ms, then) {
      const delay = Math.max(0, Math.floor(ms));
      if (globalThis.scheduler && scheduler.postTask) {
        scheduler.postTask(then, {priority: 'user-blocking', delay: delay});
      } else {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => setTimeout(then, delay);
        channel.port2.postMessage(null);
      }
    },

    // Calls Then once an event is waiting.
    whenEvent(then) {
      if (queue.length) then();
      else resume = then;
    },

    paintLater(handle) {
      post({kind: kPaint, handle: handle, index: 0});
    },

    // A handler of the program has run from Start to now (milliseconds of
    // performance.now()); shown to performance tools as a measure.
    handled(kind, start) {
      const name = kind === kClick ? 'click' : kind === kItem ? 'item' : kind === kCheck ? 'check' : 'paint';
      if (kind !== kPaint) performance.measure('torumika:' + name, {start: start, end: performance.now()});
    },
  };
  return api;
})();

// The program's WebAssembly comes from the page itself (a data block of
// base64 of its gzip form, which keeps the page small), never from a request.
var Module = {
  instantiateWasm(imports, done) {
    const packed = Uint8Array.from(atob(document.getElementById('ProgramWasm').textContent.trim()),
                                   (c) => c.charCodeAt(0));
    new Response(new Blob([packed]).stream().pipeThrough(new DecompressionStream('gzip'))).arrayBuffer()
        .then((bytes) => WebAssembly.instantiate(bytes, imports))
        .then((result) => done(result.instance, result.module),
              (error) => console.error('the program could not start: ' + error));
    return {};
  },
  printErr: (text) => console.error(text),
};
