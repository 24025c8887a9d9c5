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
import shlex

HERE = os.path.dirname(os.path.abspath(__file__))
SCENARIOS = os.path.join(HERE, "scenarios")
EXAMPLES = os.path.join(HERE, os.pardir, "examples")


def sample(name):
    with open(os.path.join(EXAMPLES, name), "rb") as f:
        return f.read()

_MARKER = re.compile(r"^-- (.+) --$")
_ESCAPE = re.compile(rb"\\(x[0-9a-fA-F]{2}|[\\rnt0])|\{([^{}]*)\}")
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
    """The bytes that one line of a body stands for."""
    if line.endswith((b" ", b"\t")):
        raise ValueError(f"{where}: a line ends in a space or a tab")

    def replace(match):
        if match.group(1):
            code = match.group(1)
            return (bytes([int(code[1:], 16)]) if code.startswith(b"x")
                    else _SIMPLE[code])
        word = match.group(2).decode()
        repeat = re.fullmatch(r"(\d+)\*(.)", word)
        if repeat:
            return repeat.group(2).encode("latin-1") * int(repeat.group(1))
        if word not in placeholders:
            raise ValueError(f"{where}: no placeholder {{{word}}}")
        return placeholders[word]

    decoded = _ESCAPE.sub(replace, line)
    left = _ESCAPE.sub(b"", line)
    if b"{" in left or b"}" in left or b"\\" in left:
        raise ValueError(f"{where}: a brace or a backslash outside an "
                         "escape or a placeholder")
    return decoded


def parse(path, placeholders):
    """The scenario of the file at `path`, its placeholders filled in."""
    scenario = Scenario(os.path.relpath(path, SCENARIOS))
    with open(path, "rb") as f:
        lines = f.read().split(b"\n")
    if lines and lines[-1] == b"":
        lines.pop()
    body = None  # where the lines of the open section go

    def where(number):
        return f"{scenario.name}:{number}"

    step = None
    for number, line in enumerate(lines, 1):
        marker = _MARKER.match(line.decode("latin-1"))
        if not marker:
            if body is None:
                if line.startswith(b"#") or not line:
                    continue
                raise ValueError(f"{where(number)}: text outside a section")
            body.append(decode(line, placeholders, where(number)))
            continue
        words = shlex.split(marker.group(1))
        kind, rest = words[0], words[1:]
        parts = []
        if len(rest) >= 2 and rest[-2] == "<sample":
            parts = [sample(rest[-1])]
            rest = rest[:-2]
        if kind == "file" and len(rest) == 1 and not scenario.steps:
            scenario.files[rest[0]] = parts
        elif kind == "run" and rest:
            console_open = rest[-1] == "<open"
            step = Step(rest[0], rest[1:len(rest) - console_open],
                        console_open)
            scenario.steps.append(step)
            step.answers = parts
        elif step and kind in ("screen", "stderr") and not rest:
            setattr(step, kind, parts)
        elif step and kind == "after" and len(rest) == 1:
            step.after[rest[0]] = parts
        elif step and kind == "gone" and len(rest) == 1:
            step.after[rest[0]] = None
            parts = None
        elif step and kind == "status" and len(rest) == 1:
            step.status = int(rest[0])
            parts = None
        else:
            raise ValueError(f"{where(number)}: no such section here: "
                             f"{marker.group(1)}")
        sampled = len(words) >= 3 and words[-2] == "<sample"
        body = None if sampled else parts
    for name in scenario.files:
        scenario.files[name] = b"".join(scenario.files[name])
    for step in scenario.steps:
        step.answers = b"".join(step.answers)
        for kind in ("screen", "stderr"):
            if getattr(step, kind) is not None:
                setattr(step, kind, b"".join(getattr(step, kind)))
        step.after = {name: None if data is None else b"".join(data)
                      for name, data in step.after.items()}
        if step.screen is None or step.status is None:
            raise ValueError(f"{scenario.name}: a run without its screen "
                             "or its status")
    if not scenario.steps:
        raise ValueError(f"{scenario.name}: no run")
    return scenario


def paths(folder):
    """The scenario files of a folder of tests/scenarios, in order."""
    top = os.path.join(SCENARIOS, folder)
    return sorted(os.path.join(top, name) for name in os.listdir(top)
                  if name.endswith(".txt"))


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
