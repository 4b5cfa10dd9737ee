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
                                              fail_alloc.cpp preloaded

Each then checks that the module still parses. Run in a subprocess: a fault here kills the
process, which is what the tests look for.
"""
import ctypes
import hashlib
import json
import resource
import sys
import threading

import _zuv

# Trees far deeper than the nesting limit while their segment is read, one level per marker
# or, for the last, per line: blocks that end inside an inline component move into it.
SHAPES = {
    "strong": lambda k: "**" * k + "a" + "**" * k,
    "emphasis": lambda k: "*" * k + "a" + "*" * k,
    "images": lambda k: "![" * k + "a" + "](u)" * k,
    "strikethrough": lambda k: "~~a " * k + "b" + " c~~" * k,
    "moved": lambda k: "\n</A><A>\n" * k,
}
# Deep enough that freeing such a tree by recursion would overflow the main thread's stack.
CAPPED_LEVELS = 100_000
CAPPED_TAIL = "\n\n" + "x *y* `z` " * 20000

FEATURES = """---
title: T
list: [1, {a: b}]
---
# Head *x* @ana #12 3f2a1b9c0d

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
DEEP = FEATURES + "".join(shape(200) for shape in SHAPES.values())
SCHEMA = {"components": {"Card": {"props": {"title": {"type": "number"}}}}}


def on_thread(fn):
    """Runs `fn` on a new thread of 1 MiB and returns what it returned."""
    result = []
    threading.stack_size(1 << 20)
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


def peak(shape):
    text = SHAPES[shape](CAPPED_LEVELS) + CAPPED_TAIL
    base = address_space("VmSize")
    tree = _zuv.parse(text)
    print(base, address_space("VmPeak"), digest(tree))


def cap(shape, where, limit):
    text = SHAPES[shape](CAPPED_LEVELS) + CAPPED_TAIL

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


def each():
    lib = ctypes.CDLL(None)
    lib.allocations_left.restype = ctypes.c_long
    tree = _zuv.parse(FEATURES)
    calls = {
        "parse": lambda: _zuv.parse(DEEP),
        "parse_with_defaults": lambda: _zuv.parse_with_defaults(DEEP),
        "parse_with_transforms": lambda: _zuv.parse_with_transforms(
            DEEP, ["auto-slug", "toc", "github"], repo="o/r"),
        "validate": lambda: _zuv.validate(tree, SCHEMA),
        "query_all": lambda: _zuv.query_all(tree, "text"),
        "collect_text": lambda: _zuv.collect_text(tree),
    }

    def fail_each(name, call):
        expected = call()
        lib.arm_allocation_failure(ctypes.c_long(1 << 40))
        call()
        needed = (1 << 40) - lib.allocations_left()
        lib.disarm_allocation_failure()
        seen = set()
        for n in range(needed + 1):
            lib.arm_allocation_failure(ctypes.c_long(n))
            try:
                seen.add(outcome(call, expected))
            finally:
                lib.disarm_allocation_failure()
        return f"{name}: {' '.join(sorted(seen))}"

    for name, call in calls.items():
        print(on_thread(lambda: fail_each(name, call)), flush=True)


if __name__ == "__main__":
    if sys.argv[1] == "peak":
        peak(sys.argv[2])
    elif sys.argv[1] == "cap":
        cap(sys.argv[2], sys.argv[3], int(sys.argv[4]))
    else:
        each()
    assert _zuv.parse("*again*")["children"][0]["children"][0]["type"] == "emphasis"
