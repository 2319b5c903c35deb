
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
      colors: { red: 'red', green: 'green', amber: 'amber', blue: 'blue', yellow: 'yellow', cyan: 'cyan', magenta: 'magenta', white: 'white' },
      points: (height) => (height ? height + ' points' : 'the tallest that fits'),
      describe: (panel, layout, color) => {
        let text = panel.name + ': ' + layout.x + ' \u00D7 ' + layout.y + ' ' + color + ' points';
        if (!layout.font || !layout.shown.length) return text + ', no message';
        text += ', message in ' + layout.shown.length + (layout.shown.length === 1 ? ' line' : ' lines')
          + ' of ' + layout.characters + ' characters';
        if (layout.letterHeight !== null) {
          text += ', letters ' + Math.round(layout.letterHeight) + ' mm high, readable from about ' + layout.distance + ' m';
        }
        return text + layout.problems.map((problem) => '; ' + problem).join('');
      },
      figures: (name, layout) => name + ' in the ' + layout.font + '-point font: characters per line '
        + layout.characters + ', lines ' + layout.lines + (layout.letterHeight === null ? '.'
        : '; letters ' + Math.round(layout.letterHeight) + ' mm high, readable from about ' + layout.distance + ' m.'),
      rule: "Readable from: about 0.35 m for each mm of letter height, the sign makers' rule of thumb (30 ft an inch).",
      boxes: (characters) => 'in no font, drawn as boxes: ' + characters,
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
      colors: { red: 'červená', green: 'zelená', amber: 'jantárová', blue: 'modrá', yellow: 'žltá', cyan: 'azúrová', magenta: 'purpurová', white: 'biela' },
      points: (height) => (height ? height + ' bodov' : 'najvyššie, ktoré sa zmestí'),
      describe: (panel, layout, color) => {
        let text = panel.name + ': ' + layout.x + ' \u00D7 ' + layout.y + ' bodov, farba ' + say.colors[color];
        if (!layout.font || !layout.shown.length) return text + ', bez správy';
        text += ', správa v ' + layout.shown.length + ' ' + slovakForm(layout.shown.length, 'riadku', 'riadkoch', 'riadkoch')
          + ' po ' + layout.characters + ' znakov';
        if (layout.letterHeight !== null) {
          text += ', písmená vysoké ' + Math.round(layout.letterHeight) + ' mm, čitateľné asi z ' + layout.distance + ' m';
        }
        return text + layout.problems.map((problem) => '; ' + problem).join('');
      },
      figures: (name, layout) => name + ' v písme vysokom ' + layout.font + ' bodov: znakov na riadok '
        + layout.characters + ', riadkov ' + layout.lines + (layout.letterHeight === null ? '.'
        : '; písmená vysoké ' + Math.round(layout.letterHeight) + ' mm, čitateľné asi z ' + layout.distance + ' m.'),
      rule: 'Čitateľnosť: asi 0,35 m na každý mm výšky písmen, osvedčené pravidlo výrobcov nápisov (30 stôp na palec).',
      boxes: (characters) => 'nie sú v žiadnom písme, kreslia sa ako rámčeky: ' + characters,
    },
  }[language];
