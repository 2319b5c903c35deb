
  // The message drawn: the panels to one scale, as MessageDrawing.h lays
  // them out (a unit a mm), on a canvas whose label says it in words.
  const messageState = { text: null, font: 0, color: '' };  // text null: the type's name

  function geometryOf(panel) {
    let pitch = panel.distance || 0;
    if (!pitch && panel.x > 0 && panel.y > 0 && panel.width > 0 && panel.height > 0) {
      pitch = Math.min(panel.width / panel.x, panel.height / panel.y);
    }
    pitch = pitch || 10;
    const width = panel.width > 0 ? panel.width : panel.x * pitch;
    const height = panel.height > 0 ? panel.height : panel.y * pitch;
    return { width, height, pitch, left: (width - panel.x * pitch) / 2, top: (height - panel.y * pitch) / 2, radius: pitch * 0.4 };
  }

  function extentOf(drawings) {
    let width = 20;
    let panels = 0;
    for (const drawing of drawings) {
      width += drawing.at.width + 40;
      panels = Math.max(panels, drawing.at.height);
    }
    width = Math.max(width - 40 + 20, 140);
    const text = Math.min(48, Math.max(12, width / 60));
    const bar = 20 + panels + text * 2.6;
    return { width, height: bar + text * 0.6 + 20, panels, text, bar };
  }

  // One point, drawn once at the size the canvas shows it, to stamp.
  function pointImage(radius, color) {
    const image = document.createElement('canvas');
    image.width = image.height = Math.ceil(2 * radius) + 2;
    const context = image.getContext('2d');
    context.fillStyle = color;
    context.beginPath();
    context.arc(image.width / 2, image.height / 2, radius, 0, 2 * Math.PI);
    context.fill();
    return image;
  }

  // The unlit points of a matrix at a size, made once: a row of them
  // stamped, and the row drawn for each row. The last one is kept, so that a
  // key typed draws only the lit points again.
  let unlitKept = { key: '', image: null };
  function unlitMatrix(across, down, pitch, radius) {
    const key = [across, down, pitch, radius].join(' ');
    if (unlitKept.key === key) return unlitKept.image;
    const unlit = pointImage(radius, '#33363b');
    const row = document.createElement('canvas');
    row.width = Math.ceil(across * pitch) + unlit.width;
    row.height = unlit.height;
    const stamp = row.getContext('2d');
    for (let x = 0; x < across; x += 1) stamp.drawImage(unlit, (x + 0.5) * pitch, 0);
    const image = document.createElement('canvas');
    image.width = row.width;
    image.height = Math.ceil(down * pitch) + unlit.height;
    const rows = image.getContext('2d');
    for (let y = 0; y < down; y += 1) rows.drawImage(row, 0, (y + 0.5) * pitch);
    unlitKept = { key, image };
    return image;
  }

  // The matrix in the canvas's pixels: the unlit points, then each lit one
  // stamped over them; as a path of 21,600 arcs, a large panel took a
  // hundred milliseconds a key.
  function paintPoints(context, at, layout, color) {
    if (!layout.lit) return;
    const transform = context.getTransform();
    const pitch = at.pitch * transform.a;
    const radius = Math.max(0.5, at.radius * transform.a);
    const matrix = unlitMatrix(layout.x, layout.y, pitch, radius);
    const lit = pointImage(radius, color);
    const half = lit.width / 2;
    const origin = transform.transformPoint(new DOMPoint(at.left, at.top));
    context.save();
    context.setTransform(1, 0, 0, 1, 0, 0);
    context.drawImage(matrix, origin.x - half, origin.y - half);
    for (let y = 0; y < layout.y; y += 1) {
      for (let x = 0; x < layout.x; x += 1) {
        if (layout.lit[y * layout.x + x]) {
          context.drawImage(lit, origin.x + (x + 0.5) * pitch - half, origin.y + (y + 0.5) * pitch - half);
        }
      }
    }
    context.restore();
  }

  function paintPanel(context, drawing, extent) {
    const { at, layout } = drawing;
    context.fillStyle = '#15171a';
    context.strokeStyle = '#6b7078';
    context.lineWidth = 1;
    context.beginPath();
    context.roundRect(0, 0, at.width, at.height, Math.min(at.width, at.height) * 0.02);
    context.fill();
    context.stroke();
    paintPoints(context, at, layout, ledColors[drawing.color]);
    context.fillStyle = '#222';
    context.font = extent.text + 'px sans-serif';
    context.fillText(drawing.panel.name + ' \u2013 ' + drawing.panel.width + ' \u00D7 ' + drawing.panel.height + ' mm',
      0, at.height + extent.text * 1.3);
  }

  function paint(canvas, drawings) {
    const extent = extentOf(drawings);
    const pixels = window.devicePixelRatio || 1;
    const width = Math.max(1, canvas.parentElement.clientWidth);
    const scale = width / extent.width;
    // A canvas given its size again is made again: only where it changed.
    const height = Math.round(extent.height * scale) + 'px';
    if (canvas.style.height !== height) canvas.style.height = height;
    const [across, down] = [Math.round(width * pixels), Math.round(extent.height * scale * pixels)];
    if (canvas.width !== across || canvas.height !== down) [canvas.width, canvas.height] = [across, down];
    const context = canvas.getContext('2d');
    context.setTransform(scale * pixels, 0, 0, scale * pixels, 0, 0);
    context.fillStyle = '#fff';
    context.fillRect(0, 0, extent.width, extent.height);
    let left = 20;
    for (const drawing of drawings) {
      context.save();
      context.translate(left, 20 + extent.panels - drawing.at.height);
      paintPanel(context, drawing, extent);
      context.restore();
      left += drawing.at.width + 40;
    }
    context.strokeStyle = '#222';
    context.lineWidth = 1.5;
    const tick = extent.text / 3;
    context.beginPath();
    context.moveTo(20, extent.bar - tick);
    context.lineTo(20, extent.bar + tick);
    context.moveTo(20, extent.bar);
    context.lineTo(120, extent.bar);
    context.moveTo(120, extent.bar - tick);
    context.lineTo(120, extent.bar + tick);
    context.stroke();
    context.fillStyle = '#222';
    context.font = extent.text + 'px sans-serif';
    context.fillText('100 mm', 120 + tick * 1.5, extent.bar + tick);
  }

  // The records drawn with the message as the state has it, on the canvas,
  // its label and data telling what the message has room for.
  function drawMessage(canvas, chosen) {
    const drawings = chosen.map((record) => {
      const panel = panelOf(record);
      const own = colorsOfName(panel.name);
      const color = own.includes(messageState.color) ? messageState.color : own[0];
      const text = messageState.text === null ? records.name[chosen[0]] : messageState.text;
      return { panel, at: geometryOf(panel), layout: layOutMessage(panel, text, messageState.font), color };
    });
    paint(canvas, drawings);
    canvas.setAttribute('aria-label', drawings.map((d) => say.describe(d.panel, d.layout, d.color)).join('; '));
    return drawings;
  }
