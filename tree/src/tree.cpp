#include "zuv/tree.h"

#include <algorithm>
#include <concepts>
#include <type_traits>
#include <utility>
#include <variant>

#include "zuv/math_tree.h"

namespace zuv {

namespace {

template <size_t N>
std::optional<size_t> index_of(const std::array<std::string_view, N>& tags, std::string_view t) {
  auto it = std::find(tags.begin(), tags.end(), t);
  if (it == tags.end()) return std::nullopt;
  return static_cast<size_t>(it - tags.begin());
}

constexpr bool kWalked = true;
constexpr bool kLeaf = false;

constexpr bool kWalksChildren[] = {
#define ZUV_NODE_WALK(id, tag, payload, walk) walk,
    ZUV_NODE_KINDS(ZUV_NODE_WALK)
#undef ZUV_NODE_WALK
};

template <class P>
constexpr bool kHasChildren = requires(P& p) {
  { p.children } -> std::same_as<NodeList&>;
};
#define ZUV_NODE_WALK_CHECK(id, tag, payload, walk) \
  static_assert(!walk || kHasChildren<payload>, "a walked kind needs a record with children");
ZUV_NODE_KINDS(ZUV_NODE_WALK_CHECK)
#undef ZUV_NODE_WALK_CHECK

// Node::held_children names the five records with children: a new one goes there too.
constexpr size_t kRecordsWithChildren = []<class... Ps>(std::type_identity<std::variant<Ps...>>) {
  return (
      size_t{kHasChildren<std::remove_reference_t<decltype(detail::unbox(std::declval<Ps&>()))>>} +
      ...);
}(std::type_identity<NodePayload>{});
static_assert(kRecordsWithChildren == 5, "Node::held_children misses a record with children");

// Levels that freeing goes down by recursion, which ordinary documents do not pass; below them
// it goes on in a loop. Few enough to need no stack worth counting.
constexpr int kLevelsFreedByRecursion = 8;

// Depth first, with the tree's own lists as the stack. A node with children is taken out of the
// list being freed, which leaves room in that list for one node: the node above (the one taken
// before) goes there, the rest of the list becomes the taken node's children, and the taken
// node's children become the list being freed. A list that ends gives back the one it was taken
// from, whose last node is again the node above. A moved list keeps its buffer and a push_back
// within its capacity allocates nothing, so freeing needs no memory, and no node is taken twice.
void free_in_loop(NodeList& children) noexcept {
  // The children of a node seen to hold some before it moved.
  auto kept = [](Node& node) -> NodeList& {
    NodeList* held = node.held_children();
    if (held == nullptr) __builtin_trap();
    return *held;
  };
  NodeList list = std::move(children);
  Node above;  // at the top, a childless stand-in that the first taken node carries up
  size_t taken = 0;
  while (true) {
    if (list.empty()) {
      if (taken == 0) return;
      list = std::move(kept(above));
      above = std::move(list.back());
      list.pop_back();
      --taken;
      continue;
    }
    NodeList* below = list.back().held_children();
    if (below == nullptr || below->empty()) {
      list.pop_back();
      continue;
    }
    NodeList next = std::move(*below);
    Node carrier = std::move(list.back());
    list.pop_back();
    list.push_back(std::move(above));
    kept(carrier) = std::move(list);
    above = std::move(carrier);
    ++taken;
    list = std::move(next);
  }
}

// Frees what lies below the nodes of `list`, leaving them without children.
void free_below(NodeList& list, int levels) noexcept {
  for (Node& node : list) {
    NodeList* children = node.held_children();
    if (children == nullptr || children->empty()) continue;
    if (levels == 0) {
      free_in_loop(*children);
    } else {
      free_below(*children, levels - 1);
      children->clear();  // they hold nothing now
    }
  }
}

}  // namespace

void NodeList::release_below() noexcept { free_below(*this, kLevelsFreedByRecursion); }

std::optional<NodeKind> node_kind_from_tag(std::string_view tag) {
  if (auto i = index_of(kNodeKindTags, tag)) return static_cast<NodeKind>(*i);
  return std::nullopt;
}

std::optional<MathKind> math_kind_from_tag(std::string_view tag) {
  if (auto i = index_of(kMathKindTags, tag)) return static_cast<MathKind>(*i);
  return std::nullopt;
}

const Position& Node::position() const {
  return std::visit([](const auto& p) -> const Position& { return detail::unbox(p).position; },
                    payload);
}

Position& Node::position() {
  return std::visit([](auto& p) -> Position& { return detail::unbox(p).position; }, payload);
}

const NodeList* node_children(const Node& node) { return node_children(const_cast<Node&>(node)); }

NodeList* node_children(Node& node) {
  return kWalksChildren[static_cast<size_t>(node.kind)] ? node.held_children() : nullptr;
}

}  // namespace zuv
