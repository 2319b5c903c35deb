#!/usr/bin/python3
"""The web page of ktl html in Debian's headless Chromium, over catalogues of
100,000 and 1,000,000 types spread over every choice of the window: the
page's size against ktl dump --format json of the same catalogue, the time
from opening the file to a page ready to use (its table drawn), the time a
choice, All, the search field, a new entry, the table's sort and filters,
a key typed in the message of a panel of 144 x 150 points and four such
panels compared take to show (to the frame after the change), and the tasks over
50 ms from the first paint on, which a click or a key would wait for. Each
figure is the best of its runs. With --cores N, the bench, ktl and the
browser run on the first N cores this process may use: as a reader's
laptop with two cores meets the page.

Usage: page_bench.py [--cores N] KTL [SIZE ...]
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
import page_test  # noqa: E402  (its browser, as the page's tests start it)

CLASSES = ["R", "RH", "C", "CH", "F", "FH", "RI", "CR", "FCI"]
XS = [80, 96, 112, 144]
YS = [8, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150]


def catalogue(ktl, records, folder):
    """Types.ktl of so many records, built from CSV by ktl."""
    generator = random.Random(12345)
    lines = [",".join(page_test.FIELDS)]
    covers = ['"aluminium, tinted glass"', '"acrylic glass, red filter"', "polycarbonate",
              '"acrylic glass, grey filter"']
    for _ in range(records):
        x, y = generator.choice(XS), generator.choice(YS)
        kind = generator.choice(CLASSES)
        colours = 256 if "F" in kind else 3 if "C" in kind else 1
        name = "%s%dx%d-%d" % (kind, x, y, generator.randrange(1000000))
        lines.append('%s,%d,%d,%d,%d,%d,%d,2-2-0,800-1000-0,90,"RS 485, PC software",8,12 V DC,'
                     '"230 V AC / 12 V DC, 60 W",%s,%d,%s'
                     % (name, x * 10 + 40, y * 10 + 40, colours, x, y, x * y,
                        generator.choice(covers), generator.randrange(1, 30),
                        generator.choice(["10", '"7,62"', "16", "12.5"])))
    path = os.path.join(folder, "Types.ktl")
    # The random names repeat now and then, which build warns of: its
    # messages are shown only where it fails.
    built = subprocess.run([ktl, "build", "-q", "-", path],
                           input="\n".join(lines).encode() + b"\n", capture_output=True)
    if built.returncode != 0:
        sys.stderr.write(built.stderr.decode(errors="replace"))
        raise SystemExit("ktl build failed (%d)" % built.returncode)
    return path


# Runs the action in the page, then waits for the frame after it: the
# milliseconds from the action to that frame.
TIMED = """
const [action, done] = [arguments[0], arguments[arguments.length - 1]];
const start = performance.now();
new Function(action)();
requestAnimationFrame(() => setTimeout(() => done(performance.now() - start), 0));
"""

ACTIONS = [
    ("color Red", "document.querySelector('input[name=color]').click()"),
    ("x 112", "document.querySelectorAll('input[name=x]')[2].click()"),
    ("y 20", "const y = document.getElementById('y'); y.selectedIndex = 3;"
             " y.dispatchEvent(new Event('change'))"),
    ("All", "document.getElementById('all').click()"),
    ("find", "const f = document.getElementById('find'); f.value = '96x2';"
             " f.dispatchEvent(new Event('input'))"),
    ("next entry", "const t = document.getElementById('types');"
                   " t.selectedIndex = t.selectedIndex + 1; t.dispatchEvent(new Event('change'))"),
    ("table sort", "document.querySelectorAll('#types-table thead button')[2].click()"),
    ("table Width<=800", "const w = document.querySelector('input[aria-label=\"Width to\"]');"
                         " w.value = '800'; w.dispatchEvent(new Event('input'))"),
    ("table cover", "document.querySelector('#text-filters input[type=checkbox][value=polycarbonate]')"
                    ".click()"),
]
# Before every other script of the page: each task over 50 ms, and the first paint.
LONG_TASKS = """
window.__longTasks = [];
new PerformanceObserver((list) => { for (const task of list.getEntries())
  window.__longTasks.push([task.startTime, task.duration]); }).observe({type: 'longtask'});
"""
TASKS_AFTER_PAINT = """
const paint = performance.getEntriesByType('paint').find((entry) => entry.name === 'first-paint');
const after = window.__longTasks.filter(([start]) => paint && start >= paint.startTime);
return [after.length, Math.max(0, ...after.map(([, duration]) => duration))];
"""


FRAME = "const done = arguments[0]; requestAnimationFrame(() => setTimeout(() => done(performance.now()), 0));"
# Every type listed: the list's options tell the whole count (arguments[0]).
WHOLE = ("const [count, done] = arguments; const wait = () => {"
         " const option = document.querySelector('#types [role=option]');"
         " option && option.getAttribute('aria-setsize') === String(count)"
         " ? done(performance.now()) : setTimeout(wait, 5); }; wait();")


def measure(driver, page, size, runs):
    """The best of the runs: the page's first frame after opening (ms from
    the start of its loading), the list whole, and each action to its frame."""
    ready, whole, tasks = [], [], []
    for _ in range(runs):
        driver.get("about:blank")
        driver.get("file://" + page)
        if driver.execute_script("return document.documentElement.dataset.ready") is None:
            raise RuntimeError("the page did not get ready: %s" % driver.get_log("browser"))
        ready.append(driver.execute_async_script(FRAME) / 1000)
        whole.append(driver.execute_async_script(WHOLE, size) / 1000)
        tasks.append(driver.execute_script(TASKS_AFTER_PAINT))
    actions = {}
    for name, action in ACTIONS:
        times = []
        for _ in range(runs):
            if name != "next entry":
                driver.execute_async_script(TIMED, "document.getElementById('all').click()")
            times.append(driver.execute_async_script(TIMED, action) / 1000)
        actions[name] = min(times)
    return min(ready), min(whole), min(tasks, key=lambda count_longest: count_longest[1]), actions


# A key typed in "Message" under the sheet of a panel of 144 x 150 points,
# and four such panels compared with the message: each to its frame.
MESSAGE_KEY = ("const t = document.getElementById('message-text'); t.value += 'a';"
               " t.dispatchEvent(new Event('input'))")
# The floor: the same canvas filled, to its frame.
CANVAS_FILL = ("const c = document.getElementById('message-drawing'); const g = c.getContext('2d');"
               " g.fillStyle = '#' + (Math.random() * 0xffffff | 0).toString(16).padStart(6, '0');"
               " g.fillRect(0, 0, c.width, c.height)")
COMPARE_FOUR = ("const names = [...document.querySelectorAll('#types [role=option]')].slice(0, 4)"
                ".map((o) => 'compare=' + encodeURIComponent(o.textContent));"
                " location.hash = 'find=144x150&message=Linka%2012&' + names.join('&');"
                " window.dispatchEvent(new HashChangeEvent('hashchange'))")


def measure_message(driver, page, runs):
    """The best of the runs: a key in the message of the largest panel, its
    canvas only filled (the floor), and four of them compared, each to its
    frame."""
    keys, fills, compared, longest = [], [], [], 0
    for _ in range(runs):
        driver.get("about:blank")
        driver.get("file://" + page + "#find=144x150")
        before = driver.execute_script("return window.__longTasks.length")
        for _ in range(5):
            keys.append(driver.execute_async_script(TIMED, MESSAGE_KEY) / 1000)
            fills.append(driver.execute_async_script(TIMED, CANVAS_FILL) / 1000)
        longest = max([longest] + [duration for _, duration in driver.execute_script(
            "return window.__longTasks.slice(arguments[0])", before)])
        compared.append(driver.execute_async_script(TIMED, COMPARE_FOUR) / 1000)
    return min(keys), min(fills), min(compared), longest


def main():
    arguments = sys.argv[1:]
    if arguments[:1] == ["--cores"]:
        cores = sorted(os.sched_getaffinity(0))[:int(arguments[1])]
        os.sched_setaffinity(0, cores)  # inherited by ktl and the browser
        print("on %d cores" % len(cores))
        arguments = arguments[2:]
    if not arguments:
        raise SystemExit(__doc__)
    ktl = os.path.abspath(arguments[0])
    sizes = [int(size) for size in arguments[1:]] or [100000, 1000000]
    driver = page_test.browser()
    driver.set_page_load_timeout(600)
    driver.set_script_timeout(600)
    driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": LONG_TASKS})
    try:
        for size in sizes:
            folder = tempfile.mkdtemp(prefix="katalog-page-bench-")
            try:
                path = catalogue(ktl, size, folder)
                page = os.path.join(folder, "page.html")
                subprocess.run([ktl, "html", "-f", path, "-o", page], check=True)
                json_bytes = len(subprocess.run([ktl, "dump", "-q", "--format", "json", "-f", path],
                                                check=True, capture_output=True).stdout)
                page_bytes = os.path.getsize(page)
                print("%d types: page %.1f MB, %.2f x dump --format json (%.1f MB)"
                      % (size, page_bytes / 1e6, page_bytes / json_bytes, json_bytes / 1e6))
                ready, whole, tasks, actions = measure(driver, page, size, 3 if size <= 100000 else 2)
                print("  first frame, ready to use: %.0f ms after opening; every type listed"
                      " at %.0f ms" % (ready * 1e3, whole * 1e3))
                print("  after the first paint: %d tasks over 50 ms, the longest %.0f ms"
                      % (tasks[0], tasks[1]))
                for name, seconds in actions.items():
                    print("  %-16s shown in %.0f ms" % (name, seconds * 1e3))
                key, fill, four, longest = measure_message(driver, page, 2)
                print("  a key in the message of a 144 x 150 panel shown in %.0f ms (%.1f x its"
                      " canvas filled, %.0f ms), its longest task %.0f ms; four such panels"
                      " compared in %.0f ms" % (key * 1e3, key / fill, fill * 1e3, longest, four * 1e3))
                sys.stdout.flush()
            finally:
                shutil.rmtree(folder, ignore_errors=True)
    finally:
        driver.quit()


if __name__ == "__main__":
    main()
