  // The table's filters, made once: a pair of fields for each number
  // column, a list of check boxes for each text column, each box labelled
  // with the number of types it would list.
  const MostValuesShown = 100;  // of a text column's values, as check boxes
  const textBoxes = new Map();  // column: [{ place, input, text }]

  function numberRange(column) {
    let least = Infinity;
    let most = -Infinity;
    for (const number of data.values.numbers[column - 1]) {
      if (number === null) continue;
      if (number < least) least = number;
      if (number > most) most = number;
    }
    return least > most ? ['', ''] : [least, most];
  }

  // A bound the browser can't read as a number is marked, and said so,
  // never taken as no bound without a sign.
  function markBound(input, note) {
    const wrong = input.validity.badInput;
    input.setAttribute('aria-invalid', wrong ? 'true' : 'false');
    note.textContent = wrong ? say.notANumber(input.getAttribute('aria-label')) : '';
  }

  function makeNumberFilter(numberFilters, column) {
    const heading = document.createElement('span');
    heading.textContent = columns.headings[column];
    heading.id = 'range-' + column;
    numberFilters.append(heading);
    const range = numberRange(column);
    const note = document.createElement('span');
    note.className = 'wrong';
    note.id = 'range-note-' + column;
    note.setAttribute('role', 'alert');
    for (const [end, placeholder] of [['from', range[0]], ['to', range[1]]]) {
      const input = document.createElement('input');
      input.type = 'number';
      input.step = 'any';
      input.dataset.column = column;
      input.dataset.end = end;
      input.placeholder = String(placeholder);
      input.setAttribute('aria-label', columns.headings[column] + ' ' + say[end]);
      input.setAttribute('aria-describedby', note.id);
      input.addEventListener('input', () => {
        markBound(input, note);
        typed();
        readRange(column);
        table.filter();
        writeAddress(addressType);
      });
      input.addEventListener('change', endTyping);
      numberFilters.append(input);
    }
    numberFilters.append(note);
  }

  function makeValueFilter(textFilters, column) {
    const fieldset = document.createElement('fieldset');
    const legend = document.createElement('legend');
    legend.textContent = columns.headings[column];
    fieldset.append(legend);
    const texts = data.values.texts[column - 1];
    const ranks = data.values.ranks[column - 1];
    const places = [...texts.keys()].sort((a, b) => ranks[a] - ranks[b] || (texts[a] < texts[b] ? -1 : texts[a] > texts[b] ? 1 : 0));
    const boxes = [];
    for (const place of places.slice(0, MostValuesShown)) {
      const label = document.createElement('label');
      const input = document.createElement('input');
      input.type = 'checkbox';
      input.value = texts[place];
      input.addEventListener('change', () => {
        beginChange();
        readChecks(column);
        table.filter();
        writeAddress(addressType);
      });
      const text = document.createElement('span');
      label.append(input, ' ', text);
      fieldset.append(label);
      boxes.push({ place, input, text });
    }
    if (places.length > MostValuesShown) {
      const more = document.createElement('p');
      more.className = 'more';
      more.textContent = say.moreValues(places.length - MostValuesShown);
      fieldset.append(more);
    }
    textBoxes.set(column, boxes);
    textFilters.append(fieldset);
  }

  function makeFilters() {
    const numberFilters = element('number-filters');
    for (const text of ['', say.from, say.to, '']) {
      const heading = document.createElement('span');
      heading.textContent = text;
      heading.setAttribute('aria-hidden', 'true');  // each field says it itself
      numberFilters.append(heading);
    }
    for (let column = 1; column < columnCount; column += 1) {
      if (isNumberColumn(column)) makeNumberFilter(numberFilters, column);
    }
    const textFilters = element('text-filters');
    for (const column of textColumns) makeValueFilter(textFilters, column);
  }

  function boundInput(column, end) {
    return document.querySelector('#number-filters input[data-column="' + column + '"][data-end="' + end + '"]');
  }

  function readRange(column) {
    const bound = (end) => {
      const input = boundInput(column, end);
      return input.value === '' || !Number.isFinite(input.valueAsNumber) ? null : input.valueAsNumber;
    };
    const from = bound('from');
    const to = bound('to');
    if (from === null && to === null) view.ranges.delete(column);
    else view.ranges.set(column, [from, to]);
  }

  function readChecks(column) {
    const chosen = new Set();
    for (const box of textBoxes.get(column)) {
      if (box.input.checked) chosen.add(box.input.value.toLowerCase());
    }
    if (chosen.size === 0) view.anyOf.delete(column);
    else view.anyOf.set(column, chosen);
  }

  // Values equal but for letter case count together, as they filter.
  function showValueCounts(counts) {
    for (const [column, boxes] of textBoxes) {
      const count = counts.get(column);
      for (const box of boxes) {
        const value = box.input.value;
        box.text.textContent = (value === '' ? say.empty : value) + ' (' + count[box.place] + ')';
        box.input.parentElement.classList.toggle('dead', count[box.place] === 0);
      }
    }
  }
