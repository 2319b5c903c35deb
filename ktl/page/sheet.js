  // The sheet of one record, as the window shows it: its caption and a
  // value for each of the sheet's rows; "(none)" and " Information " for
  // none.
  let sheetValues = [];  // the value of each row of the sheet, in the rows' order
  let sheetCaption = null;
  let mailLink = null;  // the maker's address, whose subject names the type shown
  let mailAddress = '';

  function makeSheet() {
    sheetCaption = element('caption');
    mailLink = document.querySelector('#maker a[href^="mailto:"]');
    mailAddress = mailLink === null ? '' : mailLink.getAttribute('href');
    document.querySelectorAll('#sheet dd').forEach((value) => {
      sheetValues[Number(value.dataset.row)] = value;
    });
  }

  function showSheet(record) {
    if (mailLink !== null) {
      mailLink.href = record < 0 ? mailAddress
        : mailAddress + '?subject=' + encodeURIComponent(records.name[record]);
    }
    if (record < 0) {
      sheetCaption.textContent = data.none.caption;
      sheetValues.forEach((value, row) => { value.textContent = data.none.values[row]; });
      document.title = data.title;  // no type named, as when the page opens on this view
      showMessage(-1);
      return;
    }
    const caption = captionOf(records.name[record]);
    sheetCaption.textContent = caption;
    sheetValues.forEach((value, row) => { value.textContent = cellText(record, row + 1); });
    document.title = data.title + ':' + caption.trimEnd();
    showMessage(record);
  }
