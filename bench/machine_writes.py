#!/usr/bin/env python3
"""Times the machine writes side by side with cat, cp and gifsicle in one run, as ratios.

  bench/machine_writes.py GIFSCRIB [--quick] [--dir DIR] [--results FILE]

Rows: --add and --remove last on a large GIF (against cat of it), --strip of a large GIF
whose comments sit near its start (against cp of it), --strip over many small files
(against gifsicle --no-comments -b over them), and the peak resident memory of each.
The large file is 1 GiB (64 MiB with --quick), the small files 10,000 (1,000). The files
are page-cached before timing; each figure is the median of alternated runs.
"""
import argparse
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def comment(data):
    out = bytearray(b"\x21\xFE")
    for at in range(0, len(data), 255):
        piece = data[at:at + 255]
        out.append(len(piece))
        out += piece
    out.append(0)
    return bytes(out)


def screen():
    return b"GIF89a" + bytes([0x40, 1, 0x40, 1, 0x80, 0, 0]) + bytes([0, 0, 0, 255, 255, 255])


def image_of(size):
    """An image whose LZW data is `size` bytes in full sub-blocks (its pixels are not the
    point: the tools read its blocks, they do not decode it)."""
    block = bytes([255]) + bytes(range(1, 256))
    count = max(1, size // 256)
    return bytes([0x2C, 0, 0, 0, 0, 0x40, 1, 0x40, 1, 0, 8]) + block * count + b"\x00"


def write_large(path, size):
    with open(path, "wb") as f:
        f.write(screen())
        f.write(comment(b"near the start " * 20))
        f.write(comment(b"another early comment"))
        frame = image_of(16 << 20)
        written = f.tell()
        while written < size:
            f.write(frame)
            written += len(frame)
        f.write(comment(b"the last comment"))
        f.write(b"\x3B")


def small_gif(i):
    pixel = bytes([0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x4C, 1, 0])
    head = b"GIF89a" + bytes([1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255])
    return head + comment(b"comment %d" % i) + pixel + comment(b"second") + b"\x3B"


def run(cmd, **kw):
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kw)


def timed(cmd, **kw):
    start = time.perf_counter()
    run(cmd, **kw)
    return time.perf_counter() - start


def peak_rss_kib(cmd):
    """The peak resident set of one run, from GNU time."""
    out = subprocess.run(["/usr/bin/time", "-f", "%M"] + cmd, check=True,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    return int(out.stderr.strip().splitlines()[-1])


def cached(path):
    with open(path, "rb") as f:
        while f.read(8 << 20):
            pass


def main():
    p = argparse.ArgumentParser()
    p.add_argument("gifscrib")
    p.add_argument("--quick", action="store_true")
    p.add_argument("--dir")
    p.add_argument("--results", default=os.path.join(os.path.dirname(__file__), "RESULTS-writes.md"))
    p.add_argument("--runs", type=int, default=0)
    a = p.parse_args()
    gs = os.path.abspath(a.gifscrib)
    size = (64 << 20) if a.quick else (1 << 30)
    files = 1000 if a.quick else 10000
    runs = a.runs or (5 if a.quick else 7)
    work = a.dir or tempfile.mkdtemp(prefix="gifscrib-writes-")
    os.makedirs(work, exist_ok=True)
    rows = []
    try:
        big = os.path.join(work, "big.gif")
        master = os.path.join(work, "master.gif")
        write_large(master, size)
        shutil.copyfile(master, big)
        cached(master)
        cached(big)

        # --add and --remove last against cat of the same file.
        cat_t, add_t, remove_t = [], [], []
        for _ in range(runs):
            cat_t.append(timed(["sh", "-c", "cat \"$0\" >/dev/null", big]))
            add_t.append(timed([gs, "--add", "a comment added by the benchmark", big]))
            remove_t.append(timed([gs, "--remove", "last", big]))
        add_rss = peak_rss_kib([gs, "--add", "x", big])
        remove_rss = peak_rss_kib([gs, "--remove", "last", big])
        cat = statistics.median(cat_t)
        rows.append(("--add on %s" % human(size), statistics.median(add_t), "cat", cat, add_rss,
                     "under 20 ms"))
        rows.append(("--remove last on %s" % human(size), statistics.median(remove_t), "cat", cat,
                     remove_rss, "at most 1.15x cat"))

        # --strip of the file whose comments sit near its start, against cp of it.
        cp_t, cp_sync_t, strip_t = [], [], []
        copy = os.path.join(work, "copy.gif")
        for _ in range(runs):
            cp_t.append(timed(["cp", master, copy]))
            os.remove(copy)
            # cp followed by a sync of the copy: what a copy that lasts through a crash costs.
            cp_sync_t.append(timed(["sh", "-c", 'cp "$0" "$1" && sync "$1"', master, copy]))
            os.remove(copy)
            shutil.copyfile(master, big)
            cached(big)
            strip_t.append(timed([gs, "--strip", big]))
        shutil.copyfile(master, big)
        strip_rss = peak_rss_kib([gs, "--strip", big])
        rows.append(("--strip on %s, comments near the start" % human(size),
                     statistics.median(strip_t), "cp", statistics.median(cp_t), strip_rss,
                     "at most 1.3x cp"))
        rows.append(("--strip on %s, comments near the start" % human(size),
                     statistics.median(strip_t), "cp and sync of the copy",
                     statistics.median(cp_sync_t), strip_rss, "(the same copy made to last)"))
        os.remove(big)
        os.remove(master)

        # --strip over many small files, against gifsicle --no-comments -b over them.
        small = os.path.join(work, "small")
        gs_t, gifsicle_t = [], []
        have_gifsicle = shutil.which("gifsicle") is not None
        for _ in range(max(3, runs // 2)):
            shutil.rmtree(small, ignore_errors=True)
            os.makedirs(small)
            for i in range(files):
                with open(os.path.join(small, "f%05d.gif" % i), "wb") as f:
                    f.write(small_gif(i))
            names = sorted(os.listdir(small))
            if have_gifsicle:
                gifsicle_t.append(timed(["gifsicle", "--no-comments", "-b"] + names, cwd=small))
                for i in range(files):
                    with open(os.path.join(small, "f%05d.gif" % i), "wb") as f:
                        f.write(small_gif(i))
            gs_t.append(timed([gs, "--strip", small]))
        many_rss = peak_rss_kib([gs, "--strip", small])
        rows.append(("--strip over %d small files" % files, statistics.median(gs_t),
                     "gifsicle --no-comments -b", statistics.median(gifsicle_t) if gifsicle_t else
                     float("nan"), many_rss, "at least 10x faster than gifsicle"))
    finally:
        if not a.dir:
            shutil.rmtree(work, ignore_errors=True)

    lines = ["# Machine writes, measured", "",
             "Measured %s on %d cores (%s); %s mode; medians of alternated runs; files page-cached. "
             "gifscrib syncs every file it changes (and the directory of a replaced one); cp, cat "
             "and gifsicle do not." % (time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime()),
                                        os.cpu_count(), os.uname().release,
                                        "quick" if a.quick else "full"), "",
             "| row | gifscrib | against | its time | ratio | peak RSS | target |",
             "|---|---|---|---|---|---|---|"]
    for name, t, peer, pt, rss, target in rows:
        ratio = t / pt if pt == pt and pt > 0 else float("nan")
        lines.append("| %s | %.1f ms | %s | %.1f ms | %.2fx | %.1f MiB | %s |" %
                     (name, t * 1000, peer, pt * 1000, ratio, rss / 1024, target))
    text = "\n".join(lines) + "\n"
    print(text)
    with open(a.results, "w") as f:
        f.write(text)


def human(n):
    return "%d GiB" % (n >> 30) if n >= (1 << 30) else "%d MiB" % (n >> 20)


if __name__ == "__main__":
    main()
