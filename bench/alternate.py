#!/usr/bin/env python3
"""Times a program and its floor in alternation, so that a machine whose load drifts while
they are measured weighs on both alike; prints the median of the per-pair ratios.

usage: alternate.py RUNS PREPARE OURS FLOOR
PREPARE is a shell command run before each timed run of either ("" for none); OURS and FLOOR
are commands split at blanks and run without a shell, in a session of their own, standard
input, output and error on /dev/null. Prints: median ratio, median ours (s), median floor (s).
"""
import shlex
import statistics
import subprocess
import sys
import time


def timed(argv, prepare):
    if prepare:
        subprocess.run(prepare, shell=True, check=False)
    start = time.perf_counter()
    subprocess.run(argv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, start_new_session=True, check=False)
    return time.perf_counter() - start


def main():
    runs, prepare, ours, floor = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
    ours_argv, floor_argv = shlex.split(ours), shlex.split(floor)
    timed(ours_argv, prepare)  # one of each first, so that both start warm
    timed(floor_argv, prepare)
    ratios, mine, base = [], [], []
    for i in range(runs):
        # Which goes first changes every pair, so that neither always follows the other.
        if i % 2 == 0:
            a = timed(ours_argv, prepare)
            b = timed(floor_argv, prepare)
        else:
            b = timed(floor_argv, prepare)
            a = timed(ours_argv, prepare)
        mine.append(a)
        base.append(b)
        ratios.append(a / b)
    print("%.4f\t%.6f\t%.6f\t%d" % (statistics.median(ratios), statistics.median(mine),
                                    statistics.median(base), runs))


if __name__ == "__main__":
    main()
