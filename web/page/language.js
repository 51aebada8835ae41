// The page's language: the one it is shown in, the switch to the others,
// and the page's own texts outside the form.

// The language the page is shown in, and the name of each in itself.
let language = '';
let languageNames = [];

// The language among LANGUAGES ("ja\nen", the default first): the one
// the address asks for (?lang=en), else the browser's first language
// when the page has it ("en-GB" is English), else the default. Returns
// its index.
function chooseLanguage(joined) {
  const codes = joined.split('\n');
  const asked = new URLSearchParams(window.location.search).get('lang');
  const browser = (navigator.languages && navigator.languages[0]) || navigator.language || '';
  const primary = browser.toLowerCase().split('-')[0];
  let index = codes.indexOf(asked);
  if (index < 0) index = Math.max(0, codes.indexOf(primary));
  language = codes[index];
  document.documentElement.lang = language;
  return index;
}

// Each language's name in itself ("ja\n日本語\nen\nEnglish"): the
// switch offers the others, as links to this page in that language.
function setLanguageNames(joined) {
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
}

// A text of the page outside the form, by its element's id; a list of
// links gets it as its name.
function setPageText(id, text) {
  const element = document.getElementById(id);
  if (!element) return;
  if (element.tagName === 'NAV') element.setAttribute('aria-label', text);
  else element.textContent = text;
}
