/*
 * Tests the JSON value model: number kinds, key order in objects, trees built in a JsonArena
 * versus owned trees, lookup of fixed keys, and text output of escapes and floats. It also
 * replaces global operator new so that one thread can refuse every allocation and count the
 * requests. arena_tree builds a tree whose members point into arena memory, and JsonArena::adopt
 * hands that arena to the returned value. Later tests copy, edit, move and compare that tree
 * against values parsed from text by testing_value.
 */
#include "zuv/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>

#include "json_testing.h"
#include "json_text.h"
#include "small_stack.h"

namespace zuv {
namespace {

// Allocations refused on a thread that sets it, and how many were asked for there.
thread_local bool t_refuse_allocations = false;
// Thread-local, so the counter starts at zero on each thread and refusals on one thread never show
// up on another.
thread_local size_t t_refused = 0;

}  // namespace
}  // namespace zuv

// While the current thread refuses, each request is counted and fails with bad_alloc. Otherwise it
// asks malloc for at least one byte, because malloc(0) may return null and that would be taken as
// running out of memory.
void* operator new(std::size_t size) {
  if (zuv::t_refuse_allocations) {
    ++zuv::t_refused;
    throw std::bad_alloc();
  }
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// Out of line, or the compiler sees free() take what operator new returned.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
// The sized form also goes to free, matching the malloc in operator new.
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace zuv {
namespace {

// make_i64 picks Unsigned for zero and positive values, so only negative inputs are Signed. NaN
// and either infinity become null, since JSON text has no form for them.
TEST(JsonValue, NumbersKeepTheirForm) {
  EXPECT_EQ(JsonValue::make_i64(5).kind(), JsonValue::Kind::Unsigned);
  EXPECT_EQ(JsonValue::make_i64(0).kind(), JsonValue::Kind::Unsigned);
  EXPECT_EQ(JsonValue::make_i64(-5).kind(), JsonValue::Kind::Signed);
  EXPECT_EQ(JsonValue::make_f64(1.0).kind(), JsonValue::Kind::Float);
  EXPECT_TRUE(JsonValue::make_f64(std::nan("")).is_null());
  EXPECT_TRUE(JsonValue::make_f64(std::numeric_limits<double>::infinity()).is_null());
  EXPECT_EQ(JsonValue::make_u64(UINT64_MAX).as_u64(), UINT64_MAX);
  EXPECT_EQ(JsonNumber::from_i64(7).form(), JsonNumber::Form::Unsigned);
  EXPECT_TRUE(JsonNumber::from_f64(-std::numeric_limits<double>::infinity()).to_value().is_null());
}

// Values are freed when memory has run out, and front matter nests deep: freeing asks for no
// memory and takes no stack per level.
TEST(JsonValue, DeepOwnedValuesAreFreedOnASmallStackWithoutAllocating) {
  JsonValue value = JsonValue::make_string("bottom");
  // Each level wraps the previous value: even levels in an array, odd levels in an object. That
  // gives 200,000 nested containers.
  for (uint64_t level = 0; level < 200'000; ++level) {
    if (level % 2 == 0) {
      JsonArray items;
      items.push_back(JsonValue::make_u64(level));
      items.push_back(std::move(value));
      // Levels divisible by both 2 and 3 (0, 6, 12, …) get an extra nested array. Freeing must
      // then walk side branches, not only one chain.
      if (level % 3 == 0) items.push_back(JsonValue::make_array({JsonValue::make_string("x")}));
      value = JsonValue::make_array(std::move(items));
    } else {
      JsonObject members;
      members.insert(JsonKey("a key long enough to be owned"), std::move(value));
      members.insert(JsonKey("z"), JsonValue::make_object());
      value = JsonValue::make_object(std::move(members));
    }
  }
  size_t refused = 0;
  testing::on_thread_with_stack(testing::kSmallStack, [&] {
    // Allocations are refused only while the tree is destroyed, so building it is unaffected. Any
    // allocation during freeing would throw and be counted.
    t_refuse_allocations = true;
    { JsonValue dropped = std::move(value); }
    t_refuse_allocations = false;
    // Read on the worker thread, because t_refused is thread-local; the test thread would see its
    // own counter.
    refused = t_refused;
  });
  EXPECT_TRUE(value.is_null());
  EXPECT_EQ(refused, 0u);
}

TEST(JsonValue, ObjectKeysStayInByteOrder) {
  JsonObject o;
  for (const char* k : {"b", "ab", "a", "B", "\xc3\xa9", "a"}) {
    o.insert(JsonKey(std::string(k)), JsonValue::make_string(k));
  }
  o.insert(JsonKey(std::string("a")), JsonValue::make_u64(1));  // replaces
  // Keys sort by bytes: "B" (0x42) comes before "a" (0x61), "a" comes before "ab" as its prefix,
  // and the two-byte "é" (0xC3 0xA9) comes last. The second "a" and the insert of 1 replace
  // earlier values, leaving five keys.
  EXPECT_JSON(JsonValue::make_object(o), R"({"B":"B","a":1,"ab":"ab","b":"b","é":"é"})");
  ASSERT_NE(o.find("ab"), nullptr);
  EXPECT_EQ(o.find("zz"), nullptr);
  // A fixed key and an owned key of the same text are one key.
  o.insert(Key::value, JsonValue());
  o.insert(JsonKey(std::string("value")), JsonValue::make_bool(true));
  // Five distinct text keys plus "value", counted once although it was inserted twice.
  EXPECT_EQ(o.size(), 5u + 1u);
  EXPECT_TRUE(o.find("value")->as_bool());
}

// Dereferences without a check, so every text passed here must parse.
JsonValue testing_value(std::string_view text) { return *testing::json_from_text(text); }

// A tree built in an arena: {"a": [1, "x", {"k": "v"}], "type": "root"}, with an owned key.
JsonValue arena_tree() {
  auto arena = std::make_unique<JsonArena>();
  JsonMember* inner = arena->new_members(1);
  // Members are built with placement new in the slots new_members returned, while the item slots
  // below are assigned to.
  new (inner) JsonMember{arena->key("k"), arena->string("v")};
  JsonValue* items = arena->new_items(3);
  items[0] = JsonValue::make_u64(1);
  items[1] = arena->string("x");
  items[2] = JsonArena::object(inner, 1);
  // Three slots are taken, but the object at 112 is given a count of 2, so the third slot is never
  // part of the tree.
  JsonMember* top = arena->new_members(3);  // one slot left unused
  new (top) JsonMember{arena->key("a"), JsonArena::array(items, 3)};
  new (top + 1) JsonMember{Key::type, JsonArena::static_string("root")};
  return JsonArena::adopt(std::move(arena), JsonArena::object(top, 2));
}

TEST(JsonArena, TreesReadLikeOwnedValues) {
  const JsonValue tree = arena_tree();
  const char* expected = R"({"a":[1,"x",{"k":"v"}],"type":"root"})";
  EXPECT_EQ(to_json_text(tree), expected);
  EXPECT_EQ(tree.members().size(), 2u);
  EXPECT_EQ(tree.get("type")->text(), "root");
  EXPECT_EQ(tree.get("a")->items()[2].get("k")->text(), "v");
  EXPECT_EQ(tree.get("missing"), nullptr);
  // Equal across storages, in both directions.
  auto owned = testing_value(expected);
  EXPECT_EQ(tree, owned);
  // Equality is checked both ways because one side lives in an arena and the other is owned.
  EXPECT_EQ(owned, tree);
  EXPECT_FALSE(tree == JsonValue::make_array());
}

TEST(JsonArena, CopiesAreOwnedAndOutliveTheArena) {
  JsonValue copy;
  JsonValue item;
  {
    const JsonValue tree = arena_tree();
    copy = tree;
    // Both copies are made inside the block, and the arena tree is destroyed at its end. The
    // output checks then show the copies hold their own data.
    item = tree.get("a")->items()[2];
  }
  EXPECT_EQ(to_json_text(copy), R"({"a":[1,"x",{"k":"v"}],"type":"root"})");
  EXPECT_EQ(to_json_text(item), R"({"k":"v"})");
  // Keys copied from an arena are owned too; fixed keys stay fixed.
  const std::span<const JsonMember> members = copy.members();
  ASSERT_EQ(members.size(), 2u);
  // "a" came from arena->key, so the copy holds it as a dynamic key, while Key::type keeps its
  // fixed id.
  EXPECT_EQ(members[0].key.known(), JsonKey::kDynamic);
  EXPECT_EQ(members[1].key.known(), static_cast<uint16_t>(Key::type));
}

TEST(JsonArena, EditingMakesTheTreeOwned) {
  JsonValue tree = arena_tree();
  tree.as_object().insert(JsonKey(std::string("b")), JsonValue::make_bool(true));
  tree.as_object().find("a")->as_array().push_back(JsonValue());
  tree.as_object().find("type")->as_string() += "!";
  EXPECT_EQ(to_json_text(tree), R"({"a":[1,"x",{"k":"v"},null],"b":true,"type":"root!"})");
  // A moved tree keeps its arena; the source is null.
  JsonValue moved_from = arena_tree();
  JsonValue moved = std::move(moved_from);
  EXPECT_TRUE(moved_from.is_null());  // NOLINT: the state after a move is specified
  EXPECT_EQ(moved.get("a")->items().size(), 3u);
  // A value can take the place of its own container.
  JsonValue nested = arena_tree();
  // The assigned element lives inside nested itself, so it must be taken out before the old object
  // is freed. The result is the inner {"k":"v"}.
  nested = std::move(nested.as_object().find("a")->as_array()[2]);
  EXPECT_EQ(to_json_text(nested), R"({"k":"v"})");
  // A scalar top needs no arena.
  EXPECT_EQ(JsonArena::adopt(std::make_unique<JsonArena>(), JsonValue::make_u64(7)).as_u64(), 7u);
}

TEST(JsonArena, CopiesOwnedValuesIn) {
  auto arena = std::make_unique<JsonArena>();
  const JsonValue source = testing_value(R"({"k":[true,-1,2.5,"s",{}],"type":null})");
  JsonValue top = arena->copy(source);
  JsonValue copy = JsonArena::adopt(std::move(arena), std::move(top));
  EXPECT_EQ(copy, source);
  // An empty text still points somewhere: readers hand text pointers to memcpy.
  JsonArena arena_of_empty;
  const JsonValue empty = arena_of_empty.string("");
  // An empty arena string still has non-null data.
  EXPECT_NE(empty.text().data(), nullptr);
  // Large trees span many blocks.
  auto big = std::make_unique<JsonArena>();
  JsonValue* items = big->new_items(100000);
  // String lengths cycle through 0 to 39. The last index, 99999, gives 99999 % 40 = 39 x's.
  for (size_t i = 0; i < 100000; ++i) items[i] = big->string(std::string(i % 40, 'x'));
  JsonValue array = JsonArena::adopt(std::move(big), JsonArena::array(items, 100000));
  const std::span<const JsonValue> all = array.items();
  ASSERT_EQ(all.size(), 100000u);
  EXPECT_EQ(all.back().text(), std::string(99999 % 40, 'x'));
}

TEST(JsonKey, FixedKeysAreFoundByText) {
  for (size_t i = 0; i < kKeyCount; ++i) {
    // Each text in kKeyTexts maps back to its own index. The near misses below (prefixes, longer
    // words, other case, empty text, a lone 0xFF byte) map to nothing.
    EXPECT_EQ(key_from_text(kKeyTexts[i]), static_cast<Key>(i)) << kKeyTexts[i];
  }
  for (const char* other : {"", "typ", "types", "Type", "x", "rawcontent", "\xff"}) {
    EXPECT_EQ(key_from_text(other), std::nullopt) << other;
  }
}

TEST(JsonText, EscapesAndFloats) {
  JsonArray a;
  a.push_back(JsonValue::make_string(std::string("q\"b\\n\n\x01\x7f\xc3\xa9", 10)));
  a.push_back(JsonValue::make_f64(1.0));
  a.push_back(JsonValue::make_f64(-0.0));
  a.push_back(JsonValue::make_i64(-3));
  a.push_back(JsonValue());
  // Whole floats keep ".0" and negative zero keeps its sign, so they read back as floats.
  EXPECT_EQ(to_json_text(JsonValue::make_array(a)),
            "[\"q\\\"b\\\\n\\n\\u0001\x7f\xc3\xa9\",1.0,-0.0,-3,null]");
}

TEST(FormatFloatShortest, LaysOutDigitsByExponent) {
  const std::pair<double, const char*> cases[] = {
      {1.0, "1.0"},
      {100.0, "100.0"},
      {0.1, "0.1"},
      {0.25, "0.25"},
      {12.5, "12.5"},
      {-2.5, "-2.5"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e+16"},
      {1e-5, "0.00001"},
      {1e-6, "1e-6"},
      {1.5e-7, "1.5e-7"},
      {123456789012345680000.0, "1.2345678901234568e+20"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {5e-324, "5e-324"},
      {123456.789, "123456.789"},
  };
  // These cases show shortest round-trip digits. Plain notation is used from 1e-5 up to 1e15, and
  // exponent notation from 1e16 up and 1e-6 down, written with "e+" for positive exponents.
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(format_float_shortest(value), text) << value;
  }
}

TEST(JsonText, FloatsWithoutPlusInTheExponent) {
  const std::pair<double, const char*> cases[] = {
      {1e15, "1000000000000000.0"},
      {1e16, "1e16"},
      {1e21, "1e21"},
      {1.5e300, "1.5e300"},
      {1e-5, "0.00001"},
      {1e-6, "1e-6"},
      {1e-7, "1e-7"},
      {-2.5e-8, "-2.5e-8"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e308"},
      {-0.0, "-0.0"},
      {0.1 + 0.2, "0.30000000000000004"},
  };
  for (const auto& [value, text] : cases) {
    // to_json_text drops the "+" that format_float_shortest writes (1e16 becomes "1e16", not
    // "1e+16"). On failure the message shows format_float_shortest's text for comparison. The case
    // 0.1 + 0.2 needs all 17 digits to round-trip.
    EXPECT_EQ(to_json_text(JsonValue::make_f64(value)), text) << format_float_shortest(value);
  }
}

}  // namespace
}  // namespace zuv
