#!/usr/bin/env python3
"""Opens N concurrent event streams on a loopback server and reports how many held, the
latency from an event's send time (its data, in microseconds since the epoch) to its arrival,
and the server's CPU, resident memory and threads over the run.

    sse_load.py --pid PID --port PORT [--clients 1000] [--seconds 20] [--path /stream]
"""
import argparse
import asyncio
import os
import resource
import statistics
import time


def proc_cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def proc_status(pid, key):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(key + ":"):
                return line.split()[1]
    return "?"


async def client(host, port, path, latencies, counts, index, stop):
    try:
        reader, writer = await asyncio.open_connection(host, port)
    except OSError as e:
        counts["refused"] += 1
        return
    writer.write(f"GET {path} HTTP/1.1\r\nHost: {host}\r\nAccept: text/event-stream\r\n\r\n".encode())
    await writer.drain()
    counts["open"] += 1
    got = False
    try:
        while not stop.is_set():
            line = await asyncio.wait_for(reader.readline(), timeout=10)
            if not line:
                break
            # Chunked framing (cpp-httplib) puts size lines between events: only data lines count.
            if line.startswith(b"data: "):
                sent = int(line[6:].strip())
                latencies.append(time.time() * 1e6 - sent)
                if not got:
                    got = True
                    counts["streaming"] += 1
    except (asyncio.TimeoutError, OSError, ValueError):
        counts["stalled"] += 1
    finally:
        writer.close()


async def main():
    p = argparse.ArgumentParser()
    p.add_argument("--host", default="127.0.0.1")
    p.add_argument("--port", type=int, required=True)
    p.add_argument("--pid", type=int, required=True)
    p.add_argument("--path", default="/stream")
    p.add_argument("--clients", type=int, default=1000)
    p.add_argument("--seconds", type=float, default=20)
    a = p.parse_args()
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, max(soft, a.clients + 100)), hard))

    latencies, counts, stop = [], {"open": 0, "streaming": 0, "refused": 0, "stalled": 0}, asyncio.Event()
    tasks = []
    for i in range(a.clients):
        tasks.append(asyncio.create_task(client(a.host, a.port, a.path, latencies, counts, i, stop)))
        if i % 100 == 99:
            await asyncio.sleep(0.05)
    await asyncio.sleep(2)  # let every stream settle before measuring
    latencies.clear()
    cpu0, t0 = proc_cpu_seconds(a.pid), time.time()
    await asyncio.sleep(a.seconds)
    cpu1, t1 = proc_cpu_seconds(a.pid), time.time()
    rss, threads = proc_status(a.pid, "VmRSS"), proc_status(a.pid, "Threads")
    stop.set()
    lat = sorted(latencies)
    print(f"clients {a.clients}: connected {counts['open']}, streaming {counts['streaming']}, "
          f"refused {counts['refused']}, stalled {counts['stalled']}")
    if lat:
        print(f"events received {len(lat)} in {t1 - t0:.1f} s; latency median "
              f"{statistics.median(lat) / 1000:.1f} ms, p95 {lat[int(len(lat) * 0.95)] / 1000:.1f} ms, "
              f"max {lat[-1] / 1000:.1f} ms")
    print(f"server CPU {100 * (cpu1 - cpu0) / (t1 - t0):.1f} % of one core, RSS {int(rss) // 1024 if rss.isdigit() else rss} MiB, "
          f"threads {threads}")
    for t in tasks:
        t.cancel()
    await asyncio.gather(*tasks, return_exceptions=True)


if __name__ == "__main__":
    asyncio.run(main())
