#!/usr/bin/env python3
"""The lane page, the hall screen and the past events in Debian's headless Chromium (over
chromium's own --remote-debugging-pipe, as the board's test drives it), against
halvik-range --headless fed by sixteen scripted stations: a new shot appears on the lane page
without a reload, the named elements of each page lie inside the viewport without overlap, on
a 1920x1080 hall screen every lane's latest score is at least 48 px high, the hostile names
show as their characters, and the result lists download as CSV and PDF.
Screenshots of the three pages are written into the folder the second argument names.

usage: pages_in_chromium.py HALVIK_RANGE SCREENSHOT_DIR
Exits 77 (skipped) when chromium is not installed.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from board_in_chromium import HOSTILE, Chromium, Station, check, free_port, within, _reachable  # noqa: E402

EVENT = "Night <b>final</b> & co"
LANES = 16

MARKS = "document.querySelectorAll('#lane-face circle.mark').length"


def boxes(chromium, selector):
    return chromium.evaluate(f"""[...document.querySelectorAll({selector!r})].map(e => {{
        const r = e.getBoundingClientRect();
        return {{name: e.id || e.className, left: r.left, top: r.top, right: r.right,
                bottom: r.bottom}}; }})""")


def check_layout(chromium, selector, failures, page):
    found = boxes(chromium, selector)
    width, height = chromium.evaluate("[innerWidth, innerHeight]")
    check(found, f"{page}: the named elements are there", failures)
    for b in found:
        check(0 <= b["left"] < b["right"] <= width and 0 <= b["top"] < b["bottom"] <= height,
              f"{page}: {b['name']} lies inside the viewport: {b}", failures)
    for i, a in enumerate(found):
        for b in found[i + 1:]:
            check(a["right"] <= b["left"] or b["right"] <= a["left"] or
                  a["bottom"] <= b["top"] or b["bottom"] <= a["top"],
                  f"{page}: {a['name']} and {b['name']} do not overlap", failures)
    return found


def lane_page(chromium, http, station, shots_dir, failures):
    chromium.open(f"http://127.0.0.1:{http}/lane.html?lane=1")
    check(within(10, lambda: chromium.evaluate(MARKS) == 2), "lane 1 shows its two shots",
          failures)
    check(chromium.evaluate("document.getElementById('lane-shooter').textContent")
          .startswith(HOSTILE), "the hostile name shows as its characters on the lane page",
          failures)
    check(chromium.evaluate("document.scripts.length") == 2, "no script came from a name",
          failures)
    chromium.evaluate("window.notReloaded = true")
    station.shot(1, 3, "9.4", -3.0, 2.5)
    check(within(5, lambda: chromium.evaluate(MARKS) == 3), "a new shot appears as a mark",
          failures)
    check(within(5, lambda: chromium.evaluate(
        "document.getElementById('latest-score').textContent") == "9.4"),
        "the latest score is the new shot's", failures)
    check(chromium.evaluate("document.getElementById('lane-total').textContent") == "30.5",
          "the total counts it", failures)
    check(chromium.evaluate("window.notReloaded === true"), "the lane page was not reloaded",
          failures)
    newest = chromium.evaluate("""(() => { const m = [...document.querySelectorAll('#lane-face circle.mark')];
        return m.map(c => c.classList.contains('newest')); })()""")
    check(newest == [False, False, True], f"only the newest mark is highlighted: {newest}",
          failures)
    # The mark of (-3, 2.5) mm lies left of and above the face's centre.
    face, mark = chromium.evaluate("""[document.getElementById('lane-face'),
        document.querySelector('#lane-face circle.newest')].map(e => {
        const r = e.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; })""")
    check(mark[0] < face[0] and mark[1] < face[1], "the newest mark sits where it hit", failures)
    check(chromium.evaluate("document.querySelector('#lane-face img').naturalWidth") > 0,
          "the face picture loaded", failures)
    check_layout(chromium, "#lane-name, #lane-shooter, #lane-face, #latest-score, "
                 "#lane-strings, #lane-total", failures, "lane page")
    chromium.screenshot(os.path.join(shots_dir, "web-lane.png"))


def hall_page(chromium, http, station, shots_dir, failures):
    chromium.open(f"http://127.0.0.1:{http}/hall.html")
    chromium.call("Emulation.setDeviceMetricsOverride",
                  {"width": 1920, "height": 1080, "deviceScaleFactor": 1, "mobile": False})
    check(within(10, lambda: chromium.evaluate(
        "document.querySelectorAll('.hall-lane circle.mark').length") >= LANES),
        "the hall shows every lane's shots", failures)
    time.sleep(0.3)
    cards = check_layout(chromium, ".hall-lane", failures, "hall")
    check(len(cards) == LANES, f"the hall shows {LANES} lanes: {len(cards)}", failures)
    scores = check_layout(chromium, ".hall-lane .latest", failures, "hall scores")
    for b in scores:
        check(b["bottom"] - b["top"] >= 48, f"a latest score is at least 48 px high: {b}",
              failures)
    texts = chromium.evaluate("[...document.querySelectorAll('.hall-lane .latest')]"
                              ".map(e => e.textContent)")
    check(chromium.evaluate("document.getElementById('event-name').textContent") == EVENT and
          chromium.evaluate("document.querySelectorAll('header b').length") == 0,
          "the hostile event name shows as its characters on the hall screen", failures)
    check(all(t and t != "\u2013" for t in texts), f"every lane shows its latest score: {texts}",
          failures)
    chromium.evaluate("window.notReloaded = true")
    station.shot(5, 3, "8.7", 4.0, -6.0)
    latest = "document.querySelector('#hall-lane-5 .latest').textContent"
    check(within(5, lambda: chromium.evaluate(latest) == "8.7"),
          "a new shot shows on the hall screen", failures)
    check(chromium.evaluate("document.querySelectorAll('#hall-lane-5 circle.mark').length") == 3
          and chromium.evaluate("window.notReloaded === true"), "as a third mark, not reloaded",
          failures)
    chromium.screenshot(os.path.join(shots_dir, "web-hall.png"))


def events_page(chromium, http, shots_dir, failures):
    chromium.open(f"http://127.0.0.1:{http}/events.html")
    check(within(10, lambda: chromium.evaluate(
        "document.getElementById('events').dataset.ready") == "yes"), "the events are listed",
        failures)
    names = chromium.evaluate("[...document.querySelectorAll('.event-name')].map(e => e.textContent)")
    check(names == [EVENT, "Morning practice"], f"every event of the database, newest first: {names}",
          failures)
    shooter = chromium.evaluate("document.querySelector('#events .result-row .name').textContent")
    check(shooter == HOSTILE, "the hostile shooter shows as its characters", failures)
    check(chromium.evaluate("document.scripts.length") == 1 and
          chromium.evaluate("document.querySelectorAll('#events b').length") == 0,
          "no markup came from a name", failures)
    # The newest event fills the first screen; the older ones follow as the page scrolls.
    newest = "#events .event:first-child"
    check_layout(chromium, f"header h1, {newest} .event-name, {newest} .downloads, "
                 f"{newest} .result-list", failures, "events")
    chromium.screenshot(os.path.join(shots_dir, "web-events.png"))
    links = chromium.evaluate("[...document.querySelectorAll('.downloads a')].map(a => a.href)")
    for link, kind, start in ((links[0], "csv", b"place,relay,lane"), (links[1], "pdf", b"%PDF")):
        with urllib.request.urlopen(link, timeout=10) as response:
            body = response.read()
            disposition = response.headers.get("Content-Disposition", "")
        check(disposition.startswith("attachment;") and disposition.endswith(f'.{kind}"'),
              f"the {kind} is a download: {disposition}", failures)
        check(body.startswith(start), f"the {kind} is one: {body[:20]!r}", failures)
    return links


def main():
    range_program, shots_dir = sys.argv[1], sys.argv[2]
    browser = shutil.which("chromium")
    if browser is None:
        print("chromium is not installed: skipped")
        return 77
    os.makedirs(shots_dir, exist_ok=True)
    failures = []
    with tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as work:
        start_list = os.path.join(work, "start.csv")
        with open(start_list, "w") as f:
            f.write("relay,lane,shooter,club,discipline,series,decimals,shots\n")
            for lane in range(1, LANES + 1):
                name = HOSTILE if lane == 1 else f"Shooter {lane}"
                f.write(f"1,{lane},{name},Club {lane},airrifle,M,ON,10\n")
        master, http = free_port(), free_port()
        halvik = subprocess.Popen(
            [range_program, "--headless", "--data-dir", os.path.join(work, "data"),
             "--listen-address", "127.0.0.1", "--master-port", str(master),
             "--http-address", "127.0.0.1", "--http-port", str(http),
             "--discovery-address", "127.0.0.1", "--station-port", str(free_port())],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        chromium = None
        try:
            halvik.stdin.write(f"event Morning practice\nevent {EVENT}\nstartlist {start_list}\n"
                               "init 1\n")
            halvik.stdin.flush()
            within(10, lambda: _reachable(http))
            station = Station(master)
            for lane in range(1, LANES + 1):
                station.in_match(lane)
                station.shot(lane, 1, "10.9", 0.1, -0.2)
                station.shot(lane, 2, "10.2", 1.5, 1.0)
            chromium = Chromium(browser, os.path.join(work, "profile"))
            lane_page(chromium, http, station, shots_dir, failures)
            hall_page(chromium, http, station, shots_dir, failures)
            events_page(chromium, http, shots_dir, failures)
        finally:
            if chromium:
                chromium.close()
            try:
                output = halvik.communicate(timeout=20)[0]
            except subprocess.TimeoutExpired:
                halvik.kill()
                output = halvik.communicate()[0]
            if failures:
                print(output)
    print("passed" if not failures else f"{len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
