  // The table of every type: a row a record, in file order until a column
  // is sorted; filters on any column, the counts of each text column's
  // values, and types compared side by side. The page's own copy of the
  // table's rules, which the core's and ktl's are: it filters, counts and
  // sorts with plain loops over what ktl made, and the table's shared
  // cases hold both to the same answers.
  const textColumns = [];
  for (let column = 1; column < columnCount; column += 1) {
    if (!isNumberColumn(column)) textColumns.push(column);
  }
  const view = { ranges: new Map(), anyOf: new Map(), sort: -1, descending: false, compared: [] };
  let order = null;                // every record in the sort's order
  let shownRecords = new Uint32Array(0);  // the records the filters let through, in order

  // Where a record is in a column's sort: its value's rank, or its name's.
  function rankOf(column) {
    if (column === 0) return (record) => records.nameRank[record];
    const ranks = data.values.ranks[column - 1];
    const places = records.values[column - 1];
    return (record) => ranks[places[record]];
  }

  // The first rank of a text that is no number, of a number column.
  function firstTextRank(column, most) {
    let texts = most + 1;
    if (column > 0 && isNumberColumn(column)) {
      const numbers = data.values.numbers[column - 1];
      data.values.ranks[column - 1].forEach((rank, place) => {
        if (numbers[place] === null && rank < texts) texts = rank;
      });
    }
    return texts;
  }

  // A counting sort by rank: file order within a rank, either way.
  // Descending, the numbers turn round and so do the texts, which stay
  // after every number.
  function sortedRecords() {
    const all = new Uint32Array(recordCount);
    if (view.sort < 0) {
      for (let record = 0; record < recordCount; record += 1) all[record] = record;
      return all;
    }
    const rank = rankOf(view.sort);
    let most = 0;
    const key = new Uint32Array(recordCount);
    for (let record = 0; record < recordCount; record += 1) {
      key[record] = rank(record);
      if (key[record] > most) most = key[record];
    }
    const texts = firstTextRank(view.sort, most);
    const placeOfRank = (r) => (!view.descending ? r : r < texts ? texts - 1 - r : texts + most - r);
    const starts = new Uint32Array(most + 2);
    for (let record = 0; record < recordCount; record += 1) starts[placeOfRank(key[record]) + 1] += 1;
    for (let r = 1; r < starts.length; r += 1) starts[r] += starts[r - 1];
    for (let record = 0; record < recordCount; record += 1) {
      const r = placeOfRank(key[record]);
      all[starts[r]] = record;
      starts[r] += 1;
    }
    return all;
  }

  // The filters in force, each as which values of its column it lets through.
  function activeFilters() {
    const active = [];
    for (const [column, [from, to]] of view.ranges) {
      const numbers = data.values.numbers[column - 1];
      const passes = new Uint8Array(numbers.length);
      numbers.forEach((number, place) => {
        passes[place] = number !== null && (from === null || number >= from) && (to === null || number <= to) ? 1 : 0;
      });
      active.push({ places: records.values[column - 1], column, passes });
    }
    for (const [column, chosen] of view.anyOf) {
      const texts = data.values.texts[column - 1];
      const passes = new Uint8Array(texts.length);
      for (let place = 0; place < passes.length; place += 1) {
        passes[place] = chosen.has(texts[place].toLowerCase()) ? 1 : 0;
      }
      active.push({ places: records.values[column - 1], column, passes });
    }
    return active;
  }

  // The records that pass, in order, and the counts of each text column's
  // values among the types the other columns' filters let through.
  function query() {
    if (order === null) order = sortedRecords();
    const active = activeFilters();
    const findText = state.find;
    const counts = new Map(textColumns.map((column) => [column, new Uint32Array(data.values.texts[column - 1].length)]));
    const countOf = textColumns.map((column) => [counts.get(column), records.values[column - 1]]);
    const passing = new Uint32Array(recordCount);
    let passed = 0;
    for (let place = 0; place < recordCount; place += 1) {
      const record = order[place];
      let failed = findText !== '' && !foldedNames[record].includes(findText) ? 1 : 0;
      let failedColumn = failed ? 0 : -1;
      for (let index = 0; index < active.length && failed < 2; index += 1) {
        if (!active[index].passes[active[index].places[record]]) {
          failed += 1;
          failedColumn = active[index].column;
        }
      }
      if (failed === 0) {
        passing[passed] = record;
        passed += 1;
        for (let index = 0; index < countOf.length; index += 1) countOf[index][0][countOf[index][1][record]] += 1;
      } else if (failed === 1 && failedColumn > 0 && counts.has(failedColumn)) {
        counts.get(failedColumn)[records.values[failedColumn - 1][record]] += 1;
      }
    }
    return { shown: passing.subarray(0, passed), counts };
  }
