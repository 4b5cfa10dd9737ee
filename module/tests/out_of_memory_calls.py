"""Runs calls that run out of memory, and prints how they ended.

Usage:
  out_of_memory_calls.py peak SHAPE           "BASE PEAK DIGEST": the address space before and
                                              at the peak of parsing the shape, and a digest of
                                              its tree
  out_of_memory_calls.py cap SHAPE WHERE CAP  "SHAPE WHERE: MemoryError" or ": DIGEST" of the
                                              tree, parsed under an address-space cap of CAP
                                              bytes on the main thread or a thread of 1 MiB
  out_of_memory_calls.py each                 "CALL: OUTCOMES" of a few calls with each of
                                              their allocations failing in turn, on a thread of
                                              1 MiB: "ok" (the result with memory to spare),
                                              "MemoryError" or "wrong result"; needs
                                              fail_alloc.cpp preloaded, as do the next two
  out_of_memory_calls.py repeat               "CALL: BYTES" of heap kept after a call failed
                                              100 times at the same allocation, the most of
                                              some 40 allocations along the call (of each, in
                                              a call that makes fewer)
  out_of_memory_calls.py first-call N         "OUTCOME; DEEP OUTCOMES" of a thread of 64 KiB
                                              whose first call has its allocation N failing (or
                                              whose stack cannot be looked up, for N "unknown"),
                                              and of deep inputs on it after, each "ok" or
                                              "ValueError"

Each then checks that the module still parses. Run in a subprocess: a fault here kills the
process, which is what the tests look for.
"""
import ctypes
import errno
import hashlib
import json
import resource
import sys
import threading

import _zuv

# Trees far deeper than the nesting limit while their segment is read, one level per marker
# or, for the last, per line: blocks that end inside an inline component move into it.
NESTED = {
    "strong": lambda k: "**" * k + "a" + "**" * k,
    "emphasis": lambda k: "*" * k + "a" + "*" * k,
    "images": lambda k: "![" * k + "a" + "](u)" * k,
    "strikethrough": lambda k: "~~a " * k + "b" + " c~~" * k,
    "moved": lambda k: "\n</A><A>\n" * k,
}
# With front matter of one long scalar, which running out of memory must not make invalid.
SHAPES = dict(NESTED, frontmatter=lambda k: "---\na: " + "x" * (80 * k) + "\n---\n")
# Deep enough that freeing such a tree by recursion would overflow the main thread's stack.
CAPPED_LEVELS = 100_000
CAPPED_TAIL = "\n\n" + "x *y* `z` " * 20000

FRONTMATTER = """title: T
github: o/r
list: [1, {a: [b, {c: d}]}]
people:
  - &base {name: x, tags: [p, q]}
  - <<: *base
    name: y
    more:
      - 2
tags: [!x 1, !<tag:x> a, !!str 2, !y {k: !z [!w v]}]
"""
BODY = """# Head *x* @ana #12 3f2a1b9c0d

<TableOfContents />

Text **strong _em_** ~~del~~ `code`{js} $x^2 + \\frac{a}{b}$ [@key, p. 3] {$user.name} @fig:one[^n]

<Card title="t" n={3} data={{"k": [1, 2]}}>

- [x] item **b**
  > quote <Tip>inline *c*</Tip>

| a | b |
|---|---|
| 1 | $y$ |

</Card>

$$
\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix}
$$ {#eq:one}

Term
: definition

```py title="x.py" {1,3-4}
print(1)
```

[^n]: note *here*

<div>html</div>
"""
FEATURES = "---\n" + FRONTMATTER + "---\n" + BODY
# Footnotes, a task and a definition: labels the Markdown engine copies into chunks of its own.
ENGINE_KEPT = "- [x] task\n\nTerm\n: definition\n\nText[^n]\n\n[^n]: note\n"
DEEP_FRONTMATTER = "deep: " + "[" * 300 + "]" * 300 + "\n"
DEEP = FEATURES + "".join(shape(200) for shape in NESTED.values())
FRONTMATTER_ONLY = "---\n" + FRONTMATTER + DEEP_FRONTMATTER + "---\nx *y*\n"
# Inputs that crash a thread of 64 KiB unless its stack guard holds.
DEEP_ON_SMALL_STACKS = [
    "$" + "\\frac{a}{" * 127 + "b" + "}" * 127 + "$",
    "---\na: " + "[" * 999 + "]" * 999 + "\n---\n",
    "*" * 300 + "a" + "*" * 300,
]
SCHEMA = {"components": {"Card": {"props": {"title": {"type": "number"}}}}}


def on_thread(fn, stack=1 << 20):
    """Runs `fn` on a new thread of `stack` bytes and returns what it returned."""
    result = []
    threading.stack_size(stack)
    thread = threading.Thread(target=lambda: result.append(fn()))
    thread.start()
    thread.join()
    threading.stack_size(0)
    return result[0]


def outcome(call, expected):
    try:
        return "ok" if call() == expected else "wrong result"
    except MemoryError:
        return "MemoryError"


def address_space(key):
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith(key):
                return int(line.split()[1]) * 1024
    raise LookupError(key)


def digest(tree):
    return hashlib.sha256(json.dumps(tree).encode()).hexdigest()[:16]


def capped_text(shape):
    # A front matter that failed quietly would leave a small body to parse, which must fit.
    return SHAPES[shape](CAPPED_LEVELS) + ("x *y*\n" if shape == "frontmatter" else CAPPED_TAIL)


def peak(shape):
    text = capped_text(shape)
    base = address_space("VmSize")
    tree = _zuv.parse(text)
    print(base, address_space("VmPeak"), digest(tree))


def cap(shape, where, limit):
    text = capped_text(shape)

    def call():
        resource.setrlimit(resource.RLIMIT_AS, (limit, resource.RLIM_INFINITY))
        try:
            return _zuv.parse(text)
        except MemoryError:
            return None
        finally:
            resource.setrlimit(resource.RLIMIT_AS,
                               (resource.RLIM_INFINITY, resource.RLIM_INFINITY))

    tree = call() if where == "main" else on_thread(call)
    print(f"{shape} {where}: {'MemoryError' if tree is None else digest(tree)}")


LIB = ctypes.CDLL(None)  # the C library, and fail_alloc.cpp where it is preloaded


class MallInfo(ctypes.Structure):
    _fields_ = [(name, ctypes.c_size_t) for name in (
        "arena", "ordblks", "smblks", "hblks", "hblkhd", "usmblks", "fsmblks", "uordblks",
        "fordblks", "keepcost")]


LIB.mallinfo2.restype = MallInfo


def heap_in_use():
    info = LIB.mallinfo2()
    return info.uordblks + info.hblkhd


def calls_of(tree, texts=(DEEP, FRONTMATTER_ONLY)):
    return {
        "parse": lambda: [_zuv.parse(text) for text in texts],
        "parse_with_defaults": lambda: [_zuv.parse_with_defaults(text) for text in texts],
        "parse_with_transforms": lambda: [
            _zuv.parse_with_transforms(text, ["auto-slug", "toc", "github"], repo="o/r")
            for text in texts],
        "validate": lambda: _zuv.validate(tree, SCHEMA),
        "query_all": lambda: _zuv.query_all(tree, "text"),
        "collect_text": lambda: _zuv.collect_text(tree),
    }


def allocations_of(call):
    LIB.allocations_left.restype = ctypes.c_long
    LIB.arm_allocation_failure(ctypes.c_long(1 << 40))
    call()
    needed = (1 << 40) - LIB.allocations_left()
    LIB.disarm_allocation_failure()
    return needed


def failing_at(n, call, expected, arm=None):
    """The outcome of `call` with allocation n failing, and every one after it unless `arm` is
    LIB.fail_one_allocation."""
    (arm or LIB.arm_allocation_failure)(ctypes.c_long(n))
    try:
        return outcome(call, expected)
    finally:
        LIB.disarm_allocation_failure()


def each():
    def fail_each(name, call):
        expected = call()
        needed = allocations_of(call)
        # The allocator failing on, as when memory is gone, and failing once: a failure that
        # was taken for something else then shows as a wrong result.
        seen = {failing_at(n, call, expected, arm) for n in range(needed + 1)
                for arm in (LIB.arm_allocation_failure, LIB.fail_one_allocation)}
        return f"{name}: {' '.join(sorted(seen))}"

    for name, call in calls_of(_zuv.parse(FEATURES)).items():
        print(on_thread(lambda: fail_each(name, call)), flush=True)


def repeat():
    def most_kept(call):
        expected = call()
        needed = allocations_of(call)
        kept = 0
        for n in range(0, needed, max(1, needed // 40)):
            for _ in range(10):  # the interpreter's caches and free lists settle
                failing_at(n, call, expected)
            before = heap_in_use()
            for _ in range(100):
                failing_at(n, call, expected)
            kept = max(kept, heap_in_use() - before)
        return kept

    calls = list(calls_of(None, [FRONTMATTER_ONLY]).items())[:3]
    calls.append(("parse engine-kept", lambda: _zuv.parse(ENGINE_KEPT)))
    for name, call in calls:
        print(f"{name}: {on_thread(lambda: most_kept(call))}", flush=True)


def first_call(n):
    expected = _zuv.parse("x")

    def run():
        if n == "unknown":
            LIB.fail_stack_lookup(errno.EPERM)
        else:
            LIB.fail_one_allocation(ctypes.c_long(int(n)))
        try:
            first = outcome(lambda: _zuv.parse("x"), expected)
        finally:
            LIB.disarm_allocation_failure()
            LIB.fail_stack_lookup(0)
        deep = []
        for text in DEEP_ON_SMALL_STACKS:
            for call in (lambda: _zuv.parse(text),
                         lambda: _zuv.parse_with_transforms(text, ["auto-slug", "toc", "github"],
                                                            repo="o/r"),
                         lambda: _zuv.query_all(_zuv.parse(text), "emphasis"),
                         lambda: _zuv.collect_text(_zuv.parse(text))):
                try:
                    call()
                    deep.append("ok")
                except ValueError:
                    deep.append("ValueError")
        return f"{first}; {' '.join(deep)}"

    print(on_thread(run, 64 << 10), flush=True)


if __name__ == "__main__":
    if sys.argv[1] == "peak":
        peak(sys.argv[2])
    elif sys.argv[1] == "cap":
        cap(sys.argv[2], sys.argv[3], int(sys.argv[4]))
    elif sys.argv[1] == "each":
        each()
    elif sys.argv[1] == "repeat":
        repeat()
    else:
        first_call(sys.argv[2])
    again = _zuv.parse("---\na: [1, {b: c}]\n---\n*again*")
    assert again["frontmatter"] == {"a": [1, {"b": "c"}]}
    assert again["children"][0]["children"][0]["type"] == "emphasis"
