<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="sk_SK">
<context>
    <name>Comparison</name>
    <message>
        <source>Comparison</source>
        <translation>Porovnanie</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopírovať</translation>
    </message>
    <message>
        <source>Print…</source>
        <translation>Tlačiť…</translation>
    </message>
    <message>
        <source>Save as PDF…</source>
        <translation>Uložiť ako PDF…</translation>
    </message>
    <message>
        <source>Only the rows that &amp;differ</source>
        <translation>Len riadky, ktoré sa &amp;líšia</translation>
    </message>
    <message>
        <source>&amp;Print…</source>
        <translation>&amp;Tlačiť…</translation>
    </message>
    <message>
        <source>Save as P&amp;DF…</source>
        <translation>Uložiť ako P&amp;DF…</translation>
    </message>
    <message>
        <source>Property</source>
        <translation>Vlastnosť</translation>
    </message>
    <message>
        <source>%1: the comparison could not be printed.</source>
        <translation>%1: porovnanie sa nepodarilo vytlačiť.</translation>
    </message>
    <message>
        <source>Save as PDF</source>
        <translation>Uložiť ako PDF</translation>
    </message>
    <message>
        <source>Pr&amp;operties</source>
        <translation>&amp;Vlastnosti</translation>
    </message>
    <message>
        <source>&amp;Message on the panels</source>
        <translation>&amp;Správa na paneloch</translation>
    </message>
</context>
<context>
    <name>Controls</name>
    <message>
        <source>&amp;Open…</source>
        <translation>&amp;Otvoriť…</translation>
    </message>
    <message>
        <source>Open catalogue</source>
        <translation>Otvoriť katalóg</translation>
    </message>
    <message>
        <source>Catalogues (*.ktl);;All files (*)</source>
        <translation>Katalógy (*.ktl);;Všetky súbory (*)</translation>
    </message>
</context>
<context>
    <name>DataSheet</name>
    <message>
        <source>the PDF could not be drawn</source>
        <translation>PDF sa nepodarilo vytvoriť</translation>
    </message>
</context>
<context>
    <name>Dropping</name>
    <message>
        <source>%1 is not a catalogue: a catalogue&apos;s name ends in .ktl</source>
        <translation>%1 nie je katalóg: názov katalógu sa končí na .ktl</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Copy</source>
        <translation>Kopírovať</translation>
    </message>
    <message>
        <source>Copy value</source>
        <translation>Kopírovať hodnotu</translation>
    </message>
    <message>
        <source>Print…</source>
        <translation>Tlačiť…</translation>
    </message>
    <message>
        <source>Save as PDF…</source>
        <translation>Uložiť ako PDF…</translation>
    </message>
    <message>
        <source>Table of types…</source>
        <translation>Tabuľka typov…</translation>
    </message>
    <message>
        <source>Save as PDF</source>
        <translation>Uložiť ako PDF</translation>
    </message>
    <message>
        <source>Preview…</source>
        <translation>Náhľad…</translation>
    </message>
</context>
<context>
    <name>MessagePane</name>
    <message>
        <source>Message on the panel</source>
        <translation>Správa na paneli</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Správa</translation>
    </message>
    <message>
        <source>Colour</source>
        <translation>Farba</translation>
    </message>
    <message>
        <source>C&amp;olour:</source>
        <translation>&amp;Farba:</translation>
    </message>
    <message>
        <source>Copy &amp;picture</source>
        <translation>Kopírovať o&amp;brázok</translation>
    </message>
    <message>
        <source>; letters %1 mm high, readable from about %2 m</source>
        <translation>; písmená vysoké %1 mm, čitateľné asi z %2 m</translation>
    </message>
    <message>
        <source>Readable from: about 0.35 m for each mm of letter height, the sign makers&apos; rule of thumb (30 ft an inch).</source>
        <translation>Čitateľnosť: asi 0,35 m na každý mm výšky písmen, osvedčené pravidlo výrobcov nápisov (30 stôp na palec).</translation>
    </message>
    <message>
        <source>the picture could not be written</source>
        <translation>obrázok sa nepodarilo zapísať</translation>
    </message>
    <message>
        <source>PNG picture (*.png)</source>
        <translation>Obrázok PNG (*.png)</translation>
    </message>
    <message>
        <source>SVG drawing, 1 unit a mm (*.svg)</source>
        <translation>Kresba SVG, 1 jednotka = 1 mm (*.svg)</translation>
    </message>
    <message>
        <source>Save picture</source>
        <translation>Uložiť obrázok</translation>
    </message>
    <message>
        <source>in no font, drawn as boxes: %1</source>
        <translation>nie sú v žiadnom písme, kreslia sa ako rámčeky: %1</translation>
    </message>
    <message>
        <source>%1 in the %2-point font: characters per line %3, lines %4</source>
        <translation>%1 v písme vysokom %2 bodov: znakov na riadok %3, riadkov %4</translation>
    </message>
    <message>
        <source>Messa&amp;ge:</source>
        <translation>&amp;Správa:</translation>
    </message>
    <message>
        <source>Save pic&amp;ture…</source>
        <translation>U&amp;ložiť obrázok…</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>Písmo</translation>
    </message>
    <message>
        <source>The tallest that fits</source>
        <translation>Najvyššie, ktoré sa zmestí</translation>
    </message>
    <message>
        <source>%1 points</source>
        <translation>%1 bodov</translation>
    </message>
    <message>
        <source>Fo&amp;nt:</source>
        <translation>P&amp;ísmo:</translation>
    </message>
</context>
<context>
    <name>PreviewDialog</name>
    <message>
        <source>Preview – %1</source>
        <translation>Náhľad – %1</translation>
    </message>
</context>
<context>
    <name>QAbstractFileIconProvider</name>
    <message>
        <source>Drive</source>
        <translation>Jednotka</translation>
    </message>
    <message>
        <source>Folder</source>
        <comment>All other platforms</comment>
        <translation>Priečinok</translation>
    </message>
    <message>
        <source>File Folder</source>
        <comment>Match Windows Explorer</comment>
        <translation>Priečinok súborov</translation>
    </message>
    <message>
        <source>Shortcut</source>
        <comment>All other platforms</comment>
        <translation>Odkaz</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Neznámy</translation>
    </message>
</context>
<context>
    <name>QPlatformTheme</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Uložiť</translation>
    </message>
    <message>
        <source>Save All</source>
        <translation>Uložiť všetko</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Otvoriť</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>Án&amp;o</translation>
    </message>
    <message>
        <source>Yes to &amp;All</source>
        <translation>Áno pre &amp;všetko</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;Nie</translation>
    </message>
    <message>
        <source>N&amp;o to All</source>
        <translation>Nie pre všetk&amp;o</translation>
    </message>
    <message>
        <source>Abort</source>
        <translation>Prerušiť</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Skúsiť znova</translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation>Ignorovať</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Zavrieť</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Zrušiť</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Zahodiť</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Pomocník</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Použiť</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Nastaviť pôvodné</translation>
    </message>
    <message>
        <source>Restore Defaults</source>
        <translation>Obnoviť štandardné</translation>
    </message>
</context>
<context>
    <name>SheetPane</name>
    <message>
        <source>Data sheet</source>
        <translation>Technický list</translation>
    </message>
    <message>
        <source>Cop&amp;y sheet</source>
        <translation>&amp;Kopírovať list</translation>
    </message>
    <message>
        <source>P&amp;rint…</source>
        <translation>&amp;Tlačiť…</translation>
    </message>
    <message>
        <source>Save as P&amp;DF…</source>
        <translation>Uložiť ako P&amp;DF…</translation>
    </message>
    <message>
        <source>%1: the sheet could not be printed.</source>
        <translation>%1: list sa nepodarilo vytlačiť.</translation>
    </message>
    <message>
        <source>Save as PDF</source>
        <translation>Uložiť ako PDF</translation>
    </message>
</context>
<context>
    <name>TableFilters</name>
    <message>
        <source>Clear</source>
        <translation>Vymazať</translation>
    </message>
    <message>
        <source>Clear %1</source>
        <translation>Vymazať %1</translation>
    </message>
    <message>
        <source>Not a number: this bound is left out</source>
        <translation>Nie je to číslo: táto hranica sa vynecháva</translation>
    </message>
    <message>
        <source>Find type</source>
        <translation>Nájsť typ</translation>
    </message>
    <message>
        <source>&amp;Find type:</source>
        <translation>&amp;Nájsť typ:</translation>
    </message>
    <message>
        <source>%1 from</source>
        <translation>%1 od</translation>
    </message>
    <message>
        <source>%1 to</source>
        <translation>%1 do</translation>
    </message>
    <message>
        <source>(empty)</source>
        <translation>(prázdne)</translation>
    </message>
</context>
<context>
    <name>TypesTable</name>
    <message>
        <source>Table of types</source>
        <translation>Tabuľka typov</translation>
    </message>
    <message>
        <source>Types table</source>
        <translation>Tabuľka typov</translation>
    </message>
    <message>
        <source>Sort by</source>
        <translation>Zoradiť podľa</translation>
    </message>
    <message>
        <source>&amp;Sort by:</source>
        <translation>Zoradiť &amp;podľa:</translation>
    </message>
    <message>
        <source>Co&amp;mpare</source>
        <translation>Po&amp;rovnať</translation>
    </message>
    <message>
        <source>The chosen rows side by side (Ctrl+D)</source>
        <translation>Vybrané riadky vedľa seba (Ctrl+D)</translation>
    </message>
    <message>
        <source>C&amp;lear all</source>
        <translation>&amp;Zrušiť filtre</translation>
    </message>
    <message>
        <source>Save shown as CS&amp;V…</source>
        <translation>Uložiť zobrazené ako CS&amp;V…</translation>
    </message>
    <message>
        <source>The rows shown, in their order, as ktl dump writes them</source>
        <translation>Zobrazené riadky v ich poradí, ako ich zapisuje ktl dump</translation>
    </message>
    <message>
        <source> (a bound that is not a number is left out)</source>
        <translation> (hranica, ktorá nie je číslo, sa vynecháva)</translation>
    </message>
    <message>
        <source>%1 is not in the main window&apos;s list: its choices there leave it out.</source>
        <translation>%1 nie je v zozname hlavného okna: jeho voľby ho vynechávajú.</translation>
    </message>
    <message>
        <source>Types.csv</source>
        <translation>Typy.csv</translation>
    </message>
    <message>
        <source>Types (%1 of %2).csv</source>
        <translation>Typy (%1 z %2).csv</translation>
    </message>
    <message>
        <source>Choose two types or more to compare: Ctrl+click or Shift+arrows.</source>
        <translation>Na porovnanie vyberte dva typy alebo viac: Ctrl+klik alebo Shift+šípky.</translation>
    </message>
    <message>
        <source>CSV, comma-separated, UTF-8 (*.csv)</source>
        <translation>CSV oddelené čiarkami, UTF-8 (*.csv)</translation>
    </message>
    <message>
        <source>CSV for a spreadsheet, semicolon-separated, Windows-1250 (*.csv)</source>
        <translation>CSV pre tabuľkový procesor, oddelené bodkočiarkami, Windows-1250 (*.csv)</translation>
    </message>
    <message>
        <source>Save shown as CSV</source>
        <translation>Uložiť zobrazené ako CSV</translation>
    </message>
    <message>
        <source>Unexpected failure</source>
        <translation>Neočakávaná chyba</translation>
    </message>
    <message numerus="yes">
        <source>%n of %1 types</source>
        <translation>
            <numerusform>%n typ z %1</numerusform>
            <numerusform>%n typy z %1</numerusform>
            <numerusform>%n typov z %1</numerusform>
        </translation>
    </message>
    <message>
        <source>D&amp;escending</source>
        <translation>Z&amp;ostupne</translation>
    </message>
    <message>
        <source>Reading the catalogue…</source>
        <translation>Načítava sa katalóg…</translation>
    </message>
</context>
</TS>
