"""Random GIF files and texts for the soak: real encoder output (Pillow) or the shipped
sample files, cut into blocks, with 0 to 12 comments of odd sizes put between the blocks,
and tails of 0x00/0x1A filler or stray bytes."""

import io
import os

import model

# The real GIF files the tests use: Pillow's test images, and encoder output whose image
# data holds 0x21 0xFE pairs that validate.
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = [os.path.join(ROOT, "tests", "data", "gif-corpus"),
        os.path.join(ROOT, "tests", "data", "encoded")]


def sample_names():
    return sorted(os.path.join(d, n) for d in DATA for n in os.listdir(d)
                  if n.lower().endswith(".gif"))


def encoded_gif(rng):
    """A small image (or animation) written by Pillow's GIF encoder."""
    from PIL import Image  # only the generator needs it

    w, h = rng.randint(1, 48), rng.randint(1, 48)
    frames = []
    for _ in range(rng.choice([1, 1, 1, 2, 3])):
        im = Image.new("P", (w, h))
        colours = rng.choice([2, 4, 16, 256])
        style = rng.choice(["noise", "gradient", "stripes"])
        px = []
        for y in range(h):
            for x in range(w):
                if style == "noise":
                    px.append(rng.randrange(colours))
                elif style == "gradient":
                    px.append((x * colours // max(w, 1) + rng.randrange(2)) % colours)
                else:
                    px.append((y // 3) % colours)
        im.putdata(px)
        pal = [rng.randrange(256) for _ in range(3 * colours)]
        im.putpalette(pal)
        frames.append(im)
    out = io.BytesIO()
    if len(frames) == 1:
        frames[0].save(out, format="GIF")
    else:
        frames[0].save(out, format="GIF", save_all=True, append_images=frames[1:],
                       duration=rng.choice([50, 100]), loop=0)
    return out.getvalue()


def split_blocks(gif):
    """(head, blocks, rest): the header with logical screen and colour table, the blocks
    before the trailer (stray 0x00 bytes dropped), and everything from the trailer on.
    None when the structure cannot be followed to a trailer."""
    if len(gif) < 13 or gif[:6] not in (b"GIF87a", b"GIF89a"):
        return None
    p = 13 + model._colour_table(gif[10])
    head = gif[:p]
    blocks = []
    while p < len(gif):
        b = gif[p]
        if b == 0x21:
            nxt = model._past_sub_blocks(gif, p + 2)
        elif b == 0x2C:
            if p + 9 >= len(gif):
                return None
            nxt = model._past_sub_blocks(gif, p + 10 + model._colour_table(gif[p + 9]) + 1)
        elif b == 0x00:
            p += 1
            continue
        elif b == 0x3B:
            return head, blocks, gif[p:]
        else:
            return None
        if nxt is None:
            return None
        blocks.append(gif[p:nxt])
        p = nxt
    return None


def comment_text(rng, binary):
    kind = rng.random()
    n = rng.choice([0, 1, 2, 5, 30, 254, 255, 256, 300, 511, 600, rng.randint(1, 900)])
    if kind < 0.15:
        alphabet = b" \t\r\n\x07\x08\x1a"
    elif kind < 0.3:
        alphabet = b"abc def\r\n"
    elif kind < 0.4 and binary:
        alphabet = bytes(range(256))
    else:
        alphabet = bytes(range(0x20, 0x7F)) + b"\r\n\t\x1a\x80\xe9\xff"
    text = bytes(rng.choice(alphabet) for _ in range(n))
    if not binary:
        text = text.replace(b"\x00", b" ").replace(b"\xfe", b"~")
    return text


def comment_block(rng, text):
    out = bytearray(b"\x21\xfe")
    if not text:
        return bytes(out + (b"\x00\x00" if rng.random() < 0.7 else b"\x00"))
    style = rng.choice(["full", "small", "random"])
    p = 0
    while p < len(text):
        if style == "full":
            n = 255
        elif style == "small":
            n = rng.randint(1, 8)
        else:
            n = rng.randint(1, 255)
        part = text[p:p + n]
        out.append(len(part))
        out += part
        p += n
    out.append(0)
    return bytes(out)


def tail(rng):
    r = rng.random()
    if r < 0.45:
        return b""
    if r < 0.75:
        return bytes(rng.choice(b"\x00\x1a") for _ in range(rng.choice([1, 2, 7, 1025, 3000])))
    if r < 0.9:
        junk = bytes(rng.randrange(1, 256) for _ in range(rng.randint(1, 4)))
        return junk.replace(b"\x1a", b"J")
    return b"X" + bytes(rng.choice(b"\x00\x1a") for _ in range(rng.randint(1, 9)))


def tiny_gif(rng):
    """A file of a few bytes beyond the signature: a logical screen cut short, a colour
    table past the end, or a comment right behind the signature."""
    parts = [b"\x21\xfe\x01A\x00", b"\x00", b"\x3b", b"\x21\xfe\x00\x00", b"\x1a",
             bytes([rng.randrange(256)]), b"\x02\x00\x02\x00\x80\x00\x00"]
    body = b"".join(rng.choice(parts) for _ in range(rng.randint(0, 3)))
    return rng.choice([b"GIF89a", b"GIF87a"]) + body


def plant_phantom(rng, blocks):
    """Writes a 0x21 0xFE pair that passes the validation into the data of an image."""
    images = [i for i, b in enumerate(blocks) if b[0] == 0x2C]
    if not images:
        return blocks
    i = rng.choice(images)
    block = bytearray(blocks[i])
    p = 10 + model._colour_table(block[9]) + 1
    spans = []
    while p < len(block) and block[p] != 0:
        if block[p] >= 8:
            spans.append((p + 1, block[p]))
        p += 1 + block[p]
    if not spans:
        return blocks
    at, n = rng.choice(spans)
    pattern = rng.choice([b"\x21\xfe\x02AB\x00", b"\x21\xfe\x00\x00", b"\x21\x21\xfe\x01 \x00"])
    k = at + rng.randint(0, n - len(pattern))
    block[k:k + len(pattern)] = pattern
    blocks = list(blocks)
    blocks[i] = bytes(block)
    return blocks


def near_chunk_edge(rng, head, blocks):
    """Pads the blocks with a comment so that a later comment starts right around the end
    of a 10240-byte search chunk."""
    edge = model.SIGNATURE + model.CHUNK * rng.randint(1, 2) - 1 + rng.randint(-2, 1)
    at = rng.randint(0, len(blocks))
    before = len(head) + sum(len(b) for b in blocks[:at])
    need = edge - before
    if need < 8:
        return blocks
    n = need
    while n > 0 and 2 + n + (n + 254) // 255 + 1 > need:
        n -= 1
    pad = bytearray(b"\x21\xfe")
    for i in range(0, n, 255):
        part = b"p" * min(255, n - i)
        pad += bytes([len(part)]) + part
    pad += b"\x00"
    pad += b"\x00" * (need - len(pad))  # stray bytes between blocks make up the rest
    return blocks[:at] + [bytes(pad), comment_block(rng, b"edge")] + blocks[at:]


def random_gif(rng, wide):
    """A GIF file to soak. Until wide, only files on which the structural rule and the old
    pair rule find the same comments."""
    for _ in range(200):
        if wide and rng.random() < 0.04:
            return tiny_gif(rng)
        if rng.random() < 0.35:
            with open(rng.choice(sample_names()), "rb") as f:
                base = f.read()
        else:
            base = encoded_gif(rng)
        parts = split_blocks(base)
        if parts is None:
            if wide or model.rules_agree(base):
                return base
            continue
        head, blocks, rest = parts
        if rng.random() < 0.6:
            blocks = [b for b in blocks if b[1] != 0xFE]
        for _ in range(rng.choice([0, 0, 1, 1, 2, 3, 5, 9, 10, 11, 12])):
            text = comment_text(rng, wide)
            blocks.insert(rng.randint(0, len(blocks)), comment_block(rng, text))
        if rng.random() < 0.15 and blocks:
            blocks.insert(rng.randint(1, len(blocks)), b"\x00")
        if wide and rng.random() < 0.15:
            blocks = plant_phantom(rng, blocks)
        if rng.random() < 0.08:
            blocks = near_chunk_edge(rng, head, blocks)
        if rng.random() < 0.2:
            head = head[:4] + b"7" + head[5:]
        if rng.random() < 0.06 and blocks and rest[:1] == b"\x3b":
            # Stray zeros before the trailer put a comment's 0x21 0xFE right around the
            # start of a chunk counted from the end of the file (where the old rule's
            # search from the end cut its chunks).
            size = len(head) + sum(len(b) for b in blocks) + 1
            starts = [len(head) + sum(len(b) for b in blocks[:i])
                      for i, b in enumerate(blocks) if b[1:2] == b"\xfe"]
            if starts:
                target = (rng.choice(starts) + 1 + model.CHUNK * rng.randint(1, 2)
                          + rng.randint(-2, 1))
                if target > size:
                    blocks = blocks + [b"\x00" * (target - size)]
        if blocks and blocks[-1][1:2] == b"\xfe" and rng.random() < 0.15:
            # No trailer behind a last comment: zeros, one stray byte, or a few bytes.
            end = rng.choice([b"\x00", b"\x00" * 5, b"J", b"\x00\x00J", b"\x00JK"])
            gif = head + b"".join(blocks) + end
        else:
            gif = head + b"".join(blocks) + rest[:1] + tail(rng)
        if wide or model.rules_agree(gif):
            return gif
    raise RuntimeError("no GIF file found on which both search rules agree")


def text_file(rng):
    n = rng.choice([0, 1, 3, 100, 253, 254, 255, 256, 509, 510, 511, 600, 765,
                    rng.randint(0, 3000)])
    if rng.random() < 0.05:  # a comment that spans several search chunks
        n = rng.randint(10240, 200000)
    alphabet = bytes(range(0x20, 0x7F)) + b"\r\n\x00\x1a\t\xfe\x21"
    text = bytearray(rng.choice(alphabet) for _ in range(n))
    r = rng.random()
    if r < 0.3:
        text += rng.choice([b"\r\n", b"\r\n\x1a", b"\n\n\n", b"\x1a", b"\r\n" * 140])
    if text[:3] == b"GIF":
        text[0:1] = b"g"
    return bytes(text)


def quoted_text(rng):
    """A text to embed as typed between the quotes: words of printable characters (some
    beyond ASCII), now and then with several blanks or a tab between them."""
    words = []
    alphabet = "abcdefghijklmnopqrstuvwxyzABC0123456789.,;:-_!?'()[]{}*#"
    for _ in range(rng.randint(1, 8)):
        letters = alphabet + ("\u00e9\u00fc\u20ac\u2713" if rng.random() < 0.1 else "")
        w = "".join(rng.choice(letters) for _ in range(rng.randint(1, 12)))
        words.append(w)
    text = words[0]
    for w in words[1:]:
        gap = rng.choice([" "] * 8 + ["  ", "\t", " \t "])
        if len((text + gap + w).encode()) > 100:
            break
        text += gap + w
    return text
