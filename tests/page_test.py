#!/usr/bin/python3
"""The web page of ktl html, in Debian's headless Chromium, driven as a
reader drives it: the window's cases (fixtures/window-cases.json, shared
with the window's tests), what the page does beyond the window, and what it
must never do (run a catalogue's text, or fetch anything).

Usage: page_test.py KTL [unittest options]
"""
import base64
import csv
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from urllib.parse import quote

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.options import Options
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.support.ui import Select
except ImportError:
    sys.exit("WebPage needs Selenium for Python, which this machine lacks "
             "(apt-get install python3-selenium chromium chromium-driver)")

HERE = os.path.dirname(os.path.abspath(__file__))
KTL = None
FIELDS = ["Name", "Width", "Height", "NumberOfColors", "XPoints", "YPoints",
          "TotalNumberPoints", "LEDPoint", "Luminous", "FullViewAngle", "Programing",
          "NumberOfFonts", "SourceForPanel", "SourceForAdapter", "Cover", "Weight",
          "PointsDistance"]


def browser():
    """Chromium, on PATH or where CHROMIUM says, with its driver."""
    chromium = shutil.which(os.environ.get("CHROMIUM") or "chromium")
    driver = shutil.which(os.environ.get("CHROMEDRIVER") or "chromedriver")
    if not chromium or not driver:
        sys.exit("WebPage needs Chromium and its driver, which this machine lacks "
                 "(apt-get install chromium chromium-driver, or set CHROMIUM and CHROMEDRIVER)")
    options = Options()
    options.binary_location = chromium
    for argument in ("--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--window-size=1100,900"):
        options.add_argument(argument)
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium refuses to start as root without it
    options.add_argument("--user-data-dir=" + tempfile.mkdtemp(prefix="katalog-chromium-"))
    options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
    return webdriver.Chrome(service=Service(driver), options=options)


def page_of(types, folder):
    """The page ktl html writes for a catalogue of these records."""
    rows = io.StringIO()
    writer = csv.DictWriter(rows, FIELDS, lineterminator="\n")
    writer.writeheader()
    for record in types:
        writer.writerow(record)
    subprocess.run([KTL, "build", "-", os.path.join(folder, "Types.ktl")],
                   input=rows.getvalue().encode(), check=True)
    page = os.path.join(folder, "page.html")
    subprocess.run([KTL, "html", "-f", os.path.join(folder, "Types.ktl"), "-o", page], check=True)
    return page


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="katalog-page-")
        with open(os.path.join(HERE, "fixtures", "window-cases.json"), encoding="utf-8") as fixture:
            cls.fixture = json.load(fixture)
        cls.page = page_of(cls.fixture["types"], cls.folder)
        cls.driver = browser()

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        shutil.rmtree(cls.folder, ignore_errors=True)

    def open(self, page=None, fragment=""):
        self.driver.get("about:blank")
        self.driver.get("file://" + (page or self.page) + fragment)
        ready = self.driver.execute_script("return document.documentElement.dataset.ready")
        self.assertIsNotNone(ready, self.driver.get_log("browser"))

    # The list of types as a screen reader has it: its options, each with
    # its place and the true count, and the selected one as the active one.
    def entries(self):
        """Every option, where the list is short enough to draw them all."""
        options = self.driver.find_elements(By.CSS_SELECTOR, "#types [role=option]")
        texts = sorted((int(option.get_attribute("aria-posinset")), option.text) for option in options)
        if options:
            self.assertEqual(len(texts), int(options[0].get_attribute("aria-setsize")))
        return [text for _, text in texts]

    def selected(self):
        return self.driver.execute_script(
            "const id = document.getElementById('types').getAttribute('aria-activedescendant');"
            "return id === null ? -1 : Number(document.getElementById(id).getAttribute('aria-posinset')) - 1")

    def click_entry(self, place):
        self.driver.find_element(By.CSS_SELECTOR, "#types [role=option][aria-posinset='%d']" % (place + 1)).click()

    def caption(self):
        return self.driver.execute_script("return document.getElementById('caption').textContent")

    def values(self):
        return self.driver.execute_script(
            "return [...document.querySelectorAll('#sheet dd')]"
            ".sort((a, b) => a.dataset.row - b.dataset.row).map((dd) => dd.textContent)")

    def find(self, identifier):
        return self.driver.find_element(By.ID, identifier)

    def choose(self, group, item):
        """Clicks the choice's label, as a reader does."""
        for label in self.driver.find_elements(By.CSS_SELECTOR, "fieldset label"):
            radio = label.find_element(By.TAG_NAME, "input")
            if radio.get_attribute("name") == group and label.text.split(" (")[0] == item:
                label.click()
                return
        self.fail("no %s choice %s" % (group, item))

    def act(self, action):
        if action[0] in ("color", "x"):
            self.choose(action[0], action[1])
        elif action[0] == "y":
            Select(self.find("y")).select_by_value(action[1])
        elif action[0] == "all":
            self.find("all").click()
        elif action[0] == "entry":
            self.click_entry(action[1])

    def test_the_windows_cases(self):
        for case in self.fixture["cases"]:
            with self.subTest(case["name"]):
                self.open()
                for action in case["actions"]:
                    self.act(action)
                self.assertEqual(self.entries(), case["entries"])
                self.assertEqual(self.selected(), case["selected"])
                self.assertEqual(self.caption(), case["caption"])
                if "value" in case:
                    self.assertEqual(self.values()[case["value"][0]], case["value"][1])

    def test_native_accessible_structure(self):
        self.open()
        legends = [legend.text for legend in self.driver.find_elements(By.CSS_SELECTOR, "#choices legend")]
        self.assertEqual(legends, ["Color", "X Points"])
        labels = {label.get_attribute("for"): label.text
                  for label in self.driver.find_elements(By.CSS_SELECTOR, "label[for]")}
        self.assertEqual(labels["y"], "Y Points:")
        types = self.find("types")
        self.assertEqual(types.get_attribute("role"), "listbox")
        self.assertEqual(self.find(types.get_attribute("aria-labelledby")).text, "Types:")
        y = [option.get_attribute("value") for option in Select(self.find("y")).options]
        self.assertEqual(y, ["", "8", "10", "20", "30", "40", "50", "60", "70", "80", "90",
                             "100", "110", "120", "130", "140", "150"])
        self.assertEqual(self.find("all").tag_name, "button")
        self.assertEqual(self.find("all").text, "All")
        headings = [dt.text for dt in self.driver.find_elements(By.CSS_SELECTOR, "#sheet dt")]
        self.assertEqual(len(headings), 18)
        self.assertIn("Full View Angle:", headings)
        self.assertEqual(self.values()[1], "840 mm")  # C80's width, as the window has it
        # The keys move through the list, as in the window.
        self.find("types").send_keys(Keys.DOWN)
        self.find("types").send_keys(Keys.DOWN)
        self.assertEqual(self.caption(), " CH112 ")

    def test_counts_find_and_the_address(self):
        self.open()
        red = [label.text for label in self.driver.find_elements(By.CSS_SELECTOR, "fieldset label")][0]
        self.assertEqual(red, "Red (3)")
        opened_title = self.driver.title
        self.choose("x", "144")
        self.assertTrue(self.driver.title.endswith(":" + self.caption().rstrip()))
        high = [label for label in self.driver.find_elements(By.CSS_SELECTOR, "fieldset label")][1]
        self.assertEqual(high.text, "Red High (0)")  # a dead end, shown before it is clicked
        # Chosen all the same: "(none)", and the title names no type, as when
        # the page opens on that view.
        high.click()
        self.assertEqual(self.entries(), ["(none)"])
        self.assertEqual(self.driver.title, opened_title.split(":")[0])
        self.open(fragment="#color=Red%20High&x=144")
        self.assertEqual(self.driver.title, opened_title.split(":")[0])
        self.find("all").click()
        self.find("find").send_keys("r9")
        self.assertEqual(self.entries(), ["CR96I", "R96", "R96"])
        self.choose("color", "Color")
        self.assertEqual(self.entries(), ["CR96I"])
        # The view in the address: opened again, it is the same view.
        self.click_entry(0)
        address = self.driver.current_url
        self.assertIn("color=Color", address)
        self.assertIn("type=CR96I", address)
        self.open(fragment="#" + address.split("#", 1)[1])
        self.assertEqual(self.entries(), ["CR96I"])
        self.assertEqual(self.selected(), 0)
        self.assertEqual(self.find("find").get_attribute("value"), "r9")
        self.open(fragment="#color=Red%20High&x=80&type=RH80")
        self.assertEqual(self.entries(), ["RH80"])
        self.assertEqual(self.caption(), " RH80 ")
        # An address naming a type that is not listed: the first entry, as after a choice.
        self.open(fragment="#color=Red%20High&type=R96")
        self.assertEqual(self.selected(), 0)
        self.assertEqual(self.caption(), " %s " % self.entries()[0])

    def test_the_print_style_is_a_data_sheet(self):
        # Printed on A4, the sheet of a type with long texts is one page
        # that holds every value whole.
        wordy = dict(self.fixture["types"][0], Programing="Ethernet, RS 485, PC software",
                     Cover="polycarbonate, UV resistant", SourceForAdapter="230 V AC / 12 V DC, 60 W")
        folder = tempfile.mkdtemp(prefix="katalog-print-")
        try:
            self.open(page_of([wordy], folder))
            printed = self.driver.execute_cdp_cmd("Page.printToPDF",
                                                  {"paperWidth": 8.27, "paperHeight": 11.69})
            pdf = os.path.join(folder, "sheet.pdf")
            with open(pdf, "wb") as out:
                out.write(base64.b64decode(printed["data"]))
            pages = subprocess.run(["pdfinfo", pdf], check=True, capture_output=True, text=True).stdout
            self.assertIn("Pages:           1\n", pages)
            text = " ".join(subprocess.run(["pdftotext", pdf, "-"], check=True, capture_output=True,
                                           text=True).stdout.split())
            for value in self.values():
                self.assertIn(" ".join(value.split()), text)
        finally:
            shutil.rmtree(folder, ignore_errors=True)
        self.open()
        self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": "print"})
        try:
            hidden = self.driver.execute_script(
                "return ['choices', 'list'].map((id) => getComputedStyle("
                "document.getElementById(id)).display)")
            self.assertEqual(hidden, ["none", "none"])
            shown = self.driver.execute_script(
                "return ['sheet', 'maker'].map((id) => getComputedStyle("
                "document.getElementById(id)).display)")
            self.assertNotIn("none", shown)
        finally:
            self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": ""})

    def test_a_long_list_draws_what_is_in_sight_and_takes_the_keys(self):
        # More types than the list shows: it draws the options in sight, and
        # tells of each its place in the true count.
        base = self.fixture["types"][0]
        types = [dict(base, Name="R96x%05d" % number) for number in range(3000)]
        folder = tempfile.mkdtemp(prefix="katalog-page-")
        try:
            names = sorted(record["Name"] for record in types)
            page = page_of(types, folder)
            self.open(page)
            options = self.driver.find_elements(By.CSS_SELECTOR, "#types [role=option]")
            self.assertLess(len(options), 100)
            self.assertEqual({option.get_attribute("aria-setsize") for option in options}, {"3000"})
            self.assertEqual(options[0].text, names[0])
            # The keys, as in the window: End is the last entry, Page Up a list's height up,
            # Home the first; typing goes to the first entry it begins.
            self.choose("x", "96")
            types_list = self.find("types")
            types_list.send_keys(Keys.END)
            self.assertEqual(self.selected(), len(names) - 1)
            self.assertEqual(self.caption(), " %s " % names[-1])
            active = self.find(types_list.get_attribute("aria-activedescendant"))
            self.assertEqual(active.text, names[-1])
            self.assertEqual(active.get_attribute("aria-selected"), "true")
            self.assertTrue(active.is_displayed())
            types_list.send_keys(Keys.PAGE_UP)
            self.assertLess(self.selected(), len(names) - 10)
            types_list.send_keys(Keys.HOME)
            self.assertEqual(self.selected(), 0)
            types_list.send_keys("r96x01234")
            self.assertEqual(self.caption(), " R96x01234 ")
            types_list.send_keys(Keys.DOWN)
            self.assertEqual(self.caption(), " R96x01235 ")
            # The entry the address names is selected and shown however far down it is.
            self.open(page, "#type=" + names[2500])
            self.assertEqual(self.selected(), 2500)
            self.assertEqual(self.caption(), " %s " % names[2500])
            self.assertTrue(self.find(self.find("types").get_attribute("aria-activedescendant")).is_displayed())
        finally:
            shutil.rmtree(folder, ignore_errors=True)

    # The table of types, held to the table's cases that the core, ktl and
    # the window are held to.
    def table_page(self):
        if not hasattr(PageTest, "table_fixture"):
            with open(os.path.join(HERE, "fixtures", "table-cases.json"), encoding="utf-8") as fixture:
                PageTest.table_fixture = json.load(fixture)
            PageTest.table_folder = tempfile.mkdtemp(prefix="katalog-table-")
            PageTest.table_page_file = page_of(PageTest.table_fixture["types"], PageTest.table_folder)
        return PageTest.table_page_file

    def table_fixture_types(self):
        self.table_page()
        return PageTest.table_fixture["types"]

    def table_names(self):
        return self.driver.execute_script(
            "return [...document.querySelectorAll('#types-table tbody th')].map((th) => th.textContent.trim())")

    def heading_of(self, field):
        fields = self.driver.execute_script(
            "return JSON.parse(document.getElementById('catalogue').textContent).columns.fields")
        headings = [th.text for th in self.driver.find_elements(By.CSS_SELECTOR, "#types-table thead th")]
        return headings[fields.index(field)].rstrip(" \u25b2\u25bc")

    def apply_table_filter(self, table_filter):
        """Sets a case's filter as a reader does: the fields, the check boxes, Find type."""
        for field, column in table_filter.items():
            if field == "Name":
                self.find("find").send_keys(column["contains"])
                continue
            heading = self.heading_of(field)
            for end in ("from", "to"):
                if end in column:
                    self.driver.find_element(
                        By.CSS_SELECTOR, 'input[aria-label="%s %s"]' % (heading, end)).send_keys(str(column[end]))
            wanted = {value.casefold() for value in column.get("anyOf", [])}
            for fieldset in self.driver.find_elements(By.CSS_SELECTOR, "#text-filters fieldset"):
                if fieldset.find_element(By.TAG_NAME, "legend").text != heading:
                    continue
                for box in fieldset.find_elements(By.CSS_SELECTOR, "input[type=checkbox]"):
                    if box.get_attribute("value").casefold() in wanted:
                        box.click()

    def sort_table(self, sort):
        button = self.driver.find_element(
            By.XPATH, "//table[@id='types-table']//th/button[text()='%s']" % self.heading_of(sort["field"]))
        button.click()
        if sort.get("descending"):
            button.click()

    def test_the_tables_cases(self):
        page = self.table_page()
        for case in self.table_fixture["cases"]:
            with self.subTest(case["name"]):
                # The page looks for a part of the name only; other columns
                # it narrows by their values.
                if any("contains" in column for field, column in case["filter"].items() if field != "Name"):
                    continue
                self.open(page)
                self.apply_table_filter(case["filter"])
                if "sort" in case:
                    self.sort_table(case["sort"])
                self.assertEqual(self.table_names(), case["names"])
                self.assertEqual(self.find("table-shown").text,
                                 "%d of %d types" % (len(case["names"]), len(self.table_fixture["types"])))
        for case in self.table_fixture["counts"]:
            with self.subTest(case["name"]):
                self.open(page)
                self.apply_table_filter(case["filter"])
                heading = self.heading_of(case["field"])
                labels = [fieldset.find_elements(By.TAG_NAME, "label")
                          for fieldset in self.driver.find_elements(By.CSS_SELECTOR, "#text-filters fieldset")
                          if fieldset.find_element(By.TAG_NAME, "legend").text == heading]
                if not labels:
                    continue  # a number column: it has a range, not values
                shown = [label.text for label in labels[0] if not label.text.endswith(" (0)")]
                self.assertEqual(shown, ["%s (%d)" % (value or "(empty)", count) for value, count in case["counts"]])

    def test_the_tables_accessible_structure_and_comparison(self):
        self.open(self.table_page())
        form = self.driver.find_element(By.CSS_SELECTOR, "form[aria-label='Filter']")
        self.assertEqual(form.get_attribute("id"), "filters")
        headers = self.driver.find_elements(By.CSS_SELECTOR, "#types-table thead th")
        columns = self.driver.execute_script(
            "return JSON.parse(document.getElementById('catalogue').textContent).columns.fields")
        self.assertEqual(len(headers), len(columns))
        self.assertEqual(columns[:3], ["Name", "Environment", "Width"])
        self.assertTrue(all(th.get_attribute("scope") == "col" for th in headers))
        self.assertEqual([th.find_element(By.TAG_NAME, "button").text for th in headers][:3],
                         ["Name", "Environment", "Width"])
        self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, "#types-table th[aria-sort]"), [])
        self.assertIsNotNone(self.driver.find_element(By.CSS_SELECTOR, 'input[type=number][aria-label="Width from"]'))
        self.assertIsNotNone(self.driver.find_element(By.CSS_SELECTOR, 'input[type=number][aria-label="Weight to"]'))
        legends = [legend.text for legend in self.driver.find_elements(By.CSS_SELECTOR, "#text-filters legend")]
        self.assertEqual(legends[:2], ["Environment", "Basic Color"])
        self.assertEqual(self.driver.find_element(By.ID, "types-table").get_attribute("aria-rowcount"), "10")
        self.sort_table({"field": "Width"})
        self.assertEqual(headers[2].get_attribute("aria-sort"), "ascending")
        self.sort_table({"field": "Width"})
        self.assertEqual(headers[2].get_attribute("aria-sort"), "descending")
        # Two types compared: a column each, the rows that differ marked by
        # a sign, not by colour alone.
        for name in ("C112x40", "C80x10"):
            self.driver.find_element(By.CSS_SELECTOR, 'input[aria-label="Compare %s"]' % name).click()
        comparison = self.find("comparison")
        self.assertTrue(comparison.is_displayed())
        self.assertEqual(comparison.find_element(By.TAG_NAME, "caption").text, "Comparison")
        self.assertEqual([th.text for th in comparison.find_elements(By.CSS_SELECTOR, "thead th")],
                         ["C112x40", "C80x10"])
        rows = {row.find_element(By.TAG_NAME, "th").text: [td.text for td in row.find_elements(By.TAG_NAME, "td")]
                for row in comparison.find_elements(By.CSS_SELECTOR, "tbody tr")}
        self.assertEqual(rows["\u2260 Width"], ["1160 mm", "840 mm"])
        self.assertEqual(rows["Environment"], ["exterior", "exterior"])
        self.assertEqual(rows["\u2260 Power"], ["60 W", "24 W"])
        # A table-only column shows nothing where a type gives nothing, not
        # its unit alone.
        power = columns.index("Power")
        cells = {row.find_elements(By.CSS_SELECTOR, "th, td")[0].text: row.find_elements(By.CSS_SELECTOR, "th, td")
                 for row in self.driver.find_elements(By.CSS_SELECTOR, "#types-table tbody tr")}
        self.assertEqual(cells["RH96x40"][power].text, "")
        # Printed, the comparison is all the page holds, on one page.
        printed = self.driver.execute_cdp_cmd("Page.printToPDF", {"paperWidth": 8.27, "paperHeight": 11.69})
        pdf = os.path.join(self.table_folder, "comparison.pdf")
        with open(pdf, "wb") as out:
            out.write(base64.b64decode(printed["data"]))
        pages = subprocess.run(["pdfinfo", pdf], check=True, capture_output=True, text=True).stdout
        self.assertIn("Pages:           1\n", pages)
        text = subprocess.run(["pdftotext", pdf, "-"], check=True, capture_output=True, text=True).stdout
        self.assertIn("Comparison", text)
        self.assertNotIn("Vyrobca", text)

    def test_the_address_holds_the_table_and_back_undoes_each_change(self):
        self.open(self.table_page())
        start = self.driver.current_url
        self.apply_table_filter({"Width": {"to": 1200}})  # typed: one change
        self.apply_table_filter({"Environment": {"anyOf": ["exterior"]}})
        self.sort_table({"field": "Weight"})
        self.driver.find_element(By.CSS_SELECTOR, 'input[aria-label="Compare C80x10"]').click()
        self.driver.find_element(By.CSS_SELECTOR, 'input[aria-label="Compare RH96x40"]').click()
        address = self.driver.current_url
        for part in ("Width.to=1200", "Environment=exterior", "sort=Weight", "compare=C80x10", "compare=RH96x40"):
            self.assertIn(part, address)
        names = self.table_names()
        # A link carries it all.
        self.open(self.table_page(), "#" + address.split("#", 1)[1])
        self.assertEqual(self.table_names(), names)
        self.assertTrue(self.find("comparison").is_displayed())
        self.assertEqual(self.driver.find_element(
            By.CSS_SELECTOR, 'input[aria-label="Width to"]').get_attribute("value"), "1200")
        # Back, a change at a time: the comparisons, the sort, the check box, the typing.
        self.open(self.table_page())
        self.apply_table_filter({"Width": {"to": 1200}})
        self.apply_table_filter({"Environment": {"anyOf": ["exterior"]}})
        self.sort_table({"field": "Weight"})
        steps = [self.table_names()]
        self.assertEqual(len(steps[0]), 7)
        self.driver.back()
        self.assertNotIn("sort=", self.driver.current_url)
        self.driver.back()
        self.assertNotIn("Environment=", self.driver.current_url)
        self.assertIn("Width.to=1200", self.driver.current_url)
        types = self.table_fixture["types"]
        self.assertEqual(len(self.table_names()), len([t for t in types if t["Width"] <= 1200]))
        self.driver.back()
        self.assertNotIn("Width.to", self.driver.current_url)
        self.assertEqual(len(self.table_names()), len(types))

    def test_a_long_table_draws_what_is_in_sight(self):
        base = self.fixture["types"][0]
        types = [dict(base, Name="R96x%05d" % number, Width=number) for number in range(3000)]
        folder = tempfile.mkdtemp(prefix="katalog-page-")
        try:
            self.open(page_of(types, folder))
            table = self.find("types-table")
            self.assertEqual(table.get_attribute("aria-rowcount"), "3001")
            drawn = self.driver.find_elements(By.CSS_SELECTOR, "#types-table tbody tr[aria-rowindex]")
            self.assertLess(len(drawn), 200)
            self.assertEqual(drawn[0].get_attribute("aria-rowindex"), "2")
            self.driver.execute_script(
                "const s = document.getElementById('table-scroll'); s.scrollTop = s.scrollHeight;")
            self.driver.execute_async_script("requestAnimationFrame(() => arguments[0]())")
            drawn = self.driver.find_elements(By.CSS_SELECTOR, "#types-table tbody tr[aria-rowindex]")
            self.assertEqual(drawn[-1].get_attribute("aria-rowindex"), "3001")
            self.assertEqual(self.table_names()[-1], "R96x02999")
        finally:
            shutil.rmtree(folder, ignore_errors=True)

    def test_on_a_phone_the_page_reads_in_order(self):
        self.driver.set_window_size(390, 844)
        try:
            self.open(self.table_page())
            # The sheet: the left column's rows, then the right's, one below another.
            tops = self.driver.execute_script(
                "return [...document.querySelectorAll('#sheet dd')].map((dd) => [Number(dd.dataset.row),"
                " dd.getBoundingClientRect().top])")
            tops.sort()
            self.assertEqual([row for row, _ in tops], list(range(18)))
            self.assertEqual([top for _, top in tops], sorted(top for _, top in tops))
            self.assertLess(tops[8][1], tops[9][1])  # Points Distance, then LED / Point
            # Room for a finger on every choice, check box and link.
            small = self.driver.execute_script(
                "return [...document.querySelectorAll('fieldset label, #maker a, button, select, input')]"
                ".filter((e) => e.offsetParent !== null)"
                ".map((e) => e.getBoundingClientRect()).filter((r) => r.height < 24 || r.width < 24).length")
            self.assertEqual(small, 0)
            # The table scrolls sideways, its names in sight.
            left = self.driver.execute_script(
                "const s = document.getElementById('table-scroll'); s.scrollLeft = 400;"
                "return [s.getBoundingClientRect().left, s.scrollLeft,"
                " document.querySelector('#types-table tbody th').getBoundingClientRect().left]")
            self.assertGreater(left[1], 0)
            self.assertAlmostEqual(left[2], left[0] + 1, delta=2)
            width = self.driver.execute_script("return document.documentElement.scrollWidth")
            self.assertLessEqual(width, 390)
        finally:
            self.driver.set_window_size(1100, 900)

    def test_a_row_and_a_tap_lead_to_the_sheet(self):
        self.open(self.table_page())
        # A click on a row shows its sheet; Enter in a row does too.
        rows = self.driver.find_elements(By.CSS_SELECTOR, "#types-table tbody tr[data-record]")
        rows[3].find_elements(By.TAG_NAME, "td")[0].click()
        self.assertEqual(self.caption(), " %s " % self.table_names()[3])
        rows = self.driver.find_elements(By.CSS_SELECTOR, "#types-table tbody tr[data-record]")
        rows[5].find_element(By.CSS_SELECTOR, "input[type=checkbox]").send_keys(Keys.ENTER)
        self.assertEqual(self.caption(), " %s " % self.table_names()[5])
        # A screen reader's click alone, with no press before it, chooses an option.
        self.driver.execute_script(
            "document.querySelector('#types [role=option][aria-posinset=\"2\"]')"
            ".dispatchEvent(new MouseEvent('click', {bubbles: true}))")
        self.assertEqual(self.selected(), 1)
        self.driver.set_window_size(390, 844)
        try:
            self.open(self.table_page())
            self.driver.execute_script("window.scrollTo(0, 0)")
            self.click_entry(2)
            top = self.driver.execute_script("return document.getElementById('sheet').getBoundingClientRect().top")
            self.assertLess(top, self.driver.execute_script("return window.innerHeight"))
            self.assertGreaterEqual(top, 0)
            heights = self.driver.execute_script(
                "return [...document.querySelectorAll('#types [role=option]')].map((o) => o.getBoundingClientRect().height)")
            self.assertGreaterEqual(min(heights), 24)
        finally:
            self.driver.set_window_size(1100, 900)

    def test_the_comparison_fits_a_phone_and_an_address_is_capped(self):
        names = [record["Name"] for record in self.table_fixture_types()]
        self.driver.set_window_size(390, 844)
        try:
            self.open(self.table_page(), "#" + "&".join("compare=" + name for name in names[:4]))
            self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, "#comparison thead th")), 4)
            self.assertLessEqual(self.driver.execute_script("return document.documentElement.scrollWidth"), 390)
            scroll = self.find("comparison-scroll")
            self.driver.execute_script("arguments[0].scrollIntoView(); arguments[0].scrollLeft = 300", scroll)
            scrolled = self.driver.execute_script(
                "const s = arguments[0]; return [s.scrollLeft, s.getBoundingClientRect().left,"
                " document.querySelector('#comparison tbody th').getBoundingClientRect().left]", scroll)
            self.assertGreater(scrolled[0], 0)
            self.assertAlmostEqual(scrolled[2], scrolled[1], delta=2)  # its headings in sight
        finally:
            self.driver.set_window_size(1100, 900)
        # An address naming more types than a page can set side by side
        # compares the first, and says so; each name looked up once.
        crafted = "#" + "&".join("compare=" + names[i % len(names)] + ("x%d" % i if i > 3 else "")
                                 for i in range(20000))
        self.open(self.table_page(), crafted)
        self.assertIn("names 20000 types to compare", self.find("comparison-note").text)
        self.assertLessEqual(len(self.driver.find_elements(By.CSS_SELECTOR, "#comparison thead th")), 20)

    def test_a_bound_that_is_no_number_is_marked(self):
        self.open(self.table_page())
        field = self.driver.find_element(By.CSS_SELECTOR, 'input[aria-label="Width to"]')
        field.send_keys("1e")
        self.assertEqual(field.get_attribute("aria-invalid"), "true")
        note = self.find(field.get_attribute("aria-describedby"))
        self.assertEqual(note.text, "Width to is not a number")
        field.send_keys("3")
        self.assertEqual(field.get_attribute("aria-invalid"), "false")
        self.assertEqual(note.text, "")

    def test_in_slovak_the_pages_own_texts_are_slovak(self):
        catalogue = os.path.join(os.path.dirname(self.table_page()), "Types.ktl")
        page = os.path.join(os.path.dirname(catalogue), "page-sk.html")
        subprocess.run([KTL, "html", "--lang", "sk", "-f", catalogue, "-o", page], check=True)
        self.open(self.table_page())
        fixed = [e.text for e in self.driver.find_elements(By.CSS_SELECTOR, "legend, #types-label, #all, dt")]
        self.open(page)
        self.assertEqual(self.driver.find_element(By.TAG_NAME, "html").get_attribute("lang"), "sk")
        self.assertEqual(self.find("table-heading").text, "Tabuľka typov")
        self.assertEqual(self.driver.find_element(By.CSS_SELECTOR, "label[for=find]").text, "Nájsť typ")
        # Slovak plurals: 1 typ, 3 typy, 9 typov.
        for find, shown in (("FI", "1 typ z 9"), ("RH", "3 typy z 9"), ("", "9 typov z 9")):
            field = self.find("find")
            field.clear()
            field.send_keys(find or " ")
            if not find:
                field.send_keys(Keys.BACKSPACE)
            self.assertEqual(self.find("table-shown").text, shown)
        field = self.driver.find_element(By.CSS_SELECTOR, 'input[aria-label="Width do"]')
        field.send_keys("1e")
        self.assertEqual(self.find(field.get_attribute("aria-describedby")).text, "Width do nie je číslo")
        # The window's fixed texts and the sheet's headings as in English.
        self.assertEqual([e.text for e in self.driver.find_elements(By.CSS_SELECTOR, "legend, #types-label, #all, dt")],
                         fixed)

    def message_page(self):
        if not hasattr(PageTest, "message_fixture"):
            with open(os.path.join(HERE, "fixtures", "message-cases.json"), encoding="utf-8") as fixture:
                PageTest.message_fixture = json.load(fixture)
            folder = tempfile.mkdtemp(prefix="katalog-message-")
            PageTest.message_page_file = page_of(PageTest.message_fixture["types"], folder)
        return PageTest.message_page_file

    def drawing(self, identifier="message-drawing"):
        return self.driver.execute_script(
            "const d = document.getElementById(arguments[0]);"
            "const JSON = {parse: (v) => (v === undefined ? null : window.JSON.parse(v))};"
            "return {font: Number(d.dataset.font), characters: Number(d.dataset.characters),"
            " lines: Number(d.dataset.lines), countingCharacters: Number(d.dataset.countingCharacters),"
            " countingLines: Number(d.dataset.countingLines), letterHeight: JSON.parse(d.dataset.letterHeight),"
            " distance: JSON.parse(d.dataset.distance), shown: JSON.parse(d.dataset.shown),"
            " problems: JSON.parse(d.dataset.problems), unsupported: JSON.parse(d.dataset.unsupported),"
            " rows: JSON.parse(d.dataset.rows), label: d.getAttribute('aria-label'),"
            " width: d.width, height: d.height}", identifier)

    def test_the_message_cases(self):
        page = self.message_page()
        for case in PageTest.message_fixture["cases"]:
            with self.subTest(case["case"]):
                fragment = "#type=" + quote(case["type"]) + "&message=" + quote(case["message"])
                if "fontHeight" in case:
                    fragment += "&font=%d" % case["fontHeight"]
                self.open(page, fragment)
                got = self.drawing()
                expect = case["expect"]
                for key, name in (("fontHeight", "font"), ("charactersPerLine", "characters"), ("lines", "lines"),
                                  ("countingCharactersPerLine", "countingCharacters"),
                                  ("countingLines", "countingLines"), ("readingDistance", "distance"),
                                  ("shown", "shown"), ("problems", "problems"), ("unsupported", "unsupported")):
                    self.assertEqual(got[name], expect[key], key)
                if expect["letterHeight"] is None:
                    self.assertIsNone(got["letterHeight"])
                else:
                    self.assertAlmostEqual(got["letterHeight"], expect["letterHeight"])
                if "rows" in expect:
                    self.assertEqual(got["rows"], expect["rows"])

    def test_the_message_is_typed_kept_in_the_address_and_drawn_to_one_scale(self):
        page = self.message_page()
        for width in (1280, 390):
            with self.subTest(width=width):
                self.driver.set_window_size(width, 900)
                self.open(page, "#type=R80x16I")
                field = self.driver.find_element(By.CSS_SELECTOR, "label[for=message-text]")
                self.assertEqual(field.text, "Message")
                self.assertEqual(self.find("message-text").get_attribute("value"), "R80x16I")
                self.find("message-text").clear()
                self.find("message-text").send_keys("Linka 12" + Keys.ENTER + "10:45")
                self.assertEqual(self.drawing()["label"],
                                 "R80x16I: 80 \u00d7 16 red points, message in 2 lines of 16 characters, "
                                 "letters 53 mm high, readable from about 19 m")
                self.assertIn("message=Linka%2012%0A10%3A45", self.driver.current_url)
                # Opened again from the address, the message is there.
                self.open(page, "#" + self.driver.current_url.split("#", 1)[1])
                self.assertEqual(self.find("message-text").get_attribute("value"), "Linka 12\n10:45")
                self.assertLessEqual(self.driver.execute_script("return document.documentElement.scrollWidth"),
                                     width)
        self.driver.set_window_size(1100, 900)
        # Two compared: one drawing, one scale, the wider panel the wider.
        self.open(page, "#compare=R80x16I&compare=C112x40&message=Ahoj")
        got = self.drawing("comparison-drawing")
        self.assertIn("R80x16I: 80 \u00d7 16 red points", got["label"])
        self.assertIn("C112x40: 112 \u00d7 40 red points", got["label"])
        width = 20 + 650 + 40 + 1160 + 20
        text = min(48, max(12, width / 60))
        height = 20 + 440 + text * 3.2 + 20
        self.assertAlmostEqual(got["height"] / got["width"], height / width, places=2)

    def test_the_maker_block_links_and_the_languages(self):
        self.open()
        links = {a.text: a.get_attribute("href") for a in self.driver.find_elements(By.CSS_SELECTOR, "#maker a")}
        # The e-mail's subject names the type shown.
        self.assertEqual(links, {"+421 000 000 000": "tel:+421000000000",
                                 "www.zelvantor.example": "https://www.zelvantor.example/",
                                 "obchod@zelvantor.example": "mailto:obchod@zelvantor.example?subject="
                                 + self.caption().strip()})
        lines = [p.text for p in self.driver.find_elements(By.CSS_SELECTOR, "#maker p")]
        self.assertEqual(lines[1:], ["tel.: +421 000 000 000", "www.zelvantor.example",
                                     "e-mail: obchod@zelvantor.example"])
        self.assertEqual(self.driver.find_element(By.TAG_NAME, "html").get_attribute("lang"), "en")
        self.assertEqual(self.find("maker").get_attribute("lang"), "sk")

    def test_catalogue_texts_are_text_and_nothing_is_fetched(self):
        hostile = dict(self.fixture["types"][0])
        hostile["Name"] = "R<img src=x onerror=alert(1)>"
        hostile["Cover"] = "</script><script>alert(2)//<!--"
        hostile["Programing"] = "& <b>bold</b> <!-- --> &amp;"
        folder = tempfile.mkdtemp(prefix="katalog-page-")
        try:
            self.driver.get_log("performance")  # what came before
            self.open(page_of([hostile], folder))
            self.assertEqual(self.entries(), [hostile["Name"]])
            self.assertEqual(self.caption(), " " + hostile["Name"] + " ")
            self.assertEqual(self.values()[16], hostile["Cover"])
            self.assertEqual(self.values()[12], hostile["Programing"])
            self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, "#window img, #window b"), [])
            self.assertEqual(len(self.driver.find_elements(By.TAG_NAME, "script")), 2)
            # Every request the page's document made: the page itself alone.
            page = "file://" + os.path.join(folder, "page.html")
            requests = [json.loads(entry["message"])["message"]
                        for entry in self.driver.get_log("performance")]
            fetched = [message["params"]["request"]["url"] for message in requests
                       if message["method"] == "Network.requestWillBeSent"
                       and message["params"].get("documentURL") == page]
            self.assertEqual(fetched, [page])
            problems = [entry for entry in self.driver.get_log("browser") if entry["level"] == "SEVERE"]
            self.assertEqual(problems, [])
        finally:
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    KTL = sys.argv.pop(1)
    unittest.main()
