#!/usr/bin/env python3
"""Times the machine listing (gifscrib --list) beside its floors and the peers, as ratios
measured in one run, and its peak resident memory; prints a Markdown report.

usage: bench/machine_list.py GIFSCRIB GIFGEN [--quick] [--dir DIR] [--runs N]

The files: BIG.GIF (1 GiB, four comments), MANY/ (10,000 small GIFs) and TREE/ (100,000
small GIFs in 100 directories); --quick makes them 64 MiB, 1,000 and 10,000. Every timing is
the median of N runs (default 7) with the page cache warm; gifscrib and its floor are run in
alternation (bench/alternate.py's way) so that a drifting load weighs on both alike.
"""
import os
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def timed(argv, shell=False):
    """Wall time of one run, output to /dev/null (the second value is unused)."""
    start = time.perf_counter()
    subprocess.run(argv, shell=shell, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, start_new_session=True, check=False)
    return time.perf_counter() - start, 0


def peak_rss(argv):
    """Peak resident memory (KiB) of one run, as GNU time reports it."""
    run = subprocess.run(["/usr/bin/time", "-f", "%M"] + argv, stdin=subprocess.DEVNULL,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=False)
    return int(run.stderr.decode().strip().splitlines()[-1])


def alternate(runs, ours, floor):
    """Median ratio ours/floor over pairs run in alternation, and both medians."""
    timed(ours[0], ours[1])
    timed(floor[0], floor[1])
    ratios, mine, base = [], [], []
    for i in range(runs):
        if i % 2 == 0:
            a, _ = timed(*ours)
            b, _ = timed(*floor)
        else:
            b, _ = timed(*floor)
            a, _ = timed(*ours)
        ratios.append(a / b)
        mine.append(a)
        base.append(b)
    return (statistics.median(ratios), statistics.median(mine), statistics.median(base),
            peak_rss(ours[0]))


def median_time(runs, argv, shell=False):
    timed(argv, shell)
    return statistics.median(timed(argv, shell)[0] for _ in range(runs))


def main():
    args = sys.argv[1:]
    if len(args) < 2:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    gs, gifgen = os.path.abspath(args[0]), os.path.abspath(args[1])
    quick = "--quick" in args
    runs = int(args[args.index("--runs") + 1]) if "--runs" in args else 7
    work = args[args.index("--dir") + 1] if "--dir" in args else tempfile.mkdtemp(prefix="gifscrib-mlist.")
    os.makedirs(work, exist_ok=True)
    os.chdir(work)
    size, many, dirs, per_dir = ("64M", 1000, 10, 1000) if quick else ("1G", 10000, 100, 1000)
    if not os.path.exists("BIG.GIF"):
        subprocess.run([gifgen, "gif", "BIG.GIF", size, "--comment", "start", "--comment", "33%",
                        "--comment", "67%", "--comment", "end"], check=True, stdout=subprocess.DEVNULL)
    if not os.path.isdir("MANY"):
        subprocess.run([gifgen, "dir", "MANY", str(many)], check=True, stdout=subprocess.DEVNULL)
    if not os.path.isdir("TREE"):
        for d in range(dirs):
            subprocess.run([gifgen, "dir", "TREE/d%03d" % d, str(per_dir)], check=True,
                           stdout=subprocess.DEVNULL)
    if not os.path.exists("HUGE-COMMENT.GIF"):
        # One comment of 16 MiB (65,000 sub-blocks of 255 bytes) before the only frame.
        with open("HUGE-COMMENT.GIF", "wb") as f:
            f.write(b"GIF89a\x01\x00\x01\x00\x00\x00\x00\x21\xfe")
            f.write((b"\xff" + b"comment " * 31 + b"comment") * 65000)
            f.write(b"\x00\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b")
    subprocess.run("cat BIG.GIF MANY/* > /dev/null; find TREE -type f | xargs cat > /dev/null",
                   shell=True, check=True)
    load = open("/proc/loadavg").read().split()[:3]
    rows = []
    big = alternate(runs, ([gs, "--list", "BIG.GIF"], False), (["cat", "BIG.GIF"], False))
    rows.append(("1 GiB GIF: gifscrib --list / cat" if not quick else "64 MiB GIF: gifscrib --list / cat",
                 "at most 1.10x", big))
    m = alternate(runs, ([gs, "--list", "MANY"], False), ("cat MANY/*", True))
    rows.append(("%d small files: gifscrib --list / cat" % many, "at most 0.15x", m))
    t = alternate(max(3, runs // 2), ([gs, "--list", "-r", "TREE"], False),
                  ("find TREE -type f | xargs cat", True))
    rows.append(("%d files, -r: gifscrib --list / find \\| xargs cat" % (dirs * per_dir),
                 "at most 0.20x", t))
    print("## Machine listing (gifscrib --list)\n")
    print("Load average at the start: %s; %d cores usable; %d runs per timing.\n"
          % (" ".join(load), len(os.sched_getaffinity(0)), runs))
    print("| measure | target | ratio | gifscrib | floor | gifscrib peak RSS |")
    print("|---|---|---|---|---|---|")
    for name, target, (ratio, mine, base, rss) in rows:
        print("| %s | %s | %.3fx | %.1f ms | %.1f ms | %d KiB |" % (name, target, ratio, mine * 1000,
                                                                base * 1000, rss))
    mine = m[1]
    peers = []
    if shutil.which("gifsicle"):
        peers.append(("gifsicle -I (every file)", "at least 10x", "gifsicle -I MANY/* > /dev/null"))
    if shutil.which("exiftool"):
        peers.append(("exiftool -j -a -G4 -Comment MANY", "at least 100x",
                      "exiftool -j -a -G4 -Comment MANY > /dev/null"))
    print("\n| peer over MANY | target | peer / gifscrib | peer |")
    print("|---|---|---|---|")
    for name, target, command in peers:
        n = 3 if "exiftool" in command else runs
        peer = median_time(n, command, shell=True)
        print("| %s | %s | %.1fx | %.1f ms |" % (name, target, peer / mine, peer * 1000))
    rss_one = peak_rss([gs, "--list", "-r", "--jobs", "1", "TREE"])
    print("\n| peak RSS | KiB |")
    print("|---|---|")
    print("| --list -r TREE (%d files), all cores | %d |" % (dirs * per_dir, t[3]))
    print("| --list -r TREE, --jobs 1 | %d |" % rss_one)
    print("| --list MANY, all cores | %d |" % m[3])
    print("| --list BIG.GIF | %d |" % big[3])
    print("| --list HUGE-COMMENT.GIF (one comment of %d KiB) | %d |"
          % (65000 * 255 // 1024, peak_rss([gs, "--list", "HUGE-COMMENT.GIF"])))


if __name__ == "__main__":
    main()
