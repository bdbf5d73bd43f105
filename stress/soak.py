"""The soak: seeded random sequences of runs of the real program, each checked against the
model byte for byte, and runs on one file at once.

    soak.py --seconds N [--seed S]      sequences until N seconds have passed
    soak.py --slice                     the fixed seed set that ./run-tests runs
    soak.py --replay SEED --step K      redo SEED up to step K, keep the directory
"""

import argparse
import collections
import hashlib
import itertools
import json
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

import gen
import model

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
GIF = "PIC.GIF"
TEXTS = ["T1.TXT", "T2.TXT", "T3.TXT"]

# Features of the program that the model assumes and that came late: each is probed once
# (see probe_program), and until the program has it, sequences keep to files and requests
# on which it makes no difference.
WIDE = False         # comments are found by the block structure
TMINUS = False       # /t- takes only a spare 0x00 before the trailer
PARALLEL = False     # a run that changes the GIF file locks it
LONG = False         # a long run (not the bounded slice): larger texts in the meetings
KEYS = True          # keys can be given at the moment the program waits for one


class Disagreement(Exception):
    pass


STATS = collections.Counter()  # what the runs did, by the model's account


# ---- requests ---------------------------------------------------------------------------

def draw_op(rng, files):
    """A random request and the arguments that ask for it."""
    op = model.Op()
    r = rng.random()
    comments = len(model.find_comments(files[GIF]))
    pick_n = lambda: rng.randint(1, max(1, min(9, comments + rng.choice([0, 0, 0, 1]))))
    STATS["requests"] += 1
    if r < 0.03:
        op.alone = True
    elif r < 0.33:
        op.text_kind = "quote"
        op.quoted = gen.quoted_text(rng)
    elif r < 0.5:
        op.text_kind = "file"
        op.text_name = rng.choice(TEXTS)
        # Now and then the text of an extraction goes back in as a text file.
        extracted = [n for n in files if os.path.basename(n).upper().startswith("X")
                     and files[n][:6] not in (b"GIF87a", b"GIF89a")]
        if extracted and rng.random() < 0.2:
            op.text_name = rng.choice(sorted(extracted))
    if op.embedding():
        if rng.random() < 0.3:
            op.start_lines = rng.randint(1, 9)
            op.start_switches = 1
        if rng.random() < 0.3:
            op.end_lines = rng.randint(1, 9)
            op.end_switches = 1
        op.trim_end = rng.random() < 0.2
        t = rng.random()
        op.after = t < 0.15
        op.before = 0.15 <= t < 0.25
    if not op.alone:
        x = rng.random()
        if x < 0.15:
            op.extract = "last"
        elif x < 0.3:
            op.extract = pick_n()
        rm = rng.random()
        if rm < 0.15:
            op.remove = "last"
        elif rm < 0.27:
            op.remove = "x"
        elif rm < 0.42:
            op.remove = pick_n()
        if rng.random() < 0.04:
            op.view = rng.choice(["last", "all", pick_n()])
        op.backup = rng.random() < 0.12
        op.cleanup = rng.random() < 0.2
        s = rng.random()
        if s < 0.07 and not op.embedding() and op.view is None and op.extract is None:
            op.stamp87 = True
        elif s < 0.15:
            op.stamp89 = True
        if rng.random() < 0.03:  # a request the switch rules refuse
            bad = rng.choice(["s", "e", "tt", "x", "r"])
            if bad == "s":
                op.start_switches += 2
                op.start_lines = 3
            elif bad == "e":
                op.end_switches += 2
                op.end_lines = 2
            elif bad == "tt":
                op.after = op.before = True
            elif bad == "x":
                op.extract, op.extract_switches = "last", 2
            else:
                op.remove, op.remove_switches = "x", 2
    for field, count in (("view", "view_switches"), ("extract", "extract_switches"),
                         ("remove", "remove_switches")):
        if getattr(op, field) is not None and getattr(op, count) == 0:
            setattr(op, count, 1)
    return op, render(rng, op)


def render(rng, op):
    """The command-line arguments of a request, switches in random case and grouping."""
    tokens = []
    if op.backup:
        tokens.append("/b")
    if op.cleanup:
        tokens.append("/c")
    if op.trim_end:
        tokens.append("/e-")
    for _ in range(op.end_switches):
        tokens.append("/e" if op.end_lines == 1 and rng.random() < 0.5 else "/e%d" % op.end_lines)
    for _ in range(op.start_switches):
        tokens.append("/s" if op.start_lines == 1 and rng.random() < 0.5
                      else "/s%d" % op.start_lines)
    if op.after:
        tokens.append("/t+")
    if op.before:
        tokens.append("/t-")
    if op.stamp87:
        tokens.append("/87")
    if op.stamp89:
        tokens.append("/89")
    for _ in range(op.view_switches):
        tokens.append({"last": "/v", "all": "/va"}.get(op.view, "/v%s" % op.view))
    for _ in range(op.extract_switches):
        tokens.append("/x" if op.extract == "last" else "/x%s" % op.extract)
    for _ in range(op.remove_switches):
        tokens.append({"last": "/r", "x": "/rx"}.get(op.remove, "/r%s" % op.remove))
    rng.shuffle(tokens)
    tokens = [t.upper() if rng.random() < 0.3 else t for t in tokens]
    args = []
    while tokens:
        k = rng.randint(1, min(3, len(tokens)))
        args.append("".join(tokens[:k]))
        tokens = tokens[k:]
    gif_arg = rng.choice(["pic", "pic.gif", "PIC.GIF", "Pic"])
    if os.path.dirname(GIF):  # a directory part, DOS style, in any letter case
        gif_arg = rng.choice(["sub", "SUB", "Sub"]) + "\\" + gif_arg
    op.gif_word = gif_arg
    if op.alone:
        return [gif_arg]
    others = [[gif_arg]]
    if op.text_kind == "quote":
        words = re.split(r"[ \t]+", op.quoted)
        if rng.random() < 0.5:
            others.append(['"' + op.quoted + '"'])
        else:
            quoted = words[:]
            quoted[0] = '"' + quoted[0]
            quoted[-1] = quoted[-1] + '"'
            others.append(quoted)
    elif op.text_kind == "file":
        name = op.text_name.replace("/", "\\")  # a DOS directory part
        others.append([name.lower() if rng.random() < 0.5 else name])
    others += [[a] for a in args]
    rng.shuffle(others)
    return [a for group in others for a in group]


# ---- running the program ----------------------------------------------------------------

def program():
    path = os.path.abspath(os.environ.get("GIFSCRIB", os.path.join(ROOT, "build", "gifscrib")))
    if not os.path.exists(path):
        sys.exit("soak: no program at %s (build first, or set GIFSCRIB)" % path)
    return path


def waiting_for_key(pid):
    """Whether the process sleeps in poll() with no time-out: waiting for a key."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            state = f.read().rsplit(")", 1)[1].split()[0]
        with open("/proc/%d/syscall" % pid) as f:
            call = f.read().split()
    except (OSError, IndexError):
        return False
    if state != "S" or len(call) < 4:
        return False
    return call[0] in ("7", "271") and int(call[3], 16) != 0


def run_program(args, cwd, key, timeout=60):
    """Runs the program without a terminal; gives key at its first wait for a key.
    Returns (exit code, transcript): the transcript is its standard output."""
    err = tempfile.TemporaryFile()
    stdin = subprocess.PIPE if key is not None else subprocess.DEVNULL
    proc = subprocess.Popen([program()] + args, cwd=cwd, stdin=stdin,
                            stdout=err, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + timeout
    if key is not None:
        while proc.poll() is None:
            if waiting_for_key(proc.pid):
                break
            if time.monotonic() > deadline:
                break
            time.sleep(0.001)
        try:
            proc.stdin.write(key.encode())
            proc.stdin.close()
        except BrokenPipeError:
            pass
    try:
        code = proc.wait(max(1, deadline - time.monotonic()))
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        code = "timeout"
    err.seek(0)
    return code, err.read().decode("utf-8", "replace")


def problem_exit_code(transcript):
    """The exit code of a run that wrote this transcript: 1 after a PROBLEM line."""
    return 1 if "\nPROBLEM: " in transcript else 0


def probe_program():
    """Finds out which of the late features the built program has."""
    global WIDE, TMINUS, PARALLEL
    work = tempfile.mkdtemp(prefix="soak-probe-")
    try:
        screen = b"GIF89a\x02\x00\x02\x00\x00\x00\x00"
        image = b"\x2c" + bytes(8) + b"\x00\x02"
        # A 0x21 0xFE pair that validates, inside image data.
        phantom = screen + image + b"\x06\x21\xfe\x01\x41\x00\x00\x00\x3b"
        with open(os.path.join(work, GIF), "wb") as f:
            f.write(phantom)
        _, transcript = run_program(["pic"], work, None)
        WIDE = "does not contain any comments" in transcript
        # A stray 0x00 between blocks, and the last block right before the trailer.
        stray = screen + b"\x00\x21\xfe\x01\x41\x00\x3b"
        with open(os.path.join(work, GIF), "wb") as f:
            f.write(stray)
        _, transcript = run_program(["pic", '"x"', "/t-"], work, None)
        TMINUS = "PROBLEM: With  /t-" in transcript
    finally:
        shutil.rmtree(work, ignore_errors=True)
    # A key is given once the program waits for one, which /proc/PID/syscall shows; where
    # it cannot be read, every confirmation gets the end of input.
    global KEYS
    try:
        with open("/proc/self/syscall") as f:
            KEYS = bool(f.read().split())
    except OSError:
        KEYS = False
    PARALLEL = os.environ.get("SOAK_PARALLEL") == "1" or any(
        "F_OFD_SETLK" in open(os.path.join(dp, n), errors="replace").read()
        for dp, _, names in os.walk(os.path.join(ROOT, "src")) for n in names)
    print("soak: structural search %s, /t- spare-byte rule %s, lock %s, keys at prompts %s" % tuple(
        "yes" if v else "no (kept out)" for v in (WIDE, TMINUS, PARALLEL, KEYS)), flush=True)


def old_tminus_allows(gif, z):
    """The /t- rule before the spare-byte rule: free when a byte that starts no block
    stands anywhere before the byte before the trailer."""
    if z <= 13:
        return True
    p = 13 + model._colour_table(gif[10])
    while True:
        if p >= z:
            return False
        b = gif[p]
        if b == 0x21:
            nxt = model._past_sub_blocks(gif[:z], p + 2)
        elif b == 0x2C:
            if p + 9 >= z:
                return False
            nxt = model._past_sub_blocks(gif[:z], p + 10 + model._colour_table(gif[p + 9]) + 1)
        else:
            return p < z - 1
        if nxt is None:
            return False
        p = nxt


def known_difference(files, op, want, mrun):
    """Whether a request meets a case where the program is known to lack a feature yet."""
    if not WIDE and not (model.rules_agree(files[GIF]) and model.rules_agree(want[GIF])):
        return "the search rules differ"
    if not TMINUS and mrun.embed_input is not None and op.before:
        gif = mrun.embed_input
        z = model.filler_start(gif) if gif[-1:] in (b"\x00", b"\x1a") else len(gif)
        new_rule = model.byte_before_trailer_is_spare(gif, z) if z is not None else None
        if z is not None and old_tminus_allows(gif, z) != new_rule:
            return "the /t- rules differ"
    return None


def decode_signature(path):
    """What gifsicle makes of the images: its output without comments and its messages."""
    with open(path, "rb") as f:
        p = subprocess.run(["gifsicle", "--no-comments"], stdin=f, capture_output=True)
    # The version in the output follows the input's. Garbage behind the trailer and stray
    # 0x00 bytes between blocks (which the program may add or remove) only draw warnings.
    messages = [re.sub(rb"(at file offset|#)\s*\d+", b"", m) for m in p.stderr.splitlines()
                if b"trailing garbage" not in m and b"unknown block type 0 " not in m]
    info = subprocess.run(["gifsicle", "--info"], stdin=open(path, "rb"), capture_output=True)
    images = re.search(rb"(\d+) images?", info.stdout)
    has_images = info.returncode == 0 and images is not None and int(images.group(1)) > 0
    return p.returncode, hashlib.sha1(p.stdout[6:]).hexdigest(), messages, has_images


def decodes_as_before(base, now):
    """The same images, and no complaint from gifsicle that it did not make before."""
    if base[0] != 0 or not base[3]:
        return True  # no image that gifsicle could read before: nothing to keep
    return now[0] == 0 and now[1] == base[1] and all(m in base[2] for m in now[2])


def read_dir(d):
    """The files of d and of its subdirectories, by their paths relative to d."""
    out = {}
    for top, _, names in os.walk(d):
        for n in names:
            path = os.path.join(top, n)
            with open(path, "rb") as f:
                out[os.path.relpath(path, d)] = f.read()
    return out


def write_dir(d, files):
    shutil.rmtree(d)
    os.mkdir(d)
    for n, data in files.items():
        os.makedirs(os.path.dirname(os.path.join(d, n)), exist_ok=True)
        with open(os.path.join(d, n), "wb") as f:
            f.write(data)


def describe_difference(want, got):
    lines = []
    for n in sorted(set(want) | set(got)):
        if n not in got:
            lines.append("  %s: the model has it (%d bytes), the program made none"
                         % (n, len(want[n])))
        elif n not in want:
            lines.append("  %s: the program made it (%d bytes), the model has none"
                         % (n, len(got[n])))
        elif want[n] != got[n]:
            a, b = want[n], got[n]
            i = next((k for k in range(min(len(a), len(b))) if a[k] != b[k]), min(len(a), len(b)))
            lines.append("  %s: model %d bytes, program %d bytes, first difference at %d:"
                         " model %s, program %s" % (n, len(a), len(b), i,
                                                    a[max(0, i - 4):i + 12].hex(" "),
                                                    b[max(0, i - 4):i + 12].hex(" ")))
    return "\n".join(lines)


# ---- one sequence -----------------------------------------------------------------------

def initial_files(rng):
    files = {GIF: gen.random_gif(rng, WIDE)}
    for name in TEXTS:
        files[name] = gen.text_file(rng)
    return files


def external_change(rng, files):
    """What another program might do between runs: tidy up the extraction and backup files,
    put some there (in either letter case), or add bytes behind the end of the GIF file."""
    files = dict(files)
    r = rng.random()
    if r < 0.4:
        for n in list(files):
            base = os.path.basename(n).upper()
            if base.startswith("X") or ".BK" in base:
                del files[n]
        return files, "extraction and backup files deleted"
    if r < 0.6:
        where = os.path.dirname(GIF)
        names = ["X%d.TXT" % i for i in range(1, 10)] + ["PIC.BK%d" % i for i in range(1, 10)]
        names += ["X%d#%d.TXT" % (i, n) for i in range(1, 10) for n in range(1, 10)]
        names = [os.path.join(where, n) for n in names]
        made = []
        for n in rng.sample(names, rng.choice([1, 3, 9, 40])):
            n = os.path.join(os.path.dirname(n), os.path.basename(n).lower()) \
                if rng.random() < 0.3 else n
            if not any(m.upper() == n.upper() for m in files):
                files[n] = b"taken"
                made.append(n)
        return files, "files made: " + " ".join(made)
    extra = rng.choice([b"\x00", b"\x1a\x1a", b"\x00" * 300, b"Z", b"\x3b"])
    files[GIF] = files[GIF] + extra
    return files, "bytes %s added to %s" % (extra[:4].hex(" "), GIF)


# ---- machine writes -----------------------------------------------------------------------

def machine_comment(data):
    """The comment extension the machine writes put in for data."""
    if not data:
        return b"\x21\xfe\x00\x00"
    out = bytearray(b"\x21\xfe")
    for at in range(0, len(data), 255):
        piece = data[at:at + 255]
        out.append(len(piece))
        out += piece
    out.append(0)
    return bytes(out)


def draw_machine_write(rng, gif):
    """A machine write the model knows the outcome of on this file, as (arguments, the new
    GIF bytes, the bytes on standard output), or None. Only files whose blocks run to a
    trailer, with every comment at a block boundary or behind the trailer."""
    structural, resume, why = model.walk_blocks(gif)
    if why != "trailer":
        return None
    trailer = resume - 1
    comments = model.find_comments(gif)
    starts = {c.start for c in structural}
    if any(c.start not in starts and c.start < trailer for c in comments):
        return None
    kind = rng.choice(["add", "remove last", "remove all", "trailing", "extract"])
    if kind == "add":
        typed = gen.quoted_text(rng)
        text = typed.encode("utf-8")
        return (["--add", typed], gif[:trailer] + machine_comment(text) + gif[trailer:], b"")
    if kind == "remove last":
        if not comments:
            return None
        c = comments[-1]
        return (["--remove", "last"], gif[:c.start] + gif[c.end + 1:], b"")
    if kind == "remove all":
        out, at = bytearray(), 0
        for c in comments:
            out += gif[at:c.start]
            at = c.end + 1
        out += gif[at:]
        return (["--remove", "all"], bytes(out), b"")
    if kind == "trailing":
        return (["--strip=trailing"], gif[:resume], b"")
    data = b"".join(model.data_of(gif, c) for c in comments)
    return (["--extract", "all", "--output", "-"], gif, data)


def machine_write_step(rng, work, files):
    """Runs one machine write the model knows the outcome of; returns (the files after it,
    what it did) or None when none fits. Raises Disagreement."""
    drawn = draw_machine_write(rng, files[GIF])
    if drawn is None:
        return None
    args, new_gif, stdout = drawn
    args = args + [GIF]
    proc = subprocess.run([program()] + args, cwd=work, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    want = dict(files)
    want[GIF] = new_gif
    got = read_dir(work)
    problems = []
    if proc.returncode != 0:
        problems.append("exit code %s, not 0 (%s)" % (proc.returncode, proc.stderr.decode(errors="replace").strip()))
    if got != want:
        problems.append("files differ:\n" + describe_difference(want, got))
    if args[0] == "--extract":
        if proc.stdout != stdout:
            problems.append("standard output holds other bytes than the comments")
    else:
        record = json.loads(proc.stdout.decode("utf-8"))
        if record.get("size_after") != len(new_gif) or record.get("changed") != (new_gif != files[GIF]):
            problems.append("the record says otherwise: %s" % proc.stdout[:300])
    if problems:
        raise Disagreement("machine write %s\n%s" % (" ".join(shell_quote(a) for a in args),
                                                      "\n".join(problems)))
    STATS["machine write " + args[0]] += 1
    return want, " ".join(args)


def sequence(seed, stop_at=None, keep=None, log=None):
    """Runs one seeded sequence; returns the number of program runs. Raises Disagreement."""
    global GIF, TEXTS
    rng = random.Random(seed)
    # The names on disk in either letter case: the program finds them ignoring case, and
    # names the files it makes in upper case.
    GIF = rng.choice(["PIC.GIF", "PIC.GIF", "pic.gif", "Pic.gif"])
    if rng.random() < 0.2:  # the GIF file in a subdirectory
        GIF = os.path.join(rng.choice(["sub", "SUB", "Sub"]), GIF)
    TEXTS = [rng.choice([n, n.lower()]) for n in ("T1.TXT", "T2.TXT", "T3.TXT")]
    files = initial_files(rng)
    steps = rng.randint(20, 50)
    work = keep or tempfile.mkdtemp(prefix="soak-")
    runs = 0
    try:
        write_dir(work, files)
        baseline = decode_signature(os.path.join(work, GIF))
        for step in range(1, steps + 1):
            if rng.random() < 0.06:
                changed, what = external_change(rng, files)
                if not WIDE and not model.rules_agree(changed[GIF]):
                    # Zeros behind a cut-short image can close its chain of sub-blocks,
                    # and the structure then holds what the pair rule took for comments.
                    STATS["external change left out: the search rules differ"] += 1
                    continue
                files = changed
                write_dir(work, files)
                baseline = decode_signature(os.path.join(work, GIF))
                if log:
                    log("step %d: %s" % (step, what))
                continue
            # Now and then a machine write on a copy of the files as they stand, drawn from
            # its own random numbers, so the sequence itself goes on as without it.
            machine_rng = random.Random(seed * 1000003 + step)
            if machine_rng.random() < 0.15:
                scratch = tempfile.mkdtemp(prefix="soak-machine-")
                try:
                    write_dir(scratch, files)
                    done = machine_write_step(machine_rng, scratch, files)
                    if done is not None:
                        runs += 1
                        if log:
                            log("step %d (on a copy): %s" % (step, done[1]))
                except Disagreement as e:
                    raise Disagreement("seed %d, step %d: %s" % (seed, step, e))
                finally:
                    shutil.rmtree(scratch, ignore_errors=True)
            for _ in range(20):
                op, args = draw_op(rng, files)
                _, probe_run = model.run_once(files, GIF, op, None)
                key = None
                if probe_run.confirmations and op.view is None and KEYS:
                    key = rng.choice(["y", "Y", "n", None])
                want, mrun = model.run_once(files, GIF, op, key)
                reason = known_difference(files, op, want, mrun)
                if not reason:
                    break
                STATS["redrawn: " + reason] += 1
            if stop_at is not None and step == stop_at:
                print("the directory %s holds the files before step %d; the step runs:"
                      % (work, step))
                print("  cd %s && %s %s%s" % (
                    work, program(), " ".join(shell_quote(a) for a in args),
                    "" if key is None else "   (key %r at the prompt)" % key))
                print("the model expects: %s" % "; ".join(mrun.events))
                return runs
            code, transcript = run_program(args, work, key)
            runs += 1
            for e in mrun.events:
                STATS[re.sub(r"(at|seed) \d+|[0-9#]+\.TXT|BK\d", "", e).strip()] += 1
            got = read_dir(work)
            problems = []
            if code != mrun.exit_code:
                problems.append("exit code %s, not %s" % (code, mrun.exit_code))
            if "Runtime error" in transcript:
                problems.append("a run-time error")
            if got != want:
                problems.append("files differ:\n" + describe_difference(want, got))
            decoded = decode_signature(os.path.join(work, GIF)) if GIF in got else baseline
            if not decodes_as_before(baseline, decoded):
                problems.append("gifsicle decodes the images differently from before")
            if log:
                log("step %d: %s -> %s" % (step, " ".join(args), "; ".join(mrun.events)))
            if problems:
                raise Disagreement(
                    "seed %d, step %d: gifscrib %s%s\n%s\nthe model: %s\nthe screen:\n%s\n"
                    "replay: stress/run --replay %d --step %d" % (
                        seed, step, " ".join(shell_quote(a) for a in args),
                        "" if key is None else " (key %r)" % key, "\n".join(problems),
                        "; ".join(mrun.events), transcript.rstrip(), seed, step))
            files = want
    finally:
        if keep is None:
            shutil.rmtree(work, ignore_errors=True)
    return runs


def shell_quote(a):
    if a and all(c.isalnum() or c in "/.-+_" for c in a):
        return a
    return "'" + a.replace("'", "'\\''") + "'"


# ---- runs on one file at once -------------------------------------------------------------

def parallel(seed, keep=False):
    """Several runs at once on one file: afterwards the file holds exactly its earlier
    comments and those of the runs that said "Completed.", each whole. Returns the runs.
    With keep, the directory stays (with the file as it was, BASE.GIF) and is named."""
    global GIF
    GIF = "PIC.GIF"
    rng = random.Random(seed)
    work = tempfile.mkdtemp(prefix="soak-par-")
    try:
        while True:
            # A file that embeddings in any order only add to: its blocks lead to its trailer
            # at its end (in a file that is cut short, a comment put where the trailer should
            # be can become part of an image's data, depending on what else was put there).
            base = gen.random_gif(rng, WIDE)
            if not (len(base) > 13 and base[-1] == 0x3B
                    and model.walk_blocks(base)[1] == len(base)):
                continue
            # ... and where /t+ makes no comment of the extension before the trailer.
            datas = [model.data_of(base, c) for c in model.find_comments(base)]
            after, _ = model.run_once({GIF: base}, GIF, model.Op(text_kind="quote", quoted="p",
                                                                 after=True), None)
            now = [model.data_of(after[GIF], c) for c in model.find_comments(after[GIF])]
            if now == datas + [b"p"]:
                break
        with open(os.path.join(work, GIF), "wb") as f:
            f.write(base)
        if keep:
            with open(os.path.join(work, "BASE.GIF"), "wb") as f:
                f.write(base)
            print("the directory %s keeps the runs' files; BASE.GIF is the file before" % work)
        before = [model.data_of(base, c) for c in model.find_comments(base)]
        baseline = decode_signature(os.path.join(work, GIF))
        procs = []
        big = rng.random() < 0.2  # long runs: now and then texts of 2-3 MB each
        for i in range(rng.randint(3, 8)):
            op = model.Op()
            tag = "run%d-%d" % (seed, i)
            if rng.random() < 0.5:
                op.text_kind, op.quoted = "quote", tag + " " + gen.quoted_text(rng)
                args = ["pic", '"' + op.quoted + '"']
            else:
                name = "P%d.TXT" % i
                size = rng.choice([10, 1000, 100000, 600000])
                if LONG and big:
                    size = rng.randint(2000000, 3000000)
                body = (tag + " ").encode() * (size // (len(tag) + 1) + 1)
                with open(os.path.join(work, name), "wb") as f:
                    f.write(body[:size])
                op.text_kind, op.text_name = "file", name
                args = ["pic", name]
            if rng.random() < 0.3:
                op.after = True
                args.append("/t+")
            if rng.random() < 0.2:
                args.append("/b")  # the backup: the file as one moment left it
            data = model.embedded_bytes(op, open(os.path.join(work, op.text_name), "rb").read()
                                        if op.text_kind == "file" else b"")
            probe = model.find_comments(b"GIF89a" + bytes(7) + data)
            expect = model.data_of(b"GIF89a" + bytes(7) + data, probe[0])
            err = tempfile.TemporaryFile()
            p = subprocess.Popen([program()] + args, cwd=work, stdin=subprocess.DEVNULL,
                                 stdout=err, stderr=subprocess.DEVNULL)
            procs.append((p, err, expect, args))
            if keep:
                print("  gifscrib " + " ".join(shell_quote(a) for a in args))
        for _ in range(rng.randint(0, 3)):
            # Readers: a count, or an extraction of the last comment, which must then hold
            # the last comment of some moment: the file's own or one run's.
            args = rng.choice([["pic"], ["pic", "/x"]])
            err = tempfile.TemporaryFile()
            p = subprocess.Popen([program()] + args, cwd=work, stdin=subprocess.DEVNULL,
                                 stdout=err, stderr=subprocess.DEVNULL)
            procs.append((p, err, None, args))
        completed = list(before)
        problems = []
        for p, err, expect, args in procs:
            code = p.wait(120)
            err.seek(0)
            transcript = err.read().decode("utf-8", "replace")
            if code != problem_exit_code(transcript):
                problems.append("gifscrib %s: exit code %s" % (" ".join(args), code))
            if keep:
                print("gifscrib %s:\n%s" % (" ".join(shell_quote(a) for a in args), transcript))
            if expect is not None and "Completed." in transcript:
                completed.append(expect)
        with open(os.path.join(work, GIF), "rb") as f:
            final = f.read()
        possible = set(completed[len(before):]) | set(before[-1:])
        for n in os.listdir(work):
            if n.startswith("X"):
                with open(os.path.join(work, n), "rb") as f:
                    if f.read() not in possible:
                        problems.append("%s holds no comment that was ever the last" % n)
        for n in sorted(os.listdir(work)):
            if ".BK" in n:
                with open(os.path.join(work, n), "rb") as f:
                    backup = f.read()
                held = [model.data_of(backup, c) for c in model.find_comments(backup)]
                if held[:len(before)] != before or any(c not in completed for c in held):
                    problems.append("%s holds no moment of the file: %d comments" % (n, len(held)))
        found = [model.data_of(final, c) for c in model.find_comments(final)]
        if sorted(found) != sorted(completed):
            missing = [c[:24] for c in completed if c not in found]
            extra = [c[:24] for c in found if c not in completed]
            problems.append("the comments differ: %d expected, %d found; missing %s; not written"
                            " by any completed run %s"
                            % (len(completed), len(found), missing, extra))
        if not decodes_as_before(baseline, decode_signature(os.path.join(work, GIF))):
            problems.append("gifsicle decodes the images differently from before")
        if problems:
            raise Disagreement("parallel seed %d:\n%s\nreplay: stress/run --parallel %d"
                               % (seed, "\n".join(problems), seed))
        return len(procs)
    finally:
        if not keep:
            shutil.rmtree(work, ignore_errors=True)


def mixed(seed, keep=False):
    """Two to four random requests of any kind (changers and readers, no key given) at
    once on one file: afterwards the directory must be what some order of the same
    requests, one after another, makes of it. Returns the number of runs."""
    global GIF, TEXTS
    GIF, TEXTS = "PIC.GIF", ["T1.TXT", "T2.TXT", "T3.TXT"]
    rng = random.Random(seed)
    work = tempfile.mkdtemp(prefix="soak-mix-")
    try:
        files = initial_files(rng)
        write_dir(work, files)
        requests = [draw_op(rng, files) for _ in range(rng.randint(2, 4))]
        procs = []
        for op, args in requests:
            err = tempfile.TemporaryFile()
            p = subprocess.Popen([program()] + args, cwd=work, stdin=subprocess.DEVNULL,
                                 stdout=err, stderr=subprocess.DEVNULL)
            procs.append((p, err, args))
        problems = []
        for p, err, args in procs:
            code = p.wait(120)
            err.seek(0)
            transcript = err.read().decode("utf-8", "replace")
            if code != problem_exit_code(transcript):
                problems.append("gifscrib %s: exit code %s" % (" ".join(args), code))
            if keep:
                print("gifscrib %s:\n%s" % (" ".join(shell_quote(a) for a in args), transcript))
        got = read_dir(work)
        orders = []
        for order in itertools.permutations(range(len(requests))):
            state = files
            for i in order:
                state, _ = model.run_once(state, GIF, requests[i][0], None)
            if state == got:
                break
            orders.append(state)
        else:
            closest = min(orders, key=lambda st: len(describe_difference(st, got)))
            problems.append("no order of the requests leaves these files; nearest:\n"
                            + describe_difference(closest, got))
        if problems:
            raise Disagreement("mixed seed %d: %s\n%s\nreplay: stress/run --mixed %d" % (
                seed, " | ".join("gifscrib " + " ".join(shell_quote(a) for a in r[1])
                                 for r in requests), "\n".join(problems), seed))
        return len(procs)
    finally:
        if keep:
            print("the directory %s keeps the files" % work)
        else:
            shutil.rmtree(work, ignore_errors=True)


# ---- entry ------------------------------------------------------------------------------

SLICE = list(range(1, 41))
PARALLEL_SLICE = list(range(1, 6))


def meetings(seeds, failures):
    """The two kinds of meeting for each seed; returns the runs, adds disagreements."""
    runs = 0
    for s in seeds:
        for meeting in (parallel, mixed):
            try:
                runs += meeting(s)
            except Disagreement as d:
                failures.append(str(d))
                print("DISAGREEMENT\n" + str(d) + "\n", flush=True)
    return runs


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--seconds", type=float)
    ap.add_argument("--seed", type=int)
    ap.add_argument("--slice", action="store_true")
    ap.add_argument("--replay", type=int)
    ap.add_argument("--step", type=int)
    ap.add_argument("--parallel", type=int)
    ap.add_argument("--mixed", type=int)
    ap.add_argument("--verbose", action="store_true")
    ap.add_argument("--keep", action="store_true", help="with --parallel: keep the directory")
    a = ap.parse_args()
    probe_program()
    global LONG
    LONG = not a.slice
    log = print if a.verbose else None

    def one_case(run):
        """Runs one replayed or named case; a disagreement is printed and fails it."""
        try:
            run()
        except Disagreement as d:
            print(d)
            return 1
        return 0

    if a.replay is not None:
        return one_case(lambda: sequence(a.replay, stop_at=a.step,
                                         keep=tempfile.mkdtemp(prefix="soak-replay-"), log=print))
    if a.mixed is not None:
        return one_case(lambda: print("mixed seed %d: %d runs agree"
                                      % (a.mixed, mixed(a.mixed, a.keep))))
    if a.parallel is not None:
        return one_case(lambda: print("parallel seed %d: %d runs agree"
                                      % (a.parallel, parallel(a.parallel, a.keep))))

    if a.slice:
        import model_check
        if model_check.main():
            return 1
        seeds, par_seeds, until = SLICE, PARALLEL_SLICE if PARALLEL else [], None
    else:
        start = a.seed if a.seed is not None else random.SystemRandom().randrange(1 << 30)
        seeds, par_seeds = None, None
        until = time.monotonic() + (a.seconds or 60)
    runs = sequences = 0
    failures = []
    seed = None
    t0 = last_note = time.monotonic()
    while True:
        if seeds is not None:
            if sequences >= len(seeds):
                break
            seed = seeds[sequences]
        else:
            if time.monotonic() >= until:
                break
            seed = start + sequences
        sequences += 1
        if seeds is None and time.monotonic() - last_note > 300:
            last_note = time.monotonic()
            print("soak: %.0f s, %d sequences, %d runs, %d disagreements" % (
                last_note - t0, sequences - 1, runs, len(failures)), flush=True)
        try:
            runs += sequence(seed, log=log)
        except Disagreement as d:
            failures.append(str(d))
            print("DISAGREEMENT\n" + str(d) + "\n", flush=True)
        if PARALLEL and seeds is None and sequences % 5 == 0:
            runs += meetings([seed], failures)
    runs += meetings(par_seeds or [], failures)
    if a.verbose or not a.slice:
        for k, v in sorted(STATS.items()):
            print("  %6d  %s" % (v, k))
    print("soak: %d sequences, %d runs of the program, %d disagreements, %.0f s" % (
        sequences, runs, len(failures), time.monotonic() - t0), flush=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
