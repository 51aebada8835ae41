// Input held while a step runs: the clicks and keys the shield takes, acted
// on once the step has returned as the browser would have acted on them;
// the buttons' keys, which click wherever the focus is; and Esc, the form's.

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

// The control (of a radio group the item, of a track bar the place along
// it, 0 to 1) under a point of the shield, looking through it: what a click
// there was given to.
function targetAt(x, y) {
  for (const element of document.elementsFromPoint(x, y)) {
    if (element === form.shield) continue;
    if (!form.element.contains(element)) return null;
    const handle = controlOf(element);
    const control = controls[handle];
    if (!control) return null;
    if (control.kind === 'trackbar') {
      if (element !== control.input) return null;
      const box = element.getBoundingClientRect();
      return {handle: handle, item: -1, along: (x - box.left) / box.width, x: x};
    }
    if (control.kind !== 'radiogroup') return {handle: handle, item: -1};
    const label = element.closest('label');
    const input = label ? label.querySelector('input') : null;
    return input ? {handle: handle, item: Number(input.value)} : null;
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
  if (control.kind === 'trackbar' && !control.input.disabled) {
    const min = Number(control.input.min), max = Number(control.input.max);
    control.input.focus({preventScroll: true});
    // Beside the thumb, as Page Up or Page Down; on it, where it is.
    const key = trackPageKey(control, target.x);
    if (key) return {kind: kTrackKey, handle: target.handle, index: kTrackKeys.indexOf(key)};
    return barMoved(control, target.handle, Math.round(min + target.along * (max - min)));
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

function hold(event) {
  if (!busy) return false;
  event.preventDefault();
  event.stopPropagation();
  return true;
}

// The keys the form acts on; others (reload, zoom, ...) stay the browser's,
// but for a track bar's own keys while it has the focus.
const kFormKeys = new Set(['Tab', 'Enter', ' ', 'ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown']);
function holdKey(event) {
  if (event.ctrlKey || event.altKey || event.metaKey) return false;
  const focused = controls[controlOf(document.activeElement)];
  const barKey = focused && focused.kind === 'trackbar' && kTrackKeys.includes(event.key);
  if (!kFormKeys.has(event.key) && !barKey) return false;
  // The focused control acts during a step: its keys are its own, but Tab
  // would move on among held controls.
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

// Esc that no control took is the form's; given during a step it waits in
// order with the rest.
window.addEventListener('keydown', (event) => {
  if (event.key !== 'Escape' || event.defaultPrevented || event.ctrlKey || event.altKey || event.metaKey ||
      event.shiftKey || ended || !form) return;
  post({kind: kEscape, handle: form.element.torumikaHandle, index: 0});
});
