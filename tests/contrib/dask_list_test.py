#!/usr/bin/python3
"""The Dask example over a tree of a few hundred GIF files on a LocalCluster of two worker
processes gives exactly the records of one direct `gifscrib --list -r` run, in the same
order, and DataFrames with a row per file and per comment.

usage: dask_list_test.py GIFSCRIB CONTRIB_DIR
"""
import os
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, sys.argv[2])
import dask_list  # noqa: E402
from dask.distributed import Client, LocalCluster  # noqa: E402


def gif(comments, frames=1):
    """A small GIF: a 1x1 screen, the comments before the first frame, frames 1x1 images."""
    out = b"GIF89a" + struct.pack("<HHBBB", 1, 1, 0, 0, 0)
    for text in comments:
        out += b"\x21\xfe"
        for i in range(0, len(text), 255):
            piece = text[i:i + 255]
            out += bytes([len(piece)]) + piece
        out += b"\x00"
    for _ in range(frames):
        out += b"\x2c" + struct.pack("<HHHHB", 0, 0, 1, 1, 0) + b"\x02\x02\x44\x01\x00"
    return out + b"\x3b"


def make_tree(root):
    for d in range(6):
        sub = os.path.join(root, "dir%d" % d, "inner" if d % 2 else "")
        os.makedirs(sub, exist_ok=True)
        for i in range(50):
            texts = [("file %d of %d" % (i, d)).encode()] + [bytes([i % 256, 0xFF])] * (i % 3)
            with open(os.path.join(sub, "g%03d.gif" % i), "wb") as f:
                f.write(gif(texts, frames=1 + i % 2))
    with open(os.path.join(root, "dir0", "broken.gif"), "wb") as f:
        f.write(b"not a gif at all")
    os.symlink("..", os.path.join(root, "dir1", "loop"))


def main():
    gifscrib = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as root:
        make_tree(root)
        direct = subprocess.run([gifscrib, "--list", "-r", root], stdout=subprocess.PIPE,
                                check=False).stdout.decode().splitlines()
        assert len(direct) == 301, len(direct)
        cluster = LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                               dashboard_address=None)
        client = Client(cluster)
        try:
            distributed = dask_list.list_tree(client, root, 7, gifscrib)
        finally:
            client.close()
            cluster.close()
        assert distributed == direct, "the cluster's records differ from the direct run's"
        files, comments = dask_list.frames_of(distributed)
        assert len(files) == 301
        assert len(comments) == sum(1 + i % 3 for i in range(50)) * 6
        assert (files["status"] == "not-gif").sum() == 1
    print("dask example: 301 records, as the direct run")


if __name__ == "__main__":
    main()
