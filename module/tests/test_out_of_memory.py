"""Running out of memory inside a call raises MemoryError, on the main thread and on a thread of
1 MiB, even while a tree far deeper than the nesting limit is being built; the module parses
again afterwards (out_of_memory_calls.py, in subprocesses: a fault kills the process)."""
import os
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

import pytest

from conftest import skip_under_sanitizer

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "out_of_memory_calls.py")
SHAPES = ["strong", "emphasis", "images", "strikethrough", "moved"]
CAP_FRACTIONS = [0.1, 0.3, 0.5, 0.7, 0.9]


def lines_of(*args, env=None):
    done = subprocess.run([sys.executable, SCRIPT, *args], capture_output=True, text=True,
                          env=env, timeout=600)
    assert (done.returncode, done.stderr) == (0, ""), args
    assert done.stdout
    return done.stdout.splitlines()


# The sanitizer reserves far more address space than any cap leaves.
@skip_under_sanitizer
def test_address_space_caps_give_memory_error_or_the_result():
    with ThreadPoolExecutor(os.cpu_count()) as pool:
        peaks = dict(zip(SHAPES, pool.map(lambda shape: lines_of("peak", shape)[0].split(),
                                          SHAPES)))
        # Caps spread between the interpreter's size and the call's peak.
        runs = [(shape, where, int(base) + int(fraction * (int(peak) - int(base))))
                for shape, (base, peak, _) in peaks.items()
                for fraction in CAP_FRACTIONS for where in ("main", "thread")]
        results = list(pool.map(lambda run: lines_of("cap", *map(str, run)), runs))
    for (shape, where, cap), lines in zip(runs, results):
        assert lines[0] in (f"{shape} {where}: MemoryError",
                            f"{shape} {where}: {peaks[shape][2]}"), cap
    assert any(lines[0].endswith("MemoryError") for lines in results)


@pytest.mark.skipif("ZUV_FAIL_ALLOC" not in os.environ,
                    reason="needs the allocation-failing library of the build")
def test_each_allocation_failing_gives_memory_error_or_the_result():
    lines = lines_of("each", env=dict(os.environ, LD_PRELOAD=os.environ["ZUV_FAIL_ALLOC"]))
    assert lines == [f"{call}: MemoryError ok" for call in
                     ["parse", "parse_with_defaults", "parse_with_transforms", "validate",
                      "query_all", "collect_text"]]
