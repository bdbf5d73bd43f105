"""A plain second implementation of what gifscrib does to files.

It knows nothing of screens or keys: given the files of a directory (names and bytes) and
one request (the switches of a run, already decoded), it returns the files as they must be
after the run. The soak driver compares them byte for byte with what the real program left.
Everything here is written from the program's documented behaviour, not from its code.
"""

import os
import re

TRAILER = 0x3B
INTRODUCER = 0x21
COMMENT_LABEL = 0xFE
IMAGE_SEPARATOR = 0x2C
FILLER = (0x00, 0x1A)
BLANK_SET = (7, 8, 9, 10, 13, 26, 32)
CHUNK = 10240
SIGNATURE = 6


class Comment:
    """One comment: the offset of its 0x21, of its terminator, and whether it is blank."""

    def __init__(self, start, end, blank):
        self.start = start
        self.end = end
        self.blank = blank

    def __repr__(self):
        return "Comment(%d, %d, %s)" % (self.start, self.end, self.blank)


def data_of(gif, comment):
    """The data bytes of a comment's sub-blocks, in order."""
    out = bytearray()
    p = comment.start + 2
    while gif[p] != 0:
        n = gif[p]
        out += gif[p + 1:p + 1 + n]
        p += 1 + n
    return bytes(out)


def is_blank(data):
    return all(b in BLANK_SET for b in data)


# ---- finding comments -------------------------------------------------------------------

def _past_sub_blocks(gif, p):
    """Offset just past the terminator of the sub-blocks at p, or None past the end."""
    while True:
        if p >= len(gif):
            return None
        n = gif[p]
        p += 1 + n
        if n == 0:
            return p


def _colour_table(packed):
    return 3 * (2 << (packed & 7)) if packed & 0x80 else 0


def walk_blocks(gif, p=None):
    """Follows the block structure from offset p (a block boundary; by default the first
    block after the logical screen and its colour table).

    Returns (comments, resume, why): the comment extensions met at block boundaries, and
    the offset from which the structure could not be followed with the reason: "stray" (a
    byte that starts no block), "cut" (a block, or the logical screen, running past the end
    of the file) or "trailer" (resume is the byte after it); resume is None when the walk
    ran cleanly to the end of the file without a trailer. An extension 0x21 0xFE 0x00 with
    no data is a comment only in the program's empty form 0x21 0xFE 0x00 0x00.
    """
    comments = []
    if p is None:
        if len(gif) < 13:
            return comments, SIGNATURE, "cut"
        p = 13 + _colour_table(gif[10])
        if p > len(gif):
            return comments, SIGNATURE, "cut"
    while p < len(gif):
        b = gif[p]
        if b == INTRODUCER:
            if p + 1 >= len(gif):
                return comments, p, "cut"
            nxt = _past_sub_blocks(gif, p + 2)
            if nxt is None:
                return comments, p, "cut"
            if gif[p + 1] == COMMENT_LABEL:
                end = nxt - 1
                data = data_of(gif, Comment(p, end, 0))
                if end > p + 2:
                    comments.append(Comment(p, end, is_blank(data)))
                elif end + 1 < len(gif) and gif[end + 1] == 0x00:
                    comments.append(Comment(p, end + 1, True))
            p = nxt
        elif b == IMAGE_SEPARATOR:
            if p + 9 >= len(gif):
                return comments, p, "cut"
            q = p + 10 + _colour_table(gif[p + 9]) + 1
            nxt = _past_sub_blocks(gif, q)
            if nxt is None:
                return comments, p, "cut"
            p = nxt
        elif b == 0x00:
            p += 1  # a stray byte between blocks, as /t+ leaves one
        elif b == TRAILER:
            return comments, p + 1, "trailer"
        else:
            return comments, p, "stray"
    return comments, None, None


def validate(gif, c):
    """The old pair rule's validation of a candidate at c: (end, blank) or None."""
    f = len(gif)
    if c + 2 > f - 1:
        return None
    n = gif[c + 2]
    nonblank = 0
    if n == 0:
        if c + 3 > f - 1 or gif[c + 3] != 0:
            return None
        t = c + 3
    else:
        q = c + 3
        while True:
            if q + n > f - 1:
                return None
            data = gif[q:q + n]
            for i, b in enumerate(data):
                if b not in BLANK_SET:
                    nonblank += 1
                if b == 0 and i < n - 1:
                    return None
            n2 = gif[q + n]
            if n2 == 0:
                t = q + n
                break
            q = q + n + 1
            n = n2
    if t + 1 > f - 1:
        return None
    return t, nonblank == 0


def pair_candidates(gif, start):
    """Offsets of 0x21 0xFE pairs from start on, a run of 0x21 counting by its last one."""
    out = []
    i = start
    f = len(gif)
    while i < f - 1:
        if gif[i] == INTRODUCER:
            j = i
            while j + 1 < f and gif[j + 1] == INTRODUCER:
                j += 1
            if j + 1 < f and gif[j + 1] == COMMENT_LABEL:
                out.append(j)
                i = j + 2
            else:
                i = j + 1
        else:
            i += 1
    return out


def find_comments(gif):
    """Every comment of the file, in file order. The blocks are followed from the logical
    screen on. Where they cannot be, every 0x21 0xFE pair that passes the validation is a
    comment: behind the trailer and from a byte that starts no block, the blocks are
    followed again right behind such a comment; from a block cut short by the end of the
    file, everything to the end is that block's, so the pairs are taken to the end (a pair
    inside such a comment's data included, as the pair rule always had it)."""
    comments, resume, why = walk_blocks(gif)
    while resume is not None:
        if why == "cut":
            for c in pair_candidates(gif, resume):
                v = validate(gif, c)
                if v is not None:
                    comments.append(Comment(c, v[0], v[1]))
            break
        found = None
        for c in pair_candidates(gif, resume):
            v = validate(gif, c)
            if v is not None:
                found = Comment(c, v[0], v[1])
                break
        if found is None:
            break
        comments.append(found)
        more, resume, why = walk_blocks(gif, found.end + 1)
        comments += more
    return comments


def old_rule_comments(gif):
    """What the pair rule alone finds: every validated pair, in file order."""
    out = []
    for c in pair_candidates(gif, SIGNATURE):
        v = validate(gif, c)
        if v is not None:
            out.append((c, v[0], v[1]))
    return out


def rules_agree(gif):
    """Whether the old pair rule alone finds exactly the comments find_comments finds."""
    old = old_rule_comments(gif)
    new = [(c.start, c.end, c.blank) for c in find_comments(gif)]
    if old != new:
        return False
    # The old rule searched from the end and validated only a chunk's highest pair; a
    # failing pair above the last comment in its chunk would hide it from the old rule.
    pairs = pair_candidates(gif, SIGNATURE)
    if new and pairs and pairs[-1] != new[-1][0]:
        return False
    # Pairs on a chunk edge are out of the old rule's sight.
    f = len(gif)
    for c in pairs:
        for e in range(SIGNATURE + CHUNK - 1, f, CHUNK):
            if c + 1 == e or c == e:
                return False
        for e in range(f - 1, SIGNATURE, -CHUNK):
            if c + 1 == e or c + 1 == e - CHUNK + 1:
                return False
    return True


def trail_state(gif, comment):
    """After the last comment: 'trailer' (only 0x00, the trailer, 0x00/0x1A follow),
    'more' (another block follows) or 'abnormal'."""
    f = len(gif)
    p = comment.end + 1
    while p < f and gif[p] == 0x00:
        p += 1
    if p >= f:
        return "abnormal"
    if gif[p] == TRAILER:
        if all(b in FILLER for b in gif[p + 1:]):
            return "trailer"
        return "more"
    if p == f - 1:
        return "abnormal"
    return "more"


# ---- the file operations ----------------------------------------------------------------

def filler_start(gif):
    """Where the trailing run of 0x00/0x1A bytes begins (never below 6); None when every
    byte from 6 on is filler."""
    n = len(gif)
    while n > SIGNATURE and gif[n - 1] in FILLER:
        n -= 1
    if n == SIGNATURE and len(gif) > SIGNATURE:
        return None
    return n


def byte_before_trailer_is_spare(gif, size):
    """/t- may take the byte at size - 2 only when the walk reaches it as a stray 0x00. In
    a file of at most 7 bytes that byte is the signature's, which the comment never
    overwrites: it then starts behind the signature."""
    if size - 2 < SIGNATURE:
        return True
    if size < 13:
        return False
    p = 13 + _colour_table(gif[10])
    target = size - 2
    while p < target:
        b = gif[p]
        if b == INTRODUCER:
            if p + 1 >= target:
                return False
            nxt = _past_sub_blocks(gif[:target], p + 2)
        elif b == IMAGE_SEPARATOR:
            if p + 9 >= target:
                return False
            nxt = _past_sub_blocks(gif[:target], p + 10 + _colour_table(gif[p + 9]) + 1)
        elif b == 0x00:
            nxt = p + 1
        else:
            return False
        if nxt is None:
            return False
        p = nxt
    return p == target and gif[target] == 0x00


def quoted_bytes(typed):
    """The quoted text as the program gets it: the command line is split at blanks, tabs
    and other control characters and its words joined by single blanks."""
    words = re.split(rb"[\x00-\x20]+", os.fsencode(typed))
    return b" ".join(w for w in words if w)


def embedded_bytes(op, text_bytes):
    """The new extension's bytes from its 0x21 to the trailer."""
    s, e = op.start_lines, op.end_lines
    out = bytearray([INTRODUCER, COMMENT_LABEL])
    if op.text_kind == "file":
        text = bytes(0x20 if b == 0 else b for b in text_bytes)
        full = len(text) // 255
        pos = 0
        for j in range(full):
            out.append(255)
            if j == 0 and s > 0:
                out += b"\r\n" * s
                take = 255 - 2 * s
            else:
                take = 255
            out += text[pos:pos + take]
            pos += take
        final = bytearray(b"\r\n" * s if full == 0 else b"")
        final += text[pos:]
    else:
        final = bytearray(b"\r\n" * s) + quoted_bytes(op.quoted)
    if op.trim_end or e > 0:
        while final and final[-1] in (0x0A, 0x0D, 0x1A):
            final.pop()
    final += b"\r\n" * e
    while len(final) > 255:
        out.append(255)
        out += final[:255]
        final = final[255:]
    out.append(len(final))
    out += final
    out += bytes([0x00, TRAILER])
    return bytes(out)


class Op:
    """One run's request, as the switches set it."""

    def __init__(self, **kw):
        self.backup = False
        self.cleanup = False
        self.trim_end = False
        self.end_switches = 0
        self.end_lines = 0
        self.start_switches = 0
        self.start_lines = 0
        self.after = False      # /t+
        self.before = False     # /t-
        self.stamp87 = False
        self.stamp89 = False
        self.view = None        # "last", "all" or 1..9
        self.view_switches = 0
        self.mark = False
        self.extract = None     # "last" or 1..9
        self.extract_switches = 0
        self.remove = None      # "last", "x" or 1..9
        self.remove_switches = 0
        self.text_kind = None   # "quote" or "file"
        self.quoted = ""
        self.text_name = ""     # the text file's name on disk
        self.alone = False      # the GIF name is the only argument
        self.gif_word = None    # the GIF name as typed on the command line
        for k, v in kw.items():
            setattr(self, k, v)

    def embedding(self):
        return self.text_kind is not None


def conflict(op):
    """Whether the switch rules refuse the request (nothing is then done)."""
    if op.alone:
        return False
    if not op.embedding() and (op.trim_end or op.end_switches or op.start_switches
                               or op.after or op.before):
        return True
    if op.start_switches > 1 or op.end_switches > 1 or (op.after and op.before):
        return True
    if op.stamp87 and (op.trim_end or op.extract_switches or op.end_switches
                       or op.start_switches or op.stamp89 or op.after or op.before
                       or op.embedding() or op.view_switches):
        return True
    if op.view_switches > 1:
        return True
    if op.mark and op.view is None:
        return True
    if op.extract_switches > 1 or op.remove_switches > 1:
        return True
    return False


class Run:
    """One run of the program on a directory of files (name -> bytes)."""

    def __init__(self, files, gif_name, op, key):
        self.files = dict(files)
        self.name = gif_name
        self.op = op
        self.key = key              # the key given at a confirmation, None at end of input
        self.confirmations = 0      # how many confirmations the run asks
        self.embed_input = None     # the GIF file as the embedding found it
        self.events = []

    @property
    def gif(self):
        return self.files[self.name]

    def set_gif(self, data):
        self.files[self.name] = bytes(data)

    def exists(self, name):
        return any(n.upper() == name.upper() for n in self.files)

    def beside(self, name):
        """The path of a file named name in the GIF file's directory (as it is on disk)."""
        return self.name[:self.name.rfind("/") + 1] + name

    def confirm(self):
        self.confirmations += 1
        ok = self.key is not None and self.key.upper() == "Y"
        self.events.append("confirm " + ("yes" if ok else "no"))
        return ok


class End(Exception):
    """The run ends here with a problem line (exit code 1)."""


def run_once(files, gif_name, op, key):
    """The files after one run, and the run (its events and confirmations)."""
    run = Run(files, gif_name, op, key)
    run.exit_code = 0
    try:
        _main_sequence(run)
    except End as end:
        run.events.append("end: " + str(end))
        run.exit_code = 1  # every End is a PROBLEM line
    return run.files, run


def _main_sequence(run):
    op = run.op
    if conflict(op):
        raise End("switch conflict")
    if op.backup:
        _backup(run)
    if op.alone:
        return
    remove_last = op.remove in ("last", "x")
    passes = {"view_last": op.view == "last", "extract_last": op.extract == "last",
              "remove_last": remove_last, "remove_number": op.remove
              if isinstance(op.remove, int) else 0}
    if op.view is not None or op.extract is not None or op.remove is not None:
        if remove_last:
            _all_pass(run, passes)
            _last_pass(run, passes)
        else:
            _last_pass(run, passes)
            found = _all_pass(run, passes)
            if passes["remove_number"] == found:
                passes.update(view_last=False, extract_last=False, remove_number=0)
                _last_pass(run, passes)
    if not op.embedding():
        if op.cleanup:
            _clean(run)
        _stamp(run)
    else:
        _embed(run)


def _backup(run):
    stored = run.name[run.name.rfind("/") + 1:]
    # A name typed exactly as it is stored keeps its letters; any other is spelt in upper case.
    dos = stored if run.op.gif_word == stored else stored.upper()
    base = dos[:dos.rfind(".") + 1]
    for i in range(1, 10):
        cand = run.beside(base + "BK%d" % i)
        if not run.exists(cand):
            run.files[cand] = run.gif
            run.events.append("backup " + cand)
            return
    raise End("no free backup name")


def _last_pass(run, passes):
    if not (passes["view_last"] or passes["extract_last"] or passes["remove_last"]):
        return
    comments = find_comments(run.gif)
    if not comments:
        return
    last = comments[-1]
    trail = trail_state(run.gif, last)
    if trail == "abnormal":
        raise End("terminates abnormally")
    if passes["extract_last"]:
        _extract(run, last, "X%d.TXT")
    if passes["remove_last"]:
        if trail == "trailer":
            if run.op.remove == "x" or run.confirm():
                run.set_gif(run.gif[:last.start] + bytes([TRAILER]))
                run.events.append("truncated at %d" % last.start)
        elif last.blank:
            run.events.append("last already blank")
        elif run.op.remove == "x" or run.confirm():
            _erase(run, last)


def _all_pass(run, passes):
    op = run.op
    n_view = op.view if isinstance(op.view, int) else 0
    n_extract = op.extract if isinstance(op.extract, int) else 0
    n_remove = passes["remove_number"]
    if not (op.view == "all" or n_view or n_extract or n_remove):
        return 0
    comments = find_comments(run.gif)
    found = min(len(comments), 10)
    if found == 0:
        return 0
    if n_view > found:
        raise End("number to view too high")
    if n_extract:
        if n_extract > found:
            raise End("number to extract too high")
        form = "X%d.TXT" if n_extract == found else "X%%d#%d.TXT" % n_extract
        _extract(run, comments[n_extract - 1], form)
    if n_remove:
        if n_remove > found:
            raise End("number to remove too high")
        target = comments[n_remove - 1]
        if n_remove == found:
            passes["remove_last"] = True
            run.events.append("hand-over")
        elif target.blank:
            run.events.append("comment already blank")
        elif run.confirm():
            _erase(run, target)
    return found


def _extract(run, comment, form):
    for i in range(1, 10):
        cand = run.beside(form % i)
        if not run.exists(cand):
            run.files[cand] = data_of(run.gif, comment)
            run.events.append("extract " + cand)
            return
    raise End("no free extraction name")


def _erase(run, comment):
    gif = bytearray(run.gif)
    z = len(gif)
    p = comment.start + 2
    while gif[p] != 0:
        n = gif[p]
        if p + 1 < z - 1:
            gif[p + 1:p + 1 + n] = b" " * n
        p += 1 + n
    run.set_gif(gif)
    run.events.append("erased at %d" % comment.start)


def _clean(run):
    gif = run.gif
    if gif[-1] not in FILLER:
        return
    keep = filler_start(gif)
    if keep is None:
        raise End("only filler after the signature")
    run.set_gif(gif[:keep])


def _stamp(run):
    op = run.op
    for flag, version in ((op.stamp87, b"GIF87a"), (op.stamp89, b"GIF89a")):
        if flag and run.gif[:6] != version:
            run.set_gif(run.gif[:4] + version[4:5] + run.gif[5:])


def _embed(run):
    op = run.op
    gif = run.gif
    run.embed_input = gif
    z = len(gif)
    if gif and gif[-1] in FILLER:
        z = filler_start(gif)
        if z is None:
            raise End("only filler after the signature")
    if op.before and not byte_before_trailer_is_spare(gif, z):
        raise End("/t- would overwrite a block")
    gif = gif[:z]
    start = max(z - 2 if op.before else z - 1, SIGNATURE)
    # Only a trailer is written over: a file that does not end in one keeps every byte,
    # the comment and a trailer going behind them.
    ends_in_trailer = z > SIGNATURE and gif[z - 1] == TRAILER
    if not ends_in_trailer:
        start = max(start, z)
    text = run.files[op.text_name] if op.text_kind == "file" else b""
    new = embedded_bytes(op, text)
    if op.after and ends_in_trailer:
        new = b"\x00" + new
    out = bytearray(gif[:start]) + new
    out[4] = ord("9")
    run.set_gif(out)
    run.events.append("embedded at %d" % start)
