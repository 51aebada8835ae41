// The list of keys the page takes: opened by the panel's "?" button and by
// the "?" key while the lesson has the focus; in it the single-letter keys
// (P, R) can be turned off.

let keysDialog = null;

// The focus is in the lesson's form, or nowhere in particular.
function lessonHasFocus() {
  const active = document.activeElement;
  if (keysDialog && keysDialog.open) return false;
  return !active || active === document.body || (form !== null && form.element.contains(active));
}

// Title, the caption of the single-letter keys' box, the close button's
// caption, then a line "keys\taction" for each key; whether the
// single-letter keys are on.
function showKeys(joined, singleKeysOn) {
  const [title, single, close, ...lines] = joined.split('\n');
  if (keysDialog) keysDialog.remove();
  keysDialog = document.createElement('dialog');
  keysDialog.id = 'KeysHelp';
  keysDialog.setAttribute('aria-labelledby', 'KeysHelpTitle');
  const heading = document.createElement('h2');
  heading.id = 'KeysHelpTitle';
  heading.textContent = title;
  keysDialog.appendChild(heading);
  const table = document.createElement('table');
  for (const line of lines) {
    const [keys, action] = line.split('\t');
    const row = table.insertRow();
    const key = document.createElement('th');
    key.scope = 'row';
    key.textContent = keys;
    row.appendChild(key);
    row.insertCell().textContent = action;
  }
  keysDialog.appendChild(table);
  const label = document.createElement('label');
  const box = document.createElement('input');
  box.type = 'checkbox';
  box.id = 'SingleKeys';
  box.checked = singleKeysOn;
  box.addEventListener('change', () => Module._TorumikaSetSingleKeys(box.checked ? 1 : 0));
  label.appendChild(box);
  label.appendChild(document.createTextNode(single));
  keysDialog.appendChild(label);
  const button = document.createElement('button');
  button.type = 'button';
  button.id = 'KeysHelpClose';
  button.textContent = close;
  button.addEventListener('click', () => keysDialog.close());
  keysDialog.appendChild(button);
  document.body.appendChild(keysDialog);
  keysDialog.showModal();
  button.focus();
}

// "?" opens the list while the lesson has the focus.
window.addEventListener('keydown', (event) => {
  if (event.key !== '?' || event.ctrlKey || event.altKey || event.metaKey || event.repeat || ended) return;
  if (!lessonHasFocus()) return;
  event.preventDefault();
  Module._TorumikaKeysHelp();
});
