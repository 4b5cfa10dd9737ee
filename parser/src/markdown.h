#pragma once
// The Markdown bridge: one Markdown segment of a body in, its document nodes out.

#include <cstddef>
#include <string_view>

#include "code_meta.h"
#include "error_budget.h"
#include "source_map.h"
#include "zuv/markdown.h"
#include "zuv/tree.h"

namespace zuv::parser {

// `text` is a slice of `input` whose first byte lies at the absolute offset `base`; `depth` is
// the tree level at which the segment's nodes stand (0 for the document body), and no node
// stands deeper than `max_depth` + 1, nor deeper than the thread's stack allows. `events` is
// scratch space that one document parse reuses for all its segments (the engine then keeps its
// buffers). The segment's nodes are appended to `out`. `budget` and `highlights` are the
// document's. Returns how many containers may stand above a node of the segment: the lower of
// `max_depth` and what the thread's stack has room for. Never fails.
size_t parse_markdown(std::string_view text, size_t base, const SourceMap& source_map,
                      std::string_view input, ErrorTextBudget& budget, HighlightBudget& highlights,
                      size_t depth, size_t max_depth, markdown::Events& events, NodeList& out);

}  // namespace zuv::parser
