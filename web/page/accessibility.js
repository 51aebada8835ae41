// What assistive technology reads of the page beside the controls
// themselves: what the picture shows, announced after a step, and the texts
// that describe controls.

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
  const target = control.kind === 'checkbox' || control.kind === 'trackbar' ? control.input : control.element;
  const ids = (target.getAttribute('aria-describedby') || '').split(' ').filter((i) => i && i !== id);
  if (text) ids.push(id);
  if (ids.length) target.setAttribute('aria-describedby', ids.join(' '));
  else target.removeAttribute('aria-describedby');
}
