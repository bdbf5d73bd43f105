#!/usr/bin/python3
"""Lists every comment of every GIF file of a directory tree on a Dask distributed cluster.

The names of the tree's GIF files (in the order `gifscrib --list -r` lists them) are cut
into partitions; each worker pipes its partition, NUL-separated, into
`gifscrib --list --files-from - -0` and hands back the JSON Lines; the records are gathered
in input order into one file and into a pandas DataFrame (one row per file, and one per
comment).

usage: dask_list.py TREE OUT.jsonl [--scheduler ADDRESS | --local-workers N]
                    [--partitions N] [--gifscrib PATH]

Without --scheduler a LocalCluster of N worker processes (default 2) is started. gifscrib
must be installed on every worker (or named with --gifscrib, a path valid on each).
"""
import argparse
import json
import os
import subprocess
import sys

import dask.bag
import pandas
from dask.distributed import Client, LocalCluster


def gif_names(tree):
    """The GIF files under tree as `gifscrib --list -r` takes them: each directory's entries
    in byte order of their names, a subdirectory's files at its place, no directory link
    followed, names ending in .gif in any case."""
    entries = sorted(os.scandir(tree), key=lambda e: os.fsencode(e.name))
    for entry in entries:
        if entry.is_dir(follow_symlinks=False):
            yield from gif_names(entry.path)
        elif entry.name.lower().endswith(".gif") and entry.is_file():
            yield entry.path


def list_partition(names, gifscrib):
    """The JSON Lines of one partition's files, one run of gifscrib on the worker."""
    names = list(names)
    if not names:
        return []
    run = subprocess.run([gifscrib, "--list", "--files-from", "-", "-0", "--quiet"],
                         input=b"".join(os.fsencode(n) + b"\0" for n in names),
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)
    if run.returncode not in (0, 1):  # 1: some file unreadable or no GIF, still listed
        raise RuntimeError("gifscrib: " + run.stderr.decode(errors="replace").strip())
    return run.stdout.decode("utf-8").splitlines()


def list_tree(client, tree, partitions, gifscrib):
    """Every record of the tree's GIF files, in input order (the partitions keep theirs)."""
    names = list(gif_names(tree))
    bag = dask.bag.from_sequence(names, npartitions=max(1, min(partitions, len(names) or 1)))
    return client.compute(bag.map_partitions(list_partition, gifscrib)).result()


def frames_of(lines):
    """The records as DataFrames: one row per file, and one row per comment."""
    records = [json.loads(line) for line in lines]
    files = pandas.DataFrame.from_records(
        [{k: v for k, v in r.items() if k not in ("comments", "extensions", "warnings")} |
         {"comment_count": len(r["comments"])} for r in records])
    comments = pandas.json_normalize(records, record_path="comments", meta=["file", "status"])
    return files, comments


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("tree")
    parser.add_argument("out")
    parser.add_argument("--scheduler")
    parser.add_argument("--local-workers", type=int, default=2)
    parser.add_argument("--partitions", type=int, default=16)
    parser.add_argument("--gifscrib", default="gifscrib")
    args = parser.parse_args()
    cluster = None
    if args.scheduler:
        client = Client(args.scheduler)
    else:
        cluster = LocalCluster(n_workers=args.local_workers, threads_per_worker=1,
                               processes=True, dashboard_address=None)
        client = Client(cluster)
    try:
        lines = list_tree(client, args.tree, args.partitions, args.gifscrib)
    finally:
        client.close()
        if cluster is not None:
            cluster.close()
    with open(args.out, "w", encoding="utf-8") as out:
        for line in lines:
            out.write(line + "\n")
    files, comments = frames_of(lines)
    print("%d files, %d comments, %d not listed" %
          (len(files), len(comments), int((~files["status"].isin(["ok", "damaged"])).sum())),
          file=sys.stderr)


if __name__ == "__main__":
    main()
