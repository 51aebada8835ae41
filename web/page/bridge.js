// The bridge: what the program calls, as TorumikaPage.* from the EM_JS
// functions of platform/web/WebBridge.cpp. It is the value of the closure
// the other parts of the page's script are joined into.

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
      // makes (from a mouse, a pen or a finger) goes to the form as a held
      // click of the control under it.
      control.shield.addEventListener('pointerdown', (e) => e.preventDefault());
      control.shield.addEventListener('mousedown', (e) => e.preventDefault());
      control.shield.addEventListener('click', (e) => {
        e.preventDefault();
        const click = ended ? null : heldClickAt(e.clientX, e.clientY);
        if (click) post(click);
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
    } else if (kind === 'trackbar') {
      // The bar and, beside it, its value as the form writes it; assistive
      // technology reads the value from the bar (aria-valuetext).
      element = document.createElement('div');
      element.className = 'TrackBar';
      control.input = document.createElement('input');
      control.input.type = 'range';
      control.input.step = '1';
      control.input.tabIndex = -1;
      if (!document.getElementById('Theta')) control.input.id = 'Theta';
      control.value = document.createElement('span');
      control.value.className = 'TrackValue';
      control.value.setAttribute('aria-hidden', 'true');
      element.appendChild(control.input);
      element.appendChild(control.value);
      control.position = 0;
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
        if (!ended) post({kind: kClick, handle: handle, index: 0});
      });
    }
    if (kind === 'checkbox') {
      control.input.addEventListener('change', () => {
        if (!ended) post({kind: kCheck, handle: handle, index: control.input.checked ? 1 : 0});
      });
    }
    if (kind === 'trackbar') listenToTrackBar(control, handle);
    if (kind === 'image') listenToPointer(control, handle);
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
    } else if (control.kind === 'checkbox' || control.kind === 'trackbar') {
      control.input.disabled = !enabled;
      // A box's caption greyed as a disabled button's, as the window shows
      // it: the browser greys the box only. (A bar's value beside it stays
      // in ink, readable at the contrast text needs.)
      if (control.kind === 'checkbox') control.element.classList.toggle('Disabled', !enabled);
    } else if ('disabled' in control.element) {
      control.element.disabled = !enabled;
    }
  },

  // Whether the keyboard focus is in the control, and gives it the focus.
  focused(handle) {
    const active = document.activeElement;
    return active !== null && active !== document.body && controls[handle].element.contains(active);
  },

  focus(handle) {
    const control = controls[handle];
    const target = control.kind === 'radiogroup' ? control.inputs.find((input) => input.checked) || control.inputs[0]
                                                 : control.input || control.element;
    if (target) target.focus({preventScroll: true});
  },

  setHint(handle, text) {
    const element = controls[handle].element;
    if (text) element.title = text;
    else element.removeAttribute('title');
    // Read with the control, also without a pointer to hover with.
    describe(controls[handle], 'Hint', text);
  },

  // What assistive technology calls the control: the picture is an image
  // with a name; a track bar's name is its range input's.
  setName(handle, text) {
    const control = controls[handle];
    if (control.kind === 'image') control.element.setAttribute('role', 'img');
    (control.kind === 'trackbar' ? control.input : control.element).setAttribute('aria-label', text);
  },

  // What the control shows now; a change after the first is announced, but
  // for the highlight of θ coming onto the picture or going off it (the
  // description then only gains or loses its end): the bar itself says θ.
  setDescription(handle, text) {
    const control = controls[handle];
    const was = control.announced;
    if (was !== undefined && !text.startsWith(was) && !was.startsWith(text)) {
      stepStatus.textContent = text;
    }
    if (was === undefined || !text.startsWith(was)) control.announced = text;
    describe(control, 'Text', text);
  },

  // The list of keys (keys.js).
  showKeys,

  // The curve heard, on or off (sound.js), and whether the page's address
  // asks for it from the start.
  setSound,
  soundAsked() {
    return soundAsked() ? 1 : 0;
  },
  soundPulls() {
    return soundPulls;
  },
  // The context, once made, for the page bench's latency.
  soundContextForBench() {
    return soundContext;
  },
  soundPullTimesForBench() {
    return soundPullTimes.slice();
  },
  soundFramesForBench() {
    return kSoundFrames;
  },

  // The page's language and its own texts (language.js).
  chooseLanguage,
  setLanguageNames,
  setPageText,

  // Tab order: a position from 1 up, or 0 for no tab stop. A button
  // without a tab stop is still reached by the keyboard, after the others.
  setTabPosition(handle, position) {
    const control = controls[handle];
    const targets = control.kind === 'radiogroup' ? control.inputs
                  : control.kind === 'checkbox' || control.kind === 'trackbar' ? [control.input]
                  : [control.element];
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
        if (input.checked && !ended) post({kind: kItem, handle: handle, index: index});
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

  setRange(handle, min, max) {
    const input = controls[handle].input;
    input.min = String(min);
    input.max = String(max);
  },

  setPosition(handle, position) {
    const control = controls[handle];
    control.position = position;
    control.input.value = String(position);
  },

  setValueText(handle, text) {
    controls[handle].value.textContent = text;
  },

  setAccessibleValue(handle, text) {
    const input = controls[handle].input;
    if (text) input.setAttribute('aria-valuetext', text);
    else input.removeAttribute('aria-valuetext');
  },

  // The key (a capital letter's code) that clicks the button, with no
  // modifier, wherever the focus is.
  // 0: none (the single-letter keys turned off).
  setShortcut(handle, key) {
    const control = controls[handle];
    control.shortcut = key ? String.fromCharCode(key) : null;
    if (key) control.element.setAttribute('aria-keyshortcuts', control.shortcut);
    else control.element.removeAttribute('aria-keyshortcuts');
  },

  // Acting during a step, the control stands above the shield.
  setLive(handle, live) {
    const control = controls[handle];
    control.live = live;
    control.element.classList.toggle('Live', live);
  },

  // The form appears: its first layout. The marks tell the page bench
  // where the time to the first picture goes (loader.js).
  show(handle) {
    performance.mark('torumika-start:show');
    controls[handle].element.hidden = false;
    document.getElementById('Licence').hidden = false;
    document.getElementById('LanguageSwitch').hidden = false;
    fit();
    performance.mark('torumika-start:shown');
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

  // The front buffers onto the canvases (pixels.js).
  flush,
  present,

  // Writes EVENT (or nothing when null) into the program's memory HEAP
  // (Int32Array) from index AT, as TWebEvent's five ints; 1 when written.
  writeEvent(event, heap, at) {
    if (!event) return 0;
    heap[at] = event.kind;
    heap[at + 1] = event.handle;
    heap[at + 2] = event.index;
    heap[at + 3] = event.x || 0;
    heap[at + 4] = event.y || 0;
    return 1;
  },

  // The next event for the program, or null.
  poll() {
    return queue.length ? queue.shift() : null;
  },

  // What a held click or key (KIND, HANDLE, INDEX, X as poll gave it) does
  // now that the form acts on it: the event for the program, or null.
  replay(kind, handle, index, x) {
    return replay(kind, handle, index, x);
  },

  paintLater(handle) {
    post({kind: kPaint, handle: handle, index: 0});
  },

  // A handler of the program has run from Start to now (milliseconds of
  // performance.now()); shown to performance tools as a measure.
  handled(kind, start) {
    if (kEventNames[kind] && kind !== kPaint) performance.measure('torumika:' + kEventNames[kind], {start: start, end: performance.now()});
  },
};
return api;
