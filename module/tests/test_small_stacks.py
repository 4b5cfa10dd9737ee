"""Calls on threads with small stacks, and on the main thread from callers deep in its stack,
with the stack's bounds learnt, worked out without /proc, or not to be had: the deepest inputs
the limits accept give their result or the nesting error, never a crash, and an ordinary call
never fails for where its caller runs (small_stack_calls.py, in a subprocess)."""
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


@functools.cache
def without_proc_allowed():
    if SANITIZED or shutil.which("unshare") is None:
        return False
    return subprocess.run([*WITHOUT_PROC, "test", "!", "-e", "/proc/self"],
                          capture_output=True).returncode == 0


def host(name):
    """The command prefix and environment of a run where the main thread's bounds come from the
    memory map ("proc"), are worked out without it ("no-proc"), or where the lookup fails as it
    does without /proc ("failing-lookup": the allocation-failing library's stub of it)."""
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


@pytest.mark.parametrize("on", ["proc", "failing-lookup"])
@pytest.mark.parametrize("stack_kib", [
    pytest.param(64, marks=pytest.mark.skipif(SANITIZED, reason="too small under the sanitizer")),
    256,
    1024,
])
def test_small_thread_stacks_give_a_result_or_the_nesting_error(stack_kib, on):
    for name, outcome in outcomes(on, str(stack_kib * 1024), 0).items():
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
