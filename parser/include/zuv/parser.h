#pragma once
// The document parser: ZUV text in, a document tree out.

#include <cstddef>
#include <string_view>

#include "zuv/tree.h"

namespace zuv {

// Never fails: faults in the text become error nodes.
Root parse_document(std::string_view input);

// The same with the document nesting limit lowered to `max_depth` (at most kMaxDocumentDepth),
// as a thread with less stack lowers it, so that tests can reach the limit with small trees.
Root parse_document(std::string_view input, std::size_t max_depth);

}  // namespace zuv
