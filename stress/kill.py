#!/usr/bin/env python3
"""Killing gifscrib while it changes files, and starving it of space.

For every operation that changes a file (an embedding with and without a filler tail, the
erasure of a large comment, a truncation, a cleanup, /87, a backup, an extraction) the
harness first times one whole run, then starts the program again and again on a fresh
copy of the directory and kills it with SIGKILL at instants spread over that time, and then
with each of the signals the program holds during a change. After each one it runs the
program once more on the file (a run that may change it, and that changes nothing of its
own), and then every file of the directory must be exactly as before the operation, or
exactly as a complete run leaves it, with nothing else beside them.

Then every operation again on a file with a tail of 600,000 runs of 00 1A behind its
trailer, once under a file size limit (ulimit -f) of several sizes and once on a small
file system (a tmpfs, when it can be mounted) filled up to several amounts of free space:
each run must end with the files as before or as complete, and leave nothing behind.

    stress/kill.py [--slice] [--instants N] [--keep]

--slice is the small run that ./run-tests makes; without it the files are larger and the
instants more. The program is build/gifscrib unless GIFSCRIB names another.
"""
import argparse
import hashlib
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HELD_SIGNALS = ["SIGTERM", "SIGINT", "SIGHUP", "SIGQUIT", "SIGUSR1", "SIGUSR2", "SIGALRM",
                "SIGPIPE", "SIGXCPU", "SIGVTALRM", "SIGPROF"]
JOURNAL_SUFFIX = ".gifscrib-journal"
# What the program writes once a change is done, by operation.
DONE_LINES = [b"Completed.", b"GIF type of the specified GIF file set to",
              b"erased (unsafe to remove by truncation).", b"truncated from start of Last Comment.",
              b'"changed":true']


def sub_blocks(data):
    out = bytearray()
    for i in range(0, len(data), 255):
        piece = data[i:i + 255]
        out.append(len(piece))
        out += piece
    out.append(0)
    return bytes(out)


HEADER = (b"GIF89a" + bytes([1, 0, 1, 0, 0x80, 0, 0]) + bytes([0, 0, 0, 255, 255, 255]))
IMAGE = bytes([0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x4C, 0x01, 0])
TRAILER = b"\x3B"


def comment(text):
    return b"\x21\xFE" + sub_blocks(text)


def big_image(data):
    """A 1x1 image whose LZW data is the bytes given (read as blocks, never decoded)."""
    return bytes([0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2]) + sub_blocks(data)


# A machine write that finds nothing to change: it plays back a journal and removes the
# temporary files a killed run left.
MACHINE_RECOVERY = ["--strip=plain-text", "PIC.GIF"]


def pattern(n):
    return bytes(97 + i % 26 for i in range(n))


def varied_tail(runs):
    return b"\x00\x1A" * runs


def operations(size, tail_runs=0):
    """(name, files before, arguments, recovery arguments) for every changing operation."""
    text = pattern(size)
    base = HEADER + IMAGE + TRAILER
    tail = varied_tail(tail_runs)
    return [
        ("embedding", {"PIC.GIF": base, "NOTES.TXT": text}, ["pic", "notes.txt"], ["pic", "/89"]),
        ("embedding over a filler tail", {"PIC.GIF": base + tail + b"\x00" * size},
         ["pic", '"a comment"'], ["pic", "/89"]),
        ("erasure", {"PIC.GIF": HEADER + IMAGE + comment(text) + IMAGE + TRAILER}, ["pic", "/rx"],
         ["pic", "/89"]),
        ("truncation", {"PIC.GIF": HEADER + IMAGE + comment(text) + TRAILER + tail}, ["pic", "/rx"],
         ["pic", "/89"]),
        ("cleanup", {"PIC.GIF": base + tail + b"\x1A" * size}, ["pic", "/c"], ["pic", "/89"]),
        # /89 would undo the stamp itself, and /c changes nothing on a file without a
        # tail; with a tail, /87 once more (which makes the old file new).
        ("/87", {"PIC.GIF": HEADER + IMAGE + comment(text) + TRAILER}, ["pic", "/87"],
         ["pic", "/87" if tail_runs > 0 else "/c"]),
        ("backup", {"PIC.GIF": HEADER + IMAGE + comment(text) + TRAILER}, ["pic", "/b"],
         ["pic", "/89"]),
        ("extraction", {"PIC.GIF": HEADER + IMAGE + comment(text) + TRAILER}, ["pic", "/x"],
         ["pic", "/89"]),
        # The machine writes: a strip and a removal that rewrite the file beside it (the
        # comments near the start of a large image), an addition in place. The next run
        # is a write that changes nothing here but removes what a killed run left.
        ("machine strip", {"PIC.GIF": HEADER + comment(b"near the start") + big_image(text)
                           + TRAILER}, ["--strip", "PIC.GIF"], MACHINE_RECOVERY),
        ("machine removal", {"PIC.GIF": HEADER + comment(b"first") + big_image(text)
                             + comment(b"last") + TRAILER}, ["--remove", "1", "PIC.GIF"],
         MACHINE_RECOVERY),
        ("machine addition", {"PIC.GIF": base, "NOTES.TXT": text},
         ["--add-file", "NOTES.TXT", "PIC.GIF"], MACHINE_RECOVERY),
    ]


def with_tail(files, runs):
    out = dict(files)
    out["PIC.GIF"] = files["PIC.GIF"] + varied_tail(runs)
    return out


def snapshot(directory, ignore=()):
    out = {}
    for name in sorted(os.listdir(directory)):
        if name in ignore:
            continue
        with open(os.path.join(directory, name), "rb") as f:
            out[name] = hashlib.sha256(f.read()).hexdigest()
    return out


def lay_out(directory, files):
    for name in os.listdir(directory):
        path = os.path.join(directory, name)
        if os.path.isdir(path):
            continue
        os.unlink(path)
    for name, data in files.items():
        with open(os.path.join(directory, name), "wb") as f:
            f.write(data)


def start(program, args, directory, limit=None, out=subprocess.DEVNULL):
    def limited():
        if limit is not None:
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    return subprocess.Popen([program] + args, cwd=directory, stdin=subprocess.DEVNULL,
                            stdout=out, stderr=subprocess.DEVNULL,
                            start_new_session=True, preexec_fn=limited)


def run(program, args, directory, limit=None):
    return start(program, args, directory, limit).wait()


class Tally:
    def __init__(self):
        self.runs = 0
        self.old = 0
        self.new = 0
        self.played_back = 0
        self.left_for_next = 0
        self.failures = []

    def judge(self, what, state, before, after):
        self.runs += 1
        if state == before:
            self.old += 1
        elif state == after:
            self.new += 1
        else:
            self.failures.append("%s: the files are neither as before nor as after: %s" %
                                 (what, sorted(state)))


def kill_operation(program, directory, op, instants, tally):
    name, files, args, recovery = op
    lay_out(directory, files)
    before = snapshot(directory)
    began = time.monotonic()
    code = run(program, args, directory)
    whole = time.monotonic() - began
    after = snapshot(directory)
    if code != 0 or after == before:
        tally.failures.append("%s: the whole run failed (exit %d)" % (name, code))
        return
    kinds = [("SIGKILL", signal.SIGKILL, instants)] + [
        (s, getattr(signal, s), max(2, instants // 4)) for s in HELD_SIGNALS]
    for label, number, count in kinds:
        for i in range(count):
            lay_out(directory, files)
            with tempfile.TemporaryFile() as out:
                child = start(program, args, directory, out=out)
                time.sleep(whole * (i + 0.5) / count)
                try:
                    os.kill(child.pid, number)
                except ProcessLookupError:
                    pass
                child.wait()
                out.seek(0)
                transcript = out.read()
            what = "%s, %s at %.0f%%" % (name, label, 100.0 * (i + 0.5) / count)
            if number not in (signal.SIGKILL, signal.SIGPIPE):
                # A held signal: the change is complete or undone by now, and the transcript
                # says which (but after SIGPIPE, which says no one reads it any more).
                state = snapshot(directory)
                done = any(line in transcript for line in DONE_LINES)
                if state == after and not done:
                    tally.failures.append(what + ": complete, but the transcript does not say so")
                if state == before and done:
                    tally.failures.append(what + ": undone, but the transcript says completed")
            if any(n.endswith(JOURNAL_SUFFIX) for n in os.listdir(directory)):
                tally.played_back += 1
            run(program, recovery, directory)
            tally.judge(what, snapshot(directory), before, after)


def limited_operation(program, directory, op, limits, tally, ignore=()):
    name, files, args, recovery = op
    lay_out(directory, files)
    before = snapshot(directory, ignore)
    run(program, args, directory)
    after = snapshot(directory, ignore)
    for label, prepare, limit in limits:
        lay_out(directory, files)
        prepare()
        run(program, args, directory, limit)
        state = snapshot(directory, ignore)
        if any(n.endswith(JOURNAL_SUFFIX) for n in state):
            # The undo itself could not write (past the size limit): the journal is left
            # for the next run, which must then find the files as before.
            tally.left_for_next += 1
        else:
            tally.judge("%s, %s" % (name, label), state, before, after)
        run(program, recovery, directory)
        tally.judge("%s, %s, then one more run" % (name, label), snapshot(directory, ignore),
                    before, after)


def mount_tmpfs(path, size):
    if os.geteuid() != 0:
        return "not root"
    result = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%d" % size, "tmpfs", path],
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    return None if result.returncode == 0 else result.stderr.strip() or "mount failed"


def fill_to(directory, free):
    """Fills the file system of directory up to free bytes of free space, with FILL."""
    path = os.path.join(directory, "FILL")
    with open(path, "wb") as f:
        chunk = b"\xFF" * 65536
        while True:
            st = os.statvfs(directory)
            room = st.f_bavail * st.f_frsize - free
            if room <= 0:
                break
            try:
                f.write(chunk[:min(len(chunk), room)])
                f.flush()
            except OSError:
                break


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--slice", action="store_true")
    parser.add_argument("--instants", type=int)
    parser.add_argument("--keep", action="store_true")
    a = parser.parse_args()
    program = os.path.abspath(os.environ.get("GIFSCRIB", "build/gifscrib"))
    size = (4 << 20) if a.slice else (64 << 20)
    instants = a.instants or (12 if a.slice else 60)
    tail_runs = 600000
    tally = Tally()
    work = tempfile.mkdtemp(prefix="gifscrib-kill.")
    began = time.monotonic()
    try:
        directory = os.path.join(work, "d")
        os.mkdir(directory)
        for op in operations(size):
            kill_operation(program, directory, op, instants, tally)
        print("kill: %d kills and signals, %d left the old files, %d the new, %d journals played "
              "back, %d failures" % (tally.runs, tally.old, tally.new, tally.played_back,
                                     len(tally.failures)))

        tailed = [(n, with_tail(f, tail_runs), args, rec) for n, f, args, rec in
                  operations(64 << 10, tail_runs)]
        for op in tailed:
            gif_size = len(op[1]["PIC.GIF"])
            limits = [("ulimit -f %d bytes" % lim, lambda: None, lim)
                      for lim in (512, 65536, gif_size // 2, gif_size - 1, gif_size + 512,
                                  gif_size + 300000, 2 * gif_size + 4096)]
            limited_operation(program, directory, op, limits, tally)
        runs_before_full = tally.runs

        mount = os.path.join(work, "small")
        os.mkdir(mount)
        why = mount_tmpfs(mount, 8 << 20)
        if why:
            print("kill: full file system: skipped, a tmpfs cannot be mounted here (%s)" % why)
        else:
            try:
                for op in tailed:
                    frees = (0, 4096, 65536, 600000, 1300000, 2700000)
                    limits = [("%d bytes free" % free, lambda free=free: fill_to(mount, free), None)
                              for free in frees]
                    limited_operation(program, mount, op, limits, tally, ignore=("FILL",))
            finally:
                subprocess.run(["umount", mount])
            print("kill: full file system: %d runs" % (tally.runs - runs_before_full))
    finally:
        if a.keep:
            print("kill: kept " + work)
        else:
            shutil.rmtree(work, ignore_errors=True)
    for failure in tally.failures:
        print("FAILURE " + failure)
    print("kill: %d runs judged, %d old, %d new, %d journals left for the next run, %d failures, "
          "%.0f s" % (tally.runs, tally.old, tally.new, tally.left_for_next, len(tally.failures),
                      time.monotonic() - began))
    return 1 if tally.failures else 0


if __name__ == "__main__":
    sys.exit(main())
