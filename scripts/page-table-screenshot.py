#!/usr/bin/python3
"""The page's table of types as headless Chromium shows it: a view with
filters, a sort and two types compared, scrolled to the table.

Usage: page-table-screenshot.py PAGE OUT.png
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
import page_test  # noqa: E402  (its browser, as the page's tests start it)

VIEW = "#Width.to=1200&Environment=exterior&sort=Width&compare=C96x30&compare=RH96x40"

driver = page_test.browser()
try:
    driver.set_window_size(1100, 1400)
    driver.get("file://" + os.path.abspath(sys.argv[1]) + VIEW)
    driver.execute_script("document.getElementById('table-view').scrollIntoView()")
    driver.save_screenshot(sys.argv[2])
finally:
    driver.quit()
