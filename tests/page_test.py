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

    def entries(self):
        return [option.text for option in Select(self.find("types")).options]

    def selected(self):
        return self.driver.execute_script("return document.getElementById('types').selectedIndex")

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
            Select(self.find("types")).select_by_index(action[1])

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
        legends = [legend.text for legend in self.driver.find_elements(By.TAG_NAME, "legend")]
        self.assertEqual(legends, ["Color", "X Points"])
        labels = {label.get_attribute("for"): label.text
                  for label in self.driver.find_elements(By.CSS_SELECTOR, "label[for]")}
        self.assertEqual(labels["y"], "Y Points:")
        self.assertEqual(labels["types"], "Types:")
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
        Select(self.find("types")).select_by_index(0)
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

    def test_a_long_list_is_whole_soon_and_before_the_keys_act(self):
        # More types than the page lists at once: the rest follow, and the
        # list says it is busy until they are all there.
        base = self.fixture["types"][0]
        types = [dict(base, Name="R96x%05d" % number) for number in range(3000)]
        folder = tempfile.mkdtemp(prefix="katalog-page-")
        try:
            names = sorted(record["Name"] for record in types)
            self.open(page_of(types, folder))
            self.driver.execute_async_script(
                "const done = arguments[0]; const wait = () =>"
                " document.getElementById('types').hasAttribute('aria-busy')"
                " ? setTimeout(wait, 10) : done(); wait();")
            self.assertEqual(self.entries(), names)
            # A key right after a new listing meets the whole list: End is its last entry.
            self.choose("x", "96")
            self.find("types").send_keys(Keys.END)
            self.assertEqual(self.selected(), len(names) - 1)
            self.assertEqual(self.caption(), " %s " % names[-1])
            self.assertIsNone(self.find("types").get_attribute("aria-busy"))
            # The entry the address names is listed and shown however far down it is.
            self.open(page_of(types, folder), "#type=" + names[2500])
            self.assertEqual(self.selected(), 2500)
            self.assertEqual(self.caption(), " %s " % names[2500])
        finally:
            shutil.rmtree(folder, ignore_errors=True)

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
