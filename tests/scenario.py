"""A scenario file: the files laid down, then one run or more, each with
its answers, and what it must show, leave and end with. Every byte shows.

    # Comment lines come first, before any section.
    -- file class.dat --
    S042Ann Smith           F10A\\r\\n
    -- run placement --
    11B\\n
    -- screen --
    Update class for student 1\\r\\n
    ...
    Enter class given to student (3char) {pause}
    -- after uclass.dat --
    S042Ann Smith           F11B\\r\\n
    -- status 0 --

Sections, each opened by a line "-- KIND [WORDS] --":
- "file NAME": a file laid down before the first run;
- "file NAME <sample SAMPLE", "run PROGRAM ... <sample SAMPLE": the file's
  bytes, or the answers, are those of examples/SAMPLE, and the body is
  empty;
- "run PROGRAM [ARGUMENT ...]": a run, its body the answers piped in; an
  argument with a space in it, or an empty one, is quoted as in a shell
  ('' is the empty one); "run PROGRAM ... <open" gives it instead a console
  input that never ends and holds no answer;
- "screen": what the run shows on standard output;
- "stderr": what it shows on standard error (unchecked where not given);
- "after NAME": what the file holds after the run; "gone NAME": the file
  is not there after it;
- "status N": the run's exit status.
After each run the directory holds exactly the files laid down and those
that its runs left, byte for byte.

In a body, the line ends of the scenario file are not data: every byte is
written out, a line end as \\r\\n or \\n. The escapes are \\\\, \\r, \\n, \\t,
\\0 and \\xHH; a line may not end in a space or a tab (write \\x20), and a
literal brace is \\x7b or \\x7d. What differs by build is a placeholder:
{pause} (the pause as the build shows it, its line end included), {eol}
(the line end of --help and --version: that of the system's own text
files), {version} (the build's version), and {N*C} (the character C, N
times over).
"""

import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
SCENARIOS = os.path.join(HERE, "scenarios")
EXAMPLES = os.path.join(HERE, os.pardir, "examples")


def sample(name):
    """A file of the samples in examples/, as bytes."""
    with open(os.path.join(EXAMPLES, name), "rb") as f:
        return f.read()


def _sample_for(name, where):
    if not os.path.isfile(os.path.join(EXAMPLES, name)):
        raise ValueError(f"{where}: no sample {name}")
    return sample(name)


# One token of a body line: an escape, a placeholder, or a backslash or a
# brace that is neither; what lies between tokens stands for itself.
_TOKEN = re.compile(rb"\\(x[0-9a-fA-F]{2}|[\\rnt0])|\{([^{}]*)\}|(\\)|([{}])")
_SIMPLE = {b"\\": b"\\", b"r": b"\r", b"n": b"\n", b"t": b"\t", b"0": b"\0"}


class Step:
    """One run of a scenario and what it must leave."""

    def __init__(self, program, arguments, console_open):
        self.program = program
        self.arguments = arguments
        self.console_open = console_open
        self.answers = b""
        self.screen = None
        self.stderr = None
        self.status = None
        self.after = {}  # name: bytes, or None for a file that is gone

    def leave(self, files):
        """Changes `files` (name: bytes) to what the folder holds after this
        run."""
        for name, data in self.after.items():
            if data is None:
                files.pop(name, None)
            else:
                files[name] = data


class Scenario:
    def __init__(self, name):
        self.name = name
        self.files = {}
        self.steps = []


def decode(line, placeholders, where):
    """The bytes that one line of a body stands for. The first fault of the
    line, from its start, is the one told."""
    if line.endswith((b" ", b"\t")):
        raise ValueError(f"{where}: a line ends in a space or a tab")
    out = []
    at = 0
    for token in _TOKEN.finditer(line):
        out.append(line[at:token.start()])
        at = token.end()
        escape, word, backslash, brace = token.groups()
        if backslash:
            raise ValueError(f"{where}: a backslash outside an escape")
        if brace:
            raise ValueError(f"{where}: a brace outside a placeholder")
        if escape:
            out.append(bytes([int(escape[1:], 16)])
                       if escape.startswith(b"x") else _SIMPLE[escape])
            continue
        word = word.decode("latin-1")
        repeat = re.fullmatch(r"(\d+)\*(.)", word, re.DOTALL)
        if repeat:
            out.append(repeat.group(2).encode("latin-1")
                       * int(repeat.group(1)))
        elif word in placeholders:
            out.append(placeholders[word])
        else:
            raise ValueError(f"{where}: no placeholder {{{word}}}")
    out.append(line[at:])
    return b"".join(out)


def _words(marker, where):
    """The words of a section's marker, quoted as in a shell with single
    quotes."""
    words = []
    word = None  # None between words
    quoted = False
    for c in marker:
        if quoted:
            if c == "'":
                quoted = False
            else:
                word += c
        elif c == "'":
            quoted = True
            word = word or ""
        elif c == " ":
            if word is not None:
                words.append(word)
            word = None
        else:
            word = (word or "") + c
    if quoted:
        raise ValueError(f"{where}: a quote not closed")
    if word is not None:
        words.append(word)
    return words


def _is_marker(line):
    return (len(line) >= 7 and line.startswith(b"-- ")
            and line.endswith(b" --"))


def _status(word, where):
    if not re.fullmatch(r"[0-9]{1,3}", word):
        raise ValueError(f"{where}: not an exit status: {word}")
    return int(word)


def _check_whole(given, name):
    if "screen" not in given or "status" not in given:
        raise ValueError(f"{name}: a run without its screen or its status")


def parse_text(name, data, placeholders):
    """The scenario of the bytes `data`, named `name`, its placeholders
    filled in; a ValueError tells the place of a fault in its format."""
    scenario = Scenario(name)
    lines = data.split(b"\n")
    if lines and lines[-1] == b"":
        lines.pop()
    body = None  # where the lines of the open section go
    step = None
    given = set()  # the sections of this run, by kind and name

    def once(section, where):
        if section in given:
            raise ValueError(f"{where}: a section given twice: {section}")
        given.add(section)

    for number, line in enumerate(lines, 1):
        where = f"{name}:{number}"
        if not _is_marker(line):
            if body is not None:
                body.append(decode(line, placeholders, where))
            elif line and not line.startswith(b"#"):
                raise ValueError(f"{where}: text outside a section")
            continue
        text = line.decode("latin-1")
        words = _words(text[3:-3], where)
        kind, rest = (words[0], words[1:]) if words else ("", [])
        parts = []
        sampled = len(rest) >= 2 and rest[-2] == "<sample"
        if sampled:
            parts = [_sample_for(rest[-1], where)]
            rest = rest[:-2]
        if kind == "file" and len(rest) == 1 and not scenario.steps:
            once(f"file {rest[0]}", where)
            scenario.files[rest[0]] = parts
        elif kind == "run" and rest:
            if step:
                _check_whole(given, name)
            given = set()
            console_open = rest[-1] == "<open"
            step = Step(rest[0], rest[1:len(rest) - console_open],
                        console_open)
            scenario.steps.append(step)
            step.answers = parts
        elif step and kind in ("screen", "stderr") and not rest:
            once(kind, where)
            setattr(step, kind, parts)
        elif step and kind in ("after", "gone") and len(rest) == 1:
            once(f"after {rest[0]}", where)
            step.after[rest[0]] = parts if kind == "after" else None
            parts = None if kind == "gone" else parts
        elif step and kind == "status" and len(rest) == 1:
            once(kind, where)
            step.status = _status(rest[0], where)
            parts = None
        else:
            raise ValueError(f"{where}: no such section here: {text}")
        body = None if sampled else parts
    if step is None:
        raise ValueError(f"{name}: no run")
    _check_whole(given, name)
    for file_name, parts in scenario.files.items():
        scenario.files[file_name] = b"".join(parts)
    for step in scenario.steps:
        step.answers = b"".join(step.answers)
        for kind in ("screen", "stderr"):
            if getattr(step, kind) is not None:
                setattr(step, kind, b"".join(getattr(step, kind)))
        step.after = {file_name: None if data is None else b"".join(data)
                      for file_name, data in step.after.items()}
    return scenario


def parse(path, placeholders):
    """The scenario of the file at `path`, its placeholders filled in."""
    with open(path, "rb") as f:
        return parse_text(os.path.relpath(path, SCENARIOS), f.read(),
                          placeholders)


def paths(folder):
    """The scenario files of a folder of tests/scenarios, in order; only
    those whose names E2E_SCENARIO gives (a file's name, with or without
    ".txt"; several split by commas), when it is set."""
    top = os.path.join(SCENARIOS, folder)
    found = sorted(os.path.join(top, name) for name in os.listdir(top)
                   if name.endswith(".txt"))
    chosen = os.environ.get("E2E_SCENARIO")
    if not chosen:
        return found
    names = {name if name.endswith(".txt") else name + ".txt"
             for name in chosen.split(",")}
    return [path for path in found if os.path.basename(path) in names]


def encode(data):
    """The body lines that show `data`, each ending after a line end; a run
    of 40 letters or more of one kind is written {N*C}."""
    out = []
    line = b""
    at = 0
    while at < len(data):
        byte = data[at]
        char = bytes([byte])
        run = len(data[at:]) - len(data[at:].lstrip(char))
        if run >= 40 and char.isalpha():
            line += b"{%d*%s}" % (run, char)
            at += run
            continue
        at += 1
        if char == b"\\":
            line += b"\\\\"
        elif char in (b"{", b"}") or byte > 126 or (byte < 32 and char not in
                                                    b"\r\n\t\0"):
            line += b"\\x%02x" % byte
        else:
            line += {b"\r": b"\\r", b"\n": b"\\n", b"\t": b"\\t",
                     b"\0": b"\\0"}.get(char, char)
        if char == b"\n":
            out.append(line)
            line = b""
    if line:
        out.append(line)
    fixed = []
    for body_line in out:
        stripped = body_line.rstrip(b" ")
        fixed.append(stripped + b"\\x20" * (len(body_line) - len(stripped))
                     if stripped != body_line else body_line)
    return fixed
