"""CPU time of a process and the processes below it (the web view's helpers are its children),
read from /proc."""
import os

TICKS_PER_S = os.sysconf("SC_CLK_TCK")


def _stat_fields(pid):
    with open(f"/proc/{pid}/stat") as stat:
        return stat.read().rsplit(")", 1)[1].split()


def descendants(pid):
    """The process and every process below it."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                parent = int(_stat_fields(entry)[1])
            except (OSError, IndexError, ValueError):
                continue
            children.setdefault(parent, []).append(int(entry))
    found, todo = [], [pid]
    while todo:
        current = todo.pop()
        found.append(current)
        todo.extend(children.get(current, []))
    return found


def cpu_ticks_by_process(pids):
    """{(pid, start time): user + system ticks} of the processes still there."""
    ticks = {}
    for pid in pids:
        try:
            fields = _stat_fields(pid)
            ticks[(pid, fields[19])] = int(fields[11]) + int(fields[12])
        except (OSError, IndexError, ValueError):
            pass
    return ticks


def cpu_ticks(pids):
    return sum(cpu_ticks_by_process(pids).values())
