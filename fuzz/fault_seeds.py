"""Writes the seed corpora of the fuzz targets of faults: for each program,
one input for each kind of call and each way it can fail, on each target it
has, and one for a failing allocation. The format is fault_driver.h's.

    python3 fuzz/fault_seeds.py [--check] [FAULT_KINDS]

FAULT_KINDS is a build's fault_kinds program (build/bin/fault_kinds if none
is given), which prints the kinds of call and their ways of failing in the
order of their numbers. With --check, nothing is written: the status is 1
when a seed in fuzz/corpus is not what would be written, as after calls or
ways put in another order."""

import os
import subprocess
import sys

# The students and the output buffer's size of the end-to-end tests.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "tests"))
from harness import ANN, BOB, OUTPUT_BUFFER  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))


def kinds_of(program):
    """The files' kinds of call that the driver plans, in the order of their
    numbers, and the ways each fails, as the build lists them."""
    lines = subprocess.run([program], check=True, stdout=subprocess.PIPE,
                           text=True).stdout.splitlines()
    file_calls = int(lines[0].split()[1])
    calls = [line.split() for line in lines[1:1 + file_calls]]
    return [call[0] for call in calls], {call[0]: call[2:] for call in calls}


# The driver's targets, in its order.
TARGETS = ["input", "output", "console", "copy", "copy_made", "mark"]
# The calls each target meets.
MET = {"input": ["open_file", "describe", "lock_file", "read_some",
                 "read_at", "close_file"],
       "output": ["open_file", "describe", "lock_file", "write_some",
                  "empty_file", "sync_file", "close_file"],
       "console": ["read_some", "write_some"],
       "copy": ["replace_file"],
       "copy_made": ["remove_file", "open_file", "describe", "write_some",
                     "sync_file", "close_file"],
       "mark": ["replace_file", "remove_file"]}
ANSWERS = {"placement_faults": b"11B\n11C\n",
           "clubroll_faults": b"y\nmember\n01-01-01\nn\n"}
# Answers whose second line is longer than the output's buffer, so that it
# goes out in two writes: the file's second and third.
LONG = b"x" * (OUTPUT_BUFFER + 4464)
LONG_ANSWERS = {"placement_faults": b"11B\n" + LONG + b"\n",
                "clubroll_faults": b"y\nm\n1\ny\n" + LONG + b"\n2\n"}


def seed(kinds, program, faults=(), allocation=None, exists=False,
         answers=None):
    calls, ways = kinds
    flags = (1 if exists else 0) | (2 if allocation else 0)
    data = bytes([0, flags, allocation - 1 if allocation else len(faults)])
    for call, target, nth, way in faults:
        data += bytes([calls.index(call), TARGETS.index(target), nth - 1,
                       ways[call].index(way), 0])
    return (data + ANN + b"\r\n" + BOB + b"\r\n" + b"\0" +
            (answers or ANSWERS[program]))


def seeds_of(kinds, program):
    seeds = {"no_fault": seed(kinds, program),
             "allocation": seed(kinds, program, allocation=3),
             "existing_output": seed(kinds, program, exists=True)}
    for target, calls in MET.items():
        for call in calls:
            for way in kinds[1][call]:
                seeds[f"{call}_{target}_{way}"] = seed(
                    kinds, program, [(call, target, 1, way)])
    # A failed write in the middle of a long line, and every allocation of a
    # run with long answers.
    seeds["write_output_no_space_mid_line"] = seed(
        kinds, program, [("write_some", "output", 3, "no_space")],
        answers=LONG_ANSWERS[program])
    # The input's description at its end, to tell whether it changed.
    seeds["describe_input_fails_at_the_end"] = seed(
        kinds, program, [("describe", "input", 2, "fails")])
    for allocation in range(1, 13):
        seeds[f"allocation_{allocation}_long"] = seed(
            kinds, program, allocation=allocation,
            answers=LONG_ANSWERS[program])
    return seeds


def main():
    args = sys.argv[1:]
    check = "--check" in args
    args = [arg for arg in args if arg != "--check"]
    kinds = kinds_of(args[0] if args else
                     os.path.join(HERE, os.pardir, "build", "bin",
                                  "fault_kinds"))
    differ = []
    for program in ANSWERS:
        corpus = os.path.join(HERE, "corpus", program)
        os.makedirs(corpus, exist_ok=True)
        for name, data in seeds_of(kinds, program).items():
            path = os.path.join(corpus, name)
            if not check:
                with open(path, "wb") as f:
                    f.write(data)
                continue
            try:
                with open(path, "rb") as f:
                    kept = f.read()
            except FileNotFoundError:
                kept = None
            if kept != data:
                differ.append(f"{program}/{name}")
    for name in differ:
        print(f"fault_seeds: fuzz/corpus/{name} is not the seed it would "
              "write: run python3 fuzz/fault_seeds.py to make it again")
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
