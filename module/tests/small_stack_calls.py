"""Runs the deepest inputs the limits accept on a thread with a small stack, or on the main
thread, from callers at several depths of the stack and from every depth near its end.

Usage: small_stack_calls.py WHERE DEPTH [LOOKUP_ERROR]
WHERE is "main" or the stack of a new thread in bytes; the callers run at 0, 20, ... DEPTH
nested calls below the first. With LOOKUP_ERROR, the lookup of a thread's stack bounds fails
with that error number (needs fail_alloc.cpp preloaded). Prints one line per depth and case,
"DEPTH NAME: ok DIGEST" (a digest of the result) or "DEPTH NAME: ValueError: message", and exits
0 unless the interpreter crashed first. Run in a subprocess: a fault here kills the process.
"""
import ctypes
import hashlib
import marshal
import sys
import threading
from collections.abc import Sequence

if len(sys.argv) > 3:  # before the import, which takes the main thread's bounds
    ctypes.CDLL(None).fail_stack_lookup(int(sys.argv[3]))

import _zuv
import _zuv_testing


def nested_list(depth):
    value = 0
    for _ in range(depth):
        value = [value]
    return value


def nested_dict(depth):
    value = 0
    for _ in range(depth):
        value = {"k": value}
    return value


def deep_tree(levels):
    """A tree dict of `levels` nested emphasis nodes around one text node."""
    leaf = _zuv.parse("*a*")["children"][0]["children"][0]
    node = leaf
    for _ in range(levels):
        node = dict(leaf, children=[node])
    root = _zuv.parse("x")
    root["children"] = [{"children": [node], "position": leaf["position"], "type": "paragraph"}]
    return root


def with_frontmatter(value):
    root = _zuv.parse("x")
    root["frontmatter"] = value
    return root


# Deep Python objects are made, and released, on the main thread: the interpreter's own
# deallocation of a deep dict needs more than a small stack.
SCHEMA = {"components": {"C": {"props": {}}}}
ORDINARY = "# T\n\ntext\n"
NESTING = "nesting too deep"
COMPONENTS = "<C>\n" * 127 + "x\n" + "</C>\n" * 127
MATH = "$" + "\\frac{a}{" * 127 + "b" + "}" * 127 + "$"
TREE = deep_tree(505)
DEEP_FRONTMATTER = with_frontmatter(nested_dict(1015))
DEEP_LIST = nested_list(1023)
DEEP_DICT = nested_dict(1023)
RESULTS = []
# References at the nesting limit, which the stack lowers: none may be linked.
AT_THE_LIMIT = [">" * 200 + " @ana #12\n", "*" * 300 + "@ana" + "*" * 300,
                "<A>" * 130 + "@ana #3" + "</A>" * 130, ">" * 128 + " <!-- see #12 and @bob -->\n"]


def deepest_and_links(tree):
    """The most containers above a node, and the number of links."""
    most, links, stack = -1, 0, [(n, 0) for n in tree["children"]]
    while stack:
        node, above = stack.pop()
        most, links = max(most, above), links + (node["type"] == "link")
        stack.extend((child, above + 1) for child in node.get("children") or [])
    return most, links


def github_at_the_limit():
    for doc in AT_THE_LIMIT:
        linked = _zuv.parse_with_transforms(doc, ["github"], repo="o/r")
        parsed = _zuv.parse(doc)
        RESULTS.extend((linked, parsed))
        # The transform's pipeline takes more stack than a parse, so its limit may be lower.
        (deepest, links), (parsed_deepest, _) = deepest_and_links(linked), deepest_and_links(parsed)
        if links or deepest > parsed_deepest:
            raise AssertionError(f"{doc[:10]!r}...: {deepest} levels, {links} links")


CASES = {
    # From each of 60 further depths, a step apart.
    "ordinary": lambda: [called_from(k, lambda: _zuv.parse(ORDINARY)) for k in range(60)],
    "components": lambda: _zuv.parse(COMPONENTS),
    "components-inline": lambda: _zuv.parse("x " + "<A>" * 5000),
    "quotes": lambda: _zuv.parse(">" * 50000 + " x"),
    "emphasis": lambda: _zuv.parse("*a " * 10000 + "b" + " c*" * 10000),
    # Blocks that end inside an inline component move into it, and it into the next block.
    "moved-paragraphs": lambda: _zuv.parse("\n</A><A>\n" * 20000),
    "moved-headings": lambda: _zuv.parse("# </A><A>\n" * 20000),
    "moved-table-cells": lambda: _zuv.parse("| a |\n|---|\n" + "| </A><A> |\n" * 5000),
    "math-braces": lambda: _zuv.parse("$" + "{" * 100000 + "$"),
    "display-roots": lambda: _zuv.parse("$$\n" + "\\sqrt{" * 50000 + "\n$$\n"),
    "frontmatter": lambda: _zuv.parse("---\n" + "a: " * 2000 + "\n---\n"),
    "flow-frontmatter": lambda: _zuv.parse("---\na: " + "[" * 1020 + "]" * 1020 + "\n---\n"),
    "attribute-json": lambda: _zuv.parse("<C a={" + "[" * 126 + "]" * 126 + "} />\n"),
    "transforms": lambda: _zuv.parse_with_transforms(COMPONENTS, ["auto-slug", "toc", "github"],
                                                     repo="o/r"),
    "defaults": lambda: _zuv.parse_with_defaults(COMPONENTS),
    "github-at-the-limit": github_at_the_limit,
    "collect-frontmatter": lambda: _zuv.collect_text(DEEP_FRONTMATTER),
    "validate-frontmatter": lambda: _zuv.validate(DEEP_FRONTMATTER, SCHEMA),
    "validate-components": lambda: _zuv.validate(_zuv.parse(COMPONENTS), SCHEMA),
    "collect-tree": lambda: _zuv.collect_text(TREE),
    "query-tree": lambda: _zuv.query_all(TREE, "emphasis"),
    "validate-tree": lambda: _zuv.validate(TREE, SCHEMA),
    "roundtrip-list": lambda: _zuv_testing.roundtrip(DEEP_LIST),
    "roundtrip-dict": lambda: _zuv_testing.roundtrip(DEEP_DICT),
    "nested-parse": lambda: parsed_inside_another_call(
        lambda: called_from(80, lambda: _zuv.parse(MATH))),
    # A length that makes the same call again, 5 to 100 levels deep.
    "transforms-calling-back": lambda: [_zuv.parse_with_transforms("# A\n", CallingBack(levels))
                                        for levels in range(5, 101, 5)],
}

# Near the stack's end only where its bounds are learnt: where a thread's lookup fails, each call
# assumes them anew around its own frame, reaching past the end of a stack that ends sooner.
if len(sys.argv) <= 3 or sys.argv[1] == "main":
    CASES["near-the-end"] = lambda: near_the_end()


def called_from(depth, fn):
    """`fn()`, called `depth` nested calls below here (each through C, a few hundred bytes to a
    few KiB of stack)."""
    return fn() if depth == 0 else next(map(lambda _: called_from(depth - 1, fn), [0]))


class Parsing(Sequence):
    """A front matter list whose length calls `parse`: a module call inside another."""

    def __init__(self, parse):
        self.parse = parse
        self.outcome = None

    def __len__(self):
        self.outcome = outcome_of(self.parse)
        return 0

    def __getitem__(self, i):
        raise IndexError(i)


def parsed_inside_another_call(parse):
    inner = Parsing(parse)
    _zuv.collect_text(with_frontmatter(inner))
    if isinstance(inner.outcome, ValueError):
        raise inner.outcome
    return inner.outcome


class CallingBack(Sequence):
    """The transform names ["auto-slug"], whose length first makes the same call with such names,
    `levels - 1` deep."""

    def __init__(self, levels):
        self.levels = levels

    def __len__(self):
        if self.levels > 1:
            _zuv.parse_with_transforms("x", CallingBack(self.levels - 1))
        return 1

    def __getitem__(self, i):
        return ["auto-slug"][i]


def directly(extra, text):
    """`_zuv.parse(text)` called `extra` bytes further down the stack, with nothing of the
    interpreter's in between."""
    return _zuv_testing.call_below(extra, _zuv.parse, (text,))


def from_inside_another_call(extra, text):
    return parsed_inside_another_call(lambda: directly(extra, text))


def near_the_end():
    """The deep math parsed, directly and from inside another call, from every 256 bytes of the
    stack between 16 KiB above the depth where an ordinary parse meets the nesting error and 24
    KiB below it, where a call fails before it begins, as near the stack's end as the
    interpreter's own calls come. Each outcome is the tree or the nesting error's message."""
    outcomes = []
    for call in directly, from_inside_another_call:
        refused = lambda extra: isinstance(outcome_of(lambda: call(extra, ORDINARY)), ValueError)
        # Found in steps shorter than the stack kept free, so that none lands past its end.
        above = 0
        while not refused(above + 8192):
            above += 8192
        below = above + 8192
        while below - above > 16:
            middle = (above + below) // 32 * 16
            above, below = (above, middle) if refused(middle) else (middle, below)
        for extra in range(max(below - 16384, 0), below + 24576, 256):
            outcome = outcome_of(lambda: call(extra, MATH))
            if isinstance(outcome, ValueError):
                if str(outcome) != NESTING:
                    raise outcome
                outcome = NESTING  # one object, as the digest tells shared objects apart
            outcomes.append(outcome)
    return outcomes


def outcome_of(case):
    try:
        return case()
    except ValueError as e:
        return e


def run(depths):
    """(depth, name, result or ValueError) of each case from each depth."""
    return [(depth, name, called_from(depth, lambda: outcome_of(case)))
            for depth in depths for name, case in CASES.items()]


def on_thread(fn, stack):
    """Runs `fn` on a new thread of `stack` bytes and returns what it returned."""
    result = []
    threading.stack_size(stack)
    thread = threading.Thread(target=lambda: result.append(fn()))
    thread.start()
    thread.join()
    return result[0]


def report(outcomes):
    for depth, name, outcome in outcomes:
        if isinstance(outcome, ValueError):
            print(f"{depth} {name}: ValueError: {outcome}")
        else:
            print(f"{depth} {name}: ok {hashlib.sha256(marshal.dumps(outcome)).hexdigest()[:16]}")


if __name__ == "__main__":
    DEPTHS = range(0, int(sys.argv[2]) + 1, 20)
    if sys.argv[1] == "main":
        OUTCOMES = run(DEPTHS)
    else:
        OUTCOMES = on_thread(lambda: run(DEPTHS), int(sys.argv[1]))
    # marshal recurses through a result on the C stack, which the main thread may lack.
    on_thread(lambda: report(OUTCOMES), 64 << 20)
