#!/usr/bin/env python3
"""The results board in Debian's headless Chromium, driven over the DevTools protocol on
chromium's own --remote-debugging-pipe, against halvik-range --headless fed by scripted
stations on loopback: the ranking, a new shot shown without a reload, the hostile shooter name
shown as its characters, the missed shots caught up after a dropped connection, and the
board's named elements inside the viewport without overlap.
A screenshot of the board is written where the second argument says.

usage: board_in_chromium.py HALVIK_RANGE SCREENSHOT_PNG [PHONE_SCREENSHOT_PNG]
Exits 77 (skipped) when chromium is not installed.
"""
import base64
import fcntl
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

HOSTILE = "<script>alert(1)</script>"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def within(seconds, condition, step=0.05):
    end = time.time() + seconds
    while time.time() < end:
        value = condition()
        if value:
            return value
        time.sleep(step)
    return condition()


class Station:
    """One message per connection, as a station sends it."""

    def __init__(self, port):
        self.port = port

    def send(self, lane, kind, body):
        text = f"{lane}\n{kind}\n" + "".join(line + "\n" for line in body) + "message end"
        with socket.create_connection(("127.0.0.1", self.port), timeout=5) as s:
            s.sendall(text.encode())

    def in_match(self, lane):
        self.send(lane, "status", ["ip_match"])

    def shot(self, lane, number, score, x=0.0, y=0.0):
        self.send(lane, "shot", [score, str(number), f"{x:.1f}", f"{y:.1f}"])


class Chromium:
    """The DevTools protocol over chromium's pipe: JSON messages closed by a NUL byte."""

    def __init__(self, binary, profile):
        to_chrome_r, self.to_chrome = os.pipe()
        self.from_chrome, from_chrome_w = os.pipe()
        # Chromium reads the protocol on descriptor 3 and writes on 4.
        high_r = fcntl.fcntl(to_chrome_r, fcntl.F_DUPFD, 100)
        high_w = fcntl.fcntl(from_chrome_w, fcntl.F_DUPFD, 100)
        for fd in (to_chrome_r, from_chrome_w):
            os.close(fd)

        def wire():
            os.dup2(high_r, 3)
            os.dup2(high_w, 4)

        self.process = subprocess.Popen(
            [binary, "--headless", "--no-sandbox", "--disable-gpu", "--remote-debugging-pipe",
             "--no-first-run", "--user-data-dir=" + profile, "--window-size=1280,800",
             "about:blank"],
            pass_fds=(3, 4), preexec_fn=wire, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(high_r)
        os.close(high_w)
        self.next_id = 0
        self.buffer = b""
        self.session = None

    def call(self, method, params=None, session=True):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session and self.session:
            message["sessionId"] = self.session
        os.write(self.to_chrome, json.dumps(message).encode() + b"\0")
        while True:
            while b"\0" not in self.buffer:
                chunk = os.read(self.from_chrome, 1 << 20)
                if not chunk:
                    raise RuntimeError("chromium closed its pipe")
                self.buffer += chunk
            raw, self.buffer = self.buffer.split(b"\0", 1)
            reply = json.loads(raw)
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError(f"{method}: {reply['error']}")
                return reply.get("result", {})

    def open(self, url):
        target = self.call("Target.createTarget", {"url": "about:blank"}, session=False)
        self.session = self.call("Target.attachToTarget",
                                 {"targetId": target["targetId"], "flatten": True},
                                 session=False)["sessionId"]
        self.call("Emulation.setDeviceMetricsOverride",
                  {"width": 1280, "height": 800, "deviceScaleFactor": 1, "mobile": False})
        self.call("Page.enable")
        self.call("Page.navigate", {"url": url})

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate",
                           {"expression": expression, "returnByValue": True, "awaitPromise": True})
        if "exceptionDetails" in result:
            raise RuntimeError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def screenshot(self, path):
        data = self.call("Page.captureScreenshot", {"format": "png"})["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def close(self):
        self.process.kill()
        self.process.wait()


BOARD = """[...document.querySelectorAll('#board-rows tr')].map(tr =>
    [...tr.children].map(td => td.textContent))"""

# Every named element of the board: its box, to be inside the viewport and apart from the rest.
BOXES = """(() => {
  const named = [...document.querySelectorAll('#event-name, #relay-name, #board thead tr, .board-row')];
  return named.map(e => { const r = e.getBoundingClientRect();
    return {name: e.id || e.className || e.tagName, left: r.left, top: r.top, right: r.right,
            bottom: r.bottom}; });
})()"""


def check(condition, what, failures):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


def main():
    range_program, screenshot = sys.argv[1], sys.argv[2]
    browser = shutil.which("chromium")
    if browser is None:
        print("chromium is not installed: skipped")
        return 77
    failures = []
    with tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as work:
        start_list = os.path.join(work, "start.csv")
        with open(start_list, "w") as f:
            f.write("relay,lane,shooter,club,discipline,series,decimals,shots\n")
            f.write(f"1,1,{HOSTILE},Tir & Co,airrifle,M,ON,10\n")
            f.write("1,2,Ann Berg,Oslo,airrifle,M,ON,10\n")
            f.write("1,3,Bo Lind,Bergen,airrifle,M,ON,10\n")
        master, http = free_port(), free_port()
        halvik = subprocess.Popen(
            [range_program, "--headless", "--data-dir", os.path.join(work, "data"),
             "--listen-address", "127.0.0.1", "--master-port", str(master),
             "--http-address", "127.0.0.1", "--http-port", str(http),
             "--discovery-address", "127.0.0.1", "--station-port", str(free_port())],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        chromium = None
        try:
            halvik.stdin.write(f"event Club final\nstartlist {start_list}\ninit 1\n")
            halvik.stdin.flush()
            within(10, lambda: _reachable(http))
            station = Station(master)
            for lane in (1, 2, 3):
                station.in_match(lane)
            for lane, scores in ((1, ["10.9", "10.2"]), (2, ["9.1", "9.8"]), (3, ["10.0", "10.6"])):
                for number, score in enumerate(scores, 1):
                    station.shot(lane, number, score)

            chromium = Chromium(browser, os.path.join(work, "profile"))
            chromium.open(f"http://127.0.0.1:{http}/")
            rows = within(10, lambda: (lambda b: b if b and len(b) == 3 else None)(
                chromium.evaluate(BOARD)))
            print("board:", rows)
            check(rows is not None, "the board shows three rows", failures)
            if rows:
                check([r[1] for r in rows] == ["1", "3", "2"], "ranked by total: lanes 1, 3, 2",
                      failures)
                check(rows[0][2] == HOSTILE, "the hostile name shows as its characters", failures)
                check(rows[0][3] == "Tir & Co", "the club shows as it is", failures)
                check(rows[0][5] == "21.1" and rows[0][0] == "1", "lane 1 ranks first with 21.1",
                      failures)
            check(chromium.evaluate("document.scripts.length") == 1,
                  "no script element came from a name", failures)

            chromium.evaluate("window.notReloaded = true")
            station.shot(2, 3, "10.9")  # lane 2: 29.8, ahead of lane 1's 21.1
            moved = within(5, lambda: (lambda b: b if b and b[0][1] == "2" else None)(
                chromium.evaluate(BOARD)))
            check(moved is not None and moved[0][5] == "29.8",
                  "a new shot moves lane 2 to the top without a reload", failures)
            check(chromium.evaluate("window.notReloaded === true"), "the page was not reloaded",
                  failures)

            # Cutting another program's connections takes root.
            if os.geteuid() != 0:
                print("not root: the dropped connection is not tried")
            else:
                # The connection dropped under the page (as a phone's Wi-Fi drops): the shots
                # stored meanwhile reach it only by the catch-up when its stream reconnects, two
                # seconds later.
                killed = subprocess.run(["ss", "-K", "dst", "127.0.0.1", "dport", "=", str(http)],
                                        capture_output=True, text=True)
                check("ESTAB" in killed.stdout, "the page's connections were dropped", failures)
                station.shot(3, 3, "10.9")  # lane 3: 31.5
                station.shot(1, 3, "9.0")  # lane 1: 30.1
                check(within(1, lambda: chromium.evaluate(
                    "document.getElementById('connection').textContent") == "reconnecting"),
                    "the page saw its stream drop", failures)
                caught = within(10, lambda: (lambda b: b if b and [r[1] for r in b] == ["3", "1", "2"]
                                             else None)(chromium.evaluate(BOARD)))
                check(caught is not None, "after the reconnect the board has the missed shots",
                      failures)
                check(chromium.evaluate("window.notReloaded === true"), "still not reloaded", failures)

            boxes = chromium.evaluate(BOXES)
            width, height = chromium.evaluate("[innerWidth, innerHeight]")
            for b in boxes:
                check(b["left"] >= 0 and b["top"] >= 0 and b["right"] <= width and
                      b["bottom"] <= height and b["right"] > b["left"] and b["bottom"] > b["top"],
                      f"{b['name']} lies inside the viewport: {b}", failures)
            for i, a in enumerate(boxes):
                for b in boxes[i + 1:]:
                    apart = (a["right"] <= b["left"] or b["right"] <= a["left"] or
                             a["bottom"] <= b["top"] or b["bottom"] <= a["top"])
                    check(apart, f"{a['name']} and {b['name']} do not overlap", failures)
            chromium.screenshot(screenshot)

            # A spectator's phone: the same board fits its width.
            chromium.call("Emulation.setDeviceMetricsOverride",
                          {"width": 390, "height": 844, "deviceScaleFactor": 1, "mobile": True})
            time.sleep(0.3)
            phone_width = chromium.evaluate("innerWidth")
            for b in chromium.evaluate(BOXES):
                check(b["left"] >= 0 and b["right"] <= phone_width,
                      f"on a phone {b['name']} fits the width: {b}", failures)
            if len(sys.argv) > 3:
                chromium.screenshot(sys.argv[3])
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


def _reachable(port):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=1):
            return True
    except OSError:
        return False


if __name__ == "__main__":
    sys.exit(main())
