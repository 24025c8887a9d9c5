"""Writes a seed for the run and fault targets of each program from every
run of every scenario file of tests/scenarios: its input file as the
scenario left it, and its answers. So each scenario is a seed too.
    python3 fuzz/scenario_seeds.py OUT
makes OUT/placement_run, OUT/clubroll_run, OUT/placement_faults and
OUT/clubroll_faults."""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, os.pardir, "tests"))
import scenario  # noqa: E402

INPUTS = {"placement": "class.dat", "clubroll": "uclass.dat"}
OUTPUTS = {"placement": "uclass.dat", "clubroll": "library.dat"}
# What the placeholders stand for does not matter to a seed.
PLACEHOLDERS = {"pause": b"", "eol": b"\n", "version": b""}


def run_seed(records, answers):
    """run_driver.h's bytes: the record file as a string that a backslash
    and another byte end, the answers, and from the end the blocks of 64
    bytes, an input that does not fail and no failing write."""
    return (records.replace(b"\\", b"\\\\") + b"\\;" + answers +
            bytes([0, 0, 63, 63]))


def fault_seed(records, answers, output_exists):
    """fault_driver.h's bytes: reads of any size, the output there or not,
    no fault; the list up to a byte 0, then the answers."""
    return bytes([0, 1 if output_exists else 0, 0]) + records + b"\0" + answers


def runs():
    """Each run of a scenario file without arguments: its name, program,
    input file, answers and whether its output is there."""
    for folder in sorted(os.listdir(scenario.SCENARIOS)):
        for path in scenario.paths(folder):
            played = scenario.parse(path, PLACEHOLDERS)
            files = dict(played.files)
            for number, step in enumerate(played.steps, 1):
                if step.program in INPUTS and not step.arguments:
                    name = (played.name[:-4].replace("/", "_") +
                            f"_{number}")
                    yield (name, step.program,
                           files.get(INPUTS[step.program], b""),
                           step.answers, OUTPUTS[step.program] in files)
                step.leave(files)


def main(out):
    for name, program, records, answers, output_exists in runs():
        seeds = {program + "_run": run_seed(records, answers)}
        if b"\0" not in records:
            seeds[program + "_faults"] = fault_seed(records, answers,
                                                    output_exists)
        for target, data in seeds.items():
            os.makedirs(os.path.join(out, target), exist_ok=True)
            with open(os.path.join(out, target, name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main(sys.argv[1])
