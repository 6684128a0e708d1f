"""The short pass of the member fuzz (tests/fuzz_members.py): every member of
every generated class, a few calls each with a fixed seed, in child processes.

Every call must return or raise an Exception with a text; no SystemError, no
crash or hang of the process, and no managed handle left alive once a class's
objects are released. A failure lists each finding with the member and the
arguments of the call; `python3 tests/fuzz_members.py --seed 20240611 --rounds 4
--jobs 4 --module <module> --verbose` repeats the pass, and a longer run is the
same command with `--calls N`."""

import os
import sys

import pytest

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

import fuzz_members  # noqa: E402

SEED = 20240611
ROUNDS = 4


@pytest.mark.parametrize("word", fuzz_members.WORDS)
def test_every_member_takes_any_arguments(word):
    summary = fuzz_members.run([word], seed=SEED, rounds=ROUNDS, jobs=4, timeout=600)
    if summary.findings:
        listing = ["[%s] %s\n    call: %s\n    %s" % (f["kind"], f["member"], f["call"], f["detail"])
                   for f in summary.findings]
        pytest.fail("\n".join(listing + [summary.line()]), pytrace=False)
    # The pass made its calls, and some of them reached the managed side.
    assert summary.calls >= summary.members * (ROUNDS - 1)
    assert summary.outcomes["returned"] > summary.calls // 10
