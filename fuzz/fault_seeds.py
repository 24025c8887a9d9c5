"""Writes the seed corpora of the fuzz targets of faults: for each program,
one input for each kind of call and each way it can fail, on each target it
has, and one for a failing allocation. The format is fault_driver.h's."""

import os
import re
import sys

# The students and the output buffer's size of the end-to-end tests.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "tests"))
from harness import ANN, BOB, OUTPUT_BUFFER  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))


def source(path):
    with open(os.path.join(HERE, os.pardir, path)) as f:
        return f.read()


def ways_of(text, name):
    """The faults of the list `name` of failure_modes_of(), in order."""
    body = re.search(r"std::vector<Failure_mode> %s = \{(.*?)\};" % name, text,
                     re.S).group(1)
    return re.findall(r"Call_fault::(\w+)", body)


# The kinds of call and the ways each fails, as the system in memory and the
# fault oracle list them: the driver takes the first file_call_kinds kinds, the
# files' calls, and the ways of failure_modes_of(), in their order.
PLAN = source("doubles/planned_fault.h")
FILE_CALLS = int(re.search(r"file_call_kinds = (\d+);", PLAN).group(1))
# The seam's calls, in the order of their kinds, from its one list.
CALLS = re.findall(r"CALL\(\w+, (\w+)\)", PLAN)[:FILE_CALLS]
WAYS = {call: ways_of(source("tests/fault_check.cc"), ways)
        for call, ways in (("lock_file", "lock"), ("read_some", "read"),
                           ("write_some", "write"), ("read_at", "read_again"))}
FAILS = ways_of(source("tests/fault_check.cc"), "fails")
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


def seed(program, faults=(), allocation=None, exists=False, answers=None):
    flags = (1 if exists else 0) | (2 if allocation else 0)
    data = bytes([0, flags, allocation - 1 if allocation else len(faults)])
    for call, target, nth, way in faults:
        ways = WAYS.get(call, FAILS)
        data += bytes([CALLS.index(call), TARGETS.index(target), nth - 1,
                       ways.index(way), 0])
    return (data + ANN + b"\r\n" + BOB + b"\r\n" + b"\0" +
            (answers or ANSWERS[program]))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for program in ANSWERS:
        corpus = os.path.join(here, "corpus", program)
        os.makedirs(corpus, exist_ok=True)
        seeds = {"no_fault": seed(program),
                 "allocation": seed(program, allocation=3),
                 "existing_output": seed(program, exists=True)}
        for target, calls in MET.items():
            for call in calls:
                for way in WAYS.get(call, FAILS):
                    name = f"{call}_{target}_{way}".replace(" ", "_")
                    seeds[name] = seed(program, [(call, target, 1, way)])
        # A failed write in the middle of a long line, and every allocation
        # of a run with long answers.
        seeds["write_output_no_space_mid_line"] = seed(
            program, [("write_some", "output", 3, "no_space")],
            answers=LONG_ANSWERS[program])
        # The input's description at its end, to tell whether it changed.
        seeds["describe_input_fails_at_the_end"] = seed(
            program, [("describe", "input", 2, "fails")])
        for allocation in range(1, 13):
            seeds[f"allocation_{allocation}_long"] = seed(
                program, allocation=allocation, answers=LONG_ANSWERS[program])
        for name, data in seeds.items():
            with open(os.path.join(corpus, name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
