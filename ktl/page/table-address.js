  // The table's part of the address, and what an address gives it back.
  // A comparison is of so many types at most, which a page can show side
  // by side; an address naming more compares the first ones, and says so.
  const MostCompared = 20;

  function tableAddress() {
    const parts = [];
    for (const [column, [from, to]] of view.ranges) {
      if (from !== null) parts.push(encodeURIComponent(columns.fields[column]) + '.from=' + from);
      if (to !== null) parts.push(encodeURIComponent(columns.fields[column]) + '.to=' + to);
    }
    for (const column of textColumns) {
      for (const box of textBoxes.get(column)) {
        if (box.input.checked) parts.push(encodeURIComponent(columns.fields[column]) + '=' + encodeURIComponent(box.input.value));
      }
    }
    if (view.sort >= 0) parts.push('sort=' + encodeURIComponent(columns.fields[view.sort]) + (view.descending ? '&descending' : ''));
    for (const record of view.compared) parts.push('compare=' + encodeURIComponent(records.name[record]));
    return parts;
  }

  // The first record of each name, looked up once for all the names asked.
  function recordsNamed(names) {
    const wanted = new Map(names.map((name) => [name, -1]));
    for (let record = 0; record < recordCount && wanted.size > 0; record += 1) {
      if (wanted.get(records.name[record]) === -1) wanted.set(records.name[record], record);
    }
    const found = [];
    for (const name of names) {
      const record = wanted.get(name);
      if (record >= 0 && !found.includes(record)) found.push(record);
    }
    return found;
  }

  function readTableAddress(parameters) {
    view.ranges.clear();
    for (const input of document.querySelectorAll('#number-filters input')) {
      const value = parameters.get(columns.fields[input.dataset.column] + '.' + input.dataset.end);
      input.value = value === null ? '' : value;
    }
    for (let column = 1; column < columnCount; column += 1) {
      if (isNumberColumn(column)) readRange(column);
    }
    view.anyOf.clear();
    for (const column of textColumns) {
      const chosen = new Set(parameters.getAll(columns.fields[column]).map((value) => value.toLowerCase()));
      for (const box of textBoxes.get(column)) box.input.checked = chosen.has(box.input.value.toLowerCase());
      readChecks(column);
    }
    const sort = columns.fields.indexOf(parameters.get('sort'));
    if (view.sort !== sort || view.descending !== (sort >= 0 && parameters.has('descending'))) order = null;
    view.sort = sort;
    view.descending = sort >= 0 && parameters.has('descending');
    showSort();
    const names = [...new Set(parameters.getAll('compare'))];
    view.compared = recordsNamed(names.slice(0, MostCompared));
    element('comparison-note').textContent = names.length > MostCompared
      ? say.comparedFirst(names.length, MostCompared)
      : '';
    showComparison();
    table.filter();
  }

  const table = {
    filter() {
      const result = query();
      shownRecords = result.shown;
      showValueCounts(result.counts);
      element('table-shown').textContent = say.typesOf(shownRecords.length, recordCount);
      drawRows(true);
    },
    read: readTableAddress,
    address: tableAddress,
  };
