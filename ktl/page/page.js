'use strict';
// The catalogue in a page: the data ktl put in it, the window's choices
// and list over it, and the sheet of the type chosen. Every text of the
// catalogue is set as text, never as markup.
(() => {
  const data = JSON.parse(document.getElementById('catalogue').textContent);
  const entries = data.entries;
  const count = entries.name.length;
  const folded = entries.name.map((name) => name.toLowerCase());
  const element = (id) => document.getElementById(id);
  let typesList = element('types');  // made anew for each listing
  const find = element('find');
  const ySelect = element('y');
  const colorInputs = [...document.querySelectorAll('input[name="color"]')];
  const xInputs = [...document.querySelectorAll('input[name="x"]')];
  const values = [];  // the value of each row of the sheet, in the rows' order
  document.querySelectorAll('#sheet dd').forEach((value) => { values[Number(value.dataset.row)] = value; });
  const caption = element('caption');
  const shown = element('shown');
  const state = { color: -1, x: -1, y: -1, find: '' };
  let listed = [];           // the entries listed, in order
  let anyEntry = false;      // whether "(none)" stands for no match
  let filled = 0;            // how many of them have their option yet
  let listings = 0;          // how many listings there were: a later one ends an earlier one's filling

  const checkedIndex = (inputs) => inputs.findIndex((input) => input.checked);
  const matches = (entry, skip) =>
    (skip === 'color' || state.color < 0 || (entries.colorChoices[entry] >> state.color) & 1) &&
    (skip === 'x' || state.x < 0 || entries.xChoice[entry] === state.x) &&
    (skip === 'y' || state.y < 0 || entries.yChoice[entry] === state.y) &&
    (state.find === '' || folded[entry].includes(state.find));

  function showSheet(entry) {
    if (entry < 0) {
      caption.textContent = data.none.caption;
      values.forEach((value, row) => { value.textContent = data.none.values[row]; });
      document.title = data.title;  // no type named, as when the page opens on this view
      return;
    }
    const sheet = entries.sheet[entry];
    caption.textContent = data.sheets.caption[sheet];
    values.forEach((value, row) => {
      value.textContent = data.sheets.texts[row][data.sheets.values[row][sheet]];
    });
    document.title = data.title + ':' + data.sheets.caption[sheet].trimEnd();
  }

  // A long list is shown at once with the options the view needs; the rest
  // follow a run at a time in later tasks, so that a choice shows within a
  // frame, and all of them are there before a key, a click or the wheel on
  // the list acts. The list says it is busy until it is whole.
  const FirstOptions = 256;
  const OptionsARun = 4096;

  // Gives the list its first options, so many as wanted where there are.
  function fill(wanted) {
    const end = Math.min(listed.length, wanted);
    if (end <= filled) return;
    const fragment = document.createDocumentFragment();
    for (; filled < end; filled += 1) fragment.append(new Option(entries.name[listed[filled]]));
    typesList.append(fragment);
    if (filled === listed.length) typesList.removeAttribute('aria-busy');
  }

  // The next run after the next frame is drawn, for the list of this listing only.
  function fillLater() {
    const listing = listings;
    requestAnimationFrame(() => setTimeout(() => {
      if (listing !== listings) return;
      fill(filled + OptionsARun);
      if (filled < listed.length) fillLater();
    }, 0));
  }

  const fillAll = () => fill(listed.length);

  // A new list element for each listing: emptying a long one option by
  // option, or moving options between lists, takes the browser far longer.
  function newList() {
    const list = typesList.cloneNode(false);
    list.removeAttribute('aria-busy');
    list.addEventListener('change', entryChosen);
    for (const kind of ['keydown', 'mousedown', 'wheel']) list.addEventListener(kind, fillAll);
    const focused = document.activeElement === typesList;
    typesList.replaceWith(list);
    typesList = list;
    if (focused) list.focus();
  }

  // The counts beside each choice: what it would list, the others as they are.
  function showCounts() {
    const colors = new Array(colorInputs.length).fill(0);
    const xs = new Array(xInputs.length).fill(0);
    const ys = new Array(data.y.length).fill(0);
    for (let entry = 0; entry < count; entry += 1) {
      if (state.find !== '' && !folded[entry].includes(state.find)) continue;
      const xOk = state.x < 0 || entries.xChoice[entry] === state.x;
      const yOk = state.y < 0 || entries.yChoice[entry] === state.y;
      const colorOk = state.color < 0 || (entries.colorChoices[entry] >> state.color) & 1;
      if (xOk && yOk) {
        for (let c = entries.colorChoices[entry], index = 0; c; c >>= 1, index += 1) colors[index] += c & 1;
      }
      if (colorOk && yOk && entries.xChoice[entry] >= 0) xs[entries.xChoice[entry]] += 1;
      if (colorOk && xOk && entries.yChoice[entry] >= 0) ys[entries.yChoice[entry]] += 1;
    }
    const mark = (label, number) => {
      label.querySelector('.count').textContent = '(' + number + ')';
      label.classList.toggle('dead', number === 0);
    };
    colorInputs.forEach((input, index) => mark(input.parentElement, colors[index]));
    xInputs.forEach((input, index) => mark(input.parentElement, xs[index]));
    [...ySelect.options].slice(1).forEach((option, index) => {
      option.textContent = data.y[index] + ' (' + ys[index] + ')';
    });
  }

  function writeAddress(type) {
    const parts = [];
    if (state.color >= 0) parts.push('color=' + encodeURIComponent(data.colors[state.color]));
    if (state.x >= 0) parts.push('x=' + data.x[state.x]);
    if (state.y >= 0) parts.push('y=' + data.y[state.y]);
    if (find.value !== '') parts.push('find=' + encodeURIComponent(find.value));
    if (type !== undefined) parts.push('type=' + encodeURIComponent(type));
    history.replaceState(null, '', parts.length ? '#' + parts.join('&') : location.pathname + location.search);
  }

  // Lists again with the choices as they are; the entry of the type named
  // is selected where it is listed, else the first, as the window has it.
  function list(type) {
    listed = [];
    for (let entry = 0; entry < count; entry += 1) {
      if (matches(entry)) listed.push(entry);
    }
    listings += 1;
    newList();
    filled = 0;
    if (listed.length === 0 && count > 0) {
      typesList.append(new Option(data.none.entry));
    }
    anyEntry = listed.length > 0;
    let selected = type === undefined ? -1 : listed.findIndex((entry) => entries.name[entry] === type);
    if (selected < 0 && type !== null) selected = 0;
    fill(Math.max(FirstOptions, selected + FirstOptions));
    if (filled < listed.length) {
      typesList.setAttribute('aria-busy', 'true');
      fillLater();
    }
    typesList.selectedIndex = anyEntry ? selected : -1;
    shown.textContent = listed.length + ' of ' + count;
    showCounts();
    if (count > 0) showSheet(anyEntry ? listed[Math.max(selected, 0)] : -1);
    writeAddress(anyEntry && selected >= 0 ? entries.name[listed[selected]] : undefined);
  }

  function entryChosen() {
    if (!anyEntry || typesList.selectedIndex < 0) return;
    const entry = listed[typesList.selectedIndex];
    showSheet(entry);
    writeAddress(entries.name[entry]);
  }

  function readChoices() {
    state.color = checkedIndex(colorInputs);
    state.x = checkedIndex(xInputs);
    state.y = ySelect.selectedIndex - 1;
    state.find = find.value.toLowerCase();
  }

  // The view the address names: choices, text to find and type.
  function readAddress() {
    const parameters = new URLSearchParams(location.hash.slice(1));
    const color = data.colors.indexOf(parameters.get('color'));
    colorInputs.forEach((input, index) => { input.checked = index === color; });
    const x = data.x.indexOf(Number(parameters.get('x')));
    xInputs.forEach((input, index) => { input.checked = index === x; });
    ySelect.selectedIndex = data.y.indexOf(Number(parameters.get('y'))) + 1;
    find.value = parameters.get('find') || '';
    readChoices();
    return parameters.has('type') ? parameters.get('type') : null;
  }

  const changed = () => { readChoices(); list(); };
  colorInputs.concat(xInputs).forEach((input) => input.addEventListener('change', changed));
  ySelect.addEventListener('change', changed);
  find.addEventListener('input', changed);
  element('all').addEventListener('click', () => {
    colorInputs.concat(xInputs).forEach((input) => { input.checked = false; });
    ySelect.selectedIndex = 0;
    find.value = '';
    changed();
  });
  window.addEventListener('hashchange', () => list(readAddress()));

  list(readAddress());
  document.documentElement.dataset.ready = String(performance.now());
})();
