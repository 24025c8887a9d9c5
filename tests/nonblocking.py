"""Runs a program with its standard input made non-blocking, as a careless
caller may leave a terminal, and clears the flag after it so that the shell
reads on. Prints the CPU time that the program used, and exits with its
status.

    python3 nonblocking.py PROGRAM [ARGUMENT...]
"""

import fcntl
import os
import resource
import subprocess
import sys


def main(command):
    flags = fcntl.fcntl(0, fcntl.F_GETFL)
    fcntl.fcntl(0, fcntl.F_SETFL, flags | os.O_NONBLOCK)
    try:
        status = subprocess.call(command)
    finally:
        fcntl.fcntl(0, fcntl.F_SETFL, flags)
    used = resource.getrusage(resource.RUSAGE_CHILDREN)
    print(f"CPU={used.ru_utime + used.ru_stime:.2f}")
    return status if status >= 0 else 128 - status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
