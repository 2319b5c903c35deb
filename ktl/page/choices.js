  // The window's choices over the list: colour, points across and down,
  // and Find type; the counts beside each choice, of what it would list
  // with the others as they are.
  const state = { color: -1, x: -1, y: -1, find: '' };
  const choices = { colors: [], xs: [], y: null, find: null, shown: null };
  const foldedEntries = entries.name.map((name) => name.toLowerCase());

  const checkedIndex = (inputs) => inputs.findIndex((input) => input.checked);
  const matches = (entry) =>
    (state.color < 0 || (entries.colorChoices[entry] >> state.color) & 1) &&
    (state.x < 0 || entries.xChoice[entry] === state.x) &&
    (state.y < 0 || entries.yChoice[entry] === state.y) &&
    (state.find === '' || foldedEntries[entry].includes(state.find));

  function countChoices() {
    const colors = new Array(choices.colors.length).fill(0);
    const xs = new Array(choices.xs.length).fill(0);
    const ys = new Array(data.y.length).fill(0);
    for (let entry = 0; entry < entryCount; entry += 1) {
      if (state.find !== '' && !foldedEntries[entry].includes(state.find)) continue;
      const xOk = state.x < 0 || entries.xChoice[entry] === state.x;
      const yOk = state.y < 0 || entries.yChoice[entry] === state.y;
      const colorOk = state.color < 0 || (entries.colorChoices[entry] >> state.color) & 1;
      if (xOk && yOk) {
        for (let c = entries.colorChoices[entry], index = 0; c; c >>= 1, index += 1) colors[index] += c & 1;
      }
      if (colorOk && yOk && entries.xChoice[entry] >= 0) xs[entries.xChoice[entry]] += 1;
      if (colorOk && xOk && entries.yChoice[entry] >= 0) ys[entries.yChoice[entry]] += 1;
    }
    return { colors, xs, ys };
  }

  function showChoiceCounts() {
    const { colors, xs, ys } = countChoices();
    const mark = (label, number) => {
      label.querySelector('.count').textContent = '(' + number + ')';
      label.classList.toggle('dead', number === 0);
    };
    choices.colors.forEach((input, index) => mark(input.parentElement, colors[index]));
    choices.xs.forEach((input, index) => mark(input.parentElement, xs[index]));
    [...choices.y.options].slice(1).forEach((option, index) => {
      option.textContent = data.y[index] + ' (' + ys[index] + ')';
    });
  }

  // Lists again with the choices as they are; the entry of the type named
  // is selected where it is listed, else the first, as the window has it.
  function listTypes(type) {
    list.listed = [];
    for (let entry = 0; entry < entryCount; entry += 1) {
      if (matches(entry)) list.listed.push(entry);
    }
    list.anyEntry = list.listed.length > 0;
    let selected = type === undefined ? -1 : list.listed.findIndex((entry) => entries.name[entry] === type);
    if (selected < 0 && type !== null) selected = 0;
    list.selected = list.anyEntry ? selected : -1;
    list.element.scrollTop = 0;
    drawOptions();
    if (list.selected > 0) {
      scrollToOption(list.selected);
      drawOptions();
    }
    choices.shown.textContent = say.shownOf(list.listed.length, entryCount);
    showChoiceCounts();
    if (entryCount > 0) showSheet(list.anyEntry ? entries.sheet[list.listed[Math.max(selected, 0)]] : -1);
    writeAddress(list.anyEntry && selected >= 0 ? entries.name[list.listed[selected]] : undefined);
  }

  function entryChosen() {
    if (!list.anyEntry || list.selected < 0) return;
    const entry = list.listed[list.selected];
    showSheet(entries.sheet[entry]);
    writeAddress(entries.name[entry]);
  }

  function readChoices() {
    state.color = checkedIndex(choices.colors);
    state.x = checkedIndex(choices.xs);
    state.y = choices.y.selectedIndex - 1;
    state.find = choices.find.value.toLowerCase();
  }

  function makeChoices() {
    choices.colors = [...document.querySelectorAll('input[name="color"]')];
    choices.xs = [...document.querySelectorAll('input[name="x"]')];
    choices.y = element('y');
    choices.find = element('find');
    choices.shown = element('shown');
    list.chosen = entryChosen;
    const changed = () => { readChoices(); listTypes(); };
    choices.colors.concat(choices.xs).forEach((input) => input.addEventListener('change', changed));
    choices.y.addEventListener('change', changed);
    // Find type is the table's name filter too.
    choices.find.addEventListener('input', () => { typed(); readChoices(); table.filter(); listTypes(); });
    choices.find.addEventListener('change', endTyping);
    element('all').addEventListener('click', () => {
      choices.colors.concat(choices.xs).forEach((input) => { input.checked = false; });
      choices.y.selectedIndex = 0;
      const found = choices.find.value !== '';
      choices.find.value = '';
      readChoices();
      if (found) table.filter();
      listTypes();
    });
  }
