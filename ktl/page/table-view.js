  // The table's header and rows: a button a column, which sorts on it,
  // and again the other way; only the rows in sight drawn, and space for
  // the others.
  const headerCells = [];
  const tableDraw = { scroller: null, body: null, table: null, rowHeight: 0, drawn: [-1, -1] };
  const Spare = 20;  // rows drawn beyond those in sight, each way

  function makeHeader() {
    const header = document.querySelector('#types-table thead tr');
    for (let column = 0; column < columnCount; column += 1) {
      const cell = document.createElement('th');
      cell.scope = 'col';
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = columns.headings[column];
      button.addEventListener('click', () => {
        beginChange();
        view.descending = view.sort === column ? !view.descending : false;
        view.sort = column;
        order = null;
        showSort();
        table.filter();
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

  function compareBox(record) {
    const box = document.createElement('input');
    box.type = 'checkbox';
    box.setAttribute('aria-label', say.compare(records.name[record]));
    box.checked = view.compared.includes(record);
    box.addEventListener('change', () => {
      beginChange();
      if (box.checked) view.compared.push(record);
      else view.compared = view.compared.filter((other) => other !== record);
      showComparison();
      writeAddress(addressType);
    });
    return box;
  }

  // A row: its name with the box that compares it, then its cells. A click
  // on it, or Enter, shows its sheet.
  function rowOf(place) {
    const record = shownRecords[place];
    const row = document.createElement('tr');
    row.setAttribute('aria-rowindex', String(place + 2));
    row.dataset.record = record;
    const name = document.createElement('th');
    name.scope = 'row';
    const label = document.createElement('label');
    label.append(compareBox(record), ' ', records.name[record]);
    name.append(label);
    row.append(name);
    for (let column = 1; column < columnCount; column += 1) {
      const cell = document.createElement('td');
      cell.textContent = cellText(record, column);
      if (isNumberColumn(column)) cell.className = 'number';
      row.append(cell);
    }
    return row;
  }

  function spacer(height) {
    const row = document.createElement('tr');
    row.setAttribute('aria-hidden', 'true');
    const cell = document.createElement('td');
    cell.colSpan = columnCount;
    cell.style.height = height + 'px';
    cell.style.padding = '0';
    cell.style.border = 'none';
    row.append(cell);
    return row;
  }

  function drawRows(again) {
    const { scroller, body } = tableDraw;
    tableDraw.table.setAttribute('aria-rowcount', String(shownRecords.length + 1));
    if (tableDraw.rowHeight === 0 && shownRecords.length > 0) {
      body.replaceChildren(rowOf(0));
      tableDraw.rowHeight = body.firstChild.getBoundingClientRect().height || 24;
    }
    const rowHeight = tableDraw.rowHeight || 24;
    const inSight = Math.ceil((scroller.clientHeight || 600) / rowHeight);
    const top = Math.floor(scroller.scrollTop / rowHeight);
    const first = Math.max(0, Math.min(top, shownRecords.length) - Spare);
    const last = Math.min(shownRecords.length, top + inSight + Spare);
    if (!again && first === tableDraw.drawn[0] && last === tableDraw.drawn[1]) return;
    tableDraw.drawn = [first, last];
    const fragment = document.createDocumentFragment();
    if (first > 0) fragment.append(spacer(first * rowHeight));
    for (let place = first; place < last; place += 1) fragment.append(rowOf(place));
    if (last < shownRecords.length) fragment.append(spacer((shownRecords.length - last) * rowHeight));
    body.replaceChildren(fragment);
  }

  // The sheet of the row clicked, or of the row Enter is pressed in,
  // brought into view; a click on the box that compares it only does that.
  function rowChosen(event) {
    if (event.type === 'click' && event.target.closest('input, label') !== null) return;
    const row = event.target.closest('tr[data-record]');
    if (row === null) return;
    showSheet(Number(row.dataset.record));
    element('sheet').scrollIntoView({ block: 'nearest' });
  }

  function makeTableView() {
    tableDraw.scroller = element('table-scroll');
    tableDraw.body = document.querySelector('#types-table tbody');
    tableDraw.table = element('types-table');
    tableDraw.scroller.addEventListener('scroll', () => drawRows(false), { passive: true });
    tableDraw.body.addEventListener('click', rowChosen);
    tableDraw.body.addEventListener('keydown', (event) => {
      if (event.key === 'Enter') rowChosen(event);
    });
    makeHeader();
  }
