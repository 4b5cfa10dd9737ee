"""Calls on threads with small stacks, and on the main thread from callers deep in its stack and
near its end, with the stack's bounds learnt, worked out without /proc, or not to be had: the
deepest inputs the limits accept give their result or the nesting error, never a crash, and an
ordinary call never fails for where its caller runs (small_stack_calls.py, in a subprocess)."""
import errno
import functools
import os
import resource
import shutil
import subprocess
import sys

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "small_stack_calls.py")

# Under the sanitizer every frame is several times larger, and the stack margin with it: a
# 64 KiB thread has no room for any call.
SANITIZED = "libasan" in os.environ.get("LD_PRELOAD", "")
NESTING = "ValueError: nesting too deep"
# /proc replaced by an empty folder in a mount namespace of the run's own, as in a chroot or a
# minimal container; the sanitizer's runtime needs /proc, and fails at exit without it.
WITHOUT_PROC = ["unshare", "-m", "sh", "-c", 'mount -t tmpfs none /proc && exec "$@"', "sh"]
# The same start with /proc, so that both give the program the same stack.
WITH_PROC = ["unshare", "-m", "sh", "-c", 'exec "$@"', "sh"]
# Python started by the dynamic loader, as some launchers do, with a large environment above
# the stack; with address randomisation off, so that runs with /proc and without it lay out
# their stacks alike.
LOADER = "/lib64/ld-linux-x86-64.so.2"
THROUGH_LOADER = ["setarch", "-R"]
LARGE_ENVIRONMENT = {"ZUV_TEST_FILLER": "x" * 100_000}


@functools.cache
def without_proc_allowed():
    if SANITIZED or shutil.which("unshare") is None:
        return False
    return subprocess.run([*WITHOUT_PROC, "test", "!", "-e", "/proc/self"],
                          capture_output=True).returncode == 0


@functools.cache
def loader_allowed():
    if shutil.which("setarch") is None or not os.path.exists(LOADER):
        return False
    return subprocess.run([*THROUGH_LOADER, LOADER, sys.executable, "-c", ""],
                          capture_output=True).returncode == 0


def host(name):
    """The command prefix and environment of a run where the main thread's bounds come from the
    memory map ("proc"), are worked out without it ("no-proc"), or where the lookup fails as it
    does without /proc ("failing-lookup": the allocation-failing library's stub of it); "-loader"
    starts python through the dynamic loader, with a large environment."""
    if name.endswith("-loader"):
        if not (without_proc_allowed() and loader_allowed()):
            pytest.skip("needs a mount namespace, the dynamic loader, setarch, and no sanitizer")
        prefix = WITHOUT_PROC if name == "no-proc-loader" else WITH_PROC
        return [*THROUGH_LOADER, *prefix, LOADER], LARGE_ENVIRONMENT
    if name == "no-proc":
        if not without_proc_allowed():
            pytest.skip("needs a mount namespace, and no sanitizer")
        return WITHOUT_PROC, {}
    if name == "failing-lookup":
        if "ZUV_FAIL_ALLOC" not in os.environ:
            pytest.skip("needs the allocation-failing library of the build")
        return [], {"LD_PRELOAD": os.environ["ZUV_FAIL_ALLOC"]}
    return [], {}


@functools.cache
def outcomes(on, where, depth, stack_limit=None):
    """{"DEPTH NAME": outcome} of small_stack_calls.py run on the host named `on`."""
    prefix, env = host(on)
    args = [where, str(depth)] + ([str(errno.EINVAL)] if on == "failing-lookup" else [])

    def limit_stack():
        resource.setrlimit(resource.RLIMIT_STACK, (stack_limit, resource.RLIM_INFINITY))

    done = subprocess.run([*prefix, sys.executable, SCRIPT, *args],
                          capture_output=True, text=True, timeout=300,
                          env=dict(os.environ, **env),
                          preexec_fn=limit_stack if stack_limit else None)
    assert (done.returncode, done.stderr) == (0, "")
    lines = done.stdout.splitlines()
    found = dict(line.split(": ", 1) for line in lines)
    assert len(found) == len(lines) > 0
    return found


TOO_SMALL = pytest.mark.skipif(SANITIZED, reason="too small under the sanitizer")


@pytest.mark.parametrize("on, stack_kib, stack_limit", [
    pytest.param("proc", 64, None, marks=TOO_SMALL),
    ("proc", 256, None),
    ("proc", 1024, None),
    pytest.param("failing-lookup", 64, None, marks=TOO_SMALL),
    ("failing-lookup", 256, None),
    ("failing-lookup", 1024, None),
    # The main thread's bounds worked out from so large a limit take in every other stack.
    pytest.param("failing-lookup", 64, 1 << 47, marks=TOO_SMALL),
])
def test_small_thread_stacks_give_a_result_or_the_nesting_error(on, stack_kib, stack_limit):
    for name, outcome in outcomes(on, str(stack_kib * 1024), 0, stack_limit).items():
        if stack_kib == 1024 and on == "proc" and not SANITIZED:
            # The stack the limits are made for: the deepest inputs fit without the error.
            assert outcome.startswith("ok "), name
        else:
            assert outcome.startswith(("ok ", NESTING)), name


@pytest.mark.parametrize("on", ["no-proc", "failing-lookup"])
def test_the_main_thread_parses_without_proc_as_with_it_from_any_depth(on):
    found = outcomes(on, "main", 200)
    assert found == outcomes("proc", "main", 200)
    assert all(outcome.startswith("ok ") for outcome in found.values())


def test_the_main_thread_started_through_the_loader_parses_without_proc_as_with_it():
    # The environment takes 100 KB of the stack's 256 KiB: the callers here reach its end.
    found = outcomes("no-proc-loader", "main", 100, stack_limit=256 * 1024)
    assert found == outcomes("proc-loader", "main", 100, stack_limit=256 * 1024)
    assert any(outcome.startswith(NESTING) for outcome in found.values())


@pytest.mark.parametrize("on", ["no-proc", "failing-lookup"])
def test_a_small_stack_limit_without_proc_gives_a_result_or_the_nesting_error(on):
    # Callers less deep: the interpreter's own frames would overflow such a stack.
    found = outcomes(on, "main", 100, stack_limit=160 * 1024)
    assert all(outcome.startswith(("ok ", NESTING)) for outcome in found.values())
    assert any(outcome.startswith(NESTING) for outcome in found.values())


def test_a_thread_without_stack_bounds_parses_ordinary_documents_from_any_depth():
    found = outcomes("failing-lookup", str(1 << 20), 200)
    assert all(outcome.startswith(("ok ", NESTING)) for outcome in found.values())
    ordinary = {outcome for key, outcome in found.items() if key.endswith(" ordinary")}
    assert len(ordinary) == 1 and ordinary.pop().startswith("ok ")
