// The walk discipline of an ordered fact table, for whole-table walks and for
// walks through the chain of one key, and its memory safety.
#include "kb/fact_table.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace voq {
namespace {

// Small facts of a key and a name go into a table, and the names a walk delivers are compared with
// the expected order while facts are added and removed under it. The parameterized cases run
// twice, as a whole-table walk and as a walk over the one key all their facts share. The later
// cases use tables of their own for several keys, duplicates, reused memory and very long chains.
// Equality covers both fields, so removing an equal fact needs the right key as well as the right
// name.
struct Item {
  std::string key;
  std::string name;
  bool operator==(const Item&) const = default;
};

// Writes the key into the caller's string by assignment, so whatever the string held before is
// replaced.
void key_of(const Item& item, std::string& key) {
  key = item.key;
}

using Table = FactTable<Item>;

// Runs every discipline case both as a whole-table walk and as a keyed walk
// over a table whose facts all share one key, so the two must agree.
class FactTableWalk : public ::testing::TestWithParam<bool> {
 protected:
  // The fixture is built anew for each test, so a case starts with an empty table.
  Table table{key_of};
  bool keyed() const { return GetParam(); }
  // The add and remove helpers below give their facts the key "k", so both branches must deliver
  // the same facts in the same order.
  Table::Walk walk() const { return keyed() ? table.each_with_key("k") : table.each(); }
  void add_end(const std::string& name) { table.add_end({"k", name}); }
  void add_front(const std::string& name) { table.add_front({"k", name}); }
  // A failed assertion here returns from this helper only; the test that called it goes on.
  void remove(const std::string& name) { ASSERT_TRUE(table.remove_first_equal({"k", name})); }
  // The names delivered, with the action run on each delivered fact.
  std::vector<std::string> names(const std::function<void(const Item&)>& action = nullptr) {
    std::vector<std::string> delivered;
    for (const Item& item : walk()) {
      // The name is copied before the action runs, since the action may remove the very fact being
      // read.
      delivered.push_back(item.name);
      // An empty function tests as false, so calling names() without an action just lists the
      // table.
      if (action) action(item);
    }
    return delivered;
  }
  using Names = std::vector<std::string>;
};

TEST_P(FactTableWalk, DeliversFrontToEndAndEndsAtOnceWhenEmpty) {
  EXPECT_EQ(names(), Names{});
  EXPECT_FALSE(walk().any());
  add_end("b");
  add_end("c");
  add_front("a");
  EXPECT_EQ(names(), (Names{"a", "b", "c"}));
  EXPECT_EQ(walk().first()->name, "a");
}

TEST_P(FactTableWalk, RemovingTheDeliveredFactDoesNotDisturbTheWalk) {
  for (auto name : {"a", "b", "c"}) add_end(name);
  // The walk must find its way from a fact that has already left the table: "a" is gone when "b"
  // is asked for.
  EXPECT_EQ(names([&](const Item& item) { remove(item.name); }), (Names{"a", "b", "c"}));
  EXPECT_TRUE(table.empty());
}

TEST_P(FactTableWalk, FactsAddedAtTheFrontAreNotDelivered) {
  for (auto name : {"a", "b"}) add_end(name);
  EXPECT_EQ(names([&](const Item& item) { add_front("new " + item.name); }), (Names{"a", "b"}));
  // "new a" went before "a", then "new b" before that, so a second walk meets them in reverse
  // order of their adding.
  EXPECT_EQ(names(), (Names{"new b", "new a", "a", "b"}));
}

TEST_P(FactTableWalk, AFactAddedAtTheEndIsReachedOnlyIfTheDeliveredFactWasNotLast) {
  for (auto name : {"a", "b"}) add_end(name);
  bool added = false;
  EXPECT_EQ(names([&](const Item&) {
              // std::exchange gives the old value, so "c" is added once, while "a" is the
              // delivered fact and "b" still stands behind it.
              if (!std::exchange(added, true)) add_end("c");
            }),
            (Names{"a", "b", "c"}));
  table.remove_all();
  add_end("a");
  // "a" is the last fact when it is delivered, so the walk ends there. If "late" were reached, its
  // own delivery would add another one and the loop would not end.
  EXPECT_EQ(names([&](const Item&) { add_end("late"); }), Names{"a"});
}

TEST_P(FactTableWalk, AFactReplacedAtTheEndIsReachedAgainOnlyIfItWasNotLast) {
  for (auto name : {"a", "b"}) add_end(name);
  auto replace = [&](const Item& item) {
    // Leaves replaced facts alone. Without this, "a'" and "b'" would be replaced again with a fact
    // behind them, and the walk would go on without end.
    if (item.name.ends_with("'")) return;
    // A copy, because item refers to the fact that the next line removes.
    const std::string name = item.name;
    remove(name);
    add_end(name + "'");
  };
  // On "a" the table becomes b, a'; on "b" it becomes a', b'. Both new facts lie ahead of the walk
  // and are reached.
  EXPECT_EQ(names(replace), (Names{"a", "b", "a'", "b'"}));
  table.remove_all();
  add_end("last");
  EXPECT_EQ(names(replace), Names{"last"});
  // The replacement did happen; the first walk merely ended before it.
  EXPECT_EQ(names(), Names{"last'"});
}

TEST_P(FactTableWalk, RemovingTheSuccessorSkipsIt) {
  for (auto name : {"a", "b", "c", "d"}) add_end(name);
  // "b" goes while "a" is the delivered fact, so the successor has to be looked up when the walk
  // moves on, not remembered from the delivery.
  EXPECT_EQ(names([&](const Item& item) {
              if (item.name == "a") remove("b");
            }),
            (Names{"a", "c", "d"}));
}

TEST_P(FactTableWalk, RemovingEverythingAfterTheDeliveredFactStillReachesNewEndFacts) {
  for (auto name : {"a", "b", "c"}) add_end(name);
  // Whether the walk can go on is settled at delivery: "a" had "b" and "c" behind it then, so "d"
  // is reached although the table was empty just before it was added.
  EXPECT_EQ(names([&](const Item& item) {
              if (item.name != "a") return;
              remove("a");
              remove("b");
              remove("c");
              add_end("d");
            }),
            (Names{"a", "d"}));
}

// Removed slots at the front are let go of at once and their positions
// taken again by facts added there: the walk still goes on where it was.
TEST_P(FactTableWalk, RemovalsAndAdditionsAtTheFrontLeaveTheWalkWhereItWas) {
  for (auto name : {"a", "b", "c", "d"}) add_end(name);
  // On "a" the table turns from a, b, c, d into y, x, c, d, and the walk goes on at "c", past the
  // new front facts. On "c" it turns into z, c, d, e, so "d" and "e" are still to come and "z" is
  // not.
  EXPECT_EQ(names([&](const Item& item) {
              if (item.name == "a") {
                remove("a");
                remove("b");
                add_front("x");
                add_front("y");
              } else if (item.name == "c") {
                remove("y");
                remove("x");
                add_front("z");
                add_end("e");
              }
            }),
            (Names{"a", "c", "d", "e"}));
  EXPECT_EQ(names(), (Names{"z", "c", "d", "e"}));
}

// The same at the end: the delivered fact and all after it removed, a fact
// added at the end takes the delivered one's position and is reached.
TEST_P(FactTableWalk, AFactAddedAtTheEndWhereTheDeliveredOneWasIsReached) {
  for (auto name : {"a", "b", "c"}) add_end(name);
  EXPECT_EQ(names([&](const Item& item) {
              if (item.name != "b") return;
              // "c" goes first, so "b" is the last fact for a moment and is then removed too. It
              // was not last when delivered, which is why "d" still counts as lying ahead.
              remove("c");
              remove("b");
              add_end("d");
            }),
            (Names{"a", "b", "d"}));
  table.remove_all();
  for (auto name : {"a", "b", "c"}) add_end(name);
  EXPECT_EQ(names([&](const Item& item) {
              if (item.name != "b") return;
              remove("c");
              remove("b");
              // Here the table is emptied completely before the additions. "front" must still
              // count as before the walk and "d" as after it, though no older fact is left to
              // measure them by.
              remove("a");
              add_front("front");
              add_end("d");
            }),
            (Names{"a", "b", "d"}));
}

TEST_P(FactTableWalk, ClearingTheTableDuringAWalkEndsItSafely) {
  for (auto name : {"a", "b", "c"}) add_end(name);
  // Nothing is left behind "a", so moving on from it ends the walk.
  EXPECT_EQ(names([&](const Item&) { table.remove_all(); }), Names{"a"});
  for (auto name : {"a", "b", "c"}) add_end(name);
  EXPECT_EQ(names([&](const Item& item) {
              if (item.name != "a") return;
              table.remove_all();
              // As with single removals, emptying the table keeps the sense of direction: the
              // front fact is behind the walk, the end fact ahead of it.
              add_front("front");
              add_end("end");
            }),
            (Names{"a", "end"}));
}

TEST_P(FactTableWalk, ADeliveredFactStaysReadableAfterItsRemoval) {
  add_end("a");
  add_end("b");
  // The iterator keeps the fact it stands on, so the name can be read after the table has let go
  // of it.
  auto it = walk().begin();
  table.remove_all();
  EXPECT_EQ(it->name, "a");
  ++it;
  EXPECT_TRUE(it == walk().end());
}

TEST_P(FactTableWalk, AWalkStartsWhenItIsBegunNotWhenItIsMade) {
  // Made while the table is empty; the range-for below calls begin() after "a" has been added, and
  // so finds it.
  Table::Walk early = walk();
  add_end("a");
  std::vector<std::string> delivered;
  for (const Item& item : early) delivered.push_back(item.name);
  EXPECT_EQ(delivered, Names{"a"});
}

TEST_P(FactTableWalk, RemoveAllThenAddEndLeavesExactlyTheNewFact) {
  for (auto name : {"a", "b"}) add_end(name);
  table.remove_all();
  EXPECT_TRUE(table.empty());
  add_end("c");
  EXPECT_EQ(names(), Names{"c"});
  // Additions at both ends after the emptying show that the new fact is both first and last in the
  // table and in its key's chain.
  add_end("d");
  add_front("z");
  EXPECT_EQ(names(), (Names{"z", "c", "d"}));
}

// Bool() gives false and true; the lambda turns them into readable suffixes of the test names.
INSTANTIATE_TEST_SUITE_P(WholeTableAndKeyed, FactTableWalk, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "keyed" : "whole_table"; });

TEST(FactTable, KeyedWalksDeliverOnlyTheirKeyInTableOrder) {
  Table table(key_of);
  table.add_end({"x", "1"});
  table.add_end({"y", "2"});
  // Added third but at the front, so "0" comes before "1" in the keyed walk too: a chain follows
  // the table, not the time of adding.
  table.add_front({"x", "0"});
  table.add_end({"X", "3"});
  table.add_end({"x", "4"});
  std::vector<std::string> delivered;
  for (const Item& item : table.each_with_key("x")) delivered.push_back(item.name);
  EXPECT_EQ(delivered, (std::vector<std::string>{"0", "1", "4"}));
  // Keys are told apart by case: "X" was added, while only the small "y" exists. An empty key that
  // no fact has gives an empty walk.
  EXPECT_TRUE(table.has_key("X"));
  EXPECT_FALSE(table.has_key("Y"));
  EXPECT_FALSE(table.each_with_key("").any());
}

TEST(FactTable, AFilteredKeyedWalkLooksOnlyAtTheFactsOfItsKey) {
  Table table(key_of);
  for (int index = 0; index < 1000; ++index) table.add_end({std::to_string(index), "x"});
  table.add_end({"k", "1"});
  table.add_end({"k", "2"});
  // Counts the calls of the match. The thousand facts with other keys must not reach it, so the
  // count is 2, for "1" and "2".
  int looked_at = 0;
  std::vector<std::string> delivered;
  for (const Item& item : table.each_with_key("k", [&looked_at](const Item& item) {
         ++looked_at;
         return item.name == "2";
       }))
    delivered.push_back(item.name);
  EXPECT_EQ(delivered, std::vector<std::string>{"2"});
  EXPECT_EQ(looked_at, 2);
}

TEST(FactTable, AKeyedWalkReachesANewFactOfItsKeyWhenTheTableHadMore) {
  Table table(key_of);
  table.add_end({"k", "1"});
  table.add_end({"other", "2"});
  std::vector<std::string> delivered;
  for (const Item& item : table.each_with_key("k")) {
    delivered.push_back(item.name);
    // "1" is the last fact of its key but not of the table, as "other" stands behind it. Being
    // last is judged by the whole table, so "3" is reached.
    if (item.name == "1") table.add_end({"k", "3"});
  }
  EXPECT_EQ(delivered, (std::vector<std::string>{"1", "3"}));
}

TEST(FactTable, DuplicatesAreKeptAndRemoveFirstMatchTakesTheFirst) {
  Table table(key_of);
  table.add_end({"k", "same"});
  table.add_end({"k", "other"});
  table.add_end({"k", "same"});
  EXPECT_EQ(table.size(), 3u);
  // All three facts match, so the first "same" is taken and handed back. The removal by equality
  // then takes the second "same", and a third attempt finds none, which leaves "other".
  auto removed = table.remove_first_match([](const Item& item) { return item.key == "k"; });
  ASSERT_TRUE(removed);
  EXPECT_EQ(removed->name, "same");
  EXPECT_TRUE(table.remove_first_equal({"k", "same"}));
  EXPECT_FALSE(table.remove_first_equal({"k", "same"}));
  EXPECT_FALSE(table.remove_first_match([](const Item& item) { return item.key == "none"; }));
  std::vector<std::string> delivered;
  for (const Item& item : table.each_with_key("k")) delivered.push_back(item.name);
  EXPECT_EQ(delivered, std::vector<std::string>{"other"});
  EXPECT_EQ(table.size(), 1u);
}

TEST(FactTable, AFilteredWalkSkipsFactsThatDoNotMatch) {
  // Made without a key function: whole-table walks and their matches do not need one.
  Table table;
  for (auto name : {"a1", "b", "a2", "c"}) table.add_end({"", name});
  std::vector<std::string> delivered;
  for (const Item& item : table.each([](const Item& item) { return item.name[0] == 'a'; }))
    delivered.push_back(item.name);
  EXPECT_EQ(delivered, (std::vector<std::string>{"a1", "a2"}));
}

// Any order of additions and removals leaves every key's chain equal to the
// facts of that key in table order.
TEST(FactTable, KeyChainsFollowTheTableThroughAnySequenceOfChanges) {
  Table table(key_of);
  // A fixed start value makes the run the same each time, so a failing step can be reached again.
  unsigned state = 12345;
  // The upper bits are used because the low bits of such a generator repeat after short periods.
  auto next_random = [&state] { return (state = state * 1103515245 + 12345) >> 16; };
  const std::string keys[] = {"a", "b", "c", "A"};
  for (int step = 0; step < 3000; ++step) {
    // Four keys and five names make twenty different facts, so duplicates are common and removals
    // often hit. The braces evaluate the two draws from left to right, which keeps the sequence
    // fixed.
    const Item item{keys[next_random() % 4], std::to_string(next_random() % 5)};
    // Additions take five of ten draws and single removals three, so the table tends to grow until
    // it is emptied.
    switch (next_random() % 10) {
      case 0:
      case 1:
      case 2:
        table.add_end(item);
        break;
      case 3:
      case 4:
        table.add_front(item);
        break;
      case 5:
      case 6:
        table.remove_first_equal(item);
        break;
      case 7:
        table.remove_first_match([&](const Item& stored) { return stored.name == item.name; });
        break;
      case 8:
        // One draw in ten times one in twenty: about 15 emptyings in 3000 steps, rare enough for
        // chains to grow in between.
        if (next_random() % 20 == 0) table.remove_all();
        break;
      default:
        break;
    }
    for (const std::string& key : keys) {
      std::vector<std::string> by_chain, by_scan;
      for (const Item& stored : table.each_with_key(key)) by_chain.push_back(stored.name);
      for (const Item& stored : table.each())
        if (stored.key == key) by_scan.push_back(stored.name);
      // Compared after each step, so the message names the first step at which a chain and the
      // table part ways.
      ASSERT_EQ(by_chain, by_scan) << "step " << step << " key " << key;
      ASSERT_EQ(table.has_key(key), !by_scan.empty());
    }
  }
}

// Facts live in blocks of memory that a table reuses. Removals scattered over
// many blocks, facts added into the freed places, an emptied table filled
// again and a walk that holds a fact of the old filling all keep every fact
// as it should be.
TEST(FactTable, FactsInReusedMemoryStayIntactAndInOrder) {
  Table table(key_of);
  constexpr int count = 20000;
  auto fact = [](int index, const std::string& name) {
    return Item{std::to_string(index), name + " " + std::to_string(index)};
  };
  for (int index = 0; index < count; ++index) table.add_end(fact(index, "first"));
  for (int index = 0; index < count; index += 2)
    ASSERT_TRUE(table.remove_first_equal(fact(index, "first")));
  for (int index = 0; index < count; index += 2) table.add_front(fact(index, "again"));
  std::vector<std::string> expected, delivered;
  // Each even fact went to the front, so the last one added, 19998, comes first and 0 last,
  // followed by the odd facts that stayed in place.
  for (int index = count - 2; index >= 0; index -= 2)
    expected.push_back("again " + std::to_string(index));
  for (int index = 1; index < count; index += 2)
    expected.push_back("first " + std::to_string(index));
  for (const Item& item : table.each()) delivered.push_back(item.name);
  ASSERT_EQ(delivered, expected);
  // "first 4" was removed, so the key must lead to its new fact and not to the freed place.
  EXPECT_EQ(table.each_with_key("4").first()->name, "again 4");

  auto held = table.each().begin();
  table.remove_all();
  for (int index = 0; index < count; ++index) table.add_end(fact(index, "second"));
  // The held fact is from the old filling. If its memory had been given to one of the 20000 new
  // facts, another name would be read here.
  EXPECT_EQ(held->name, "again " + std::to_string(count - 2));
  expected.clear();
  delivered.clear();
  for (int index = 0; index < count; ++index) expected.push_back("second " + std::to_string(index));
  // Stepping on from the old fact leads to the start of the new filling, since there were facts
  // behind it when it was delivered.
  for (++held; held != table.each().end(); ++held) delivered.push_back(held->name);
  EXPECT_EQ(delivered, expected);
  EXPECT_EQ(table.each_with_key("5").first()->name, "second 5");
}

// Long texts, so that a fact read after its memory went is a fault the
// address sanitizer sees.
std::string long_name(const std::string& name) {
  // Forty more characters exceed the buffer inside the usual std::string objects, so the text has
  // heap memory of its own.
  return name + std::string(40, '.');
}

TEST(FactTable, AnIteratorKeepsItsFactThroughAnEmptyingAndCanTakeAnotherWalk) {
  Table other;
  other.add_end({"k", long_name("b")});
  Table table(key_of);
  table.add_end({"k", long_name("a")});
  // The walk is a temporary that is gone after this statement; the iterator must not depend on it.
  Table::Walk::iterator it = table.each_with_key("k").begin();
  table.remove_all();
  table.add_end({"k", long_name("c")});
  EXPECT_EQ(it->name, long_name("a"));
  // Assignment gives up the fact of the first table, already removed there, and takes one from a
  // table without a key function.
  it = other.each().begin();
  EXPECT_EQ(it->name, long_name("b"));
  it = Table::Walk::iterator();
  EXPECT_TRUE(it == other.each().end());
}

// Narrow facts keep their order in a narrower field; the walk is the same.
TEST(FactTable, AWalkOverNarrowFactsGoesOnWhereItWas) {
  FactTable<int> table;
  for (int value : {1, 2, 3}) table.add_end(value);
  std::vector<int> delivered;
  for (const int value : table.each()) {
    delivered.push_back(value);
    // The changes are made once, on 1. They turn 1, 2, 3 into -2, -1, 3, 4, so the walk goes on
    // with 3 and 4.
    if (value != 1) continue;
    table.remove_first_equal(1);
    table.remove_first_equal(2);
    table.add_front(-1);
    table.add_front(-2);
    table.add_end(4);
  }
  EXPECT_EQ(delivered, (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(table.each().first(), -2);
}

// A match may change the table, even remove the fact it reads, and read it
// after; the fact stays.
TEST(FactTable, AMatchThatChangesTheTableReadsItsFactSafely) {
  Table table(key_of);
  auto fill = [&table] {
    // Emptied first, so each filling starts from exactly a, b, c whatever the case before left.
    table.remove_all();
    for (auto name : {"a", "b", "c"}) table.add_end({"k", long_name(name)});
  };
  auto remaining = [&table] {
    std::vector<std::string> names;
    for (const Item& item : table.each()) names.push_back(item.name);
    return names;
  };
  fill();
  // On "a" the match removes the fact, then reads its name and says no. The search must go on from
  // the removed fact to "b", which matches and is removed, leaving "c".
  auto removed = table.remove_first_match([&table](const Item& item) {
    if (item.name != long_name("a")) return true;
    table.remove_first_equal(item);
    return item.name == long_name("z");
  });
  ASSERT_TRUE(removed);
  EXPECT_EQ(removed->name, long_name("b"));
  EXPECT_EQ(remaining(), std::vector<std::string>{long_name("c")});
  fill();
  // The match says yes to "a" but has removed it already, so there is nothing left to take and the
  // result is empty. The search also stops there: "b" would otherwise have been removed by the
  // match.
  EXPECT_FALSE(table.remove_first_match([&table](const Item& item) {
    table.remove_first_equal(item);
    return item.name == long_name("a");
  }));
  EXPECT_EQ(remaining(), (std::vector<std::string>{long_name("b"), long_name("c")}));
  fill();
  // The same with the whole table emptied inside the match.
  EXPECT_FALSE(table.remove_first_match([&table](const Item& item) {
    table.remove_all();
    return item.name == long_name("a");
  }));
  EXPECT_TRUE(table.empty());
  fill();
  std::vector<std::string> delivered;
  // The filter removes the fact and then accepts it. The walk still delivers it, so all three
  // names arrive although the table ends up empty.
  for (const Item& item : table.each([&table](const Item& item) {
         table.remove_first_equal(item);
         return !item.name.empty();
       }))
    delivered.push_back(item.name);
  EXPECT_EQ(delivered, (std::vector<std::string>{long_name("a"), long_name("b"), long_name("c")}));
  EXPECT_TRUE(table.empty());
}

// The compiled rule network keeps the addresses of the rule facts.
TEST(FactTable, AFactInTheTableNeverMovesWhateverIsAddedOrRemovedAroundIt) {
  Table table(key_of);
  table.add_end({"k", "kept"});
  auto front = [&table] {
    // The address of the first fact visited is kept; later facts leave the pointer as it is.
    const Item* front = nullptr;
    table.each_in_place([&front](const Item& item) { front = front ? front : &item; });
    return front;
  };
  // Taken while "kept" is the only fact, so the front is that fact.
  const Item* kept = front();
  for (int index = 0; index < 5000; ++index) {
    table.add_front({"k", "front " + std::to_string(index)});
    table.add_end({"k", "end " + std::to_string(index)});
    // Every third front fact goes again at once, so places are freed and reused while the table
    // grows on both sides.
    if (index % 3 == 0) table.remove_first_equal({"k", "front " + std::to_string(index)});
  }
  // The removal itself is the loop's work; it ends when no fact but "kept" is left.
  while (table.remove_first_match([](const Item& item) { return item.name != "kept"; })) {
  }
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(front(), kept);
  EXPECT_EQ(kept->name, "kept");
}

// Large enough to show recursion: at 16 bytes a call, a million nested calls would need 16 MB,
// more than common default stacks.
constexpr int many = 1'000'000;

TEST(FactTable, AMillionFactsAreDestroyedWithoutRecursion) {
  auto table = std::make_unique<Table>(key_of);
  for (int index = 0; index < many; ++index) table->add_end({"k", ""});
  // Returning from the destruction is the whole check; nested calls for a million facts would
  // crash the test here.
  table.reset();
}

TEST(FactTable, AWalkHoldingAFactWhileAMillionAreRemovedFreesThemWithoutRecursion) {
  auto table = std::make_unique<Table>(key_of);
  for (int index = 0; index < many; ++index) table->add_end({"k", std::to_string(index % 7)});
  {
    // Both iterators stand on the first fact, "0", one by the table's order and one by the key's
    // chain.
    auto held = table->each().begin();
    auto keyed = table->each_with_key("k").begin();
    // One at a time from the front: each removed fact keeps its successor.
    while (table->remove_first_match([](const Item&) { return true; })) {
    }
    EXPECT_EQ(held->name, "0");
    // The table is empty now, yet both iterators had facts behind theirs at delivery, so both must
    // arrive at this one.
    table->add_end({"k", "after"});
    ++held;
    ++keyed;
    ASSERT_FALSE(held == table->each().end());
    EXPECT_EQ(held->name, "after");
    EXPECT_EQ(keyed->name, "after");
    // Removes "after" while both iterators stand on it; with nothing behind it, the next step
    // reaches the end, which equals an iterator made from nothing.
    table->remove_all();
    ++held;
    EXPECT_TRUE(held == Table::Walk::iterator());
  }
}

}  // namespace
}  // namespace voq
