#!/usr/bin/env python3
"""Turns what bench/run measured into one table on the terminal and bench/RESULTS.md.

usage: report.py OUT_DIR RESULTS_FILE
OUT_DIR holds manifest.tsv (task, role, tool, hyperfine JSON, status), rss.tsv (tool, KiB),
transcripts.tsv (task, exit code, last line), meta.tsv (key, value...) and alternated.tsv
(task, median ratio to cat in alternation, medians of both, pairs).
"""
import json
import os
import sys

TASKS = {
    "count": "count the comments of BIG.GIF",
    "count-real": "count the comments of REAL.GIF (chance pairs at the real rate)",
    "count-254": "count the comments of REAL254.GIF (chance pairs, 254-byte sub-blocks)",
    "last": "read the last comment of BIG.GIF",
    "last-real": "read the last comment of REAL.GIF",
    "last-254": "read the last comment of REAL254.GIF",
    "embed": "embed a short comment into a copy of BIG.GIF",
    "remove": "remove the last comment of a copy of BIG.GIF",
    "dir": "count the comments of every file in MANY/",
}


def rows(path):
    with open(path, encoding="utf-8") as f:
        return [line.rstrip("\n").split("\t") for line in f if line.strip()]


def seconds(value):
    if value is None:
        return "-"
    if value < 1:
        return "%.1f ms" % (value * 1000)
    return "%.2f s" % value


def ratio(a, b):
    if a is None or b is None or b <= 0:
        return "-"
    return "%.2fx" % (a / b)


def load(out):
    timings = []
    for task, role, tool, path, status in rows(os.path.join(out, "manifest.tsv")):
        median = None
        runs = 0
        if status == "ok" and os.path.exists(path):
            result = json.load(open(path))["results"][0]
            median = result["median"]
            runs = len(result["times"])
        timings.append({"task": task, "role": role, "tool": tool, "median": median,
                        "runs": runs, "status": status})
    meta = {"version": []}
    for fields in rows(os.path.join(out, "meta.tsv")):
        if fields[0] == "version":
            meta["version"].append((fields[1], fields[2] if len(fields) > 2 else ""))
        else:
            meta[fields[0]] = fields[1] if len(fields) > 1 else ""
    rss = rows(os.path.join(out, "rss.tsv"))
    transcripts = rows(os.path.join(out, "transcripts.tsv"))
    path = os.path.join(out, "alternated.tsv")
    meta["alternated"] = {r[0]: float(r[1]) for r in rows(path) if len(r) > 1 and r[1]} \
        if os.path.exists(path) else {}
    return timings, meta, rss, transcripts


def failures(timings):
    return ["%s, %s: %s" % (t["task"], t["tool"], t["status"]) for t in timings if t["median"] is None]


def table(timings):
    """The rows (task, tool, median, vs gifscrib, vs floor, runs or "failed")."""
    out = []
    for task in TASKS:
        mine = [t for t in timings if t["task"] == task]
        ours = next((t["median"] for t in mine if t["role"] == "gifscrib"), None)
        floor = next((t["median"] for t in mine if t["role"] == "floor"), None)
        for t in mine:
            note = str(t["runs"]) if t["median"] is not None else "failed"
            out.append((task, t["tool"], seconds(t["median"]), ratio(t["median"], ours),
                        ratio(t["median"], floor), note))
    return out


def median_of(timings, task, role=None, tool=None):
    for t in timings:
        if t["task"] == task and (role is None or t["role"] == role) and (tool is None or t["tool"] == tool):
            return t["median"]
    return None


def figures(timings, rss, meta):
    """The targets, each a ratio to a floor measured in the same run (or a fixed bound where
    no floor applies): (figure, target, measured, met)."""
    out = []

    def check(figure, target, measured, met):
        out.append((figure, target, measured, "-" if met is None else ("met" if met else "missed")))

    alternated = meta.get("alternated", {})

    def against_floor(task, most):
        # Judged by the ratio measured in alternation where there is one; the ratio of the
        # two medians above is shown beside it.
        ours = median_of(timings, task, "gifscrib")
        floor = median_of(timings, task, "floor")
        medians = ratio(ours, floor)
        value = alternated.get(task)
        if value is None:
            check("%s: gifscrib / cat" % task, "at most %.2fx" % most, medians,
                  None if ours is None or floor is None else ours <= most * floor)
        else:
            check("%s: gifscrib / cat" % task, "at most %.2fx" % most,
                  "%.2fx (medians: %s)" % (value, medians), value <= most)

    for task in ("count", "count-real", "count-254"):
        against_floor(task, 1.15)
    for task in ("last", "last-real", "last-254"):
        against_floor(task, 1.25)
    for task in ("embed", "remove"):
        value = median_of(timings, task, "gifscrib")
        check("%s: gifscrib median" % task, "under 20 ms", seconds(value),
              None if value is None else value < 0.020)
    # Removing the last comment is a last-comment operation: it walks the whole file.
    against_floor("remove", 1.25)
    against_floor("dir", 0.30)
    ours = median_of(timings, "dir", "gifscrib")
    gifsicle = median_of(timings, "dir", tool="gifsicle -I (every file)")
    check("dir: gifsicle / gifscrib", "at least 5x", ratio(gifsicle, ours),
          None if ours is None or gifsicle is None else gifsicle >= 5 * ours)
    peak = next((int(k) for tool, k in rss if tool == "gifscrib BIG.GIF" and k), None)
    check("count: gifscrib peak RSS", "at most 4096 KiB", "-" if peak is None else "%d KiB" % peak,
          None if peak is None else peak <= 4096)
    peak = next((int(k) for tool, k in rss if tool == "gifscrib /a MANY" and k), None)
    check("dir: gifscrib peak RSS", "at most 16384 KiB", "-" if peak is None else "%d KiB" % peak,
          None if peak is None else peak <= 16384)
    sent = meta.get("terminal", "")
    check("count: bytes sent to the terminal", "at most 65536", sent or "-",
          None if not sent else int(sent) <= 65536)
    return out


def peers(timings):
    """Results beside the targets: how many times a peer's median is gifscrib's, per task
    (they move with the peers' own speed on each machine)."""
    out = []
    for task in TASKS:
        ours = median_of(timings, task, "gifscrib")
        for t in timings:
            if t["task"] == task and t["role"] == "peer":
                out.append((task, t["tool"], ratio(t["median"], ours)))
    return out


def markdown(header, body):
    lines = ["| " + " | ".join(header) + " |", "|" + "|".join("---" for _ in header) + "|"]
    lines += ["| " + " | ".join(c.replace("|", "\\|") for c in row) + " |" for row in body]
    return "\n".join(lines)


def plain(header, body):
    widths = [max(len(str(r[i])) for r in [header] + body) for i in range(len(header))]
    fmt = "  ".join("%-" + str(w) + "s" for w in widths)
    return "\n".join([fmt % tuple(header), fmt % tuple("-" * w for w in widths)] +
                     [fmt % tuple(r) for r in body])


def main():
    out, results = sys.argv[1], sys.argv[2]
    timings, meta, rss, transcripts = load(out)
    header = ("task", "tool", "median", "vs gifscrib", "vs floor", "runs")
    body = table(timings)
    print()
    print(plain(header, body))
    for line in failures(timings):
        print(line)
    goals = figures(timings, rss, meta)
    print()
    print(plain(("figure", "target", "measured", ""), goals))
    beside = peers(timings)
    print()
    print(plain(("task", "peer", "peer / gifscrib"), beside))

    doc = ["# Benchmark results", ""]
    if meta.get("note"):
        doc += ["> " + meta["note"], ""]
    doc += [
        "Measured %s on %s of the machine's %s cores (%s, %s of memory, Linux %s), %s mode; "
        "load average %s." % (
            meta.get("date"), meta.get("cores"), meta.get("machine cores", "?"), meta.get("cpu"),
            meta.get("memory"), meta.get("kernel"), meta.get("mode"), meta.get("load", "?")),
        "",
        "- %s" % meta.get("big"),
        "- %s" % meta.get("real", "-"),
        "- %s" % meta.get("real254", "-"),
        "- %s" % meta.get("many"),
        "- Medians of %s runs (the runs column), after one warm-up run where no fresh copy is "
        "made, with hyperfine on page-cached files, without a shell "
        "and without a controlling terminal (gifscrib keeps its screen in memory and writes it to "
        "standard error, which hyperfine discards). Embedding and removal work on a fresh copy "
        "of BIG.GIF for every run, written and synced before the timing starts." % meta.get("runs"),
        "- The floor of each task is a plain read of its input (`cat`); \"vs floor\" is the median "
        "over the floor's median, \"vs gifscrib\" the median over gifscrib's. Rows marked ref: are "
        "reference programs (bench/scanref.cpp) for what reading and searching cost on this machine.",
        "",
    ]
    for task, title in TASKS.items():
        part = [r[1:] for r in body if r[0] == task]
        if part:
            doc += ["## %s: %s" % (task, title), "", markdown(header[1:], part), ""]
            doc += ["- " + line.split(", ", 1)[1] for line in failures(timings) if line.startswith(task + ",")]
            if doc[-1] != "":
                doc.append("")
    doc += ["## Figures to reach", "",
            "Each against a floor measured in the same run: `cat` of the same input (a plain "
            "read from the page cache), timed in alternation with gifscrib (the median of the "
            "ratios of 15 pairs, 5 for the removal; which of the two goes first changes every "
            "pair) so that a load that drifts weighs on both alike; the ratio of the two "
            "medians in the tables above is given beside it. Embedding reads and writes a few kilobytes and has no "
            "floor of its own, so its bound is fixed. Removing the last comment has the fixed "
            "bound too, and, as a last-comment operation that walks the file's blocks to its "
            "end, the bound against cat.", "",
            markdown(("figure", "target", "measured", ""), goals), ""]
    doc += ["## Beside them: the peers", "",
            "How many times as long each peer takes as gifscrib for the same task. These move "
            "with the peers' own speed on each machine; they are results, not targets.", "",
            markdown(("task", "peer", "peer / gifscrib"), beside), ""]
    doc += ["## Peak resident memory", "",
            "`/usr/bin/time -v`, maximum resident set size; counting the comments of BIG.GIF "
            "unless the row names another task.", "",
            markdown(("tool", "peak RSS"), [(t, (k + " KiB") if k else "-") for t, k in rss]), ""]
    sent = meta.get("terminal") or "not measured"
    doc += ["## Terminal output while counting the comments of BIG.GIF", "",
            "Bytes that the pseudo-terminal of `script` received from `gifscrib BIG.GIF` "
            "(80 x 25, no key pressed): %s." % sent, ""]
    doc += ["## What gifscrib printed last in each task", "",
            markdown(("task", "exit code", "last line"),
                     [(t[0], t[1], "`%s`" % t[2] if len(t) > 2 and t[2] else "(nothing)")
                      for t in transcripts]), ""]
    doc += ["## Tool versions", ""] + ["- %s: %s" % v for v in meta["version"]] + [""]
    doc += ["Run it again with `bench/run` (1 GiB, 10,000 files, about a quarter of an hour) or "
            "`bench/run --quick` (64 MiB, 1,000 files, under a minute once built).", ""]
    with open(results, "w", encoding="utf-8") as f:
        f.write("\n".join(doc))
    print("\nwritten to %s" % results)


if __name__ == "__main__":
    main()
