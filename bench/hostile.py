#!/usr/bin/env python3
"""Writes the hostile GIF files of the benchmark: shapes of bytes where the comment
searches must take every 0x21 0xFE pair as a possible comment and follow its sub-blocks.

usage: hostile.py SHAPE FILE SIZE
SHAPE is one of
  nested    an image cut short by the end of the file whose data is sub-blocks of
            02 21 FE: every pair in it starts a valid comment, each holding the next
            ones, all ending at one terminator near the end
  chain     a file whose trailer is followed by 21 FE and one chain of 255-byte
            sub-blocks that runs past the end; every sub-block starts with a pair whose
            first sub-block leads into the chain
  flood     a file whose trailer is followed by 21 FE 01 repeated
SIZE takes the suffixes K, M and G (powers of 1024). Prints what was written.
"""
import sys

HEADER = b"GIF89a" + bytes([1, 0, 1, 0, 0x00, 0, 0])  # no global colour table
# A 1x1 image: descriptor, LZW code size 2, one sub-block, the terminator.
SMALL_IMAGE = bytes([0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0x00, 0x02, 0x02, 0x4C, 0x01, 0x00])
TRAILER = b"\x3B"
PIECE = 1 << 20


def parse_size(text):
    units = {"K": 1 << 10, "M": 1 << 20, "G": 1 << 30}
    unit = units.get(text[-1:].upper(), 1)
    return int(text[:-1] if unit != 1 else text) * unit


def write_repeated(out, unit, count):
    """Writes unit count times, in pieces of about a MiB."""
    per_piece = max(1, PIECE // len(unit))
    block = unit * per_piece
    while count >= per_piece:
        out.write(block)
        count -= per_piece
    out.write(unit * count)


def nested(out, size):
    # Image sub-blocks of 254 data bytes: 84 times 02 21 FE, then 02 21. The size byte
    # of the next sub-block (FE) completes the pair, and the 02 after it goes on, so the
    # chains of 02 sub-blocks run straight across the image's own size bytes.
    head = HEADER + bytes([0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0x00, 0x02])
    sub_block = bytes([0xFE]) + bytes([0x02, 0x21, 0xFE]) * 84 + bytes([0x02, 0x21])
    tail = bytes([0xFE]) + bytes([0x02, 0x21, 0xFE]) * 10 + bytes([0x00, 0x3B])
    count = max(1, (size - len(head) - len(tail)) // len(sub_block))
    out.write(head)
    write_repeated(out, sub_block, count)
    # The last sub-block says 254 bytes and the file ends sooner: the image is cut short.
    # The 00 where the next 02 would stand ends every chain, and a trailer follows it.
    out.write(tail)
    return "%d sub-blocks of 02 21 FE, %d pairs, all valid comments" % (count + 1,
                                                                         85 * count + 10)


def chain(out, size):
    head = HEADER + SMALL_IMAGE + TRAILER + bytes([0x21, 0xFE])
    sub_block = bytes([0xFF, 0x21, 0xFE, 0xFC]) + b"A" * 252
    count = max(1, (size - len(head)) // len(sub_block))
    out.write(head)
    write_repeated(out, sub_block, count)
    # A last size byte that promises more than the file holds.
    out.write(bytes([0xFF]) + b"A" * 16)
    return "a chain of %d sub-blocks behind the trailer, cut short; %d pairs" % (count + 1,
                                                                                 count + 1)


def flood(out, size):
    head = HEADER + SMALL_IMAGE + TRAILER
    count = max(1, (size - len(head)) // 3)
    out.write(head)
    write_repeated(out, bytes([0x21, 0xFE, 0x01]), count)
    return "21 FE 01 %d times behind the trailer" % count


SHAPES = {"nested": nested, "chain": chain, "flood": flood}


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in SHAPES:
        sys.stderr.write(__doc__)
        sys.exit(2)
    with open(sys.argv[2], "wb") as out:
        print(SHAPES[sys.argv[1]](out, parse_size(sys.argv[3])))


if __name__ == "__main__":
    main()
