#!/usr/bin/env python3
"""A hall of spectators' phones on the range program itself: halvik-range --headless with a
start list of LANES lanes, scripted stations on loopback uploading shots, and CLIENTS
concurrent event streams on /api/stream spread over a few reader processes. Prints how many
streams held, the shot-to-browser latency (upload sent to event read; median, p95, max), the
program's CPU and memory, and how long the API took to answer during the match.

usage: range_load.py HALVIK_RANGE [--clients 1000] [--lanes 100] [--seconds 30]
                     [--shot-interval 10]   (seconds between one lane's shots)
"""
import argparse
import asyncio
import json
import multiprocessing
import os
import resource
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sse_load import proc_cpu_seconds, proc_status  # noqa: E402


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def send_message(port, lane, kind, body):
    text = f"{lane}\n{kind}\n" + "".join(line + "\n" for line in body) + "message end"
    with socket.create_connection(("127.0.0.1", port), timeout=5) as s:
        s.sendall(text.encode())


async def reader_main(port, clients, results, ready, stop):
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, clients + 200), hard))
    arrivals, streaming, opened = [], [0], [0]

    async def one():
        reader, writer = await asyncio.open_connection("127.0.0.1", port)
        writer.write(b"GET /api/stream HTTP/1.1\r\nHost: x\r\n\r\n")
        await writer.drain()
        await reader.readline()  # the status line: the stream is open
        opened[0] += 1
        if opened[0] == clients:
            ready.release()
        counted = False
        event = None
        try:
            while not stop.is_set():
                try:
                    line = await asyncio.wait_for(reader.readline(), timeout=0.5)
                except asyncio.TimeoutError:
                    continue
                if not line:
                    break
                if line.startswith(b"event: "):
                    event = line[7:].strip()
                elif line.startswith(b"data: ") and event == b"shot":
                    if not counted:
                        counted = True
                        streaming[0] += 1
                    shot = json.loads(line[6:])
                    arrivals.append((shot["lane"], shot["number"], time.time()))
        except (asyncio.TimeoutError, OSError):
            pass
        finally:
            writer.close()

    tasks = [asyncio.create_task(one()) for _ in range(clients)]
    await asyncio.gather(*tasks, return_exceptions=True)
    results.put((streaming[0], arrivals))


def reader(port, clients, results, ready, stop):
    asyncio.run(reader_main(port, clients, results, ready, stop))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("program")
    p.add_argument("--clients", type=int, default=1000)
    p.add_argument("--lanes", type=int, default=100)
    p.add_argument("--seconds", type=float, default=30)
    p.add_argument("--shot-interval", type=float, default=10)
    p.add_argument("--readers", type=int, default=4)
    a = p.parse_args()

    work = tempfile.mkdtemp()
    start_list = os.path.join(work, "start.csv")
    with open(start_list, "w") as f:
        f.write("relay,lane,shooter,club,discipline,series,decimals,shots\n")
        for lane in range(1, a.lanes + 1):
            f.write(f"1,{lane},Shooter {lane},Club,airrifle,M,ON,1000\n")
    master, http = free_port(), free_port()
    program = subprocess.Popen(
        [a.program, "--headless", "--data-dir", os.path.join(work, "data"), "--listen-address",
         "127.0.0.1", "--master-port", str(master), "--http-address", "127.0.0.1",
         "--http-port", str(http), "--discovery-address", "127.0.0.1", "--station-port",
         str(free_port())],
        stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, text=True)
    program.stdin.write(f"event Load\nstartlist {start_list}\ninit 1\n")
    program.stdin.flush()
    time.sleep(1.5)
    for lane in range(1, a.lanes + 1):
        send_message(master, lane, "status", ["ip_match"])

    sent_times = {}
    results = multiprocessing.Queue()
    ready = multiprocessing.Semaphore(0)
    stop = multiprocessing.Event()
    per = [a.clients // a.readers + (1 if i < a.clients % a.readers else 0) for i in range(a.readers)]
    readers = [multiprocessing.Process(target=reader, args=(http, n, results, ready, stop))
               for n in per]
    for r in readers:
        r.start()
    for _ in readers:
        ready.acquire()
    time.sleep(1)  # every stream open

    # Each lane fires every shot_interval seconds, the lanes spread evenly over it.
    api_times = []
    stop_api = threading.Event()

    def poll_api():
        while not stop_api.is_set():
            t = time.time()
            urllib.request.urlopen(f"http://127.0.0.1:{http}/api/events", timeout=10).read()
            api_times.append(time.time() - t)
            time.sleep(0.5)

    poller = threading.Thread(target=poll_api)
    poller.start()
    cpu0, t0 = proc_cpu_seconds(program.pid), time.time()
    step = a.shot_interval / a.lanes
    number = {}
    next_at = t0
    while time.time() < t0 + a.seconds:
        for lane in range(1, a.lanes + 1):
            next_at += step
            delay = next_at - time.time()
            if delay > 0:
                time.sleep(delay)
            number[lane] = number.get(lane, 0) + 1
            sent_times[(lane, number[lane])] = time.time()
            send_message(master, lane, "shot", ["10.1", str(number[lane]), "0.5", "0.5"])
            if time.time() >= t0 + a.seconds:
                break
    time.sleep(2)  # the last shot read everywhere
    stop.set()
    cpu1, t1 = proc_cpu_seconds(program.pid), time.time()
    rss, threads = proc_status(program.pid, "VmRSS"), proc_status(program.pid, "Threads")
    stop_api.set()
    poller.join()

    # Each reader's arrivals against the moment the upload was sent.
    streaming, latencies = 0, []
    for _ in readers:
        s, arrivals = results.get()
        streaming += s
        latencies += [t - sent_times[(lane, n)] for lane, n, t in arrivals
                      if (lane, n) in sent_times]
    for r in readers:
        r.join()
    # The commands sent to lanes without a station are still being given up: no need to wait.
    program.terminate()
    program.wait(timeout=30)
    shots = sum(number.values())
    lat = sorted(latencies)
    print(f"{a.clients} streams, {a.lanes} lanes, {shots} shots in {a.seconds:.0f} s: "
          f"{streaming} streams received shots, {len(lat)} shot events read "
          f"(of {shots * a.clients})")
    if lat:
        print(f"shot-to-browser latency median {statistics.median(lat) * 1000:.1f} ms, "
              f"p95 {lat[int(len(lat) * 0.95)] * 1000:.1f} ms, max {lat[-1] * 1000:.1f} ms")
    print(f"halvik-range CPU {100 * (cpu1 - cpu0) / (t1 - t0):.1f} % of one core, "
          f"RSS {int(rss) // 1024} MiB, threads {threads}")
    api = sorted(api_times)
    print(f"GET /api/events during the match: median {statistics.median(api) * 1000:.1f} ms, "
          f"max {api[-1] * 1000:.1f} ms ({len(api)} requests)")


if __name__ == "__main__":
    main()
