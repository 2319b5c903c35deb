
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

  function paintPanel(context, drawing, extent) {
    const { at, layout } = drawing;
    context.fillStyle = '#15171a';
    context.strokeStyle = '#6b7078';
    context.lineWidth = 1;
    context.beginPath();
    context.roundRect(0, 0, at.width, at.height, Math.min(at.width, at.height) * 0.02);
    context.fill();
    context.stroke();
    for (const lit of [0, 1]) {
      context.beginPath();
      for (let y = 0; layout.lit && y < layout.y; y += 1) {
        for (let x = 0; x < layout.x; x += 1) {
          if (layout.lit[y * layout.x + x] !== lit) continue;
          const cx = at.left + (x + 0.5) * at.pitch;
          const cy = at.top + (y + 0.5) * at.pitch;
          context.moveTo(cx + at.radius, cy);
          context.arc(cx, cy, at.radius, 0, 2 * Math.PI);
        }
      }
      context.fillStyle = lit ? ledColors[drawing.color] : '#33363b';
      context.fill();
    }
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
    canvas.style.height = Math.round(extent.height * scale) + 'px';
    canvas.width = Math.round(width * pixels);
    canvas.height = Math.round(extent.height * scale * pixels);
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
