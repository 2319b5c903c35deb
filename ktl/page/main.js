  function makeTableButtons() {
    element('clear-filters').addEventListener('click', () => {
      beginChange();
      for (const input of document.querySelectorAll('#number-filters input')) {
        input.value = '';
        input.setAttribute('aria-invalid', 'false');
      }
      for (const note of document.querySelectorAll('#number-filters .wrong')) note.textContent = '';
      for (const boxes of textBoxes.values()) for (const box of boxes) box.input.checked = false;
      view.ranges.clear();
      view.anyOf.clear();
      table.filter();
      writeAddress(addressType);
    });
    element('clear-comparison').addEventListener('click', () => {
      beginChange();
      view.compared = [];
      element('comparison-note').textContent = '';
      showComparison();
      drawRows(true);
      writeAddress(addressType);
    });
  }

  function start() {
    makeSheet();
    makeMessage();
    makeList();
    makeChoices();
    makeTableView();
    makeFilters();
    makeTableButtons();
    window.addEventListener('hashchange', () => listTypes(readAddress()));
    listTypes(readAddress());
    document.documentElement.dataset.ready = String(performance.now());
  }

  document.addEventListener('DOMContentLoaded', start);
}
