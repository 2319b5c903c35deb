  // The list of types: a listbox of as many options as are listed, of
  // which only those in sight (and the selected one) are drawn, so that a
  // list of any length is made again within a frame. It takes the keys and
  // the mouse as the window's list does, and tells a screen reader each
  // option's place and the true count.
  const list = {
    element: null,
    box: null,
    listed: [],          // the entries listed, in order
    anyEntry: false,     // whether "(none)" stands for no match
    selected: -1,        // the place of the selected option, -1 for none
    optionHeight: 0,
    chosen: () => {},    // told of the user's choice
  };
  const optionCount = () => (list.anyEntry ? list.listed.length : list.listed.length === 0 && entryCount > 0 ? 1 : 0);
  const optionText = (place) => (list.anyEntry ? entries.name[list.listed[place]] : data.none.entry);
  const optionId = (place) => 'type-' + place;

  function measureOption() {
    const probe = document.createElement('div');
    probe.setAttribute('role', 'option');
    probe.textContent = 'X';
    list.box.replaceChildren(probe);
    list.optionHeight = probe.getBoundingClientRect().height || 24;
  }

  function optionOf(place, total) {
    const option = document.createElement('div');
    option.setAttribute('role', 'option');
    option.id = optionId(place);
    option.textContent = optionText(place);
    option.setAttribute('aria-posinset', String(place + 1));
    option.setAttribute('aria-setsize', String(total));
    option.setAttribute('aria-selected', place === list.selected ? 'true' : 'false');
    option.style.top = place * list.optionHeight + 'px';
    option.dataset.place = place;
    return option;
  }

  function drawOptions() {
    const total = optionCount();
    if (list.optionHeight === 0) measureOption();
    const height = list.optionHeight;
    list.box.style.height = total * height + 'px';
    const first = Math.max(0, Math.floor(list.element.scrollTop / height) - 4);
    const last = Math.min(total, Math.ceil((list.element.scrollTop + list.element.clientHeight) / height) + 4);
    const fragment = document.createDocumentFragment();
    for (let place = first; place < last; place += 1) fragment.append(optionOf(place, total));
    if (list.selected >= 0 && (list.selected < first || list.selected >= last)) {
      fragment.append(optionOf(list.selected, total));
    }
    list.box.replaceChildren(fragment);
    if (list.selected >= 0) list.element.setAttribute('aria-activedescendant', optionId(list.selected));
    else list.element.removeAttribute('aria-activedescendant');
  }

  // Brings the option into sight, as a list scrolls to its current item.
  function scrollToOption(place) {
    const top = place * list.optionHeight;
    if (top < list.element.scrollTop) list.element.scrollTop = top;
    else if (top + list.optionHeight > list.element.scrollTop + list.element.clientHeight) {
      list.element.scrollTop = top + list.optionHeight - list.element.clientHeight;
    }
  }

  // The user chose the option at place: it is selected and its sheet shown.
  function chooseOption(place) {
    const total = optionCount();
    if (total === 0) return;
    const chosen = Math.max(0, Math.min(total - 1, place));
    if (chosen === list.selected) return;
    list.selected = chosen;
    scrollToOption(chosen);
    drawOptions();
    list.chosen();
  }

  // Typing: the first entry that begins with what is typed, letter case
  // aside; a pause starts afresh.
  let typeAhead = '';
  let typeAheadAt = 0;
  function typeToFind(key) {
    const now = performance.now();
    typeAhead = (now - typeAheadAt > 1000 ? '' : typeAhead) + key.toLowerCase();
    typeAheadAt = now;
    const place = list.listed.findIndex((entry) => entries.name[entry].toLowerCase().startsWith(typeAhead));
    if (place >= 0) chooseOption(place);
  }

  function listKey(event) {
    const page = Math.max(1, Math.floor(list.element.clientHeight / (list.optionHeight || 24)) - 1);
    const from = list.selected;
    const moves = {
      ArrowDown: from + 1, ArrowUp: from < 0 ? 0 : from - 1, PageDown: from + page,
      PageUp: from < 0 ? 0 : from - page, Home: 0, End: optionCount() - 1,
    };
    const plain = !event.altKey && !event.ctrlKey && !event.metaKey;
    if (event.key in moves && plain) {
      event.preventDefault();
      chooseOption(moves[event.key]);
    } else if (event.key.length === 1 && plain && list.anyEntry) {
      event.preventDefault();
      typeToFind(event.key);
    }
  }

  function makeList() {
    list.element = element('types');
    list.box = document.createElement('div');
    list.box.className = 'options';
    list.box.setAttribute('role', 'presentation');  // the options are the listbox's own
    list.element.append(list.box);
    list.element.addEventListener('keydown', listKey);
    // A press chooses at once, as the window's list does; a click, which
    // is also what a screen reader sends, chooses too.
    // Chosen by a tap or a click, the sheet comes into view, as on a phone
    // it stands below the list.
    const byPointer = (event) => {
      const option = event.target.closest('[role="option"]');
      if (option === null) return;
      chooseOption(Number(option.dataset.place));
      element('sheet').scrollIntoView({ block: 'nearest' });
    };
    list.element.addEventListener('mousedown', byPointer);
    list.element.addEventListener('click', byPointer);
    list.element.addEventListener('scroll', drawOptions, { passive: true });
    // Its label takes a click to the list, as a label does for its control.
    element('types-label').addEventListener('click', () => list.element.focus());
  }
