
  // The page's own texts, in the page's language (ktl html --lang): English,
  // or Slovak. The catalogue's texts and the window's fixed ones are the
  // same in both.
  const language = document.documentElement.lang === 'sk' ? 'sk' : 'en';
  // Slovak counts take one of three forms: 1 typ, 3 typy, 5 typov.
  const slovakForm = (count, one, few, many) =>
    count === 1 ? one : count >= 2 && count <= 4 ? few : many;
  const say = {
    en: {
      shownOf: (shown, total) => shown + ' of ' + total,
      typesOf: (shown, total) => shown + ' of ' + total + ' types',
      notANumber: (label) => label + ' is not a number',
      from: 'from',
      to: 'to',
      moreValues: (count) => 'and ' + count + ' more values',
      empty: '(empty)',
      compare: (name) => 'Compare ' + name,
      comparedFirst: (named, most) =>
        'The address names ' + named + ' types to compare; the first ' + most + ' are compared.',
    },
    sk: {
      shownOf: (shown, total) => shown + ' z ' + total,
      typesOf: (shown, total) => shown + ' ' + slovakForm(shown, 'typ', 'typy', 'typov') + ' z ' + total,
      notANumber: (label) => label + ' nie je číslo',
      from: 'od',
      to: 'do',
      moreValues: (count) => 'a ' + count + ' ' + slovakForm(count, 'ďalšia hodnota', 'ďalšie hodnoty', 'ďalších hodnôt'),
      empty: '(prázdne)',
      compare: (name) => 'Porovnať ' + name,
      comparedFirst: (named, most) =>
        'Adresa uvádza na porovnanie ' + named + ' typov; porovnáva sa prvých ' + most + '.',
    },
  }[language];
