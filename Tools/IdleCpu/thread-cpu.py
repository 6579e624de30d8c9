#!/usr/bin/env python3
"""thread-cpu.py PID SECONDS [TITLE]: the CPU time each thread of a process
spends over SECONDS of wall time, from /proc/PID/task/*/stat (user plus system
time), one line per thread named by its comm, busiest first, then the whole
process. Shares are of one core; the process's main thread (the message
thread of the programs here) is marked "(main)". A thread that began during the window
counts from its start; one that ended is not seen."""
import os
import sys
import time

TICKS = os.sysconf("SC_CLK_TCK")


def sample(pid):
    threads = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/stat") as f:
                text = f.read()
        except OSError:
            continue
        # The name stands in parentheses and may itself hold spaces or ")".
        name = text[text.index("(") + 1:text.rindex(")")]
        fields = text[text.rindex(")") + 2:].split()
        threads[int(tid)] = (name, int(fields[11]) + int(fields[12]))
    return threads


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: thread-cpu.py PID SECONDS [TITLE]")
    pid, seconds = int(sys.argv[1]), float(sys.argv[2])
    title = sys.argv[3] if len(sys.argv) > 3 else f"process {pid}"
    before, start = sample(pid), time.monotonic()
    time.sleep(seconds)
    after, wall = sample(pid), time.monotonic() - start
    rows = []
    for tid, (name, ticks) in after.items():
        used = (ticks - before.get(tid, (name, 0))[1]) / TICKS
        rows.append((used, tid, name))
    rows.sort(key=lambda r: (-r[0], r[1]))
    total = sum(r[0] for r in rows)
    print(f"{title}: {wall:.1f} s of wall time, {len(rows)} threads")
    print(f"  {'thread':<18} {'tid':>8} {'cpu s':>8} {'% core':>7}")
    for used, tid, name in rows:
        if used > 0:
            mark = " (main)" if tid == pid else ""
            print(f"  {name:<18} {tid:>8} {used:8.2f} {100 * used / wall:6.1f}%{mark}")
    idle = sum(1 for r in rows if r[0] == 0)
    if idle:
        print(f"  ({idle} threads used no measurable time)")
    print(f"  {'whole process':<27} {total:8.2f} {100 * total / wall:6.1f}%")


if __name__ == "__main__":
    main()
