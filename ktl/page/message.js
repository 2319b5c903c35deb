
  // A message on a panel's points, by the rules of the window and ktl
  // preview (MessageLayout.h), in the glyphs ktl put in the data.
  const fonts = data.fonts.map((font) => {
    const bytes = Uint8Array.from(atob(font.rows), (c) => c.charCodeAt(0));
    const glyphs = new Map();
    let at = 0;
    font.codes.forEach((code, index) => {
      const width = font.widths[index];
      glyphs.set(code, { width, first: at, wide: width > 8 });
      at += font.height * (width > 8 ? 2 : 1);
    });
    return { height: font.height, glyphs, bytes, w: glyphs.get(87).width };
  });
  const ledColors = {
    red: '#ff3020', green: '#30e040', amber: '#ffb000', blue: '#3070ff',
    yellow: '#fff040', cyan: '#40f0ff', magenta: '#ff40e0', white: '#ffffff',
  };
  const colorsOfName = (name) => (name.includes('F')
    ? ['red', 'green', 'blue', 'yellow', 'cyan', 'magenta', 'white']
    : name.includes('C') ? ['red', 'green', 'amber'] : ['red']);
  const widthIn = (font, code) => (font.glyphs.get(code) || { width: font.w }).width;
  const linesFitting = (height, down) => (height > down ? 0 : Math.floor((down + 1) / (height + 1)));

  function glyphLit(font, glyph, row, column) {
    const at = glyph.first + row * (glyph.wide ? 2 : 1);
    const value = glyph.wide ? font.bytes[at] | font.bytes[at + 1] << 8 : font.bytes[at];
    return (value >> column & 1) === 1;
  }

  function charactersFitting(font, line, across) {
    let width = -1;
    for (let count = 0; count < line.length; count += 1) {
      width += 1 + widthIn(font, line[count]);
      if (width > across) return count;
    }
    return line.length;
  }

  function lineWidth(font, line) {
    return line.reduce((width, code) => width + 1 + widthIn(font, code), line.length ? -1 : 0);
  }

  function chooseFont(lines, across, down, height) {
    if (height) return fonts.find((font) => font.height === height) || null;
    const fits = (font) => linesFitting(font.height, down) >= lines.length
      && lines.every((line) => charactersFitting(font, line, across) === line.length);
    for (let index = fonts.length - 1; index >= 0; index -= 1) if (fits(fonts[index])) return fonts[index];
    return fonts.find((font) => linesFitting(font.height, down) >= lines.length) || fonts[0];
  }

  // The type a record is, as the message needs it.
  function panelOf(record) {
    const number = (field) => {
      const column = columns.fields.indexOf(field);
      return data.values.numbers[column - 1][placeOf(record, column)];
    };
    const distance = number('PointsDistance');
    return {
      name: records.name[record], x: Math.max(0, number('XPoints') || 0), y: Math.max(0, number('YPoints') || 0),
      distance: distance > 0 ? distance : null, width: number('Width') || 0, height: number('Height') || 0,
    };
  }

  function draw(layout, font, lines) {
    const block = lines.length ? lines.length * (font.height + 1) - 1 : 0;
    let top = Math.trunc((layout.y - block) / 2);
    for (const line of lines) {
      let left = Math.trunc((layout.x - lineWidth(font, line)) / 2);
      for (const code of line) {
        const glyph = font.glyphs.get(code);
        const width = widthIn(font, code);
        for (let row = 0; row < font.height; row += 1) {
          for (let column = 0; column < width; column += 1) {
            const box = row === 1 || row === font.height - 2
              || ((column === 0 || column === width - 1) && row > 1 && row < font.height - 2);
            const x = left + column;
            const y = top + row;
            if ((glyph ? glyphLit(font, glyph, row, column) : box) && x >= 0 && x < layout.x && y >= 0 && y < layout.y) {
              layout.lit[y * layout.x + x] = 1;
            }
          }
        }
        left += width + 1;
      }
      top += font.height + 1;
    }
  }

  function layOutMessage(panel, message, fontHeight) {
    let lines = message.split('\n').map((line) => Array.from(line.replace(/\r$/, ''), (c) => c.codePointAt(0)));
    const layout = {
      x: panel.x, y: panel.y, font: 0, characters: 0, lines: 0, shown: [], problems: [], unsupported: [],
      countingCharacters: Math.floor((panel.x + 1) / (fonts[0].w + 1)), countingLines: linesFitting(fonts[0].height, panel.y),
      letterHeight: null, distance: null, lit: null,
    };
    const font = chooseFont(lines, panel.x, panel.y, fontHeight);
    if (font === null) {
      layout.problems.push('there is no font ' + fontHeight + ' points high');
      return layout;
    }
    layout.font = font.height;
    layout.characters = Math.floor((panel.x + 1) / (font.w + 1));
    layout.lines = linesFitting(font.height, panel.y);
    if (panel.distance !== null) {
      layout.letterHeight = font.height * panel.distance;
      layout.distance = Math.round(layout.letterHeight * 0.35);
    }
    if (lines.length > layout.lines) {
      layout.problems.push("doesn't fit: " + layout.lines + ' of ' + lines.length + ' lines');
      lines = lines.slice(0, layout.lines);
    }
    lines = lines.map((line, index) => {
      const fitting = charactersFitting(font, line, panel.x);
      if (fitting < line.length) {
        layout.problems.push("doesn't fit: " + fitting + ' of ' + line.length + ' characters on line ' + (index + 1));
      }
      const shown = line.slice(0, fitting);
      for (const code of shown) if (!font.glyphs.has(code) && !layout.unsupported.includes(code)) layout.unsupported.push(code);
      layout.shown.push(String.fromCodePoint(...shown));
      return shown;
    });
    if (panel.x * panel.y > 4000000) {
      layout.problems.push('too many points to draw');
      return layout;
    }
    layout.lit = new Uint8Array(panel.x * panel.y);
    draw(layout, font, lines);
    return layout;
  }
