'use strict';
// The catalogue in a page: the data ktl put in it, the window's choices
// and list over it, and the sheet of the type chosen. Every text of the
// catalogue is set as text, never as markup.
//
// The data and this script stand in the page's head: the data is read
// before anything is painted, and the page is made once its body is
// there, so that from the first paint on no task keeps a reader waiting.
(() => {
  const data = JSON.parse(document.getElementById('catalogue').textContent);
  document.addEventListener('DOMContentLoaded', () => start(data));

function start(data) {
  const entries = data.entries;
  const count = entries.name.length;
  const folded = entries.name.map((name) => name.toLowerCase());
  const element = (id) => document.getElementById(id);
  const typesList = element('types');  // a listbox that draws the options in sight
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
  let selectedEntry = -1;    // the place of the selected option in the list, -1 for none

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

  // The list of types: a listbox of as many options as are listed, of
  // which only those in sight (and the selected one) are drawn, so that a
  // list of any length is made again within a frame. It takes the keys and
  // the mouse as the window's list does, and tells a screen reader each
  // option's place and the true count.
  const optionsBox = document.createElement('div');
  optionsBox.className = 'options';
  optionsBox.setAttribute('role', 'presentation');  // the options are the listbox's own
  typesList.append(optionsBox);
  let optionHeight = 0;
  const optionCount = () => (anyEntry ? listed.length : listed.length === 0 && count > 0 ? 1 : 0);
  const optionText = (place) => (anyEntry ? entries.name[listed[place]] : data.none.entry);
  const optionId = (place) => 'type-' + place;

  function drawOptions() {
    const total = optionCount();
    if (optionHeight === 0) {
      const probe = document.createElement('div');
      probe.setAttribute('role', 'option');
      probe.textContent = 'X';
      optionsBox.replaceChildren(probe);
      optionHeight = probe.getBoundingClientRect().height || 18;
    }
    optionsBox.style.height = total * optionHeight + 'px';
    const first = Math.max(0, Math.floor(typesList.scrollTop / optionHeight) - 4);
    const last = Math.min(total, Math.ceil((typesList.scrollTop + typesList.clientHeight) / optionHeight) + 4);
    const places = [];
    for (let place = first; place < last; place += 1) places.push(place);
    if (selectedEntry >= 0 && (selectedEntry < first || selectedEntry >= last)) places.push(selectedEntry);
    const fragment = document.createDocumentFragment();
    for (const place of places) {
      const option = document.createElement('div');
      option.setAttribute('role', 'option');
      option.id = optionId(place);
      option.textContent = optionText(place);
      option.setAttribute('aria-posinset', String(place + 1));
      option.setAttribute('aria-setsize', String(total));
      option.setAttribute('aria-selected', place === selectedEntry ? 'true' : 'false');
      option.style.top = place * optionHeight + 'px';
      option.dataset.place = place;
      fragment.append(option);
    }
    optionsBox.replaceChildren(fragment);
    if (selectedEntry >= 0) typesList.setAttribute('aria-activedescendant', optionId(selectedEntry));
    else typesList.removeAttribute('aria-activedescendant');
  }

  // Brings the option into sight, as a list scrolls to its current item.
  function scrollToOption(place) {
    const top = place * optionHeight;
    if (top < typesList.scrollTop) typesList.scrollTop = top;
    else if (top + optionHeight > typesList.scrollTop + typesList.clientHeight) {
      typesList.scrollTop = top + optionHeight - typesList.clientHeight;
    }
  }

  // The user chose the option at place: it is selected and its sheet shown.
  function choose(place) {
    const total = optionCount();
    if (total === 0) return;
    const chosen = Math.max(0, Math.min(total - 1, place));
    if (chosen === selectedEntry) return;
    selectedEntry = chosen;
    scrollToOption(chosen);
    drawOptions();
    entryChosen();
  }

  let typeAhead = '';
  let typeAheadAt = 0;
  typesList.addEventListener('keydown', (event) => {
    const page = Math.max(1, Math.floor(typesList.clientHeight / (optionHeight || 18)) - 1);
    const from = selectedEntry;
    const moves = {
      ArrowDown: from + 1, ArrowUp: from < 0 ? 0 : from - 1, PageDown: from + page,
      PageUp: from < 0 ? 0 : from - page, Home: 0, End: optionCount() - 1,
    };
    if (event.key in moves && !event.altKey && !event.ctrlKey && !event.metaKey) {
      event.preventDefault();
      choose(moves[event.key]);
      return;
    }
    // Typing: the first entry that begins with what is typed, letter case
    // aside; a pause starts afresh.
    if (event.key.length === 1 && !event.ctrlKey && !event.altKey && !event.metaKey && anyEntry) {
      event.preventDefault();
      const now = performance.now();
      typeAhead = (now - typeAheadAt > 1000 ? '' : typeAhead) + event.key.toLowerCase();
      typeAheadAt = now;
      const place = listed.findIndex((entry) => folded[entry].startsWith(typeAhead));
      if (place >= 0) choose(place);
    }
  });
  typesList.addEventListener('mousedown', (event) => {
    const option = event.target.closest('[role="option"]');
    if (option !== null) choose(Number(option.dataset.place));
  });
  typesList.addEventListener('scroll', drawOptions, { passive: true });
  // Its label takes a click to the list, as a label does for its control.
  element('types-label').addEventListener('click', () => typesList.focus());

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

  let addressType;  // the type the address names, if any
  let tableAddress = () => [];  // the table's part of the address, once it is made

  // The view in the address: the window's choices and type replace the
  // entry there; a change of the table's makes a new one, so that Back
  // undoes it.
  function writeAddress(type, push) {
    addressType = type;
    const parts = [];
    if (state.color >= 0) parts.push('color=' + encodeURIComponent(data.colors[state.color]));
    if (state.x >= 0) parts.push('x=' + data.x[state.x]);
    if (state.y >= 0) parts.push('y=' + data.y[state.y]);
    if (find.value !== '') parts.push('find=' + encodeURIComponent(find.value));
    if (type !== undefined) parts.push('type=' + encodeURIComponent(type));
    parts.push(...tableAddress());
    const address = parts.length ? '#' + parts.join('&') : location.pathname + location.search;
    if (push) history.pushState(null, '', address);
    else history.replaceState(null, '', address);
  }

  // Lists again with the choices as they are; the entry of the type named
  // is selected where it is listed, else the first, as the window has it.
  function list(type) {
    listed = [];
    for (let entry = 0; entry < count; entry += 1) {
      if (matches(entry)) listed.push(entry);
    }
    anyEntry = listed.length > 0;
    let selected = type === undefined ? -1 : listed.findIndex((entry) => entries.name[entry] === type);
    if (selected < 0 && type !== null) selected = 0;
    selectedEntry = anyEntry ? selected : -1;
    typesList.scrollTop = 0;
    drawOptions();
    if (selectedEntry > 0) {
      scrollToOption(selectedEntry);
      drawOptions();
    }
    shown.textContent = listed.length + ' of ' + count;
    showCounts();
    if (count > 0) showSheet(anyEntry ? listed[Math.max(selected, 0)] : -1);
    writeAddress(anyEntry && selected >= 0 ? entries.name[listed[selected]] : undefined);
  }

  // The table of every type: a row a record, in file order until a column
  // is sorted; filters on any column, the counts of each text column's
  // values, and types compared side by side. What it filters and sorts by
  // comes with the data, made by the catalogue's own rules: each text's
  // number and its rank in the sort, the names' a record at a time.
  const table = (() => {
    const t = data.table;
    const sheets = data.sheets;
    const records = sheets.caption.length;
    const columns = t.headings.length;
    const rows = columns - 1;  // of the sheet: column c > 0 is row c - 1
    const nameOf = (record) => sheets.caption[record].slice(1, -1);
    const foldedNames = sheets.caption.map((caption) => caption.slice(1, -1).toLowerCase());
    const valueOf = (row, id) => {
      const text = sheets.texts[row][id];
      const unit = t.units[row];
      return unit !== '' && text.endsWith(unit) ? text.slice(0, -unit.length) : text;
    };
    const isNumberColumn = (column) => t.numberColumns[column];
    const textColumns = [];
    for (let column = 1; column < columns; column += 1) {
      if (!isNumberColumn(column)) textColumns.push(column);
    }
    const MostValuesShown = 100;  // of a text column's values, as check boxes

    // What the table shows: its filters, sort and comparison.
    const view = { ranges: new Map(), anyOf: new Map(), sort: -1, descending: false, compared: [] };
    let order = null;  // every record in the sort's order
    let shown = new Uint32Array(0);  // the records the filters let through, in order

    // Where a record is in the sort: the rank of its column's text.
    function sortedRecords() {
      const all = new Uint32Array(records);
      if (view.sort < 0) {
        for (let record = 0; record < records; record += 1) all[record] = record;
        return all;
      }
      const rankOf = view.sort === 0
        ? (record) => t.nameRanks[record]
        : (() => {
          const ranks = t.ranks[view.sort - 1];
          const values = sheets.values[view.sort - 1];
          return (record) => ranks[values[record]];
        })();
      // A counting sort by rank: file order within a rank, either way.
      let most = 0;
      const key = new Uint32Array(records);
      for (let record = 0; record < records; record += 1) {
        key[record] = rankOf(record);
        if (key[record] > most) most = key[record];
      }
      // Descending, the numbers turn round and so do the texts, which
      // stay after every number.
      let texts = most + 1;  // the first rank of a text that is no number
      if (view.sort > 0 && isNumberColumn(view.sort)) {
        const numbers = t.numbers[view.sort - 1];
        t.ranks[view.sort - 1].forEach((rank, id) => {
          if (numbers[id] === null && rank < texts) texts = rank;
        });
      }
      const placeOf = (rank) => (!view.descending ? rank : rank < texts ? texts - 1 - rank : texts + most - rank);
      const starts = new Uint32Array(most + 2);
      for (let record = 0; record < records; record += 1) starts[placeOf(key[record]) + 1] += 1;
      for (let rank = 1; rank < starts.length; rank += 1) starts[rank] += starts[rank - 1];
      for (let record = 0; record < records; record += 1) {
        const rank = placeOf(key[record]);
        all[starts[rank]] = record;
        starts[rank] += 1;
      }
      return all;
    }

    // The filters in force, each as which texts of its row it lets through.
    function activeFilters() {
      const active = [];
      for (const [column, [from, to]] of view.ranges) {
        const numbers = t.numbers[column - 1];
        const passes = new Uint8Array(numbers.length);
        numbers.forEach((number, id) => {
          passes[id] = number !== null && (from === null || number >= from) && (to === null || number <= to) ? 1 : 0;
        });
        active.push({ column, passes });
      }
      for (const [column, values] of view.anyOf) {
        const row = column - 1;
        const passes = new Uint8Array(sheets.texts[row].length);
        for (let id = 0; id < passes.length; id += 1) {
          passes[id] = values.has(valueOf(row, id).toLowerCase()) ? 1 : 0;
        }
        active.push({ column, passes });
      }
      return active;
    }

    // Lists again: the rows shown, and the counts of each text column's
    // values among the types the other columns' filters let through.
    function filter() {
      if (order === null) order = sortedRecords();
      const active = activeFilters();
      const findText = state.find;
      const counts = new Map(textColumns.map((column) => [column, new Uint32Array(sheets.texts[column - 1].length)]));
      const countOf = textColumns.map((column) => [counts.get(column), sheets.values[column - 1]]);
      const passing = new Uint32Array(records);
      let passed = 0;
      for (let place = 0; place < records; place += 1) {
        const record = order[place];
        let failed = findText !== '' && !foldedNames[record].includes(findText) ? 1 : 0;
        let failedColumn = failed ? 0 : -1;
        for (let index = 0; index < active.length && failed < 2; index += 1) {
          const filterOf = active[index];
          if (!filterOf.passes[sheets.values[filterOf.column - 1][record]]) {
            failed += 1;
            failedColumn = filterOf.column;
          }
        }
        if (failed === 0) {
          passing[passed] = record;
          passed += 1;
          for (let index = 0; index < countOf.length; index += 1) {
            countOf[index][0][countOf[index][1][record]] += 1;
          }
        } else if (failed === 1 && failedColumn > 0 && counts.has(failedColumn)) {
          counts.get(failedColumn)[sheets.values[failedColumn - 1][record]] += 1;
        }
      }
      shown = passing.subarray(0, passed);
      showCounts(counts);
      element('table-shown').textContent = passed + ' of ' + records + ' types';
      draw(true);
    }

    // The filters, made once: a pair of fields for each number column, a
    // list of check boxes for each text column.
    const textBoxes = new Map();  // column: [{ id, input, label }]
    function makeFilters() {
      const numberFilters = element('number-filters');
      for (const text of ['', 'from', 'to']) {
        const heading = document.createElement('span');
        heading.textContent = text;
        heading.setAttribute('aria-hidden', 'true');  // each field says it itself
        numberFilters.append(heading);
      }
      for (let column = 1; column < columns; column += 1) {
        if (!isNumberColumn(column)) continue;
        let least = Infinity;
        let most = -Infinity;
        for (const number of t.numbers[column - 1]) {
          if (number === null) continue;
          if (number < least) least = number;
          if (number > most) most = number;
        }
        if (least > most) [least, most] = ['', ''];
        const heading = document.createElement('span');
        heading.textContent = t.headings[column];
        heading.id = 'range-' + column;
        numberFilters.append(heading);
        for (const [end, placeholder] of [['from', least], ['to', most]]) {
          const input = document.createElement('input');
          input.type = 'number';
          input.step = 'any';
          input.dataset.column = column;
          input.dataset.end = end;
          input.placeholder = String(placeholder);
          input.setAttribute('aria-label', t.headings[column] + ' ' + end);
          input.addEventListener('input', () => { typed(); readRange(column); filter(); writeAddress(addressType); });
          input.addEventListener('change', endTyping);
          numberFilters.append(input);
        }
      }
      const textFilters = element('text-filters');
      for (const column of textColumns) {
        const row = column - 1;
        const fieldset = document.createElement('fieldset');
        const legend = document.createElement('legend');
        legend.textContent = t.headings[column];
        fieldset.append(legend);
        const ids = [...sheets.texts[row].keys()].sort((a, b) => t.ranks[row][a] - t.ranks[row][b] || a - b);
        const boxes = [];
        for (const id of ids.slice(0, MostValuesShown)) {
          const label = document.createElement('label');
          const input = document.createElement('input');
          input.type = 'checkbox';
          input.value = valueOf(row, id);
          input.addEventListener('change', () => {
            beginChange();
            readChecks(column);
            filter();
            writeAddress(addressType);
          });
          const text = document.createElement('span');
          label.append(input, ' ', text);
          fieldset.append(label);
          boxes.push({ id, input, text });
        }
        if (ids.length > MostValuesShown) {
          const more = document.createElement('p');
          more.className = 'more';
          more.textContent = 'and ' + (ids.length - MostValuesShown) + ' more values';
          fieldset.append(more);
        }
        textBoxes.set(column, boxes);
        textFilters.append(fieldset);
      }
    }

    function readRange(column) {
      const bound = (end) => {
        const input = document.querySelector('#number-filters input[data-column="' + column + '"][data-end="' + end + '"]');
        return input.value === '' || !Number.isFinite(input.valueAsNumber) ? null : input.valueAsNumber;
      };
      const from = bound('from');
      const to = bound('to');
      if (from === null && to === null) view.ranges.delete(column);
      else view.ranges.set(column, [from, to]);
    }

    function readChecks(column) {
      const values = new Set();
      for (const box of textBoxes.get(column)) {
        if (box.input.checked) values.add(box.input.value.toLowerCase());
      }
      if (values.size === 0) view.anyOf.delete(column);
      else view.anyOf.set(column, values);
    }

    function showCounts(counts) {
      for (const [column, boxes] of textBoxes) {
        const count = counts.get(column);
        // Values equal but for letter case count together, as they filter.
        for (const box of boxes) {
          const value = box.input.value;
          box.text.textContent = (value === '' ? '(empty)' : value) + ' (' + count[box.id] + ')';
          box.input.parentElement.classList.toggle('dead', count[box.id] === 0);
        }
      }
    }

    // The header: a button a column, which sorts on it; again, the other way.
    const headerCells = [];
    function makeHeader() {
      const header = document.querySelector('#types-table thead tr');
      for (let column = 0; column < columns; column += 1) {
        const cell = document.createElement('th');
        cell.scope = 'col';
        const button = document.createElement('button');
        button.type = 'button';
        button.textContent = t.headings[column];
        button.addEventListener('click', () => {
          beginChange();
          view.descending = view.sort === column ? !view.descending : false;
          view.sort = column;
          order = null;
          showSort();
          filter();
          writeAddress(addressType);
        });
        cell.append(button);
        header.append(cell);
        headerCells.push(cell);
      }
    }

    function showSort() {
      headerCells.forEach((cell, column) => {
        if (column === view.sort) cell.setAttribute('aria-sort', view.descending ? 'descending' : 'ascending');
        else cell.removeAttribute('aria-sort');
      });
    }

    // Draws the rows in sight, and space for the others.
    const scroller = element('table-scroll');
    const body = document.querySelector('#types-table tbody');
    const tableElement = element('types-table');
    let rowHeight = 0;
    let drawn = [-1, -1];
    const Spare = 20;  // rows drawn beyond those in sight, each way

    function rowOf(place) {
      const record = shown[place];
      const row = document.createElement('tr');
      row.setAttribute('aria-rowindex', String(place + 2));
      const name = document.createElement('th');
      name.scope = 'row';
      const label = document.createElement('label');
      const box = document.createElement('input');
      box.type = 'checkbox';
      box.setAttribute('aria-label', 'Compare ' + nameOf(record));
      box.checked = view.compared.includes(record);
      box.addEventListener('change', () => {
        beginChange();
        if (box.checked) view.compared.push(record);
        else view.compared = view.compared.filter((other) => other !== record);
        showComparison();
        writeAddress(addressType);
      });
      label.append(box, ' ', nameOf(record));
      name.append(label);
      row.append(name);
      for (let column = 1; column < columns; column += 1) {
        const cell = document.createElement('td');
        cell.textContent = sheets.texts[column - 1][sheets.values[column - 1][record]];
        if (isNumberColumn(column)) cell.className = 'number';
        row.append(cell);
      }
      return row;
    }

    function spacer(height) {
      const row = document.createElement('tr');
      row.setAttribute('aria-hidden', 'true');
      const cell = document.createElement('td');
      cell.colSpan = columns;
      cell.style.height = height + 'px';
      cell.style.padding = '0';
      cell.style.border = 'none';
      row.append(cell);
      return row;
    }

    function draw(again) {
      tableElement.setAttribute('aria-rowcount', String(shown.length + 1));
      if (rowHeight === 0 && shown.length > 0) {
        body.replaceChildren(rowOf(0));
        rowHeight = body.firstChild.getBoundingClientRect().height || 24;
      }
      const inSight = Math.ceil((scroller.clientHeight || 600) / (rowHeight || 24));
      const top = Math.floor(scroller.scrollTop / (rowHeight || 24));
      const first = Math.max(0, Math.min(top, shown.length) - Spare);
      const last = Math.min(shown.length, top + inSight + Spare);
      if (!again && first === drawn[0] && last === drawn[1]) return;
      drawn = [first, last];
      const fragment = document.createDocumentFragment();
      if (first > 0) fragment.append(spacer(first * rowHeight));
      for (let place = first; place < last; place += 1) fragment.append(rowOf(place));
      if (last < shown.length) fragment.append(spacer((shown.length - last) * rowHeight));
      body.replaceChildren(fragment);
    }
    scroller.addEventListener('scroll', () => draw(false), { passive: true });

    // The types chosen, side by side: a column a type, a row a property;
    // a row whose values differ is marked with a sign and in bold.
    function showComparison() {
      const section = element('comparison-view');
      const compared = view.compared;
      section.hidden = compared.length < 2;
      document.body.classList.toggle('comparing', compared.length >= 2);
      const head = document.querySelector('#comparison thead');
      const rowsOf = document.querySelector('#comparison tbody');
      if (compared.length < 2) {
        head.replaceChildren();
        rowsOf.replaceChildren();
        return;
      }
      const headRow = document.createElement('tr');
      const corner = document.createElement('td');
      headRow.append(corner);
      for (const record of compared) {
        const cell = document.createElement('th');
        cell.scope = 'col';
        cell.textContent = nameOf(record);
        headRow.append(cell);
      }
      head.replaceChildren(headRow);
      const fragment = document.createDocumentFragment();
      for (let row = 0; row < rows; row += 1) {
        const texts = compared.map((record) => sheets.texts[row][sheets.values[row][record]]);
        const differs = texts.some((text) => text !== texts[0]);
        const line = document.createElement('tr');
        if (differs) line.className = 'differs';
        const heading = document.createElement('th');
        heading.scope = 'row';
        heading.textContent = (differs ? '\u2260 ' : '') + t.headings[row + 1];
        line.append(heading);
        for (const text of texts) {
          const cell = document.createElement('td');
          cell.textContent = text;
          line.append(cell);
        }
        fragment.append(line);
      }
      rowsOf.replaceChildren(fragment);
    }

    // The table's part of the address, and what an address gives it back.
    function address() {
      const parts = [];
      for (const [column, [from, to]] of view.ranges) {
        if (from !== null) parts.push(encodeURIComponent(t.fields[column]) + '.from=' + from);
        if (to !== null) parts.push(encodeURIComponent(t.fields[column]) + '.to=' + to);
      }
      for (const column of textColumns) {
        for (const box of textBoxes.get(column)) {
          if (box.input.checked) parts.push(encodeURIComponent(t.fields[column]) + '=' + encodeURIComponent(box.input.value));
        }
      }
      if (view.sort >= 0) parts.push('sort=' + encodeURIComponent(t.fields[view.sort]) + (view.descending ? '&descending' : ''));
      for (const record of view.compared) parts.push('compare=' + encodeURIComponent(nameOf(record)));
      return parts;
    }

    function read(parameters) {
      view.ranges.clear();
      for (const input of document.querySelectorAll('#number-filters input')) {
        const value = parameters.get(t.fields[input.dataset.column] + '.' + input.dataset.end);
        input.value = value === null ? '' : value;
      }
      for (let column = 1; column < columns; column += 1) {
        if (isNumberColumn(column)) readRange(column);
      }
      view.anyOf.clear();
      for (const column of textColumns) {
        const chosen = new Set(parameters.getAll(t.fields[column]).map((value) => value.toLowerCase()));
        for (const box of textBoxes.get(column)) box.input.checked = chosen.has(box.input.value.toLowerCase());
        readChecks(column);
      }
      const sort = t.fields.indexOf(parameters.get('sort'));
      const wasSort = [view.sort, view.descending];
      view.sort = sort;
      view.descending = sort >= 0 && parameters.has('descending');
      if (wasSort[0] !== view.sort || wasSort[1] !== view.descending) order = null;
      showSort();
      const names = parameters.getAll('compare');
      view.compared = [];
      for (const name of names) {
        const record = sheets.caption.indexOf(' ' + name + ' ');
        if (record >= 0 && !view.compared.includes(record)) view.compared.push(record);
      }
      showComparison();
      filter();
    }

    element('clear-filters').addEventListener('click', () => {
      beginChange();
      for (const input of document.querySelectorAll('#number-filters input')) input.value = '';
      for (const boxes of textBoxes.values()) for (const box of boxes) box.input.checked = false;
      view.ranges.clear();
      view.anyOf.clear();
      filter();
      writeAddress(addressType);
    });
    element('clear-comparison').addEventListener('click', () => {
      beginChange();
      view.compared = [];
      showComparison();
      draw(true);
      writeAddress(addressType);
    });

    makeHeader();
    makeFilters();
    return { filter, read, address };
  })();
  tableAddress = table.address;

  // A change a reader may want to undo: the address as it was becomes an
  // entry of the history of its own. Typing is one change, however many
  // keys it takes.
  let typing = false;
  let typingTimer = 0;
  function beginChange() {
    typing = false;
    history.pushState(null, '', location.href);
  }
  function typed() {
    if (!typing) beginChange();
    typing = true;
    clearTimeout(typingTimer);
    typingTimer = setTimeout(endTyping, 1000);
  }
  function endTyping() {
    typing = false;
    clearTimeout(typingTimer);
  }

  function entryChosen() {
    if (!anyEntry || selectedEntry < 0) return;
    const entry = listed[selectedEntry];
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
    table.read(parameters);
    return parameters.has('type') ? parameters.get('type') : null;
  }

  const changed = () => { readChoices(); list(); };
  colorInputs.concat(xInputs).forEach((input) => input.addEventListener('change', changed));
  ySelect.addEventListener('change', changed);
  // Find type is the table's name filter too.
  find.addEventListener('input', () => { typed(); readChoices(); table.filter(); list(); });
  find.addEventListener('change', endTyping);
  element('all').addEventListener('click', () => {
    colorInputs.concat(xInputs).forEach((input) => { input.checked = false; });
    ySelect.selectedIndex = 0;
    const found = find.value !== '';
    find.value = '';
    readChoices();
    if (found) table.filter();
    list();
  });
  window.addEventListener('hashchange', () => list(readAddress()));

  list(readAddress());
  document.documentElement.dataset.ready = String(performance.now());
}
})();
