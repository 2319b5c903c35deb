
  // The message's controls under the sheet: the text (the type's name until
  // the reader types), the colour and the font; and the same message on
  // the compared types, to one scale.
  let messageRecord = -1;

  function makeMessage() {
    const font = element('message-font');
    font.options[0].textContent = say.points(0);
    for (const each of fonts) {
      const option = document.createElement('option');
      option.value = String(each.height);
      option.textContent = say.points(each.height);
      font.append(option);
    }
    element('message-text').addEventListener('input', () => {
      messageState.text = element('message-text').value;
      typed();
      redrawMessages();
      writeAddress(addressType);
    });
    for (const [id, key] of [['message-color', 'color'], ['message-font', 'font']]) {
      element(id).addEventListener('change', () => {
        beginChange();
        messageState[key] = key === 'font' ? Number(element(id).value) : element(id).value;
        redrawMessages();
        writeAddress(addressType);
      });
    }
    window.addEventListener('resize', redrawMessages);
  }

  function messageAddress() {
    const parts = [];
    if (messageState.text !== null) parts.push('message=' + encodeURIComponent(messageState.text));
    if (messageState.font) parts.push('font=' + messageState.font);
    if (messageState.color) parts.push('colour=' + encodeURIComponent(messageState.color));
    return parts;
  }

  function readMessageAddress(parameters) {
    messageState.text = parameters.has('message') ? parameters.get('message') : null;
    messageState.font = fonts.some((font) => String(font.height) === parameters.get('font')) ? Number(parameters.get('font')) : 0;
    messageState.color = parameters.get('colour') || '';
    element('message-font').value = String(messageState.font);
  }

  // What the drawing says, as data for scripts and tests, and in words.
  function tellMessage(canvas, drawing) {
    const { layout } = drawing;
    const code = (c) => 'U+' + c.toString(16).toUpperCase().padStart(4, '0');
    Object.assign(canvas.dataset, {
      font: layout.font, characters: layout.characters, lines: layout.lines,
      countingCharacters: layout.countingCharacters, countingLines: layout.countingLines,
      letterHeight: JSON.stringify(layout.letterHeight), distance: JSON.stringify(layout.distance),
      shown: JSON.stringify(layout.shown), problems: JSON.stringify(layout.problems),
      unsupported: JSON.stringify(layout.unsupported.map(code)),
    });
    const rows = [];
    for (let y = 0; layout.lit && y < layout.y; y += 1) {
      rows.push(Array.from(layout.lit.subarray(y * layout.x, (y + 1) * layout.x), (lit) => (lit ? '#' : '.')).join(''));
    }
    canvas.dataset.rows = JSON.stringify(rows);
    element('message-figures').textContent = say.figures(drawing.panel.name, layout) + ' ' + say.rule;
    element('message-problems').textContent = layout.problems.concat(
      layout.unsupported.length ? [say.boxes(String.fromCodePoint(...layout.unsupported))] : []).join('; ');
  }

  function showMessage(record) {
    messageRecord = record;
    element('message-view').hidden = record < 0;
    if (record < 0) return;
    const colors = colorsOfName(records.name[record]);
    const select = element('message-color');
    select.replaceChildren(...colors.map((color) => {
      const option = document.createElement('option');
      option.value = color;
      option.textContent = say.colors[color];
      return option;
    }));
    select.value = colors.includes(messageState.color) ? messageState.color : colors[0];
    const text = element('message-text');
    const message = messageState.text === null ? records.name[record] : messageState.text;
    if (text.value !== message) text.value = message;
    const [drawing] = drawMessage(element('message-drawing'), [record]);
    tellMessage(element('message-drawing'), drawing);
  }

  function redrawMessages() {
    if (messageRecord >= 0) showMessage(messageRecord);
    if (view.compared.length >= 2) drawMessage(element('comparison-drawing'), view.compared);
  }
