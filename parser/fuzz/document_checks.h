#pragma once
// What the whole-document fuzz targets check: no input may crash; no node has more than
// kMaxDocumentDepth containers above it, however it got there; every position the parser sets
// on a node or an attribute lies inside the input, starts no later than it ends, and has the line
// and column that its offset has (lines counted by line feeds, columns in bytes from 1); and the
// tree converts to its dict form. Containment is not checked: a child need not lie inside its
// parent (a component written inside a paragraph takes the blocks that ended while it was open,
// the paragraph it began in among them).
//
// The cut at the nesting limit changes the tree's shape and nothing else, checked (on inputs up to
// kMaxCutChecked bytes) against a parse with the limit lowered to kCheckedDepth, which small
// inputs reach: that tree stays within the lower limit; when neither parse made a "Component
// nesting too deep" error (components refused or cut, which move content, change which text the
// passes read, or leave a body unread), both have the same leaves in the same order; and in any
// case the text of every html node stays whole in the lower one, with nothing else made of its
// bytes, unless a component cut or refused there covers it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "messages.h"
#include "zuv/dict_form.h"
#include "zuv/limits.h"
#include "zuv/parser.h"

namespace zuv::fuzzing {

class PositionChecker {
 public:
  explicit PositionChecker(std::string_view input) : input_(input) {
    line_starts_.push_back(0);
    for (size_t i = 0; i < input.size(); ++i) {
      if (input[i] == '\n') line_starts_.push_back(i + 1);
    }
  }

  // The tree of a parse whose nesting limit was `max_depth`.
  void check(const NodeList& nodes, size_t max_depth = kMaxDocumentDepth) const {
    check(nodes, max_depth + 1, 1);
  }

 private:
  // `level`: that of the nodes, 1 at the top. Checked first, so that the walk itself stays
  // shallow.
  void check(const NodeList& nodes, size_t max_level, size_t level) const {
    if (!nodes.empty() && level > max_level) std::abort();
    for (const Node& n : nodes) {
      check(n.position());
      if (n.kind == NodeKind::Component) {
        for (const AttributeNode& a : n.as<ComponentNode>().attributes) check(a.position);
      }
      if (const NodeList* c = node_children(n)) check(*c, max_level, level + 1);
    }
  }

  void check(const Position& p) const {
    check(p.start);
    check(p.end);
    if (p.start.offset > p.end.offset) std::abort();
  }

  void check(const Point& p) const {
    if (p.offset > input_.size()) std::abort();
    // The line is the number of line starts at or before the offset.
    const size_t line =
        static_cast<size_t>(std::upper_bound(line_starts_.begin(), line_starts_.end(), p.offset) -
                            line_starts_.begin());
    if (p.line != line) std::abort();
    if (p.column != p.offset - line_starts_[line - 1] + 1) std::abort();
  }

  std::string_view input_;
  std::vector<size_t> line_starts_;
};

// The nodes without children of a tree, in document order.
inline void collect_leaves(const NodeList& nodes, std::vector<const Node*>& out) {
  for (const Node& n : nodes) {
    const NodeList* c = node_children(n);
    if (c == nullptr || c->empty()) {
      out.push_back(&n);
    } else {
      collect_leaves(*c, out);
    }
  }
}

// The texts of HTML, as html nodes hold them; not those that moved into an html node (the
// content of a component whose wrong closing tag stood in an HTML block), which lie outside it.
inline void collect_html_texts(const NodeList& nodes, std::vector<const Node*>& out) {
  for (const Node& n : nodes) {
    const NodeList* c = node_children(n);
    if (c == nullptr) continue;
    if (n.kind == NodeKind::Html) {
      for (const Node& t : *c) {
        if (t.kind == NodeKind::Text && n.position().start.offset <= t.position().start.offset &&
            t.position().end.offset <= n.position().end.offset) {
          out.push_back(&t);
        }
      }
    } else {
      collect_html_texts(*c, out);
    }
  }
}

inline bool is_cut_or_refused(const Node& n) {
  return n.kind == NodeKind::Error &&
         n.as<ErrorNode>().message == parser::messages::kComponentNestingTooDeep;
}

class CutChecker {
 public:
  explicit CutChecker(const Root& root) : root_(root) {
    collect_leaves(root.children, leaves_);
    keep_made_of_bytes(leaves_);
  }

  void check(const Root& lower) const {
    std::vector<const Node*> lower_leaves;
    collect_leaves(lower.children, lower_leaves);
    const bool refused = std::any_of(leaves_.begin(), leaves_.end(),
                                     [](const Node* n) { return is_cut_or_refused(*n); }) ||
                         std::any_of(lower_leaves.begin(), lower_leaves.end(),
                                     [](const Node* n) { return is_cut_or_refused(*n); });
    if (!refused) {
      std::vector<const Node*> in_order;
      collect_leaves(root_.children, in_order);
      if (in_order.size() != lower_leaves.size()) std::abort();
      for (size_t i = 0; i < in_order.size(); ++i) {
        if (!(*in_order[i] == *lower_leaves[i])) std::abort();
      }
    }
    const Covers covers(lower_leaves);
    std::erase_if(lower_leaves, [](const Node* n) { return is_cut_or_refused(*n); });
    keep_made_of_bytes(lower_leaves);
    std::vector<const Node*> html;
    collect_html_texts(root_.children, html);
    for (const Node* h : html) {
      const std::vector<const Node*> mine = inside(leaves_, h->position());
      const std::vector<const Node*> theirs = inside(lower_leaves, h->position());
      if (theirs.empty() && covers.cover(h->position())) continue;
      if (mine.size() != theirs.size()) std::abort();
      for (size_t i = 0; i < mine.size(); ++i) {
        if (!(*mine[i] == *theirs[i])) std::abort();
      }
    }
  }

 private:
  // The leaves that hold what they were made of (not the containers left empty, whose content
  // a component took), by start.
  static void keep_made_of_bytes(std::vector<const Node*>& nodes) {
    std::erase_if(nodes, [](const Node* n) { return node_children(*n) != nullptr; });
    std::stable_sort(nodes.begin(), nodes.end(), [](const Node* a, const Node* b) {
      return a->position().start.offset < b->position().start.offset;
    });
  }

  // The leaves whose range lies within `p`; an empty one only strictly inside.
  static std::vector<const Node*> inside(const std::vector<const Node*>& sorted,
                                         const Position& p) {
    const uint64_t a = p.start.offset;
    const uint64_t b = p.end.offset;
    auto at = std::lower_bound(sorted.begin(), sorted.end(), a, [](const Node* n, uint64_t v) {
      return n->position().start.offset < v;
    });
    std::vector<const Node*> found;
    for (; at != sorted.end() && (*at)->position().start.offset < b; ++at) {
      const Position& q = (*at)->position();
      if (q.end.offset > b) continue;
      if (q.start.offset == q.end.offset && q.start.offset == a) continue;
      found.push_back(*at);
    }
    return found;
  }

  // The ranges of the components cut or refused in the lower parse, which may stand for text
  // that it never read.
  class Covers {
   public:
    explicit Covers(const std::vector<const Node*>& leaves) {
      for (const Node* n : leaves) {
        if (is_cut_or_refused(*n))
          ranges_.emplace_back(n->position().start.offset, n->position().end.offset);
      }
      std::sort(ranges_.begin(), ranges_.end());
      for (size_t i = 1; i < ranges_.size(); ++i) {
        ranges_[i].second = std::max(ranges_[i].second, ranges_[i - 1].second);
      }
    }
    // Whether one of them covers `p`: of those that start at or before it, the furthest end.
    bool cover(const Position& p) const {
      auto after =
          std::upper_bound(ranges_.begin(), ranges_.end(), std::pair{p.start.offset, UINT64_MAX});
      return after != ranges_.begin() && std::prev(after)->second >= p.end.offset;
    }

   private:
    std::vector<std::pair<uint64_t, uint64_t>> ranges_;  // by start; ends as running maxima
  };

  const Root& root_;
  std::vector<const Node*> leaves_;  // made of bytes, by start
};

// Low enough that small inputs pass it: four levels of block quotes, two of lists.
inline constexpr size_t kCheckedDepth = 4;
// The second parse doubles the cost of an input; past this size (the recipe target builds up to
// 1 MiB) more runs find more than the check on large inputs, whose cut small ones reach too.
inline constexpr size_t kMaxCutChecked = size_t{1} << 18;

inline void parse_and_check(std::string_view input) {
  Root root = parse_document(input);
  const PositionChecker positions(input);
  positions.check(root.children);
  (void)root_to_value(root);
  if (input.size() <= kMaxCutChecked) {
    const Root lower = parse_document(input, kCheckedDepth);
    positions.check(lower.children, kCheckedDepth);
    CutChecker(root).check(lower);
  }
}

}  // namespace zuv::fuzzing
