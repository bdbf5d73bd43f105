#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/.

The seeds are the kinds of file the tests build byte by byte, the bundled sample and the
real-world GIFs of tests/data/gif-corpus/ (copied, so the corpora stand on their own).
Run it again after changing a target's input format; it replaces the seed files it
writes and leaves findings that were added by hand alone.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
REAL = os.path.join(ROOT, "tests", "data", "gif-corpus")
MAX_REAL = 30000  # real-world files above this size stay out of the corpora


def header(sig=b"GIF89a"):
    return sig + bytes([1, 0, 1, 0, 0, 0, 0])


def image():
    return bytes([0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 1, 0])


def comment(text):
    out = bytearray(b"\x21\xfe")
    for at in range(0, len(text), 255):
        part = text[at:at + 255]
        out.append(len(part))
        out += part
    out.append(0)
    return bytes(out)


def blocks(*parts):
    out = bytearray(b"\x21\xfe")
    for part in parts:
        out.append(len(part))
        out += part
    out.append(0)
    return bytes(out)


def image_with(data):
    """A 1x1 image whose LZW data is these bytes, in sub-blocks of 255."""
    out = bytearray([0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2])
    for at in range(0, len(data), 255):
        part = data[at:at + 255]
        out.append(len(part))
        out += part
    out.append(0)
    return bytes(out)


# Image data that holds a 0x21 0xFE pair whose supposed sub-blocks end as a comment's do.
PHANTOM = image_with(b"\x07" * 10 + b"\x21\xfe\x01\x41\x00" + b"\x07" * 30)
LONG_CUT = image_with(b"\x07" * 10 + b"\x21\xfe\x01\x41\x00" + b"\x07" * 3000)[:1500]

EMPTY = b"\x21\xfe\x00\x00"
TRAILER = b"\x3b"

# Whole files, as the tests build them.
FILES = {
    "one-comment": header() + image() + comment(b"Hello") + TRAILER,
    "no-comment": header() + image() + TRAILER,
    "gif87a": header(b"GIF87a") + image() + TRAILER,
    "empty-form": header() + image() + EMPTY + TRAILER,
    "blank-comment": header() + image() + comment(b" \r\n\t\x07\x08\x1a") + TRAILER,
    "three-comments": header() + comment(b"first") + image() + comment(b"second") + comment(b"third") + TRAILER,
    "eleven-comments": header() + b"".join(comment(b"c%d" % i) for i in range(11)) + TRAILER,
    "after-trailer": header() + image() + TRAILER + comment(b"behind") + TRAILER,
    "before-trailer-filler": header() + image() + comment(b"x") + b"\x00\x00" + TRAILER + b"\x1a\x00\x1a",
    "abnormal-end-zeros": header() + image() + comment(b"x") + b"\x00\x00\x00",
    "abnormal-end-stray": header() + image() + comment(b"x") + b"\x00\x00\x41",
    "stray-then-more": header() + image() + comment(b"x") + b"\x41\x42" + TRAILER,
    "invalid-zero-inside": header() + b"\x21\xfe\x05ab\x00cd\x00" + image() + TRAILER,
    "zero-as-last-data": header() + b"\x21\xfe\x03ab\x00\x00" + image() + TRAILER,
    "run-of-introducers": header() + b"\x21\x21\x21" + comment(b"x")[1:] + TRAILER,
    "pair-in-image-data": header() + bytes([0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 4, 0x21, 0xFE, 1, 0]) + image() + TRAILER,
    "pair-inside-comment": header() + comment(b"a\x21\xfe\x01b\x00\x00") + TRAILER,
    "long-comment": header() + comment(b"a" * 600) + TRAILER,
    "multi-subblock": header() + blocks(b"one\r\n", b"two\r", b"\nthree\t4") + TRAILER,
    "empty-final-subblock": header() + blocks(b"text", b"") + TRAILER,
    "cut-short": header() + b"\x21\xfe\x10abc",
    "tiny-6": b"GIF89a",
    "tiny-8": b"GIF89a\x21\xfe",
    # Where the blocks are: pairs inside image data, binary comments, the layouts that
    # embedding leaves, and blocks that cannot be followed.
    "phantom-in-image": header() + PHANTOM + comment(b"real") + TRAILER,
    "phantom-after-comment": header() + comment(b"real") + PHANTOM + TRAILER,
    "binary-comment": header() + blocks(b"a\x00b", b"\x00") + image() + TRAILER,
    "standard-empty-comment": header() + b"\x21\xfe\x00" + image() + TRAILER,
    "after-trailer-placement": header() + image() + b"\x00" + comment(b"x") + b"\x00" + comment(b"y") + TRAILER,
    "stray-then-blocks": header() + comment(b"one") + b"\x41" + comment(b"two") + PHANTOM + comment(b"three") + TRAILER,
    "cut-short-image": header() + LONG_CUT + comment(b"end") + TRAILER,
    "colour-table-past-end": b"GIF89a" + bytes([1, 0, 1, 0, 0x87, 0, 0]) + comment(b"x") + TRAILER,
}

# Comment texts for the loader and the preview: line ends, tabs, bells, backspaces,
# wrapping, runs of CR, control and code page 437 bytes.
TEXTS = {
    "crlf": b"abc\r\ndef\r\n",
    "cr-cr": b"abc\r\rd",
    "lf-cr": b"abc\n\rd",
    "tabs": b"\ta\tbb\tccc\t" * 12,
    "bell-bs": b"ding\x07\x07 back\x08\x08space",
    "wrap": b"x" * 81 + b"\ry" + b"z" * 170 + b"\r\n",
    "cr-after-wrap": b"w" * 80 + b"\r\rafter",
    "many-lines": b"\n" * 720,
    "cp437": bytes(range(0x80, 0x100)),
    "controls": bytes(range(0, 0x20)) + b"\x1b[2J\x9b31m\x7f",
    "ten-lines": b"line\r\n" * 12,
    "long-line": b"q" * 300,
}


def real_files():
    out = {}
    for name in sorted(os.listdir(REAL)):
        path = os.path.join(REAL, name)
        if name.lower().endswith(".gif") and os.path.getsize(path) <= MAX_REAL:
            with open(path, "rb") as f:
                out["real-" + name[:-4]] = f.read()
    return out


def sample():
    with open(os.path.join(ROOT, "samples", "SAMPLE.GIF"), "rb") as f:
        return {"sample": f.read()}


def write(target, seeds):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def body(text):
    """What follows "GIF89a" 0x21 0xFE: the sub-blocks of text, its terminator, a trailer."""
    return comment(text)[2:] + TRAILER


def main():
    gifs = dict(FILES)
    gifs.update(sample())
    gifs.update(real_files())

    search = {name: b"\x00\x00\x00" + data for name, data in gifs.items()}
    # Padded so that the comments straddle the chunk seams of both searches.
    search["seam-forward"] = bytes([0x80 | 0x27, 0xF7, 0]) + FILES["three-comments"]
    search["seam-backward"] = bytes([0x80 | 0x28, 0x00, 255]) + FILES["one-comment"]
    search["seam-middle"] = bytes([0x80 | 0x50, 0x01, 128]) + FILES["eleven-comments"]
    write("search", search)

    loader = {}
    for i, (name, text) in enumerate(TEXTS.items()):
        start = [0, 3, 5, 690, 650][i % 5]
        loader[name] = bytes([i * 37 % 256, start >> 8, start & 0xFF]) + body(text)
    for name in ("sample", "three-comments", "eleven-comments", "real-multiple_comments"):
        if name in gifs:
            loader[name] = b"\x00\x00\x02" + gifs[name]
    write("line_loader", loader)

    preview = {}
    for i, (name, text) in enumerate(TEXTS.items()):
        preview[name] = bytes([(ord("n") << 1) | (i & 1)]) + body(text)
    for name in ("sample", "three-comments", "real-multiple_comments"):
        if name in gifs:
            preview[name] = bytes([ord("n") << 1]) + gifs[name]
    write("removal_preview", preview)

    lines = [
        "", "?", "/?", "*mzk*", "pic", "PIC.GIF", "art", "other", "empty", "dir.gif", "missing",
        "pic /x", "pic /x2", "pic /v /m", "pic /va /m", "pic /r", "pic /rx", "pic /r3",
        "pic /b/c/v2", "pic /87 /b", "pic /89 /c", "/a", "/a sub", "sub /a", "/a pic",
        'pic "hello world"', 'pic "a   b" /s2 /e-', 'pic "x" /t+', 'pic "x" /t- /e3',
        'pic "unclosed', 'pic ""', 'pic "x" notes', "pic notes", "pic notes.txt /s",
        "pic readme /e", "notes pic", "pic sub\\inner", "sub\\inner /v", "pic sub\\text",
        "pic /v /v2", "pic /x /x1", "pic /s /s", "pic /e /e2", "pic /t+ /t-", "pic /q",
        "pic /", "pic/v", "pic " + "n" * 100, 'pic "' + "w " * 80 + '"',
    ]
    write("command_line", {"line-%02d" % i: s.encode() for i, s in enumerate(lines)})
    # Words separated by NUL bytes: host paths, which stay whole and are never switches.
    words = [
        ["SUB/INNER.GIF"], ["SUB/INNER.GIF", "/v"], ["my pic.gif"], ["/x", "my pic.gif"],
        ["/a", "SUB/"], ["SUB", "/a"], ["SUB/", "/A"], ["pic", "SUB/Text.txt"],
        ["SUB/INNER.GIF", "SUB/Text.txt", "/s2"], ["pic", "SUB/"], ["SUB/none.gif"],
        ["pic", '"see', "SUB/INNER.GIF", 'here"'], ["./PIC.GIF", "/b/c/x"],
        ["DIR.GIF/", "pic"], ["SUB/INNER.GIF", "pic"], ["/b", "my pic.gif", "a b"],
    ]
    write("command_line", {"host-%02d" % i: b"\0".join(w.encode() for w in ws)
                           for i, ws in enumerate(words)})

    keys = {
        "letters": b"aZ9 q\r\n\t\x7f\x08\x00\x1a",
        "cursor-keys": b"\x1b[A\x1b[B\x1b[C\x1b[D\x1bOA\x1bOD\x1b[H\x1b[F\x1bOH",
        "vt220-keys": b"\x1b[1~\x1b[2~\x1b[3~\x1b[4~\x1b[5~\x1b[6~\x1b[7~\x1b[8~",
        "modifiers": b"\x1b[1;2A\x1b[1;5D\x1b[6;2~\x1b[15;5~\x1bO2A",
        "function-keys": b"\x1bOP\x1b[15~\x1b[24~\x1b[[A\x1b[[E",
        "answers-and-mouse": b"\x1b[12;40R\x1b[<0;12;5M\x1b[?1;2c",
        "alt-and-escapes": b"\x1bx\x1b\x1b\x1b\r\x1b[\x1b[1;",
        "utf-8": "é╔☺€".encode() + b"\xc3(\x80\xe2\x95",
        "long-sequence": b"\x1b[" + b"1;" * 20 + b"A",
    }
    write("key_decoder", {name: bytes([i * 41 % 256]) + data for i, (name, data) in enumerate(keys.items())})

    def ops(*parts):
        return b"".join(parts)

    def text(t):
        return bytes([0, len(t)]) + t

    RENDER, LINE_END, CLEAR, ENTER, LEAVE, LEAVE_SHOWN = b"\x08", b"\x01", b"\x04", b"\x0a", b"\x0b", b"\x8b"
    screens = {
        "text-and-render": bytes([72, 23]) + ops(text(b"Hello, world"), RENDER, LINE_END, text(b"\x07\x1b[2J\x9b\x00"), RENDER),
        "scroll": bytes([72, 2]) + ops(*[text(b"row %d" % i) + LINE_END for i in range(8)], RENDER),
        "wrap-at-last-column": bytes([2, 3]) + ops(text(b"x" * 30), RENDER, text(b"y" * 20), RENDER),
        "attributes": bytes([72, 23]) + ops(b"\x05\x1e", text(b"yellow on blue"), b"\x05\x8f", text(b"blink"), CLEAR, RENDER),
        "cursor-shapes": bytes([72, 23]) + ops(b"\x06\x20\x0e", RENDER, b"\x06\x00\x0f", RENDER, b"\x06\x0d\x0e", RENDER),
        "viewer-screen": bytes([72, 23]) + ops(text(b"before"), RENDER, ENTER, CLEAR, text(b"page"), b"\x06\x20\x00", RENDER,
                                                 b"\x06\x0d\x0e", LEAVE_SHOWN, RENDER),
        "video-memory": bytes([72, 23]) + ops(b"\x07\x00\x05\x41\x70", b"\x07\x00\x06\x00\x00", RENDER, b"\x02\x05\x03\x03", RENDER),
        "leave-unshown": bytes([10, 4]) + ops(text(b"main"), ENTER, text(b"alt"), LEAVE, RENDER),
    }
    write("cell_renderer", screens)


if __name__ == "__main__":
    sys.exit(main())
