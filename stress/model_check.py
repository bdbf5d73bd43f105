"""The model held to the documented examples of the program's file effects, so that a
slip in the model shows here and not as a disagreement blamed on the program.

    model_check.py        prints each failing example; exit code 1 if any
"""

import sys

import model

SCREEN = b"GIF89a\x02\x00\x02\x00\x00\x00\x00"
IMAGE = b"\x2c" + bytes(8) + b"\x00\x02\x02\x4c\x01\x00"  # ends in its terminator 0x00
GIF = SCREEN + IMAGE + b"\x3b"
NAME = "PIC.GIF"


def embed(gif, files=None, **switches):
    op = model.Op(**switches)
    out, _ = model.run_once(dict(files or {}, **{NAME: gif}), NAME, op, None)
    return out[NAME]


def text_op(**kw):
    return dict(text_kind="file", text_name="T.TXT", **kw)


def sub_blocks(*parts):
    return b"".join(bytes([len(p)]) + p for p in parts)


def cases():
    head = SCREEN + IMAGE
    abc = b"\x21\xfe\x03abc\x00\x3b"
    yield "a quoted text over the trailer", embed(GIF, text_kind="quote", quoted="abc"), head + abc
    yield ("/t+: one 0x00 where the trailer was", embed(GIF, text_kind="quote", quoted="abc",
                                                         after=True), head + b"\x00" + abc)
    spare = head + b"\x00\x3b"
    yield ("/t-: a spare 0x00 before the trailer taken",
           embed(spare, text_kind="quote", quoted="abc", before=True), head + abc)
    yield ("/t- where the last block ends before the trailer: nothing",
           embed(GIF, text_kind="quote", quoted="abc", before=True), GIF)
    yield ("an 87a file becomes 89a", embed(GIF[:4] + b"7" + GIF[5:], text_kind="quote",
                                            quoted="abc"), head + abc)
    yield ("/s2 /e1", embed(GIF, text_kind="quote", quoted="abc", start_lines=2,
                            start_switches=1, end_lines=1, end_switches=1),
           head + b"\x21\xfe\x09\r\n\r\nabc\r\n\x00\x3b")
    t255 = bytes(range(1, 256))
    yield ("a text file of 255 bytes: a full sub-block and an empty final one",
           embed(GIF, {"T.TXT": t255}, **text_op()),
           head + b"\x21\xfe\xff" + t255 + b"\x00\x00\x3b")
    t600 = bytes(0x41 + i % 26 for i in range(600))
    yield ("a text file of 600 bytes", embed(GIF, {"T.TXT": t600}, **text_op()),
           head + b"\x21\xfe" + sub_blocks(t600[:255], t600[255:510], t600[510:]) + b"\x00\x3b")
    yield ("a text file of 600 bytes with /s1",
           embed(GIF, {"T.TXT": t600}, **text_op(start_lines=1, start_switches=1)),
           head + b"\x21\xfe" + sub_blocks(b"\r\n" + t600[:253], t600[253:508], t600[508:])
           + b"\x00\x3b")
    t100 = bytes(0x61 + i % 26 for i in range(97)) + b"\r\n\x1a"
    yield ("/e- on a text ending in CR LF 0x1A",
           embed(GIF, {"T.TXT": t100}, **text_op(trim_end=True)),
           head + b"\x21\xfe\x61" + t100[:97] + b"\x00\x3b")
    yield ("/e2 on the same text", embed(GIF, {"T.TXT": t100},
                                         **text_op(end_lines=2, end_switches=1)),
           head + b"\x21\xfe\x65" + t100[:97] + b"\r\n\r\n\x00\x3b")
    yield ("0x00 in a text file stored as a space", embed(GIF, {"T.TXT": b"a\x00b"}, **text_op()),
           head + b"\x21\xfe\x03a b\x00\x3b")
    yield ("the tail cleaned before embedding",
           embed(GIF + b"\x1a\x00\x1a", text_kind="quote", quoted="abc"), head + abc)

    comment = b"\x21\xfe\x02hi\x00"
    out, _ = model.run_once({NAME: head + comment + b"\x00\x3b\x1a\x1a"}, NAME,
                            model.Op(remove="x", remove_switches=1), None)
    yield "/rx truncates behind the last block", out[NAME], head + b"\x3b"
    out, _ = model.run_once({NAME: SCREEN + comment + IMAGE + b"\x3b"}, NAME,
                            model.Op(remove="last", remove_switches=1), "y")
    yield ("/r, y: a comment before an image erased", out[NAME],
           SCREEN + b"\x21\xfe\x02  \x00" + IMAGE + b"\x3b")
    out, _ = model.run_once({NAME: SCREEN + comment + IMAGE + b"\x3b"}, NAME,
                            model.Op(remove="last", remove_switches=1), "n")
    yield "/r, another key: nothing", out[NAME], SCREEN + comment + IMAGE + b"\x3b"
    out, _ = model.run_once({NAME: GIF + b"\x00\x1a\x1a"}, NAME, model.Op(cleanup=True), None)
    yield "/c", out[NAME], GIF
    out, _ = model.run_once({NAME: GIF}, NAME, model.Op(stamp87=True), None)
    yield "/87", out[NAME], GIF[:4] + b"7" + GIF[5:]

    five = SCREEN + b"".join(b"\x21\xfe\x01" + bytes([0x31 + i]) + b"\x00" for i in range(5))
    five += IMAGE + b"\x3b"
    out, _ = model.run_once({NAME: five, "X1.TXT": b""}, NAME,
                            model.Op(extract="last", extract_switches=1), None)
    yield "/x with X1.TXT present goes to X2.TXT", out.get("X2.TXT"), b"5"
    out, _ = model.run_once({NAME: five}, NAME, model.Op(extract=2, extract_switches=1), None)
    yield "/x2 of five comments", out.get("X1#2.TXT"), b"2"
    out, _ = model.run_once({NAME: five}, NAME, model.Op(extract=5, extract_switches=1), None)
    yield "/x5 of five: the last-comment series", out.get("X1.TXT"), b"5"
    out, _ = model.run_once({NAME: five, "PIC.BK1": b""}, NAME, model.Op(backup=True), None)
    yield "/b with PIC.BK1 present makes PIC.BK2", out.get("PIC.BK2"), five

    # Which comments the searches find.
    def starts(gif):
        return [c.start for c in model.find_comments(gif)]
    yield "the empty form counts", starts(SCREEN + b"\x21\xfe\x00\x00" + IMAGE + b"\x3b"), [13]
    yield ("the short empty extension does not",
           starts(SCREEN + b"\x21\xfe\x00" + IMAGE + b"\x3b"), [])
    phantom = SCREEN + b"\x2c" + bytes(8) + b"\x00\x02\x06\x21\xfe\x01A\x00\x00\x00\x3b"
    yield "a pair in image data is no comment", starts(phantom), []
    binary = SCREEN + b"\x21\xfe\x03a\x00b\x00" + IMAGE + b"\x3b"
    yield "a comment with 0x00 in its data counts", starts(binary), [13]
    after = GIF + comment + b"\x3b"
    yield "behind the trailer, the pair rule", starts(after), [len(GIF)]
    yield "the pair rule's validation", [model.validate(b"\x21\xfe\x02\x20\x00\x00\x3b", 0),
                                         model.validate(b"\x21\xfe\x00\x3b", 0),
                                         model.validate(b"\x21\xfe\x03a\x00c\x00\x3b", 0)], [
        (5, False), None, None]
    last = model.find_comments(head + comment + b"\x00\x00\x3b\x1a\x00")[-1]
    yield "trail: zeros, the trailer, filler", model.trail_state(
        head + comment + b"\x00\x00\x3b\x1a\x00", last), "trailer"
    gif = head + comment + b"\x00\x00"
    yield "trail: only zeros", model.trail_state(gif, model.find_comments(gif)[-1]), "abnormal"


def main():
    failed = 0
    for name, got, want in cases():
        if got != want:
            failed += 1
            print("model check failed: %s\n  model:    %r\n  expected: %r" % (name, got, want))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
