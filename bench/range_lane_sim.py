"""Lanes of a range as the range program sees them over the network, many in one process.

Each simulated lane listens for the range program's commands on a port of its own and answers
as a station does: every handled message gets a status reply 1 s + 0.1 s x lane later, a ping a
call-in after 0.05 s x lane, "send all shots" the list after 0.2 s x lane. Once a match is
started the lane fires its shots and uploads each on a connection of its own, as the station's
upload thread does. Every message is lines ended by a line feed (lane, type, body) and then
"message end" without one.
"""

import asyncio
import math
import random
import time

MESSAGE_END = "message end"

# What the station's status becomes after each command (the rest leave it as it was).
STATUS_AFTER = {
    "init": "ip_match_wait_sighters",
    "start sighters": "ip_match_sighters",
    "stop sighters": "ip_match_wait_start",
    "start match": "ip_match",
    "stop match": "ip_match_ended",
    "reset": "main",
    "halt": "halt",
    "continue": "ip_match",
    "continue_clock_reset": "ip_match",
}


def build_message(lane, kind, body=()):
    return "".join(f"{line}\n" for line in [lane, kind, *body]) + MESSAGE_END


def one_decimal(value):
    return f"{value:.1f}"


def air_rifle_score(x, y):
    """The decimal score of a 4.5 mm pellet on the air-rifle face: rings 2.5 mm apart, the ten
    0.5 mm across, 10.9 at the centre."""
    reach = math.hypot(x, y) - 4.5 / 2
    score = 11.0 - max(reach, 0.0) / 2.5 - 0.1 if reach > 0.25 else 10.9
    return max(0.0, math.floor(score * 10) / 10)


class Lane:
    def __init__(self, sim, number, port):
        self.sim = sim
        self.number = number
        self.port = port
        self.status = "main"
        self.shots = []  # (score text, x, y) in firing order
        self.firing = None
        self.rng = random.Random(number)

    async def listen(self):
        self.server = await asyncio.start_server(self.on_connection, self.sim.host, self.port)
        self.port = self.server.sockets[0].getsockname()[1]  # the one given for port 0

    async def on_connection(self, reader, writer):
        try:
            text = b""
            while not text.endswith(MESSAGE_END.encode()):
                chunk = await asyncio.wait_for(reader.read(65536), 5)
                if not chunk:
                    break
                text += chunk
        except (asyncio.TimeoutError, ConnectionError):
            return
        finally:
            writer.close()
        self.handle(text.decode("utf-8", "replace"))

    def handle(self, text):
        lines = text.split("\n")
        if len(lines) < 3:
            return
        try:
            lane = int(lines[0])
        except ValueError:
            return
        if lane not in (0, self.number):
            return
        kind = lines[1]
        if kind in STATUS_AFTER:
            self.status = STATUS_AFTER[kind]
        if kind == "init":
            self.shots = []
        if kind == "start match" and self.firing is None:
            self.firing = asyncio.ensure_future(self.fire_match())
        if kind in ("stop match", "reset") and self.firing is not None:
            self.firing.cancel()
            self.firing = None
        if kind == "send all shots":
            body = [v for s in self.shots for v in s]
            self.later(0.2 * self.number, build_message(self.number, "all shots", body))
        if kind == "ping":
            self.later(0.05 * self.number, build_message(self.number, "call in"))
        self.later_status(1.0 + 0.1 * self.number)

    def later_status(self, delay):
        async def send():
            await asyncio.sleep(delay)
            await self.sim.send(build_message(self.number, "status", [self.status]))

        asyncio.ensure_future(send())

    def later(self, delay, message):
        async def send():
            await asyncio.sleep(delay)
            await self.sim.send(message)

        asyncio.ensure_future(send())

    async def fire_match(self):
        for index in range(1, self.sim.shots + 1):
            await asyncio.sleep(self.sim.next_gap(self.rng))
            x = round(self.rng.gauss(0, 4.0), 1)
            y = round(self.rng.gauss(0, 4.0), 1)
            score = f"{air_rifle_score(x, y):.1f}"
            self.shots.append((score, one_decimal(x), one_decimal(y)))
            message = build_message(self.number, "shot", [score, index, one_decimal(x), one_decimal(y)])
            self.sim.sent_at[(self.number, index)] = time.time()
            # The station's upload goes before the next shot is taken.
            await self.sim.send(message)
        self.firing = None


class RangeSim:
    """`pace`: mean seconds between one lane's shots (0: each upload right after the last)."""

    def __init__(self, lanes, first_port, master_host, master_port, shots, pace, host="127.0.0.1"):
        self.host = host
        self.master = (master_host, master_port)
        self.shots = shots
        self.pace = pace
        # first_port 0: each lane takes a free port.
        self.lanes = [Lane(self, n, first_port + n - 1 if first_port else 0)
                      for n in range(1, lanes + 1)]
        self.sent_at = {}  # (lane, shot number) -> the upload's send time
        self.send_failures = 0

    def next_gap(self, rng):
        if self.pace <= 0:
            return 0
        return rng.uniform(0.5 * self.pace, 1.5 * self.pace)

    async def start(self):
        for lane in self.lanes:
            await lane.listen()

    async def call_in(self):
        for lane in self.lanes:
            await self.send(build_message(lane.number, "call in"))

    async def send(self, message):
        try:
            _, writer = await asyncio.open_connection(*self.master)
            writer.write(message.encode())
            await writer.drain()
            writer.close()
            await writer.wait_closed()
        except (ConnectionError, OSError):
            self.send_failures += 1

    def done_firing(self):
        return all(len(lane.shots) == self.shots for lane in self.lanes)
