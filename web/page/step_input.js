// The input given to the form while a step runs, for the controls that do
// not act during a step: the shield over the form takes the clicks, the
// keys are kept from the focused control. Each goes at once to the
// program as a held click (the control it was given to, and where on it)
// or a held key, and the form holds it with the rest of its actions; when
// it acts on one, it asks replay() for what the browser would have done
// then: a focus moved, a box or item checked, the action for the control.
// The page itself holds nothing.

// The keys the form acts on whatever has the focus, and with them a track
// bar's own (kTrackKeys), by their index in a held key.
const kFormKeys = ['Tab', 'Enter', ' ', 'ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown'];
const kHeldKeys = [...kFormKeys, 'PageUp', 'PageDown', 'Home', 'End'];
// A held click's place along a track bar, as a share of its width, in
// units of 1 / kAlongUnits.
const kAlongUnits = 65536;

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

// The held click for a point of the shield, looking through it to the
// control under it (of a radio group the item, of a track bar the place
// along it), or null over none.
function heldClickAt(x, y) {
  for (const element of document.elementsFromPoint(x, y)) {
    if (element === form.shield) continue;
    if (!form.element.contains(element)) return null;
    const handle = controlOf(element);
    const control = controls[handle];
    if (!control) return null;
    const click = {kind: kHeldClick, handle: handle, index: -1, x: 0};
    if (control.kind === 'trackbar') {
      if (element !== control.input) return null;
      const box = element.getBoundingClientRect();
      click.x = Math.round(Math.min(1, Math.max(0, (x - box.left) / box.width)) * kAlongUnits);
      return click;
    }
    if (control.kind !== 'radiogroup') return click;
    const label = element.closest('label');
    const input = label ? label.querySelector('input') : null;
    if (!input) return null;
    click.index = Number(input.value);
    return click;
  }
  return null;
}

// A track bar's thumb moved to POSITION (held within its range) as the
// browser would move it: the move for the program, or null when it stays.
function barMoved(control, handle, position) {
  const input = control.input;
  position = Math.min(Number(input.max), Math.max(Number(input.min), position));
  if (position === control.position) return null;
  input.value = String(position);
  return {kind: kMove, handle: handle, index: position};
}

// A held click, given now to its control, wherever that stands now.
function replayClick(handle, item, along) {
  const control = controls[handle];
  if (!control) return null;
  if (control.kind === 'button' && !control.element.disabled) {
    control.element.focus({preventScroll: true});
    return {kind: kClick, handle: handle, index: 0};
  }
  if (control.kind === 'checkbox' && !control.input.disabled) {
    control.input.checked = !control.input.checked;
    control.input.focus({preventScroll: true});
    return {kind: kCheck, handle: handle, index: control.input.checked ? 1 : 0};
  }
  if (control.kind === 'trackbar' && !control.input.disabled) {
    const input = control.input;
    const min = Number(input.min), max = Number(input.max);
    input.focus({preventScroll: true});
    // Beside the thumb, as Page Up or Page Down; on it, where it is.
    const box = input.getBoundingClientRect();
    const share = along / kAlongUnits;
    const key = trackPageKey(control, box.left + share * box.width);
    if (key) return {kind: kTrackKey, handle: handle, index: kTrackKeys.indexOf(key)};
    return barMoved(control, handle, Math.round(min + share * (max - min)));
  }
  if (control.kind === 'radiogroup') {
    const input = control.inputs[item];
    if (input && !input.disabled) {
      input.checked = true;
      input.focus({preventScroll: true});
      return {kind: kItem, handle: handle, index: item};
    }
  }
  return null;
}

// A held key, given now to the control that has the focus now.
function replayKey(key, shift) {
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
  if (control.kind === 'trackbar' && !control.input.disabled) {
    const code = kTrackKeys.indexOf(key);
    if (code >= 0) return {kind: kTrackKey, handle: handle, index: code | (shift ? kShiftKey : 0)};
    // Up and down are the browser's own: a step of one.
    const by = key === 'ArrowUp' ? 1 : key === 'ArrowDown' ? -1 : 0;
    return by ? barMoved(control, handle, control.position + by) : null;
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

// The program acts on a held click or key: what the browser would have
// done with it now, or null.
function replay(kind, handle, index, x) {
  if (ended) return null;
  if (kind === kHeldClick) return replayClick(handle, index, x);
  return kind === kHeldKey ? replayKey(kHeldKeys[index], x !== 0) : null;
}

// A key the form acts on, kept from the focused control during a step; the
// others (reload, zoom, ...) stay the browser's. A control that acts during
// a step keeps its keys, but Tab, which would move on among held controls.
function keptKey(event) {
  if (!busy || event.ctrlKey || event.altKey || event.metaKey || !kHeldKeys.includes(event.key)) return false;
  const focused = controls[controlOf(document.activeElement)];
  // Page Up, Page Down, Home and End are a track bar's, else the page's.
  if (!kFormKeys.includes(event.key) && !(focused && focused.kind === 'trackbar')) return false;
  if (focused && focused.live && event.key !== 'Tab') return false;
  event.preventDefault();
  event.stopPropagation();
  return true;
}
window.addEventListener('keydown', (event) => {
  if (keptKey(event) && !ended) {
    post({kind: kHeldKey, handle: form.element.torumikaHandle, index: kHeldKeys.indexOf(event.key),
          x: event.shiftKey ? 1 : 0});
  }
}, true);
for (const type of ['keyup', 'keypress']) window.addEventListener(type, keptKey, true);

// A button's key (P, R) clicks it while the lesson has the focus (none of
// the page's own parts around it, nor the list of keys); the form holds the
// click during a step unless the button acts during one.
window.addEventListener('keydown', (event) => {
  if (event.ctrlKey || event.altKey || event.metaKey || event.repeat || ended || event.key.length !== 1) return;
  if (!lessonHasFocus()) return;
  const key = event.key.toUpperCase();
  const handle = controls.findIndex((c) => c && c.shortcut === key);
  if (handle < 0 || controls[handle].element.disabled) return;
  event.preventDefault();
  post({kind: kClick, handle: handle, index: 0});
}, true);

// Esc that no control took is the form's.
window.addEventListener('keydown', (event) => {
  if (event.key !== 'Escape' || event.defaultPrevented || event.ctrlKey || event.altKey || event.metaKey ||
      event.shiftKey || ended || !form) return;
  post({kind: kEscape, handle: form.element.torumikaHandle, index: 0});
});
