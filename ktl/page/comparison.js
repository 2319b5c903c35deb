  // The types chosen, side by side: a column a type, a row a property;
  // a row whose values differ is marked with a sign and in bold.
  function comparisonHead(compared) {
    const headRow = document.createElement('tr');
    headRow.append(document.createElement('td'));
    for (const record of compared) {
      const cell = document.createElement('th');
      cell.scope = 'col';
      cell.textContent = records.name[record];
      headRow.append(cell);
    }
    return headRow;
  }

  function comparisonRow(compared, column) {
    const texts = compared.map((record) => cellText(record, column));
    const differs = texts.some((text) => text !== texts[0]);
    const line = document.createElement('tr');
    if (differs) line.className = 'differs';
    const heading = document.createElement('th');
    heading.scope = 'row';
    heading.textContent = (differs ? '\u2260 ' : '') + columns.headings[column];
    line.append(heading);
    for (const text of texts) {
      const cell = document.createElement('td');
      cell.textContent = text;
      line.append(cell);
    }
    return line;
  }

  function showComparison() {
    const compared = view.compared;
    element('comparison-view').hidden = compared.length < 2;
    document.body.classList.toggle('comparing', compared.length >= 2);
    const head = document.querySelector('#comparison thead');
    const rowsOf = document.querySelector('#comparison tbody');
    if (compared.length < 2) {
      head.replaceChildren();
      rowsOf.replaceChildren();
      return;
    }
    head.replaceChildren(comparisonHead(compared));
    const fragment = document.createDocumentFragment();
    for (let column = 1; column < columnCount; column += 1) fragment.append(comparisonRow(compared, column));
    rowsOf.replaceChildren(fragment);
    drawMessage(element('comparison-drawing'), compared);
  }
