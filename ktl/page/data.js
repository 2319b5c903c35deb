'use strict';
// The catalogue in a page: the data ktl put in it, the window's choices
// and list over it, the sheet of the type chosen, and the table of every
// type. Every text of the catalogue is set as text, never as markup.
//
// The data and this script stand in the page's head: the data is read
// before anything is painted, and the page is made once its body is
// there, so that from the first paint on no task keeps a reader waiting.
//
// The build joins this script's files, in the order cmake/PageAssets.cmake
// gives, into the one script of the page; they share this one block, whose
// names stay out of the page's global scope.
{
  const data = JSON.parse(document.getElementById('catalogue').textContent);
  const element = (id) => document.getElementById(id);

  // What ktl made of the catalogue by its own rules, so that the script
  // only looks things up: each column's values once (their texts, numbers
  // and ranks in the column's sort), each record's name, its name's rank
  // and its value of each column by the value's place; and the window's
  // list, its entries sorted as the window sorts them.
  const columns = data.columns;
  const records = data.records;
  const entries = data.entries;
  const recordCount = records.name.length;
  const entryCount = entries.name.length;
  const columnCount = columns.headings.length;
  const isNumberColumn = (column) => columns.numbers[column];
  const placeOf = (record, column) => records.values[column - 1][record];
  // A value's text without its unit; a cell's with it, as the sheet shows
  // it. A table-only column the record gives nothing for shows nothing, not
  // its unit alone.
  const valueText = (column, place) => data.values.texts[column - 1][place];
  const cellText = (record, column) => {
    if (column === 0) return records.name[record];
    const text = valueText(column, placeOf(record, column));
    return text === '' && column > columns.sheetRows ? '' : text + columns.units[column];
  };
  // The sheet's caption of a type: a space, its name, a space.
  const captionOf = (name) => ' ' + name + ' ';
  const foldedNames = records.name.map((name) => name.toLowerCase());
