"""Running out of memory inside a call raises MemoryError, on the main thread and on a thread of
1 MiB, even while a tree far deeper than the nesting limit is being built or front matter is
read; the call frees what it held, and the module parses again afterwards
(out_of_memory_calls.py, in subprocesses: a fault kills the process)."""
import os
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

import pytest

from conftest import skip_under_sanitizer

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "out_of_memory_calls.py")
SHAPES = ["strong", "emphasis", "images", "strikethrough", "moved", "frontmatter"]
CAP_FRACTIONS = [0.1, 0.3, 0.5, 0.7, 0.9]
needs_fail_alloc = pytest.mark.skipif("ZUV_FAIL_ALLOC" not in os.environ,
                                      reason="needs the allocation-failing library of the build")
# The one way the process may still die: glibc aborts when it cannot allocate the C++ runtime's
# thread-local state for a thread's first call.
TLS_ABORT = (127, "cannot allocate memory for thread-local data: ABORT\n")


def run(*args, env=None):
    return subprocess.run([sys.executable, SCRIPT, *args], capture_output=True, text=True,
                          env=env, timeout=600)


def lines_of(*args, env=None):
    done = run(*args, env=env)
    assert (done.returncode, done.stderr) == (0, ""), args
    assert done.stdout
    return done.stdout.splitlines()


def with_fail_alloc():
    return dict(os.environ, LD_PRELOAD=os.environ["ZUV_FAIL_ALLOC"])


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


@needs_fail_alloc
def test_each_allocation_failing_gives_memory_error_or_the_result():
    lines = lines_of("each", env=with_fail_alloc())
    assert lines == [f"{call}: MemoryError ok" for call in
                     ["parse", "parse_with_defaults", "parse_with_transforms", "validate",
                      "query_all", "collect_text"]]


@needs_fail_alloc
def test_calls_that_fail_free_what_they_held():
    kept = dict(line.split(": ") for line in lines_of("repeat", env=with_fail_alloc()))
    assert list(kept) == ["parse", "parse_with_defaults", "parse_with_transforms",
                          "parse engine-kept"]
    # The interpreter's own caches account for a few KiB; a lost parser or value for far more.
    assert all(int(n) < 100 * 512 for n in kept.values()), kept


@needs_fail_alloc
def test_a_small_thread_whose_first_call_ran_out_keeps_its_stack_guard():
    # Allocations of the first call on a thread of 64 KiB failing one at a time, the stack
    # lookup's among them; or the lookup failing for another reason.
    cases = [str(n) for n in range(12)] + ["unknown"]
    with ThreadPoolExecutor(os.cpu_count()) as pool:
        runs = list(pool.map(lambda case: run("first-call", case, env=with_fail_alloc()), cases))
    firsts = []
    for case, done in zip(cases, runs):
        if (done.returncode, done.stderr) == TLS_ABORT and case != "unknown":
            continue
        assert (done.returncode, done.stderr) == (0, ""), case
        first, deep = done.stdout.strip().split("; ")
        firsts.append(first)
        assert first in ("ok", "MemoryError") and set(deep.split()) <= {"ok", "ValueError"}, case
    assert "MemoryError" in firsts and firsts[-1] == "ok"
