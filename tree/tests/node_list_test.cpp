// Freeing a tree takes a few stack frames however deep the tree is: a thread of 64 KiB frees a
// million levels, whichever way the tree is dropped.

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <utility>

#include "small_stack.h"
#include "zuv/tree.h"

namespace zuv {
namespace {

using testing::kSmallStack;
using testing::on_thread_with_stack;

Node text(const char* value) { return Node(NodeKind::Text, TextNode{value, {}}); }

// `levels` containers, one inside the other, each record that holds children in turn, most of
// them beside a text and a paragraph of their own.
NodeList chain(size_t levels) {
  NodeList below{text("bottom")};
  for (size_t i = 0; i < levels; ++i) {
    NodeList children;
    if (i % 3 != 0) children.push_back(text("before"));
    for (Node& n : below) children.push_back(std::move(n));
    if (i % 3 == 1) {
      children.push_back(Node(NodeKind::Paragraph, StandardBlockNode{.children = {text("p")}}));
    }
    below.clear();
    switch (i % 5) {
      case 0:
        below.emplace_back(NodeKind::Strong, StandardBlockNode{.children = std::move(children)});
        break;
      case 1:
        below.emplace_back(NodeKind::Link, LinkNode{"u", std::nullopt, std::move(children), {}});
        break;
      case 2:
        below.emplace_back(NodeKind::Image, ImageNode{"u", {}, {}, std::move(children), {}});
        break;
      case 3:
        below.emplace_back(NodeKind::FootnoteDefinition,
                           FootnoteNode{"n", std::move(children), {}});
        break;
      default: {
        ComponentNode c;
        c.name = "A";
        c.children = std::move(children);
        below.emplace_back(NodeKind::Component, std::move(c));
      }
    }
  }
  return below;
}

TEST(NodeList, AMillionLevelsFreeOnASmallStack) {
  NodeList tree = chain(1'000'000);
  on_thread_with_stack(kSmallStack, [&] { NodeList dropped = std::move(tree); });
  EXPECT_TRUE(tree.empty());
}

TEST(NodeList, EveryWayOfDroppingATreeFreesItOnASmallStack) {
  constexpr size_t kLevels = 20'000;  // far more than a recursion fits in the stack
  const std::pair<const char*, std::function<void(NodeList&)>> ways[] = {
      {"a node", [](NodeList& t) { Node top = std::move(t.front()); }},
      {"a list assigned over", [](NodeList& t) { t = NodeList{text("x")}; }},
      {"a node assigned over", [](NodeList& t) { t.front() = text("x"); }},
      {"clear", [](NodeList& t) { t.clear(); }},
      {"a Root", [](NodeList& t) { Root r{.children = std::move(t)}; }},
  };
  for (const auto& [name, drop] : ways) {
    SCOPED_TRACE(name);
    NodeList tree = chain(kLevels);
    on_thread_with_stack(kSmallStack, [&] { drop(tree); });
  }
}

}  // namespace
}  // namespace zuv
