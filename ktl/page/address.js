  // The view in the address: the window's choices and type replace the
  // entry there; a change of the table's makes a new one, so that Back
  // undoes it. Typing is one change, however many keys it takes.
  let addressType;  // the type the address names, if any

  function writeAddress(type, push) {
    addressType = type;
    const parts = [];
    if (state.color >= 0) parts.push('color=' + encodeURIComponent(data.colors[state.color]));
    if (state.x >= 0) parts.push('x=' + data.x[state.x]);
    if (state.y >= 0) parts.push('y=' + data.y[state.y]);
    if (choices.find.value !== '') parts.push('find=' + encodeURIComponent(choices.find.value));
    if (type !== undefined) parts.push('type=' + encodeURIComponent(type));
    parts.push(...messageAddress());
    parts.push(...table.address());
    const address = parts.length ? '#' + parts.join('&') : location.pathname + location.search;
    if (push) history.pushState(null, '', address);
    else history.replaceState(null, '', address);
  }

  // The view the address names: choices, text to find, the table's view,
  // and the type, if any.
  function readAddress() {
    const parameters = new URLSearchParams(location.hash.slice(1));
    const color = data.colors.indexOf(parameters.get('color'));
    choices.colors.forEach((input, index) => { input.checked = index === color; });
    const x = data.x.indexOf(Number(parameters.get('x')));
    choices.xs.forEach((input, index) => { input.checked = index === x; });
    choices.y.selectedIndex = data.y.indexOf(Number(parameters.get('y'))) + 1;
    choices.find.value = parameters.get('find') || '';
    readMessageAddress(parameters);
    readChoices();
    table.read(parameters);
    return parameters.has('type') ? parameters.get('type') : null;
  }

  // A change a reader may want to undo: the address as it was becomes an
  // entry of the history of its own.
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
